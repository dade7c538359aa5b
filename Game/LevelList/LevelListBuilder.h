#pragma once
// LevelListBuilder: builds the level selection screen from the level catalogue when the scene's start
// sequence activates it: per group that holds a level, a header (with its toggle group and, at
// kLevelContainerPath, the container of its level items) and a tab, both made when the group's first
// level is built; per level one item, its toggle put into the header's group. Every clone of one
// activation is made inside one initialisation batch, so their views are bound before any of them
// initialises. A level is built once, under the first group listing it; a second activation builds only
// what is new. Nothing built is destroyed here. Main thread.
#include "Game/LevelList/LevelListPair.h"
#include "Game/LevelLoading/SequencedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class CatalogEntry;
class LevelCatalog;
class LevelGroup;

class LevelListBuilder final : public SequencedBehaviour
{
    SCRIPT_CLASS(LevelListBuilder, SequencedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kLevelContainerPath = "Levels";

    void Ctor();
    // Step 1: the sequencer registration with the catalogue's resolution; step 2 waits for the frame's end.
    Ref<System::Object> OnInitialize() override;
    // One end-of-frame wait, then CollectEntries and BuildItems.
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;
    // Appends every (group, item) pair of the catalogue, in order, to entries (kept from earlier runs).
    void CollectEntries();
    // All its work in its first step: the new levels' clones, in one initialisation batch that is closed
    // also when a step fails (the error then goes on; what was made before it stays).
    Ref<System::Collections::IEnumerator> BuildItems();
    // The item is a level and not built.
    bool IsNewLevel(Ref<LevelListPair> pair);

    Ref<QuarnEngine::GameObject> groupHeaderPrefab;
    Ref<QuarnEngine::Transform> groupHeaderParent;
    Ref<QuarnEngine::GameObject> groupTabPrefab;
    Ref<QuarnEngine::Transform> groupTabParent;
    Ref<QuarnEngine::GameObject> levelItemPrefab;
    Ref<System::Collections::Generic::List<LevelListPair>> entries;
    Ref<System::Collections::Generic::Dictionary<LevelGroup, QuarnEngine::GameObject>> groupHeaders;
    Ref<System::Collections::Generic::Dictionary<CatalogEntry, QuarnEngine::GameObject>> levelItems;
    Ref<LevelCatalog> catalogue;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN void BuildLevel(const Ref<LevelGroup>& group, const Ref<CatalogEntry>& level);
};
} // namespace Brenvik
