#pragma once
// A visibility of the level editor's panel that follows whether an object is active. Main thread.
#include "Game/UiState/TypedUiVisibilityController.h"

namespace Brenvik
{
namespace Session
{
class SelectionManager;
}

// Shown while the selection has an active object (the selected one in a level made with the editor, else
// the focused one).
class ActiveObjectVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(ActiveObjectVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<Session::SelectionManager> selection;
};
} // namespace Brenvik
