// The level catalogue's build beside its peer in one binary (what each side builds: at
// BM_BuildCatalogue). Goals: under 5 ms and at most 3 times the peer. BM_BuildCatalogueCollected
// also times the collector's share of freeing earlier builds. `--check-goals` times both sides
// interleaved and exits 1 when a goal is missed. `LevelCatalogBench --count N` runs N builds of each
// side outside Google Benchmark, for callgrind (toggle-collect SubjectBuild, PeerBuild).
#include "Game/LevelCatalog/Descriptors/LevelDescriptor.h"
#include "Game/LevelCatalog/Descriptors/SideDescriptor.h"
#include "Game/LevelCatalog/LevelCatalog.h"
#include "StandIns/ScriptRuntime/GarbageCollector.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace LevelCatalogBench
{
using ScriptRuntime::Ref;
constexpr int kDescriptors = 1000;
constexpr int kGroups = 100;

struct PlainDescriptor
{
    std::string id;
    std::string source;
    std::string key;
    std::vector<std::string> prerequisites;
    int kind = 0;
    bool side = false;
};

// Group g's descriptors are spread over the list so that keys come back; prerequisites name earlier and
// later descriptors.
std::vector<PlainDescriptor> MakeDescriptors()
{
    std::mt19937 random(59);
    std::vector<PlainDescriptor> list(kDescriptors);
    for (int i = 0; i < kDescriptors; ++i)
    {
        PlainDescriptor& d = list[i];
        d.id = "level-" + std::to_string(i);
        d.source = "levels/" + d.id;
        d.key = "group-" + std::to_string((i * 7) % kGroups);
        d.side = i % 10 == 9;
        d.kind = static_cast<int>(random() % 2);
        const int count = static_cast<int>(random() % 4);
        for (int p = 0; p < count; ++p)
            d.prerequisites.push_back("level-" + std::to_string(static_cast<int>(random() % kDescriptors)));
    }
    return list;
}

// The peer: the same groups, numbers and links as plain objects.
struct PeerGroup;
struct PeerEntry
{
    std::string id;
    std::string source;
    PeerGroup* group = nullptr;
    std::vector<PeerEntry*> prerequisites;
    int sequence = 0;
    int kind = 0;
    bool side = false;
    std::string numberText;
};
struct PeerGroup
{
    int section = 0;
    int number = 0;
    std::string key;
    std::vector<PeerEntry*> entries;
};
struct PeerCatalogue
{
    std::vector<std::unique_ptr<PeerGroup>> groups;
    std::vector<std::unique_ptr<PeerEntry>> entries;
};

std::string NumberText(const char* format, int number)
{
    char text[16];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

__attribute__((noinline)) void PeerBuild(const std::vector<PlainDescriptor>& list, PeerCatalogue& catalogue)
{
    catalogue.groups.clear();
    catalogue.entries.clear();
    std::vector<std::vector<int>> members;
    std::unordered_map<std::string, size_t> keyIndex;
    std::vector<const std::string*> keys;
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
    {
        const auto [found, added] = keyIndex.try_emplace(list[i].key, keys.size());
        if (added)
        {
            keys.push_back(&found->first);
            members.emplace_back();
        }
        members[found->second].push_back(i);
    }
    std::unordered_map<std::string, std::vector<int>> built;
    std::vector<int> matches;
    int counters[2] = {1, 1};
    int sequence = 1;
    int sideNumber = 1;
    for (size_t g = 0; g < keys.size(); ++g)
    {
        auto group = std::make_unique<PeerGroup>();
        group->number = static_cast<int>(g) + 1;
        group->key = *keys[g];
        group->section = group->key == "bonus-east" ? 1 : 0;
        int position = 0;
        for (const int d : members[g])
        {
            const PlainDescriptor& descriptor = list[d];
            matches.clear();
            for (const std::string& id : descriptor.prerequisites)
                if (const auto found = built.find(id); found != built.end())
                    matches.insert(matches.end(), found->second.begin(), found->second.end());
            std::sort(matches.begin(), matches.end());
            matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
            auto entry = std::make_unique<PeerEntry>();
            entry->id = descriptor.id;
            entry->source = descriptor.source;
            entry->group = group.get();
            for (const int match : matches)
                entry->prerequisites.push_back(catalogue.entries[match].get());
            entry->sequence = sequence + position;
            entry->side = descriptor.side;
            entry->kind = descriptor.kind;
            entry->numberText = descriptor.side ? NumberText("%d", sideNumber++) : NumberText("%02d", counters[descriptor.kind]++);
            built[entry->id].push_back(static_cast<int>(catalogue.entries.size()));
            group->entries.push_back(entry.get());
            catalogue.entries.push_back(std::move(entry));
            ++position;
        }
        sequence += position;
        catalogue.groups.push_back(std::move(group));
    }
}

struct Scene
{
    std::vector<PlainDescriptor> plain;
    Ref<Brenvik::LevelCatalog> catalog;
    PeerCatalogue peer;
};

Scene& GetScene()
{
    static Scene* s_Scene = [] {
        GameBenchEngine::Start();
        Scene* scene = new Scene();
        scene->plain = MakeDescriptors();
        Ref<QuarnEngine::GameObject> object = GameBenchEngine::MakeObject("catalogue");
        Ref<Brenvik::LevelList> list = object->AddComponent<Brenvik::LevelList>();
        for (const PlainDescriptor& d : scene->plain)
        {
            Ref<System::Collections::Generic::List<System::String>> ids = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
            for (const std::string& id : d.prerequisites)
                ids->Add(System::String::FromUtf8(id));
            const auto text = [](const std::string& value) { return System::String::FromUtf8(value); };
            if (d.side)
                list->Add(ScriptRuntime::New<Brenvik::SideDescriptor>(text(d.id), text(d.source), text(d.key), ids));
            else
                list->Add(ScriptRuntime::New<Brenvik::LevelDescriptor>(text(d.id), text(d.source), text(d.key), ids, d.kind));
        }
        scene->catalog = object->AddComponent<Brenvik::LevelCatalog>();
        scene->catalog->levelList = list;
        return scene;
    }();
    return *s_Scene;
}

__attribute__((noinline)) void SubjectBuild(Scene& scene)
{
    scene.catalog->BuildCatalogue();
}

// Checks once that both sides built the same numbers and links.
// Whether the catalogue and the peer, as last built, hold the same entries and groups.
bool SameBuilds(Scene& scene)
{
    if (scene.catalog->allEntries->Count() != static_cast<int32_t>(scene.peer.entries.size()) ||
        scene.catalog->groups->Count() != static_cast<int32_t>(scene.peer.groups.size()))
        return false;
    for (int32_t i = 0; i < scene.catalog->allEntries->Count(); ++i)
    {
        Ref<Brenvik::CatalogEntry> entry = (*scene.catalog->allEntries)[i];
        const PeerEntry& peer = *scene.peer.entries[i];
        Ref<Brenvik::IUnlockableEntry> unlockable = ScriptRuntime::As<Brenvik::IUnlockableEntry>(entry.Get());
        if (entry->id->ToUtf8() != peer.id || entry->numberText->ToUtf8() != peer.numberText ||
            unlockable->get_Prerequisites()->Count() != static_cast<int32_t>(peer.prerequisites.size()))
            return false;
    }
    return true;
}

bool SameCatalogues(Scene& scene)
{
    SubjectBuild(scene);
    PeerBuild(scene.plain, scene.peer);
    return SameBuilds(scene);
}

// Builds leave cycles between groups and entries that the collector frees every 64 builds, outside the
// timing unless timed (the subject's share of the collection; the peer frees its last build inside).
template <class Build> void Run(benchmark::State& state, Build build, bool timeCollection = false)
{
    int built = 0;
    for (auto _ : state)
    {
        build();
        if (++built % 64 == 0)
        {
            if (!timeCollection)
                state.PauseTiming();
            ScriptRuntime::CollectGarbage();
            if (!timeCollection)
                state.ResumeTiming();
        }
    }
}

// 1,000 descriptors (level descriptors of both kinds and every tenth a side descriptor, in 100 groups
// of 10 under keys that come back later in the list, with up to three prerequisite ids each, some
// naming later descriptors) built into groups and entries by the catalogue, against a plain C++
// build of the same groups, numbers (sequence, kind and side numbers with their texts) and
// prerequisite links over std containers. The catalogue has no tracker here, so the build's recount
// does nothing (it only reports to the tracker).
void BM_BuildCatalogue(benchmark::State& state)
{
    Scene& scene = GetScene();
    Run(state, [&] { SubjectBuild(scene); });
    state.counters["entries"] = scene.catalog->allEntries->Count();
    PeerBuild(scene.plain, scene.peer);
    CheckResult(SameBuilds(scene), "the catalogue built differs from the peer's");
}

void BM_BuildCatalogueCollected(benchmark::State& state)
{
    Scene& scene = GetScene();
    Run(state, [&] { SubjectBuild(scene); }, true);
    PeerBuild(scene.plain, scene.peer);
    CheckResult(SameBuilds(scene), "the catalogue built differs from the peer's");
}

void BM_BuildCataloguePeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    Run(state, [&] { PeerBuild(scene.plain, scene.peer); });
    state.counters["entries"] = static_cast<double>(scene.peer.entries.size());
    SubjectBuild(scene);
    CheckResult(SameBuilds(scene), "the peer's build differs from the catalogue");
}

BENCHMARK(BM_BuildCatalogue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildCatalogueCollected)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildCataloguePeer)->Unit(benchmark::kMicrosecond);

