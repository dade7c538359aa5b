/*
 * Carries a new level object from the choice of its kind to its drop. BeginPlacement enters the
 * placing mode, CreateAndGrab makes the object and hands it to the move tool, Update drags it, and
 * Release or CancelInteraction puts the editor back to idle. remainingToPlace and placedObjects
 * span a whole placement, which for a portal means two objects, so that one cancel or one undo
 * group covers the pair. LoadObjects is a path of its own that rebuilds saved objects without
 * entering the placing mode.
 */
#include "Game/EditorTools/ObjectPlacementTool.h"

#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/InputModeController.h"
#include "Game/Input/UiHitTester.h"
#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/EditorPointerInput.h"
#include "Game/LevelEditor/EditorScreenMapper.h"
#include "Game/LevelEditor/ElementHolder.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/ObjectMoveTool.h"
#include "Game/LevelEditor/Placement/PlacementSnapper.h"
#include "Game/LevelEditor/PortalPairs/PortalPairRegistry.h"
#include "Game/LevelEditor/UndoRecords/EditorAttachmentRecord.h"
#include "Game/LevelEditor/UndoRecords/EditorCreationRecord.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Portals/Portal.h"
#include "Game/Portals/PortalVisual.h"
#include "Game/Selection/SelectionManager.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"

#include <string>

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using Objects = System::Collections::Generic::List<LevelEditorObject>;

namespace
{
constexpr int32_t kCancelTapButton = 1;

// The first variant stands for the kind. A null kind or one without variants gives a null key,
// which the callers pass on to the factory.
Ref<System::String> FirstPrefabKey(const Ref<EditorObjectKind>& kind)
{
    if (!kind || !kind->variants || kind->variants->Count() == 0)
        return nullptr;
    return (*kind->variants)[0]->prefabKey;
}
} // namespace

void ObjectPlacementTool::Ctor()
{
    EditorInputBehaviour::Ctor();
    // The 2 is room for a portal pair, the largest placement; the list starts empty.
    placedObjects = ScriptRuntime::New<Objects>(2);
}

Ref<System::Object> ObjectPlacementTool::OnInitialize()
{
    return InitializeTool();
}

Ref<System::Collections::IEnumerator> ObjectPlacementTool::InitializeTool()
{
    // Used for the lookups of the screen mapper, the UI hit tester and the snapper. The tool can
    // work without these three, so their absence is not logged, and each is checked for null where
    // it is used.
    Ostrevan::ExtendedBehaviour::ResolveOptions optional;
    optional.logError = false;
    const Ref<System::String> any;
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(EditorInputBehaviour::OnInitialize());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<Session::SelectionManager>(this, selection));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorScreenMapper>(this, screenToWorld, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorPointerInput>(this, inputController));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorObjectFactory>(this, factory));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<UiHitTester>(this, uiHitTest, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<PlacementSnapper>(this, snapper, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<ObjectMoveTool>(this, moveTool));
    co_yield Ostrevan::RoutineSet::Complete(steps);
    if (!pairRegistry)
        pairRegistry = QuarnEngine::Object::FindObjectOfType<PortalPairRegistry>();
    co_yield nullptr;
    // Comes after the lookups, so that no input event reaches the handlers while the references
    // are still being resolved.
    Subscribe(true);
}

