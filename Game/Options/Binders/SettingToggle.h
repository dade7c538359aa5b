#pragma once
// SettingToggle: shows an on/off setting (SwitchSetting) in a toggle, not interactable and on while the device
// does not offer it. Main thread.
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
