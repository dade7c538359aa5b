/*
 * Turns drags on editor handles into changes of launch speed and angle, rotation sweep, path
 * points, snap anchors and box edges. Value handles save the old values, ask their tool to begin
 * and edit only if it took the drag; the tool's cancelled event brings the saved values back. Path
 * and snap handles leave the edit to their tools, while the resize handle works out the new box
 * from snapped points. The field offset carries state between steps: where the handle stands, in
 * the target's space for value handles and in world space for resizing.
 */
#include "Game/EditorHandles/EditorHandles.h"

#include "Game/EditorTools/EditorDragTools.h"
#include "Game/EditorTools/ResizeTool.h"
#include "Game/Hazards/LaunchPad.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/ObjectMoveTool.h"
#include "Game/PhysicsComponents/PolylineShape.h"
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

namespace EditorHandlesDetail
{
Vector2 XY(Vector3 v)
{
    return Vector2{v.x, v.y};
}

Vector3 XY0(Vector2 v)
{
    return Vector3{v.x, v.y, 0.0f};
}

// The pointer's world point in the target's space; (0, 1) when it is on the target's origin.
Vector2 LocalDirection(const Ref<QuarnEngine::Transform>& space, Vector2 world)
{
    const Vector2 local = XY(space->InverseTransformPoint(XY0(world)));
    // The limit is on the squared length, so it means a distance of 0.00001: local (0.000001, 0)
    // becomes (0, 1). Any other result keeps its length, which LaunchPadHandle turns into speed.
    return local.get_sqrMagnitude() < 1e-10f ? Vector2{0.0f, 1.0f} : local;
}
} // namespace EditorHandlesDetail
using namespace EditorHandlesDetail;

// EditorHandle

Vector2 EditorHandle::Turned(float degrees, Vector3 direction, float length)
{
    return XY(Quaternion::Euler(0.0f, 0.0f, degrees) * direction) * length;
}

Ref<System::Object> EditorHandle::OnInitialize()
{
    return InitializeHandle();
}

Ref<System::Collections::IEnumerator> EditorHandle::InitializeHandle()
{
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(Ostrevan::ExtendedBehaviour::OnInitialize());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<IEditorSelectionSource>(this, selectionSource));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<Session::SelectionManager>(this, selection));
    // ResolveTool is virtual, so the subclass's own dragTool is awaited together with the two
    // shared references.
    Ostrevan::RoutineSet::AddStep(steps, ResolveTool());
    co_yield Ostrevan::RoutineSet::Complete(steps);
    OnResolved();
}

// Asked anew at each use, so a change of the selected object is seen at once. Callers must handle
// null.
Ref<LevelEditorObject> EditorHandle::Owner()
{
    return selectionSource ? selectionSource->get_SelectedObject() : nullptr;
}

bool EditorHandle::IsSourceReady()
{
    return selectionSource && selectionSource->get_IsInitialized();
}

bool EditorHandle::IsLeft(const Ref<PointerEventData>& eventData)
{
    return eventData && eventData->get_button() == PointerEventData::InputButton::Left;
}

void EditorHandle::OnPointerEnter(Ref<PointerEventData> eventData)
{
    if (Ref<LevelEditorObject> owner = Owner())
        owner->PointerEntered(eventData, owner);
}

void EditorHandle::OnPointerClick(Ref<PointerEventData> eventData)
{
    if (Ref<LevelEditorObject> owner = Owner())
        owner->PointerClicked(eventData, owner);
}

void EditorHandle::OnPointerExit(Ref<PointerEventData> eventData)
{
    if (!selection || !eventData)
        return;
    Ref<QuarnEngine::GameObject> under = eventData->get_pointerCurrentRaycast().gameObject;
    // Empty space and objects without a LevelEditorObject both give null, and that null is passed
    // on to SetFocused.
    Ref<LevelEditorObject> onto = under ? under->GetComponent<LevelEditorObject>() : nullptr;
    if (onto && onto.Get() == Owner().Get())
        return;
    selection->SetFocused(onto);
}

// Goes from world to screen to canvas space, because the two cameras need not share a view.
// Keeping the screen point's depth in ScreenToWorldPoint is harmless to the layout, as the local z
// is set to 0 at the end.
void EditorHandle::UpdateScreenPosition(Ref<QuarnEngine::Camera> worldCamera, Ref<QuarnEngine::Camera> canvasCamera)
{
    Vector3 anchor{};
    if (!worldCamera || !canvasCamera || !TryGetWorldAnchor(anchor))
        return;
    const Vector3 screen = worldCamera->WorldToScreenPoint(anchor);
    const Vector3 world = canvasCamera->ScreenToWorldPoint(screen);
    Ref<QuarnEngine::Transform> own = get_transform();
    Ref<QuarnEngine::Transform> parent = own->get_parent();
    const Vector3 local = parent ? parent->InverseTransformPoint(world) : world;
    own->set_localPosition(Vector3{local.x, local.y, 0.0f});
}