// Takes the handlers off before adding them, so a repeated call with true still leaves each one
// subscribed once, and a call with false does the removal alone. The delegates are bound on the
// first call and kept, so that adding and removing use the same ones.
void ObjectPlacementTool::Subscribe(bool subscribe)
{
    if (!m_OnGesture)
    {
        m_OnGesture = EditorGestureHandler::Bind<&ObjectPlacementTool::OnGesture>(this);
        m_OnTap = System::Action<int32_t>::Bind<&ObjectPlacementTool::OnTap>(this);
        m_OnPointerMoved = EditorPointHandler::Bind<&ObjectPlacementTool::OnPointerMoved>(this);
        // The editor's secondary action goes straight to Release, so it drops the held object just
        // as the drop gesture does.
        m_OnSecondaryAction = System::Action<>::Bind<&ObjectPlacementTool::Release>(this);
    }
    if (inputController)
    {
        inputController->remove_GestureEvent(m_OnGesture);
        inputController->remove_TapEvent(m_OnTap);
        inputController->remove_PointerMoved(m_OnPointerMoved);
        if (subscribe)
        {
            inputController->add_GestureEvent(m_OnGesture);
            inputController->add_TapEvent(m_OnTap);
            inputController->add_PointerMoved(m_OnPointerMoved);
        }
    }
    if (levelEditor)
    {
        levelEditor->remove_SecondaryActionRequested(m_OnSecondaryAction);
        if (subscribe)
            levelEditor->add_SecondaryActionRequested(m_OnSecondaryAction);
    }
}

void ObjectPlacementTool::OnDestroy()
{
    // Without bound handlers Subscribe has never run, and there is nothing to take off.
    if (m_OnGesture)
        Subscribe(false);
    EditorInputBehaviour::OnDestroy();
}

// Placing works in both of these states, but marking new objects as spawned and recording undo
// happen in kAltBuilding alone, the state InBuildingState tests.
bool ObjectPlacementTool::IsActive()
{
    Ref<StateBroadcaster> states = broadcaster;
    if (!states)
        return false;
    const LevelState state = states->get_State();
    return state == LevelState::kStopped || state == LevelState::kAltBuilding;
}

// A true result also means that editorState is set, which is why callers use it unchecked
// afterwards.
bool ObjectPlacementTool::GateOpen()
{
    return IsActive() && levelEditor && levelEditor->get_Mode() == EditorToolMode::Objects && editorState;
}

bool ObjectPlacementTool::InBuildingState()
{
    Ref<StateBroadcaster> states = broadcaster;
    return states && states->get_State() == LevelState::kAltBuilding;
}

// With no input mode known the tool behaves as for touch, so the object is made at the first
// pointer move and not at once.
bool ObjectPlacementTool::UsesTouch()
{
    return !inputMode || inputMode->get_Mode() == InputDevice::Touch;
}

// Uses editorState unchecked, so callers must have made sure it is set.
void ObjectPlacementTool::SetIdle()
{
    editorState->SetMode(EditorMode::Idle);
    editorState->SetIdle(true);
}

void ObjectPlacementTool::RaiseChanged()
{
    // The local reference keeps the action alive during the call, even if a handler changes the
    // field.
    if (Ref<System::Action<>> changed = placementChanged)
        changed->Invoke();
}

void ObjectPlacementTool::Update()
{
    // The frame in which the placement began is left out, so dragging starts with the next one.
    if (editorState && editorState->get_Mode() == EditorMode::Placing && QuarnEngine::Time::get_frameCount() != beginFrame)
    {
        const Vector2 pointer = GetPointerPosition();
        Drag(pointer.x, pointer.y);
    }
}

void ObjectPlacementTool::OnGesture(Ref<System::Object>, int32_t code, bool flag)
{
    if (!heldObject || !editorState || editorState->get_Mode() != EditorMode::Placing || flag)
        return;
    if (code == EditorPointerInput::kCancelGesture)
        CancelInteraction();
    else if (code == EditorPointerInput::kDropGesture)
        Release();
}

void ObjectPlacementTool::OnTap(int32_t button)
{
    // With an object in hand the tap does nothing, and the gestures decide. With none, it calls
    // off a placement that is still waiting for its first pointer move.
    if (button == kCancelTapButton && !heldObject)
        CancelInteraction();
}

