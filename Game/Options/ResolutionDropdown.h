#pragma once
// The option control that shows the resolution settings' list and sets the chosen entry on the page's apply request;
// its choice is pending until apply or revert. Main thread.
#include "Game/Options/OptionDropdown.h"
#include "Game/Options/ResolutionSettings.h"
#include "Packages/Veldtype/controls/VLD_Dropdown.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/UI/Toggle.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class ResolutionDropdown final : public OptionDropdown
{
    SCRIPT_CLASS(ResolutionDropdown, OptionDropdown)

public:
    SCRIPT_HIDDEN static constexpr const char* kSizeSeparator = " x ";

    Ref<System::Object> OnInitialize() override;
    void OnUninitialize() override;
    void Apply() override;
    void OnShown() override {}
    void Revert() override;
    bool IsModified() override;
    void OnDropdownChanged(int32_t);
    QuarnEngine::Resolution CurrentEntry();

    Ref<Veldtype::VLD_Dropdown> dropdown;
    Ref<ResolutionSettings> settings;
    Ref<ResolutionList> choices;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    void Fill();
};
} // namespace Brenvik
