#pragma once
// The delete button of a level object's editor interface.
// It re-evaluates whenever a source it resolved reports a change. Main thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
class ObjectDeleteTool;

// For a buried link (kind 98), interactable while the row among its parents holds an item.
class DeleteObjectButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(DeleteObjectButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void OnClick() override;

    Ref<ObjectDeleteTool> deleteTool;
    Ref<IEditorSelectionSource> selectionSource;
};
} // namespace Brenvik
