#pragma once
// The options panel and the option controls that act at once. ConditionSet clones every control the
// options page lists under its container (one initialisation batch), keeps those that carry an
// OptionDropdown and tells whether any of them holds a choice not applied (AnyHolds). LanguageDropdown
// lists the text table's languages, the effective one (the language the device would give) marked, and
// stores the automatic marker when the player picks the effective language, else the picked code, then
// applies the language. VolumeSlider edits one of the page's four float settings at once (channel 0:
// VolumeB, 1: VolumeA, 2: VolumeC, 3: ScrollSpeed; others nothing). Neither holds a pending choice. Main
// thread.
#include "Game/Localization/LanguageSelector.h"
#include "Game/Options/OptionDropdown.h"
#include "Packages/Veldtype/controls/VLD_Dropdown.h"
#include "ScriptAPI/UI/Slider.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Brenvik
{
class ConditionSet final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ConditionSet, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnUninitialize() override;
    void OnRefresh() override;
    bool AnyHolds();
    void BuildControls();
    void OnControlChanged(Ostrevan::IChangeSource*) { NotifyChanged(); }

    Ref<QuarnEngine::Transform> container;
    Ref<AudioVolumeApplier> optionsPage;
    Ref<System::Collections::Generic::List<OptionDropdown>> controls;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};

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

class VolumeSlider final : public OptionDropdown
{
    SCRIPT_CLASS(VolumeSlider, OptionDropdown)

public:
    void Apply() override {}
    void OnShown() override;
    void Revert() override {}
    bool IsModified() override { return false; }
    void OnDeactivate() override;
    void OnVolumeChanged(float value);

    int32_t channel = 0;
    Ref<QuarnEngine::UI::Slider> slider;
};
} // namespace Brenvik
