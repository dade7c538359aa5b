// The configuration cycle against a loopback configuration server and event collector: the request
// and its headers, unchanged documents, a disabling document, the ETag, a closed port, a paused
// service's refresh, a document that is not an object; then the life-cycle events as the collector
// receives them over launches, an application update and a resume, the pause and stop events, the
// header's "debug_device" and "limit_user_tracking" rules, and the values in the preference.
#include "Modules/QuarnAnalytics/AnalyticsBuildFacts.h"
#include "Modules/QuarnAnalytics/AnalyticsCoreStats.h"
#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"
#include "Modules/QuarnAnalytics/Tests/AnalyticsCycleDriver.h"
#include "Modules/QuarnConnect/ConnectProjectIdentity.h"
#include "Modules/QuarnConnect/QuarnConnectSettings.h"
#include "PlatformDependent/PlatformServices/AdvertisingIdentifier.h"
#include "PlatformDependent/PlatformServices/BundleInfo.h"
#include "PlatformDependent/PlatformServices/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Tests/Support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace AnalyticsConfigCycleTests
{
namespace
{
using namespace QuarnEngine::Analytics;
using State = AnalyticsServiceState;
using SessionState = AnalyticsSessionState;
using Reason = AnalyticsSessionReason;
// The session tests pause for 10 or 31 of these: 10 * 60 = 600 seconds keeps the session and its
// running state, while 31 * 60 = 1860 seconds passes the 30-minute limit, so the resume configures
// anew.
constexpr uint64_t kMinuteSeconds = 60;

// Opens the service's protected state to the tests. Recording is switched on in the constructor,
// before an event can be queued, because Queued() and the duration checks read the dispatcher's
// record instead of the network.
class TestService final : public AnalyticsCoreStats
{
public:
    TestService()
    {
        GetDispatcherService().RecordQueuedEvents(true);
        m_InitializeOnStartup = true;
    }
    void Initialize() override
    {
        // The base runs first, so clearing the flag afterwards overrides whatever it left there.
        // valuesInPreference is read only here and therefore has to be set before initialisation;
        // left false, the base's choice stands.
        AnalyticsCoreStats::Initialize();
        if (valuesInPreference)
            m_ValuesInFile = false;
    }
    // Goes straight to SetState, so a test can put the service into a state the session did not
    // lead it to, such as Paused in the middle of a configuration cycle.
    void ForceState(State state) { SetState(state); }
    const core::string& StoredEtag() const { return m_Values.config_etag; }

    bool valuesInPreference = false;
};

// The advertising framework's answer, and how often the provider asked it.
struct AdsIdProbe
{
    AdsIdProbe()
    {
        // Each call counts as one read, including those that answer with an error or an empty
        // identifier. Tracking is answered as true throughout, which is why the uploads are
        // searched for "ads_tracking":true.
        source.read = [](void* self, core::string& adsId, bool& tracking, core::string& error) {
            AdsIdProbe& probe = *static_cast<AdsIdProbe*>(self);
            ++probe.reads;
            adsId = probe.adsId.c_str();
            tracking = true;
            error = probe.error.c_str();
        };
        // The provider's time is the probe's field, so a test ages a kept answer by assigning a
        // number instead of waiting.
        source.now = [](void* self) { return static_cast<AdsIdProbe*>(self)->now; };
        source.context = this;
        SetAdvertisingIdentifierSource(&source);
    }
    // The registered source is a member of this object and its context is this object, so it must
    // be unregistered before the memory goes. A copy's source would still have the first probe as
    // its context, hence the deleted copy operations.
    ~AdsIdProbe() { SetAdvertisingIdentifierSource(nullptr); }
    AdsIdProbe(const AdsIdProbe&) = delete;
    AdsIdProbe& operator=(const AdsIdProbe&) = delete;

    AdvertisingIdentifierSource source;
    std::string adsId;
    std::string error;
    double now = 0.0;
    int reads = 0;
};

// Counts the documents the router processes.
struct UpdateProbe
{
    // Packs a notice into one string, from server, then changed, then the response code. "11:200"
    // is a changed document answered by the server with 200; "01:-1" is a changed one from the
    // stored copy, where there is no response.
    static void Updated(void* self, bool fromServer, bool changed, int32_t code)
    {
        static_cast<UpdateProbe*>(self)->updates.push_back(std::to_string(fromServer) + std::to_string(changed) + ":" +
                                                          std::to_string(code));
    }
    // Keeps only whether the document held the section. The number of entries is thus the number
    // of times the section's listeners were called, with or without a value.
    static void Connect(void* self, const core::string&, JSONRead&, bool, bool present)
    {
        static_cast<UpdateProbe*>(self)->connect.push_back(present);
    }
    std::vector<std::string> updates;
    std::vector<bool> connect;
};

class AnalyticsConfigCycleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The cycle's main-thread jobs need the queue, which other fixtures make and destroy.
        if (GetBackgroundJobQueue() == nullptr)
        {
            CreateBackgroundJobQueue();
            // Remembered so that TearDown destroys the queue only if this fixture made it; one
            // that existed before SetUp stays for its owner.
            m_OwnsQueue = true;
        }
        m_Settings = Object::Produce<QuarnConnectSettings>();
        m_Settings->m_Enabled = true;
        m_Settings->m_TestMode = true;
        m_Settings->m_QuarnAnalyticsSettings.ForceEnabled(true);
        // The settings stay owned by the fixture; the slot only points at them. Serve and
        // ServeNothing later write the addresses into this same object, so they have to run before
        // the launch that should use them.
        SetManagerInContext(kQuarnConnectSettingsSlot, m_Settings);
        ResetBundleInfo();
    }
    void TearDown() override
    {
        // Quit comes first because it still needs the main-thread queue, and the service it ends
        // was started with the settings in their slot. The slot is then emptied before the object
        // is destroyed, so it does not point at freed memory. The build facts and bundle
        // information outlive a fixture, so they are reset for the next test.
        Quit();
        SetManagerInContext(kQuarnConnectSettingsSlot, nullptr);
        DestroySingleObject(m_Settings);
        SetConnectBuildFacts(GUID(), false);
        ResetAnalyticsBuildFacts();
        ResetBundleInfo();
        if (m_OwnsQueue)
            DestroyBackgroundJobQueue();
    }
    void Serve(const std::string& document, int status = 200, std::vector<std::pair<std::string, std::string>> headers = {})
    {
        // Every call replaces the server and with it the list of received requests. A position
        // taken from RequestCount() is therefore good only until the next Serve. Uploads are
        // answered with 200 and an empty body whatever status the configuration route has.
        LoopbackRoute config{"/config", status, std::move(headers), document};
        LoopbackRoute events{"/events", 200, {}, ""};
        m_Server = std::make_unique<LoopbackServer>(std::vector<LoopbackRoute>{config, events});
        m_Settings->m_ConfigUrl = m_Server->Url("/config").c_str();
        m_Settings->m_EventUrl = m_Server->Url("/events").c_str();
    }
    void ServeNothing()
    {
        // Nothing listens on the port, so a request ends without an HTTP response and the driver
        // reports code 0. No server is created here: in a test that never called Serve, m_Server
        // is null and the helpers that read its requests must not be used.
        const std::string closed = "http://127.0.0.1:" + std::to_string(LoopbackServer::FindClosedPort());
        m_Settings->m_ConfigUrl = (closed + "/config").c_str();
        m_Settings->m_EventUrl = (closed + "/events").c_str();
    }
    // A process start: the session service and the analytics service made afresh, the first scene.
    void Launch(const char* appVersion = "1.0", const std::function<void()>& beforeStart = {})
    {
        // Ends the previous launch, if there is one, so its last events go out before the new
        // process start. Calling Launch twice in a row is therefore the same as quitting in
        // between.
        Quit();
        m_Folder.Write("App/Info.plist", std::string("<plist><dict><key>CFBundleShortVersionString</key><string>") +
                                             appVersion + "</string></dict></plist>");
        // Has to follow the write, so that the version is taken from the new property list and not
        // from what was read for an earlier launch.
        ResetBundleInfo();
        CreateSessionService();
        m_Service = std::make_unique<TestService>();
        m_Service->AttachConfig();
        m_Driver = std::make_unique<AnalyticsCycleDriver>(*m_Service);
        // Runs when the service exists and is attached but the session has not started: the place
        // to register listeners or replace files that the first cycle should already see.
        if (beforeStart)
            beforeStart();
        SetSession(SessionState::Started, Reason::FirstSceneLoaded);
    }
    void Quit()
    {
        // Makes a second call harmless: tests may quit themselves and TearDown still calls this. A
        // test that destroys the service by hand also ends up here with nothing left to do, so it
        // has to destroy the session service itself.
        if (m_Service == nullptr)
            return;
        // The jobs run while the service still exists, and the session service outlives the
        // analytics service. The quit's last events have reached the collector when this function
        // returns, which the launch test relies on when it reads the uploads straight afterwards.
        DrainMainThreadJobs();
        m_Service.reset();
        m_Driver.reset();
        DestroySessionService();
    }
    // The service may still have a job of the cycle on the main thread's queue.
    void DrainMainThreadJobs()
    {
        // The worker is waited for first because it may queue a main-thread job as its last step;
        // run the other way round, that job would be left in the queue. Needs a live service.
        WaitForCloudWorker(m_Service->GetDispatcherService().GetScheduler());
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    }
    bool Complete() { return m_Driver->Complete(); }
    // The cloud worker may be routing already.
    void Listen(UpdateProbe& probe, bool updates, bool connect)
    {
        RemoteConfigRouter& router = m_Service->GetConfigRouter();
        // One lock covers both registrations, so no document can be routed between them and reach
        // one probe callback but not the other.
        std::lock_guard<std::recursive_mutex> lock(router.GetMutex());
        if (updates)
            router.GetConfigUpdated().Register(&UpdateProbe::Updated, &probe);
        if (connect)
            router.GetListeners("connect").Register(&UpdateProbe::Connect, &probe);
    }
    void SetSession(SessionState state, Reason reason) { GetSessionService()->SetState(state, reason); }
    // Flushes the producer and runs the worker until the dispatcher has sent everything.
    bool DeliverUploads() { return DeliverAnalyticsUploads(*m_Service); }
    // The event types the collector received, in order, from this launch on.
    std::vector<std::string> Uploaded(size_t fromRequest = 0)
    {
        std::vector<std::string> types;
        const std::vector<LoopbackRequest> requests = m_Server->GetRequests();
        // Matches version 1 names only and captures the bare name: "analytics.appStart.v1" gives
        // "appStart", while "analytics.appStart.v2" is not listed. A test serving another protocol
        // version has to look at Queued() instead.
        const std::regex type("\"type\":\"analytics\\.([A-Za-z]+)\\.v1\"");
        for (size_t i = fromRequest; i < requests.size(); ++i)
        {
            // Positions count all requests, configuration ones included, so those are skipped here
            // and not when the starting position is taken. One upload body may hold several
            // events, each of which adds its type.
            if (requests[i].path != "/events")
                continue;
            for (std::sregex_iterator at(requests[i].body.begin(), requests[i].body.end(), type), end; at != end; ++at)
                types.push_back((*at)[1].str());
        }
        return types;
    }
    // The same without the idle dispatcher's statistics: they go out whenever the dispatcher idles, and a
    // quit that comes first keeps them for the next launch to send, so they may land in either window.
    std::vector<std::string> UploadedWithoutStatistics(size_t fromRequest)
    {
        std::vector<std::string> types = Uploaded(fromRequest);
        types.erase(std::remove(types.begin(), types.end(), std::string("dispatcherStats")), types.end());
        return types;
    }
    std::string UploadedJson(const std::string& type)
    {
        // Returns the whole body of the last upload holding a version 1 event of this type, or an
        // empty string. After several launches that is the latest one. Other events in the same
        // body are included, so a search for a member's absence covers them too.
        std::string json;
        for (const LoopbackRequest& request : m_Server->GetRequests())
            if (request.path == "/events" && request.body.find("analytics." + type + ".v1") != std::string::npos)
                json = request.body;
        return json;
    }
    std::vector<std::string> Queued()
    {
        // Full names with their version, in queue order, since this service object was made. A new
        // launch starts with an empty list, and no server is needed.
        std::vector<std::string> names;
        for (const DispatcherService::QueuedEvent& event : m_Service->GetDispatcherService().GetQueuedEvents())
            names.push_back(event.name.c_str());
        return names;
    }
    size_t RequestCount() { return m_Server->GetRequests().size(); }

    FoundationTestFolder m_Folder;
    SteppedEngineClock m_Clock;
    QuarnConnectSettings* m_Settings = nullptr;
    std::unique_ptr<LoopbackServer> m_Server;
    std::unique_ptr<TestService> m_Service;
    std::unique_ptr<AnalyticsCycleDriver> m_Driver;
    bool m_OwnsQueue = false;
};

