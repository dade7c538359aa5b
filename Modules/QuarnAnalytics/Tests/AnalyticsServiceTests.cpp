// The analytics service object under a clock the test moves, fresh player preferences and connect
// settings in test mode: set-up from the settings, the session's notifications driving the states
// (start, pause and resume within and after 30 minutes, the two kinds of stop), the heartbeat, the
// event path with its hourly limits and limit events, events kept pending until the service runs,
// and the module's service with its update step.
#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"
#include "Modules/QuarnAnalytics/Tests/AnalyticsCycleDriver.h"
#include "Modules/QuarnAnalytics/QuarnAnalytics.h"
#include "Modules/QuarnConnect/QuarnConnectSettings.h"
#include "Modules/QuarnConnect/StoredAnalyticsUserId.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"
#include "Tests/Support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AnalyticsServiceTests
{
namespace
{
using namespace QuarnEngine::Analytics;
using State = AnalyticsServiceState;
using SessionState = AnalyticsSessionState;
using Reason = AnalyticsSessionReason;
constexpr uint64_t kMinuteMs = 60 * 1000;

// Uploads of the running service go to a loopback port nothing listens on: each fails at once.
const std::string& EventUrl()
{
    // The static keeps one port for the whole run and keeps the string alive, so the c_str()
    // pointers in the case tables and settings stay valid.
    static const std::string url = "http://127.0.0.1:" + std::to_string(LoopbackServer::FindClosedPort()) + "/events";
    return url;
}

// The configuration request goes to a closed port too: the cycle ends from the stored copy.
const std::string& ConfigUrl()
{
    static const std::string url = "http://127.0.0.1:" + std::to_string(LoopbackServer::FindClosedPort()) + "/config";
    return url;
}

// The middle class with the heartbeat on and the configuration's tables in reach; Start can be made
// to try a shutdown from inside its transition.
class TestService final : public AnalyticsCoreStats
{
public:
    // Recording has to be on before the first event, because the tests read their events back from
    // GetQueuedEvents. The start-up switch matters too: with it off, a service stays in
    // Configuring after its cycle, as the last but one test shows.
    TestService()
    {
        GetDispatcherService().RecordQueuedEvents(true);
        m_HeartbeatEnabled = true;
        m_InitializeOnStartup = true;
    }
    void Start() override
    {
        // Runs inside the transition to Running, so the Shutdown here is a request made while
        // another is still being carried out. Its answer is kept for the test, and the base
        // class's Start still has to run to finish the transition.
        if (shutdownInStart)
            shutdownAnswer = Shutdown();
        AnalyticsCoreStats::Start();
    }
    // Gives write access to the applied configuration, so that a test can add a limit without
    // sending a document through the router.
    AnalyticsConnectConfig& Config() { return m_Config; }

    bool shutdownInStart = false;
    // Starts as true, the opposite of the expected answer, so a test can't pass if the call in
    // Start never happened.
    bool shutdownAnswer = true;
};

// Sets up what a service needs around it: a clock, connect settings in their manager slot and a
// session service. The tests create the service themselves, after SetUp, because it reads the
// settings and reacts to the session.
class AnalyticsServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The engine wants seconds as a double and the tests count milliseconds, so 1500 becomes
        // 1.5. The lambda captures nothing, as it must to serve as a plain function pointer; the
        // fixture reaches it through the context.
        m_Clock.read = [](void* self) { return static_cast<AnalyticsServiceTest*>(self)->m_NowMs / 1000.0; };
        m_Clock.context = this;
        m_PreviousClock = SetEngineClockSource(&m_Clock);
        m_Settings = Object::Produce<QuarnConnectSettings>();
        m_Settings->m_Enabled = true;
        m_Settings->m_TestMode = true;
        m_Settings->m_ConfigUrl = ConfigUrl().c_str();
        m_Settings->m_EventUrl = EventUrl().c_str();
        m_Settings->m_QuarnAnalyticsSettings.ForceEnabled(true);
        SetManagerInContext(kQuarnConnectSettingsSlot, m_Settings);
        CreateSessionService();
    }
    // The session service goes first, then the slot is emptied before the settings object it
    // points to is destroyed. The previous clock must be put back because the engine holds the
    // address of a member of this fixture, which is about to disappear.
    void TearDown() override
    {
        DestroySessionService();
        SetManagerInContext(kQuarnConnectSettingsSlot, nullptr);
        DestroySingleObject(m_Settings);
        SetEngineClockSource(m_PreviousClock);
    }
    static std::vector<std::string> Names(DispatcherService& dispatcher)
    {
        std::vector<std::string> names;
        for (const DispatcherService::QueuedEvent& event : dispatcher.GetQueuedEvents())
            names.push_back(event.name.c_str());
        return names;
    }
    // The record is never emptied by reading it, so counts are totals since the service was
    // created. Tests therefore compare with an earlier count or expect running totals.
    static size_t Count(DispatcherService& dispatcher, const std::string& name)
    {
        size_t count = 0;
        for (const std::string& queued : Names(dispatcher))
            count += queued == name ? 1 : 0;
        return count;
    }
    // Each match overwrites the one before, so the latest event with the name wins. Without a
    // match the text is empty and a search in it fails.
    static std::string LastJson(DispatcherService& dispatcher, const std::string& name)
    {
        std::string json;
        for (const DispatcherService::QueuedEvent& event : dispatcher.GetQueuedEvents())
            if (name == event.name.c_str())
                json = event.json.c_str();
        return json;
    }
    // The first scene's start, then the configuration cycle to its end.
    void StartSession(TestService& service)
    {
        // The failing ASSERT macros in here leave this helper and not the calling test, so a test
        // that depends on the state may check it again itself.
        GetSessionService()->SetState(SessionState::Started, Reason::FirstSceneLoaded);
        ASSERT_EQ(service.GetState(), State::Configuring);
        ASSERT_TRUE(CompleteCycle(service));
        ASSERT_EQ(service.GetState(), State::Running);
    }
    // Drives the configuration request to its end and returns whether it got there. The service is
    // then made the dispatcher's listener, whatever the result, so that it receives the
    // dispatcher's notifications from here on.
    static bool CompleteCycle(BaseQuarnAnalytics& service)
    {
        AnalyticsCycleDriver driver(service);
        const bool done = driver.Complete();
        service.GetDispatcherService().SetListener(&service);
        return done;
    }
    void SetSession(SessionState state, Reason reason) { GetSessionService()->SetState(state, reason); }

    FoundationTestFolder m_Folder;
    // The time all tests see, in milliseconds. It moves only when a test changes it, so a pause or
    // a heartbeat interval takes no real time.
    uint64_t m_NowMs = 1000;
    EngineClockSource m_Clock;
    const EngineClockSource* m_PreviousClock = nullptr;
    QuarnConnectSettings* m_Settings = nullptr;
};

