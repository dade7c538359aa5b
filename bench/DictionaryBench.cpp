// Dictionary<int, Random> (entries in place in managed arrays, traced) against std::unordered_map<int,
// Ref<Random>> holding the same counted references: adding 10,000 keys to an empty container, looking
// each up (handing out a counted reference, as script code's TryGetValue does), and removing each. Goal:
// the dictionary within 2x of the standard map. Run with repetitions interleaved at random and read the
// medians (main adds those flags when none are given); items per second count keys.
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/Random.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "bench/InterleavedRepetitions.h"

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
constexpr int32_t kKeyCount = 10000;

struct Data
{
    std::vector<int32_t> keys; // distinct, in no order
    std::vector<Ref<System::Random>> values;
};

const Data& GetData()
{
    static const Data* const s_Data = []
    {
        Data* data = new Data();
        for (int32_t i = 0; i < kKeyCount; ++i)
        {
            data->keys.push_back(static_cast<int32_t>((static_cast<uint32_t>(i) * 2654435761u) & 0x7FFFFFFF));
            data->values.push_back(ScriptRuntime::New<System::Random>(i));
        }
        return data;
    }();
    return *s_Data;
}

Ref<Table> FilledTable(const Data& data)
{
    Ref<Table> table = ScriptRuntime::New<Table>();
    for (int32_t i = 0; i < kKeyCount; ++i)
        table->Add(data.keys[i], data.values[i]);
    return table;
}

StdTable FilledStdTable(const Data& data)
{
    StdTable table;
    for (int32_t i = 0; i < kKeyCount; ++i)
        table.emplace(data.keys[i], data.values[i]);
    return table;
}

void BM_DictionaryAdd(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state)
    {
        Ref<Table> table = FilledTable(data);
        benchmark::DoNotOptimize(table.GetObject());
        state.PauseTiming();
        table = nullptr;
        ScriptRuntime::DrainDeferredReleases();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

void BM_UnorderedMapAdd(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state)
    {
        StdTable* table = new StdTable(FilledStdTable(data));
        benchmark::DoNotOptimize(table);
        state.PauseTiming();
        delete table;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

void BM_DictionaryLookup(benchmark::State& state)
{
    const Data& data = GetData();
    Ref<Table> table = FilledTable(data);
    for (auto _ : state)
        for (int32_t key : data.keys)
        {
            Ref<System::Random> value;
            table->TryGetValue(key, ScriptRuntime::Out(value));
            benchmark::DoNotOptimize(value.GetObject());
        }
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

void BM_UnorderedMapLookup(benchmark::State& state)
{
    const Data& data = GetData();
    StdTable table = FilledStdTable(data);
    for (auto _ : state)
        for (int32_t key : data.keys)
        {
            auto found = table.find(key);
            Ref<System::Random> value = found != table.end() ? found->second : Ref<System::Random>();
            benchmark::DoNotOptimize(value.GetObject());
        }
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

void BM_DictionaryRemove(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state)
    {
        state.PauseTiming();
        Ref<Table> table = FilledTable(data);
        state.ResumeTiming();
        for (int32_t key : data.keys)
            benchmark::DoNotOptimize(table->Remove(key));
        state.PauseTiming();
        table = nullptr;
        ScriptRuntime::DrainDeferredReleases();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

void BM_UnorderedMapRemove(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state)
    {
        state.PauseTiming();
        StdTable table = FilledStdTable(data);
        state.ResumeTiming();
        for (int32_t key : data.keys)
            benchmark::DoNotOptimize(table.erase(key));
        state.PauseTiming();
        table = StdTable();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}
} // namespace DictionaryBench

BENCHMARK(DictionaryBench::BM_DictionaryAdd)->Unit(benchmark::kMicrosecond);
BENCHMARK(DictionaryBench::BM_UnorderedMapAdd)->Unit(benchmark::kMicrosecond);
BENCHMARK(DictionaryBench::BM_DictionaryLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(DictionaryBench::BM_UnorderedMapLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(DictionaryBench::BM_DictionaryRemove)->Unit(benchmark::kMicrosecond);
BENCHMARK(DictionaryBench::BM_UnorderedMapRemove)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    ScriptRuntime::Initialize();
    return RunInterleavedRepetitions(argc, argv, 15);
}
