#pragma once
// Visibility by whether the selected object has issues, over a validator resolved in the scene. Main
// thread.
#include "Game/Selection/SelectionManager.h"
#include "Game/UiState/TypedUiVisibilityController.h"
#include "Game/Validation/LevelValidator.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// Visible when the selected object has an issue entry; hidden with nothing selected, invert or not.
class SelectionIssueVisibility final : public TypedUiVisibilityController<LevelValidator>
{
    SCRIPT_CLASS(SelectionIssueVisibility, TypedUiVisibilityController<LevelValidator>)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<Session::SelectionManager> selection;
};
} // namespace Brenvik
