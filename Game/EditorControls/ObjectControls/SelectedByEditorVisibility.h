#pragma once
// The frame of a level object's editor interface, shown while the editor selected its owner.
// It re-evaluates whenever a source it resolved reports a change. Main thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
namespace Session
{
class SelectionManager;
}

// Shown while the editor's selection is set and is the owner, once the source initialised.
class SelectedByEditorVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(SelectedByEditorVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<IEditorSelectionSource> selectionSource;
    Ref<Session::SelectionManager> selection;
};
} // namespace Brenvik