void ObjectPlacementTool::OnPointerMoved(float x, float y)
{
    // A move over the UI leaves createPending set, so the object is made at the first move that
    // has left the UI.
    if (!createPending || (uiHitTest && uiHitTest->IsOverUi(x, y)))
        return;
    // Cleared before creating, so that one BeginPlacement makes one object.
    createPending = false;
    CreateAndGrab(x, y);
}

void ObjectPlacementTool::BeginPlacement(Ref<EditorObjectKind> kind, bool withPairIndex, int32_t index, float x, float y)
{
    // The event follows every attempt, also one that fails half way.
    struct RaiseAtEnd
    {
        ObjectPlacementTool* tool;
        ~RaiseAtEnd() { tool->RaiseChanged(); }
    } raise{this};
    // A call during a running placement is turned down and leaves that placement as it is.
    if (!GateOpen() || editorState->get_Mode() == EditorMode::Placing || !kind)
        return;
    // Zero means a fresh placement. For a portal the count goes from 2 to 1 when the first is
    // made; the call for the second finds 1, so it keeps the first in placedObjects, and making
    // the second brings the count to 0.
    if (remainingToPlace == 0)
    {
        placedObjects->Clear();
        remainingToPlace = kind->id == EditorObjectKindId::Portal ? 2 : 1;
    }
    kindToPlace = kind;
    hasPairIndex = withPairIndex;
    pairIndex = index;
    beginFrame = QuarnEngine::Time::get_frameCount();
    if (editorState->get_Idle())
        editorState->SetIdle(false);
    if (selection)
    {
        selection->SetSelected(nullptr);
        selection->SetFocused(nullptr);
    }
    editorState->SetMode(EditorMode::Placing);
    // With touch, the x and y given here go unused: the object appears where the first later
    // pointer move off the UI takes place.
    if (!UsesTouch())
        CreateAndGrab(x, y);
    else
        createPending = true;
}

// Does nothing for an object without a portal. The registry sets the number when there is one,
// otherwise it is written directly; the visual is refreshed last so that it sees the new number.
void ObjectPlacementTool::GivePairIndex(const Ref<LevelEditorObject>& object, int32_t index)
{
    Ref<Portal> portal = object->GetComponent<Portal>();
    if (!portal)
        return;
    if (pairRegistry)
        pairRegistry->SetPairId(portal, index);
    else
        portal->pairNumber = index;
    if (Ref<PortalVisual> visual = object->GetComponentInChildren<PortalVisual>())
        visual->RefreshLook();
}

void ObjectPlacementTool::CreateAndGrab(float x, float y)
{
    if (!kindToPlace || !factory)
        return;
    // Without a screen mapper the screen coordinates are taken as world coordinates.
    const Vector3 world = screenToWorld ? screenToWorld->ScreenToWorld(Vector2{x, y}) : Vector3{x, y, 0.0f};
    const bool portal = kindToPlace->id == EditorObjectKindId::Portal;
    int32_t index = pairIndex;
    // A portal takes its pair number before anything is made: an eleventh pair ends the placement with
    // nothing made, and the registry's exception goes on to the caller.
    if (portal && !hasPairIndex && pairRegistry)
    {
        try
        {
            index = pairRegistry->NextFreePairId();
        }
        catch (...)
        {
            // The tool goes back to idle before the exception travels on; otherwise the editor
            // would stay in the placing mode with nothing in hand.
            remainingToPlace = 0;
            createPending = false;
            placedObjects->Clear();
            SetIdle();
            throw;
        }
    }
    // Declared outside the batch's scope because the focus is set on it after the batch has been
    // disposed.
    Ref<LevelEditorObject> made;
    {
        Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
        made = factory->Create(FirstPrefabKey(kindToPlace));
        heldObject = made;
        placedObjects->Add(made);
        // Counted when the object is made, not when it is dropped, so Release can read 0 as the
        // last object of the placement.
        --remainingToPlace;
        if (InBuildingState())
            LevelEditorObject::MarkSpawned(made);
        if (portal)
            GivePairIndex(made, index);
        Ref<QuarnEngine::Transform> transform = made->get_transform();
        // The world position goes in first, then the depth is flattened in the parent's space: a
        // resulting local position of (3, 2, -10) becomes (3, 2, 0).
        transform->set_position(world);
        transform->set_localPosition(Vector3{transform->get_localPosition().x, transform->get_localPosition().y, 0.0f});
        // Follows the positioning, so that the move starts from the place under the pointer.
        if (moveTool)
            moveTool->BeginMove(made, made->snapAnchor, Vector2{x, y});
        editorState->SetMode(EditorMode::Placing);
        batch.Dispose();
    }
    if (!UsesTouch() && selection)
        selection->SetFocused(made);
}

