/*
 * Raises Applied for the current handlers, and changes no value.
 */
#include "Game/Settings/Values/RangeSettings.h"

#include "Game/Settings/Values/SettingsDetail.h"

namespace Brenvik
{
void RangeSettings::Apply()
{
    SettingsDetail::Raise(Applied);
}
} // namespace Brenvik
