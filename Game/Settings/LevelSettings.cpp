/*
 * Lets the settings holders announce stored values through an Applied event that carries no
 * arguments.
 */
#include "Game/Settings/LevelSettings.h"

namespace Brenvik
{
namespace LevelSettingsDetail
{
void Raise(const Ref<System::Action<>>& handlers)
{
    // Loading once makes the null test and the call use the same handlers.
    if (Ref<System::Action<>> seen = handlers.LoadAtomic())
        seen->Invoke();
}
} // namespace LevelSettingsDetail

void IntSettings::Apply()
{
    LevelSettingsDetail::Raise(Applied);
}

void RangeSettings::Apply()
{
    LevelSettingsDetail::Raise(Applied);
}

void SwitchSetting::Apply()
{
    LevelSettingsDetail::Raise(Applied);
}
} // namespace Brenvik