void ObjectPlacementTool::Drag(float x, float y)
{
    if (!GateOpen() || editorState->get_Mode() != EditorMode::Placing || !heldObject || !moveTool)
        return;
    moveTool->Move(Vector2{x, y}, heldObject->snapAnchor);
}

// Ends one drop and may begin the next placement itself. The change event is raised on every way
// out, also when the call is turned down.
void ObjectPlacementTool::Release()
{
    struct RaiseAtEnd
    {
        ObjectPlacementTool* tool;
        ~RaiseAtEnd() { tool->RaiseChanged(); }
    } raise{this};
    if (!GateOpen() || editorState->get_Mode() != EditorMode::Placing)
        return;
    // Kept in a local because heldObject is emptied below, before the portal check still needs the
    // object.
    Ref<LevelEditorObject> dropped = heldObject;
    if (dropped)
    {
        if (moveTool)
            moveTool->EndMove();
        if (selection)
        {
            // A pointer device leaves the dropped object selected; touch leaves nothing selected
            // or focused.
            if (!UsesTouch())
                selection->SetSelected(dropped);
            else
            {
                selection->SetSelected(nullptr);
                selection->SetFocused(nullptr);
            }
        }
    }
    // Has to come before the BeginPlacement calls below, which are turned down while the mode is
    // still Placing.
    SetIdle();
    if (dropped)
    {
        dropped->RefreshPhysics();
        heldObject = nullptr;
        // After the first portal of a pair the count is still 1, so nothing is recorded and the
        // list is kept; the second drop records both in one group.
        if (remainingToPlace == 0)
        {
            if (InBuildingState())
                RecordPlacementUndo();
            placedObjects->Clear();
        }
    }
    Ref<EditorObjectKind> kind = kindToPlace;
    const Vector2 pointer = GetPointerPosition();
    Ref<Portal> portal = dropped ? dropped->GetComponent<Portal>() : nullptr;
    // A portal without a partner leads straight on to its second half with the same number: after
    // dropping one with number 3, the next begins with index 3, and once that is dropped a partner
    // is found and the chain ends. Otherwise a held left control key repeats the kind as long as
    // the registry allows another, and a portal then takes a new pair number.
    if (kind && kind->id == EditorObjectKindId::Portal && portal && pairRegistry && !pairRegistry->FindPartner(portal))
        BeginPlacement(kind, true, portal->pairNumber, pointer.x, pointer.y);
    else if (kind && QuarnEngine::Input::GetKey(static_cast<QuarnEngine::KeyCode>(kLeftControlKey)) && registry &&
             registry->CanPlace(kind->id))
        BeginPlacement(kind, false, 0, pointer.x, pointer.y);
}

