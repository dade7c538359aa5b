/*
 * Turns the catalogue's groups and entries into headers, tabs and level items. A run waits for the
 * end of the frame, flattens the catalogue into entries, filters out what is built or not
 * playable, and builds the rest in one batch. The groupHeaders and levelItems dictionaries persist
 * between runs and are what prevents duplicates.
 */
#include "Game/LevelList/LevelListBuilder.h"

#include "Game/LevelCatalog/CatalogEntry.h"
#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelGroup.h"
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/Menus/PlacedObjects/ObjectPairList.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/YieldInstruction.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UI/ToggleGroup.h"

namespace Brenvik
{
using QuarnEngine::GameObject;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;

namespace LevelListBuilderDetail
{
using Pool = Ostrevan::PoolExtensions;

// A clone under the parent, named, at the prefab's own local pose.
Ref<GameObject> CloneNamed(const Ref<GameObject>& prefab, const Ref<QuarnEngine::Transform>& parent,
                           const Ref<System::String>& name)
{
    return Pool::Instantiate(prefab, parent, Pool::OptionalVector(), Pool::OptionalRotation(), Pool::OptionalVector(),
                             name, Pool::kActivateLikePrefab);
}

// Fetches a component that the prefab must carry. A missing one raises a null reference here, at
// the clone concerned, rather than later in the caller.
template <class T> Ref<T> Required(const Ref<GameObject>& go)
{
    Ref<T> found = go->GetComponent<T>();
    if (found.IsNull())
        ScriptRuntime::ThrowNullReference();
    return found;
}
} // namespace LevelListBuilderDetail

void LevelListBuilder::Ctor()
{
    entries = ScriptRuntime::New<List<LevelListPair>>();
    groupHeaders = ScriptRuntime::New<Dictionary<LevelGroup, GameObject>>();
    levelItems = ScriptRuntime::New<Dictionary<CatalogEntry, GameObject>>();
    SequencedBehaviour::Ctor();
}

Ref<System::Object> LevelListBuilder::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> LevelListBuilder::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(SequencedBehaviour::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<LevelCatalog>(this, catalogue)));
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForEndOfFrame>());
}

Ref<System::Collections::IEnumerator> LevelListBuilder::RunRoutine(int32_t)
{
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForEndOfFrame>());
    CollectEntries();
    co_yield Ref<System::Object>(BuildItems());
}

// The list is not cleared first: a catalogue of 3 pairs leaves 6 in entries after two runs, and
// IsNewLevel drops the ones already built. A group without entries adds no pair and therefore gets
// neither header nor tab.
void LevelListBuilder::CollectEntries()
{
    Ref<List<LevelGroup>> groups = catalogue->get_Groups();
    for (int32_t g = 0; g < groups->Count(); ++g)
    {
        Ref<LevelGroup> group = (*groups)[g];
        for (int32_t i = 0; i < group->entries->Count(); ++i)
        {
            Ref<LevelListPair> pair = ScriptRuntime::New<LevelListPair>();
            pair->group = group;
            pair->item = (*group->entries)[i];
            entries->Add(pair);
        }
    }
}

bool LevelListBuilder::IsNewLevel(Ref<LevelListPair> pair)
{
    // The null test comes first because a dictionary lookup needs a key. The last test keeps out
    // catalogue entries that are not a PlayableEntry, which BuildLevel relies on for its cast.
    return !pair->item.IsNull() && !levelItems->ContainsKey(pair->item) &&
           !ScriptRuntime::As<PlayableEntry>(pair->item.Get()).IsNull();
}

Ref<System::Collections::IEnumerator> LevelListBuilder::BuildItems()
{
    // The filter runs once, before anything is built; a level listed by two groups passes it twice, so
    // the loop builds it only under the first (a second clone would be a duplicate key).
    Ref<List<LevelListPair>> fresh = ScriptRuntime::New<List<LevelListPair>>();
    // With x listed under groups A and B, both pairs pass here because levelItems is still without
    // x. In the build loop (A, x) is built and recorded, so (B, x) is skipped, and B gets a header
    // only if another of its levels is built.
    for (int32_t i = 0; i < entries->Count(); ++i)
        if (IsNewLevel((*entries)[i]))
            fresh->Add((*entries)[i]);
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    try
    {
        for (int32_t i = 0; i < fresh->Count(); ++i)
            if (!levelItems->ContainsKey((*fresh)[i]->item))
                BuildLevel((*fresh)[i]->group, (*fresh)[i]->item);
    }
    catch (...)
    {
        // The batch must be closed on the error path too, before the exception leaves the
        // coroutine.
        batch.Dispose();
        throw;
    }
    batch.Dispose();
    co_return;
}

void LevelListBuilder::BuildLevel(const Ref<LevelGroup>& group, const Ref<CatalogEntry>& level)
{
    using namespace LevelListBuilderDetail;
    // The group's first level creates its header and tab; later levels of the group, also in later
    // runs, reuse the stored header.
    if (!groupHeaders->ContainsKey(group))
    {
        Ref<GameObject> header = CloneNamed(groupHeaderPrefab, groupHeaderParent, group->key);
        Required<Ostrevan::ModelView<LevelGroup>>(header)->SetModel(group);
        Ref<GameObject> tab = CloneNamed(groupTabPrefab, groupTabParent, group->key);
        Required<Ostrevan::ModelView<LevelGroup>>(tab)->SetModel(group);
        Required<ObjectPairList>(header)->Add(Ref<System::Object>(this), Ref<System::Object>());
        // Recorded only after header and tab both have their model, so a group found in the
        // dictionary is fully set up.
        groupHeaders->Add(group, header);
    }
    Ref<GameObject> header = groupHeaders->get_Item(group);
    // The container is looked up by path inside the cloned header, so renaming that child in the
    // prefab makes the build stop with a null reference.
    Ref<QuarnEngine::Transform> container = header->get_transform()->Find(SCRIPT_STR(kLevelContainerPath));
    if (container.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<QuarnEngine::UI::ToggleGroup> toggleGroup = header->GetComponentInChildren<QuarnEngine::UI::ToggleGroup>();

    Ref<GameObject> item = CloneNamed(levelItemPrefab, container, level->get_Id());
    // The argument true includes inactive children, so a toggle on an inactive part of the item is
    // found as well.
    Ref<QuarnEngine::UI::Toggle> toggle = item->GetComponentInChildren<QuarnEngine::UI::Toggle>(true);
    if (toggle.IsNull())
        ScriptRuntime::ThrowNullReference();
    // Links both directions: the toggle learns its group and the group learns the toggle. All
    // items under one header share that header's group.
    toggle->set_group(toggleGroup);
    toggleGroup->RegisterToggle(toggle);
    Required<Ostrevan::ModelView<PlayableEntry>>(item)->SetModel(ScriptRuntime::Cast<PlayableEntry>(level.Get()));
    // Added last, so a level whose set-up threw is not counted as built and passes IsNewLevel
    // again on a later run.
    levelItems->Add(level, item);
}
} // namespace Brenvik
