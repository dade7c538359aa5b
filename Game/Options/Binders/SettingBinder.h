#pragma once
// SettingBinder: a binder beside a number control connects it with one field of a settings component on the
// object its SettingsProvider hands out. While enabled it is subscribed to the control's value event; enabling
// first shows the setting in the control, so showing writes nothing back. Main thread.
#include "Game/LevelState/ICurrentLevelSource.h"
#include "Game/Options/ValueControl.h"
#include "Game/Settings/Values/FloatSettings.h"
#include "Game/Settings/Values/IntSettings.h"
#include "Game/Settings/Values/SettingsProvider.h"
#include "Game/Settings/Values/SwitchSetting.h"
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
} // namespace Brenvik