TEST_F(AnalyticsConfigCycleTest, TheRequestCarriesTheHeaderAndAnUnchangedDocumentIsNotRoutedAgain)
{
    Serve(R"({"connect":{"protocol_version":1}})", 200, {{"ETag", "\"e1\""}});
    UpdateProbe probe;
    Launch("1.0", [&] { Listen(probe, true, true); });
    ASSERT_TRUE(Complete());
    EXPECT_EQ(m_Service->GetState(), State::Running);
    const std::vector<LoopbackRequest> requests = m_Server->GetRequests();
    ASSERT_FALSE(requests.empty());
    const LoopbackRequest& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/config");
    ASSERT_NE(request.FindHeader("Accept"), nullptr);
    EXPECT_EQ(*request.FindHeader("Accept"), "*/*");
    ASSERT_NE(request.FindHeader("Content-Type"), nullptr);
    EXPECT_EQ(*request.FindHeader("Content-Type"), "application/json");
    const std::string expectedStart = std::string("{\"common\":") + m_Service->GetCommonHeader().ToJson().c_str();
    // The last character, the closing brace of the common header, is cut off because the request
    // goes on with further members at that point. Searching backwards from position 0 can only
    // match there, which makes this a "starts with" check.
    EXPECT_EQ(request.body.rfind(expectedStart.substr(0, expectedStart.size() - 1), 0), 0u) << request.body;
    EXPECT_NE(request.body.find(",\"t_since_start\":1000000}}"), std::string::npos) << request.body;
    EXPECT_EQ(request.body.back(), '\n');
    EXPECT_EQ(m_Service->StoredEtag(), core::string("\"e1\""));
    EXPECT_EQ(probe.updates, (std::vector<std::string>{"00:-1", "11:200"})) << "no stored copy, then the answer";

    // A new session: the stored copy is routed, then the same answer is not.
    SetSession(SessionState::Paused, Reason::ApplicationPaused);
    // 1860 seconds is past the limit for continuing a session, so the resume below has to lead to
    // Configuring and not straight back to Running.
    m_Clock.StepSeconds(31 * kMinuteSeconds);
    SetSession(SessionState::Resumed, Reason::ApplicationResumed);
    ASSERT_EQ(m_Service->GetState(), State::Configuring);
    ASSERT_TRUE(Complete());
    EXPECT_EQ(m_Service->GetState(), State::Running);
    // The second cycle adds two entries: "01:-1" for the copy stored by the first cycle, then
    // "10:200" for the server's identical answer, processed but unchanged.
    EXPECT_EQ(probe.updates, (std::vector<std::string>{"00:-1", "11:200", "01:-1", "10:200"}));
    // Four documents were processed but the section's listeners were called twice: for the first
    // server answer and for the stored copy of the second cycle. The missing copy and the
    // unchanged answer called none.
    EXPECT_EQ(probe.connect, (std::vector<bool>{true, true})) << "routed once a cycle";
    Quit();
}

