#pragma once
// RangeSettingBinder: a SettingBinder for one field of the scene's RangeSettings. Main thread.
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
// Edits the scene's RangeSettings (selector 0 countLow, 1 countHigh, 2 sizeLow, 3 sizeHigh, 4 extentLow,
// 5 extentHigh) and sets the control's range on every refresh: the two counts never meet, sizeLow is 0 to 0
// while countLow is 1, and the extents are 0 to 0 while the holder's switch is off; after a change it tells
// the current level of the scene's level source, when there is one (a settings screen outside a level has
// none).
class RangeSettingBinder final : public SettingBinder
{
    SCRIPT_CLASS(RangeSettingBinder, SettingBinder)

public:
    SCRIPT_HIDDEN static constexpr int32_t kCountLowMin = 1;
    SCRIPT_HIDDEN static constexpr int32_t kCountLowMax = 15;
    SCRIPT_HIDDEN static constexpr int32_t kCountHighMin = 2;
    SCRIPT_HIDDEN static constexpr int32_t kCountHighMax = 16;
    SCRIPT_HIDDEN static constexpr float kSizeMin = 0.5f;
    SCRIPT_HIDDEN static constexpr float kSizeMax = 10.0f;
    SCRIPT_HIDDEN static constexpr float kExtentMin = 5.0f;
    SCRIPT_HIDDEN static constexpr float kExtentMax = 10.0f;

    Ref<System::Object> OnInitialize() override;
    void TakeSettings() override;
    void OnActivate() override;
    void OnRefresh() override;
    void OnValueChanged(float value) override;
    void PushValue() override;
    void ConfigureRange();

    int32_t selector = 0;
    // The holder's switch that enables the extents.
    Ref<SwitchSetting> settings;
    Ref<ICurrentLevelSource> levelSource;

private:
    bool SwitchOn() { return settings && settings->get_Enabled(); }
    void SetRange(float min, float max);
};
} // namespace Brenvik
