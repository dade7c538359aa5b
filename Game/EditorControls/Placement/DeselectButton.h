#pragma once
// The deselect button of the editor's panels. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
class EditorInteractionState;
class ObjectPlacementTool;
namespace Session
{
class SelectionManager;
}

// Clears the selection while nothing is under way and drops the held object while one is being placed;
// in any other interaction mode it does nothing.
class DeselectButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(DeselectButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<EditorInteractionState> editorState;
    Ref<ObjectPlacementTool> placementTool;
    Ref<Session::SelectionManager> selection;
};
} // namespace Brenvik