TEST_F(AnalyticsConfigCycleTest, TheAnswersEdgeCases)
{
    struct Case
    {
        const char* what;
        std::string document;
        int status;
        State state;
        // Both what the server sends and what must be stored afterwards; an empty text sends no
        // ETag header and expects none kept.
        const char* etag;
        bool connectPresent;
    };
    const Case cases[] = {
        {"disabled: paused at the end of the cycle", R"({"connect":{"enabled":false}})", 200, State::Paused, "", true},
        {"an ETag is kept also without a 200", R"({})", 500, State::Running, "e2", false},
        {"not an object routes nothing", "[1,2]", 200, State::Running, "", false},
    };
    // Every launch starts without a stored copy.
    m_Settings->m_TestInitMode = 2;
    for (const Case& c : cases)
    {
        Serve(c.document, c.status, c.etag[0] != '\0' ? std::vector<std::pair<std::string, std::string>>{{"ETag", c.etag}}
                                                       : std::vector<std::pair<std::string, std::string>>{});
        UpdateProbe probe;
        Launch("1.0", [&] { Listen(probe, false, true); });
        // Sent while the cycle is still under way, so it is held back until the outcome decides
        // whether it is queued or dropped.
        BaseAnalyticsEvent waiting("waiting", 0);
        EXPECT_EQ(m_Service->SendCoreEvent(waiting, 0), 1) << c.what;
        ASSERT_TRUE(Complete()) << c.what;
        EXPECT_EQ(m_Service->GetState(), c.state) << c.what;
        EXPECT_EQ(m_Service->StoredEtag(), core::string(c.etag)) << c.what;
        ASSERT_FALSE(probe.connect.empty()) << c.what;
        EXPECT_EQ(probe.connect.back(), c.connectPresent) << c.what;
        // Zero in both outcomes, so the count alone cannot tell a sent event from a discarded one;
        // the queue's last entry below does that.
        EXPECT_EQ(m_Service->GetPendingEventCount(), 0u) << c.what;
        const bool sent = !Queued().empty() && Queued().back() == "analytics.waiting.v1";
        EXPECT_EQ(sent, c.state == State::Running) << c.what << ": disabled discards the pending events";
        Quit();
    }
}

