/*
 * Pairs registered editor objects with canvas markers and keeps the pairs in step with the object
 * registry. Initialisation waits for its components, replays the objects already registered
 * through OnAdded, and then subscribes, so early and late objects take the same path. OnRemoved
 * finds the pair by object and takes the marker down. Making and binding a marker is left to the
 * helpers of HighlightMarkerList.
 */
#include "Game/Highlights/EditorObjectMarkerList.h"

#include "Game/Highlights/EditorObjectMarkerEntry.h"
#include "Game/Highlights/HighlightMarkerList.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelState/ILevelProvider.h"
#include "Game/LevelState/LevelSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using ObjectMarkerEntries = System::Collections::Generic::List<EditorObjectMarkerEntry>;

void EditorObjectMarkerList::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    entries = ScriptRuntime::New<ObjectMarkerEntries>();
}

Ref<System::Object> EditorObjectMarkerList::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> EditorObjectMarkerList::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<EditorObjectRegistry>(this, objectRegistry),
                                       ResolveComponent<LevelSource>(this, levelProvider));
    // Outside the level editor the routine ends before the delegates are bound, which OnDestroy
    // relies on.
    if (!objectRegistry || !HighlightMarkerList::InLevelEditorMode())
        co_return;
    // No yield lies between this loop and the subscriptions below, so no frame passes in which an
    // object could register unnoticed.
    for (int32_t i = 0; i < objectRegistry->get_Count(); ++i)
        OnAdded(objectRegistry->Get(i));
    m_OnAdded = System::Action<Ref<LevelEditorObject>>::Bind<&EditorObjectMarkerList::OnAdded>(this);
    m_OnRemoved = System::Action<Ref<LevelEditorObject>>::Bind<&EditorObjectMarkerList::OnRemoved>(this);
    objectRegistry->add_ObjectAdded(m_OnAdded);
    objectRegistry->add_ObjectRemoved(m_OnRemoved);
}

void EditorObjectMarkerList::OnDestroy()
{
    // The delegates are bound together, so a set m_OnAdded shows that both subscriptions were
    // reached.
    if (objectRegistry && m_OnAdded)
    {
        objectRegistry->remove_ObjectAdded(m_OnAdded);
        objectRegistry->remove_ObjectRemoved(m_OnRemoved);
    }
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void EditorObjectMarkerList::OnAdded(Ref<LevelEditorObject> editorObject)
{
    // In an editor-made level a non-portal leaves here without an entry. Without a level provider
    // the filter does not apply and every kind gets a marker.
    if (levelProvider && levelProvider->get_CurrentLevelType() == LevelTypes::kEditorMade &&
        editorObject->kind != EditorObjectKindId::Portal)
        return;
    Ref<EditorObjectMarkerEntry> entry = ScriptRuntime::New<EditorObjectMarkerEntry>();
    entry->editorObject = editorObject;
    entries->Add(entry);
    // Capturing by reference works because MakeMarker runs the callback before it returns, while
    // these locals still exist.
    HighlightMarkerList::MakeMarker(markerPrefab, get_transform(), [&](Ref<QuarnEngine::GameObject> marker) {
        entry->markerRoot = marker->GetComponent<QuarnEngine::RectTransform>();
        HighlightMarkerList::BindEditorObject(marker, editorObject);
    });
}

void EditorObjectMarkerList::OnRemoved(Ref<LevelEditorObject> editorObject)
{
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        Ref<EditorObjectMarkerEntry> entry = (*entries)[i];
        if (entry->editorObject != editorObject)
            continue;
        entries->RemoveAt(i);
        // The root is empty when the marker carries no RectTransform; then only the entry goes.
        if (entry->markerRoot)
            Ostrevan::PoolExtensions::DestroyImmediate(entry->markerRoot->get_gameObject());
        // Only the context menu mode is reset to idle; any other mode the editor is in stays as it
        // was.
        if (EditorInteractionState::DoesInstanceExist())
            if (Ref<EditorInteractionState> interaction = EditorInteractionState::get_Instance();
                interaction && interaction->get_Mode() == EditorMode::ContextMenu)
                interaction->SetMode(EditorMode::Idle);
        // Leaving at once also ends the loop whose list has just been shortened. An object without
        // an entry runs through it with no effect.
        return;
    }
}
} // namespace Brenvik
