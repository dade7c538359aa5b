/*
 * Turns pointer events on an editor object into selection, focus, flips and moves, and keeps the
 * object's highlight and physics in step. Initialize registers the object and resolves the tools,
 * which may be absent, so the handlers test each one before use. The level state decides what a
 * gesture does: hovering selects in kAltBuilding and focuses otherwise, and dragging works only in
 * kStopped. A drag runs from OnBeginDrag through OnDrag to OnEndDrag and depends on the object
 * staying selected. After code changes the transform, RefreshPhysics has to follow so that the
 * bodies and colliders match it.
 */
#include "Game/LevelEditor/LevelEditorObject.h"

#include "Game/BridgeData/SelectionMode.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/ObjectFlipTool.h"
#include "Game/LevelEditor/ObjectMoveTool.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Selection/SelectionManager.h"
#include "Libraries/Plugins/Highlight/GlowHighlight.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/VectorExtensions.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using InputButton = QuarnEngine::UI::PointerEventData::InputButton;

namespace LevelEditorObjectCpp
{
// Refills the caller's list instead of making a new one, so whatever it held before is lost. The
// true argument asks for components on inactive children as well.
template <class T> void CollectInChildren(QuarnEngine::Component& owner, System::Collections::Generic::List<T>& into)
{
    into.Clear();
    Ref<System::Array<QuarnEngine::Component>> found = owner.GetComponentsInChildren(ScriptRuntime::TypeOf<T>(), true);
    for (int32_t i = 0; i < found->Length(); ++i)
        if (Ref<T> component = ScriptRuntime::Cast<T>((*found)[i]))
            into.Add(component);
}
} // namespace LevelEditorObjectCpp
using namespace LevelEditorObjectCpp;

void LevelEditorObject::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    // Initialize and SnapToGrid dereference the anchor without a check, so it must exist from
    // construction on.
    snapAnchor = ScriptRuntime::New<SnapAnchor>();
    parts = ScriptRuntime::New<System::Collections::Generic::List<SnapAnchor>>();
    physicsBodies = ScriptRuntime::New<System::Collections::Generic::List<FarseerRigidbody>>();
    refreshables = ScriptRuntime::New<System::Collections::Generic::List<FarseerCollider>>();
    highlighters = ScriptRuntime::New<System::Collections::Generic::List<OstrevanPlugins::GlowHighlight>>();
    hierarchyObjects = ScriptRuntime::New<System::Collections::Generic::List<LevelEditorObject>>();
    // Each construction takes the next number of a shared counter; undoing a deletion later
    // overwrites it with the old id.
    objectId = s_NextObjectId++;
}

