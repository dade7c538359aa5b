// Performance reporting over a service that records what it would send, with the engine clock
// stepped by the tests: the settings' rule, the "performance" section switching reporting off and on,
// a second session, the session states, the frame-time histogram, the frame statistics and the
// rendering-info events, and the start-up and scene-load events.
#include "Modules/PerformanceReporting/PerformanceReportingManager.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/QuarnAnalytics/AnalyticsCoreStats.h"
#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"
#include "Modules/QuarnConnect/QuarnConnectSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/PerformanceFrameHook.h"
#include "Runtime/Utilities/TargetFrameRate.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "Startup/EngineStartup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PerformanceReportingTests
{
namespace
{
using namespace QuarnEngine::Analytics;

class Environment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions())); }
};
// Registered during static initialisation, so the object model is up before the first test runs.
// The framework owns the environment and deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

struct SentEvent
{
    std::string type;
    std::string json;
    bool Has(const std::string& text) const { return json.find(text) != std::string::npos; }
};

// Turns each event into its type and JSON text inside SendEvent, because the event is a local of
// the caller and is gone once the call returns. The limits and flags passed to SendEvent are not
// recorded.
class RecordingService final : public AnalyticsCoreStats
{
public:
    int32_t SendEvent(BaseAnalyticsEvent& event, const core::string& prefix, uint32_t version, int32_t,
                      bool) override
    {
        core::string text;
        const core::string type = ToJson(event, text, version, prefix);
        sent.push_back({type.c_str(), text.c_str()});
        return 0;
    }
    // Stands in for the "connect" section of a document. It must run before
    // OnPerformanceConfigChanged, which copies these flags into the manager.
    void ConfigureRouted(const char* name, bool enabled) { m_RoutedConfig.limits[name].enabled = enabled; }
    std::vector<std::string> Types() const
    {
        std::vector<std::string> types;
        for (const SentEvent& event : sent)
            types.push_back(event.type);
        return types;
    }
    std::vector<SentEvent> sent;
};

// The lookup is a plain function pointer without a context, so the fixture hands its service over
// through this static. It is null between tests.
RecordingService* s_Service = nullptr;
AnalyticsCoreStats* TestService()
{
    return s_Service;
}

// Drives a manager directly, without registering its hooks, on a clock that starts at 10 seconds
// and moves only when a test moves it.
class PerformanceReportingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A lambda without captures converts to a plain function pointer; the context carries the
        // fixture back to it.
        m_Clock.read = [](void* self) { return static_cast<PerformanceReportingTest*>(self)->m_Now; };
        m_Clock.context = this;
        m_PreviousClock = SetEngineClockSource(&m_Clock);
        m_Settings = Object::Produce<QuarnConnectSettings>();
        m_Settings->m_Enabled = true;
        // Only the performance record is forced on; the analytics one stays off, so a test can try
        // each alone.
        m_Settings->m_PerformanceReportingSettings.ForceEnabled(true);
        SetManagerInContext(kQuarnConnectSettingsSlot, m_Settings);
        s_Service = &m_Service;
        m_Manager.SetServiceLookup(&TestService);
        // -1 means no target rate. It is global state, so it is set here and again in TearDown to
        // keep one test's rate from reaching the next.
        SetTargetFrameRate(-1);
    }
    void TearDown() override
    {
        // This manager never registered hooks, so its destructor returns before reaching Stop. The
        // listeners have to be taken out here, while the service still exists.
        m_Manager.Stop();
        s_Service = nullptr;
        SetTargetFrameRate(-1);
        // The slot is emptied before the object is destroyed, so nothing can look up a dead
        // settings object.
        SetManagerInContext(kQuarnConnectSettingsSlot, nullptr);
        DestroySingleObject(m_Settings);
        SetEngineClockSource(m_PreviousClock);
    }
    // A routed document: its "connect" events enable both performance events, its "performance"
    // section carries the switch.
    void RouteDocument(const char* performance)
    {
        m_Service.ConfigureRouted(PerformanceReportingManager::kRenderingInfoEvent, true);
        m_Service.ConfigureRouted(PerformanceReportingManager::kSceneLoadTimeEvent, true);
        // For {"enabled":true} the reader gets {"performance":{"enabled":true}} and stands at the
        // root, from where the manager opens the section by name.
        const std::string text = std::string("{\"performance\":") + performance + "}";
        JSONRead reader(text.c_str());
        m_Manager.OnPerformanceConfigChanged("performance", reader, true);
    }
    void Frame(double seconds)
    {
        // The clock moves before the hook runs, so the step is the length of the frame: Frame(0.5)
        // at 10.0 ends a half-second frame at 10.5.
        m_Now += seconds;
        m_Manager.OnFrame();
    }
    // Null until Start has configured the event.
    ContinuousEvent::EventDataT<unsigned long long>* FrameTimes()
    {
        return dynamic_cast<ContinuousEvent::EventDataT<unsigned long long>*>(
            m_Service.GetContinuousEventManager().FindEvent(PerformanceReportingManager::kFrameTimeEvent));
    }

    // The members below are destroyed in reverse order, so the manager goes before the service it
    // uses.
    double m_Now = 10.0;
    EngineClockSource m_Clock;
    const EngineClockSource* m_PreviousClock = nullptr;
    QuarnConnectSettings* m_Settings = nullptr;
    RecordingService m_Service;
    PerformanceReportingManager m_Manager;
};

