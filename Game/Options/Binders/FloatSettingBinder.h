#pragma once
// FloatSettingBinder: a SettingBinder for one field of FloatSettings, picked by selector (0 second, 1 first,
// others none). Main thread.
#include "Game/LevelState/ICurrentLevelSource.h"
#include "Game/Options/Binders/SettingBinder.h"
#include "Game/Options/ValueControl.h"
#include "Game/Settings/Values/FloatSettings.h"
#include "Game/Settings/Values/IntSettings.h"
#include "Game/Settings/Values/SettingsProvider.h"
#include "Game/Settings/Values/SwitchSetting.h"
#include "ScriptAPI/UI/Toggle.h"

#include <cstdint>

namespace Brenvik
{
// Picks its field by selector: 0 second, 1 first, others none.
class FloatSettingBinder final : public SettingBinder
{
    SCRIPT_CLASS(FloatSettingBinder, SettingBinder)

public:
    void TakeSettings() override;
    void OnValueChanged(float value) override;
    void PushValue() override;

    int32_t selector = 0;
    Ref<FloatSettings> settings;
};
} // namespace Brenvik
