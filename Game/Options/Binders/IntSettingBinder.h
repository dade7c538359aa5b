#pragma once
// IntSettingBinder: a SettingBinder for one field of IntSettings, picked by selector (0 first, 1 second, others
// none); it truncates toward zero. Main thread.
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
// Picks its field by selector (0 first, 1 second, others none) and truncates toward zero.
class IntSettingBinder final : public SettingBinder
{
    SCRIPT_CLASS(IntSettingBinder, SettingBinder)

public:
    void TakeSettings() override;
    void OnValueChanged(float value) override;
    void PushValue() override;

    int32_t selector = 0;
    Ref<IntSettings> settings;
};
} // namespace Brenvik
