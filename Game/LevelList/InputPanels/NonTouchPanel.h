#pragma once
// A panel visible in every input mode but touch.
// It computes its condition in OnRefresh and passes it to the visibility base, which shows or hides its
// children; its resolved components make it refresh at every change. Input modes are
// InputModeController's: 0 touch, 1 mouse and keyboard, 2 game pad. Main thread.
#include "Game/Input/InputModeController.h"
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
// Visible in every input mode but touch.
class NonTouchPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(NonTouchPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<InputModeController> inputMode;
};
} // namespace Brenvik
