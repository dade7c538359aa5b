// Unloading unused assets among 100,000 live objects, half of them unreachable: 50,000 persistent
// assets in a chain from one never-unload root, and 50,000 persistent assets nothing references
// (made again, untimed, before each run). The phase times of the collection's log line are reported
// as counters (milliseconds, averaged over the runs of a repetition). The deletion thread runs.
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/BatchDeleteObjects.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace UnloadUnusedAssetsBench
{
// Measures garbage collection over a fixed object graph. main registers the asset class during
// startup, starts the deletion thread and builds the chain once, before any benchmark runs. Each
// iteration then adds unreferenced assets, collects, and adds the phase times of the last report
// to running sums. The chain outlives every run, so its ids in s_Kept serve both the survival
// check after the loop and the teardown in main.
constexpr int kReachable = 50000;
constexpr int kUnreachable = 50000;

class BenchAsset : public Object
{
    QUARN_DECLARE_OBJECT(BenchAsset, Object)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    BenchAsset(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    PPtr<Object> m_Reference;

protected:
    ~BenchAsset() override = default;
};
QUARN_IMPLEMENT_OBJECT(BenchAsset, 900200, "", TypeFlags::None)
template <class TransferFunction> void BenchAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Reference, "m_Reference");
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(BenchAsset)

BenchAsset* MakeAsset()
{
    BenchAsset* asset = Object::Produce<BenchAsset>();
    asset->SetIsPersistent(true);
    return asset;
}

// Instance ids in chain order, root first. Ids rather than pointers, so a lookup can show that an
// asset is gone without touching its memory.
std::vector<int32_t> s_Kept;

void BuildReachableChain()
{
    BenchAsset* previous = MakeAsset();
    previous->SetHideFlags(32); // never unloaded: the root of the chain
    s_Kept.push_back(previous->GetInstanceID());
    // Starts at 1 because the root already counts: 1 + 49,999 = 50,000. Each asset is referenced
    // only by the one before it, so a single lost link would strand the rest of the chain.
    for (int i = 1; i < kReachable; ++i)
    {
        BenchAsset* next = MakeAsset();
        previous->m_Reference = PPtr<Object>(next->GetInstanceID());
        s_Kept.push_back(next->GetInstanceID());
        previous = next;
    }
}

void BM_UnloadUnusedAssets(benchmark::State& state)
{
    double find = 0, mapping = 0, mark = 0, del = 0, total = 0;
    bool exact = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The previous collection unloaded the last batch; without a new one the second run would
        // find nothing to unload and fail the count below.
        for (int i = 0; i < kUnreachable; ++i)
            MakeAsset();
        state.ResumeTiming();
        GarbageCollectSharedAssets(true, false);
        const UnusedAssetsReport& report = GetLastUnusedAssetsReport();
        // One bad run keeps this false through all later ones.
        exact = exact && report.unloadedCount == kUnreachable;
        find += report.findLiveObjectsMs;
        mapping += report.createObjectMappingMs;
        mark += report.markObjectsMs;
        del += report.deleteObjectsMs;
        total += report.totalMs;
    }
    CheckResult(exact, "a collection did not unload exactly the unreachable half");
    // The count alone can't tell which assets went: 49,999 unreferenced ones plus one from the
    // chain also make 50,000.
    for (int32_t id : s_Kept)
        CheckResult(FindLiveObject(id) != nullptr, "a collection unloaded an asset of the reachable chain");
    const double runs = static_cast<double>(state.iterations());
    state.counters["FindLiveObjects_ms"] = find / runs;
    state.counters["CreateObjectMapping_ms"] = mapping / runs;
    state.counters["MarkObjects_ms"] = mark / runs;
    state.counters["DeleteObjects_ms"] = del / runs;
    state.counters["Total_ms"] = total / runs;
}
BENCHMARK(BM_UnloadUnusedAssets)->Unit(benchmark::kMillisecond);
} // namespace UnloadUnusedAssetsBench

int main(int argc, char** argv)
{
    StartupOptions options;
    options.registerExtraClasses = [] { UnloadUnusedAssetsBench::BenchAsset::RegisterClass("Bench"); };
    RunStartup(StartupStage::ObjectModel, options);
    StartBatchDeleteThread();
    UnloadUnusedAssetsBench::BuildReachableChain();

    // The result is held so the teardown below runs before returning.
    const int result = RunBenchmarksOrGoals(argc, argv, {{"BM_UnloadUnusedAssets", ""}});
    StopBatchDeleteThread();
    for (int32_t id : UnloadUnusedAssetsBench::s_Kept)
        DestroySingleObject(FindLiveObject(id));
    return result;
}