TEST_F(AnalyticsConfigCycleTest, WithoutTheServerTheCycleEndsFromTheStoredCopy)
{
    Serve(R"({"connect":{"protocol_version":2}})");
    Launch();
    ASSERT_TRUE(Complete());
    Quit();
    ServeNothing();
    Launch();
    ASSERT_TRUE(Complete());
    // Shows that the cycle really ended without an HTTP answer, so the version 2 name below can
    // only come from the document stored by the first launch.
    EXPECT_EQ(m_Driver->LastResponseCode(), 0);
    EXPECT_EQ(m_Service->GetState(), State::Running);
    ASSERT_FALSE(Queued().empty());
    EXPECT_EQ(Queued().front(), "analytics.appStart.v2") << "the stored document's version";
}

TEST_F(AnalyticsConfigCycleTest, ARefreshOfAPausedServiceWithoutAConfigurationOnlyChangesTheState)
{
    Serve(R"({})");
    UpdateProbe probe;
    Launch("1.0", [&] { Listen(probe, true, false); });
    // The cycle is under way, nothing applied: a refresh in state 4 starts no second one.
    ASSERT_EQ(m_Service->GetState(), State::Configuring);
    ASSERT_FALSE(m_Service->IsConfigApplied());
    m_Service->ForceState(State::Paused);
    m_Service->RefreshConfig();
    EXPECT_EQ(m_Service->GetState(), State::Configuring);
    ASSERT_TRUE(Complete());
    EXPECT_EQ(m_Service->GetState(), State::Running);
    EXPECT_EQ(probe.updates, (std::vector<std::string>{"00:-1", "11:200"})) << "one read of the stored copy";
    // Uploads are in the same request list, so the configuration requests are counted by path. A
    // second cycle would show as a second request here and as another "00:-1" above.
    size_t configRequests = 0;
    for (const LoopbackRequest& request : m_Server->GetRequests())
        configRequests += request.path == "/config" ? 1 : 0;
    EXPECT_EQ(configRequests, 1u);
    Quit();
}

