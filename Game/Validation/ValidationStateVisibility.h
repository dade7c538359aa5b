#pragma once
// Visibility by the validator's state, over a validator resolved in the scene. Main thread.
#include "Game/UiState/TypedUiVisibilityController.h"
#include "Game/Validation/LevelValidator.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// Visible while the validator's state is one of shownStates.
class ValidationStateVisibility final : public TypedUiVisibilityController<LevelValidator>
{
    SCRIPT_CLASS(ValidationStateVisibility, TypedUiVisibilityController<LevelValidator>)

public:
    void OnRefresh() override;

    Ref<System::Collections::Generic::List<int32_t>> shownStates;
};
} // namespace Brenvik
