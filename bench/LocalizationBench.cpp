// A language table against the native floor: loading a 5,000-row tab-separated text (script strings,
// UTF-16, every field a new string) against the same rows split with std::string_view into a
// std::unordered_map<std::string, std::string>, and 100,000 lookups of its keys (Translate, which may
// try three lower-cased candidates) against find on that map. Goals: a load within 5x the floor and under
// 10 ms, a lookup within 3x and under 1 us. `--check-goals` times the sides by turns and answers the goals
// as an exit status; it also prints the script objects allocated per lookup.
#include "Game/Localization/LanguageTable.h"
#include "Game/Localization/LocalizationService.h"
#include "StandIns/ScriptRuntime/GarbageCollector.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace LocalizationBench
{
using Brenvik::LanguageTable;
using ScriptRuntime::Ref;
// This is both the row count of the text and the modulus that wraps lookup indices, so kLookups of
// 100,000 makes 20 full passes over the keys.
constexpr int kRows = 5000;
constexpr int kLookups = 100000;

// The same rows and keys in both string forms, built before any timing starts, so converting UTF-8
// to script strings counts against neither side. scriptKeys[i] is made from keys[i], and both
// lookup loops rely on that shared order.
struct Data
{
    std::string text;
    Ref<System::String> scriptText;
    std::vector<std::string> keys;
    std::vector<Ref<System::String>> scriptKeys;
};

// Builds the data on the first call and returns the same object afterwards. The object is never
// deleted, so references to it stay valid until the process ends.
const Data& GetData()
{
    static const Data* const s_Data = []
    {
        // The engine is started before the first script string or table is made below.
        GameBenchEngine::Start();
        // The lookups take a device with a pointer, as the game's devices have.
        LanguageTable::SetPointerDeviceCheck([] { return true; });
        Data* data = new Data();
        for (int i = 0; i < kRows; ++i)
        {
            const std::string key = "@menu.item" + std::to_string(i);
            // For i = 7 the row is "@menu.item7", a tab, "The text of item 7, as shown" and CR LF.
            // Keys are unique because each holds its index, which lets CheckSides expect exactly
            // kRows entries.
            data->text += key + "\tThe text of item " + std::to_string(i) + ", as shown\r\n";
            data->keys.push_back(key);
        }
        data->scriptText = System::String::FromUtf8(data->text);
        for (const std::string& key : data->keys)
            data->scriptKeys.push_back(System::String::FromUtf8(key));
        return data;
    }();
    return *s_Data;
}

Ref<LanguageTable> SubjectLoad(const Data& data)
{
    Ref<LanguageTable> table = ScriptRuntime::New<LanguageTable>(Ref<Brenvik::LocalizationService>(),
                                                                 SCRIPT_STR("English"), SCRIPT_STR("en"));
    table->Load(data.scriptText);
    return table;
}

using PeerTable = std::unordered_map<std::string, std::string>;
// Walks the text with views into data.text and copies only the key and the value that go into the
// map.
PeerTable PeerLoad(const Data& data)
{
    PeerTable table;
    std::string_view all = data.text;
    while (!all.empty())
    {
        size_t end = all.find('\n');
        std::string_view row = all.substr(0, end);
        // The last row may lack a line feed. Then end is npos, and npos + 1 wraps to 0, so without
        // this test substr would return the whole remainder again and the loop would never finish.
        all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
        if (!row.empty() && row.back() == '\r')
            row.remove_suffix(1);
        // A row without a tab, such as an empty one, has no value and is skipped.
        const size_t tab = row.find('\t');
        if (tab == std::string_view::npos)
            continue;
        const size_t next = row.find('\t', tab + 1);
        // The value ends at a second tab if there is one: in "k\tab\tc" tab is 1 and next is 4,
        // giving 4 - 1 - 1 = 2 characters, "ab". Otherwise the count stays npos and takes the rest
        // of the row. emplace keeps the first value of a repeated key.
        table.emplace(std::string(row.substr(0, tab)), std::string(row.substr(tab + 1, next == std::string_view::npos ? next : next - tab - 1)));
    }
    return table;
}

// Lookups of every key in turn; the summed text lengths.
int64_t SubjectLookups(const Data& data, const Ref<LanguageTable>& table, int count)
{
    // Summing the lengths makes every result count and gives CheckSides a figure to compare.
    int64_t length = 0;
    for (int i = 0; i < count; ++i)
        length += table->Translate(data.scriptKeys[static_cast<size_t>(i % kRows)])->GetLength();
    return length;
}

int64_t PeerLookups(const Data& data, const PeerTable& table, int count)
{
    int64_t length = 0;
    for (int i = 0; i < count; ++i)
    {
        auto found = table.find(data.keys[static_cast<size_t>(i % kRows)]);
        // A missing key adds 0 instead of failing, so it shows up as a smaller sum.
        length += found != table.end() ? static_cast<int64_t>(found->second.size()) : 0;
    }
    return length;
}

// Both sides hold every row and find every key's text (the texts are ASCII: one unit a byte).
void CheckSides(const Data& data)
{
    Ref<LanguageTable> table = SubjectLoad(data);
    PeerTable peer = PeerLoad(data);
    CheckResult(table->get_Entries()->Count() == kRows && peer.size() == kRows, "a side lost rows");
    // With a count of kRows, each key is looked up once on both sides.
    CheckResult(SubjectLookups(data, table, kRows) == PeerLookups(data, peer, kRows), "the sides' texts differ");
}

void BM_LanguageTableLoad(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state)
    {
        Ref<LanguageTable> table = SubjectLoad(data);
        benchmark::DoNotOptimize(table.Get());
        // Dropping the table and collecting it are kept off the clock, so garbage from one pass is
        // not charged to the next load.
        state.PauseTiming();
        table = nullptr;
        ScriptRuntime::CollectGarbage();
        state.ResumeTiming();
    }
    CheckSides(data);
}

