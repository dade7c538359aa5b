// The level list builder's BuildItems beside its peer in one binary: 500 levels in 25 groups of 20
// built in one initialisation batch (per group a header with its toggle group and level container and
// a tab, per level an item with a toggle below it, each bound to its group or level) against
// Object.Instantiate of the same header, tab and item prefabs under the same parents, outside the
// library (no batch, no bindings). Goal: BuildItems under 16 ms (the whole list in one frame).
// `--check-goals` times both sides by turns, 7 repetitions of 9 rounds, medians, and exits 1 when the
// goal is missed or the two sides built different counts.
#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelGroup.h"
#include "Game/LevelCatalog/LevelGroupView.h"
#include "Game/LevelList/LevelListBuilder.h"
#include "Game/Menus/PlacedObjects/ObjectPairList.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UI/ToggleGroup.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace LevelListBuildBench
{
using QuarnEngine::GameObject;
using QuarnEngine::Transform;
using ScriptRuntime::Ref;
// The catalogue, the peer's loops and SameCounts all use these counts, so a change here resizes
// both sides alike: 25 * 20 gives 500 items.
constexpr int kGroups = 25;
constexpr int kLevelsPerGroup = 20;
// 16 ms in microseconds, the unit MedianMicroseconds measures in.
constexpr double kGoalMicroseconds = 16000.0;

Ref<System::String> Text(const std::string& text)
{
    return System::String::FromUtf8(text);
}

// A null parent leaves the new object at the root of the scene.
Ref<GameObject> Child(const char* name, const Ref<GameObject>& parent)
{
    Ref<GameObject> made = GameBenchEngine::MakeObject(name);
    if (parent)
        made->get_transform()->SetParent(parent->get_transform());
    return made;
}

// Both sides clone the same three prefabs but build under parents of their own, so each can be
// counted and emptied without touching the other.
struct Scene
{
    Ref<Brenvik::LevelCatalog> catalogue;
    Ref<Brenvik::LevelListBuilder> builder;
    Ref<GameObject> headerPrefab;
    Ref<GameObject> tabPrefab;
    Ref<GameObject> itemPrefab;
    Ref<Transform> peerHeaders;
    Ref<Transform> peerTabs;
};

Scene& GetScene()
{
    static Scene* s_Scene = [] {
        GameBenchEngine::Start();
        Scene* scene = new Scene();
        // Prefabs below an inactive holder: they never wake, their clones do.
        Ref<GameObject> prefabs = Child("prefabs", Ref<GameObject>());
        // Switched off before any prefab is put below it, because a component added to an active
        // object would wake at once.
        prefabs->SetActive(false);
        scene->headerPrefab = Child("header", prefabs);
        scene->headerPrefab->AddComponent<Brenvik::LevelGroupView>();
        scene->headerPrefab->AddComponent<Brenvik::ObjectPairList>();
        Child("toggles", scene->headerPrefab)->AddComponent<QuarnEngine::UI::ToggleGroup>();
        // The container is one direct child named with the whole path. PeerBuild and SameCounts
        // look it up by that same constant, so keep the two uses in step.
        Child(Brenvik::LevelListBuilder::kLevelContainerPath, scene->headerPrefab);
        scene->tabPrefab = Child("tab", prefabs);
        scene->tabPrefab->AddComponent<Brenvik::LevelGroupView>();
        scene->itemPrefab = Child("item", prefabs);
        scene->itemPrefab->AddComponent<Brenvik::EntryView>();
        Child("toggle", scene->itemPrefab)->AddComponent<QuarnEngine::UI::Toggle>();

        Ref<GameObject> catalogueObject = Child("catalogue", Ref<GameObject>());
        // Kept inactive so that the catalogue does not wake; its groups are filled in by hand
        // below instead of being built from a level list.
        catalogueObject->SetActive(false);
        scene->catalogue = catalogueObject->AddComponent<Brenvik::LevelCatalog>();
        scene->catalogue->groups = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::LevelGroup>>();
        for (int g = 0; g < kGroups; ++g)
        {
            Ref<Brenvik::LevelGroup> group = ScriptRuntime::New<Brenvik::LevelGroup>(0, g + 1, Text("group-" + std::to_string(g)));
            // Level 4 of group 3 gets the id "level-64" (3 * 20 + 4), then 65, its place in the
            // whole list counted from 1, and 5, its place in the group counted from 1.
            for (int l = 0; l < kLevelsPerGroup; ++l)
                group->entries->Add(Ref<Brenvik::CatalogEntry>(
                    ScriptRuntime::New<Brenvik::LevelEntry>(
                        Text("level-" + std::to_string(g * kLevelsPerGroup + l)), Ref<System::Object>(), Ref<System::Object>(),
                        Ref<System::Collections::Generic::List<Brenvik::CatalogEntry>>(), g * kLevelsPerGroup + l + 1, l + 1, 0)
                        .Get()));
            scene->catalogue->groups->Add(group);
        }
        Ref<GameObject> builderObject = Child("builder", Ref<GameObject>());
        // The builder must not wake by itself; SubjectBuild drives it with direct calls.
        builderObject->SetActive(false);
        scene->builder = builderObject->AddComponent<Brenvik::LevelListBuilder>();
        scene->builder->catalogue = scene->catalogue;
        scene->builder->groupHeaderPrefab = scene->headerPrefab;
        scene->builder->groupTabPrefab = scene->tabPrefab;
        scene->builder->levelItemPrefab = scene->itemPrefab;
        // These parents stand apart from the inactive builder and prefab holder. Below an inactive
        // object the clones would not wake, and that cost would be lost from the timing.
        scene->builder->groupHeaderParent = Child("headers", Ref<GameObject>())->get_transform();
        scene->builder->groupTabParent = Child("tabs", Ref<GameObject>())->get_transform();
        scene->peerHeaders = Child("peer headers", Ref<GameObject>())->get_transform();
        scene->peerTabs = Child("peer tabs", Ref<GameObject>())->get_transform();
        return scene;
    }();
    return *s_Scene;
}

void DestroyChildren(const Ref<Transform>& parent)
{
    // Runs from the last child to the first, because DestroyImmediate removes a child at once and
    // moves the later ones down. With no children the index starts at -1 and the loop is skipped.
    for (int32_t i = parent->get_childCount() - 1; i >= 0; --i)
        QuarnEngine::Object::DestroyImmediate(parent->GetChild(i)->get_gameObject());
}

// The builder as a first activation finds it: nothing built, nothing collected.
void ResetSubject(Scene& scene)
{
    DestroyChildren(scene.builder->groupHeaderParent);
    DestroyChildren(scene.builder->groupTabParent);
    // The lists are emptied before the safe point, as entries left in them would keep the
    // destroyed items' script objects reachable.
    scene.builder->entries->Clear();
    scene.builder->groupHeaders->Clear();
    scene.builder->levelItems->Clear();
    ScriptingReachSafePoint();
}

// The peer keeps no lists, so destroying its objects is enough. The safe point lets the collector
// work here, outside the timing.
void ResetPeer(Scene& scene)
{
    DestroyChildren(scene.peerHeaders);
    DestroyChildren(scene.peerTabs);
    ScriptingReachSafePoint();
}

// CollectEntries comes first, as in a first activation, and its cost is timed with the build.
// BuildItems hands back an enumerator, and the single MoveNext runs it to its first stop;
// SameCounts then expects the whole list to be there.
__attribute__((noinline)) void SubjectBuild(Scene& scene)
{
    scene.builder->CollectEntries();
    Ref<System::Collections::IEnumerator> routine = scene.builder->BuildItems();
    routine->MoveNext();
}

// Makes 25 headers, 25 tabs and 500 items, 550 clones in all, each moved under its parent by a
// separate SetParent.
__attribute__((noinline)) void PeerBuild(Scene& scene)
{
    for (int g = 0; g < kGroups; ++g)
    {
        Ref<GameObject> header = QuarnEngine::Object::Instantiate(scene.headerPrefab);
        header->get_transform()->SetParent(scene.peerHeaders);
        Ref<GameObject> tab = QuarnEngine::Object::Instantiate(scene.tabPrefab);
        tab->get_transform()->SetParent(scene.peerTabs);
        // Looked up once per header, not per item, to keep the searching small beside the cloning.
        Ref<Transform> container = header->get_transform()->Find(Text(Brenvik::LevelListBuilder::kLevelContainerPath));
        for (int l = 0; l < kLevelsPerGroup; ++l)
            QuarnEngine::Object::Instantiate(scene.itemPrefab)->get_transform()->SetParent(container);
    }
}

// Headers, tabs and items: the same counts on both sides.
bool SameCounts(Scene& scene)
{
    // Adds up the children of every header's container, so it counts objects that really hang in
    // the hierarchy; the builder's levelItems list is checked separately below.
    const auto items = [](const Ref<Transform>& headers) {
        int32_t count = 0;
        for (int32_t i = 0; i < headers->get_childCount(); ++i)
            count += headers->GetChild(i)->Find(Text(Brenvik::LevelListBuilder::kLevelContainerPath))->get_childCount();
        return count;
    };
    return scene.builder->groupHeaderParent->get_childCount() == kGroups &&
           scene.peerHeaders->get_childCount() == kGroups && scene.builder->groupTabParent->get_childCount() == kGroups &&
           scene.peerTabs->get_childCount() == kGroups && scene.builder->levelItems->Count() == kGroups * kLevelsPerGroup &&
           items(scene.builder->groupHeaderParent) == kGroups * kLevelsPerGroup &&
           items(scene.peerHeaders) == kGroups * kLevelsPerGroup;
}

// The reset follows each build with the clock stopped, so every build begins under empty parents.
// Without it the objects would pile up from one iteration to the next.
template <class Build, class Reset> void Run(benchmark::State& state, Build build, Reset reset)
{
    for (auto _ : state)
    {
        build();
        state.PauseTiming();
        reset();
        state.ResumeTiming();
    }
}

// Both sides once, outside the timing: the same counts, then nothing left built.
bool BuildBothOnce(Scene& scene)
{
    SubjectBuild(scene);
    PeerBuild(scene);
    // Taken while both builds still stand, since the resets destroy the objects it counts.
    const bool same = SameCounts(scene);
    ResetSubject(scene);
    ResetPeer(scene);
    return same;
}

void BM_BuildItems(benchmark::State& state)
{
    Scene& scene = GetScene();
    Run(state, [&] { SubjectBuild(scene); }, [&] { ResetSubject(scene); });
    // The timed builds have been reset by now, so the check makes a fresh build of each side.
    CheckResult(BuildBothOnce(scene), "the builder and the peer built different counts");
}

void BM_InstantiatePeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    Run(state, [&] { PeerBuild(scene); }, [&] { ResetPeer(scene); });
    CheckResult(BuildBothOnce(scene), "the peer and the builder built different counts");
}

BENCHMARK(BM_BuildItems)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstantiatePeer)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    Scene& scene = GetScene();
    // Besides checking the counts, this gets the first build of each side done before any timing.
    CheckResult(BuildBothOnce(scene), "the builder and its peer built different counts");
    const std::string name = "BuildItems of " + std::to_string(kGroups * kLevelsPerGroup) + " levels in " +
                             std::to_string(kGroups) + " groups / Object.Instantiate of the same prefabs";
    // There is no bound on the ratio to the peer; the limit is the time of BuildItems itself. One
    // build goes with each reset, because a second on top of it would put another 25 headers under
    // the same parents.
    const bool met = MeetsPairGoals(
        {{name, kNoBound,
          [&] { return MedianMicroseconds([&] { SubjectBuild(scene); }, 1, [&] { ResetSubject(scene); }); },
          [&] { return MedianMicroseconds([&] { PeerBuild(scene); }, 1, [&] { ResetPeer(scene); }); },
          kGoalMicroseconds}},
        kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace LevelListBuildBench

int main(int argc, char** argv)
{
    PinToOneCore();
    // Recognised only as the sole argument; any other command line goes on to the interleaved run.
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return LevelListBuildBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