TEST_F(PerformanceReportingTest, AllowedByEitherSettingsRecord)
{
    EXPECT_TRUE(m_Manager.IsAllowed()) << "performance settings alone";
    // With performance off and analytics still off nothing allows reporting; analytics alone then
    // turns it back on.
    m_Settings->m_PerformanceReportingSettings.ForceEnabled(false);
    EXPECT_FALSE(m_Manager.IsAllowed());
    m_Settings->m_QuarnAnalyticsSettings.ForceEnabled(true);
    EXPECT_TRUE(m_Manager.IsAllowed());
    SetManagerInContext(kQuarnConnectSettingsSlot, nullptr);
    EXPECT_FALSE(m_Manager.IsAllowed()) << "no settings";
    // Put back so that Start finds the settings again; this time it is the analytics record that
    // allows reporting.
    SetManagerInContext(kQuarnConnectSettingsSlot, m_Settings);
    m_Manager.Start();
    EXPECT_TRUE(m_Service.IsServiceEnabled(PerformanceReportingManager::kServiceName));
}

TEST_F(PerformanceReportingTest, ThePerformanceSectionSwitchesReportingAtOnce)
{
    m_Manager.Start();
    RouteDocument("{\"enabled\":true}");
    // -5 is the handle of no scene; the event is still sent, with the scene named as null.
    m_Manager.OnSceneLoaded(-5, 0);
    m_Manager.OnSceneLoadTimes(1, "Level", 1.0f, 1.0f, 1.0f, 3.0f);
    EXPECT_EQ(m_Service.Types(), (std::vector<std::string>{"perf.renderingInfo.v3", "perf.sceneLoadingTime.v1"}));

    m_Service.sent.clear();
    RouteDocument("{\"enabled\":false}");
    // Switching off doesn't end the session: m_Started stays true, and only IsActive turns false.
    // That is why the later document can switch reporting on again without a new Start.
    EXPECT_TRUE(m_Manager.GetState().m_Started);
    EXPECT_FALSE(m_Manager.IsActive());
    m_Manager.OnSceneLoaded(-5, 0);
    m_Manager.OnSceneUnloaded(-5);
    m_Manager.OnSceneLoadTimes(1, "Level", 1.0f, 1.0f, 1.0f, 3.0f);
    // The start-up event is used up here although nothing is sent, so it doesn't turn up after
    // reporting is switched on again.
    m_Manager.OnFirstSceneLoaded();
    Frame(0.5);
    EXPECT_TRUE(m_Service.sent.empty());
    EXPECT_EQ(m_Manager.GetFrameStats().m_TotalFrames, 0);

    RouteDocument("{\"other\":1}"); // no "enabled": the switch stays off
    EXPECT_FALSE(m_Manager.IsActive());
    RouteDocument("{\"enabled\":true}");
    m_Manager.OnSceneUnloaded(-5);
    EXPECT_EQ(m_Service.Types(), (std::vector<std::string>{"perf.renderingInfo.v3"}));
}

