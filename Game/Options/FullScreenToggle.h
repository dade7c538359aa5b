#pragma once
// The option control of the engine's full-screen flag; its choice is pending until apply or revert. Main thread.
#include "Game/Options/OptionDropdown.h"
#include "Packages/Veldtype/controls/VLD_Dropdown.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/UI/Toggle.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class FullScreenToggle final : public OptionDropdown
{
    SCRIPT_CLASS(FullScreenToggle, OptionDropdown)

public:
    Ref<System::Object> OnInitialize() override;
    void OnUninitialize() override;
    void Apply() override;
    void OnShown() override {}
    void Revert() override;
    bool IsModified() override;
    void OnToggleChanged(bool) { NotifyChanged(); }

    bool readOnly = false;
    Ref<QuarnEngine::UI::Toggle> toggle;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
