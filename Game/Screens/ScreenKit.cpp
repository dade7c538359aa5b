/*
 * Records screen requests on the scene's kit, and does nothing when there is none.
 */
#include "Game/Screens/ScreenKit.h"

namespace Brenvik
{
void ScreenKit::Show(int32_t screen, bool alternate)
{
    if (!DoesInstanceExist())
        return;
    Ref<ScreenKit> kit = get_Instance();
    kit->openScreen = screen;
    kit->openedAlternate = alternate;
    ++kit->openCount;
}

void ScreenKit::Open(int32_t screen)
{
    Show(screen, false);
}

void ScreenKit::OpenAlternate(int32_t screen)
{
    Show(screen, true);
}

void ScreenKit::Reset()
{
    // Just the screen is cleared; openedAlternate and openCount keep their last values.
    if (DoesInstanceExist())
        get_Instance()->openScreen = kNoScreen;
}
} // namespace Brenvik
