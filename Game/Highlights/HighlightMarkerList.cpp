/*
 * Gives each registered highlight element an entry and, where it names a prefab, a canvas marker.
 * It replays the registry's present elements through OnAdded and then follows its events;
 * OnRemoved undoes one entry. The mode test, the marker construction and the object binding are
 * written without list state, so that EditorObjectMarkerList can use them as well.
 */
#include "Game/Highlights/HighlightMarkerList.h"

#include "Game/Highlights/HighlightMarkerEntry.h"
#include "Game/Highlights/HighlightRegistry.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelState/LevelSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using MarkerEntries = System::Collections::Generic::List<HighlightMarkerEntry>;

void HighlightMarkerList::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    entries = ScriptRuntime::New<MarkerEntries>();
}

// Searches the scene on every call and answers false when there is no level source.
bool HighlightMarkerList::InLevelEditorMode()
{
    Ref<LevelSource> level = QuarnEngine::Object::FindObjectOfType<LevelSource>();
    return level && level->IsEditorLevel();
}

Ref<QuarnEngine::GameObject> HighlightMarkerList::MakeMarker(Ref<QuarnEngine::GameObject> prefab, Ref<QuarnEngine::Transform> parent,
                                                             const std::function<void(Ref<QuarnEngine::GameObject>)>& bind)
{
    // The batch stays open over both the instantiation and the bind call, and closes only once the
    // marker has been given its data. Disposing of it earlier would leave the binding outside the
    // batch.
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    Ref<QuarnEngine::GameObject> marker = Ostrevan::PoolExtensions::Instantiate(
        prefab, parent, {}, {}, {}, Ref<System::String>(), Ostrevan::PoolExtensions::kActivateLikePrefab);
    bind(marker);
    batch.Dispose();
    return marker;
}

void HighlightMarkerList::BindEditorObject(Ref<QuarnEngine::GameObject> marker, Ref<LevelEditorObject> object)
{
    // The lookup goes by the base value node type, so an EditorObjectHolder on the marker is found
    // too. A marker without such a node is left as it is.
    if (Ref<Ostrevan::ValueNode<LevelEditorObject>> holder = marker->GetComponent<Ostrevan::ValueNode<LevelEditorObject>>())
        holder->SetValue(object);
}

Ref<System::Object> HighlightMarkerList::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> HighlightMarkerList::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(), ResolveComponent<HighlightRegistry>(this, registry));
    // Ending here leaves the delegates unbound, and OnDestroy then has nothing to unsubscribe.
    if (!registry || !InLevelEditorMode())
        co_return;
    Ref<System::Collections::Generic::List<IHighlightElement>> listed = registry->get_Elements();
    // Elements registered before this point raise no event for this list, so they are added by
    // hand before it subscribes.
    for (int32_t i = 0; i < listed->Count(); ++i)
        OnAdded((*listed)[i]);
    m_OnAdded = System::Action<Ref<IHighlightElement>>::Bind<&HighlightMarkerList::OnAdded>(this);
    m_OnRemoved = System::Action<Ref<IHighlightElement>>::Bind<&HighlightMarkerList::OnRemoved>(this);
    registry->add_Added(m_OnAdded);
    registry->add_Removed(m_OnRemoved);
}

void HighlightMarkerList::OnDestroy()
{
    if (registry && m_OnAdded)
    {
        registry->remove_Added(m_OnAdded);
        registry->remove_Removed(m_OnRemoved);
    }
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void HighlightMarkerList::OnAdded(Ref<IHighlightElement> element)
{
    Ref<HighlightMarkerEntry> entry = ScriptRuntime::New<HighlightMarkerEntry>();
    entry->element = element;
    // Listed before the prefab test, so an element without a marker still has an entry, with an
    // empty root, for OnRemoved to find.
    entries->Add(entry);
    Ref<QuarnEngine::GameObject> prefab = element->get_MarkerPrefab();
    if (!prefab)
        return;
    // The callback runs inside MakeMarker, which makes the reference captures valid. It gives the
    // marker both the element and the element's owner before the batch closes.
    MakeMarker(prefab, get_transform(), [&](Ref<QuarnEngine::GameObject> marker) {
        entry->markerRoot = marker->GetComponent<QuarnEngine::RectTransform>();
        element->BindMarker(marker);
        BindEditorObject(marker, element->get_Owner());
    });
}

void HighlightMarkerList::OnRemoved(Ref<IHighlightElement> element)
{
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        Ref<HighlightMarkerEntry> entry = (*entries)[i];
        // Compares the objects behind the two interface references, so the match is by identity.
        if (entry->element.GetObject() != element.GetObject())
            continue;
        entries->RemoveAt(i);
        // Empty for an element without a prefab or a marker without a RectTransform; there is then
        // no marker object to destroy from here.
        if (entry->markerRoot)
            Ostrevan::PoolExtensions::DestroyImmediate(entry->markerRoot->get_gameObject());
        return;
    }
}
} // namespace Brenvik