TEST_F(AnalyticsConfigCycleTest, AServiceGoneBeforeItsMainThreadJobRunsIsLeftAlone)
{
    ServeNothing();
    Launch();
    // Waits until the worker has queued its job, then deliberately skips the draining that Quit
    // does. The job runs only at the end, after its service is gone, and has to notice that
    // without touching it.
    ASSERT_TRUE(WaitForCloudWorker(m_Service->GetDispatcherService().GetScheduler()));
    m_Service.reset(); // the request's building job is still queued
    m_Driver.reset();
    DestroySessionService();
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
}

TEST_F(AnalyticsConfigCycleTest, LaunchesUpdatesAndResumesReachTheCollector)
{
    Serve(R"({})");
    Launch("1.0");
    ASSERT_TRUE(Complete());
    ASSERT_TRUE(DeliverUploads());
    EXPECT_EQ(Uploaded(), (std::vector<std::string>{"appStart", "appInstall", "deviceInfo"})) << "first launch";
    EXPECT_NE(UploadedJson("appStart").find("\"previous_sessionid\":0"), std::string::npos);

    // Taken before the quit so that the window opening here holds the quit's own uploads; a later
    // position would miss them.
    const size_t quitFrom = RequestCount();
    Quit();
    EXPECT_EQ(UploadedWithoutStatistics(quitFrom), (std::vector<std::string>{"appRunning", "appStop"}))
        << "the quit's last events";

    size_t from = RequestCount();
    Launch("1.0");
    ASSERT_TRUE(Complete());
    ASSERT_TRUE(DeliverUploads());
    EXPECT_EQ(UploadedWithoutStatistics(from), (std::vector<std::string>{"appStart"})) << "the same build";
    // Spans the quit and the following launch together, because the statistics may land on either
    // side of the boundary between them.
    const std::vector<std::string> sinceQuit = Uploaded(quitFrom);
    EXPECT_NE(std::find(sinceQuit.begin(), sinceQuit.end(), "dispatcherStats"), sinceQuit.end())
        << "the idle dispatcher's statistics, sent before the quit ends or kept for the next launch";
    Quit();

    from = RequestCount();
    Launch("1.1");
    ASSERT_TRUE(Complete());
    ASSERT_TRUE(DeliverUploads());
    EXPECT_EQ(UploadedWithoutStatistics(from), (std::vector<std::string>{"appStart", "appUpdate", "deviceInfo"})) << "a new version";
    const std::string update = UploadedJson("appUpdate");
    EXPECT_NE(update.find("\"app_ver\":\"1.1\""), std::string::npos) << update;
    EXPECT_EQ(update.find("\"quarn_ver\""), std::string::npos) << update;

    from = RequestCount();
    SetSession(SessionState::Paused, Reason::ApplicationPaused);
    m_Clock.StepSeconds(10 * kMinuteSeconds);
    SetSession(SessionState::Resumed, Reason::ApplicationResumed);
    // Ten minutes is within the limit: the service is Running at once, with no configuration
    // cycle, and the uploads show appResume and no new appStart.
    ASSERT_EQ(m_Service->GetState(), State::Running);
    ASSERT_TRUE(DeliverUploads());
    EXPECT_EQ(UploadedWithoutStatistics(from), (std::vector<std::string>{"appPause", "appRunning", "appResume"})) << "within 30 minutes";
}

