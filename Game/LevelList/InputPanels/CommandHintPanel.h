#pragma once
// A panel visible while its button answers input commands.
// It computes its condition in OnRefresh and passes it to the visibility base, which shows or hides its
// children; its resolved components make it refresh at every change. Input modes are
// InputModeController's: 0 touch, 1 mouse and keyboard, 2 game pad. Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
class ButtonClickHandler;

// Visible while its button answers input commands.
class CommandHintPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(CommandHintPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<ButtonClickHandler> button;
};
} // namespace Brenvik