// Takes back the whole placement, including a first portal that was already dropped, because
// placedObjects keeps it until the last drop. Outside the placing mode it does nothing and raises
// no event.
void ObjectPlacementTool::CancelInteraction()
{
    if (!editorState || editorState->get_Mode() != EditorMode::Placing)
        return;
    // With the count at zero the next BeginPlacement starts afresh and does not go on as the
    // second half of a pair.
    remainingToPlace = 0;
    createPending = false;
    for (int32_t i = 0; i < placedObjects->Count(); ++i)
        if (factory)
            factory->Destroy((*placedObjects)[i]);
    placedObjects->Clear();
    if (moveTool)
        moveTool->CancelInteraction();
    if (heldObject)
    {
        if (Ref<Portal> portal = heldObject->GetComponent<Portal>(); portal && pairRegistry)
            if (Ref<Portal> partner = pairRegistry->FindPartner(portal))
                factory->Destroy(partner->GetComponent<LevelEditorObject>());
        factory->Destroy(heldObject);
    }
    heldObject = nullptr;
    SetIdle();
    RaiseChanged();
}

// Puts the placement into one undo group: a creation record for each object still there, followed
// by an attachment record if it is attached. A pair with one attached portal gives three records.
// They hold the object's id and the registry, not the object itself.
void ObjectPlacementTool::RecordPlacementUndo()
{
    if (!undoHistory)
        return;
    undoHistory->BeginGroup(false, Vector2{}, false);
    for (int32_t i = 0; i < placedObjects->Count(); ++i)
    {
        Ref<LevelEditorObject> object = (*placedObjects)[i];
        if (!object)
            continue;
        Ref<EditorCreationRecord> created = ScriptRuntime::New<EditorCreationRecord>();
        created->registry = registry;
        created->factory = factory;
        created->objectId = object->objectId;
        undoHistory->Push(created);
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

// Replaces the spawned objects by the saved ones. The old ones are cleared before the list is
// checked, so a null list leaves the level without spawned objects when there is a registry.
void ObjectPlacementTool::LoadObjects(Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> records)
{
    if (registry)
        registry->DestroyAllSpawned();
    if (!records || !records->States || !factory || !levelEditor)
        return;
    for (int32_t i = 0; i < records->States->Count(); ++i)
    {
        Ref<KolvaneProtocolBuffersModel::ObjectStateMessage> record = (*records->States)[i];
        if (!record)
            continue;
        Ref<EditorObjectKind> kind = levelEditor->FindObjectKind(EditorObjectKinds::FromNumber(record->ObjectType));
        Ref<System::String> key = FirstPrefabKey(kind);
        // A record the editor cannot make (an unknown kind, a prefab the level does not load) is left out.
        if (!factory->HasPrefab(key))
        {
            QuarnEngine::Debug::LogError(System::String::FromUtf8("Placed objects: a saved object of kind " +
                                                                  std::to_string(record->ObjectType) +
                                                                  " cannot be made in this level and is left out."),
                                         Ref<QuarnEngine::Object>(this));
            continue;
        }
        Ref<LevelEditorObject> object;
        {
            Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
            object = factory->Create(key);
            LevelEditorObject::MarkSpawned(object);
            // For a portal, the record's State is its pair number.
            if (kind->id == EditorObjectKindId::Portal)
                GivePairIndex(object, record->State);
            // The second point is where the holder is looked for. Attaching comes before the saved
            // position and rotation are written, so these have the last word on the transform.
            if (record->HasSecondPoint() && snapper)
                if (Ref<ElementHolder> holder = snapper->FindHolder(object, record->SecondPoint->X, record->SecondPoint->Y))
                    holder->Attach(object);
            Ref<QuarnEngine::Transform> transform = object->get_transform();
            // A record without a position is put at the local origin; one without a rotation keeps
            // the rotation the object has by now.
            const float x = record->Position ? record->Position->X : 0.0f;
            const float y = record->Position ? record->Position->Y : 0.0f;
            transform->set_localPosition(Vector3{x, y, 0.0f});
            if (record->Rotation)
                transform->set_localRotation(
                    QuarnEngine::Quaternion{record->Rotation->X, record->Rotation->Y, record->Rotation->Z, record->Rotation->W});
            batch.Dispose();
        }
        // Runs once the transform is final and the batch has been disposed.
        object->RefreshPhysics();
    }
}
} // namespace Brenvik
