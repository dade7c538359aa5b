// The tutorial table a level start reads against the native floor: a 5,000-row CSV table (250 tutorials
// of 20 steps, quoted condition lists, platform lists) read into tutorial rows and cut into blocks with
// their conditions (script strings and records, as the tutorial controller loads it), against libcsv
// splitting the same bytes into std::string fields. Goal: under 10 ms; the ratio to the floor is
// reported. `--check-goals` times the sides by turns and answers the goal as an exit status.
#include "Game/Tutorials/Definitions/TutorialBlock.h"
#include "Game/Tutorials/Definitions/TutorialDefinitions.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/GarbageCollector.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>
#include <csv.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace TutorialTableBench
{
using namespace Brenvik;
using ScriptRuntime::Ref;
using Blocks = System::Collections::Generic::Dictionary<System::String, TutorialBlock>;
constexpr int kTutorials = 250;
constexpr int kStepsPerTutorial = 20;
constexpr int kRows = kTutorials * kStepsPerTutorial;

const std::string& Table()
{
    static const std::string* const s_Table = []
    {
        GameBenchEngine::Start();
        std::string* text = new std::string("Label,Command,Argument,Description,Voice,WaitEvent,Condition,Platforms\r\n");
        for (int t = 0; t < kTutorials; ++t)
            for (int s = 0; s < kStepsPerTutorial; ++s)
            {
                const std::string label = s == 0 ? "level" + std::to_string(t)
                                          : s == kStepsPerTutorial - 1 ? std::string("End")
                                          : s == 5 ? std::string("L1") : std::string();
                const std::string condition = s % 3 == 0 ? "\"Notice1Event: L1, Notice3Event\"" : s % 3 == 1 ? "Timeout:2.5" : "L1";
                // Rows that draw no authoring warning: a list on a plain step, a timeout on a delay.
                const char* command = s % 3 == 0 ? "Notify" : s % 3 == 1 ? "Delay" : "ShowPopup1";
                *text += label + "," + command + ",\"a;b\",\"Step " + std::to_string(s) +
                         ", shown \"\"here\"\"\",vo_" + std::to_string(s) + ",," + condition + "," + (s % 2 ? "8;11" : "") + "\r\n";
            }
        return text;
    }();
    return *s_Table;
}

Ref<Blocks> SubjectLoad(const std::string& table)
{
    Ref<System::Collections::Generic::List<TutorialRow>> rows = GameTables::ReadTutorialRows(
        SCRIPT_STR("tutorials.csv"), reinterpret_cast<const uint8_t*>(table.data()), table.size());
    Ref<Blocks> blocks = ScriptRuntime::New<Blocks>();
    TutorialDefinitions::LoadDefinitions(rows, blocks, Ref<NamedFlagStore>());
    return blocks;
}

struct PeerRows
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> fields;
};

std::vector<std::vector<std::string>> PeerLoad(const std::string& table)
{
    PeerRows peer;
    csv_parser parser;
    csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
    const auto onField = [](void* text, size_t length, void* data) {
        static_cast<PeerRows*>(data)->fields.emplace_back(static_cast<const char*>(text), length);
    };
    const auto onRow = [](int, void* data) {
        PeerRows& rows = *static_cast<PeerRows*>(data);
        rows.rows.push_back(std::move(rows.fields));
        rows.fields.clear();
    };
    csv_parse(&parser, table.data(), table.size(), onField, onRow, &peer);
    csv_fini(&parser, onField, onRow, &peer);
    csv_free(&parser);
    return std::move(peer.rows);
}

// Both sides read every row: the subject every tutorial with its steps, the peer the header and the rows.
void CheckSides(const std::string& table)
{
    Ref<Blocks> blocks = SubjectLoad(table);
    int32_t steps = 0;
    for (const auto& entry : *blocks)
        steps += entry.get_Value()->Steps->Count();
    CheckResult(blocks->Count() == kTutorials && steps == kRows, "the subject lost tutorials or steps");
    const std::vector<std::vector<std::string>> peer = PeerLoad(table);
    CheckResult(peer.size() == kRows + 1 && peer.back().size() == 8, "the peer lost rows or fields");
}

void BM_TutorialTableLoad(benchmark::State& state)
{
    const std::string& table = Table();
    for (auto _ : state)
    {
        Ref<Blocks> blocks = SubjectLoad(table);
        benchmark::DoNotOptimize(blocks.Get());
        state.PauseTiming();
        blocks = nullptr;
        ScriptRuntime::CollectGarbage();
        state.ResumeTiming();
    }
    CheckSides(table);
}

void BM_LibcsvSplit(benchmark::State& state)
{
    const std::string& table = Table();
    for (auto _ : state)
        benchmark::DoNotOptimize(PeerLoad(table));
    CheckSides(table);
}

BENCHMARK(BM_TutorialTableLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibcsvSplit)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    const std::string& table = Table();
    CheckSides(table);
    const auto collect = [] { ScriptRuntime::CollectGarbage(); };
    const bool met = MeetsPairGoals(
        {{"load of " + std::to_string(kRows) + " tutorial rows / libcsv's split into std::string fields", kNoBound,
          [&] { return MedianMicroseconds([&] { benchmark::DoNotOptimize(SubjectLoad(table).Get()); }, 2, collect); },
          [&] { return MedianMicroseconds([&] { benchmark::DoNotOptimize(PeerLoad(table)); }, 2); }, 10000.0}},
        kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace TutorialTableBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return TutorialTableBench::CheckGoals();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
