// The run timer's text, redrawn every frame: TextFormatting.FormatDurationWithHundredths over one
// million durations against the runtime's composite formatting of the same fields (String.Format with
// "D2" placeholders over boxed numbers) and against the native peer, snprintf into a buffer plus one
// System.String.FromUtf8. Goal: at most twice the snprintf peer's time, and one script object (the
// string) a call. `--check-goals` times the sides by turns and answers the goal as an exit status.
#include "Game/UiState/TextFormatting.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/GarbageCollector.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"
#include "StandIns/ScriptRuntime/TimeSpan.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace RunTimerTextBench
{
using Brenvik::TextFormatting;
using ScriptRuntime::Ref;
// Writes the same duration text three ways and compares their speed. An index goes through
// Duration to a float of milliseconds; Subject formats that directly, while Snprintf and Composite
// first split it with FieldsOf. Run drives one of the three over many indexes, and both the
// benchmarks and CheckGoals time it that way. CheckSides has to come first: it starts the engine
// and confirms that the three texts agree, without which the times would not compare like with
// like.
constexpr int kCalls = 1000000;
// 2000 steps of 7919 ms cover the 7,500,000 ms range a little more than twice, enough to meet the
// rare case of an hour with no minutes (index 455 gives 3,603,145 ms).
constexpr int kCheckedCalls = 2000;

// Durations from 0 to about two hours, in uneven steps, so every branch (hours, minutes) is taken.
float Duration(int i)
{
    // The product needs 64 bits: index 999,999 reaches about 7.9 billion. The remainder stays
    // below 2^24, so the float holds it exactly.
    return static_cast<float>((static_cast<int64_t>(i) * 7919) % 7500000);
}

struct Fields
{
    int hours, minutes, seconds, hundredths;
};

Fields FieldsOf(float milliseconds)
{
    const System::TimeSpan span = System::TimeSpan::FromMilliseconds(milliseconds);
    // The division truncates, so hundredths are cut and not rounded: 7919 ms becomes 0, 0, 7 and
    // 91.
    return {span.get_Hours(), span.get_Minutes(), span.get_Seconds(), span.get_Milliseconds() / 10};
}

Ref<System::String> Subject(int i)
{
    return TextFormatting::FormatDurationWithHundredths(Duration(i));
}

Ref<System::String> Snprintf(int i)
{
    const Fields f = FieldsOf(Duration(i));
    char text[32];
    int length = 0;
    // Each part is appended at the running length, and a zero part is left out: 419,000 ms gives
    // "06m59,00s" and 3,603,145 ms gives "01h03,14s". The longest text here has 12 characters, so
    // 32 bytes suffice.
    if (f.hours > 0)
        length += std::snprintf(text + length, sizeof(text) - length, "%02dh", f.hours);
    if (f.minutes > 0)
        length += std::snprintf(text + length, sizeof(text) - length, "%02dm", f.minutes);
    length += std::snprintf(text + length, sizeof(text) - length, "%02d,%02ds", f.seconds, f.hundredths);
    return System::String::FromUtf8(std::string_view(text, static_cast<size_t>(length)));
}

Ref<System::String> Composite(int i)
{
    const Fields f = FieldsOf(Duration(i));
    // All four fields are boxed even when the chosen format names only two; the array and the
    // boxes come on top of the string.
    Ref<System::Array<System::Object>> arguments = System::Array<System::Object>::New(4);
    (*arguments)[0] = ScriptRuntime::Box(f.hours);
    (*arguments)[1] = ScriptRuntime::Box(f.minutes);
    (*arguments)[2] = ScriptRuntime::Box(f.seconds);
    (*arguments)[3] = ScriptRuntime::Box(f.hundredths);
    // Hours and minutes each only when above 0, as the run timer shows them.
    static const Ref<System::String> s_Formats[] = {
        System::String::FromUtf8("{2:D2},{3:D2}s"), System::String::FromUtf8("{1:D2}m{2:D2},{3:D2}s"),
        System::String::FromUtf8("{0:D2}h{2:D2},{3:D2}s"), System::String::FromUtf8("{0:D2}h{1:D2}m{2:D2},{3:D2}s")};
    // Hours count 2 and minutes 1, so the order of s_Formats matters: 3,603,145 ms has an hour but
    // no minutes and picks entry 2.
    const System::String* format = s_Formats[(f.hours > 0 ? 2 : 0) + (f.minutes > 0 ? 1 : 0)].Get();
    return ScriptRuntime::FormatComposite(format, arguments.Get());
}

// Summing the lengths makes the result depend on every string, so no call can be dropped as
// unused. Each string is let go at once and left to the collector.
template <class F> int64_t Run(F&& format, int count)
{
    int64_t length = 0;
    for (int i = 0; i < count; ++i)
        length += format(i)->GetLength();
    return length;
}

// The three sides write the same texts.
void CheckSides()
{
    GameBenchEngine::Start();
    for (int i = 0; i < kCheckedCalls; ++i)
    {
        const std::string subject = Subject(i)->ToUtf8();
        CheckResult(subject == Snprintf(i)->ToUtf8(), "the snprintf peer writes another text");
        CheckResult(subject == Composite(i)->ToUtf8(), "the composite formatting writes another text");
    }
}

void Collect()
{
    ScriptRuntime::CollectGarbage();
}

void BM_FormatDurationWithHundredths(benchmark::State& state)
{
    CheckSides();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Run(Subject, kCalls));
        // The million strings are collected off the clock, so the next iteration does not start
        // with this one's garbage.
        state.PauseTiming();
        Collect();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_FormatComposite(benchmark::State& state)
{
    CheckSides();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Run(Composite, kCalls));
        state.PauseTiming();
        Collect();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_SnprintfFromUtf8(benchmark::State& state)
{
    CheckSides();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Run(Snprintf, kCalls));
        state.PauseTiming();
        Collect();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

BENCHMARK(BM_FormatDurationWithHundredths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatComposite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnprintfFromUtf8)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    CheckSides();
    // Read after CheckSides, so that what the first calls set up, such as the static formats, is
    // not counted.
    const int64_t before = ScriptRuntime::GetHeapStatistics().allocatedObjects;
    Run(Subject, kCheckedCalls);
    const double perCall =
        static_cast<double>(ScriptRuntime::GetHeapStatistics().allocatedObjects - before) / kCheckedCalls;
    std::fprintf(stderr, "%.2f script objects a call\n", perCall);
    // Clears the counted strings before the first timing.
    Collect();
    const bool met = MeetsPairGoals(
        {{"FormatDurationWithHundredths / snprintf + FromUtf8", 2.0,
          [] { return MedianMicroseconds([] { benchmark::DoNotOptimize(Run(Subject, kCalls)); }, 1, Collect); },
          [] { return MedianMicroseconds([] { benchmark::DoNotOptimize(Run(Snprintf, kCalls)); }, 1, Collect); }},
         {"FormatComposite / snprintf + FromUtf8 (reported)", kNoBound,
          [] { return MedianMicroseconds([] { benchmark::DoNotOptimize(Run(Composite, kCalls)); }, 1, Collect); },
          [] { return MedianMicroseconds([] { benchmark::DoNotOptimize(Run(Snprintf, kCalls)); }, 1, Collect); }}},
        kMinimumPairs);
    // Both goals must hold. A single extra object in the 2000 calls makes 1.0005, which prints as
    // 1.00 but still misses.
    return met && perCall <= 1.0 ? 0 : kGoalMissedStatus;
}
} // namespace RunTimerTextBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return RunTimerTextBench::CheckGoals();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
