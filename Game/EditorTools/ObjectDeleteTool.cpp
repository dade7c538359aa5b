/*
 * Removes the selected editor object on a key polled each frame, on a command event of the pointer
 * input or on a direct call, all of which meet in Delete. Delete checks the state, the tool mode
 * and the kind, deals with what belongs to the object (a held element, a list entry, a portal
 * partner) and then has the factory destroy it. While recording, the undo records are pushed
 * before each of these destroys, as they read ids and places from the living object.
 */
#include "Game/EditorTools/ObjectDeleteTool.h"

#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/LevelData/IEditorEntryList.h"
#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/EditorPointerInput.h"
#include "Game/LevelEditor/ElementHolder.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/PortalPairs/PortalPairRegistry.h"
#include "Game/LevelEditor/UndoRecords/EditorDeletionRecord.h"
#include "Game/LevelEditor/UndoRecords/EditorHolderRecord.h"
#include "Game/LevelEditor/UndoRecords/EditorTransformRecord.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Portals/Portal.h"
#include "Game/Selection/SelectionManager.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
namespace
{

bool IsEditorState(LevelState state)
{
    return state == LevelEditor::kEditingState || state == LevelEditor::kBuildingState;
}
} // namespace

Ref<System::Object> ObjectDeleteTool::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> ObjectDeleteTool::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of5(Ostrevan::ExtendedBehaviour::OnInitialize(), ResolveComponent<EditorObjectFactory>(this, factory),
                                       ResolveComponent<Session::SelectionManager>(this, selection),
                                       ResolveComponent<EditorPointerInput>(this, inputController),
                                       ResolveComponent<EditorInteractionState>(this, editorState));
    co_yield Ostrevan::RoutineSet::Of4(ResolveComponent<LevelEditor>(this, levelEditor),
                                       ResolveComponent<StateBroadcaster>(this, stateBroadcaster),
                                       ResolveComponent<UndoHistory>(this, undoHistory),
                                       ResolveComponent<EditorObjectRegistry>(this, registry));
    // A registry that is already set is kept. Without one in the scene, portals are deleted on
    // their own, with no search for a partner.
    if (!pairRegistry)
        pairRegistry = QuarnEngine::Object::FindObjectOfType<PortalPairRegistry>();
    if (inputController)
    {
        // The bound delegate is kept in a field so that OnDestroy can take the same one off the
        // event; while it is empty, nothing has been subscribed.
        m_OnGestureValue = System::Action<int32_t>::Bind<&ObjectDeleteTool::OnGestureValue>(this);
        inputController->add_CommandEvent(m_OnGestureValue);
    }
}

