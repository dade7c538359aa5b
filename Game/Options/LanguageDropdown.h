#pragma once
// The option control of the language, which acts at once: it lists the text table's languages, the effective one
// (the language the device would give) marked, and stores the automatic marker when the player picks the effective
// language, else the picked code, then applies the language. It never holds a pending choice. Main thread.
#include "Game/Localization/LanguageSelector.h"
#include "Game/Options/OptionDropdown.h"
#include "Packages/Veldtype/controls/VLD_Dropdown.h"
#include "ScriptAPI/UI/Slider.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LanguageDropdown final : public OptionDropdown
{
    SCRIPT_CLASS(LanguageDropdown, OptionDropdown)

public:
    // Appended to the label of the effective language.
    SCRIPT_HIDDEN static constexpr const char* kEffectiveMarker = " *";

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnUninitialize() override;
    void Apply() override {}
    void OnShown() override {}
    void Revert() override {}
    bool IsModified() override { return false; }
    void OnLanguageChosen(int32_t);
    // The device's language when a table holds it, else the selector's fallback.
    Ref<System::String> EffectiveLanguage();

    Ref<LanguageSelector> languages;
    Ref<Veldtype::VLD_Dropdown> dropdown;
    Ref<System::Collections::Generic::Dictionary<System::String, System::String>> labels;
    // The codes in the order of the labels, the first matching label deciding.
    Ref<System::Collections::Generic::List<System::String>> codes;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
