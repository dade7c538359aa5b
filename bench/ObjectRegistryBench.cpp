// The object registry with 1,000,000 live objects: creating, looking up by instance ID and
// destroying them, and the same ID look-ups in a bare std::unordered_map for comparison. Goal:
// the registry look-up (the path every PPtr takes) within 1.2x of the bare map with its nodes in
// order (why the node order matters, and the peers that fix it: at NodeSlots). The process pins
// itself to one core (PinToOneCore).
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// The bare map's speed depends on where its nodes lie: a look-up reads the bucket, the node before
// the one sought (the bucket's link points there) and the node itself. Nodes allocated one after
// another in insertion order put those two nodes side by side, one cache miss; scattered nodes make
// it two. Beside the map over operator new (whose node placement depends on the heap's history),
// two peers fix the placement: nodes in one block in insertion order (the fast case) and in
// shuffled slots of one block (the slow case).
//
// Hands out the node-sized blocks of an unordered_map from one block, slot by slot in a given
// order; larger requests (the bucket array) go to operator new. Nothing is freed before the end.
struct NodeSlots
{
    std::vector<uint32_t> order; // slot index of the 1st, 2nd... node allocated
    std::unique_ptr<std::byte[]> block;
    size_t slotSize = 0;
    size_t next = 0;
};

template <class T> struct NodeSlotAllocator
{
    using value_type = T;
    NodeSlots* slots;

    explicit NodeSlotAllocator(NodeSlots* s) : slots(s) {}
    template <class U> NodeSlotAllocator(const NodeSlotAllocator<U>& other) : slots(other.slots) {}

    T* allocate(size_t n)
    {
        if (n != 1 || slots->next == slots->order.size())
            return std::allocator<T>().allocate(n);
        if (slots->block == nullptr)
        {
            slots->slotSize = (sizeof(T) + alignof(T) - 1) / alignof(T) * alignof(T);
            slots->block.reset(new std::byte[slots->slotSize * slots->order.size()]);
        }
        return reinterpret_cast<T*>(slots->block.get() + slots->slotSize * slots->order[slots->next++]);
    }
    void deallocate(T* p, size_t n)
    {
        const std::byte* at = reinterpret_cast<const std::byte*>(p);
        const bool inBlock = slots->block != nullptr && at >= slots->block.get() &&
                             at < slots->block.get() + slots->slotSize * slots->order.size();
        if (!inBlock)
            std::allocator<T>().deallocate(p, n);
    }
    template <class U> bool operator==(const NodeSlotAllocator<U>& other) const { return slots == other.slots; }
};

using SlottedMap = std::unordered_map<int32_t, Object*, std::hash<int32_t>, std::equal_to<int32_t>,
                                      NodeSlotAllocator<std::pair<const int32_t, Object*>>>;

// A bare map over the population whose nodes take the slots in `order`.
struct SlottedPeer
{
    NodeSlots slots;
    std::unique_ptr<SlottedMap> map;

    void Create(const std::vector<Object*>& objects, bool shuffled)
    {
        slots.order.resize(objects.size());
        for (uint32_t i = 0; i < slots.order.size(); ++i)
            slots.order[i] = i;
        if (shuffled)
            std::shuffle(slots.order.begin(), slots.order.end(), std::mt19937(54321));
        map = std::make_unique<SlottedMap>(16, std::hash<int32_t>(), std::equal_to<int32_t>(),
                                           NodeSlotAllocator<std::pair<const int32_t, Object*>>(&slots));
        map->reserve(objects.size());
        for (Object* object : objects)
            map->emplace(object->GetInstanceID(), object);
    }
    void Destroy()
    {
        map.reset();
        slots.block.reset();
    }
};

// One population shared by the look-up benchmarks: the live objects, their IDs in a shuffled order
// (look-ups in real frames do not walk IDs in creation order) and the bare map over the same IDs.
struct Population
{
    std::vector<Object*> objects;
    std::vector<int32_t> shuffledIDs;
    std::unordered_map<int32_t, Object*> bareMap;
    SlottedPeer nodesInOrder;
    SlottedPeer nodesShuffled;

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
        nodesInOrder.Create(objects, false);
        nodesShuffled.Create(objects, true);
    }
    void Destroy()
    {
        for (Object* object : objects)
            DestroySingleObject(object);
        objects.clear();
        shuffledIDs.clear();
        bareMap.clear();
        nodesInOrder.Destroy();
        nodesShuffled.Destroy();
    }
};
Population s_Population;

// Every look-up of every round found its object.
void CheckEveryObjectFound(const benchmark::State& state, int64_t found)
{
    CheckResult(found == static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kObjectCount),
                "a look-up did not find a live object");
}