TEST_F(AnalyticsConfigCycleTest, PauseAndStopSendTheHeartbeatOfTheRunningTimeOnly)
{
    ServeNothing();
    Launch();
    ASSERT_TRUE(Complete());
    m_Clock.StepSeconds(100);
    SetSession(SessionState::Paused, Reason::ApplicationPaused);
    m_Clock.StepSeconds(10 * kMinuteSeconds);
    SetSession(SessionState::Resumed, Reason::ApplicationResumed);
    m_Clock.StepSeconds(50);
    m_Service->RequestState(State::Stopped);
    const std::vector<DispatcherService::QueuedEvent> events = m_Service->GetDispatcherService().GetQueuedEvents();
    std::vector<std::string> tail;
    std::vector<std::string> durations;
    const std::regex duration("\"duration\":([0-9]+)");
    for (const DispatcherService::QueuedEvent& event : events)
    {
        tail.push_back(event.name.c_str());
        std::smatch match;
        const std::string json = event.json.c_str();
        // Events without a duration add nothing to this list, so it lines up with the heartbeats
        // and not with the names in tail.
        if (std::regex_search(json, match, duration))
            durations.push_back(match[1].str());
    }
    ASSERT_GE(tail.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(tail.end() - 2, tail.end()),
              (std::vector<std::string>{"analytics.appRunning.v1", "analytics.appStop.v1"}));
    // Running time accumulates and the pause is left out: 100 seconds up to the pause, then 100 +
    // 50 = 150 at the stop. Counting the 600 paused seconds would give 750.
    EXPECT_EQ(durations, (std::vector<std::string>{"100", "150"}));
}

