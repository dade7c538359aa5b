/*
 * Setting the value the flag already has notifies nobody.
 */
#include "Game/Screens/ScreenFlag.h"

namespace Brenvik
{
void ScreenFlag::set_isSet(bool value)
{
    if (value == isSet)
        return;
    isSet = value;
    NotifyChanged();
}
} // namespace Brenvik
