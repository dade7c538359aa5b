/*
 * Moves the owner by one of its snap anchors, leaving the movement itself to the move tool.
 * ResolveTool offers dragTool to be filled, and left-button drags do nothing until it is set. The
 * same anchor goes to BeginMove and to each Move, so it must not change during a drag.
 */
#include "Game/EditorHandles/SnapAnchorHandle.h"

#include "Game/EditorTools/EditorObjectDragTool.h"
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

Ref<Ostrevan::IAwaitable> SnapAnchorHandle::ResolveTool()
{
    return ResolveComponent<ObjectMoveTool>(this, dragTool);
}

bool SnapAnchorHandle::TryGetWorldAnchor(Vector3& world)
{
    if (!anchor)
        return false;
    // The anchor's own pivot is preferred, and the owner's transform stands in when it has none.
    // With neither, the handle has no place to be shown.
    Ref<QuarnEngine::Transform> pivot = anchor->pivot;
    if (!pivot)
    {
        Ref<LevelEditorObject> owner = Owner();
        if (!owner)
            return false;
        pivot = owner->get_transform();
    }
    // GetWorldOffset is added to the pivot's world position as it is, with no further turning or
    // scaling by the pivot.
    world = pivot->get_position() + anchor->GetWorldOffset();
    return true;
}

void SnapAnchorHandle::OnBeginDrag(Ref<PointerEventData> eventData)
{
    if (!IsLeft(eventData) || !dragTool)
        return;
    Ref<LevelEditorObject> owner = Owner();
    // The press position marks where the anchor was grabbed; later steps pass the current pointer
    // position.
    dragTool->BeginMove(owner, anchor, eventData->get_pressPosition());
    if (selection)
        selection->SetSelected(owner);
}

void SnapAnchorHandle::OnDrag(Ref<PointerEventData> eventData)
{
    if (IsLeft(eventData) && dragTool)
        dragTool->Move(eventData->get_position(), anchor);
}

void SnapAnchorHandle::OnEndDrag(Ref<PointerEventData> eventData)
{
    if (IsLeft(eventData) && dragTool)
        dragTool->EndMove();
}
} // namespace Brenvik