void BM_UnorderedMapLoad(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state)
    {
        // The map is destroyed at the end of each pass, inside the timed loop.
        PeerTable table = PeerLoad(data);
        benchmark::DoNotOptimize(table);
    }
    CheckSides(data);
}

void BM_LanguageTableTranslate(benchmark::State& state)
{
    const Data& data = GetData();
    // Loaded once outside the loop, so only the lookups are timed.
    Ref<LanguageTable> table = SubjectLoad(data);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(SubjectLookups(data, table, kLookups));
        state.PauseTiming();
        ScriptRuntime::CollectGarbage();
        state.ResumeTiming();
    }
    // One iteration is kLookups lookups, so the reported item rate is lookups per second.
    state.SetItemsProcessed(state.iterations() * kLookups);
    CheckSides(data);
}

void BM_UnorderedMapFind(benchmark::State& state)
{
    const Data& data = GetData();
    PeerTable table = PeerLoad(data);
    for (auto _ : state)
        benchmark::DoNotOptimize(PeerLookups(data, table, kLookups));
    state.SetItemsProcessed(state.iterations() * kLookups);
    CheckSides(data);
}

BENCHMARK(BM_LanguageTableLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedMapLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LanguageTableTranslate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedMapFind)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    const Data& data = GetData();
    CheckSides(data);
    const auto collect = [] { ScriptRuntime::CollectGarbage(); };
    Ref<LanguageTable> table = SubjectLoad(data);
    const PeerTable peer = PeerLoad(data);
    // Times are in microseconds, so the load limit of 10000.0 is 10 ms. The lookup lambdas divide
    // a whole batch by kLookups: a batch of 50,000 us gives 0.5 us a lookup, against the limit of
    // 1.0.
    const bool met = MeetsPairGoals(
        {{"load of " + std::to_string(kRows) + " rows / the floor", 5.0,
          [&] { return MedianMicroseconds([&] { benchmark::DoNotOptimize(SubjectLoad(data).Get()); }, 4, collect); },
          [&] { return MedianMicroseconds([&] { benchmark::DoNotOptimize(PeerLoad(data)); }, 4); }, 10000.0},
         {"lookup / the floor", 3.0,
          [&]
          {
              return MedianMicroseconds([&] { benchmark::DoNotOptimize(SubjectLookups(data, table, kLookups)); }, 1,
                                        collect) /
                     kLookups;
          },
          [&] {
              return MedianMicroseconds([&] { benchmark::DoNotOptimize(PeerLookups(data, peer, kLookups)); }, 1) /
                     kLookups;
          },
          1.0}},
        kMinimumPairs);
    // The counter's growth over one pass of the keys, divided by kRows: 10,000 new objects would
    // print 2.0. The figure is informative and does not affect the exit status.
    const int64_t before = ScriptRuntime::GetHeapStatistics().allocatedObjects;
    SubjectLookups(data, table, kRows);
    const double allocationsPerLookup =
        static_cast<double>(ScriptRuntime::GetHeapStatistics().allocatedObjects - before) / kRows;
    std::fprintf(stderr, "%.1f script objects a lookup\n", allocationsPerLookup);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace LocalizationBench

int main(int argc, char** argv)
{
    PinToOneCore();
    // Recognised only as the sole argument; any other command line goes to the benchmark library.
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return LocalizationBench::CheckGoals();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
