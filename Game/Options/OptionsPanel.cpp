/*
 * Builds the option controls under a container and reports as one whether any is modified. Each
 * control's change notification is passed on as the set's own, so a listener of the set can ask
 * AnyHolds again. The language and slider controls write to the settings page as soon as the
 * player acts, so they always report themselves unmodified.
 */
#include "Game/Options/OptionsPanel.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using System::Collections::Generic::List;

void ConditionSet::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    controls = ScriptRuntime::New<List<OptionDropdown>>();
}

Ref<System::Object> ConditionSet::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ConditionSet::InitializeSteps()
{
    // The controls are built after this wait because their prefabs come from optionsPage.
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<AudioVolumeApplier>(this, optionsPage));
    BuildControls();
}

// Appends to controls without clearing it, so a second call would add a second set of clones.
void ConditionSet::BuildControls()
{
    using Pool = Ostrevan::PoolExtensions;
    Ref<List<QuarnEngine::GameObject>> prefabs = optionsPage->optionControls;
    // The scope spans the whole loop, so the clones are created within one batch rather than each
    // on its own.
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    try
    {
        for (int32_t i = 0; prefabs && i < prefabs->Count(); ++i)
        {
            Ref<QuarnEngine::GameObject> clone =
                Pool::Instantiate((*prefabs)[i], container, Pool::OptionalVector(), Pool::OptionalRotation(),
                                  Pool::OptionalVector(), Ref<System::String>(), Pool::kActivateLikePrefab);
            Ref<OptionDropdown> control = clone->GetComponent<OptionDropdown>();
            // A clone without an OptionDropdown stays under the container but is not tracked.
            if (!control)
                continue;
            controls->Add(control);
            control->AddChangeListener(Ostrevan::ChangeCallback::Bind<&ConditionSet::OnControlChanged>(this));
        }
    }
    catch (...)
    {
        // The batch is closed on failure too, before the exception goes on; controls added so far
        // stay in the list.
        batch.Dispose();
        throw;
    }
    batch.Dispose();
    // Sent once, after the batch is closed, so that listeners calling AnyHolds see the complete
    // list.
    NotifyChanged();
}

// Stops at the first modified control; an empty list gives false.
bool ConditionSet::AnyHolds()
{
    for (int32_t i = 0; i < controls->Count(); ++i)
        if ((*controls)[i]->IsModified())
            return true;
    return false;
}

void ConditionSet::OnUninitialize()
{
    Ostrevan::ExtendedBehaviour::OnUninitialize();
    for (int32_t i = 0; i < controls->Count(); ++i)
        if ((*controls)[i])
            (*controls)[i]->RemoveChangeListener(Ostrevan::ChangeCallback::Bind<&ConditionSet::OnControlChanged>(this));
}

void ConditionSet::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    NotifyChanged();
}

void LanguageDropdown::Ctor()
{
    OptionDropdown::Ctor();
    labels = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, System::String>>();
    codes = ScriptRuntime::New<List<System::String>>();
}

Ref<System::Object> LanguageDropdown::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::String> LanguageDropdown::EffectiveLanguage()
{
    return languages->DetectLanguage();
}

// Waits for the page, the texts and the selector, then fills the dropdown; everything below
// depends on those three.
Ref<System::Collections::IEnumerator> LanguageDropdown::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(OptionDropdown::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<LanguageSelector>(this, languages)));
    dropdown->get_onValueChanged()->AddListener(System::Action<int32_t>::Bind<&LanguageDropdown::OnLanguageChosen>(this));
    dropdown->ClearOptions();
    Ref<System::String> effective = EffectiveLanguage();
    Ref<TextAssetLocalization> table = ScriptRuntime::As<TextAssetLocalization>(texts);
    // Initialize comes before LoadedSources is read, so that the list is taken from an initialised
    // table.
    if (table)
        table->Initialize();
    Ref<List<LanguageSource>> entries = table ? table->LoadedSources : Ref<List<LanguageSource>>();
    // Stays -1 when no entry's name equals the current language name.
    int32_t current = -1;
    for (int32_t i = 0; entries && i < entries->Count(); ++i)
    {
        Ref<LanguageSource> entry = (*entries)[i];
        // An entry without a display name is shown under its code.
        Ref<System::String> label = System::String::IsNullOrEmpty(entry->displayName.Get()) ? entry->name : entry->displayName;
        if (System::String::Equals(entry->name.Get(), effective.Get()))
            label = System::String::Concat(label.Get(), SCRIPT_STR(kEffectiveMarker).Get());
        // The code is the key and the final label the value, marker included, because
        // OnLanguageChosen compares these values with the option's text.
        labels->set_Item(entry->name, label);
        codes->Add(entry->name);
        dropdown->get_options()->Add(ScriptRuntime::New<Veldtype::VLD_DropdownOption>(label, entry->flag));
        if (System::String::Equals(entry->name.Get(), texts->get_CurrentLanguageName().Get()))
            current = dropdown->get_options()->Count() - 1;
    }
    dropdown->set_value(current);
    dropdown->RefreshShownValue();
}