void ObjectDeleteTool::OnDestroy()
{
    if (inputController && m_OnGestureValue)
        inputController->remove_CommandEvent(m_OnGestureValue);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

bool ObjectDeleteTool::IsActive()
{
    return stateBroadcaster && IsEditorState(stateBroadcaster->get_State());
}

// Asks the broadcaster held by editorState, where IsActive asks the tool's own, and answers false
// while either link is missing.
bool ObjectDeleteTool::InBuildingState()
{
    return editorState && editorState->stateBroadcaster && editorState->stateBroadcaster->get_State() == LevelEditor::kBuildingState;
}

// A selected thing of another type fails the cast and comes back as null, which both callers treat
// as nothing selected.
Ref<LevelEditorObject> ObjectDeleteTool::SelectedObject()
{
    return selection ? ScriptRuntime::As<LevelEditorObject>(selection->get_Selected()) : nullptr;
}

void ObjectDeleteTool::Update()
{
    // In any other mode, such as placing, the key is ignored, so an object in hand is not deleted
    // from here.
    if (!editorState || editorState->get_Mode() != EditorMode::Idle)
        return;
    Ref<LevelEditorObject> selected = SelectedObject();
    if (selected && QuarnEngine::Input::GetKeyDown(static_cast<QuarnEngine::KeyCode>(kDeleteKey)))
        Delete(selected);
}

void ObjectDeleteTool::OnGestureValue(int32_t value)
{
    // Stricter than the key: the building state is required, the editor must have settled idle,
    // and a value other than 0 is ignored.
    if (!editorState || !editorState->IsIdleSettled() || !stateBroadcaster || stateBroadcaster->get_State() != LevelEditor::kBuildingState ||
        value != 0)
        return;
    if (Ref<LevelEditorObject> selected = SelectedObject())
        Delete(selected);
}

void ObjectDeleteTool::Delete(Ref<LevelEditorObject> object)
{
    if (!object || !IsActive() || !levelEditor || levelEditor->get_Mode() != EditorToolMode::Objects || !factory)
        return;
    Ref<EditorObjectKind> kind = levelEditor->FindObjectKind(object->kind);
    if (!kind || !kind->AllowsAction())
        return;
    // Decided once for the whole call, so that a group that was begun is also ended, whichever
    // branch is taken.
    const bool recording = InBuildingState() && undoHistory;
    if (recording)
        undoHistory->BeginGroup(false, QuarnEngine::Vector2{}, false);
    if (object->kind == EditorObjectKindId::Holder)
    {
        // The holder lets go of its element while both still exist; the holder itself is destroyed
        // further down.
        if (Ref<ElementHolder> holder = object->GetComponent<ElementHolder>(); holder && holder->held)
            holder->Detach(holder->held);
    }
    else if (object->kind == EditorObjectKindId::BuriedLink)
    {
        // An entry of a list in its parents, which removes it its own way.
        if (Ref<IEditorEntryList> list = object->GetComponentInParent<IEditorEntryList>())
            list->RemoveEntry(object->get_gameObject());
        // This branch returns early, so it has to close the group itself. The factory is not
        // called, because the removal belongs to the list.
        if (recording)
            undoHistory->EndGroup();
        return;
    }
    else if (object->kind == EditorObjectKindId::Portal && pairRegistry)
    {
        // The partner is looked up while the portal still exists. Its records go into the same
        // group ahead of the portal's own, so one undo step covers the pair.
        Ref<Portal> partner = pairRegistry->FindPartner(object->GetComponent<Portal>());
        if (Ref<LevelEditorObject> partnerObject = partner ? partner->GetComponent<LevelEditorObject>() : nullptr)
        {
            if (recording)
                RecordDeletion(partnerObject);
            factory->Destroy(partnerObject);
        }
    }
    if (recording)
        RecordDeletion(object);
    factory->Destroy(object);
    if (recording)
        undoHistory->EndGroup();
}

// A null component, or one without an editor object beside it, ends as a null that RecordDeletion
// ignores.
void ObjectDeleteTool::RecordRemoval(Ref<QuarnEngine::Component> object)
{
    RecordDeletion(object ? object->GetComponent<LevelEditorObject>() : Ref<LevelEditorObject>());
}

// Call this before the object is destroyed. An object in a holder yields three records, in the
// order transform, holder, deletion; one that is not attached to a holder yields the deletion
// alone.
void ObjectDeleteTool::RecordDeletion(Ref<LevelEditorObject> object)
{
    if (!object || !undoHistory)
        return;
    Ref<QuarnEngine::Transform> transform = object->get_transform();
    if (Ref<ElementHolder> holder = ScriptRuntime::As<ElementHolder>(object->attachedTo))
    {
        undoHistory->Push(EditorTransformRecord::Of(registry, object));
        Ref<EditorHolderRecord> held = ScriptRuntime::New<EditorHolderRecord>();
        held->registry = registry;
        held->objectId = object->objectId;
        held->holder = holder;
        undoHistory->Push(held);
    }
    Ref<EditorDeletionRecord> deletion = ScriptRuntime::New<EditorDeletionRecord>();
    deletion->factory = factory;
    deletion->levelEditor = levelEditor;
    deletion->objectKind = object->kind;
    deletion->objectId = object->objectId;
    // An object without a portal leaves pairIndex at the record's own default.
    if (Ref<Portal> portal = object->GetComponent<Portal>())
        deletion->pairIndex = portal->pairNumber;
    // Position and rotation are local, so they are relative to the parent the object has at this
    // moment.
    deletion->localPosition = transform->get_localPosition();
    deletion->localRotation = transform->get_localRotation();
    deletion->spawned = object->isSpawned;
    undoHistory->Push(deletion);
}
} // namespace Brenvik
