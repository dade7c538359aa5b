#pragma once
// The option control that edits one of the options page's four float settings at once (channel 0: VolumeB, 1:
// VolumeA, 2: VolumeC, 3: ScrollSpeed; others nothing). It never holds a pending choice. Main thread.
#include "Game/Localization/LanguageSelector.h"
#include "Game/Options/OptionDropdown.h"
#include "Packages/Veldtype/controls/VLD_Dropdown.h"
#include "ScriptAPI/UI/Slider.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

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