void LanguageDropdown::OnUninitialize()
{
    OptionDropdown::OnUninitialize();
    if (dropdown)
        dropdown->get_onValueChanged()->RemoveListener(
            System::Action<int32_t>::Bind<&LanguageDropdown::OnLanguageChosen>(this));
}

// Works back from the chosen option's text to its code, stores the result in the settings, then
// applies it and notifies listeners.
void LanguageDropdown::OnLanguageChosen(int32_t)
{
    Ref<System::String> shown;
    const int32_t index = dropdown->get_value();
    if (index >= 0 && index < dropdown->get_options()->Count())
        shown = (*dropdown->get_options())[index]->get_text();
    Ref<System::String> chosen;
    // The loop ends at the first match. Every code in codes was given a label in the same pass, so
    // get_Item finds its key.
    for (int32_t i = 0; i < codes->Count() && !chosen; ++i)
        if (System::String::Equals(labels->get_Item((*codes)[i]).Get(), shown.Get()))
            chosen = (*codes)[i];
    // The effective language is asked for anew on each pick. If it is "fr", picking "fr" stores
    // the automatic name, while picking "de" stores "de".
    Ref<System::String> stored = System::String::Equals(chosen.Get(), EffectiveLanguage().Get())
                                     ? SCRIPT_STR(LanguageSelector::kAutomaticName)
                                     : (chosen ? chosen : System::String::Empty());
    optionsPage->settings->set_Language(stored);
    languages->ApplyLanguage();
    NotifyChanged();
}

// Loads the channel's setting into the slider each time the control is activated. The cases must
// match those in OnVolumeChanged, or the slider would show one setting and edit another.
void VolumeSlider::OnShown()
{
    switch (channel)
    {
    case 0:
        slider->set_value(optionsPage->get_VolumeB());
        break;
    case 1:
        slider->set_value(optionsPage->get_VolumeA());
        break;
    case 2:
        slider->set_value(optionsPage->get_VolumeC());
        break;
    case 3:
        slider->set_value(optionsPage->get_ScrollSpeed());
        break;
    default:
        break;
    }
    // Added after the value is set, so that loading it does not write it back to the page through
    // this listener.
    slider->onValueChanged->AddListener(System::Action<float>::Bind<&VolumeSlider::OnVolumeChanged>(this));
}

void VolumeSlider::OnVolumeChanged(float value)
{
    switch (channel)
    {
    case 0:
        optionsPage->set_VolumeB(value);
        break;
    case 1:
        optionsPage->set_VolumeA(value);
        break;
    case 2:
        optionsPage->set_VolumeC(value);
        break;
    case 3:
        optionsPage->set_ScrollSpeed(value);
        break;
    // With an unknown channel the slider still moves, but no setting changes.
    default:
        break;
    }
}

// Undoes the subscription OnShown made on activation; without this, each time the control is shown
// again would add another listener.
void VolumeSlider::OnDeactivate()
{
    OptionDropdown::OnDeactivate();
    if (slider)
        slider->onValueChanged->RemoveListener(System::Action<float>::Bind<&VolumeSlider::OnVolumeChanged>(this));
}
} // namespace Brenvik
