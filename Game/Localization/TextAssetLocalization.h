#pragma once
// TextAssetLocalization: the game's localization service, its tables read once, on first use, from the text assets
// its language sources list. One a scene. Main thread.
#include "Game/Localization/LanguageSource.h"
#include "Game/Localization/LanguageTable.h"
#include "Game/Localization/LocalizationService.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/TextAsset.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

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
