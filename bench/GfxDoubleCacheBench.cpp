// A lock-free hit in GfxDoubleCache (1,000 56-byte keys, the size of a pipeline key) against a
// find in sparsehash's dense_hash_map holding the same keys with the same hash (XXH32 of the key's
// bytes) and byte-wise equality. Goal: the cache's hit at most 1.3 times the dense table's find.
// Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 or more. Both
// tables are checked once before timing to answer every key with its own value, and each benchmark's
// sum of the values it found after its timing; a difference fails the run.
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Serialize/GfxDoubleCache.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>
#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kKeys = 1000;

struct Key
{
    uint32_t words[14];
};
using Markers = GfxDoubleCacheDefaultEmptyDeletedGenerator<Key>;
using Cache = GfxDoubleCache<Key, uint64_t>;
using Dense = google::dense_hash_map<Key, uint64_t, GfxGenericHash, MemCmpEqualTo>;

std::vector<Key> MakeKeys()
{
    std::vector<Key> keys(kKeys);
    for (uint32_t k = 0; k < kKeys; ++k)
    {
        std::memset(&keys[k], 0, sizeof(Key));
        for (uint32_t i = 0; i < 14; ++i)
            keys[k].words[i] = k * 2654435761u + i * 40503u;
    }
    return keys;
}

struct Tables
{
    std::vector<Key> keys = MakeKeys();
    Cache cache{kMemDefault, true};
    Dense dense;

    Tables()
    {
        dense.set_empty_key(Markers::EmptyKey());
        dense.set_deleted_key(Markers::DeletedKey());
        for (uint32_t k = 0; k < kKeys; ++k)
        {
            cache.Get(keys[k], [k](const Key&) { return uint64_t(k) + 1; });
            dense[keys[k]] = uint64_t(k) + 1;
        }
    }
    ~Tables() { cache.Cleanup(); }
};

Tables& GetTables()
{
    static Tables tables;
    return tables;
}

// After the timing: every pass over the keys found every key's own value (1 to kKeys).
void CheckSum(const benchmark::State& state, uint64_t sum, const char* what)
{
    CheckResult(sum == static_cast<uint64_t>(state.iterations()) * (uint64_t(kKeys) * (kKeys + 1) / 2), what);
}

void BM_GfxDoubleCacheHit(benchmark::State& state)
{
    Tables& tables = GetTables();
    uint64_t sum = 0;
    for (auto _ : state)
    {
        for (const Key& key : tables.keys)
            sum += tables.cache.Find(key, 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
    CheckSum(state, sum, "the cache missed a key or answered another key's value");
}
BENCHMARK(BM_GfxDoubleCacheHit);

void BM_DenseHashMapFind(benchmark::State& state)
{
    Tables& tables = GetTables();
    uint64_t sum = 0;
    for (auto _ : state)
    {
        for (const Key& key : tables.keys)
        {
            const auto it = tables.dense.find(key);
            sum += it != tables.dense.end() ? it->second : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
    CheckSum(state, sum, "the dense table missed a key or answered another key's value");
}
BENCHMARK(BM_DenseHashMapFind);

bool TablesAgree()
{
    Tables& tables = GetTables();
    for (uint32_t k = 0; k < kKeys; ++k)
    {
        const auto it = tables.dense.find(tables.keys[k]);
        if (it == tables.dense.end() || it->second != k + 1 || tables.cache.Find(tables.keys[k], 0) != k + 1)
            return false;
    }
    return tables.cache.GetBucketCount() == tables.dense.bucket_count();
}
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    CheckResult(TablesAgree(), "the cache and the dense table disagree on the keys");
    return RunBenchmarksOrGoals(argc, argv, {{"BM_GfxDoubleCacheHit", "BM_DenseHashMapFind", 1.3}});
}