TEST_F(AnalyticsServiceTest, TheSettingsDecideWhetherTheServiceSetsUp)
{
    struct Case
    {
        const char* what;
        bool settings;
        const char* eventUrl;
        int32_t testInitMode;
        State expected;
        uint32_t folderFlags;
    };
    // The rows differ in what set-up needs: without an event address or without settings the
    // service stays in None. A start-up mode out of range doesn't stop it; the folder flags then
    // fall back to 0, whereas mode 2 gives 2.
    const Case cases[] = {
        {"test mode with both addresses", true, EventUrl().c_str(), 2, State::Configuring, 2},
        {"a test start-up mode out of range", true, EventUrl().c_str(), 7, State::Configuring, 0},
        {"no event address", true, "", 0, State::None, 0},
        {"no connect settings", false, EventUrl().c_str(), 0, State::None, 0},
    };
    for (const Case& c : cases)
    {
        m_Settings->m_EventUrl = c.eventUrl;
        m_Settings->m_TestInitMode = c.testInitMode;
        // Null takes the settings out of the slot while the fixture still owns the object, so the
        // next row can put it back and TearDown can destroy it.
        SetManagerInContext(kQuarnConnectSettingsSlot, c.settings ? m_Settings : nullptr);
        TestService service;
        // Has to come before the session change below: the tests in which the session moves the
        // service call it first.
        service.AttachConfig();
        SetSession(SessionState::Started, Reason::FirstSceneLoaded);
        EXPECT_EQ(service.GetState(), c.expected) << c.what;
        EXPECT_EQ(service.GetDispatcherService().IsInitialized(), c.expected != State::None) << c.what;
        if (c.expected != State::None)
        {
            EXPECT_EQ(service.GetDispatcherService().GetFolderFlags(), c.folderFlags) << c.what;
            // No cloud project is set here, so the service makes up an identifier of its own. Just
            // its first six characters are compared.
            EXPECT_EQ(service.GetAppId().substr(0, 6), core::string("local.")) << c.what;
            EXPECT_EQ(service.GetCommonHeader().sessionId, GetSessionService()->GetSessionId()) << c.what;
            EXPECT_EQ(service.GetCommonHeader().platformId, 8u) << c.what;
        }
        // The session service outlives the service of this row. Stopping the session here lets the
        // service react while it still exists and lets the next row start from a stopped session.
        SetSession(SessionState::Stopped, Reason::PlayerQuit);
    }
}

