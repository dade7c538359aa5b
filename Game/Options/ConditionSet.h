#pragma once
// The options panel's condition set: it clones every control the options page lists under its container (one
// initialisation batch), keeps those that carry an OptionDropdown and tells whether any of them holds a choice not
// applied (AnyHolds). Main thread.
#include "Game/Localization/LanguageSelector.h"
#include "Game/Options/OptionDropdown.h"
#include "Packages/Veldtype/controls/VLD_Dropdown.h"
#include "ScriptAPI/UI/Slider.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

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
} // namespace Brenvik
