// Animation curve evaluation along increasing times (the per-frame pattern of animation and
// particles): with the segment cache against the uncached path that searches and evaluates the
// Hermite segment on every call.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Misc/EngineStartup.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
constexpr int kKeyCount = 64;
constexpr int kEvaluations = 1000000;

AnimationCurve MakeCurve()
{
    AnimationCurve curve;
    for (int i = 0; i < kKeyCount; ++i)
    {
        Keyframe key(static_cast<float>(i), std::sin(i * 0.37f) * 10.0f);
        key.inSlope = std::cos(i * 0.37f) * 3.7f;
        key.outSlope = key.inSlope;
        curve.AddKey(key);
    }
    return curve;
}

// Increasing times spread evenly over the key range: about 15,900 evaluations per segment.
std::vector<float> MakeTimes()
{
    std::vector<float> times(kEvaluations);
    const float step = static_cast<float>(kKeyCount - 1) / kEvaluations;
    for (int i = 0; i < kEvaluations; ++i)
        times[i] = i * step;
    return times;
}

void ReportPerEvaluation(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kEvaluations);
    state.counters["per_eval"] =
        benchmark::Counter(kEvaluations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

static void BM_CurveEvaluateCached(benchmark::State& state)
{
    const AnimationCurve curve = MakeCurve();
    const std::vector<float> times = MakeTimes();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float t : times)
            sum += curve.Evaluate(t);
        benchmark::DoNotOptimize(sum);
    }
    ReportPerEvaluation(state);
}
BENCHMARK(BM_CurveEvaluateCached)->Unit(benchmark::kMillisecond);

static void BM_CurveEvaluateWithoutCache(benchmark::State& state)
{
    const AnimationCurve curve = MakeCurve();
    const std::vector<float> times = MakeTimes();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float t : times)
            sum += curve.EvaluateWithoutCache(t);
        benchmark::DoNotOptimize(sum);
    }
    ReportPerEvaluation(state);
}
BENCHMARK(BM_CurveEvaluateWithoutCache)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
