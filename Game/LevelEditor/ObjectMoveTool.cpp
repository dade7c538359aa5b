/*
 * Drags a level object by one of its snap anchors, with snapping, bounds, grid rounding, undo and
 * cancel. BeginMove records the start pose, holder and grab offset; each Move computes the target
 * afresh from the pointer; EndMove or CancelInteraction closes the move through Finish.
 * currentObject and activeAnchor carry the move between calls, and the shared interaction mode
 * decides which calls count. The press, drag and release handlers act in kAltBuilding alone,
 * whereas GateOpen also admits kStopped. Without an interaction state the mode counts as Moving.
 */
#include "Game/LevelEditor/ObjectMoveTool.h"

#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/EditorTerrain/LevelArea.h"
#include "Game/EditorTerrain/TerrainGrid.h"
#include "Game/EditorTerrain/TerrainGridRegistry.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/InputModeController.h"
#include "Game/LevelData/PolylinePath.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/EditorPointerInput.h"
#include "Game/LevelEditor/EditorScreenMapper.h"
#include "Game/LevelEditor/ElementHolder.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/Placement/PlacementSnapper.h"
#include "Game/LevelEditor/SnapAnchor.h"
#include "Game/LevelEditor/UndoRecords/EditorAttachmentRecord.h"
#include "Game/LevelEditor/UndoRecords/EditorHolderRecord.h"
#include "Game/LevelEditor/UndoRecords/EditorTransformRecord.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Selection/SelectionManager.h"
#include "Libraries/Plugins/ShapeBuilder.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Brenvik
{
using QuarnEngine::Mathf;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// The kinds whose every point is kept inside the area: those placed by their parts, the polyline
// shapes, the rectangle.
bool KeepsPartsInside(EditorObjectKindId kind)
{
    return kind == EditorObjectKindId::Holder || kind == EditorObjectKindId::PartsFirst || kind == EditorObjectKindId::PartsSecond;
}
bool KeepsShapeInside(EditorObjectKindId kind)
{
    return kind == EditorObjectKindId::Path || kind == EditorObjectKindId::ReversePath;
}

float RoundToStep(float value, float step)
{
    // With step 0.5 a value of 1.3 becomes Round(2.6) * 0.5 = 1.5. The step must not be 0; Move
    // rounds only when it is above 0.
    return Mathf::Round(value / step) * step;
}

// p = target + offset clamped: the target moves by what the clamp took off.
template <class Clamp> Vector3 ShiftInside(Vector3 target, Vector3 offset, Clamp clamp)
{
    // On one axis, target 9 with offset 2 and an upper limit of 10 gives p = 11, clamped to 10, so
    // the target comes back as 8. When several points are tested in turn, each call starts from
    // the target the last one shifted.
    const Vector3 p = target + offset;
    const Vector3 clamped = clamp(p);
    return clamped == p ? target : target + (clamped - p);
}
} // namespace

Ref<System::Object> ObjectMoveTool::OnInitialize()
{
    return InitializeTool();
}