TEST_F(AnalyticsServiceTest, RequestsOutsideTheTableOrDuringATransitionAreRefused)
{
    TestService service;
    EXPECT_FALSE(service.RequestState(State::Paused)) << "nothing to pause in state 0";
    EXPECT_FALSE(service.Shutdown()) << "state 0";
    // Sets the service up directly, without the session, which stops it in Initialized, a state
    // the notifications pass through without a pause.
    ASSERT_TRUE(service.SetupFromSettings());
    ASSERT_EQ(service.GetState(), State::Initialized);
    EXPECT_FALSE(service.RequestState(State::Paused));
    EXPECT_EQ(service.GetState(), State::Initialized);
    // The answer is true because the request was carried out, though the state reached is not the
    // one asked for: from Initialized, Running leads to Configuring. Callers must look at GetState
    // to learn where they are.
    EXPECT_TRUE(service.RequestState(State::Running)) << "running asks for the configuration first";
    EXPECT_EQ(service.GetState(), State::Configuring);
    EXPECT_FALSE(service.IsConfigApplied());
    // Switched on just now, so that the Shutdown attempt happens in the transition from
    // Configuring to Running at the end of the cycle. It must be refused without disturbing that
    // transition: the service ends in Running with its dispatcher still initialised.
    service.shutdownInStart = true;
    ASSERT_TRUE(CompleteCycle(service));
    EXPECT_EQ(service.GetState(), State::Running);
    EXPECT_FALSE(service.shutdownAnswer) << "Shutdown during a transition";
    EXPECT_TRUE(service.GetDispatcherService().IsInitialized());
}

