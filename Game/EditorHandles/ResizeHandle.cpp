/*
 * Resizes the owner's box by dragging one edge, writing position and scale straight to its
 * transform. OnBeginDrag saves both and sets dragging only if the tool took the owner as its
 * target; OnDrag, OnEndDrag and RestoreTransform do nothing without that flag. The tool supplies
 * snapped pointer positions and the cancel event, to which OnResolved subscribes and from which
 * OnDestroy unsubscribes.
 */
#include "Game/EditorHandles/ResizeHandle.h"

#include "Game/EditorHandles/EditorHandlesDetail.h"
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

Ref<Ostrevan::IAwaitable> ResizeHandle::ResolveTool()
{
    return ResolveComponent<ResizeTool>(this, dragTool);
}

void ResizeHandle::OnResolved()
{
    // A kept action means the subscription exists, so resolving again does not add a second one.
    if (!dragTool || m_OnCancelled)
        return;
    m_OnCancelled = System::Action<Vector3>::Bind<&ResizeHandle::RestoreTransform>(this);
    dragTool->add_cancelled(m_OnCancelled);
}

void ResizeHandle::OnDestroy()
{
    // Removes the same action object that was added; otherwise the tool would keep an action bound
    // to a destroyed handle.
    if (dragTool && m_OnCancelled)
        dragTool->remove_cancelled(m_OnCancelled);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

Vector2 ResizeHandle::EdgeMidpoint()
{
    Ref<LevelEditorObject> owner = Owner();
    if (!owner)
        return Vector2{};
    Ref<QuarnEngine::Transform> box = owner->get_transform();
    // The position is the bottom-left corner, not the centre: a box at (3, 6) of size 6 by 3 has
    // its right edge's midpoint at (9, 7.5) and its top edge's at (6, 9).
    const Vector3 corner = box->get_position();
    const Vector3 size = box->get_lossyScale();
    switch (edge)
    {
    case ResizeEdge::Left:
        return Vector2{corner.x, corner.y + size.y / 2.0f};
    case ResizeEdge::Right:
        return Vector2{corner.x + size.x, corner.y + size.y / 2.0f};
    case ResizeEdge::Top:
        return Vector2{corner.x + size.x / 2.0f, corner.y + size.y};
    case ResizeEdge::Bottom:
        return Vector2{corner.x + size.x / 2.0f, corner.y};
    }
    return Vector2{};
}

bool ResizeHandle::TryGetWorldAnchor(Vector3& anchor)
{
    if (!IsSourceReady() || !Owner())
        return false;
    anchor = EditorHandlesDetail::XY0(EdgeMidpoint());
    return true;
}

void ResizeHandle::OnBeginDrag(Ref<PointerEventData> eventData)
{
    Ref<LevelEditorObject> owner = Owner();
    if (!IsLeft(eventData) || !owner || !dragTool || !selection)
        return;
    selection->SetSelected(owner);
    Ref<QuarnEngine::Transform> box = owner->get_transform();
    savedPosition = box->get_position();
    // From here on offset is the point the edge was last dragged to, and OnDrag measures its
    // movement from it.
    offset = EdgeMidpoint();
    savedScale = box->get_localScale();
    const Vector2 pointer = eventData->get_position();
    dragTool->BeginResize(owner, pointer.x, pointer.y, offset.x, offset.y);
    // A resize the tool refused (another state, another drag running) edits nothing.
    dragging = dragTool->get_Target().Get() == owner.Get();
}

void ResizeHandle::OnDrag(Ref<PointerEventData> eventData)
{
    Ref<LevelEditorObject> owner = Owner();
    if (!dragging || !IsLeft(eventData) || !owner)
        return;
    const float step = edge == ResizeEdge::Top ? kTopStep : kStep;
    // The owner's snap anchor shifts the grid, if it has one; otherwise the grid is not shifted.
    const Vector3 grid = owner->snapAnchor ? owner->snapAnchor->offset : Vector3{};
    const Vector2 pointer = eventData->get_position();
    const Vector2 p = dragTool->SnappedPoint(pointer.x, pointer.y, step, grid);
    // Snapped points are equal until the pointer reaches another grid point, so most small
    // movements end here.
    if (p == offset)
        return;
    Vector2 d = p - offset;
    Ref<QuarnEngine::Transform> box = owner->get_transform();
    const Vector3 size = box->get_lossyScale();
    const float w = size.x;
    const float h = size.y;
    Vector3 position = box->get_position();
    switch (edge)
    {
    case ResizeEdge::Left:
        // The left edge stops 3 units short of the right one: with width 6 and a move of 6, d.x
        // becomes 3, the corner moves by 3 and the width falls to 3. Moving the corner and
        // shrinking by the same amount keeps the right edge still.
        d.x = Mathf::Min(d.x, w - kMinimumSize);
        position.x += d.x;
        box->set_position(position);
        box->set_localScale(Vector3{w - d.x, h, size.z});
        break;
    case ResizeEdge::Right:
        // The corner stays, so only the scale changes. With width 6 and a move of -6, d.x is held
        // at -3 and the width ends at 3.
        d.x = Mathf::Max(d.x, kMinimumSize - w);
        box->set_localScale(Vector3{w + d.x, h, size.z});
        break;
    case ResizeEdge::Top:
        d.y = Mathf::Max(d.y, kMinimumSize - h);
        box->set_localScale(Vector3{w, h + d.y, size.z});
        break;
    case ResizeEdge::Bottom:
        // Just under 3: an upward move gives way in whole grid steps, and a box already lower keeps its
        // bottom where it is.
        while (h - d.y < 2.999f)
        {
            // With height 6 and an upward move of 6 the first pass gives 3, which leaves a height
            // of 3 and ends the loop. With height 2 and a move of 3 it gives 0, and the break is
            // what ends the loop, since the height stays below 2.999.
            d.y = Mathf::Max(0.0f, d.y - kStep);
            if (d.y == 0.0f)
                break;
        }
        position.y += d.y;
        box->set_position(position);
        box->set_localScale(Vector3{w, h - d.y, size.z});
        break;
    }
    // Adds the limited d, not the raw one, so offset stays on the edge when the minimum size stops
    // it and the next move is measured from there.
    offset = offset + d;
}

void ResizeHandle::OnEndDrag(Ref<PointerEventData> eventData)
{
    if (!dragging || !IsLeft(eventData))
        return;
    dragTool->EndResize();
    dragging = false;
}

void ResizeHandle::RestoreTransform(Vector3)
{
    Ref<LevelEditorObject> owner = Owner();
    // Cancel can also be raised for a resize begun by another handle on the same tool; this handle
    // must then leave its owner alone, since its saved values are not from that drag.
    if (!dragging)
        return;
    if (owner)
    {
        owner->get_transform()->set_position(savedPosition);
        owner->get_transform()->set_localScale(savedScale);
    }
    dragging = false;
}
} // namespace Brenvik
