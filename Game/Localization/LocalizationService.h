#pragma once
// LocalizationService: the texts of the current language. One LanguageTable a language, registered under its lower-
// cased name, and one current table that Localize reads; a key of the current table's language missing shows as the
// missing-text marker and the key, no current table as the fallback text. Scene data may also list key-text pairs
// (keys[i] shows as texts[i]), which form an "English" table at initialisation when no other table holds that name.
// Main thread.
#include "Game/Localization/LanguageTable.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/TextAsset.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LocalizationService : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LocalizationService, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kKeyPrefix = "@";
    SCRIPT_HIDDEN static constexpr const char* kNoPointerKeyPrefix = "@pad:";
    SCRIPT_HIDDEN static constexpr const char* kPlatformKeyPrefix = "@linux:";
    SCRIPT_HIDDEN static constexpr const char* kMissingTextMarker = "#missing ";
    SCRIPT_HIDDEN static constexpr const char* kFallbackText = "...";
    SCRIPT_HIDDEN static constexpr const char* kEnglish = "English";
    SCRIPT_HIDDEN static constexpr const char* kChineseCultureName = "zh";

    void Ctor();
    bool IsSingletonObject() override { return true; }
    // The scene's pairs are a table from the start, before any component asks for a text.
    void Awake() override;
    Ref<System::Object> OnInitialize() override;

    Ref<System::String> Localize(Ref<System::String> key) { return LocalizeText(key); }
    virtual Ref<System::String> LocalizeText(Ref<System::String> key);
    bool IsLocalizationKey(Ref<System::String> text);
    bool SelectLanguage(Ref<System::String> name) { return SetLanguage(name); }
    virtual bool SetLanguage(Ref<System::String> name);
    virtual Ref<LanguageTable> GetLanguageTable(Ref<System::String> name);
    void RegisterTable(Ref<LanguageTable> table);
    // The culture name of a language name (exact comparison); "en" for English and every unlisted name.
    static Ref<System::String> CultureNameFor(Ref<System::String> languageName);

    Ref<LanguageTable> get_CurrentTable() { return CurrentTable; }
    Ref<System::String> get_CurrentLanguageName() { return CurrentLanguageName; }

    Ref<System::String> noPointerKeyPrefix;
    Ref<System::String> platformKeyPrefix;
    Ref<System::String> keyPrefix;
    Ref<LanguageTable> CurrentTable;
    Ref<System::Collections::Generic::Dictionary<System::String, LanguageTable>> tables;
    Ref<System::String> CurrentLanguageName;

    // Scene data, in pairs by position.
    Ref<System::Collections::Generic::List<System::String>> keys;
    Ref<System::Collections::Generic::List<System::String>> texts;

protected:
    // The scene data's pairs as the "English" table, unless one is registered.
    void RegisterSceneTexts();
    // English, when no language was chosen and a table holds it.
    void SelectEnglishWhenUnset();
};
} // namespace Brenvik
