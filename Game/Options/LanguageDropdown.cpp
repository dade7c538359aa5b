/*
 * Fills a dropdown with one option per loaded language and stores the player's pick at once.
 * Initialisation waits for the base class and the language selector, then builds three parallel
 * records from the table: the options, the label of each code, and the codes in option order. A
 * pick travels back from the option's text through the labels to a code, so the text put in the
 * dropdown and the text kept in the labels must stay identical.
 */
#include "Game/Options/LanguageDropdown.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using System::Collections::Generic::List;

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

Ref<System::Collections::IEnumerator> LanguageDropdown::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(OptionDropdown::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<LanguageSelector>(this, languages)));
    dropdown->get_onValueChanged()->AddListener(System::Action<int32_t>::Bind<&LanguageDropdown::OnLanguageChosen>(this));
    dropdown->ClearOptions();
    Ref<System::String> effective = EffectiveLanguage();
    // Only a TextAssetLocalization can list languages; with another service the cast gives null,
    // entries stays null and the dropdown is left without options.
    Ref<TextAssetLocalization> table = ScriptRuntime::As<TextAssetLocalization>(texts);
    if (table)
        table->Initialize();
    Ref<List<LanguageSource>> entries = table ? table->LoadedSources : Ref<List<LanguageSource>>();
    int32_t current = -1;
    for (int32_t i = 0; entries && i < entries->Count(); ++i)
    {
        Ref<LanguageSource> entry = (*entries)[i];
        Ref<System::String> label = System::String::IsNullOrEmpty(entry->displayName.Get()) ? entry->name : entry->displayName;
        // The marker is added before the label is stored and shown. With effective language "en"
        // named "English", both the option and labels hold "English *", which the later lookup
        // compares.
        if (System::String::Equals(entry->name.Get(), effective.Get()))
            label = System::String::Concat(label.Get(), SCRIPT_STR(kEffectiveMarker).Get());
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

void LanguageDropdown::OnLanguageChosen(int32_t)
{
    Ref<System::String> shown;
    // The argument is ignored and the index read from the control; outside the options, shown
    // stays null.
    const int32_t index = dropdown->get_value();
    if (index >= 0 && index < dropdown->get_options()->Count())
        shown = (*dropdown->get_options())[index]->get_text();
    Ref<System::String> chosen;
    for (int32_t i = 0; i < codes->Count() && !chosen; ++i)
        if (System::String::Equals(labels->get_Item((*codes)[i]).Get(), shown.Get()))
            chosen = (*codes)[i];
    // Picking "English *" finds "en", equal to the effective language, so the automatic name is
    // stored instead of "en". A text that matches no label stores an empty string.
    Ref<System::String> stored = System::String::Equals(chosen.Get(), EffectiveLanguage().Get())
                                     ? SCRIPT_STR(LanguageSelector::kAutomaticName)
                                     : (chosen ? chosen : System::String::Empty());
    optionsPage->settings->set_Language(stored);
    // The setting must be written first, since applying the language comes after the choice is
    // stored.
    languages->ApplyLanguage();
    NotifyChanged();
}
} // namespace Brenvik
