/*
 * Each click passes the fixed number 5 to the screen kit.
 */
#include "Game/LevelList/MenuComponents/OpenScreenButton.h"

#include "Game/Screens/ScreenKit/ScreenKit.h"

namespace Brenvik
{
void OpenScreenButton::OnClick()
{
    ScreenKit::Open(kScreen);
}
} // namespace Brenvik
