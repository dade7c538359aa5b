/*
 * Ties a UI toggle and a switch setting together in both directions. Initialisation finds the
 * toggle, the setting and a change source; while active, a change of the source rereads the
 * setting into the toggle, and a change of the toggle is stored and applied at once. RefreshToggle
 * and OnToggleChanged use toggle and setting without a null test, so InitializeSteps must have
 * finished before OnActivate runs.
 */
#include "Game/Options/Binders/SettingToggle.h"

#include "Game/Settings/Values/RangeSettings.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Mathf.h"

#include <cmath>

namespace Brenvik
{
Ref<System::Object> SettingToggle::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> SettingToggle::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<SettingsProvider>(this, provider)));
    toggle = GetComponent<QuarnEngine::UI::Toggle>();
    Ref<QuarnEngine::GameObject> holder = provider->GetSettingsHolder();
    setting = holder->GetComponentInChildren<SwitchSetting>();
    // A source assigned beforehand is kept; otherwise the holder itself is searched, not its
    // children. If that gives null, activation still refreshes the toggle.
    if (!changeSource)
        changeSource = holder->GetComponent<Ostrevan::ExtendedBehaviour>();
}

void SettingToggle::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    if (changeSource)
        changeSource->AddChangeListener(Ostrevan::ChangeCallback::Bind<&SettingToggle::OnSourceChanged>(this));
    RefreshToggle();
}

void SettingToggle::OnDeactivate()
{
    Ostrevan::ExtendedBehaviour::OnDeactivate();
    if (changeSource)
        changeSource->RemoveChangeListener(Ostrevan::ChangeCallback::Bind<&SettingToggle::OnSourceChanged>(this));
    Detach();
}

void SettingToggle::RefreshToggle()
{
    // With the listener attached, a change raised by set_isOn would reach OnToggleChanged, and the
    // true shown for an unavailable setting would be stored and applied.
    Detach();
    const bool available = setting->get_IsAvailable();
    toggle->set_interactable(available);
    toggle->set_isOn(available ? setting->get_Enabled() : true);
    Attach();
}

void SettingToggle::OnToggleChanged(bool value)
{
    setting->set_Enabled(value);
    setting->Apply();
}

void SettingToggle::Attach()
{
    if (listening)
        return;
    toggle->onValueChanged->AddListener(System::Action<bool>::Bind<&SettingToggle::OnToggleChanged>(this));
    listening = true;
}

void SettingToggle::Detach()
{
    if (!listening)
        return;
    toggle->onValueChanged->RemoveListener(System::Action<bool>::Bind<&SettingToggle::OnToggleChanged>(this));
    listening = false;
}
} // namespace Brenvik
