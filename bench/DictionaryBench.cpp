// Dictionary<int, Random> (entries in place in managed arrays, traced) against std::unordered_map<int,
// Ref<Random>> holding the same counted references: adding 10,000 keys to an empty container, looking
// each up (handing out a counted reference, as script code's TryGetValue does), and removing each. Goal:
// the dictionary within 2x of the standard map. Run with repetitions interleaved at random and read the
// medians (main adds those flags when none are given); items per second count keys.
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/Random.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace DictionaryBench
{
using ScriptRuntime::Ref;
using Table = System::Collections::Generic::Dictionary<int32_t, System::Random>;
using StdTable = std::unordered_map<int32_t, Ref<System::Random>>;
// The number of adds, lookups or removals in one iteration; each benchmark also uses it for its
// expected total and its item count.
constexpr int32_t kKeyCount = 10000;

// The two vectors run in parallel: keys[i] is stored with values[i]. Every benchmark inserts,
// looks up and removes in this same order, so both containers see the same sequence.
struct Data
{
    std::vector<int32_t> keys; // distinct, in no order
    // Holds a reference to every value for the whole run, so dropping a table or removing a key
    // lowers a count but never destroys a Random.
    std::vector<Ref<System::Random>> values;
};

const Data& GetData()
{
    // Built on the first call and never deleted, so no script object is released during static
    // destruction. Each benchmark calls GetData before its timed loop, which keeps the building
    // out of the timing.
    static const Data* const s_Data = []
    {
        Data* data = new Data();
        for (int32_t i = 0; i < kKeyCount; ++i)
        {
            // The multiplier is odd, so the low 31 bits of the product differ for every i, and the
            // mask makes them non-negative: 1 gives 506952113, 2 gives 1013904226, 5 wraps round
            // to 387276917. The multiplication is unsigned because a signed one would overflow.
            data->keys.push_back(static_cast<int32_t>((static_cast<uint32_t>(i) * 2654435761u) & 0x7FFFFFFF));
            data->values.push_back(ScriptRuntime::New<System::Random>(i));
        }
        return data;
    }();
    return *s_Data;
}

Ref<Table> FilledTable(const Data& data)
{
    // No capacity is passed, so whatever growing the table needs on its way to 10,000 entries is
    // part of the time in BM_DictionaryAdd.
    Ref<Table> table = ScriptRuntime::New<Table>();
    for (int32_t i = 0; i < kKeyCount; ++i)
        table->Add(data.keys[i], data.values[i]);
    return table;
}

StdTable FilledStdTable(const Data& data)
{
    // No reserve here either: rehashing while the map grows counts as part of adding, as it does
    // for the peer.
    StdTable table;
    for (int32_t i = 0; i < kKeyCount; ++i)
        table.emplace(data.keys[i], data.values[i]);
    return table;
}

// Every key went in (or was found, or came out) once an iteration.
void CheckEveryKey(const benchmark::State& state, int64_t count, const char* what)
{
    // The product is taken in 64 bits. Three iterations, for example, must have counted exactly
    // 30,000 keys; a single miss in any iteration makes the totals differ.
    CheckResult(count == static_cast<int64_t>(state.iterations()) * kKeyCount, what);
}

void BM_DictionaryAdd(benchmark::State& state)
{
    const Data& data = GetData();
    int64_t added = 0;
    for (auto _ : state)
    {
        // Creating the table and adding all the keys are timed; reading the count and releasing
        // the table are not.
        Ref<Table> table = FilledTable(data);
        benchmark::DoNotOptimize(table.GetObject());
        state.PauseTiming();
        added += table->get_Count();
        // The reference is dropped and the deferred releases drained while the clock stands, after
        // the count is read. Left to the end of the scope, the release would fall after
        // ResumeTiming and be charged to adding.
        table = nullptr;
        ScriptRuntime::DrainDeferredReleases();
        state.ResumeTiming();
    }
    CheckEveryKey(state, added, "the table does not hold every key added");
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

void BM_UnorderedMapAdd(benchmark::State& state)
{
    const Data& data = GetData();
    int64_t added = 0;
    for (auto _ : state)
    {
        // On the heap so that the map can be destroyed at a chosen point, inside the pause; a
        // local would be destroyed after ResumeTiming.
        StdTable* table = new StdTable(FilledStdTable(data));
        benchmark::DoNotOptimize(table);
        state.PauseTiming();
        added += static_cast<int64_t>(table->size());
        delete table;
        state.ResumeTiming();
    }
    CheckEveryKey(state, added, "the map does not hold every key added");
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

void BM_DictionaryLookup(benchmark::State& state)
{
    const Data& data = GetData();
    // Filled once, before the loop; lookups leave the contents alone, so all iterations share it.
    Ref<Table> table = FilledTable(data);
    int64_t found = 0;
    for (auto _ : state)
        for (int32_t key : data.keys)
        {
            // Made anew for each key, so taking the counted reference and giving it back are both
            // part of a lookup's time.
            Ref<System::Random> value;
            found += table->TryGetValue(key, ScriptRuntime::Out(value)) ? 1 : 0;
            benchmark::DoNotOptimize(value.GetObject());
        }
    CheckEveryKey(state, found, "a lookup missed a key the table holds");
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

void BM_UnorderedMapLookup(benchmark::State& state)
{
    const Data& data = GetData();
    StdTable table = FilledStdTable(data);
    int64_t hits = 0;
    for (auto _ : state)
        for (int32_t key : data.keys)
        {
            auto found = table.find(key);
            // Copying the Ref out raises its count, which matches what TryGetValue hands out. A
            // missing key gives a null Ref and so no hit; the stored values are never null, so
            // null can only mean a miss.
            Ref<System::Random> value = found != table.end() ? found->second : Ref<System::Random>();
            hits += value.IsNull() ? 0 : 1;
            benchmark::DoNotOptimize(value.GetObject());
        }
    CheckEveryKey(state, hits, "a lookup missed a key the map holds");
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

void BM_DictionaryRemove(benchmark::State& state)
{
    const Data& data = GetData();
    int64_t removed = 0;
    int64_t left = 0;
    for (auto _ : state)
    {
        // Removal empties the table, so each iteration needs a full one, filled with the clock
        // stopped.
        state.PauseTiming();
        Ref<Table> table = FilledTable(data);
        state.ResumeTiming();
        for (int32_t key : data.keys)
            removed += table->Remove(key) ? 1 : 0;
        state.PauseTiming();
        // Summed over all iterations and checked once after the loop: it stays 0 only if every
        // table ended up empty.
        left += table->get_Count();
        table = nullptr;
        ScriptRuntime::DrainDeferredReleases();
        state.ResumeTiming();
    }
    CheckEveryKey(state, removed, "a removal missed a key the table held");
    CheckResult(left == 0, "the table kept keys after every key was removed");
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

void BM_UnorderedMapRemove(benchmark::State& state)
{
    const Data& data = GetData();
    int64_t removed = 0;
    int64_t left = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        StdTable table = FilledStdTable(data);
        state.ResumeTiming();
        for (int32_t key : data.keys)
            removed += static_cast<int64_t>(table.erase(key));
        // Erasing by key returns the number of entries removed, 0 or 1 in this map, so the sum
        // counts the keys that were found.
        state.PauseTiming();
        left += static_cast<int64_t>(table.size());
        // Assigning an empty map frees the old one's storage inside the pause; only an empty map
        // is left to destroy once timing resumes.
        table = StdTable();
        state.ResumeTiming();
    }
    CheckEveryKey(state, removed, "a removal missed a key the map held");
    CheckResult(left == 0, "the map kept keys after every key was removed");
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}
} // namespace DictionaryBench

// Registered outside the namespace, so the names carry the DictionaryBench:: prefix. The goals in
// main must spell them the same way to match.
BENCHMARK(DictionaryBench::BM_DictionaryAdd)->Unit(benchmark::kMicrosecond);
BENCHMARK(DictionaryBench::BM_UnorderedMapAdd)->Unit(benchmark::kMicrosecond);
BENCHMARK(DictionaryBench::BM_DictionaryLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(DictionaryBench::BM_UnorderedMapLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(DictionaryBench::BM_DictionaryRemove)->Unit(benchmark::kMicrosecond);
BENCHMARK(DictionaryBench::BM_UnorderedMapRemove)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Must come before any benchmark runs, because the first call of GetData creates script
    // objects.
    ScriptRuntime::Initialize();
    // Each goal names the measured benchmark, then its peer, then the highest allowed ratio of
    // their times.
    return RunBenchmarksOrGoals(
        argc, argv,
        {{"DictionaryBench::BM_DictionaryAdd", "DictionaryBench::BM_UnorderedMapAdd", 2.0},
         {"DictionaryBench::BM_DictionaryLookup", "DictionaryBench::BM_UnorderedMapLookup", 2.0},
         {"DictionaryBench::BM_DictionaryRemove", "DictionaryBench::BM_UnorderedMapRemove", 2.0}},
        15);
}