TEST_F(AnalyticsServiceTest, TheSessionsNotificationsDriveTheStates)
{
    TestService service;
    service.AttachConfig();
    StartSession(service);
    DispatcherService& dispatcher = service.GetDispatcherService();
    // The first start in a fresh folder sends all three, in this order. Later starts are expected
    // to add just the start event.
    EXPECT_EQ(Names(dispatcher), (std::vector<std::string>{"analytics.appStart.v1", "analytics.appInstall.v1",
                                                           "analytics.deviceInfo.v1"}));
    EXPECT_TRUE(dispatcher.IsProducerRunning());

    m_NowMs += kMinuteMs;
    SetSession(SessionState::Paused, Reason::ApplicationPaused);
    EXPECT_EQ(service.GetState(), State::Paused);
    EXPECT_FALSE(dispatcher.IsProducerRunning());
    // Ten minutes are below the 30 minute limit, so the session goes on: the configuration already
    // applied is used again and no further "appStart" is recorded.
    m_NowMs += 10 * kMinuteMs;
    SetSession(SessionState::Resumed, Reason::ApplicationResumed);
    EXPECT_EQ(service.GetState(), State::Running) << "the same session starts at once";
    EXPECT_EQ(Names(dispatcher),
              (std::vector<std::string>{"analytics.appStart.v1", "analytics.appInstall.v1", "analytics.deviceInfo.v1",
                                        "analytics.appPause.v1", "analytics.appRunning.v1", "analytics.appResume.v1"}));

    SetSession(SessionState::Paused, Reason::ApplicationPaused);
    // One millisecond over the limit, counted from the pause just above, makes the resume open a
    // new session. The service then can't go straight to Running and needs another configuration
    // cycle.
    m_NowMs += 30 * kMinuteMs + 1;
    SetSession(SessionState::Resumed, Reason::ApplicationResumed);
    EXPECT_TRUE(service.IsNewSession());
    EXPECT_EQ(service.GetState(), State::Configuring) << "a new session fetches the configuration again";
    ASSERT_TRUE(CompleteCycle(service));
    EXPECT_EQ(service.GetState(), State::Running);
    // The start event is the last one recorded, so neither the install nor the device event
    // follows it this time. The total of 2 below includes the first session's.
    EXPECT_EQ(Names(dispatcher).back(), "analytics.appStart.v1");
    EXPECT_EQ(Count(dispatcher, "analytics.appStart.v1"), 2u);

    // The session state is Stopped here and at the end of the test alike; the reason decides.
    // Leaving play mode keeps the dispatcher initialised for another start, quitting releases it
    // and brings the service to Stopped.
    SetSession(SessionState::Stopped, Reason::ExitPlayMode);
    EXPECT_EQ(service.GetState(), State::Paused) << "leaving play mode pauses";
    EXPECT_TRUE(dispatcher.IsInitialized());
    SetSession(SessionState::Started, Reason::FirstSceneLoaded);
    ASSERT_TRUE(CompleteCycle(service));
    ASSERT_EQ(service.GetState(), State::Running);
    SetSession(SessionState::Stopped, Reason::PlayerQuit);
    EXPECT_EQ(service.GetState(), State::Stopped) << "quitting shuts down";
    EXPECT_FALSE(dispatcher.IsInitialized());
    EXPECT_FALSE(service.Shutdown()) << "already shut down";
}

TEST_F(AnalyticsServiceTest, AnotherCloudProjectOnAResumeSetsTheServiceUpAgainUnderIt)
{
    // The identifier is read when the service sets itself up, so it has to be there before the
    // session starts.
    SetConnectCloudProjectId("first-project");
    TestService service;
    service.AttachConfig();
    StartSession(service);
    EXPECT_EQ(service.GetAppId(), core::string("first-project"));
    SetSession(SessionState::Paused, Reason::ApplicationPaused);
    SetConnectCloudProjectId("second-project");
    // The clock hasn't moved since the pause, so this is the same session and a plain resume would
    // lead to Running at once. Ending in Configuring therefore shows that the changed project made
    // the service set itself up anew, with its dispatcher too.
    SetSession(SessionState::Resumed, Reason::ApplicationResumed);
    EXPECT_EQ(service.GetAppId(), core::string("second-project"));
    EXPECT_EQ(service.GetDispatcherService().GetAppId(), core::string("second-project"));
    EXPECT_EQ(service.GetState(), State::Configuring) << "set up afresh, then configured";
    ASSERT_TRUE(CompleteCycle(service));
    EXPECT_EQ(service.GetState(), State::Running);
    // The identifier is not part of the fixture and TearDown doesn't reset it. Left in place it
    // would reach other tests, such as those that expect a "local." identifier.
    SetConnectCloudProjectId("");
}

TEST_F(AnalyticsServiceTest, EnabledServicesAreCountedOnceAndNeverBelowZero)
{
    TestService service;
    ASSERT_EQ(service.GetEnabledServiceCount(), 1) << "deviceStats";
    struct Step
    {
        const char* name;
        bool on;
        int32_t count;
    };
    // Starting from 1, the count goes 2, 2, 2, 1, 0, 0. Enabling twice counts once, and disabling
    // a name that is unknown or already off changes nothing, so the count always matches the
    // number of services that are on.
    const Step steps[] = {{"performance", true, 2}, {"performance", true, 2}, {"absent", false, 2},
                          {"performance", false, 1}, {"deviceStats", false, 0}, {"deviceStats", false, 0}};
    for (const Step& step : steps)
    {
        service.SetServiceEnabled(step.name, step.on);
        EXPECT_EQ(service.GetEnabledServiceCount(), step.count) << step.name << " " << step.on;
    }
    EXPECT_FALSE(service.IsAnyServiceEnabled());
    BaseAnalyticsEvent event("unsent", 0);
    // 0 means the event was dropped. With a service on, the same early event would be kept as
    // pending and answered with 1, so the pending count is checked as well.
    EXPECT_EQ(service.SendEvent(event, "", 1, kSendNow, false), 0) << "no service on: dropped";
    EXPECT_EQ(service.GetPendingEventCount(), 0u);
}

