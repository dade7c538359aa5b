// The continuous-event manager inside a service that records what it sends: the per-event table
// (skipped entries, reconfiguration keeping the collector), parked configurations without a
// profiler, late and repeated collector registrations, marker-fed events, flush, shutdown, the
// limit check every report passes, and marker ends arriving from several threads.
#include "Modules/QuarnAnalytics/BaseQuarnAnalytics.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Profiler/ProfilerManager.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <thread>
#include <vector>

namespace ContinuousEventManagerTests
{
namespace
{
using namespace QuarnEngine::Analytics;
using namespace QuarnEngine::Analytics::ContinuousEvent;

struct SentEvent
{
    std::string type; // "prefix.name.vN"
    std::string json;
};

// Every event the service is asked to send, as the type name and text it would queue.
class RecordingService final : public BaseQuarnAnalytics
{
public:
    int32_t SendEvent(BaseAnalyticsEvent& event, const core::string& prefix, uint32_t version, int32_t,
                      bool skipLimitCheck) override
    {
        core::string text;
        const core::string type = ToJson(event, text, version, prefix.empty() ? m_EventPrefix : prefix);
        sent.push_back({type.c_str(), text.c_str()});
        skippedChecks += skipLimitCheck ? 1 : 0;
        return 0;
    }
    std::vector<SentEvent> sent;
    int skippedChecks = 0;
};

unsigned long long s_First = 11;
unsigned long long First()
{
    return s_First;
}
unsigned long long Second()
{
    return 22;
}
long long Signed()
{
    return -3;
}
ProfilerManager* NoProfiler()
{
    return nullptr;
}

std::vector<std::string> s_ConsoleLines;
bool CaptureConsole(LogType, const char* format, va_list args)
{
    char line[512];
    vsnprintf(line, sizeof(line), format, args);
    s_ConsoleLines.push_back(line);
    return false;
}

EventDataConfig Config(const char* collector, float interval, float period)
{
    EventDataConfig config;
    config.collectorName = collector;
    config.interval = interval;
    config.period = period;
    return config;
}

class ContinuousEventManagerTest : public testing::Test
{
protected:
    Manager& Events() { return m_Service.GetContinuousEventManager(); }
    RecordingService m_Service;
};

TEST_F(ContinuousEventManagerTest, ApplySkipsEntriesWithoutPeriodOrCollector)
{
    Events().RegisterCollector("col", &First);
    NamedLimitEventConfig table;
    table["perf.zero.v1"].continuousEventConfig = Config("col", 0.0f, 0.0f);
    table["perf.negative.v1"].continuousEventConfig = Config("col", 0.0f, -1.0f);
    table["perf.nameless.v1"].continuousEventConfig = Config("", 0.0f, 5.0f);
    table["perf.good.v1"].continuousEventConfig = Config("col", 0.0f, 5.0f);
    Events().ApplyEventConfigs(table);
    EXPECT_EQ(Events().GetEventCount(), 1u);
    EXPECT_NE(Events().FindEvent("perf.good.v1"), nullptr);
}

TEST_F(ContinuousEventManagerTest, ReconfiguringKeepsTheEventAndItsCollector)
{
    Events().RegisterCollector("a", &First);
    Events().RegisterCollector("b", &Second);
    EventData* first = Events().ConfigureEvent("perf.x.v1", true, Config("a", 0.0f, 1.0f));
    EventData* second = Events().ConfigureEvent("perf.x.v1", true, Config("b", 0.0f, 2.0f));
    EXPECT_EQ(first, second);
    EXPECT_EQ(Events().GetEventCount(), 1u);
    EXPECT_FLOAT_EQ(second->GetPeriod(), 2.0f);
    Events().SetStarted();
    Events().Update(0.5f);
    Events().FlushAll();
    ASSERT_EQ(m_Service.sent.size(), 1u);
    EXPECT_NE(m_Service.sent[0].json.find("\"min\":11"), std::string::npos) << m_Service.sent[0].json;
}

TEST_F(ContinuousEventManagerTest, ParksConfigurationsWithoutProfilerOnce)
{
    Events().SetProfilerLookup(&NoProfiler);
    const EventDataConfig config = Config("missing", 0.0f, 5.0f);
    EventDataConfig later = config;
    later.period += 1.0f;
    s_ConsoleLines.clear();
    const ConsolePrintHook previous = GetConsolePrintHook();
    SetConsolePrintHook(&CaptureConsole);
    EXPECT_EQ(Events().ConfigureEvent("perf.p.v1", true, config), nullptr);
    EXPECT_EQ(Events().ConfigureEvent("perf.p.v1", true, config), nullptr);
    EXPECT_EQ(Events().ConfigureEvent("perf.p.v1", true, later), nullptr);
    SetConsolePrintHook(previous);
    const std::vector<std::string> lines = s_ConsoleLines;
    EXPECT_EQ(Events().GetPendingConfigCount(), 2u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ContinuousEvent::Manager : already have a pending event config for collector named missing\n");

    // A collector registered afterwards makes nothing until the next apply.
    Events().RegisterCollector("missing", &First);
    EXPECT_EQ(Events().GetEventCount(), 0u);
    NamedLimitEventConfig table;
    table["perf.p.v1"].continuousEventConfig = config;
    Events().ApplyEventConfigs(table);
    EXPECT_NE(Events().FindEvent("perf.p.v1"), nullptr);
}

TEST_F(ContinuousEventManagerTest, TheFirstRegistrationOfANameStays)
{
    Events().RegisterCollector("col", &First);
    Events().RegisterCollector("col", &Second);
    Events().RegisterCollector("signed", &Signed);
    EXPECT_EQ(Events().GetCollectorFactoryCount(), 2u);
    Events().ConfigureEvent("perf.c.v1", true, Config("col", 0.0f, 1.0f));
    Events().ConfigureEvent("perf.s.v1", true, Config("signed", 0.0f, 1.0f));
    Events().SetStarted();
    Events().Update(1.0f);
    ASSERT_EQ(m_Service.sent.size(), 2u);
    EXPECT_EQ(m_Service.sent[0].type, "perf.c.v1");
    EXPECT_NE(m_Service.sent[0].json.find("\"mean\":11"), std::string::npos) << m_Service.sent[0].json;
    EXPECT_NE(m_Service.sent[1].json.find("\"mean\":-3"), std::string::npos) << m_Service.sent[1].json;
}

TEST_F(ContinuousEventManagerTest, EveryReportPassesTheLimitCheckUnderItsFullName)
{
    Events().RegisterCollector("col", &First);
    Events().ConfigureEvent("perf.on.v2", true, Config("col", 0.0f, 1.0f));
    Events().ConfigureEvent("perf.off.v1", false, Config("col", 0.0f, 1.0f));
    EventDataConfig custom = Config("col", 0.0f, 1.0f);
    custom.custom = true;
    Events().ConfigureEvent("mine", true, custom);
    // An event whose limit entry is switched off is refused at its report.
    m_Service.RegisterLimitEntry("perf.on.v2", true);
    Events().FindEvent("perf.off.v1")->Configure("perf.off.v1", true, Config("col", 0.0f, 1.0f));
    Events().SetStarted();
    Events().Update(1.0f);
    std::vector<std::string> types;
    for (const SentEvent& event : m_Service.sent)
        types.push_back(event.type);
    EXPECT_EQ(types, (std::vector<std::string>{"analytics.custom.v1", "perf.on.v2"}));
    EXPECT_NE(m_Service.sent[0].json.find("\"name\":\"mine\""), std::string::npos) << m_Service.sent[0].json;
    EXPECT_EQ(m_Service.skippedChecks, 2);
}

TEST_F(ContinuousEventManagerTest, FlushSendsOnlySampledEventsAndKeepsTimers)
{
    Events().RegisterCollector("col", &First);
    EventData* sampled = Events().ConfigureEvent("perf.a.v1", true, Config("col", 0.0f, 10.0f));
    EventData* idle = Events().ConfigureEvent("perf.b.v1", true, Config("col", 5.0f, 10.0f));
    Events().SetStarted();
    Events().Update(2.0f);
    Events().FlushAll();
    ASSERT_EQ(m_Service.sent.size(), 1u);
    EXPECT_EQ(m_Service.sent[0].type, "perf.a.v1");
    EXPECT_EQ(sampled->GetCount(), 0);
    EXPECT_FLOAT_EQ(sampled->GetPeriodElapsed(), 2.0f);
    EXPECT_FLOAT_EQ(idle->GetIntervalElapsed(), 2.0f);
    Events().ResetAll();
    EXPECT_FLOAT_EQ(sampled->GetPeriodElapsed(), 0.0f);
}

TEST_F(ContinuousEventManagerTest, ShutdownFlushesOnlyWhenStarted)
{
    Events().RegisterCollector("col", &First);
    Events().ConfigureEvent("perf.a.v1", true, Config("col", 0.0f, 10.0f));
    Events().Update(1.0f);
    Events().Shutdown();
    EXPECT_TRUE(m_Service.sent.empty());
    EXPECT_EQ(Events().GetEventCount(), 0u);
    EXPECT_EQ(Events().FindTypeFactory(Manager::kInt64Type), nullptr);

    Events().RegisterCollector("col", &First);
    Events().ConfigureEvent("perf.a.v1", true, Config("col", 0.0f, 10.0f));
    Events().SetStarted();
    Events().Update(1.0f);
    Events().Shutdown();
    EXPECT_EQ(m_Service.sent.size(), 1u);
}

TEST_F(ContinuousEventManagerTest, TheTypeMakersCoverTheFourScriptTypes)
{
    for (const char* type : {Manager::kFloatType, Manager::kDoubleType, Manager::kInt32Type, Manager::kInt64Type})
        EXPECT_NE(Events().FindTypeFactory(type), nullptr) << type;
    ScriptingObjectTypeToFactory* wide = Events().FindTypeFactory(Manager::kInt64Type);
    EXPECT_NE(dynamic_cast<ScriptingObjectTypeToFactoryT<int>*>(wide), nullptr) << "64-bit delegates read as int";
}

// A marker of the test's own, created once; its name is the event's name.
ProfilerMarker& TestMarker(const char* name)
{
    static ProfilerMarker marker;
    static bool created = false;
    if (!created)
    {
        ProfilerMarker::Create(marker, 0, name, 0);
        created = true;
    }
    return marker;
}

TEST_F(ContinuousEventManagerTest, MarkerEndsBecomeSamplesOfTheEventNamedLikeTheMarker)
{
    ASSERT_NE(GetProfilerManager(), nullptr);
    ProfilerMarker& marker = TestMarker("perf.marker.v1");
    EventData* other = Events().ConfigureEvent("perf.other.v1", true, Config("perf.marker.v1", 100.0f, 100.0f));
    auto* fed = dynamic_cast<EventDataT<unsigned long long>*>(
        Events().ConfigureEvent("perf.marker.v1", true, Config("perf.marker.v1", 100.0f, 100.0f)));
    ASSERT_NE(fed, nullptr);
    ASSERT_NE(other, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        ProfilerMarker::Begin(marker);
        ProfilerMarker::End(marker);
    }
    Events().Update(0.0f);
    EXPECT_EQ(fed->GetCount(), 3);
    EXPECT_EQ(fed->GetMin(), 0.0) << "the later listings carry 0";
    EXPECT_EQ(other->GetCount(), 0) << "names differ: not fed";
    Events().Shutdown();
    ProfilerMarker::Begin(marker);
    ProfilerMarker::End(marker);
}

TEST(ContinuousEventThreads, MarkerEndsFromFourThreadsAreAllCounted)
{
    ASSERT_NE(GetProfilerManager(), nullptr);
    RecordingService service;
    Manager& events = service.GetContinuousEventManager();
    ProfilerMarker& marker = TestMarker("perf.marker.v1");
    auto* fed = dynamic_cast<EventDataT<unsigned long long>*>(
        events.ConfigureEvent("perf.marker.v1", true, Config("perf.marker.v1", 1000.0f, 1000.0f)));
    ASSERT_NE(fed, nullptr);
    constexpr int kThreads = 4;
    constexpr int kEnds = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&marker] {
            for (int i = 0; i < kEnds; ++i)
            {
                ProfilerMarker::Begin(marker);
                ProfilerMarker::End(marker);
            }
        });
    int32_t drained = 0;
    while (drained < kThreads * kEnds)
    {
        events.Update(0.0f);
        drained = fed->GetCount();
        if (drained < kThreads * kEnds)
            std::this_thread::yield();
    }
    for (std::thread& thread : threads)
        thread.join();
    events.Update(0.0f);
    EXPECT_EQ(fed->GetCount(), kThreads * kEnds);
    events.Shutdown();
}
} // namespace
} // namespace ContinuousEventManagerTests
