#pragma once
// LanguageSelector: picks the language of the texts when a scene starts: the one saved in the game
// settings, else the device's when a table holds it, else the fallback language, else English. Maps
// locale codes to the game's language names, and draws one developer-panel button a loaded language.
// Works through the scene's TextAssetLocalization. Main thread.
#include "Game/Localization/TextAssetLocalization.h"
#include "Game/Settings/GameSettings.h"
#include "Libraries/Diagnostics/Console/InspectorAttributes.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LanguageSelector final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LanguageSelector, Ostrevan::ExtendedBehaviour)

public:
    // A saved language of this name asks for the device's language.
    SCRIPT_HIDDEN static constexpr const char* kAutomaticName = "Automatic";
    // Removed from a requested name: the device's "ChineseSimplified" asks for "Chinese".
    SCRIPT_HIDDEN static constexpr const char* kRemovedText = "Simplified";
    // "Chinese" asks for the game's simplified Chinese table, which goes by that name too.
    SCRIPT_HIDDEN static constexpr const char* kChineseName = "Chinese";
    SCRIPT_HIDDEN static constexpr const char* kChineseAlternative = "Chinese";
    // A locale is cut at its first "@" (its modifier).
    SCRIPT_HIDDEN static constexpr const char* kCutText = "@";
    // The traditional-script region, by the flag: a region code, or a script code.
    SCRIPT_HIDDEN static constexpr const char* kTraditionalRegion = "tw";
    SCRIPT_HIDDEN static constexpr const char* kTraditionalScript = "hant";

    void Ctor();
    Ref<System::Object> OnInitialize() override;

    void ApplyLanguage();
    Ref<System::String> DetectLanguage();
    bool TrySetLanguage(Ref<System::String> name);
    static Ref<System::String> LanguagePart(Ref<System::String> locale);
    static Ref<System::String> RegionPart(Ref<System::String> locale);
    static Ref<System::String> LanguageNameFromLocale(Ref<System::String> locale, bool traditionalFlag);
    // One large button row a loaded language; a click selects it.
    OstrevanDiagnostics::DebugGuiLayout DrawDebugRows(OstrevanDiagnostics::DebugGuiLayout cursor);
    // The same rows as the console's draw method: with draw false the rows are only counted.
    SCRIPT_ATTR(DebugDraw)
    OstrevanDiagnostics::DebugGuiLayout DrawConsoleRows(OstrevanDiagnostics::DebugGuiLayout layout, bool draw);

    Ref<System::String> fallbackLanguage;
    Ref<GameSettings> settings;
    Ref<TextAssetLocalization> localization;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