TEST_F(AnalyticsServiceTest, TheHeartbeatFollowsTheIntervalListAndSurvivesAPause)
{
    TestService service;
    service.AttachConfig();
    StartSession(service);
    DispatcherService& dispatcher = service.GetDispatcherService();
    const uint64_t first = m_NowMs;
    // Sends no heartbeat; it just sets the moment from which the first interval is counted.
    // Without it the loop's first step would do that.
    service.Update(); // the first update step arms the heartbeat
    std::vector<uint64_t> beats;
    // Steps of 10 s hit each due time exactly, because the intervals are multiples of 10. A beat
    // is noticed by the count growing over one Update.
    for (uint64_t at = first; at <= first + 4800 * 1000; at += 10 * 1000)
    {
        m_NowMs = at;
        const size_t before = Count(dispatcher, "analytics.appRunning.v1");
        service.Update();
        if (Count(dispatcher, "analytics.appRunning.v1") != before)
            beats.push_back((at - first) / 1000);
    }
    // The sums of the intervals 60, 120, 120, 300 and 600, then 900 again and again: 60, 180, 300,
    // 600, 1200, 2100, 3000, 3900, 4800.
    EXPECT_EQ(beats, (std::vector<uint64_t>{60, 180, 300, 600, 1200, 2100, 3000, 3900, 4800}));
    const std::string running = LastJson(dispatcher, "analytics.appRunning.v1");
    EXPECT_NE(running.find("\"duration\":"), std::string::npos) << running;
    EXPECT_NE(running.find("\"local_time_offset\":"), std::string::npos) << running;

    // Paused 100 s after the last beat for longer than the interval, within the session.
    m_NowMs += 100 * 1000;
    SetSession(SessionState::Paused, Reason::ApplicationPaused);
    // With the 100 s before the pause, 1300 s have passed since the last beat, more than the 900 s
    // interval, while 20 minutes keep the session the same.
    m_NowMs += 20 * kMinuteMs;
    SetSession(SessionState::Resumed, Reason::ApplicationResumed);
    ASSERT_EQ(service.GetState(), State::Running);
    // Counted after the resume, so that an "appRunning" recorded by the pause or the resume itself
    // is not mistaken for the beat of the Update below.
    const size_t before = Count(dispatcher, "analytics.appRunning.v1");
    service.Update();
    EXPECT_EQ(Count(dispatcher, "analytics.appRunning.v1"), before + 1) << "due at once after the resume";
    // The beat is stamped with the current time, not with the time it was due: the clock started
    // at 1 s, so 1 + 4800 + 100 + 1200 = 6101. The next interval counts from there.
    EXPECT_EQ(service.GetHeartbeat().GetLastHeartbeatSeconds(), static_cast<uint32_t>(m_NowMs / 1000));
}

