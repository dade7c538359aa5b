/*
 * Raises Applied; without handlers the call does nothing.
 */
#include "Game/Settings/Values/IntSettings.h"

#include "Game/Settings/Values/SettingsDetail.h"

namespace Brenvik
{
void IntSettings::Apply()
{
    SettingsDetail::Raise(Applied);
}
} // namespace Brenvik
