/*
 * Connects number controls and a toggle with fields of settings components. A binder finds its
 * provider and control at start-up; on activation it takes the settings component, shows the
 * stored value in the control and subscribes last, so that showing a value is not taken for an
 * edit. Edits then arrive in OnValueChanged, which writes the field and notifies listeners. The
 * range binder also limits its control and keeps dependent values consistent, and the toggle
 * detaches its listener around a refresh for the same reason.
 */
#include "Game/Options/SettingBinders.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Mathf.h"

#include <cmath>

namespace Brenvik
{
using QuarnEngine::Mathf;

Ref<System::Object> SettingBinder::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                     Ref<System::Object>(ResolveComponent<SettingsProvider>(this, provider)),
                                     Ref<System::Object>(ResolveComponent<ValueControl>(this, control)));
}

// The steps depend on their order: PushValue reads the settings that TakeSettings fetched, and
// subscribing before PushValue could send the shown value back through OnValueChanged.
void SettingBinder::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    TakeSettings();
    PushValue();
    Subscribe();
}

void SettingBinder::OnDeactivate()
{
    Ostrevan::ExtendedBehaviour::OnDeactivate();
    Unsubscribe();
}

// The flag keeps the handler from being added twice, which would write and notify twice for one
// edit.
void SettingBinder::Subscribe()
{
    if (subscribed)
        return;
    control->add_ValueChanged(System::Action<float>::Bind<&SettingBinder::OnValueChanged>(this));
    subscribed = true;
}

void SettingBinder::Unsubscribe()
{
    if (!subscribed)
        return;
    // Removal relies on this newly bound delegate comparing equal to the one added in Subscribe,
    // through the same method and target.
    control->remove_ValueChanged(System::Action<float>::Bind<&SettingBinder::OnValueChanged>(this));
    subscribed = false;
}

void FloatSettingBinder::TakeSettings()
{
    settings = provider->GetSettingsHolder()->GetComponent<FloatSettings>();
}

void FloatSettingBinder::OnValueChanged(float value)
{
    if (selector == 0)
        settings->second = value;
    else if (selector == 1)
        settings->first = value;
    settings->NotifyChanged();
}

void FloatSettingBinder::PushValue()
{
    if (selector == 0)
        control->set_Value(settings->second);
    else if (selector == 1)
        control->set_Value(settings->first);
}

void IntSettingBinder::TakeSettings()
{
    settings = provider->GetSettingsHolder()->GetComponent<IntSettings>();
}

void IntSettingBinder::OnValueChanged(float value)
{
    // Truncation drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    const int32_t whole = static_cast<int32_t>(std::trunc(value));
    if (selector == 0)
        settings->first = whole;
    else if (selector == 1)
        settings->second = whole;
    settings->Apply();
    settings->NotifyChanged();
}

void IntSettingBinder::PushValue()
{
    if (selector == 0)
        control->set_Value(static_cast<float>(settings->first));
    else if (selector == 1)
        control->set_Value(static_cast<float>(settings->second));
}

Ref<System::Object> RangeSettingBinder::OnInitialize()
{
    ResolveOptions optional;
    // A missing level source is an accepted case, so the lookup logs no error and OnValueChanged
    // tests the reference before use.
    optional.logError = false;
    return Ostrevan::RoutineSet::Of(SettingBinder::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<ICurrentLevelSource>(this, levelSource, {}, optional)));
}

void RangeSettingBinder::TakeSettings()
{
    settings = provider->GetSettingsHolder()->GetComponent<SwitchSetting>();
}

// Calls the ExtendedBehaviour version directly instead of SettingBinder's, because the range has
// to be set between taking the settings, which SwitchOn reads, and pushing the value.
void RangeSettingBinder::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    TakeSettings();
    ConfigureRange();
    PushValue();
    Subscribe();
}

void RangeSettingBinder::OnRefresh()
{
    SettingBinder::OnRefresh();
    // New limits or a new value may raise the control's event, so the handler is off while they
    // are written; otherwise a refresh could store values as if the player had edited them.
    Unsubscribe();
    ConfigureRange();
    PushValue();
    Subscribe();
}

void RangeSettingBinder::SetRange(float min, float max)
{
    control->set_Min(min);
    control->set_Max(max);
}