TEST_F(AnalyticsServiceTest, EventsAreCheckedAgainstTheirHourlyLimitAndReportTheLimit)
{
    TestService service;
    service.AttachConfig();
    // Starting at 0 puts the beginning of the window at 0 and makes the reported times easy to
    // follow: sends at 1000 ms report 1000 and 3599000, which add up to one hour.
    m_NowMs = 0;
    StartSession(service);
    DispatcherService& dispatcher = service.GetDispatcherService();
    LimitEventConfig limited;
    limited.maxEventPerHour = 100;
    // Entries are looked up by the full name with prefix and version. This one is added after the
    // start, when the configuration cycle has already finished, and applies from the next send.
    service.Config().limits["analytics.probe.v1"] = limited;

    m_NowMs = 1000;
    struct Send
    {
        const char* what;
        int sends;
        // A refused event also answers 1, so the result doesn't tell whether it went out. The
        // counts of recorded events do.
        int32_t lastResult;
        size_t reached, resumed, probes;
    };
    const Send steps[] = {
        {"100 sends fill the window", 100, 1, 0, 0, 100},
        {"the 101st is refused with one report", 1, 1, 1, 0, 100},
        {"the 102nd is refused without another", 1, 1, 1, 0, 100},
    };
    for (const Send& step : steps)
    {
        int32_t result = 0;
        for (int i = 0; i < step.sends; ++i)
        {
            // A new event for each send, so that nothing left over from an earlier writing plays a
            // part.
            BaseAnalyticsEvent probe("probe", 0);
            result = service.SendCoreEvent(probe, 0);
        }
        EXPECT_EQ(result, step.lastResult) << step.what;
        EXPECT_EQ(Count(dispatcher, "analytics.eventLimitReached.v1"), step.reached) << step.what;
        EXPECT_EQ(Count(dispatcher, "analytics.probe.v1"), step.probes) << step.what;
    }
    const std::string reached = LastJson(dispatcher, "analytics.eventLimitReached.v1");
    EXPECT_NE(reached.find("\"limit\":100,\"time_remaining_in_msec\":1000,\"limit_reached_in_msec\":3599000,"
                           "\"name\":\"analytics.probe.v1\""),
              std::string::npos)
        << reached;

    // Exactly one hour after the window began is enough to end it; no extra millisecond is needed.
    m_NowMs = 3600 * 1000;
    BaseAnalyticsEvent probe("probe", 0);
    service.SendCoreEvent(probe, 0);
    std::vector<std::string> names = Names(dispatcher);
    ASSERT_GE(names.size(), 2u);
    // The check runs before the event is queued and sends the limit event itself, so the report
    // about the two dropped events stands ahead of the probe that triggered it.
    EXPECT_EQ(names[names.size() - 2], "analytics.eventLimitResumed.v1") << "the resumption comes first";
    EXPECT_EQ(names.back(), "analytics.probe.v1");
    EXPECT_NE(LastJson(dispatcher, "analytics.eventLimitResumed.v1").find("\"dropped_events\":2"), std::string::npos);
    // The probe above was the first of the new window, so 99 more make 100 and the next one is
    // refused.
    for (int i = 0; i < 99; ++i)
    {
        BaseAnalyticsEvent more("probe", 0);
        service.SendCoreEvent(more, 0);
    }
    m_NowMs += 500;
    BaseAnalyticsEvent over("probe", 0);
    EXPECT_EQ(service.SendCoreEvent(over, 0), 1) << "the window restarted at the resumption";
    // 500 ms have passed since the restart at 3600000. A window still counted from 0 would report
    // a different time.
    EXPECT_NE(LastJson(dispatcher, "analytics.eventLimitReached.v1").find("\"time_remaining_in_msec\":500,"),
              std::string::npos);
}

TEST_F(AnalyticsServiceTest, NamesAndRegistrationsAreCheckedBeforeAnythingIsKept)
{
    TestService service;
    const std::string longName = "analytics." + std::string(100, 'n') + ".v1";
    EXPECT_EQ(service.CheckEventLimitByName(longName, true), AnalyticsLimitResult::SizeLimitReached);
    // The check creates neither a limit entry nor a counter when it isn't asked to, so looking up
    // an unknown name leaves no trace.
    EXPECT_EQ(service.CheckEventLimitByName("analytics.unknown.v1", false), AnalyticsLimitResult::Disabled);
    EXPECT_EQ(service.GetEventLimits().GetRegisteredLimits().count("analytics.unknown.v1"), 0u);
    EXPECT_EQ(service.GetEventLimits().GetEventCounters().count("analytics.unknown.v1"), 0u);

    EXPECT_EQ(service.GetEventLimits().RegisterEventLimits("analytics.own.v1", 10, 5, "quarnx.game", "text"),
              AnalyticsLimitResult::InvalidData);
    // The same registration through the service turns the InvalidData result into false. After
    // both refusals the table must still be empty.
    EXPECT_FALSE(service.RegisterEvent("own", 10, 5, "quarnx.game", 1, "", "text"));
    EXPECT_TRUE(service.GetEventLimits().GetRegisteredEvents().empty());
    EXPECT_TRUE(service.RegisterEvent("own", 10, 5, "quarn.game", 1, "", "text"));
    // The service is given the short name and version 1 and registers the event under the composed
    // full name, which later checks use as their key.
    EXPECT_EQ(service.GetEventLimits().GetRegisteredEvents().count("analytics.own.v1"), 1u);
}