Ref<System::Object> LevelEditorObject::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> LevelEditorObject::Initialize()
{
    // Waits for the registry before anything else, since the next step registers the object with
    // it.
    co_yield ResolveComponent<EditorObjectRegistry>(this, registry);
    if (registry)
        registry->Register(Ref<LevelEditorObject>(this));
    // Gathered only here, so OnRefresh does not see highlighters added to the children later.
    CollectInChildren(*this, *highlighters);
    if (kind == EditorObjectKindId::BuriedLink)
    {
        const Vector3 offset = snapAnchor->GetWorldOffset();
        const Vector3 at = get_transform()->get_position() + offset;
        // The anchor point, not the object's origin, lands on the grid. With x 2.3, offset 0.5 and
        // step 1, the anchor at 2.8 rounds to 3 and the object moves to 2.5.
        get_transform()->set_position(Ostrevan::VectorExtensions::RoundToStep(at, snapAnchor->GetStep()) - offset);
        RefreshPhysics();
        // Raised last, so moved handlers find both the transform and the physics already updated.
        snapAnchor->RaiseChanged();
    }
    // The editor's tools are absent where the object only stands in a level (the building cursor's
    // targets): found when present, silently missing otherwise.
    Ostrevan::ExtendedBehaviour::ResolveOptions optional;
    optional.logError = false;
    Ostrevan::ExtendedBehaviour::ResolveOptions untracked = optional;
    // Used for lockSource alone; IsLocked treats a missing one as unlocked.
    untracked.record = false;
    const Ref<System::String> any;
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(Ostrevan::ExtendedBehaviour::OnInitialize());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorInteractionState>(this, editorState, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<ObjectMoveTool>(this, moveTool, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<Session::SelectionManager>(this, selection, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<SelectionMode>(this, lockSource, any, untracked));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<StateBroadcaster>(this, stateBroadcaster, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<ObjectFlipTool>(this, flipTool, any, optional));
    // An event system that is already assigned is kept.
    if (!eventSystem)
        eventSystem = QuarnEngine::UI::EventSystem::get_current();
    co_yield Ostrevan::RoutineSet::Complete(steps);
}

void LevelEditorObject::OnDestroy()
{
    const Ref<LevelEditorObject> self(this);
    if (registry)
        registry->Unregister(self);
    // The manager must not go on pointing at an object that is being destroyed, so both selection
    // and focus are cleared, each only if it is this object.
    if (selection && IsSelected())
        selection->SetSelected(nullptr);
    if (selection && selection->get_Focused().Get() == static_cast<System::Object*>(this))
        selection->SetFocused(nullptr);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void LevelEditorObject::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    if (!selection || highlighters->Count() == 0)
        return;
    // Gathered anew at each refresh, because children may have been attached or detached since.
    // Selecting a child therefore also lights the highlighters of the objects above it.
    CollectInChildren(*this, *hierarchyObjects);
    const auto holds = [this](const Ref<System::Object>& object) {
        // A null object ends the loop at once and gives false, so with nothing selected no
        // highlight is shown.
        for (int32_t i = 0; object && i < hierarchyObjects->Count(); ++i)
            if (static_cast<System::Object*>((*hierarchyObjects)[i].Get()) == object.Get())
                return true;
        return false;
    };
    const bool selectedHere = holds(selection->get_Selected());
    const bool focusedHere = holds(selection->get_Focused());
    for (int32_t i = 0; i < highlighters->Count(); ++i)
    {
        Ref<OstrevanPlugins::GlowHighlight> highlight = (*highlighters)[i];
        if (!highlight)
            continue;
        // Selection wins over focus when both fall within this hierarchy.
        if (selectedHere)
            highlight->ShowHighlight(selection->selectedColor);
        else if (focusedHere)
            highlight->ShowHighlight(selection->focusedColor);
        else
            highlight->HideHighlight();
    }
}

LevelState LevelEditorObject::State()
{
    // Without a broadcaster the state is kNone: drags are ignored, since they need kStopped, and
    // hovering gives focus rather than selection.
    return stateBroadcaster ? stateBroadcaster->get_State() : LevelState::kNone;
}

bool LevelEditorObject::IsLeftButton(const Ref<PointerEventData>& eventData)
{
    return eventData->get_button() == InputButton::Left;
}

bool LevelEditorObject::IsSelected()
{
    return selection && selection->get_Selected().Get() == static_cast<System::Object*>(this);
}

bool LevelEditorObject::IsLocked()
{
    // A bridge joint moving in a building state holds every editor object still.
    return lockSource && lockSource->get_Active() && LevelStates::IsBuilding(State());
}

void LevelEditorObject::PointerEntered(Ref<PointerEventData>, Ref<LevelEditorObject> target)
{
    if (IsLocked() || !selection)
        return;
    // A null target is passed on as it is and clears the selection or focus.
    if (State() == LevelState::kAltBuilding)
        selection->SetSelected(target);
    else
        selection->SetFocused(target);
}

void LevelEditorObject::OnPointerEnter(Ref<PointerEventData> eventData)
{
    // The target comes from the object the raycast hit, which need not be this one. If it carries
    // no LevelEditorObject itself, the target is null.
    Ref<QuarnEngine::GameObject> under = eventData->get_pointerCurrentRaycast().gameObject;
    PointerEntered(eventData, under ? under->GetComponent<LevelEditorObject>() : nullptr);
}

void LevelEditorObject::OnPointerExit(Ref<PointerEventData> eventData)
{
    if (!selection)
        return;
    // Onto one of this object's own handles: the object stays selected or focused.
    if (Ref<QuarnEngine::GameObject> under = eventData->get_pointerCurrentRaycast().gameObject)
    {
        // The handle is looked up by its interface type, so any component that implements it
        // counts. An uninitialised handle, or one that belongs to another object, does not stop
        // the exit.
        Ref<IEditorSelectionSource> handle = ScriptRuntime::As<IEditorSelectionSource>(
            Ref<System::Object>(under->GetComponent(ScriptRuntime::TypeOf<IEditorSelectionSource>()).Get()));
        if (handle && handle->get_IsInitialized() && handle->get_SelectedObject().Get() == this)
            return;
    }
    if (State() == LevelState::kAltBuilding)
    {
        // During placing or moving the pointer may leave the object for a moment, and dropping the
        // selection then would also make OnDrag ignore the rest of a move. A missing editorState
        // counts as Idle, so the selection is dropped.
        const EditorMode mode = editorState ? editorState->get_Mode() : EditorMode::Idle;
        if (mode != EditorMode::Placing && mode != EditorMode::Moving && IsSelected())
            selection->SetSelected(nullptr);
    }
    else if (selection->get_Focused().Get() == static_cast<System::Object*>(this))
        selection->SetFocused(nullptr);
}

void LevelEditorObject::PointerClicked(Ref<PointerEventData> eventData, Ref<LevelEditorObject> target)
{
    // Clicks count only while the editor is idle and settled, so the click that ends another
    // operation does not also select or flip.
    if (IsLocked() || !editorState || !editorState->IsIdleSettled() || !selection)
        return;
    if (eventData->get_button() == InputButton::Right)
    {
        // The target is selected before the menu opens, so the menu finds it as the current
        // selection.
        selection->SetSelected(target);
        editorState->OpenContextMenu(eventData->get_position());
        return;
    }
    // The first click on an unselected object only selects it; a flip takes a further click on the
    // object once it is selected.
    if (selection->get_Selected().Get() != static_cast<System::Object*>(target.Get()))
    {
        selection->SetSelected(target);
        return;
    }
    // Tells a click from a short drag. With a threshold of 5, a press at (100, 100) released at
    // (106, 100) is 6 away and does not flip; released at (104, 100) it goes on to the flip check.
    // Without an event system the threshold is 0, and any movement prevents the flip.
    const float threshold = eventSystem ? static_cast<float>(eventSystem->get_pixelDragThreshold()) : 0.0f;
    if (Vector2::Distance(eventData->get_pressPosition(), eventData->get_position()) > threshold)
        return;
    if (flipTool && flipTool->CanFlip(target))
        flipTool->Flip(target);
}

void LevelEditorObject::OnPointerClick(Ref<PointerEventData> eventData)
{
    PointerClicked(eventData, Ref<LevelEditorObject>(this));
}

void LevelEditorObject::OnBeginDrag(Ref<PointerEventData> eventData)
{
    if (IsLocked() || State() != LevelState::kStopped || !IsLeftButton(eventData) || !selection || !moveTool)
        return;
    // Has to happen here, because OnDrag and OnEndDrag ignore an object that is not selected.
    selection->SetSelected(Ref<LevelEditorObject>(this));
    // The move starts from where the button went down, as the pointer has already travelled some
    // way by the time a drag is recognised.
    moveTool->BeginMove(Ref<LevelEditorObject>(this), snapAnchor, eventData->get_pressPosition());
}

void LevelEditorObject::OnDrag(Ref<PointerEventData> eventData)
{
    // The conditions are tested again at every step, so a move stops following the pointer once
    // the state changes or the selection goes elsewhere.
    if (State() != LevelState::kStopped || !IsLeftButton(eventData) || !IsSelected() || !moveTool)
        return;
    moveTool->Move(eventData->get_position(), snapAnchor);
}

void LevelEditorObject::OnEndDrag(Ref<PointerEventData> eventData)
{
    if (State() != LevelState::kStopped || !IsLeftButton(eventData) || !IsSelected() || !moveTool)
        return;
    moveTool->EndMove();
}

void LevelEditorObject::SnapToGrid()
{
    // Only a free portal is snapped; one attached to something keeps the place it has there.
    if (kind != EditorObjectKindId::Portal || attachedTo)
        return;
    Ref<QuarnEngine::Transform> own = get_transform();
    const Vector3 offset = snapAnchor->GetWorldOffset();
    Vector3 anchor = own->get_position() + offset;
    // The anchor is clamped before it is rounded. Without a move tool the static level area limits
    // are used instead of the tool's own bounds.
    anchor = moveTool ? moveTool->ClampToBounds(anchor) : ObjectMoveTool::ClampToLevelArea(anchor);
    const Vector3 rounded = Ostrevan::VectorExtensions::RoundToStep(anchor, snapAnchor->GetStep());
    // The offset is taken off again so that the anchor, not the origin, sits on the grid: x 4.2
    // with offset 0.5 and step 1 gives 4.7, then 5, then 4.5. The z value is kept as it was.
    own->set_position(Vector3{rounded.x - offset.x, rounded.y - offset.y, own->get_position().z});
    snapAnchor->RaiseChanged();
}

void LevelEditorObject::RefreshPhysics()
{
    CollectInChildren(*this, *physicsBodies);
    for (int32_t i = 0; i < physicsBodies->Count(); ++i)
    {
        Ref<FarseerRigidbody> rigidbody = (*physicsBodies)[i];
        // The body takes the transform's pose first, so the initial pose saved next is the new one
        // and not the place the object came from.
        rigidbody->SyncBodyFromTransform();
        rigidbody->SaveInitialPose();
    }
    CollectInChildren(*this, *refreshables);
    for (int32_t i = 0; i < refreshables->Count(); ++i)
        (*refreshables)[i]->RefreshShape();
}

void LevelEditorObject::MarkSpawned(Ref<LevelEditorObject> object)
{
    // A null object is ignored, so callers may pass the result of a failed creation.
    if (object)
        object->isSpawned = true;
}

Vector3 LevelEditorObject::get_Position()
{
    // When body is set, its position is reported, which may differ from that of this object's own
    // transform.
    return body ? body->get_transform()->get_position() : get_transform()->get_position();
}

void LevelEditorObject::AddMovedHandler(Ref<System::Action<>> handler)
{
    // Handlers are kept by the snap anchor and run on its RaiseChanged, as after SnapToGrid. If
    // snapAnchor were replaced, they would stay with the old one.
    if (snapAnchor)
        snapAnchor->add_changed(handler);
}

void LevelEditorObject::RemoveMovedHandler(Ref<System::Action<>> handler)
{
    if (snapAnchor)
        snapAnchor->remove_changed(handler);
}
} // namespace Brenvik
