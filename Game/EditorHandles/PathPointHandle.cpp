/*
 * Passes left-button drags on one shape point to the point drag tool, which does the moving.
 * ResolveTool offers dragTool to be filled, and the drag handlers do nothing while it is null.
 * Starting a drag also selects the owner, and a double click removes the point.
 */
#include "Game/EditorHandles/PathPointHandle.h"

#include "Game/EditorHandles/EditorHandle.h"
#include "Game/EditorHandles/EditorHandlesDetail.h"
#include "Game/EditorTools/EditorPointDragTool.h"
#include "Game/EditorTools/ResizeTool.h"
#include "Game/Hazards/LaunchPad.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/ObjectMoveTool.h"
#include "Game/PhysicsComponents/Polylines/ShapePoint.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Timelines/RotationMover.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Mathf;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

Ref<Ostrevan::IAwaitable> PathPointHandle::ResolveTool()
{
    return ResolveComponent<EditorPointDragTool>(this, dragTool);
}

bool PathPointHandle::TryGetWorldAnchor(Vector3& anchor)
{
    // The point's position is local to the object that owns it, so that object's transform takes
    // it into world space. Without a point or its owner there is no anchor.
    if (!point || !point->owner)
        return false;
    anchor = point->owner->get_transform()->TransformPoint(EditorHandlesDetail::XY0(point->position));
    return true;
}

void PathPointHandle::OnBeginDrag(Ref<PointerEventData> eventData)
{
    if (!IsLeft(eventData) || !dragTool)
        return;
    Ref<LevelEditorObject> owner = Owner();
    // Starts from where the button went down: the pointer has usually moved on by the time a drag
    // is recognised.
    dragTool->BeginDrag(owner, point, eventData->get_pressPosition());
    if (selection)
        selection->SetSelected(owner);
}

void PathPointHandle::OnDrag(Ref<PointerEventData> eventData)
{
    if (IsLeft(eventData) && dragTool)
        dragTool->Drag(point, eventData->get_position());
}

void PathPointHandle::OnEndDrag(Ref<PointerEventData> eventData)
{
    if (IsLeft(eventData) && dragTool)
        dragTool->EndDrag();
}

void PathPointHandle::OnPointerClick(Ref<PointerEventData> eventData)
{
    EditorHandle::OnPointerClick(eventData);
    // RemovePoint is static, so a double click works even while dragTool is null.
    if (IsLeft(eventData) && eventData->get_clickCount() >= 2)
        EditorPointDragTool::RemovePoint(Owner(), point, true);
}
} // namespace Brenvik