TEST_F(AnalyticsServiceTest, EventsBeforeTheServiceRunsWaitAndGoOutAtStartInOrder)
{
    TestService service;
    service.AttachConfig();
    // The service is still in None, yet each event is accepted with 1. It waits in the service's
    // own pending list, and the dispatcher has not seen it.
    for (const char* name : {"first", "second", "third"})
    {
        BaseAnalyticsEvent event(name, 0);
        EXPECT_EQ(service.SendCoreEvent(event, 0), 1) << name;
    }
    EXPECT_EQ(service.GetPendingEventCount(), 3u);
    EXPECT_TRUE(service.GetDispatcherService().GetQueuedEvents().empty());
    // Sets the session state directly instead of calling StartSession, because the pending count
    // has to be read between the start and the end of the cycle.
    GetSessionService()->SetState(SessionState::Started, Reason::FirstSceneLoaded);
    EXPECT_EQ(service.GetPendingEventCount(), 3u) << "configuring still keeps them";
    ASSERT_TRUE(CompleteCycle(service));
    EXPECT_EQ(service.GetPendingEventCount(), 0u);
    // The start events are queued before the pending ones are released, and these keep the order
    // in which they were sent.
    EXPECT_EQ(Names(service.GetDispatcherService()),
              (std::vector<std::string>{"analytics.appStart.v1", "analytics.appInstall.v1", "analytics.deviceInfo.v1",
                                        "analytics.first.v1", "analytics.second.v1", "analytics.third.v1"}));
}

TEST_F(AnalyticsServiceTest, TheModulesServiceRunsFromItsUpdateStep)
{
    CreateAnalyticsService();
    AnalyticsCoreStats* service = GetAnalyticsCoreStats();
    ASSERT_NE(service, nullptr);
    // This is the module's own service and not a TestService, so recording has to be switched on
    // here, before the session starts and events are queued.
    service->GetDispatcherService().RecordQueuedEvents(true);
    EXPECT_EQ(GetIAnalytics(), static_cast<IAnalytics*>(service));
    EXPECT_TRUE(service->IsServiceEnabled(QuarnAnalytics::kAnalyticsService));
    EXPECT_TRUE(service->IsServiceEnabled(AnalyticsCoreStats::kDeviceStatsService));
    // Creating the service also registers its update step in the player loop table. The pointer is
    // copied to call the step as the loop would; it must not be called after the service is
    // destroyed.
    const PlayerLoopCallback step = GetPlayerLoopStepTable().callbacks[kEarlyUpdateAnalyticsCoreStatsUpdate];
    ASSERT_NE(step, nullptr);
    SetSession(SessionState::Started, Reason::FirstSceneLoaded);
    EXPECT_EQ(service->GetState(), State::Configuring);
    ASSERT_TRUE(CompleteCycle(*service));
    step();
    EXPECT_EQ(service->GetState(), State::Running);
    JSONWrite params;
    params.TransferString(core::string("value"), "key");
    // Goes through the public interface with a short name. The default version and prefix turn it
    // into "analytics.moduleEvent.v1", and the members of the parameter object appear in the text.
    EXPECT_EQ(GetIAnalytics()->SendEventWithParamsDefault("moduleEvent", params), 1);
    EXPECT_NE(LastJson(service->GetDispatcherService(), "analytics.moduleEvent.v1").find("\"key\":\"value\""),
              std::string::npos);
    GetIAnalytics()->SendApiUsage("Probe.Api");
    EXPECT_NE(LastJson(service->GetDispatcherService(), "analytics.apiUsage.v1").find("\"api_name\":\"Probe.Api\""),
              std::string::npos);
    // Has to undo all that creating did: both accessors return null and the loop's entry is
    // cleared, or the player loop would go on calling a service that no longer exists.
    DestroyAnalyticsService();
    EXPECT_EQ(GetAnalyticsCoreStats(), nullptr);
    EXPECT_EQ(GetIAnalytics(), nullptr);
    EXPECT_EQ(GetPlayerLoopStepTable().callbacks[kEarlyUpdateAnalyticsCoreStatsUpdate], nullptr);
}

