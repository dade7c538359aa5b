#pragma once
// A panel visible while the input mode is its mode.
// It computes its condition in OnRefresh and passes it to the visibility base, which shows or hides its
// children; its resolved components make it refresh at every change. Input modes are
// InputModeController's: 0 touch, 1 mouse and keyboard, 2 game pad. Main thread.
#include "Game/Input/InputModeController.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
// Visible while the input mode is mode.
class InputModeMatchPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(InputModeMatchPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    int32_t mode = 0;
    Ref<InputModeController> inputMode;
};
} // namespace Brenvik
