#pragma once
// Shown exactly while the validator found the level valid.
#include "Game/UiState/UiVisibilityController.h"
#include "Game/Validation/StateValidationSources.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ValidationResultVisibility final : public StateValidationSources
{
    SCRIPT_CLASS(ValidationResultVisibility, StateValidationSources)

public:
    void OnRefresh() override;
};
} // namespace Brenvik
