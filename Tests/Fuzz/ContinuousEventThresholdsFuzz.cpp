// A continuous event's histogram thresholds from any text (the remote configuration's
// "histogram_thresholds"), for each of the five value types: the bounds come out sorted behind their
// sentinel, one bucket more than bounds, every sample lands in exactly one bucket, and a report writes
// the histogram without losing a count.
#include "Modules/QuarnAnalytics/ContinuousEvent/EventData.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <algorithm>
#include <numeric>

namespace ContinuousEventThresholdsFuzz
{
using namespace QuarnEngine::Analytics;
using namespace QuarnEngine::Analytics::ContinuousEvent;

class CountingDispatcher final : public IEventDataDispatcher
{
public:
    void Dispatch(EventData& data) override
    {
        BaseAnalyticsEventWithParam event(data.GetName().c_str(), 0);
        data.Serialize(event);
        ++reports;
    }
    int reports = 0;
};

template <class T> void Check(const core::string& text)
{
    EventDataT<T> data(nullptr);
    EventDataConfig config;
    config.histogramThresholds = text;
    config.period = 1.0f;
    data.Configure("perf.fuzz.v1", true, config);
    const dynamic_array<T>& thresholds = data.GetThresholds();
    const dynamic_array<int32_t>& buckets = data.GetBucketCounts();
    FUZZ_CHECK(std::is_sorted(thresholds.begin(), thresholds.end()));
    FUZZ_CHECK(thresholds.size() == buckets.size());
    FUZZ_CHECK(thresholds.empty() || thresholds[0] == EventDataTraits<T>::kSentinel);
    const double samples[] = {-1.0e30, -5.0, 0.0, 0.5, 7.0, 1.0e6, 1.0e30};
    for (double sample : samples)
        data.AddSample(static_cast<typename EventDataTraits<T>::Stat>(sample));
    if (!buckets.empty())
        FUZZ_CHECK(std::accumulate(buckets.begin(), buckets.end(), 0) == static_cast<int32_t>(std::size(samples)));
    CountingDispatcher dispatcher;
    data.Report(dispatcher);
    FUZZ_CHECK(dispatcher.reports == 1);
}
} // namespace ContinuousEventThresholdsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ContinuousEventThresholdsFuzz;
    const core::string text(reinterpret_cast<const char*>(data), size);
    Check<float>(text);
    Check<double>(text);
    Check<int>(text);
    Check<long long>(text);
    Check<unsigned long long>(text);
    return 0;
}