// ValueEditHandle

Ref<Ostrevan::IAwaitable> ValueEditHandle::ResolveTool()
{
    return ResolveComponent<EditorObjectDragTool>(this, dragTool);
}

void ValueEditHandle::OnResolved()
{
    // A callback already bound is not registered again, so running this twice still restores once
    // per cancel.
    if (!dragTool || m_OnCancelled)
        return;
    m_OnCancelled = System::Action<Vector3>::Bind<&ValueEditHandle::RestoreValues>(this);
    dragTool->add_cancelled(m_OnCancelled);
}

void ValueEditHandle::OnDestroy()
{
    // Handles are made anew at every rebuild of their panel: a callback left behind would pile up.
    if (dragTool && m_OnCancelled)
        dragTool->remove_cancelled(m_OnCancelled);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void ValueEditHandle::OnBeginDrag(Ref<PointerEventData> eventData)
{
    Ref<LevelEditorObject> owner = Owner();
    if (!IsLeft(eventData) || !owner || !dragTool || !selection)
        return;
    selection->SetSelected(owner);
    // The values are saved before the tool starts, so a cancel during the drag has something to
    // restore. The returned point is the handle's own world position.
    const Vector3 start = SaveAndGetStart();
    dragTool->BeginDrag(owner, eventData->get_position(), start);
    // A drag the tool refused (another state, another drag running) edits nothing.
    dragging = dragTool->get_DragTarget().Get() == owner.Get();
}

void ValueEditHandle::OnDrag(Ref<PointerEventData> eventData)
{
    if (!dragging || !IsLeft(eventData))
        return;
    // dragTool needs no check here: dragging becomes true only after OnBeginDrag has found the
    // tool.
    ApplyDrag(dragTool->Drag(eventData->get_position()));
}

void ValueEditHandle::OnEndDrag(Ref<PointerEventData> eventData)
{
    if (!dragging || !IsLeft(eventData))
        return;
    dragTool->EndDrag();
    // With dragging cleared, a later cancelled event from the tool leaves the finished edit alone.
    dragging = false;
}

// The tool's event reaches every handle registered with it, so only the one that is dragging
// restores. Clearing dragging also makes the remaining drag and end events of that gesture do
// nothing.
void ValueEditHandle::RestoreValues(Vector3)
{
    if (!dragging)
        return;
    Restore();
    dragging = false;
}

// LaunchPadHandle

void LaunchPadHandle::OnResolved()
{
    // The base call registers the cancel callback. If the owner has no LaunchPad, target stays
    // null and the methods below return early.
    ValueEditHandle::OnResolved();
    if (Ref<LevelEditorObject> owner = Owner())
        target = owner->GetComponent<LaunchPad>();
    ComputeOffset();
}

// Speed becomes distance from the pad and launchAngle the turn away from its up axis. With speeds
// 10 to 30 and distances 1 to 3, a speed of 20 at angle 0 puts the handle at (0, 2).
void LaunchPadHandle::ComputeOffset()
{
    if (!target)
        return;
    const float length = Mathf::Lerp(distanceMin, distanceMax, Mathf::InverseLerp(speedMin, speedMax, target->launchSpeed));
    offset = Turned(target->launchAngle, Vector3{0.0f, 1.0f, 0.0f}, length);
}

// Limits first, then rounds to whole degrees. With a limit of 80, 95.3 gives 80 and -12.4 gives
// -12.
float LaunchPadHandle::LaunchAngleFor(float signedAngle)
{
    return static_cast<float>(Mathf::RoundToInt(Mathf::Max(-kAngleLimit, Mathf::Min(kAngleLimit, signedAngle))));
}

bool LaunchPadHandle::TryGetWorldAnchor(Vector3& anchor)
{
    if (!IsSourceReady() || !target)
        return false;
    // Worked out at each placement, so a speed or angle changed elsewhere also moves the handle.
    ComputeOffset();
    anchor = target->get_transform()->TransformPoint(XY0(offset));
    return true;
}

Vector3 LaunchPadHandle::SaveAndGetStart()
{
    if (!target)
        return Vector3{};
    savedSpeed = target->launchSpeed;
    savedAngle = target->launchAngle;
    return target->get_transform()->TransformPoint(XY0(offset));
}

// The reverse of ComputeOffset: direction gives the angle, distance gives the speed. With the same
// ranges, a pointer at local (0, 2) gives angle 0 and speed 20.
void LaunchPadHandle::ApplyDrag(Vector2 world)
{
    if (!target)
        return;
    const Vector2 dir = LocalDirection(target->get_transform(), world);
    target->launchAngle = LaunchAngleFor(Vector2::SignedAngle(Vector2{0.0f, 1.0f}, dir));
    target->launchSpeed = Mathf::Lerp(speedMin, speedMax, Mathf::InverseLerp(distanceMin, distanceMax, dir.get_magnitude()));
    target->NotifyChanged();
}

void LaunchPadHandle::Restore()
{
    if (!target)
        return;
    target->launchSpeed = savedSpeed;
    target->launchAngle = savedAngle;
    // offset is not reset here; the next TryGetWorldAnchor computes it from the restored values.
    target->NotifyChanged();
}

// TurnHandle

void TurnHandle::OnResolved()
{
    ValueEditHandle::OnResolved();
    if (Ref<LevelEditorObject> owner = Owner())
        target = owner->GetComponent<RotationMover>();
    ComputeOffset();
}

// The handle sits at the end of the sweep, measured from the x axis: startAngle 30 and angle 60
// put it at 90 degrees. The distance is fixed, so only the pointer's direction matters.
void TurnHandle::ComputeOffset()
{
    if (target)
        offset = Turned(static_cast<float>(target->startAngle + target->angle), Vector3{1.0f, 0.0f, 0.0f}, kRadius);
}

bool TurnHandle::TryGetWorldAnchor(Vector3& anchor)
{
    if (!IsSourceReady() || !target)
        return false;
    ComputeOffset();
    anchor = target->get_transform()->TransformPoint(XY0(offset));
    return true;
}

Vector3 TurnHandle::SaveAndGetStart()
{
    if (!target)
        return Vector3{};
    // ApplyDrag measures its first turn from offset, so it has to match the current angle before
    // the drag starts.
    ComputeOffset();
    savedTurn = target->angle;
    return target->get_transform()->TransformPoint(XY0(offset));
}

void TurnHandle::ApplyDrag(Vector2 world)
{
    if (!target)
        return;
    const Vector2 dir = LocalDirection(target->get_transform(), world);
    // Adds the turn since the last step instead of reading the pointer's absolute angle, so a
    // sweep can pass 180 degrees. From 170, a pointer 20 degrees further on gives 190, not -170.
    int32_t sweep = target->angle + Mathf::RoundToInt(Vector2::SignedAngle(offset, dir));
    // The sweep is a whole number, so exactly kSweepLimit is kept, 5 beyond it falls back to the
    // limit, and the negative side mirrors this.
    if (sweep >= kSweepLimit + 1 || sweep <= -(kSweepLimit + 1))
        sweep = sweep > 0 ? kSweepLimit : -kSweepLimit;
    target->angle = sweep;
    // The next step turns from where this one left the handle, even before the panel places it again.
    ComputeOffset();
    // Evaluated before the notification, so listeners run after the mover has taken in the new
    // angle.
    target->Evaluate(0.0f);
    target->NotifyChanged();
}

void TurnHandle::Restore()
{
    if (!target)
        return;
    target->angle = savedTurn;
    target->Evaluate(0.0f);
    target->NotifyChanged();
    // Unlike the launch pad's, this offset is the reference for the next turn, so it must follow
    // the restored angle.
    ComputeOffset();
}

// PathPointHandle

Ref<Ostrevan::IAwaitable> PathPointHandle::ResolveTool()
{
    return ResolveComponent<EditorPointDragTool>(this, dragTool);
}

// Needs no selection source: the point's own owner gives the space its position is in.
bool PathPointHandle::TryGetWorldAnchor(Vector3& anchor)
{
    if (!point || !point->owner)
        return false;
    anchor = point->owner->get_transform()->TransformPoint(XY0(point->position));
    return true;
}

void PathPointHandle::OnBeginDrag(Ref<PointerEventData> eventData)
{
    if (!IsLeft(eventData) || !dragTool)
        return;
    Ref<LevelEditorObject> owner = Owner();
    // Starts from where the button went down, so movement made before the drag was recognised is
    // counted too.
    dragTool->BeginDrag(owner, point, eventData->get_pressPosition());
    if (selection)
        selection->SetSelected(owner);
}

void PathPointHandle::OnDrag(Ref<PointerEventData> eventData)
{
    // No dragging flag is kept here; whether a drag is running is left to the tool.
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
    // The owner gets the click first, then a second or later click in a row removes the point.
    // IsLeft comes first because it also rules out a null event.
    if (IsLeft(eventData) && eventData->get_clickCount() >= 2)
        EditorPointDragTool::RemovePoint(Owner(), point, true);
}

// SnapAnchorHandle

Ref<Ostrevan::IAwaitable> SnapAnchorHandle::ResolveTool()
{
    return ResolveComponent<ObjectMoveTool>(this, dragTool);
}

bool SnapAnchorHandle::TryGetWorldAnchor(Vector3& world)
{
    if (!anchor)
        return false;
    Ref<QuarnEngine::Transform> pivot = anchor->pivot;
    // An anchor without a pivot is measured from the selected object itself; with neither, the
    // handle is not placed.
    if (!pivot)
    {
        Ref<LevelEditorObject> owner = Owner();
        if (!owner)
            return false;
        pivot = owner->get_transform();
    }
    // The offset is added as it is, without the pivot's rotation or scale: a pivot at (4, 2) and
    // an offset of (0.5, 0) give (4.5, 2).
    world = pivot->get_position() + anchor->GetWorldOffset();
    return true;
}

void SnapAnchorHandle::OnBeginDrag(Ref<PointerEventData> eventData)
{
    if (!IsLeft(eventData) || !dragTool)
        return;
    Ref<LevelEditorObject> owner = Owner();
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

// ResizeHandle

Ref<Ostrevan::IAwaitable> ResizeHandle::ResolveTool()
{
    return ResolveComponent<ResizeTool>(this, dragTool);
}

void ResizeHandle::OnResolved()
{
    if (!dragTool || m_OnCancelled)
        return;
    m_OnCancelled = System::Action<Vector3>::Bind<&ResizeHandle::RestoreTransform>(this);
    dragTool->add_cancelled(m_OnCancelled);
}

void ResizeHandle::OnDestroy()
{
    // The callback is bound to this handle, so it must leave the tool's event before the handle
    // goes.
    if (dragTool && m_OnCancelled)
        dragTool->remove_cancelled(m_OnCancelled);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

// Takes the transform's position as the box's lower left corner, not its centre. A corner at (2,
// 1) with size (4, 6) gives Left (2, 4), Right (6, 4), Top (4, 7) and Bottom (4, 1).
Vector2 ResizeHandle::EdgeMidpoint()
{
    Ref<LevelEditorObject> owner = Owner();
    if (!owner)
        return Vector2{};
    Ref<QuarnEngine::Transform> box = owner->get_transform();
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
    anchor = XY0(EdgeMidpoint());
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
    // The edge's place at the start of the drag; OnDrag measures each move from here and carries
    // it along.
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
    // The snap anchor's offset is passed along with the step to the tool's snapping; without an
    // anchor it is zero.
    const Vector3 grid = owner->snapAnchor ? owner->snapAnchor->offset : Vector3{};
    const Vector2 pointer = eventData->get_position();
    const Vector2 p = dragTool->SnappedPoint(pointer.x, pointer.y, step, grid);
    // The pointer is still on the same snapped point, so the box is left untouched.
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
        // Moving the left edge shifts the corner and takes the same amount off the width, so the
        // right edge stays put. With w 5 and a minimum of 1, a move of 6 is cut to 4 and leaves a
        // width of 1.
        d.x = Mathf::Min(d.x, w - kMinimumSize);
        position.x += d.x;
        box->set_position(position);
        box->set_localScale(Vector3{w - d.x, h, size.z});
        break;
    case ResizeEdge::Right:
        // The corner stays, so only the width changes. With the same numbers, a move of -6 is cut
        // to -4, again leaving 1.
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
            // With h 5 and kStep 1, a move of 4 drops to 3 and then 2, where a height of 3
            // remains.
            d.y = Mathf::Max(0.0f, d.y - kStep);
            // Zero has to end the loop: with h 2 the height stays under the limit even without a
            // move, and the condition would hold for ever.
            if (d.y == 0.0f)
                break;
        }
        // The corner rises by what the height loses, so the top edge stays where it is.
        position.y += d.y;
        box->set_position(position);
        box->set_localScale(Vector3{w, h - d.y, size.z});
        break;
    }
    // Adds the limited move, not the one asked for, so along the dragged axis offset stays on the
    // real edge. The other coordinate just follows the snapped pointer.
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
    if (!dragging)
        return;
    if (owner)
    {
        owner->get_transform()->set_position(savedPosition);
        owner->get_transform()->set_localScale(savedScale);
    }
    // Cleared even when the owner is gone, so the handle does not stay in a drag that the tool has
    // cancelled.
    dragging = false;
}
} // namespace Brenvik
