/*
 * Chooses a language and hands its name to the localization, at start-up and again whenever
 * ApplyLanguage is called. Start-up runs as a coroutine: it waits for the localization, sets the
 * fallback, waits for the settings and then applies the real choice. These requests go through
 * TrySetLanguage, which changes nothing unless a table exists, so a caller can try one name and
 * then another. The locale functions are static and work on text alone, and the debug rows set a
 * loaded language directly.
 */
#include "Game/Localization/LanguageSelector.h"

#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/EnumValues.h"

#include <string>
#include <string_view>

namespace Brenvik
{
void LanguageSelector::Ctor()
{
    fallbackLanguage = SCRIPT_STR(LocalizationService::kEnglish);
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> LanguageSelector::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> LanguageSelector::InitializeSteps()
{
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    co_yield Ref<System::Object>(ResolveComponent<TextAssetLocalization>(this, localization));
    // Without a localization there is nothing to set, so the steps end here and the settings are
    // not looked for.
    if (!localization)
        co_return;
    // Set before the wait for the settings, so that texts asked for in the meantime have a
    // language.
    TrySetLanguage(fallbackLanguage);
    co_yield Ref<System::Object>(ResolveComponent<GameSettings>(this, settings));
    ApplyLanguage();
}

void LanguageSelector::ApplyLanguage()
{
    Ref<System::String> saved = settings ? settings->get_Language() : Ref<System::String>();
    // A saved name without a table makes TrySetLanguage return false, and the device's language is
    // tried as if nothing had been saved.
    if (!System::String::IsNullOrEmpty(saved.Get()) && !System::String::Equals(saved.Get(), SCRIPT_STR(kAutomaticName).Get()) &&
        TrySetLanguage(saved))
        return;
    TrySetLanguage(DetectLanguage());
}

Ref<System::String> LanguageSelector::DetectLanguage()
{
    Ref<System::String> device = System::Enum::GetName(ScriptRuntime::TypeOf<QuarnEngine::SystemLanguage>(),
                                                       ScriptRuntime::Box(QuarnEngine::Application::get_systemLanguage()));
    if (!System::String::IsNullOrEmpty(device.Get()) && localization && localization->GetLanguageTable(device))
        return device;
    Ref<System::String> english = SCRIPT_STR(LocalizationService::kEnglish);
    if (System::String::IsNullOrEmpty(fallbackLanguage.Get()))
        return english;
    // English is returned without a look at its table; TrySetLanguage makes that check in
    // ApplyLanguage.
    return localization && localization->GetLanguageTable(fallbackLanguage) ? fallbackLanguage : english;
}

bool LanguageSelector::TrySetLanguage(Ref<System::String> name)
{
    if (name.IsNull() || !localization)
        return false;
    Ref<System::String> wanted = name->Replace(SCRIPT_STR(kRemovedText).Get(), nullptr);
    if (System::String::Equals(wanted.Get(), SCRIPT_STR(kChineseName).Get()))
        wanted = SCRIPT_STR(kChineseAlternative);
    // Checked before SetLanguage, so an unknown name leaves the current language in place.
    if (!localization->GetLanguageTable(wanted))
    {
        QuarnEngine::Debug::Log(System::String::Concat(SCRIPT_STR("Language selection: no table for ").Get(), wanted.Get()));
        return false;
    }
    return localization->SetLanguage(wanted);
}

Ref<System::String> LanguageSelector::LanguagePart(Ref<System::String> locale)
{
    if (locale.IsNull() || locale->GetLength() <= 2)
        return locale;
    return locale->Substring(0, 2);
}

// "zh-tw" gives "tw": two letters and one separator, whichever it is, are skipped. "zh" gives an
// empty string.
Ref<System::String> LanguageSelector::RegionPart(Ref<System::String> locale)
{
    if (locale.IsNull() || locale->GetLength() <= 3)
        return System::String::Empty();
    return locale->Substring(3, locale->GetLength() - 3);
}

Ref<System::String> LanguageSelector::LanguageNameFromLocale(Ref<System::String> locale, bool traditionalFlag)
{
    if (locale.IsNull())
        return System::String::Empty();
    Ref<System::String> lower = locale->ToLower();
    // "de_de@euro" becomes "de_de". The length test keeps an empty cut text, which would be found
    // at 0, from cutting away the whole locale.
    if (const int32_t cut = lower->IndexOf(SCRIPT_STR(kCutText).Get()); cut >= 0 && SCRIPT_STR(kCutText)->GetLength() > 0)
        lower = lower->Substring(0, cut);
    // A locale that starts with the cut text, such as "@euro", ends up empty here and gives no
    // name, not English.
    if (lower->GetLength() == 0)
        return lower;
    struct Name
    {
        std::u16string_view code;
        const char* language;
    };
    static constexpr Name kNames[] = {
        {u"en", "English"}, {u"de", "German"}, {u"fr", "French"},     {u"es", "Spanish"}, {u"it", "Italian"},
        {u"ja", "Japanese"}, {u"ko", "Korean"}, {u"kr", "Korean"},    {u"nl", "Dutch"},   {u"pt", "Portuguese"},
        {u"ru", "Russian"}, {u"tr", "Turkish"},
    };
    const std::u16string_view code = LanguagePart(lower)->View();
    // With the flag false "zh-TW" gives ChineseTraditional, with it true "zh-Hant" does.
    if (code == u"zh")
        return System::String::FromUtf8(RegionPart(lower)->ToUtf8() == (traditionalFlag ? kTraditionalScript : kTraditionalRegion)
                                            ? "ChineseTraditional"
                                            : kChineseName);
    for (const Name& name : kNames)
        if (name.code == code)
            return System::String::FromUtf8(name.language);
    QuarnEngine::Debug::Log(System::String::Concat(SCRIPT_STR("Language selection: no language for the locale ").Get(), locale.Get()));
    return SCRIPT_STR(LocalizationService::kEnglish);
}

OstrevanDiagnostics::DebugGuiLayout LanguageSelector::DrawDebugRows(OstrevanDiagnostics::DebugGuiLayout cursor)
{
    return DrawConsoleRows(cursor, true);
}

OstrevanDiagnostics::DebugGuiLayout LanguageSelector::DrawConsoleRows(OstrevanDiagnostics::DebugGuiLayout layout,
                                                                      bool draw)
{
    if (!localization)
        return layout;
    for (int32_t i = 0; i < localization->LoadedSources->Count(); ++i)
    {
        Ref<LanguageSource> source = (*localization->LoadedSources)[i];
        // Taken even when draw is false, because NextRow moves layout on by the row and the
        // returned layout tells how much space the rows need.
        const QuarnEngine::Rect row =
            OstrevanDiagnostics::DebugGuiLayout::NextRow(layout, OstrevanDiagnostics::DebugGuiScale::get_LargeRowHeight());
        if (draw && QuarnEngine::GUI::Button(row, source->name))
            localization->SetLanguage(source->name);
    }
    return layout;
}
} // namespace Brenvik