TEST_F(PerformanceReportingTest, ASecondSessionReconfiguresTheFrameTimeEventDisabled)
{
    ContinuousEvent::Manager& events = m_Service.GetContinuousEventManager();
    m_Manager.Start();
    // Frame time plus used and reserved memory, each for native and managed: 1 + 2 + 2 = 5.
    EXPECT_EQ(events.GetCollectorFactoryCount(), 5u);
    ASSERT_NE(FrameTimes(), nullptr);
    EXPECT_FALSE(FrameTimes()->IsEnabled());
    EXPECT_FLOAT_EQ(FrameTimes()->GetPeriod(), 300.0f);

    // The configuration enables it; frame times of 17, 1500 and 0 ms.
    EventDataConfig config;
    config.collectorName = PerformanceReportingManager::kFrameTimeCollector;
    config.period = 300.0f;
    events.ConfigureEvent(PerformanceReportingManager::kFrameTimeEvent, true, config);
    for (double ms : {17.0, 1500.0, 0.0})
        FrameTimes()->AddSample(ms);
    const std::vector<unsigned long long> thresholds(FrameTimes()->GetThresholds().begin(),
                                                     FrameTimes()->GetThresholds().end());
    // The nine thresholds were passed from high to low; they come back in ascending order with a 0
    // in front, which makes ten buckets.
    EXPECT_EQ(thresholds, (std::vector<unsigned long long>{0, 8, 11, 16, 22, 33, 66, 142, 250, 1000}));
    const std::vector<int32_t> counts(FrameTimes()->GetBucketCounts().begin(), FrameTimes()->GetBucketCounts().end());
    // A bucket is named by its upper end: 17 lies above 16 and up to 22, so it counts under 22,
    // the fifth. 0 goes into the first, and 1500, beyond every threshold, into the last.
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

    m_Manager.Stop();
    m_Manager.Start();
    // Registering the same collector names again adds none. The event is back to disabled although
    // it was enabled before, and its counts are cleared.
    EXPECT_EQ(events.GetCollectorFactoryCount(), 5u);
    EXPECT_FALSE(FrameTimes()->IsEnabled());
    for (int32_t count : FrameTimes()->GetBucketCounts())
        EXPECT_EQ(count, 0);
}

TEST_F(PerformanceReportingTest, PausesAndResumesChangeNothing)
{
    // A 2 before any start must not start reporting, and a 2 or 3 after it must not stop it.
    m_Manager.OnAnalyticsSessionStateChanged(2);
    EXPECT_FALSE(m_Manager.GetState().m_Started);
    m_Manager.OnAnalyticsSessionStateChanged(1);
    EXPECT_TRUE(m_Manager.GetState().m_Started);
    m_Manager.OnAnalyticsSessionStateChanged(2);
    m_Manager.OnAnalyticsSessionStateChanged(3);
    EXPECT_TRUE(m_Manager.GetState().m_Started);
    m_Manager.OnAnalyticsSessionStateChanged(0);
    EXPECT_FALSE(m_Manager.GetState().m_Started);
}

// The members of the last rendering-info event, one member's text.
std::string Member(const SentEvent& event, const std::string& key)
{
    // The quotes and colon keep the key from matching a longer key or a value. The result is raw
    // JSON text, so a string keeps its quotes; an absent key gives an empty string. A value ends
    // at the first comma or closing brace, so this suits only strings without either and objects
    // without nested ones.
    const std::string quoted = "\"" + key + "\":";
    const size_t at = event.json.find(quoted);
    if (at == std::string::npos)
        return "";
    const size_t start = at + quoted.size();
    if (event.json[start] == '{')
        return event.json.substr(start, event.json.find('}', start) + 1 - start);
    return event.json.substr(start, event.json.find_first_of(",}", start) - start);
}

TEST_F(PerformanceReportingTest, FrameStatisticsInRenderingInfoEvents)
{
    // Frames are in seconds, while the expected members are raw JSON text in the form Member
    // returns.
    struct Case
    {
        const char* what;
        int32_t targetFrameRate;
        std::vector<double> frames;
        std::vector<std::pair<const char*, const char*>> members;
    };
    // At 30 frames a second the limit is 1000 / 30 = 33.3 ms, so the 34 ms frame is long and the
    // 33 ms one is not. A target of -1 is reported as 0. For 10 and 30 ms the mean is (10 + 30) /
    // 2 = 20.
    const Case cases[] = {
        {"a frame beyond the target's time is long", 30, {0.034, 0.033},
         {{"target_frame_rate", "30"}, {"long_frames_since_reset", "1"}, {"frames_since_reset", "2"}}},
        {"no target: no long frames", -1, {0.5}, {{"target_frame_rate", "0"}, {"long_frames_since_reset", "0"}}},
        {"no frames", -1, {},
         {{"frames_since_reset", "0"}, {"min_dtms", "0"}, {"max_dtms", "0"}, {"variance_dtms", "0"}}},
        {"two frames", -1, {0.010, 0.030},
         {{"mean_dtms", "20"}, {"min_dtms", "10"}, {"max_dtms", "30"}, {"variance_dtms", "0"}}},
    };
    m_Manager.Start();
    RouteDocument("{\"enabled\":true}");
    for (const Case& c : cases)
    {
        SetTargetFrameRate(c.targetFrameRate);
        m_Manager.OnActiveSceneChanged(nullptr, nullptr); // frame-rate change, if any, and a reset
        // Drops what the setup call sent, so the single event expected below is the one that
        // carries this case's frames.
        m_Service.sent.clear();
        for (double frame : c.frames)
            Frame(frame);
        m_Manager.OnActiveSceneChanged(nullptr, nullptr);
        ASSERT_EQ(m_Service.sent.size(), 1u) << c.what;
        EXPECT_TRUE(m_Service.sent[0].Has("\"ctx_name\":\"change_active_scene\",\"ctx_prev_scene\":\"null\""))
            << m_Service.sent[0].json;
        for (const auto& [key, value] : c.members)
            EXPECT_EQ(Member(m_Service.sent[0], key), value) << c.what << ": " << key;
    }
}

