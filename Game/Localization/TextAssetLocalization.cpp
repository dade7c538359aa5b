/*
 * Gathers the language sources that pass the name filter and turns each one that has a text asset
 * into a table registered with the base service. Start, OnInitialize, SetLanguage and
 * GetLanguageTable all go through Initialize first, so a caller may ask for a language before the
 * scene has started this component. The later calls return at once on the IsInitialized flag.
 */
#include "Game/Localization/TextAssetLocalization.h"

#include "Game/Localization/LanguageSource.h"
#include "Game/Localization/LocalizationService.h"
#include "Game/Localization/LocalizationServiceDetail.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
void TextAssetLocalization::Ctor()
{
    languageSources = ScriptRuntime::New<System::Collections::Generic::List<LanguageSource>>();
    LoadedSources = ScriptRuntime::New<System::Collections::Generic::List<LanguageSource>>();
    LocalizationService::Ctor();
}

void TextAssetLocalization::Start()
{
    Initialize();
}

Ref<System::Object> TextAssetLocalization::OnInitialize()
{
    Initialize();
    return LocalizationService::OnInitialize();
}

bool TextAssetLocalization::SetLanguage(Ref<System::String> name)
{
    Initialize();
    return LocalizationService::SetLanguage(name);
}

Ref<LanguageTable> TextAssetLocalization::GetLanguageTable(Ref<System::String> name)
{
    Initialize();
    return LocalizationService::GetLanguageTable(name);
}

void TextAssetLocalization::Initialize()
{
    if (IsInitialized)
        return;
    // Set before any loading, so a call that comes back in during the load returns at once, and an
    // empty source list is logged a single time.
    IsInitialized = true;
    if (languageSources.IsNull() || languageSources->Count() == 0)
    {
        LocalizationServiceDetail::LogError("Localization: no language sources are listed, so there are no texts.");
        return;
    }
    for (int32_t i = 0; i < languageSources->Count(); ++i)
    {
        Ref<LanguageSource> source = (*languageSources)[i];
        if (source && IsSourceIncluded(source->name))
            LoadedSources->Add(source);
    }
    for (int32_t i = 0; i < LoadedSources->Count(); ++i)
        LoadLanguage((*LoadedSources)[i]->name, (*LoadedSources)[i]->textAsset);
}

bool TextAssetLocalization::IsSourceIncluded(Ref<System::String> name)
{
    // With includeAllSources off, "TestFrench" becomes "testfrench" and is left out, while a
    // source with a null name is kept.
    return includeAllSources || name.IsNull() || !name->ToLower()->StartsWith(SCRIPT_STR(kExclusionPrefix)->View());
}

void TextAssetLocalization::LoadLanguage(Ref<System::String> name, Ref<QuarnEngine::TextAsset> textAsset)
{
    // A missing asset costs just this one language; the loop in Initialize goes on with the next
    // source.
    if (!textAsset)
    {
        LocalizationServiceDetail::LogError("Localization: the language \"" + LocalizationServiceDetail::Utf8(name) +
                                            "\" lists no text asset; it is left out.");
        return;
    }
    Ref<LanguageTable> table = ScriptRuntime::New<LanguageTable>(Ref<LocalizationService>(this), name, CultureNameFor(name));
    table->Load(textAsset->get_text());
    RegisterTable(table);
}
} // namespace Brenvik
