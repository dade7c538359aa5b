#pragma once
// A menu panel shown at one step of the reset confirmation.
// Each computes its condition in OnRefresh and passes it to the visibility base; the components it
// resolves refresh it at every change they report. Main thread.
#include "Game/UiState/UiVisibilityController.h"
#include "StandIns/ScriptRuntime/Object.h"

#include <cstdint>

namespace Brenvik
{
class ResetProgressButton;

// Visible while the reset confirmation has taken exactly step correct commands.
class ResetStepPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(ResetStepPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    int32_t step = 0;
    Ref<ResetProgressButton> resetButton;
};
} // namespace Brenvik
