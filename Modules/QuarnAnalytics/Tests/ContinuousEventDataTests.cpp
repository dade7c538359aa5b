// The continuous events' data and makers: the timers of one event (one sample an update, the
// remainder carried, the report at the period), the histogram from its threshold text, the running
// variance, the written members of each value type, a disabled event frozen, and the reference
// counts of the functor factory's collectors.
#include "Modules/QuarnAnalytics/ContinuousEvent/Factory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ContinuousEventDataTests
{
namespace
{
using namespace QuarnEngine::Analytics;
using namespace QuarnEngine::Analytics::ContinuousEvent;

// Keeps each report's members as JSON text and the timers as they were at the report.
class RecordingDispatcher final : public IEventDataDispatcher
{
public:
    // The text is taken during the call because the samples do not outlive the report: after it,
    // GetCount is back to 0.
    void Dispatch(EventData& data) override
    {
        BaseAnalyticsEventWithParam event(data.GetName().c_str(), 0);
        data.Serialize(event);
        core::string text;
        event.GetParams().OutputToString(text, false);
        reports.push_back(text.c_str());
        periodAtReport.push_back(data.GetPeriodElapsed());
    }
    std::vector<std::string> reports;
    std::vector<float> periodAtReport;
};

// The factory takes a plain function without a context, so the value and the call counter are
// shared by the tests here. A test that checks s_Calls must set it to 0 first.
unsigned long long s_NextValue = 0;
unsigned long long s_Calls = 0;
unsigned long long NextValue()
{
    ++s_Calls;
    return s_NextValue;
}

// Interval is the time between samples and period the time between reports, both in seconds. With
// an interval of 0, each update takes a sample.
EventDataConfig Config(float interval, float period, const char* thresholds = "")
{
    EventDataConfig config;
    config.collectorName = "col";
    config.interval = interval;
    config.period = period;
    config.histogramThresholds = thresholds;
    return config;
}

// The member text of key in a report ("" when absent).
std::string Member(const std::string& json, const std::string& key)
{
    // The quotes and the colon keep a key from matching a part of a longer one. The search takes
    // the first match and expects no blank after the colon.
    const std::string quoted = "\"" + key + "\":";
    const size_t at = json.find(quoted);
    if (at == std::string::npos)
        return "";
    const size_t start = at + quoted.size();
    // An object is returned with its braces and ends at the first closing one, so it must not
    // contain another object. Other values end at the next comma or brace.
    if (json[start] == '{')
        return json.substr(start, json.find('}', start) + 1 - start);
    const size_t end = json.find_first_of(",}", start);
    return json.substr(start, end - start);
}

TEST(ContinuousEventData, SamplesOncePerUpdateAndReportsAtThePeriod)
{
    FactoryForFunctorT<unsigned long long> factory(&NextValue);
    EventData* data = factory.Create("col");
    data->Configure("perf.test.v1", true, Config(1.0f, 4.0f));
    RecordingDispatcher dispatcher;
    s_Calls = 0;
    s_NextValue = 7;
    // Updates end at 0.75, 1.5, 2.25, 3.0, 3.75, 4.5 s.
    const unsigned long long expectedCalls[] = {0, 1, 2, 3, 3, 4};
    // The sample timer reaches 1.5 in the second update, takes one sample and carries 0.5; it then
    // reaches 1.25 and exactly 1.0, sampling both times. The fifth update leaves it at 0.75
    // without a sample, and the sixth brings 1.5 and the fourth sample. All these times are exact
    // in binary, so no rounding shifts a sample.
    for (int i = 0; i < 6; ++i)
    {
        data->Update(dispatcher, 0.75f);
        EXPECT_EQ(s_Calls, expectedCalls[i]) << "update " << i;
    }
    ASSERT_EQ(dispatcher.reports.size(), 1u);
    // The update that reaches the period also takes a sample, and that sample is already in the
    // report: sampling comes before reporting.
    EXPECT_EQ(Member(dispatcher.reports[0], "count"), "4");
    // The time really elapsed, not the configured 4 seconds. The 0.5 seconds beyond the period
    // count towards the next report.
    EXPECT_EQ(Member(dispatcher.reports[0], "elapsed_time_ms"), "4500");
    EXPECT_EQ(Member(dispatcher.reports[0], "mean"), "7");
    // The collector's cost is a measured time, so only its presence can be checked.
    EXPECT_NE(Member(dispatcher.reports[0], "collector_perf_ns"), "");
    EXPECT_FLOAT_EQ(data->GetPeriodElapsed(), 0.5f);
    EXPECT_EQ(data->GetCount(), 0);
    // The event goes before the factory that made it, which is a local here and ends with the
    // test.
    data->Release();
}

TEST(ContinuousEventData, HistogramFromThresholdText)
{
    struct Case
    {
        const char* first;  // configured first
        const char* second; // configured over it
        // One more than the distinct thresholds in the text, because a threshold of 0 is added in
        // front: three numbers give 4 buckets, two give 3.
        size_t buckets;
    };
    const Case cases[] = {
        {"10, 5, 20", "", 4},  // an empty text keeps the histogram
        {"10, 5, 20", ",", 0}, // only commas remove it
        {"\t3 ,, 1", "", 3},   // empty pieces dropped, blanks trimmed
    };
    for (const Case& c : cases)
    {
        EventDataT<unsigned long long> data(nullptr);
        data.Configure("perf.h.v1", true, Config(0.0f, 100.0f, c.first));
        // Configuring the same object again shows what the second text does to an existing
        // histogram, which a fresh object could not.
        data.Configure("perf.h.v1", true, Config(0.0f, 100.0f, c.second));
        EXPECT_EQ(data.GetBucketCounts().size(), c.buckets) << c.first << " then '" << c.second << "'";
    }

    EventDataT<unsigned long long> data(nullptr);
    data.Configure("perf.h.v1", true, Config(0.0f, 1.0f, "10, 5, 20"));
    const std::vector<unsigned long long> thresholds(data.GetThresholds().begin(), data.GetThresholds().end());
    // The thresholds are sorted whatever their order in the text.
    EXPECT_EQ(thresholds, (std::vector<unsigned long long>{0, 5, 10, 20}));
    for (double value : {5.0, 7.0, 10.0, 11.0, 25.0})
        data.AddSample(value);
    const std::vector<int32_t> counts(data.GetBucketCounts().begin(), data.GetBucketCounts().end());
    // A threshold is the inclusive upper end of its bucket: 5 falls in 5, 7 and 10 in 10, and 11
    // in 20. A value above the last threshold, such as 25, is counted in the last bucket. The
    // empty bucket for 0 does not appear in the report below.
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 1, 2, 2}));
    RecordingDispatcher dispatcher;
    data.Report(dispatcher);
    ASSERT_EQ(dispatcher.reports.size(), 1u);
    EXPECT_EQ(Member(dispatcher.reports[0], "histogram"), "{\"10\":2,\"20\":2,\"5\":1}") << "names sorted as text";
    EXPECT_EQ(Member(dispatcher.reports[0], "collector_perf_ns"), "") << "no collector";
}

