#pragma once
// Visibility by the level's issues, over a validator resolved in the scene. Main thread.
#include "Game/UiState/TypedUiVisibilityController.h"
#include "Game/Validation/LevelValidator.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// Visible when the level's issues hold any bit of shownIssues; hidden for an empty list.
class ValidationIssueVisibility final : public TypedUiVisibilityController<LevelValidator>
{
    SCRIPT_CLASS(ValidationIssueVisibility, TypedUiVisibilityController<LevelValidator>)

public:
    void OnRefresh() override;

    Ref<System::Collections::Generic::List<int32_t>> shownIssues;
};
} // namespace Brenvik