Ref<System::Collections::IEnumerator> ObjectMoveTool::InitializeTool()
{
    // A scene may lack every one of them (a level object's own test scene moves through the tool alone).
    Ostrevan::ExtendedBehaviour::ResolveOptions optional;
    optional.logError = false;
    const Ref<System::String> any;
    Ref<TerrainGridRegistry> grids;
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(EditorInputBehaviour::OnInitialize());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorScreenMapper>(this, screenToWorld, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorPointerInput>(this, inputController, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<TerrainGridRegistry>(this, grids, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<Session::SelectionManager>(this, selection, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<PlacementSnapper>(this, snapper, any, optional));
    // The components must be resolved before Subscribe, which attaches nothing without an input
    // controller, and before the grid is looked up by name.
    co_yield Ostrevan::RoutineSet::Complete(steps);
    Subscribe(true);
    if (grids)
        terrainGrid = grids->Find(System::String::FromUtf8(LevelArea::kTerrainGridName));
}

void ObjectMoveTool::Subscribe(bool subscribe)
{
    // Bound once and kept, so that a later removal passes the same handlers that were added.
    if (!m_OnGesture)
    {
        m_OnGesture = EditorGestureHandler::Bind<&ObjectMoveTool::OnGesture>(this);
        m_OnTap = System::Action<int32_t>::Bind<&ObjectMoveTool::OnTap>(this);
        m_OnPressed = EditorPressHandler::Bind<&ObjectMoveTool::OnPressed>(this);
        m_OnDragged = EditorPointHandler::Bind<&ObjectMoveTool::OnDragged>(this);
        m_OnReleased = EditorPointHandler::Bind<&ObjectMoveTool::OnReleased>(this);
    }
    if (!inputController)
        return;
    // Removing first keeps a repeated Subscribe(true) from registering a handler twice.
    inputController->remove_GestureEvent(m_OnGesture);
    inputController->remove_TapEvent(m_OnTap);
    inputController->remove_Pressed(m_OnPressed);
    inputController->remove_Dragged(m_OnDragged);
    inputController->remove_Released(m_OnReleased);
    if (!subscribe)
        return;
    inputController->add_GestureEvent(m_OnGesture);
    inputController->add_TapEvent(m_OnTap);
    inputController->add_Pressed(m_OnPressed);
    inputController->add_Dragged(m_OnDragged);
    inputController->add_Released(m_OnReleased);
}

void ObjectMoveTool::OnDestroy()
{
    // Without handlers Subscribe never ran, so there is nothing to take off.
    if (m_OnGesture)
        Subscribe(false);
    EditorInputBehaviour::OnDestroy();
}

LevelState ObjectMoveTool::State()
{
    // Without a broadcaster, kNone makes get_IsActive false and keeps ClampToBounds at the level
    // area.
    return broadcaster ? broadcaster->get_State() : LevelState::kNone;
}

bool ObjectMoveTool::get_IsActive()
{
    const LevelState state = State();
    return state == LevelState::kStopped || state == LevelState::kAltBuilding;
}

bool ObjectMoveTool::GateOpen()
{
    // An absent level editor opens the gate whatever the state, which lets a scene with the tool
    // alone move objects.
    if (!levelEditor)
        return true;
    return get_IsActive() && levelEditor->get_Mode() == EditorToolMode::Objects;
}

void ObjectMoveTool::set_CurrentObject(Ref<LevelEditorObject> value)
{
    // Compared by identity, so setting the same object again notifies nobody.
    if (currentObject.Get() == value.Get())
        return;
    currentObject = value;
    NotifyChanged();
}

Vector3 ObjectMoveTool::ClampToLevelArea(Vector3 point)
{
    return Vector3{Mathf::Clamp(point.x, LevelArea::kMinX, LevelArea::kMaxX),
                   Mathf::Clamp(point.y, LevelArea::kMinY, LevelArea::kMaxY), point.z};
}

Vector3 ObjectMoveTool::ClampToBounds(Vector3 point)
{
    // Only kAltBuilding narrows the bounds to the painted terrain; in other states, or without a
    // grid or its cells, the whole level area applies.
    if (State() != LevelState::kAltBuilding || !terrainGrid || !terrainGrid->cells)
        return ClampToLevelArea(point);
    // The painted cells' bounds, in cells from the grid's fixed origin.
    const QuarnEngine::Bounds painted = terrainGrid->cells->occupiedBounds;
    const Vector2 origin = TerrainCells::get_Origin();
    const Vector3 low = painted.get_min();
    const Vector3 high = painted.get_max();
    const float cell = LevelArea::kCellSize;
    // Cells become world units counted from the origin: with origin.x -10, a cell of 0.5 and low.x
    // 4, the painted left edge is -10 + 0.5 * 4 = -8, to which the side margin is added. The max
    // and min stop the painted limits from reaching beyond the level area; top and bottom take no
    // margin.
    const float minX = std::max(LevelArea::kMinX, origin.x + cell * low.x + kTerrainSideMargin);
    const float maxX = std::min(LevelArea::kMaxX, origin.x + cell * high.x - kTerrainSideMargin);
    const float minY = std::max(LevelArea::kMinY, origin.y + cell * low.y);
    const float maxY = std::min(LevelArea::kMaxY, origin.y + cell * high.y);
    return Vector3{Mathf::Clamp(point.x, minX, maxX), Mathf::Clamp(point.y, minY, maxY), point.z};
}

Vector3 ObjectMoveTool::WorldPoint(Vector2 screenPoint)
{
    // The mapper is preferred, then the main camera; with neither, screen units pass as world
    // units. z is 0 in each case, so pointer positions lie in one plane.
    if (screenToWorld)
    {
        const Vector3 world = screenToWorld->ScreenToWorld(screenPoint);
        return Vector3{world.x, world.y, 0.0f};
    }
    Ref<QuarnEngine::Camera> camera = QuarnEngine::Camera::get_main();
    if (!camera)
        return Vector3{screenPoint.x, screenPoint.y, 0.0f};
    const Vector3 world = camera->ScreenToWorldPoint(Vector3{screenPoint.x, screenPoint.y, 0.0f});
    return Vector3{world.x, world.y, 0.0f};
}

Ref<QuarnEngine::Transform> ObjectMoveTool::PivotOf(const Ref<LevelEditorObject>& object, const Ref<SnapAnchor>& anchor)
{
    if (anchor && anchor->pivot)
        return anchor->pivot;
    return object->get_transform();
}

Vector3 ObjectMoveTool::GrabDirection(const Ref<QuarnEngine::Transform>& pivot)
{
    // The grab offset is stored in the pivot's own axes and so turns with the pivot; a result
    // taken before a rotation is stale after it.
    return pivot->TransformDirection(Vector3{grabOffset.x, grabOffset.y, 0.0f});
}

void ObjectMoveTool::BeginMove(Ref<LevelEditorObject> object, Ref<SnapAnchor> anchor, Vector2 pressPosition)
{
    // A move already under way is not restarted, so its start pose survives for cancel and undo.
    if (!object || (editorState && editorState->get_Mode() == EditorMode::Moving) || !GateOpen())
        return;
    if (!anchor)
        anchor = object->snapAnchor;
    // Anchor and object are set before the movable test: an object with an immovable anchor still
    // becomes the current one, but its start pose is not recorded and the mode does not change.
    activeAnchor = anchor;
    set_CurrentObject(object);
    if (!anchor || !anchor->movable)
        return;
    Ref<QuarnEngine::Transform> pivot = PivotOf(object, anchor);
    const Vector3 up = pivot->get_up();
    // Rounding reduces the up axis to whole components, so (0.97, 0.24) becomes (1, 0). TurnToEdge
    // reads the x as the side to keep facing.
    facing = Vector2{Mathf::Round(up.x), Mathf::Round(up.y)};
    // Pose and holder as they stand before the first step; CancelInteraction restores them and
    // WriteUndo records them.
    startLocalPosition = pivot->get_localPosition();
    startLocalRotation = pivot->get_localRotation();
    startHolder = object->attachedTo;
    startScreenPosition = pressPosition;
    const Vector3 anchorPoint = pivot->get_position() + anchor->GetWorldOffset();
    const bool touch = inputMode && inputMode->get_Mode() == InputDevice::Touch;
    const Vector3 grab = pivot->InverseTransformDirection(WorldPoint(pressPosition) - anchorPoint);
    // A pointer other than touch keeps hold of the spot it pressed: on an unturned pivot with the
    // anchor at (2, 3), a press at (2.4, 3) stores (0.4, 0). Touch stores zero, so the anchor
    // itself goes to the finger.
    grabOffset = touch ? Vector2{} : Vector2{grab.x, grab.y};
    shapeBuilder = object->GetComponentInChildren<OstrevanPlugins::ShapeBuilder>();
    ownHolder = object->GetComponent<ElementHolder>();
    if (editorState)
    {
        editorState->SetIdle(false);
        editorState->SetMode(EditorMode::Moving);
    }
}

void ObjectMoveTool::TurnToEdge(const Ref<QuarnEngine::Transform>& pivot, const Ref<SnapAnchor>& anchor, float angle,
                                Vector2 edgeDirection)
{
    const float turned = angle + anchor->angleOffset;
    pivot->set_localRotation(Quaternion::Euler(0.0f, 0.0f, turned));
    // An up axis pointing below the horizontal is replaced by a rotation with a half turn about y:
    // turned = 120 gives z = 180 - 120 = 60. The small tolerance leaves a pivot lying exactly
    // sideways alone.
    if (anchor->uprightOnSnap && Vector3::Dot(pivot->get_up(), Vector3{0.0f, 1.0f, 0.0f}) < -0.0001f)
        pivot->set_rotation(Quaternion::Euler(0.0f, 180.0f, 180.0f - turned));
    // Facing is kept only on level edges: direction (-1, 0) goes on, while (0.8, 0.6) leaves 1 -
    // 0.8 = 0.2 and returns.
    if (!anchor->keepFacing || !(1.0f - std::fabs(edgeDirection.x) < Mathf::Epsilon))
        return;
    // A pivot that pointed neither left nor right has no side to keep yet, so the side it takes on
    // this edge is remembered for the later steps of the move.
    if (!(1.0f - std::fabs(facing.x) < Mathf::Epsilon))
    {
        const Vector3 up = pivot->get_up();
        facing = Vector2{Mathf::Round(up.x), Mathf::Round(up.y)};
    }
    // Edge (-1, 0) with facing (1, 0) differs in sign and gets the half turn; equal signs keep the
    // rotation set above.
    if ((edgeDirection.x > 0.0f) != (facing.x > 0.0f))
        pivot->set_rotation(Quaternion::Euler(0.0f, 180.0f, turned));
}

Vector3 ObjectMoveTool::KeepInside(const Ref<SnapAnchor>& anchor, const Ref<QuarnEngine::Transform>& pivot, Vector3 target)
{
    const Ref<LevelEditorObject>& object = currentObject;
    const EditorObjectKindId kind = object->kind;
    // Only the object's own anchor brings the whole shape into the test; dragging another anchor
    // clamps that one point.
    const bool ownAnchor = anchor.Get() == object->snapAnchor.Get();
    const auto clamp = [this](Vector3 p) { return ClampToBounds(p); };
    // Offsets are measured from where the pivot stands now and then applied to the target, so any
    // turn must be done before this call.
    const Vector3 base = pivot->get_position();
    if (ownAnchor && KeepsPartsInside(kind) && object->parts)
    {
        for (int32_t i = 0; i < object->parts->Count(); ++i)
            if (Ref<SnapAnchor> part = (*object->parts)[i]; part && part->pivot)
                target = ShiftInside(target, part->pivot->get_position() - base, clamp);
        return target;
    }
    if (ownAnchor && KeepsShapeInside(kind))
        if (Ref<PolylinePath> shape = object->GetComponentInChildren<PolylinePath>())
        {
            for (int32_t i = 0; i < shape->get_Count(); ++i)
                target = ShiftInside(target, shape->TransformPoint(shape->GetPoint(i)) - base, clamp);
            return target;
        }
    if (ownAnchor && kind == EditorObjectKindId::Box)
    {
        Ref<QuarnEngine::Transform> own = object->get_transform();
        const Vector3 p = own->get_position();
        const Vector3 s = own->get_localScale();
        // The position is one corner and the scale the size: (1, 2) with scale (4, 3) gives (1,
        // 2), (5, 2), (5, 5) and (1, 5).
        const std::array<Vector3, 4> corners{p, p + Vector3{s.x, 0.0f, 0.0f}, p + Vector3{s.x, s.y, 0.0f},
                                             p + Vector3{0.0f, s.y, 0.0f}};
        for (const Vector3& corner : corners)
            target = ShiftInside(target, corner - base, clamp);
        return target;
    }
    // Also reached when the part list or the polyline is absent.
    return ClampToBounds(target);
}

void ObjectMoveTool::Move(Vector2 pointerPosition, Ref<SnapAnchor> anchor)
{
    const EditorMode mode = editorState ? editorState->get_Mode() : EditorMode::Moving;
    if ((mode != EditorMode::Moving && mode != EditorMode::Placing) || !GateOpen() || !anchor || !anchor->movable)
        return;
    if (!currentObject)
    {
        CancelInteraction();
        return;
    }
    Ref<LevelEditorObject> object = currentObject;
    // Dragging either of the first two parts of an object that is itself an occupied holder
    // releases what it holds before the part moves.
    if (ownHolder && ownHolder->get_IsOccupied() && object->parts &&
        (object->parts->IndexOf(anchor) == 0 || object->parts->IndexOf(anchor) == 1))
        ownHolder->Detach(ownHolder->get_Held());
    Ref<QuarnEngine::Transform> pivot = PivotOf(object, anchor);
    const Vector3 world = WorldPoint(pointerPosition);
    // Where the anchor would go with no snapping; kept to measure the pull at the end.
    const Vector3 unsnapped = world - GrabDirection(pivot);
    Vector3 target = unsnapped;
    // Each step lets go of the current holder; the holder snap below attaches the object again if
    // it finds one.
    if (Ref<ElementHolder> holder = ScriptRuntime::As<ElementHolder>(object->attachedTo))
        holder->Detach(object);
    bool roundToGrid = true;
    float angle = 0.0f;
    SnapCandidate candidate{};
    if (anchor->snapToSurface && snapper &&
        snapper->FindSurfaceSnap(object, ScriptRuntime::Out(angle), ScriptRuntime::Out(candidate), world.x, world.y))
    {
        const Vector2 edge = candidate.end - candidate.start;
        TurnToEdge(pivot, anchor, angle, edge.get_normalized());
        // The pivot has just turned, so the grab offset is taken anew.
        const Vector3 grab = GrabDirection(pivot);
        if (anchor->keepOnSurface)
        {
            // Only the part of the grab along the edge counts, which keeps the anchor on the
            // surface line: closest point (4, 1), edge (2, 0) and grab (0.5, 0.3) give target
            // (3.5, 1).
            const Vector3 along = Vector3::Project(grab, Vector3{edge.x, edge.y, 0.0f});
            target = Vector3{candidate.closestPoint.x - along.x, candidate.closestPoint.y - along.y, 0.0f};
        }
        else
            target = world - grab;
    }
    Vector2 midpoint{};
    Ref<ElementHolder> holder;
    // Tested after the surface, so a holder found here replaces that target and rotation.
    if (anchor->snapToHolder && snapper &&
        snapper->FindHolderSnap(ScriptRuntime::Out(angle), ScriptRuntime::Out(midpoint), ScriptRuntime::Out(candidate),
                                ScriptRuntime::Out(holder), object, world.x, world.y, anchor->minHolderWidth))
    {
        TurnToEdge(pivot, anchor, angle, (candidate.end - candidate.start).get_normalized());
        if (anchor->holderOffset.x != 0.0f || anchor->holderOffset.y != 0.0f)
        {
            // holderOffset is given in the pivot's axes, so it is converted only after the turn.
            const Vector3 shift = pivot->TransformDirection(Vector3{anchor->holderOffset.x, anchor->holderOffset.y, 0.0f});
            midpoint = Vector2{midpoint.x + shift.x, midpoint.y + shift.y};
        }
        target = Vector3{midpoint.x, midpoint.y, 0.0f};
        holder->Attach(object);
        // A holder's midpoint is taken exactly, while a surface snap is still rounded to the step.
        roundToGrid = false;
    }
    // The bounds are applied after the snaps and so override a snapped target that lies outside
    // them.
    target = KeepInside(anchor, pivot, target);
    const float step = anchor->GetStep();
    if (step > 0.0f && roundToGrid)
        target = Vector3{RoundToStep(target.x, step), RoundToStep(target.y, step), RoundToStep(target.z, step)};
    const Vector3 offset = anchor->GetWorldOffset();
    const Vector3 before = pivot->get_position();
    // target is the anchor's place, so the anchor's offset comes off to give the pivot's; z stays
    // as it was.
    const Vector3 position{target.x - offset.x, target.y - offset.y, before.z};
    // A step landing where the object stands moves nothing and tells nobody.
    if (position == before && !holder)
        return;
    pivot->set_position(position);
    RefreshObject();
    // The anchor announces only a pull beyond the threshold: a free point (3.2, 1) drawn to (3, 1)
    // counts as 0.2. The changed event follows each step that gets this far, whatever the pull.
    if (Vector3::Distance(unsnapped, target) > kSnapPullDistance)
        anchor->RaiseChanged();
    if (Ref<System::Action<>> handlers = changed)
        handlers->Invoke();
}

void ObjectMoveTool::RefreshObject()
{
    // RefreshPhysics rebuilds the colliders, so the shape has to be up to date first.
    if (shapeBuilder)
        shapeBuilder->Rebuild();
    if (currentObject)
        currentObject->RefreshPhysics();
}

void ObjectMoveTool::EndMove()
{
    // Read before Finish resets it to Idle, since the undo test at the end needs the mode the move
    // ran in.
    const EditorMode mode = editorState ? editorState->get_Mode() : EditorMode::Moving;
    if ((mode != EditorMode::Moving && mode != EditorMode::Placing) || !GateOpen() || !activeAnchor ||
        !activeAnchor->movable || !currentObject)
        return;
    Ref<LevelEditorObject> object = currentObject;
    object->RefreshPhysics();
    // Idle first: the history's change cancels the operation of every editor tool, this one's included.
    Finish();
    // A placement writes no undo entry here, and neither does a move in kStopped.
    if (State() == LevelState::kAltBuilding && mode == EditorMode::Moving)
        WriteUndo(object);
}

void ObjectMoveTool::WriteUndo(const Ref<LevelEditorObject>& object)
{
    if (!undoHistory)
        return;
    // Pose and holder changes go into one group, so that they belong together in the history.
    undoHistory->BeginGroup(false, Vector2{}, false);
    Ref<EditorTransformRecord> moved = ScriptRuntime::New<EditorTransformRecord>();
    moved->registry = registry;
    moved->objectId = object->objectId;
    // Finish has already run by now, but it leaves the start values in place.
    moved->localPosition = startLocalPosition;
    moved->localRotation = startLocalRotation;
    undoHistory->Push(moved);
    // Going from holder A to holder B pushes both records, from free to B only the attachment,
    // from A to free only the former holder. An unchanged holder pushes neither.
    if (startHolder.Get() != object->attachedTo.Get())
    {
        if (Ref<ElementHolder> former = ScriptRuntime::As<ElementHolder>(startHolder))
        {
            Ref<EditorHolderRecord> held = ScriptRuntime::New<EditorHolderRecord>();
            held->registry = registry;
            held->objectId = object->objectId;
            held->holder = former;
            undoHistory->Push(held);
        }
        if (object->attachedTo)
        {
            Ref<EditorAttachmentRecord> attached = ScriptRuntime::New<EditorAttachmentRecord>();
            attached->registry = registry;
            attached->objectId = object->objectId;
            undoHistory->Push(attached);
        }
    }
    undoHistory->EndGroup();
}

void ObjectMoveTool::CancelInteraction()
{
    // Without an interaction state a move runs on its own, and a cancel still ends it.
    if (!currentObject || (editorState && editorState->get_Mode() != EditorMode::Moving))
        return;
    Ref<LevelEditorObject> object = currentObject;
    Ref<SnapAnchor> anchor = activeAnchor ? activeAnchor : object->snapAnchor;
    // This step may itself snap or attach on the way back, so holder and pose are set explicitly
    // afterwards.
    Move(startScreenPosition, anchor);
    // Back exactly where the move began, on the holder it began on.
    if (startHolder.Get() != object->attachedTo.Get())
    {
        if (Ref<ElementHolder> now = ScriptRuntime::As<ElementHolder>(object->attachedTo))
            now->Detach(object);
        if (Ref<ElementHolder> former = ScriptRuntime::As<ElementHolder>(startHolder))
            former->Attach(object);
    }
    Ref<QuarnEngine::Transform> pivot = PivotOf(object, anchor);
    pivot->set_localPosition(startLocalPosition);
    pivot->set_localRotation(startLocalRotation);
    RefreshObject();
    // Announced whatever the distance, unlike in Move. A cancelled move writes no undo record.
    if (anchor)
        anchor->RaiseChanged();
    Finish();
}

void ObjectMoveTool::Finish()
{
    set_CurrentObject(nullptr);
    shapeBuilder = nullptr;
    ownHolder = nullptr;
    if (!editorState)
        return;
    editorState->SetIdle(true);
    editorState->SetMode(EditorMode::Idle);
}

void ObjectMoveTool::OnGesture(Ref<System::Object>, int32_t code, bool overInterface)
{
    // A cancel gesture made over the interface leaves the move running.
    if (code == EditorPointerInput::kCancelGesture && !overInterface && editorState &&
        editorState->get_Mode() == EditorMode::Moving)
        CancelInteraction();
}

void ObjectMoveTool::OnTap(int32_t button)
{
    if (button == EditorPointerInput::kCancelTapButton && editorState && editorState->get_Mode() == EditorMode::Moving)
        CancelInteraction();
}

void ObjectMoveTool::OnPressed(int32_t, float x, float y)
{
    if (State() != LevelState::kAltBuilding || !levelEditor || levelEditor->get_Mode() != EditorToolMode::Objects ||
        !selection)
        return;
    Ref<LevelEditorObject> selected = ScriptRuntime::As<LevelEditorObject>(selection->get_Selected());
    if (!selected)
        return;
    BeginMove(selected, selected->snapAnchor, Vector2{x, y});
    // BeginMove may have refused, and then there is no start to announce.
    if (!currentObject || !activeAnchor)
        return;
    // Listeners get the pivot's position, not the pressed point.
    const Vector3 pivotAt = PivotOf(currentObject, activeAnchor)->get_position();
    if (Ref<System::Action<Vector3>> started = moveStarted)
        started->Invoke(pivotAt);
}

void ObjectMoveTool::OnDragged(float x, float y)
{
    // After a cancel the mode is Idle, so further drags of the same press are dropped.
    if (State() == LevelState::kAltBuilding && editorState && editorState->get_Mode() == EditorMode::Moving)
        Move(Vector2{x, y}, activeAnchor);
}

void ObjectMoveTool::OnReleased(float, float)
{
    // The release point is ignored; the object stays where the last drag step put it.
    if (State() == LevelState::kAltBuilding && editorState && editorState->get_Mode() == EditorMode::Moving)
        EndMove();
}
} // namespace Brenvik
