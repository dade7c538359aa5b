// The object registry with 1,000,000 live objects: creating, looking up by instance ID and
// destroying them, and the same ID look-ups in a bare std::unordered_map for comparison. Goal:
// the registry look-up (the path every PPtr takes) within 1.2x of the bare map.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace ObjectRegistryBench
{
constexpr size_t kObjectCount = 1000000;

class BenchObject : public EditorExtension
{
    QUARN_DECLARE_OBJECT(BenchObject, EditorExtension)
public:
    BenchObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};
QUARN_IMPLEMENT_OBJECT(BenchObject, 900100, "", TypeFlags::None)

// One population shared by the look-up benchmarks: the live objects, their IDs in a shuffled order
// (look-ups in real frames do not walk IDs in creation order) and the bare map over the same IDs.
struct Population
{
    std::vector<Object*> objects;
    std::vector<int32_t> shuffledIDs;
    std::unordered_map<int32_t, Object*> bareMap;

    void Create()
    {
        objects.reserve(kObjectCount);
        for (size_t i = 0; i < kObjectCount; ++i)
            objects.push_back(Object::Produce<BenchObject>());
        shuffledIDs.reserve(kObjectCount);
        for (Object* object : objects)
            shuffledIDs.push_back(object->GetInstanceID());
        std::shuffle(shuffledIDs.begin(), shuffledIDs.end(), std::mt19937(12345));
        bareMap.reserve(kObjectCount);
        for (Object* object : objects)
            bareMap.emplace(object->GetInstanceID(), object);
    }
    void Destroy()
    {
        for (Object* object : objects)
            DestroySingleObject(object);
        objects.clear();
        shuffledIDs.clear();
        bareMap.clear();
    }
};
Population s_Population;

void BM_CreateLookUpDestroy(benchmark::State& state)
{
    std::vector<Object*> objects(kObjectCount);
    std::vector<int32_t> ids(kObjectCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kObjectCount; ++i)
        {
            objects[i] = Object::Produce<BenchObject>();
            ids[i] = objects[i]->GetInstanceID();
        }
        for (int32_t id : ids)
            benchmark::DoNotOptimize(InstanceIDToObject(id));
        for (Object* object : objects)
            DestroySingleObject(object);
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_CreateLookUpDestroy)->Unit(benchmark::kMillisecond);

void BM_RegistryLookUp(benchmark::State& state)
{
    const std::vector<int32_t>& ids = s_Population.shuffledIDs;
    for (auto _ : state)
    {
        for (int32_t id : ids)
            benchmark::DoNotOptimize(InstanceIDToObject(id));
    }
    state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(BM_RegistryLookUp)->Unit(benchmark::kMillisecond);

void BM_PPtrResolve(benchmark::State& state)
{
    const std::vector<int32_t>& ids = s_Population.shuffledIDs;
    for (auto _ : state)
    {
        for (int32_t id : ids)
            benchmark::DoNotOptimize(PPtr<BenchObject>(id).Resolve());
    }
    state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(BM_PPtrResolve)->Unit(benchmark::kMillisecond);

void BM_BareUnorderedMapLookUp(benchmark::State& state)
{
    const std::vector<int32_t>& ids = s_Population.shuffledIDs;
    const std::unordered_map<int32_t, Object*>& map = s_Population.bareMap;
    for (auto _ : state)
    {
        for (int32_t id : ids)
        {
            auto found = map.find(id);
            benchmark::DoNotOptimize(found != map.end() ? found->second : nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(BM_BareUnorderedMapLookUp)->Unit(benchmark::kMillisecond);

// The bare map plus the class check PPtr<T> makes on the object it found: the check reads the
// object's own flag word, so it pays the object's cache miss that the bare look-up never takes.
void BM_BareUnorderedMapLookUpAndTypeCheck(benchmark::State& state)
{
    const std::vector<int32_t>& ids = s_Population.shuffledIDs;
    const std::unordered_map<int32_t, Object*>& map = s_Population.bareMap;
    for (auto _ : state)
    {
        for (int32_t id : ids)
        {
            auto found = map.find(id);
            benchmark::DoNotOptimize(found != map.end() ? DynamicObjectCast<BenchObject>(found->second) : nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(BM_BareUnorderedMapLookUpAndTypeCheck)->Unit(benchmark::kMillisecond);
} // namespace ObjectRegistryBench

int main(int argc, char** argv)
{
    StartupOptions options;
    options.registerExtraClasses = [] { ObjectRegistryBench::BenchObject::RegisterClass("Bench"); };
    RunStartup(StartupStage::ObjectModel, options);

    benchmark::Initialize(&argc, argv);
    ObjectRegistryBench::s_Population.Create();
    benchmark::RunSpecifiedBenchmarks();
    ObjectRegistryBench::s_Population.Destroy();
    return 0;
}
