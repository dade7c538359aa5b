// ValueEquality.AreEqual after warm-up (the comparer chosen and cached) against the direct comparison of
// the same values, in one binary, repetitions interleaved at random, medians reported:
// - BM_AreEqualInt / BM_DirectInt: int32.
// - BM_AreEqualEnum / BM_DirectEnum: a 4-byte enumeration (compared by hash).
// - BM_AreEqualStruct / BM_DirectStruct: a struct with a registered static comparison.
// - BM_AreEqualNullableInt / BM_DirectNullableInt: a nullable int32.
// Goal: under 25 ns per AreEqual call and no script object allocated per call (the "objects/call" counter,
// counted over the timed calls). Each benchmark checks its answers over every pair before and after its
// timing, outside it, and fails on a wrong one.
#include "Libraries/StandardScripts/Utilities/ValueEquality.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/StandardScriptsBenchEngine.h"
#include "bench/ValueEqualityBenchScripts.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace ValueEqualityBench
{
using Ostrevan::ValueEquality;
using IntOrNone = System::Nullable<int32_t>;

namespace
{
constexpr int kValues = 64;

void StartEngine()
{
    StandardScriptsBenchEngine::Start("ValueEqualityBench.dll", &RegisterValueEqualityBenchScripts);
}

int64_t AllocatedScriptObjects()
{
    return ScriptRuntime::GetHeapStatistics().allocatedObjects;
}

// Pairs of values, about half equal, walked in turn so no answer is constant.
template <class T, class Make> std::vector<T> Values(Make make)
{
    std::vector<T> values;
    for (int i = 0; i < kValues; ++i)
        values.push_back(make(i));
    return values;
}

// How many neighbouring pairs compare equal.
template <class T, class Compare> int CountEqualPairs(const std::vector<T>& values, Compare compare)
{
    int equal = 0;
    for (int i = 0; i + 1 < kValues; ++i)
        equal += compare(values[i], values[i + 1]) ? 1 : 0;
    return equal;
}

template <class T, class Compare> void Run(benchmark::State& state, const std::vector<T>& values, Compare compare,
                                           int expectedEqual)
{
    StartEngine();
    // Checked before the timing (which also warms the comparer up) and after it (the cached comparer).
    CheckResult(CountEqualPairs(values, compare) == expectedEqual, "wrong answer before the timing");
    const int64_t before = AllocatedScriptObjects();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(compare(values[i], values[i + 1]));
        i = (i + 1) % (kValues - 1);
    }
    state.counters["objects/call"] = static_cast<double>(AllocatedScriptObjects() - before) /
                                     static_cast<double>(state.iterations());
    CheckResult(CountEqualPairs(values, compare) == expectedEqual, "wrong answer after the timing");
}

// Values i / 2: neighbours are equal at every even index (32 of 63 pairs).
const std::vector<int32_t>& Ints()
{
    static const std::vector<int32_t> s_Values = Values<int32_t>([](int i) { return i / 2; });
    return s_Values;
}
const std::vector<Side>& Sides()
{
    static const std::vector<Side> s_Values = Values<Side>([](int i) { return (i / 2) % 2 == 0 ? Side::Left : Side::Right; });
    return s_Values;
}
const std::vector<Cell>& Cells()
{
    static const std::vector<Cell> s_Values = Values<Cell>([](int i) { return Cell{i / 2, 1}; });
    return s_Values;
}
const std::vector<IntOrNone>& NullableInts()
{
    static const std::vector<IntOrNone> s_Values =
        Values<IntOrNone>([](int i) { return (i / 2) % 3 == 0 ? IntOrNone{} : IntOrNone::Of(i / 2); });
    return s_Values;
}

template <class T> bool Direct(const T& a, const T& b)
{
    return a == b;
}
bool DirectCell(const Cell& a, const Cell& b)
{
    return Cell::ValuesEqual(a, b);
}
bool DirectNullable(const IntOrNone& a, const IntOrNone& b)
{
    return a.hasValue == b.hasValue && a.GetValueOrDefault() == b.GetValueOrDefault();
}
} // namespace

void BM_AreEqualInt(benchmark::State& state)
{
    Run(state, Ints(), [](int32_t a, int32_t b) { return ValueEquality::AreEqual(a, b); }, 32);
}
BENCHMARK(BM_AreEqualInt);

void BM_DirectInt(benchmark::State& state)
{
    Run(state, Ints(), [](int32_t a, int32_t b) { return Direct(a, b); }, 32);
}
BENCHMARK(BM_DirectInt);

// Side pairs (L L R R L L ...): equal at every even index.
void BM_AreEqualEnum(benchmark::State& state)
{
    Run(state, Sides(), [](Side a, Side b) { return ValueEquality::AreEqual(a, b); }, 32);
}
BENCHMARK(BM_AreEqualEnum);

void BM_DirectEnum(benchmark::State& state)
{
    Run(state, Sides(), [](Side a, Side b) { return Direct(a, b); }, 32);
}
BENCHMARK(BM_DirectEnum);

void BM_AreEqualStruct(benchmark::State& state)
{
    Run(state, Cells(), [](const Cell& a, const Cell& b) { return ValueEquality::AreEqual(a, b); }, 32);
}
BENCHMARK(BM_AreEqualStruct);

void BM_DirectStruct(benchmark::State& state)
{
    Run(state, Cells(), [](const Cell& a, const Cell& b) { return DirectCell(a, b); }, 32);
}
BENCHMARK(BM_DirectStruct);

void BM_AreEqualNullableInt(benchmark::State& state)
{
    Run(state, NullableInts(), [](const IntOrNone& a, const IntOrNone& b) { return ValueEquality::AreEqual(a, b); }, 32);
}
BENCHMARK(BM_AreEqualNullableInt);

void BM_DirectNullableInt(benchmark::State& state)
{
    Run(state, NullableInts(), [](const IntOrNone& a, const IntOrNone& b) { return DirectNullable(a, b); }, 32);
}
BENCHMARK(BM_DirectNullableInt);
} // namespace ValueEqualityBench

int main(int argc, char** argv)
{
    PinToOneCore();
    // Five repetitions of every benchmark, interleaved at random, medians: unless the command line says otherwise.
    return RunBenchmarksOrGoals(argc, argv,
                                {{"BM_AreEqualInt", "BM_DirectInt", kNoBound, 0.025},
                                 {"BM_AreEqualEnum", "BM_DirectEnum", kNoBound, 0.025},
                                 {"BM_AreEqualStruct", "BM_DirectStruct", kNoBound, 0.025},
                                 {"BM_AreEqualNullableInt", "BM_DirectNullableInt", kNoBound, 0.025}},
                                5);
}
