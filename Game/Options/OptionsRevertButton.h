#pragma once
// The options page's revert button: it raises the page's revert request (MenuRequestB). Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/Settings/AudioVolumeApplier.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class OptionsRevertButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(OptionsRevertButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<AudioVolumeApplier> optionsPage;
};
} // namespace Brenvik
