#pragma once
// Setting binders: a binder beside a number control connects it with one field of a settings component
// on the object its SettingsProvider hands out. While enabled it is subscribed to the control's value
// event; enabling first shows the setting in the control, so showing writes nothing back. Main thread.
#include "Game/LevelState/ICurrentLevelSource.h"
#include "Game/Options/ValueControl.h"
#include "Game/Settings/LevelSettings.h"
#include "ScriptAPI/UI/Toggle.h"

#include <cstdint>

namespace Brenvik
{
class SettingBinder : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SettingBinder, Ostrevan::ExtendedBehaviour)

public:
    void Ctor() { Ostrevan::ExtendedBehaviour::Ctor(); }
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;
    virtual void OnValueChanged(float) {}
    virtual void PushValue() {}
    // Takes the settings component from the provider's holder.
    virtual void TakeSettings() {}
    void Subscribe();
    void Unsubscribe();

    Ref<ValueControl> control;
    Ref<SettingsProvider> provider;
    bool subscribed = false;
};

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

// Shows an on/off setting in a toggle, not interactable and on while the device does not offer it.
class SettingToggle final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SettingToggle, Ostrevan::ExtendedBehaviour)

public:
    void Ctor() { Ostrevan::ExtendedBehaviour::Ctor(); }
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void RefreshToggle();
    void OnSourceChanged(Ostrevan::IChangeSource*) { RefreshToggle(); }
    void OnToggleChanged(bool value);

    Ref<QuarnEngine::UI::Toggle> toggle;
    Ref<SettingsProvider> provider;
    Ref<SwitchSetting> setting;
    Ref<Ostrevan::ExtendedBehaviour> changeSource;
    bool listening = false;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    void Attach();
    void Detach();
};
} // namespace Brenvik
