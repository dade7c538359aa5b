/*
 * Tracks a handle's drag without moving anything itself: Drag only answers a world point, and
 * applying it is left to the caller. BeginDrag opens the drag, and EndDrag or CancelDrag closes it
 * by clearing the target and returning the state to idle.
 */
#include "Game/EditorTools/EditorObjectDragTool.h"

#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/LevelEditor/LevelEditorObject.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

void EditorObjectDragTool::set_DragTarget(Ref<LevelEditorObject> value)
{
    if (dragTarget.Get() == value.Get())
        return;
    dragTarget = value;
    NotifyChanged();
}

void EditorObjectDragTool::BeginDrag(Ref<LevelEditorObject> target, Vector2, Vector3 handlePosition)
{
    if (!GateOpen() || editorState->get_Mode() == EditorMode::Moving)
        return;
    set_DragTarget(target);
    startPosition = Vector3{handlePosition.x, handlePosition.y, 0.0f};
    StartDragMode();
}

Vector2 EditorObjectDragTool::Drag(Vector2 pointer)
{
    if (!IsDragging())
        return Vector2{};
    const Vector3 world = WorldPoint(pointer);
    return Vector2{world.x, world.y};
}

void EditorObjectDragTool::EndDrag()
{
    if (!IsDragging() || !dragTarget)
        return;
    dragTarget->RefreshPhysics();
    set_DragTarget(nullptr);
    FinishDragMode();
}

void EditorObjectDragTool::CancelDrag()
{
    // Does not ask for an open gate, unlike EndDrag, so a cancel still works outside the editing
    // state.
    if (!dragTarget || !editorState || editorState->get_Mode() != EditorMode::Moving)
        return;
    // Handlers run before the physics refresh, so that it follows their undo; the target is tested
    // again because a handler may have cleared it.
    if (Ref<System::Action<Vector3>> handlers = cancelled)
        handlers->Invoke(startPosition);
    if (dragTarget)
        dragTarget->RefreshPhysics();
    set_DragTarget(nullptr);
    FinishDragMode();
}
} // namespace Brenvik
