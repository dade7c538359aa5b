#pragma once
// The options page's apply button: it raises the page's apply request (MenuRequestA). Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/Settings/AudioVolumeApplier.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class OptionsApplyButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(OptionsApplyButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<AudioVolumeApplier> optionsPage;
};
} // namespace Brenvik