// The samples 1.5, 9 and 16 fall one each into the buckets 2, 10 and 16.6. As text "10" and "16"
// come before "2", so the written order differs from the numeric one.
TEST(ContinuousEventData, FloatingKeysUseSixDecimalsAndSortAsText)
{
    EventDataT<float> data(nullptr);
    data.Configure("perf.f.v1", true, Config(0.0f, 1.0f, "2, 10, 16.6"));
    for (double value : {1.5, 9.0, 16.0})
        data.AddSample(static_cast<float>(value));
    RecordingDispatcher dispatcher;
    data.Report(dispatcher);
    ASSERT_EQ(dispatcher.reports.size(), 1u);
    EXPECT_EQ(Member(dispatcher.reports[0], "histogram"), "{\"10.000000\":1,\"16.600000\":1,\"2.000000\":1}");
}

TEST(ContinuousEventData, VarianceAndTypedMembers)
{
    struct Case
    {
        std::vector<double> samples;
        const char* variance;
    };
    // This is the sample variance, divided by the count less one: 1 and 3 have the mean 2 and
    // squared distances adding up to 2, over 1 gives 2. For 1, 2, 3 the sum 2 is divided by 2. A
    // single sample gives 0 instead of a division by zero.
    const Case cases[] = {{{4.0}, "0.0"}, {{1.0, 3.0}, "2.0"}, {{1.0, 2.0, 3.0}, "1.0"}};
    for (const Case& c : cases)
    {
        EventDataT<double> data(nullptr);
        data.Configure("perf.v.v1", true, Config(0.0f, 1.0f));
        for (double value : c.samples)
            data.AddSample(value);
        RecordingDispatcher dispatcher;
        data.Report(dispatcher);
        ASSERT_EQ(dispatcher.reports.size(), 1u);
        EXPECT_EQ(Member(dispatcher.reports[0], "variance"), c.variance) << c.samples.size() << " samples";
    }

    // With an integer type the mean is written as an integer too: 10 over 4 becomes 2.
    EventDataT<int> data(nullptr);
    data.Configure("perf.i.v1", true, Config(0.0f, 1.0f));
    for (double value : {1.0, 2.0, 3.0, 4.0})
        data.AddSample(value);
    RecordingDispatcher dispatcher;
    data.Report(dispatcher);
    ASSERT_EQ(dispatcher.reports.size(), 1u);
    EXPECT_EQ(Member(dispatcher.reports[0], "mean"), "2") << "2.5 truncated";
    EXPECT_EQ(Member(dispatcher.reports[0], "min"), "1");
    EXPECT_EQ(Member(dispatcher.reports[0], "max"), "4");
}

