#pragma once
// LocalizationService: the texts of the current language. One LanguageTable a language, registered under
// its lower-cased name, and one current table that Localize reads; a key of the current table's language
// missing shows as the missing-text marker and the key, no current table as the fallback text. Scene data
// may also list key-text pairs (keys[i] shows as texts[i]), which form an "English" table at initialisation
// when no other table holds that name. TextAssetLocalization: the game's service, its tables read once,
// on first use, from the text assets its language sources list. One a scene. Main thread.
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

class SCRIPT_ATTR(Serializable) LanguageSource final : public System::Object
{
    SCRIPT_CLASS(LanguageSource, System::Object)

public:
    Ref<System::String> name;
    // Shown beside the name in language lists; the service does not read it.
    Ref<System::String> displayName;
    // The flag image beside the name in language lists.
    Ref<QuarnEngine::Sprite> flag;
    Ref<QuarnEngine::TextAsset> textAsset;
};

class TextAssetLocalization final : public LocalizationService
{
    SCRIPT_CLASS(TextAssetLocalization, LocalizationService)

public:
    // Sources whose lower-cased name starts with this are left out unless includeAllSources is set.
    SCRIPT_HIDDEN static constexpr const char* kExclusionPrefix = "test";

    void Ctor();
    void Start();
    Ref<System::Object> OnInitialize() override;
    bool SetLanguage(Ref<System::String> name) override;
    Ref<LanguageTable> GetLanguageTable(Ref<System::String> name) override;
    // Runs once: loads every included source into a registered table.
    void Initialize();
    bool IsSourceIncluded(Ref<System::String> name);
    void LoadLanguage(Ref<System::String> name, Ref<QuarnEngine::TextAsset> textAsset);
    bool get_IsInitialized() { return IsInitialized; }

    bool includeAllSources = true;
    Ref<System::Collections::Generic::List<LanguageSource>> languageSources;
    Ref<System::Collections::Generic::List<LanguageSource>> LoadedSources;
    bool IsInitialized = false;
};
} // namespace Brenvik
