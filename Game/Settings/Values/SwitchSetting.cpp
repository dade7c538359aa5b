/*
 * Raises Applied whatever the values of available and enabled.
 */
#include "Game/Settings/Values/SwitchSetting.h"

#include "Game/Settings/Values/SettingsDetail.h"

namespace Brenvik
{
void SwitchSetting::Apply()
{
    SettingsDetail::Raise(Applied);
}
} // namespace Brenvik