void RangeSettingBinder::ConfigureRange()
{
    Ref<RangeSettings> range = RangeSettings::get_Instance();
    switch (selector)
    {
    case 0:
        SetRange(static_cast<float>(kCountLowMin), static_cast<float>(kCountLowMax));
        break;
    case 1:
        SetRange(static_cast<float>(kCountHighMin), static_cast<float>(kCountHighMax));
        break;
    case 2:
        // Raising countLow from 1 to 2 opens this control to 0.5 to 10 on its next refresh; the
        // stored sizeLow is not changed here.
        if (range->countLow == kCountLowMin)
            SetRange(0.0f, 0.0f);
        else
            SetRange(kSizeMin, kSizeMax);
        break;
    case 3:
        // Sets the lower limit alone, so the control keeps the maximum it already has.
        control->set_Min(kSizeMin);
        break;
    case 4:
    case 5:
        if (SwitchOn())
            SetRange(kExtentMin, kExtentMax);
        else
            SetRange(0.0f, 0.0f);
        break;
    default:
        break;
    }
}

void RangeSettingBinder::OnValueChanged(float value)
{
    Ref<RangeSettings> range = RangeSettings::get_Instance();
    const int32_t whole = static_cast<int32_t>(std::trunc(value));
    switch (selector)
    {
    case 0:
        // An input of 6.8 is stored as 6, and a high count of 4 is then lifted to 7. Since the low
        // count ends at 15, a lifted high count is at most 16 and stays in range.
        range->countLow = Mathf::Clamp(whole, kCountLowMin, kCountLowMax);
        range->countHigh = Mathf::Max(range->countHigh, range->countLow + 1);
        break;
    case 1:
        range->countHigh = Mathf::Clamp(whole, kCountHighMin, kCountHighMax);
        // The mirror case: a high count of 3 pulls a low count of 8 down to 2, and the smallest
        // high count, 2, still leaves room for a low count of 1.
        range->countLow = Mathf::Min(range->countLow, range->countHigh - 1);
        break;
    case 2:
        range->sizeLow = Mathf::Clamp(value, kSizeMin, kSizeMax);
        break;
    case 3:
        range->sizeHigh = Mathf::Clamp(value, kSizeMin, kSizeMax);
        break;
    case 4:
        range->extentLow = Mathf::Clamp(value, kExtentMin, kExtentMax);
        break;
    case 5:
        range->extentHigh = Mathf::Clamp(value, kExtentMin, kExtentMax);
        break;
    default:
        break;
    }
    range->Apply();
    range->NotifyChanged();
    if (settings)
        settings->NotifyChanged();
    // Every binder depends on the provider, so the other range binders reconfigure their controls.
    if (Ref<Ostrevan::ExtendedBehaviour> source = ScriptRuntime::As<Ostrevan::ExtendedBehaviour>(provider))
        source->NotifyChanged();
    if (levelSource)
        if (Ref<PlayableEntry> level = levelSource->GetCurrentLevel())
            level->Refresh();
}

void RangeSettingBinder::PushValue()
{
    Ref<RangeSettings> range = RangeSettings::get_Instance();
    switch (selector)
    {
    case 0:
        control->set_Value(static_cast<float>(range->countLow));
        break;
    case 1:
        control->set_Value(static_cast<float>(range->countHigh));
        break;
    case 2:
        control->set_Value(range->countLow == kCountLowMin ? 0.0f : Mathf::Clamp(range->sizeLow, kSizeMin, kSizeMax));
        break;
    case 3:
        control->set_Value(range->sizeHigh);
        break;
    case 4:
        control->set_Value(SwitchOn() ? range->extentLow : 0.0f);
        break;
    case 5:
        control->set_Value(SwitchOn() ? range->extentHigh : 0.0f);
        break;
    default:
        break;
    }
}

Ref<System::Object> SettingToggle::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

// A coroutine, because the lines after the yield use the provider and must wait until its lookup
// has finished.
Ref<System::Collections::IEnumerator> SettingToggle::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<SettingsProvider>(this, provider)));
    toggle = GetComponent<QuarnEngine::UI::Toggle>();
    Ref<QuarnEngine::GameObject> holder = provider->GetSettingsHolder();
    setting = holder->GetComponentInChildren<SwitchSetting>();
    // A source assigned beforehand is kept; otherwise an ExtendedBehaviour on the holder reports
    // the changes.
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

// Detaches before writing isOn so that the shown state does not run OnToggleChanged; for an
// unavailable setting the forced on state would otherwise be stored.
void SettingToggle::RefreshToggle()
{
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