TEST_F(PerformanceReportingTest, ARateChangeBeforeASceneChangeSendsTwoEvents)
{
    m_Manager.Start();
    RouteDocument("{\"enabled\":true}");
    Frame(0.016);
    SetTargetFrameRate(60);
    // The new rate is noticed inside this call. The frame so far is reported first, under the old
    // rate of -1, and the statistics are reset; the unload event then shows 0 frames since the
    // reset but still 1 in total.
    m_Manager.OnSceneUnloaded(-5);
    ASSERT_EQ(m_Service.sent.size(), 2u);
    EXPECT_EQ(Member(m_Service.sent[0], "ctx_name"), "\"changed_target_frame_rate\"");
    EXPECT_EQ(Member(m_Service.sent[0], "ctx_prev_frame_rate"), "-1");
    EXPECT_EQ(Member(m_Service.sent[0], "frames_since_reset"), "1");
    EXPECT_EQ(Member(m_Service.sent[1], "ctx_name"), "\"unload_scene\"");
    EXPECT_EQ(Member(m_Service.sent[1], "ctx_scene"), "\"null\"");
    EXPECT_EQ(Member(m_Service.sent[1], "frames_since_reset"), "0");
    EXPECT_EQ(Member(m_Service.sent[1], "total_frames"), "1") << "totals stay";
}

TEST_F(PerformanceReportingTest, FramesASecondAndLoadModeNames)
{
    FrameTimeStats stats;
    // A fifth frame closes a second holding four before it; a 171st one holding 170.
    for (int i = 0; i < 4; ++i)
        stats.AddFrame(0.125f, 0, 0, -1);
    // 4 x 0.125 + 0.5 is exactly 1.0, and these fractions are exact in binary, so the second
    // closes without rounding trouble.
    stats.AddFrame(0.5f, 0, 0, -1);
    EXPECT_EQ(stats.m_FramesThisSecond, 0);
    for (int i = 0; i < 170; ++i)
        stats.AddFrame(0.001f, 0, 0, -1);
    // The 170 short frames add up to only 0.17 s, so it is this frame that closes the second. A
    // count of 170 is above the other thresholds and lands in the last bucket.
    stats.AddFrame(1.0f, 0, 0, -1);
    EXPECT_EQ(stats.m_FrameCountBuckets[1], 1) << "bucket 5";
    EXPECT_EQ(stats.m_FrameCountBuckets[24], 1) << "bucket 2147483647";
    EXPECT_EQ(stats.m_FrameCountThresholds[24], 2147483647);

    m_Manager.Start();
    RouteDocument("{\"enabled\":true}");
    // Load mode 2 is reported by the name of the first scene's load.
    m_Manager.OnSceneLoaded(-5, 2);
    ASSERT_EQ(m_Service.sent.size(), 1u);
    EXPECT_EQ(Member(m_Service.sent[0], "ctx_mode"), "\"scene_load_first_scene\"");
    EXPECT_EQ(Member(m_Service.sent[0], "ctx_name"), "\"scene_loaded_after_awake\"");
}

TEST_F(PerformanceReportingTest, StartupTimesAreSentOnceAndOnlyWhileReporting)
{
    m_Manager.RecordStartupTime(StartupMilestone::GfxBeforeInit);
    m_Now = 11.5;
    // No session has started, so nothing goes out, yet the time 11.5 s is stored and the event is
    // marked as sent.
    m_Manager.OnFirstSceneLoaded();
    EXPECT_TRUE(m_Manager.IsStartupEventSent());
    m_Manager.Start();
    m_Manager.OnFirstSceneLoaded();
    EXPECT_TRUE(m_Service.sent.empty()) << "the session started after the first scene";
    m_Now = 12.0;
    // Returns before recording, so SceneDone stays at 11500000 and doesn't become 12000000.
    m_Manager.OnFirstSceneLoaded();
    EXPECT_EQ(m_Manager.GetStartupTimes()[static_cast<size_t>(StartupMilestone::SceneDone)], 11500000u);
}

