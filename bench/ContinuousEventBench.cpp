// The analytics service's continuous-event manager updating 50 configured events that each sample on
// every update (interval 0, a period no run reaches), each with the frame-time event's nine-bound
// histogram and a native collector, against a plain loop doing the same work over an array: the
// collector's call timed with the platform tick counter, Welford's running mean and sum of squares,
// the minimum and maximum and the histogram lookup. Goal: BM_ManagerUpdate within 2x of
// BM_PlainLoopPeer (the manager's map walk and virtual calls). After the timing each checks that every
// event took every sample and fails otherwise.
#include "Modules/QuarnAnalytics/BaseQuarnAnalytics.h"
#include "PlatformDependent/iPhonePlayer/PlatformClock.h"
#include "Runtime/LogSink/Format.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace ContinuousEventBench
{
namespace
{
using namespace QuarnEngine::Analytics;

constexpr int kEvents = 50;
constexpr int kUpdates = 1000;
constexpr unsigned long long kThresholds[] = {1000, 250, 142, 66, 33, 22, 16, 11, 8};

unsigned long long g_Value = 0;
unsigned long long Collect()
{
    return ++g_Value % 40;
}

// The plain loop's event: the statistics and the histogram of one event in an array.
struct PlainEvent
{
    unsigned long long (*collect)() = &Collect;
    double min = 1.8e19;
    double max = 0.0;
    double mean = 0.0;
    double sumSquares = 0.0;
    int32_t count = 0;
    uint64_t collectorNs = 0;
    std::array<unsigned long long, 10> thresholds{};
    std::array<int32_t, 10> buckets{};
};

void BM_ManagerUpdate(benchmark::State& state)
{
    auto service = std::make_unique<BaseQuarnAnalytics>();
    ContinuousEvent::Manager& events = service->GetContinuousEventManager();
    events.RegisterCollector("col", &Collect);
    EventDataConfig config;
    config.collectorName = "col";
    config.period = 1.0e9f;
    config.histogramThresholds = "1000, 250, 142, 66, 33, 22, 16, 11, 8";
    for (int i = 0; i < kEvents; ++i)
        events.ConfigureEvent(Format("perf.bench%02d.v1", i), true, config);
    int64_t updates = 0;
    for (auto _ : state)
    {
        for (int u = 0; u < kUpdates; ++u)
            events.Update(0.016f);
        updates += kUpdates;
    }
    for (int i = 0; i < kEvents; ++i)
        CheckResult(events.FindEvent(Format("perf.bench%02d.v1", i))->GetCount() == updates,
                    "an event missed a sample");
    state.counters["per_update"] =
        benchmark::Counter(kUpdates, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PlainLoopPeer(benchmark::State& state)
{
    uint32_t numerator = 1;
    uint32_t denominator = 1;
    GetTimebase(numerator, denominator);
    const double nsPerTick = static_cast<double>(numerator) / denominator;
    std::array<PlainEvent, kEvents> events;
    for (PlainEvent& event : events)
    {
        std::copy(std::begin(kThresholds), std::end(kThresholds), event.thresholds.begin() + 1);
        std::sort(event.thresholds.begin(), event.thresholds.end());
    }
    int64_t updates = 0;
    for (auto _ : state)
    {
        for (int u = 0; u < kUpdates; ++u)
        {
            for (PlainEvent& event : events)
            {
                const uint64_t start = GetPlatformTicks();
                const unsigned long long value = event.collect();
                event.collectorNs += static_cast<uint64_t>(static_cast<double>(GetPlatformTicks() - start) * nsPerTick + 0.5);
                const double v = static_cast<double>(value);
                event.min = std::min(event.min, v);
                event.max = std::max(event.max, v);
                ++event.count;
                const double oldMean = event.mean;
                event.mean = oldMean + (v - oldMean) / event.count;
                event.sumSquares += (v - oldMean) * (v - event.mean);
                size_t bucket = 0;
                while (bucket < event.thresholds.size() - 1 && !(value <= event.thresholds[bucket]))
                    ++bucket;
                ++event.buckets[bucket];
            }
        }
        updates += kUpdates;
        benchmark::DoNotOptimize(events.data());
    }
    for (const PlainEvent& event : events)
        CheckResult(event.count == updates, "a plain event missed a sample");
    state.counters["per_update"] =
        benchmark::Counter(kUpdates, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace
} // namespace ContinuousEventBench

BENCHMARK(ContinuousEventBench::BM_ManagerUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(ContinuousEventBench::BM_PlainLoopPeer)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarksOrGoals(argc, argv,
                                {{"ContinuousEventBench::BM_ManagerUpdate", "ContinuousEventBench::BM_PlainLoopPeer", 2.0}},
                                5);
}