TEST_F(AnalyticsConfigCycleTest, TheHeaderFollowsTheBuildAndTheTrackingSwitch)
{
    struct Case
    {
        const char* what;
        bool debugBuild;
        const char* document;
        bool debugHeader;
        // Null means the identifier is not checked for this case.
        const char* deviceId;
    };
    const Case cases[] = {
        {"a release build", false, R"({})", false, nullptr},
        {"a development build", true, R"({})", true, nullptr},
        {"limited tracking", false, R"({"connect":{"limit_user_tracking":true}})", false, "unknown"},
    };
    for (const Case& c : cases)
    {
        SetConnectBuildFacts(GUID(), c.debugBuild);
        Serve(c.document);
        Launch();
        ASSERT_TRUE(Complete()) << c.what;
        ASSERT_TRUE(DeliverUploads()) << c.what;
        const core::string header = m_Service->GetCommonHeader().ToJson();
        EXPECT_EQ(header.find("\"debug_device\":true") != core::string::npos, c.debugHeader) << c.what;
        // The member is written exactly when the count is not zero, so its presence is compared
        // with the count instead of a fixed expectation.
        EXPECT_EQ(header.find("session_count") != core::string::npos, m_Service->GetCommonHeader().sessionCount != 0);
        if (c.deviceId != nullptr)
        {
            EXPECT_NE(header.find(core::string("\"deviceid\":\"") + c.deviceId + "\""), core::string::npos) << c.what;
        }
        bool sawHeader = false;
        for (const LoopbackRequest& request : m_Server->GetRequests())
        {
            if (request.path != "/events")
                continue;
            const std::string* value = request.FindHeader("debug_device");
            sawHeader = sawHeader || (value != nullptr && *value == "true");
            EXPECT_EQ(value != nullptr, c.debugHeader) << c.what;
        }
        // The check inside the loop would also pass if no upload had arrived. This one demands at
        // least one upload with the header set to "true" for the development build, and none for
        // the others.
        EXPECT_EQ(sawHeader, c.debugHeader) << c.what;
        Quit();
    }
}

TEST_F(AnalyticsConfigCycleTest, TheAdvertisingIdentifierIsAskedForOnlyWhenTheSettingsAndTheSessionAllowIt)
{
    struct Case
    {
        const char* what;
        bool adsEnabled;
        const char* document;
        const char* adsId;
        const char* error;
        // Zero where the settings or the document forbid asking. An error or an empty identifier
        // still costs one read, but leaves the identifier out of the upload.
        int reads;
        bool shortForm;
    };
    const Case cases[] = {
        {"an identifier", true, R"({})", "ads-id-1", "", 1, true},
        {"an error", true, R"({})", "ads-id-1", "no framework", 1, false},
        {"an empty identifier", true, R"({})", "", "", 1, false},
        {"ads settings off", false, R"({})", "ads-id-1", "", 0, false},
        {"limited tracking", true, R"({"connect":{"limit_user_tracking":true}})", "ads-id-1", "", 0, false},
    };
    for (const Case& c : cases)
    {
        AdsIdProbe probe;
        probe.adsId = c.adsId;
        probe.error = c.error;
        // The settings object is shared by all cases, so the switch is set for each one, off as
        // well as on.
        m_Settings->m_QuarnAdsSettings.ForceEnabled(c.adsEnabled);
        Serve(c.document);
        Launch();
        ASSERT_TRUE(Complete()) << c.what;
        ASSERT_TRUE(DeliverUploads()) << c.what;
        EXPECT_EQ(probe.reads, c.reads) << c.what;
        const std::string shortForm = UploadedJson("deviceInfo");
        const bool sent = shortForm.find("\"adsid\":\"ads-id-1\",\"ads_tracking\":true") != std::string::npos;
        EXPECT_EQ(sent, c.shortForm) << c.what << ": " << shortForm;
        Quit();
    }
}