TEST_F(AnalyticsServiceTest, WithoutTheStartUpSwitchTheServiceWaitsForItsConfiguration)
{
    // The switch is set before the service is created, which is when it has to be in place.
    m_Settings->m_QuarnAnalyticsSettings.m_InitializeOnStartup = false;
    CreateAnalyticsService();
    AnalyticsCoreStats* service = GetAnalyticsCoreStats();
    SetSession(SessionState::Started, Reason::FirstSceneLoaded);
    ASSERT_TRUE(CompleteCycle(*service));
    service->Update();
    // The cycle has ended and an update step has run, but the service doesn't move on to Running
    // by itself. Events sent meanwhile are accepted and stay pending.
    EXPECT_EQ(service->GetState(), State::Configuring);
    BaseAnalyticsEvent event("waiting", 0);
    EXPECT_EQ(service->SendCoreEvent(event, 0), 1);
    EXPECT_EQ(service->GetPendingEventCount(), 1u);
    // Destroyed before TearDown takes away the session service and the settings it works with.
    DestroyAnalyticsService();
}
// A constant sample makes the mean 3 however many samples a report covers, so the test doesn't
// depend on the exact number of steps.
unsigned long long ContinuousSample()
{
    return 3;
}

// The applied configuration's table configures the continuous events; the heartbeat samples and
// reports them, a pause flushes them and the shutdown sends the rest while the service still runs.
TEST_F(AnalyticsServiceTest, TheServiceDrivesItsContinuousEvents)
{
    TestService service;
    service.AttachConfig();
    ContinuousEvent::Manager& events = service.GetContinuousEventManager();
    // Registered before the document is processed, because the configuration refers to the
    // collector by this name.
    events.RegisterCollector("col_test", &ContinuousSample);
    SetSession(SessionState::Started, Reason::FirstSceneLoaded);
    ASSERT_EQ(service.GetState(), State::Configuring);
    // The configuration address is closed, so the document is handed to the router directly. This
    // happens in Configuring, and the cycle that follows applies it; only then does FindEvent know
    // the event.
    service.GetConfigRouter().ProcessDocument(
        "{\"connect\":{\"events\":{\"limits\":{\"perf.beat.v1\":{\"enabled\":true,\"continuous_event_config\":"
        "{\"collector_name\":\"col_test\",\"interval\":0,\"period\":30}}}}}}",
        true, true, 200);
    ASSERT_TRUE(CompleteCycle(service));
    ASSERT_EQ(service.GetState(), State::Running);
    ASSERT_NE(events.FindEvent("perf.beat.v1"), nullptr);
    DispatcherService& dispatcher = service.GetDispatcherService();
    // Four steps cover 40 s, enough for one period of 30 s but not for two.
    for (int step = 0; step < 4; ++step)
    {
        m_NowMs += 10 * 1000;
        service.Update();
    }
    EXPECT_EQ(Count(dispatcher, "perf.beat.v1"), 1u) << "one period of 30 s";
    EXPECT_NE(LastJson(dispatcher, "perf.beat.v1").find("\"mean\":3"), std::string::npos);
    // One more sample after the first report, with less than a full period gone by. The pause
    // therefore has something to send that the period alone would not yet have sent.
    m_NowMs += 10 * 1000;
    service.Update();
    SetSession(SessionState::Paused, Reason::ApplicationPaused);
    EXPECT_EQ(Count(dispatcher, "perf.beat.v1"), 2u) << "the pause's flush";
    SetSession(SessionState::Resumed, Reason::ApplicationResumed);
    // Again a sample short of a full period, this time left for the shutdown to send.
    m_NowMs += 10 * 1000;
    service.Update();
    EXPECT_TRUE(service.Shutdown());
    // The recorded events can still be read after the shutdown, since the dispatcher belongs to
    // the service object, which is alive until the test ends. The continuous events themselves are
    // gone by then.
    EXPECT_EQ(Count(dispatcher, "perf.beat.v1"), 3u) << "the shutdown's flush";
    EXPECT_EQ(events.GetEventCount(), 0u);
}
} // namespace
} // namespace AnalyticsServiceTests
