#pragma once
// The selection frame of a level object's editor interface, shown while its owner object is the editor's selection.
// Main thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
namespace Session
{
class SelectionManager;
}

// Shown while the owner is the selected object or the one the pointer is over.
class SelectedObjectFrame final : public UiVisibilityController
{
    SCRIPT_CLASS(SelectedObjectFrame, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<IEditorSelectionSource> selectionSource;
    Ref<Session::SelectionManager> selection;
};
} // namespace Brenvik