template <class T> T* Counted(T* object, int64_t& found)
{
    found += object != nullptr ? 1 : 0;
    return object;
}

void BM_CreateLookUpDestroy(benchmark::State& state)
{
    std::vector<Object*> objects(kObjectCount);
    std::vector<int32_t> ids(kObjectCount);
    int64_t found = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kObjectCount; ++i)
        {
            objects[i] = Object::Produce<BenchObject>();
            ids[i] = objects[i]->GetInstanceID();
        }
        for (int32_t id : ids)
            benchmark::DoNotOptimize(Counted(InstanceIDToObject(id), found));
        for (Object* object : objects)
            DestroySingleObject(object);
    }
    CheckEveryObjectFound(state, found);
    CheckResult(InstanceIDToObject(ids.back()) == nullptr, "a destroyed object is still found");
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_CreateLookUpDestroy)->Unit(benchmark::kMillisecond);

void BM_RegistryLookUp(benchmark::State& state)
{
    const std::vector<int32_t>& ids = s_Population.shuffledIDs;
    int64_t found = 0;
    for (auto _ : state)
    {
        for (int32_t id : ids)
            benchmark::DoNotOptimize(Counted(InstanceIDToObject(id), found));
    }
    CheckEveryObjectFound(state, found);
    state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(BM_RegistryLookUp)->Unit(benchmark::kMillisecond);

void BM_PPtrResolve(benchmark::State& state)
{
    const std::vector<int32_t>& ids = s_Population.shuffledIDs;
    int64_t found = 0;
    for (auto _ : state)
    {
        for (int32_t id : ids)
            benchmark::DoNotOptimize(Counted(PPtr<BenchObject>(id).Resolve(), found));
    }
    CheckEveryObjectFound(state, found);
    state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(BM_PPtrResolve)->Unit(benchmark::kMillisecond);

template <class Map> void LookUpAll(benchmark::State& state, const Map& map)
{
    const std::vector<int32_t>& ids = s_Population.shuffledIDs;
    int64_t hits = 0;
    for (auto _ : state)
    {
        for (int32_t id : ids)
        {
            auto found = map.find(id);
            benchmark::DoNotOptimize(Counted(found != map.end() ? found->second : nullptr, hits));
        }
    }
    CheckEveryObjectFound(state, hits);
    state.SetItemsProcessed(state.iterations() * ids.size());
}

void BM_BareUnorderedMapLookUp(benchmark::State& state)
{
    LookUpAll(state, s_Population.bareMap);
}
BENCHMARK(BM_BareUnorderedMapLookUp)->Unit(benchmark::kMillisecond);

void BM_BareUnorderedMapLookUpNodesInOrder(benchmark::State& state)
{
    LookUpAll(state, *s_Population.nodesInOrder.map);
}
BENCHMARK(BM_BareUnorderedMapLookUpNodesInOrder)->Unit(benchmark::kMillisecond);

void BM_BareUnorderedMapLookUpNodesShuffled(benchmark::State& state)
{
    LookUpAll(state, *s_Population.nodesShuffled.map);
}
BENCHMARK(BM_BareUnorderedMapLookUpNodesShuffled)->Unit(benchmark::kMillisecond);

// The bare map plus the class check PPtr<T> makes on the object it found: the check reads the
// object's own flag word, so it pays the object's cache miss that the bare look-up never takes.
void BM_BareUnorderedMapLookUpAndTypeCheck(benchmark::State& state)
{
    const std::vector<int32_t>& ids = s_Population.shuffledIDs;
    const std::unordered_map<int32_t, Object*>& map = s_Population.bareMap;
    int64_t hits = 0;
    for (auto _ : state)
    {
        for (int32_t id : ids)
        {
            auto found = map.find(id);
            benchmark::DoNotOptimize(
                Counted(found != map.end() ? DynamicObjectCast<BenchObject>(found->second) : nullptr, hits));
        }
    }
    CheckEveryObjectFound(state, hits);
    state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(BM_BareUnorderedMapLookUpAndTypeCheck)->Unit(benchmark::kMillisecond);
} // namespace ObjectRegistryBench

int main(int argc, char** argv)
{
    PinToOneCore();
    StartupOptions options;
    options.registerExtraClasses = [] { ObjectRegistryBench::BenchObject::RegisterClass("Bench"); };
    RunStartup(StartupStage::ObjectModel, options);

    ObjectRegistryBench::s_Population.Create();
    const int result =
        RunBenchmarksOrGoals(argc, argv, {{"BM_RegistryLookUp", "BM_BareUnorderedMapLookUpNodesInOrder", 1.2}});
    ObjectRegistryBench::s_Population.Destroy();
    return result;
}
