// Animation curve evaluation along increasing times (the per-frame pattern of animation and
// particles): with the segment cache against the uncached path that searches and evaluates the
// Hermite segment on every call.
#include "Runtime/Math/AnimationCurve.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <utility>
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

// The sum of the other path's evaluations, once: both paths evaluate the same curve at the same times.
template <class Evaluate> float SumOf(Evaluate evaluate, const std::vector<float>& times)
{
    float sum = 0.0f;
    for (float t : times)
        sum += evaluate(t);
    return sum;
}

void CheckSum(float sum, float reference)
{
    CheckResult(std::isfinite(sum) && sum != 0.0f && std::fabs(sum - reference) <= 1e-4f * std::fabs(reference),
                "the curve's evaluations do not add up to the other path's");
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
    float sum = 0.0f;
    for (auto _ : state)
    {
        sum = 0.0f;
        for (float t : times)
            sum += curve.Evaluate(t);
        benchmark::DoNotOptimize(std::as_const(sum));
    }
    CheckSum(sum, SumOf([&curve](float t) { return curve.EvaluateWithoutCache(t); }, times));
    ReportPerEvaluation(state);
}
BENCHMARK(BM_CurveEvaluateCached)->Unit(benchmark::kMillisecond);

static void BM_CurveEvaluateWithoutCache(benchmark::State& state)
{
    const AnimationCurve curve = MakeCurve();
    const std::vector<float> times = MakeTimes();
    float sum = 0.0f;
    for (auto _ : state)
    {
        sum = 0.0f;
        for (float t : times)
            sum += curve.EvaluateWithoutCache(t);
        benchmark::DoNotOptimize(std::as_const(sum));
    }
    CheckSum(sum, SumOf([&curve](float t) { return curve.Evaluate(t); }, times));
    ReportPerEvaluation(state);
}
BENCHMARK(BM_CurveEvaluateWithoutCache)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    return RunBenchmarksOrGoals(argc, argv, {{"BM_CurveEvaluateCached", "BM_CurveEvaluateWithoutCache"}});
}
