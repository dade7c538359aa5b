/*
 * Remembers in opened that the screen was opened, so disabling and enabling again does not reopen
 * it.
 */
#include "Game/LevelList/MenuComponents/OpenScreenOnce.h"

#include "Game/Screens/ScreenKit/ScreenKit.h"

namespace Brenvik
{
void OpenScreenOnce::OnEnable()
{
    ExtendedBehaviour::OnEnable();
    if (opened)
        return;
    ScreenKit::Open(kScreen);
    opened = true;
}
} // namespace Brenvik
