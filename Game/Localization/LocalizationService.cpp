/*
 * Fills the service's map of language tables and routes each lookup to the one table chosen. Scene
 * pairs enter through RegisterSceneTexts, other tables through RegisterTable; SetLanguage picks
 * from that map and announces the change, and LocalizeText reads only the picked table. Awake and
 * OnInitialize both register first and select second, since English can be selected only once its
 * table is there. When the pair runs again, an English table already registered stops the first
 * step and a language name already chosen stops the second.
 */
#include "Game/Localization/LocalizationService.h"

#include "Game/Localization/LocalizationServiceDetail.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{

void LocalizationService::Ctor()
{
    noPointerKeyPrefix = SCRIPT_STR(kNoPointerKeyPrefix);
    platformKeyPrefix = SCRIPT_STR(kPlatformKeyPrefix);
    keyPrefix = SCRIPT_STR(kKeyPrefix);
    tables = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, LanguageTable>>();
    keys = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    texts = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

void LocalizationService::Awake()
{
    Ostrevan::ExtendedBehaviour::Awake();
    // Without scene pairs the choice of English waits for OnInitialize. Selecting here would call
    // the virtual GetLanguageTable, and so any override of it, this early.
    if (keys.IsNull() || keys->Count() == 0)
        return;
    RegisterSceneTexts();
    SelectEnglishWhenUnset();
}

Ref<System::Object> LocalizationService::OnInitialize()
{
    Ref<System::Object> base = Ostrevan::ExtendedBehaviour::OnInitialize();
    RegisterSceneTexts();
    SelectEnglishWhenUnset();
    return base;
}

void LocalizationService::RegisterSceneTexts()
{
    if (keys.IsNull() || keys->Count() == 0 || tables->ContainsKey(SCRIPT_STR(kEnglish)->ToLower()))
        return;
    Ref<LanguageTable> table = ScriptRuntime::New<LanguageTable>(Ref<LocalizationService>(this), SCRIPT_STR(kEnglish),
                                                                 CultureNameFor(SCRIPT_STR(kEnglish)));
    // The shorter list sets the limit: three keys and two texts give two entries. A null text
    // skips its key.
    for (int32_t i = 0; i < keys->Count() && texts && i < texts->Count(); ++i)
        if (!(*texts)[i].IsNull())
            table->AddEntry((*keys)[i], (*texts)[i]);
    RegisterTable(table);
}

void LocalizationService::SelectEnglishWhenUnset()
{
    // An empty name counts as unset, like null. Looking for the table first keeps SetLanguage from
    // logging an error where there is no English.
    if (System::String::IsNullOrEmpty(CurrentLanguageName.Get()) && GetLanguageTable(SCRIPT_STR(kEnglish)))
        SetLanguage(SCRIPT_STR(kEnglish));
}

Ref<System::String> LocalizationService::LocalizeText(Ref<System::String> key)
{
    if (CurrentTable)
        return CurrentTable->Translate(key);
    LocalizationServiceDetail::LogError("Localization: no language is chosen, so \"" + LocalizationServiceDetail::Utf8(key) +
                                        "\" shows the fallback text.");
    return SCRIPT_STR(kFallbackText);
}

bool LocalizationService::IsLocalizationKey(Ref<System::String> text)
{
    return text && text->StartsWith(keyPrefix.Get(), System::StringComparison::CurrentCulture);
}

bool LocalizationService::SetLanguage(Ref<System::String> name)
{
    // Assigned before the check, so a failed choice drops the former table while
    // CurrentLanguageName keeps its old value. LocalizeText then gives the fallback text, and
    // SelectEnglishWhenUnset still sees the name chosen before.
    CurrentTable = GetLanguageTable(name);
    if (CurrentTable)
    {
        CurrentLanguageName = name;
        NotifyChanged();
        return true;
    }
    LocalizationServiceDetail::LogError("Localization: there is no table for the language \"" +
                                        LocalizationServiceDetail::Utf8(name) + "\".");
    return false;
}

Ref<LanguageTable> LocalizationService::GetLanguageTable(Ref<System::String> name)
{
    Ref<LanguageTable> table;
    if (name && tables->TryGetValue(name->ToLower(), ScriptRuntime::Out(table)))
        return table;
    return {};
}

void LocalizationService::RegisterTable(Ref<LanguageTable> table)
{
    if (table.IsNull() || table->get_Name().IsNull())
        return;
    // GetLanguageTable lower-cases its argument too, and the two must agree: "German" is stored
    // and found as "german".
    Ref<System::String> name = table->get_Name()->ToLower();
    if (tables->ContainsKey(name))
    {
        LocalizationServiceDetail::LogError("Localization: the language \"" + table->get_Name()->ToUtf8() +
                                            "\" has a table already; the first is kept.");
        return;
    }
    tables->Add(name, table);
}

Ref<System::String> LocalizationService::CultureNameFor(Ref<System::String> languageName)
{
    struct Culture
    {
        std::string_view language;
        const char* culture;
    };
    static constexpr Culture kCultures[] = {
        {"German", "de"},    {"Russian", "ru"}, {"French", "fr"},     {"Japanese", "ja"},
        {"Korean", "ko"},    {"Dutch", "nl"},   {"Spanish", "es"},    {"Turkish", "tr"},
        {"Portuguese", "pt"}, {"Italian", "it"}, {"Chinese", kChineseCultureName},
        {"ChineseTraditional", kChineseCultureName},
    };
    // A null name becomes the empty string, matches no row and ends as "en".
    const std::string name = languageName ? languageName->ToUtf8() : std::string();
    for (const Culture& c : kCultures)
        if (c.language == name)
            return System::String::FromUtf8(c.culture);
    return System::String::FromUtf8("en");
}
} // namespace Brenvik
