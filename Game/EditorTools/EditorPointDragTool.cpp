/*
 * Moves one point of a polyline with the pointer and rebuilds the shape after each change.
 * BeginDrag records where the point and the pointer started, and Drag computes from those two
 * rather than from the previous step, so rounding does not build up over a long drag. EndDrag
 * merges the point into another it landed on, while CancelDrag restores the recorded position.
 */
#include "Game/EditorTools/EditorPointDragTool.h"

#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/ObjectMoveTool.h"
#include "Game/PhysicsComponents/Polylines/PolylineShape.h"
#include "Game/PhysicsComponents/Polylines/ShapePoint.h"
#include "Libraries/StandardScripts/Utilities/VectorExtensions.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace EditorPointDragToolDetail
{
bool Approximately(Vector2 a, Vector2 b)
{
    return QuarnEngine::Mathf::Approximately(a.x, b.x) && QuarnEngine::Mathf::Approximately(a.y, b.y);
}
} // namespace EditorPointDragToolDetail

void EditorPointDragTool::set_Target(Ref<LevelEditorObject> value)
{
    if (target.Get() == value.Get())
        return;
    target = value;
    NotifyChanged();
}

Ref<PolylineShape> EditorPointDragTool::ShapeOf(Ref<LevelEditorObject> object)
{
    return object ? object->GetComponent<PolylineShape>() : nullptr;
}

Vector3 EditorPointDragTool::RoundToUnit(Vector3 value)
{
    return Ostrevan::VectorExtensions::RoundToStep(value, 1.0f);
}

void EditorPointDragTool::RebuildShape(Ref<LevelEditorObject> object)
{
    if (!object || (object->kind != EditorObjectKindId::Path && object->kind != EditorObjectKindId::ReversePath))
        return;
    if (Ref<PolylineShape> shape = ShapeOf(object))
        shape->Rebuild();
}

void EditorPointDragTool::RemovePoint(Ref<LevelEditorObject> object, Ref<ShapePoint> point, bool notify)
{
    Ref<PolylineShape> shape = ShapeOf(object);
    // Checked before removing, so at least two points are left: three become two, and two stay as
    // they are.
    if (!shape || shape->points->Count() < 3)
        return;
    const int32_t index = shape->points->IndexOf(point);
    if (index < 0)
        return;
    shape->points->RemoveAt(index);
    RebuildShape(object);
    if (notify)
        object->NotifyChanged();
}

void EditorPointDragTool::BeginDrag(Ref<LevelEditorObject> object, Ref<ShapePoint> point, Vector2 pointer)
{
    if (!GateOpen() || editorState->get_Mode() == EditorMode::Moving || !point)
        return;
    activePoint = point;
    set_Target(object);
    startPosition = Vector3{point->position.x, point->position.y, 0.0f};
    grabPosition = WorldPoint(pointer);
    StartDragMode();
}

void EditorPointDragTool::Drag(Ref<ShapePoint> point, Vector2 pointer)
{
    Ref<PolylineShape> shape = ShapeOf(target);
    if (!IsDragging() || !shape || !point || !moveTool)
        return;
    // The grab offset is kept, so the point does not jump to the pointer. Started at (10, 4),
    // grabbed at (10.3, 4.2) and pulled to (12.9, 4.2), it wants (12.6, 4), which rounds to (13,
    // 4) if the shape's transform changes nothing and no bound is met.
    const Vector3 wanted = startPosition + (WorldPoint(pointer) - grabPosition);
    Ref<QuarnEngine::Transform> space = shape->get_transform();
    // The clamp works on world positions while points are stored in the shape's own space, hence
    // the way there and back. Rounding comes last so that the stored coordinates are whole units.
    const Vector3 clamped = moveTool->ClampToBounds(space->TransformPoint(wanted));
    const Vector3 local = RoundToUnit(space->InverseTransformPoint(clamped));
    const Vector2 moved{local.x, local.y};
    // Pointer moves that round to the same unit end here, without a rebuild.
    if (moved == point->position)
        return;
    point->position = moved;
    Ref<System::Collections::Generic::List<ShapePoint>> points = shape->points;
    // The minimum length binds two-point shapes only; with three or more points the new position
    // stands.
    if (points->Count() != 2 || Vector2::Distance((*points)[0]->position, (*points)[1]->position) >= minLength)
    {
        RebuildShape(target);
        return;
    }
    // The other end is found by identity, because at this moment both positions may be equal.
    Ref<ShapePoint> other = (*points)[0].Get() == point.Get() ? (*points)[1] : (*points)[0];
    Vector2 from = point->position;
    // Coinciding points give no direction to push along, so the side the drag started from is
    // used.
    if (EditorPointDragToolDetail::Approximately(from, other->position))
        from = Vector2{startPosition.x, startPosition.y};
    // With the other point at (0, 0), this one at (2, 0) and minLength 4, the direction is (1, 0)
    // and the point is put at (4, 0).
    const Vector2 kept = other->position + (from - other->position).get_normalized() * minLength;
    const Vector3 snapped = RoundToUnit(Vector3{kept.x, kept.y, 0.0f});
    point->position = Vector2{snapped.x, snapped.y};
    RebuildShape(target);
}

void EditorPointDragTool::EndDrag()
{
    Ref<PolylineShape> shape = ShapeOf(target);
    if (!IsDragging() || !target)
        return;
    if (shape && activePoint)
    {
        Ref<System::Collections::Generic::List<ShapePoint>> points = shape->points;
        for (int32_t i = 0; i < points->Count(); ++i)
        {
            Ref<ShapePoint> candidate = (*points)[i];
            if (candidate.Get() == activePoint.Get() ||
                !EditorPointDragToolDetail::Approximately(candidate->position, activePoint->position))
                continue;
            // The dragged point goes and the one it landed on keeps its place in the order. The
            // break ends the loop as soon as the list has changed, so one release removes at most
            // one point.
            points->RemoveAt(points->IndexOf(activePoint));
            target->NotifyChanged();
            break;
        }
    }
    RebuildShape(target);
    set_Target(nullptr);
    FinishDragMode();
}

void EditorPointDragTool::CancelDrag()
{
    // Tests the mode rather than the gate, so a cancel also works once the gate has closed.
    if (!target || !editorState || editorState->get_Mode() != EditorMode::Moving)
        return;
    if (activePoint)
        activePoint->position = Vector2{startPosition.x, startPosition.y};
    // The rebuild needs target, so it comes before the clearing.
    RebuildShape(target);
    set_Target(nullptr);
    FinishDragMode();
}
} // namespace Brenvik