// The goals as an exit status: 0 when a build takes under 5 ms and at most 3 times the peer's, 1
// otherwise (or when the two sides differ). Interleaves the sides, after a warm-up, collecting between
// rounds outside the timing as BM_BuildCatalogue does, and prints the figures.
int CheckGoals()
{
    Scene& scene = GetScene();
    CheckResult(SameCatalogues(scene), "the catalogue and its peer differ");
    const auto collect = [] { ScriptRuntime::CollectGarbage(); };
    const bool met =
        MeetsPairGoals({{"BuildCatalogue / the plain build", 3.0,
                         [&] { return MedianMicroseconds([&] { SubjectBuild(scene); }, 16, collect); },
                         [&] { return MedianMicroseconds([&] { PeerBuild(scene.plain, scene.peer); }, 16); }, 5000.0}},
                       kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace LevelCatalogBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return LevelCatalogBench::CheckGoals();
    if (argc == 3 && std::strcmp(argv[1], "--count") == 0)
    {
        LevelCatalogBench::Scene& scene = LevelCatalogBench::GetScene();
        const int runs = std::atoi(argv[2]);
        for (int i = 0; i < runs; ++i)
        {
            LevelCatalogBench::SubjectBuild(scene);
            LevelCatalogBench::PeerBuild(scene.plain, scene.peer);
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