TEST_F(AnalyticsConfigCycleTest, TheProviderReadsTheIdentifierAgainAfterTwoMinutes)
{
    AdsIdProbe probe;
    probe.adsId = "ads-id-1";
    struct Listener final : IAdsIdListener
    {
        void OnAdsIdReceived(const core::string& adsId, bool, const core::string&) override { answers.push_back(adsId.c_str()); }
        std::vector<std::string> answers;
    } listener;
    RequestAdvertisingIdentifier(&listener);
    // One second short of the lifetime the kept answer is repeated; at exactly the lifetime it is
    // read again. The listener therefore gets three answers from two reads, and the changed
    // identifier appears only in the third.
    probe.now = kAdvertisingIdentifierLifetimeSeconds - 1;
    RequestAdvertisingIdentifier(&listener);
    EXPECT_EQ(probe.reads, 1) << "a fresh answer is kept";
    probe.adsId = "ads-id-2";
    probe.now = kAdvertisingIdentifierLifetimeSeconds;
    RequestAdvertisingIdentifier(&listener);
    EXPECT_EQ(probe.reads, 2);
    EXPECT_EQ(listener.answers, (std::vector<std::string>{"ads-id-1", "ads-id-1", "ads-id-2"}));
}

TEST_F(AnalyticsConfigCycleTest, TheBuildFactsTheStartUpPublishedReachTheDeviceDescription)
{
    AnalyticsBuildFacts facts;
    facts.bundleVersion = "3.1";
    facts.buildVersion = "42";
    facts.buildTags = {"beta", "tablet"};
    facts.vrDevices = {"cardboard"};
    SetAnalyticsBuildFacts(facts);
    Serve(R"({})");
    // Launch writes a property list with an empty version and resets the bundle information before
    // calling the hook, so the hook has to replace the file and reset once more. With no version
    // key left, "3.1" from the build facts is used.
    Launch("", [&] {
        // A bundle without a version: the player settings' version is the application's.
        m_Folder.Write("App/Info.plist", "<plist><dict></dict></plist>");
        ResetBundleInfo();
    });
    ASSERT_TRUE(Complete());
    ASSERT_TRUE(DeliverUploads());
    EXPECT_EQ(Uploaded(), (std::vector<std::string>{"appStart", "appInstall", "deviceInfo", "xrDeviceInfo"}))
        << "listed XR devices add their description";
    const std::string device = UploadedJson("deviceInfo");
    for (const char* member : {R"("app_ver":"3.1")", R"("vr_devices":["cardboard"])", R"("build_tags":["beta","tablet"])",
                               R"("app_build_ver":"42")"})
        EXPECT_NE(device.find(member), std::string::npos) << member << " in " << device;
    EXPECT_NE(UploadedJson("appInstall").find(R"("app_ver":"3.1")"), std::string::npos);
}

TEST_F(AnalyticsConfigCycleTest, TheValuesMayLiveInThePreference)
{
    ServeNothing();
    PlayerPrefs::SetString("quarn.analytics_values", "[\"not an object\"]");
    // Written out instead of calling Launch, which attaches the configuration right after making
    // the service and leaves no moment before that to set valuesInPreference.
    CreateSessionService();
    m_Service = std::make_unique<TestService>();
    m_Service->valuesInPreference = true;
    m_Driver = std::make_unique<AnalyticsCycleDriver>(*m_Service);
    m_Service->AttachConfig();
    SetSession(SessionState::Started, Reason::FirstSceneLoaded);
    ASSERT_TRUE(Complete());
    EXPECT_EQ(Queued(), (std::vector<std::string>{"analytics.appStart.v1", "analytics.appInstall.v1",
                                                  "analytics.deviceInfo.v1"}))
        << "a stored text that is not an object leaves the defaults";
    const core::string stored = PlayerPrefs::GetString("quarn.analytics_values", "");
    // The array put there at the start has been replaced by the service's own values, which proves
    // that they are written to the preference and not only read from it.
    EXPECT_NE(stored.find("\"app_installed\":true"), core::string::npos) << stored.c_str();
    // The preference is not part of the fixture's state and TearDown does not clear it, so the key
    // is removed here to keep it from later tests.
    PlayerPrefs::DeleteKey("quarn.analytics_values");
}
} // namespace
} // namespace AnalyticsConfigCycleTests