// Report is called directly, without Update and its timers, so Report itself has to hold back the
// empty event.
TEST(ContinuousEventData, AReportWithoutSamplesSendsNothing)
{
    EventDataT<long long> data(nullptr);
    data.Configure("perf.e.v1", true, Config(0.0f, 1.0f));
    RecordingDispatcher dispatcher;
    data.Report(dispatcher);
    EXPECT_TRUE(dispatcher.reports.empty());
}

TEST(ContinuousEventData, ADisabledEventIsFrozen)
{
    FactoryForFunctorT<unsigned long long> factory(&NextValue);
    EventData* data = factory.Create("col");
    data->Configure("perf.d.v1", true, Config(0.0f, 10.0f));
    RecordingDispatcher dispatcher;
    // One sample and one second are gathered while enabled, so the checks below can tell frozen
    // data from cleared data.
    data->Update(dispatcher, 1.0f);
    data->Configure("perf.d.v1", false, Config(0.0f, 10.0f));
    s_Calls = 0;
    // Twenty seconds would pass the 10-second period twice if the timers still ran.
    for (int i = 0; i < 20; ++i)
        data->Update(dispatcher, 1.0f);
    EXPECT_EQ(s_Calls, 0u);
    EXPECT_EQ(data->GetCount(), 1);
    EXPECT_FLOAT_EQ(data->GetPeriodElapsed(), 1.0f);
    EXPECT_TRUE(dispatcher.reports.empty());
    data->Release();
}

// Two events made under the same collector name must not share data: the function is called twice,
// yet each event counts one sample.
TEST(ContinuousEventData, FunctorFactoryMakesIndependentCollectors)
{
    // Made on the heap because the last Release destroys it; the test owns the first reference.
    auto* factory = QUARN_NEW_ARGS(FactoryForFunctorT<unsigned long long>, kMemDefault, &NextValue);
    EventData* first = factory->Create("a");
    EventData* second = factory->Create("a");
    RecordingDispatcher dispatcher;
    first->Configure("perf.a.v1", true, Config(0.0f, 10.0f));
    second->Configure("perf.b.v1", true, Config(0.0f, 10.0f));
    s_Calls = 0;
    first->Update(dispatcher, 1.0f);
    second->Update(dispatcher, 1.0f);
    EXPECT_EQ(s_Calls, 2u);
    EXPECT_EQ(first->GetCount(), 1);
    EXPECT_EQ(second->GetCount(), 1);
    first->AddRef();
    EXPECT_FALSE(first->Release()) << "a count of 2 only drops to 1";
    // Release returns true when it drops the last reference, after which the pointer must not be
    // used.
    EXPECT_TRUE(first->Release());
    EXPECT_TRUE(second->Release());
    // Back to the test's own reference: neither released event still holds the factory.
    EXPECT_EQ(factory->GetRefCount(), 1);
    EXPECT_TRUE(factory->Release());
}
} // namespace
} // namespace ContinuousEventDataTests