TEST_F(PerformanceReportingTest, StartupEventLeavesOutMissingMilestones)
{
    // No document is routed here: the configuration switch is on by default, and the start-up
    // event has no enable flag of its own.
    m_Manager.Start();
    m_Manager.RecordStartupTime(StartupMilestone::GfxBeforeInit);
    m_Now = 10.25;
    m_Manager.OnSplashScreenState(5); // not a splash state of ours
    m_Manager.OnFirstSceneLoaded();
    ASSERT_EQ(m_Service.sent.size(), 1u);
    EXPECT_EQ(m_Service.sent[0].type, "perf.startupTime.v1");
    // The clock read 10.0 and then 10.25 s, hence 10000000 and 10250000. The closing brace in the
    // expected text shows that no milestone follows scene_done.
    EXPECT_TRUE(m_Service.sent[0].Has("\"gfx_before_init\":10000000,\"scene_done\":10250000}"))
        << m_Service.sent[0].json;
    EXPECT_FALSE(m_Service.sent[0].Has("splash"));
}

TEST_F(PerformanceReportingTest, SceneLoadTimesInMicroseconds)
{
    m_Manager.Start();
    RouteDocument("{\"enabled\":true}");
    m_Manager.OnSceneLoadTimes(-1, "Loose", 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(m_Service.sent.empty()) << "a scene outside the build list";
    // Milliseconds times 1000: 250 becomes 250000. The values are whole numbers, so the truncation
    // changes nothing.
    m_Manager.OnSceneLoadTimes(2, "Level", 250.0f, 500.0f, 125.0f, 1000.0f);
    ASSERT_EQ(m_Service.sent.size(), 1u);
    EXPECT_TRUE(m_Service.sent[0].Has("\"scene_name\":\"Level\",\"scene_index\":2,\"background_time\":250000,"
                                      "\"integrate_time\":500000,\"ts_integrate_time\":125000,\"total_time\":1000000"))
        << m_Service.sent[0].json;
}
TEST_F(PerformanceReportingTest, TheModuleHooksInAndOutOfTheEngine)
{
    // The fixture's own manager is separate from the module's instance and hears none of the
    // callbacks invoked below, since it registered no hooks.
    ASSERT_EQ(GetPerformanceReportingManager(), nullptr);
    CreatePerformanceReporting();
    PerformanceReportingManager* manager = GetPerformanceReportingManager();
    ASSERT_NE(manager, nullptr);
    // Must come before the session starts, because Start fetches the service through this lookup.
    manager->SetServiceLookup(&TestService);
    EXPECT_NE(GetPerformanceFrameHook(), nullptr);
    m_Now = 12.0;
    GetGlobalCallbacks().splashScreenStateChanged.Invoke(2);
    // Two hooks answer this callback: one stamps GfxBeforeInit, the other updates the service's
    // enabled state.
    GetGlobalCallbacks().beforeGfxDeviceCreation.Invoke();
    EXPECT_EQ(manager->GetStartupTimes()[static_cast<size_t>(StartupMilestone::SplashFadingOut)], 12000000u);
    EXPECT_EQ(manager->GetStartupTimes()[static_cast<size_t>(StartupMilestone::GfxBeforeInit)], 12000000u);
    // Only the first argument, the state, is used; the hook ignores the rest.
    GetAnalyticsSessionStateCallbacks().Invoke(1, 7, 0, 1, 0);
    EXPECT_TRUE(manager->GetState().m_Started);
    m_Now = 12.5;
    // Goes through the engine's hook slot and not OnFrame directly, which shows that FrameHook
    // reaches the instance.
    InvokePerformanceFrameHook();
    EXPECT_EQ(manager->GetFrameStats().m_TotalFrames, 1);

    // The session is still running; taking the hooks out also stops it, so the service has to be
    // alive at this point.
    DestroyPerformanceReporting();
    EXPECT_EQ(GetPerformanceReportingManager(), nullptr);
    EXPECT_EQ(GetPerformanceFrameHook(), nullptr);
    GetGlobalCallbacks().splashScreenStateChanged.Invoke(2); // nobody listens any more
    GetAnalyticsSessionStateCallbacks().Invoke(0, 7, 0, 1, 0);
}
} // namespace
} // namespace PerformanceReportingTests
