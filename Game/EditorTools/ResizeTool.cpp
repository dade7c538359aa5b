/*
 * Converts pointer points into snapped edge points while one object is being resized. BeginResize
 * records the target and both start points before it enters the drag mode, and SnappedPoint
 * computes from those without changing them. EndResize and CancelInteraction both clear the target
 * and leave the drag mode.
 */
#include "Game/EditorTools/ResizeTool.h"

#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/ObjectMoveTool.h"
#include "Libraries/StandardScripts/Utilities/VectorExtensions.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

void ResizeTool::set_Target(Ref<LevelEditorObject> value)
{
    if (target.Get() == value.Get())
        return;
    target = value;
    NotifyChanged();
}

void ResizeTool::BeginResize(Ref<LevelEditorObject> object, float x, float y, float edgeX, float edgeY)
{
    if (!GateOpen() || editorState->get_Mode() == EditorMode::Moving)
        return;
    set_Target(object);
    startPosition = Vector3{edgeX, edgeY, 0.0f};
    grabPosition = WorldPoint(Vector2{x, y});
    StartDragMode();
}

Vector2 ResizeTool::SnappedPoint(float x, float y, float step, Vector3 gridOffset)
{
    if (!IsDragging() || !moveTool)
        return Vector2{};
    // The gap between grab and edge stays constant: grabbed at world x 10 with the edge at 4, a
    // pointer at 12.9 puts the edge at 6.9, which a step of 3 rounds to 6.
    const Vector3 edge = WorldPoint(Vector2{x, y}) - (grabPosition - startPosition);
    const Vector3 clamped = moveTool->ClampToBounds(edge);
    const Vector3 snapped = Ostrevan::VectorExtensions::RoundToStep(clamped + gridOffset, step) - gridOffset;
    return Vector2{snapped.x, snapped.y};
}

void ResizeTool::EndResize()
{
    if (!IsDragging())
        return;
    if (target)
        target->RefreshPhysics();
    set_Target(nullptr);
    FinishDragMode();
}

void ResizeTool::CancelInteraction()
{
    if (!target || !editorState || editorState->get_Mode() != EditorMode::Moving)
        return;
    if (Ref<System::Action<Vector3>> handlers = cancelled)
        handlers->Invoke(startPosition);
    // The handlers ran with the target still set and may have cleared it, so it is tested again.
    if (target)
        target->RefreshPhysics();
    set_Target(nullptr);
    FinishDragMode();
}
} // namespace Brenvik
