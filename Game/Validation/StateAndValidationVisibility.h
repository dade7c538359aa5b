#pragma once
// Shown while the level is built (2, 9) or runs its secondary state (3), and while it is edited (8) only
// as long as the validator has not found it valid; hidden in every other state.
#include "Game/UiState/UiVisibilityController.h"
#include "Game/Validation/StateValidationSources.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class StateAndValidationVisibility final : public StateValidationSources
{
    SCRIPT_CLASS(StateAndValidationVisibility, StateValidationSources)

public:
    void OnRefresh() override;
};
} // namespace Brenvik
