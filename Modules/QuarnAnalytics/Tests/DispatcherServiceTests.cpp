// The analytics back end against the loopback collector: how containers become requests (limits,
// header identity, raw group-3 events, the back-to-back pause, retries, 4xx, expiry, unreadable
// data, the body's hash), restarts that find the archive of a killed process, the configuration
// download with its ETag, the file store, the worker thread, the shutdown with a hanging upload, and
// the statistics' members.
#include "Modules/QuarnAnalytics/AnalyticsClock.h"
#include "Modules/QuarnAnalytics/Dispatcher/DispatcherService.h"
#include "Modules/QuarnAnalytics/Dispatcher/StatsWriter.h"
#include "Modules/QuarnAnalytics/Tests/DispatcherTestSupport.h"
#include "Modules/QuarnWebRequest/QuarnWebRequest.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Tests/Support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace DispatcherServiceTests
{
namespace
{
using namespace QuarnEngine::Analytics;
using State = DataDispatcher::DispatchState;

std::string ThreadName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

const std::string kWorkerName = std::string("CloudJob.Worker 0").substr(0, 15);

// The size of the calling thread's stack.
size_t StackSizeOfThisThread()
{
    pthread_attr_t attributes;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
}

class ServiceListener final : public IDispatcherServiceListener
{
public:
    struct ConfigResult
    {
        std::string fileName;
        std::string eTag;
        bool changed;
        int32_t code;
    };

    void OnConfigDownloaded(const core::string& fileName, const core::string& eTag, bool changed,
                            int32_t responseCode) override
    {
        Record([&] { configs.push_back({fileName.c_str(), eTag.c_str(), changed, responseCode}); });
    }
    void OnFileRead(const core::string& fileName, const core::string& contents, bool ok) override
    {
        Record([&] { reads.push_back(std::string(fileName.c_str()) + "=" + contents.c_str() + (ok ? "" : "!")); });
    }
    bool OnDispatcherIdle() override
    {
        Record([&] { ++idleCalls; });
        return onIdle ? onIdle() : false;
    }
    void OnRequestSending(const core::string&, const core::string&, uint32_t) override
    {
        Record([&] { workThreads.push_back(ThreadName()); });
        if (onSending)
            onSending();
    }
    void OnRequestDone(const core::string&, const core::string&, uint32_t, uint32_t code) override
    {
        Record([&] { codes.push_back(code); });
    }
    void OnContainerReceived(const core::string&, const std::vector<core::string>&, const std::vector<uint32_t>&) override
    {
        const size_t stack = StackSizeOfThisThread();
        Record([&] {
            workThreads.push_back(ThreadName());
            workStacks.push_back(stack);
        });
    }

    // A safety bound only: every wait ends when the condition holds.
    bool WaitFor(const std::function<bool()>& condition)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(60), condition);
    }
    size_t Done()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return codes.size();
    }

    std::vector<uint32_t> codes;
    std::vector<ConfigResult> configs;
    std::vector<std::string> reads;
    std::vector<std::string> workThreads;
    std::vector<size_t> workStacks;
    int idleCalls = 0;
    std::function<void()> onSending;
    std::function<bool()> onIdle;

private:
    void Record(const std::function<void()>& change)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            change();
        }
        m_Changed.notify_all();
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
};

class DispatcherServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CreateBackgroundJobQueue();
        QuarnWebRequestManager::Get().Initialise();
    }
    void TearDown() override
    {
        m_Service.reset();
        m_Server.reset();
        DestroyBackgroundJobQueue();
    }

    void Serve(std::vector<LoopbackRoute> routes) { m_Server = std::make_unique<LoopbackServer>(std::move(routes)); }
    static LoopbackRoute Route(const char* path, int status, std::vector<std::pair<std::string, std::string>> headers = {},
                               std::string body = "")
    {
        LoopbackRoute route;
        route.path = path;
        route.status = status;
        route.headers = std::move(headers);
        route.body = std::move(body);
        return route;
    }
    DispatcherService& Service(uint32_t folderFlags = 0)
    {
        if (!m_Service)
        {
            m_Service = std::make_unique<DispatcherService>();
            m_Service->SetServiceType(DispatcherService::ServiceType::Analytics);
            EXPECT_TRUE(m_Service->Initialize("test-app", folderFlags));
            m_Service->SetListener(&m_Listener);
        }
        return *m_Service;
    }
    // A service whose dispatcher never ran leaves its archive as a killed process does.
    void Abandon() { m_Service.reset(); }
    std::string Archive() const { return std::string(DocumentsFolderPath()) + "/Quarn/test-app/Analytics/ArchivedEvents"; }
    DispatcherConfig Config() const
    {
        DispatcherConfig config;
        config.url = config.urlFormat1 = m_Server->Url("/events").c_str();
        return config;
    }
    // A folder name for a container first filled `secondsAgo` ago on the analytics clock.
    static std::string Name(uint64_t secondsAgo, uint32_t counter, uint32_t hash)
    {
        const uint64_t seconds = GetAnalyticsClockMilliseconds() / 1000 - secondsAgo;
        return Format("%llu.%08x", static_cast<unsigned long long>(seconds * 100000 + counter), hash).c_str();
    }
    void Store(const std::string& name, const std::vector<std::string>& events, const std::string& group = "",
               const std::string& header = "{\"s\":1}")
    {
        std::string lines = "(s)|" + header + "\n";
        for (const std::string& event : events)
            lines += event + "\n";
        std::map<std::string, std::string> files = {{"s", header}, {"e", lines}};
        if (!group.empty())
            files["g"] = group;
        Service();
        WriteContainerFolder(Archive(), name, files);
    }
    bool WaitForRequests(size_t count)
    {
        return m_Listener.WaitFor([&] { return m_Listener.codes.size() >= count; });
    }
    // Runs the worker until the dispatcher settles in the state (each round is one pass of the queue).
    bool WaitForState(State state)
    {
        for (int round = 0; round < 100000; ++round)
        {
            if (!WaitForCloudWorker(Service().GetScheduler()))
                return false;
            if (Service().GetDispatcher().GetDispatchState() == state)
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    std::vector<LoopbackRequest> Requests() { return m_Server->GetRequests(); }
    static std::string Header(const LoopbackRequest& request, const char* name)
    {
        const std::string* value = request.FindHeader(name);
        return value != nullptr ? *value : "<none>";
    }
    std::string Statistics()
    {
        StatsWriter writer;
        Service().WriteStatistics(writer);
        return writer.Finish().c_str();
    }

    FoundationTestFolder m_Folder;
    SteppedEngineClock m_Clock;
    ServiceListener m_Listener;
    std::unique_ptr<LoopbackServer> m_Server;
    std::unique_ptr<DispatcherService> m_Service;
};

TEST_F(DispatcherServiceTest, ContainersBecomeRequestsWithinTheLimitsAndHeaderIdentity)
{
    struct Case
    {
        const char* what;
        uint32_t maxEvents;
        uint32_t maxKilobytes;
        std::vector<std::tuple<std::string, std::vector<std::string>, std::string>> containers; // name, events, group
        std::vector<std::string> paths;
        std::vector<std::string> bodies;
    };
    const std::string big = "{\"big\":\"" + std::string(1500, 'x') + "\"}";
    Serve({Route("/events", 200), Route("/raw", 200)});
    const std::string rawGroup = "3|" + m_Server->Url("/raw");
    const Case cases[] = {
        {"the defaults: one event a request, also one above 1 KB", 1, 1,
         {{Name(30, 1, 1), {"{\"a\":1}", big, "{\"c\":3}"}, ""}},
         {"/events", "/events", "/events"},
         {"{\"header\":{\"s\":1},\"events\":{\"a\":1}}", "{\"header\":{\"s\":1},\"events\":" + big + "}",
          "{\"header\":{\"s\":1},\"events\":{\"c\":3}}"}},
        {"4 events over containers of 3", 4, 0,
         {{Name(30, 2, 1), {"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"}, ""}, {Name(29, 3, 1), {"{\"d\":4}", "{\"e\":5}", "{\"f\":6}"}, ""}},
         {"/events", "/events"},
         {"{\"header\":{\"s\":1},\"events\":{\"a\":1},{\"b\":2},{\"c\":3},{\"d\":4}}",
          "{\"header\":{\"s\":1},\"events\":{\"e\":5},{\"f\":6}}"}},
        {"other header hashes and other group headers never share a request", 10, 0,
         {{Name(30, 4, 1), {"{\"a\":1}"}, ""}, {Name(29, 5, 2), {"{\"b\":2}"}, ""}, {Name(28, 6, 2), {"{\"c\":3}"}, "2"}},
         {"/events", "/events", "/events"},
         {"{\"header\":{\"s\":1},\"events\":{\"a\":1}}", "{\"header\":{\"s\":1},\"events\":{\"b\":2}}",
          "{\"common\":{\"s\":1}}\n{\"c\":3}\n"}},
        {"a group-3 address receives each event alone and raw", 10, 0,
         {{Name(30, 7, 1), {"{\"r\":1}", "{\"r\":2}"}, rawGroup}},
         {"/raw", "/raw"},
         {"{\"r\":1}", "{\"r\":2}"}},
    };
    size_t seen = 0;
    for (const Case& c : cases)
    {
        for (const auto& [name, events, group] : c.containers)
            Store(name, events, group);
        // The second container's progress, as the request after the first sees it.
        std::vector<std::string> progress;
        const std::string second = c.containers.size() > 1 ? std::get<0>(c.containers[1]) : "";
        m_Listener.onSending = [&] { progress.push_back(FoundationTestFolder::Read(Archive() + "/" + second + "/p")); };
        DispatcherConfig config = Config();
        config.maxEventsPerRequest = c.maxEvents;
        config.maxKilobytesPerRequest = c.maxKilobytes;
        ASSERT_TRUE(Service().StartDispatcher(config, {{"debug_device", "true"}})) << c.what;
        ASSERT_TRUE(WaitForRequests(seen + c.bodies.size())) << c.what;
        ASSERT_TRUE(WaitForState(State::Idle)) << c.what;
        const std::vector<LoopbackRequest> requests = Requests();
        ASSERT_EQ(requests.size(), seen + c.bodies.size()) << c.what;
        for (size_t i = 0; i < c.bodies.size(); ++i)
        {
            const LoopbackRequest& request = requests[seen + i];
            EXPECT_EQ(request.path, c.paths[i]) << c.what << " #" << i;
            EXPECT_EQ(request.body, c.bodies[i]) << c.what << " #" << i;
            EXPECT_EQ(Header(request, "data_block_id"),
                      Hash128ToString(ComputeSpookyHash128(request.body.data(), request.body.size())).c_str())
                << c.what;
            EXPECT_EQ(Header(request, "debug_device"), "true") << c.what;
            EXPECT_EQ(Header(request, "data_retry_count"), "1") << c.what;
        }
        if (std::string(c.what) == "4 events over containers of 3")
        {
            EXPECT_EQ(Header(requests[seen], "event_count"), "4");
            ASSERT_EQ(progress.size(), 2u);
            EXPECT_EQ(progress[1], "1");
        }
        for (const auto& [name, events, group] : c.containers)
            EXPECT_FALSE(FolderExists(Archive() + "/" + name)) << c.what << " " << name;
        seen += c.bodies.size();
        m_Listener.onSending = nullptr;
        // A fresh walk of the archive for the next case.
        m_Service.reset();
    }
}

TEST_F(DispatcherServiceTest, TheTwentyFirstBackToBackRequestWaitsOutThePause)
{
    Serve({Route("/events", 200)});
    for (uint32_t i = 0; i < 22; ++i)
        Store(Name(100, i, 1), {Format("{\"n\":%u}", i).c_str()});
    ASSERT_TRUE(Service().StartDispatcher(Config(), {}));
    ASSERT_TRUE(WaitForRequests(20));
    ASSERT_TRUE(WaitForState(State::Waiting));
    EXPECT_EQ(Requests().size(), 20u);
    EXPECT_EQ(Service().GetDispatcher().GetWaitSeconds(), 60u);
    m_Clock.StepSeconds(59);
    Service().Update();
    ASSERT_TRUE(WaitForCloudWorker(Service().GetScheduler()));
    EXPECT_EQ(Service().GetDispatcher().GetDispatchState(), State::Waiting);
    m_Clock.StepSeconds(1);
    Service().Update();
    ASSERT_TRUE(WaitForRequests(22));
    const std::vector<LoopbackRequest> requests = Requests();
    EXPECT_EQ(Header(requests[19], "continuous_request"), "20");
    EXPECT_EQ(Header(requests[20], "continuous_request"), "1");
    EXPECT_EQ(requests[20].body, "{\"header\":{\"s\":1},\"events\":{\"n\":20}}");
}

TEST_F(DispatcherServiceTest, FailuresWaitTheRetryIntervalsAndResendTheSameBody)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> intervals;
        std::vector<uint32_t> waits;
    };
    const Case cases[] = {
        {"intervals 10 and 20: the last repeats", {10, 20}, {10, 20, 20}},
        {"no intervals: 60 each time", {}, {60, 60, 60}},
    };
    Serve({Route("/events", 503)});
    size_t seen = 0;
    for (const Case& c : cases)
    {
        Store(Name(100, 1, 1), {"{\"a\":1}"});
        DispatcherConfig config = Config();
        config.retryIntervals = c.intervals;
        ASSERT_TRUE(Service().StartDispatcher(config, {})) << c.what;
        for (size_t attempt = 0; attempt < c.waits.size(); ++attempt)
        {
            ASSERT_TRUE(WaitForRequests(seen + attempt + 1)) << c.what;
            ASSERT_TRUE(WaitForState(State::Waiting)) << c.what;
            EXPECT_EQ(Service().GetDispatcher().GetWaitSeconds(), c.waits[attempt]) << c.what << " #" << attempt;
            if (attempt + 1 == c.waits.size())
            {
                // A new session restarts the wait with the first interval (60 s without any).
                Service().ResetRetryInterval();
                EXPECT_EQ(Service().GetDispatcher().GetWaitSeconds(), c.intervals.empty() ? 60u : c.intervals[0]) << c.what;
            }
            m_Clock.StepSeconds(c.waits[attempt]);
            Service().Update();
        }
        ASSERT_TRUE(WaitForRequests(seen + c.waits.size() + 1)) << c.what;
        const std::vector<LoopbackRequest> requests = Requests();
        for (size_t attempt = 0; attempt <= c.waits.size(); ++attempt)
        {
            EXPECT_EQ(Header(requests[seen + attempt], "data_retry_count"), std::to_string(attempt + 1)) << c.what;
            EXPECT_EQ(requests[seen + attempt].body, requests[seen].body) << c.what;
        }
        m_Service.reset();
        // The shutdown may send the waiting request once more.
        seen = Requests().size();
        // What the shut-down service still holds goes with the archive, for the next case.
        DeleteIfExists(core::string(Archive().c_str()), true);
    }
}

TEST_F(DispatcherServiceTest, RejectedExpiredAndUnreadableDataIsDeletedAndCounted)
{
    Serve({Route("/events", 400)});
    const std::string expired = Name(3000, 1, 1);
    const std::string unreadable = Name(200, 2, 1);
    const std::string badEvent = Name(100, 3, 1);
    const std::string fresh = Name(50, 4, 1);
    Store(expired, {"{\"old\":1}"});
    Service();
    WriteContainerFolder(Archive(), unreadable, {{"c", "1"}});
    Store(badEvent, {"[1]", "{\"good\":1}"});
    Store(fresh, {"{\"fresh\":1}"});
    DispatcherConfig config = Config();
    config.containerExpirySeconds = 1000;
    config.maxEventsPerRequest = 10;
    ASSERT_TRUE(Service().StartDispatcher(config, {}));
    ASSERT_TRUE(WaitForRequests(1));
    ASSERT_TRUE(WaitForState(State::Idle));
    const std::vector<LoopbackRequest> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "{\"header\":{\"s\":1},\"events\":{\"good\":1},{\"fresh\":1}}");
    EXPECT_EQ(Header(requests[0], "expired_session_dropped"), "1");
    EXPECT_EQ(Header(requests[0], "event_count"), "2");
    for (const std::string& name : {expired, unreadable, badEvent, fresh})
        EXPECT_FALSE(FolderExists(Archive() + "/" + name)) << name;
    const DispatcherStatistics& stats = Service().GetDispatcher().GetStatistics();
    EXPECT_EQ(stats.badContainers, 1u);
    EXPECT_EQ(stats.badEvents, 1u);
    EXPECT_EQ(stats.expiredContainers, 1u);
    EXPECT_EQ(stats.foundPastContainers, 4u);
}

TEST_F(DispatcherServiceTest, ARestartUploadsTheKilledProcesssContainersFirstAndNeverReadsAnOpenOne)
{
    Serve({Route("/events", 200)});
    {
        DispatcherService& first = Service();
        ASSERT_TRUE(first.StartProducer("{\"s\":1}", 1, 0));
        for (const char* json : {"{\"old\":1}", "{\"old\":2}"})
        {
            DispatchEventData* event = DispatchEventData::Create();
            event->m_Json = json;
            ASSERT_EQ(first.QueueEvent(event), 1);
            event->Release();
        }
        ASSERT_TRUE(WaitForCloudWorker(first.GetScheduler()));
        // The dispatcher never ran: the containers wait on disk.
        Abandon();
    }
    EXPECT_EQ(ListArchive(Archive().c_str()).size(), 2u);

    DispatcherService& second = Service();
    ASSERT_TRUE(second.StartProducer("{\"s\":2}", 10, 0));
    DispatchEventData* open = DispatchEventData::Create();
    open->m_Json = "{\"new\":1}";
    open->m_Flags = kEventFlagSaveContainer;
    ASSERT_EQ(second.QueueEvent(open), 1);
    open->Release();
    ASSERT_TRUE(WaitForCloudWorker(second.GetScheduler()));
    ASSERT_EQ(ListArchive(Archive().c_str()).size(), 3u);
    ASSERT_TRUE(second.StartDispatcher(Config(), {}));
    ASSERT_TRUE(WaitForRequests(2));
    ASSERT_TRUE(WaitForState(State::Idle));
    EXPECT_EQ(Requests().size(), 2u);
    ASSERT_TRUE(second.Flush());
    ASSERT_TRUE(WaitForRequests(3));
    const std::vector<LoopbackRequest> requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].body, "{\"header\":{\"s\":1},\"events\":{\"old\":1}}");
    EXPECT_EQ(requests[1].body, "{\"header\":{\"s\":1},\"events\":{\"old\":2}}");
    EXPECT_EQ(requests[2].body, "{\"header\":{\"s\":2},\"events\":{\"new\":1}}");
    ASSERT_TRUE(WaitForState(State::Idle));
    EXPECT_TRUE(ListArchive(Archive().c_str()).empty());
    for (const std::string& thread : m_Listener.workThreads)
        EXPECT_EQ(thread, kWorkerName);
    EXPECT_FALSE(m_Listener.workThreads.empty());
    // The worker's own small stack, not the system's default, and the jobs above ran within it.
    pthread_attr_t defaults;
    size_t defaultSize = 0;
    pthread_getattr_default_np(&defaults);
    pthread_attr_getstacksize(&defaults, &defaultSize);
    pthread_attr_destroy(&defaults);
    ASSERT_FALSE(m_Listener.workStacks.empty());
    for (size_t stack : m_Listener.workStacks)
    {
        EXPECT_LT(stack, defaultSize);
        EXPECT_GE(stack, CloudJobScheduler::kWorkerStackBytes);
    }
}

TEST_F(DispatcherServiceTest, TheConfigurationDownloadReportsTheETagRule)
{
    Serve({Route("/plain", 200, {}, "{\"v\":1}"), Route("/tagged", 200, {{"etag", "\"abc\""}}, "{\"v\":2}"),
           Route("/same", 304, {{"ETag", "\"abc\""}})});
    DispatcherService& service = Service();
    const std::string config = std::string(DocumentsFolderPath()) + "/Quarn/test-app/Analytics/config";
    const RequestHeaderList json = {{"Accept", "*/*"}, {"Content-Type", "application/json"}};
    ASSERT_TRUE(service.RequestConfig("config", m_Server->Url("/plain").c_str(), json, ""));
    ASSERT_TRUE(m_Listener.WaitFor([&] { return m_Listener.configs.size() == 1; }));
    ASSERT_TRUE(service.RequestConfig("config", m_Server->Url("/tagged").c_str(), json, "{\"q\":1}"));
    ASSERT_TRUE(m_Listener.WaitFor([&] { return m_Listener.configs.size() == 2; }));
    EXPECT_EQ(FoundationTestFolder::Read(config), "{\"v\":2}");
    RequestHeaderList conditional = json;
    conditional.push_back({"If-None-Match", "\"abc\""});
    ASSERT_TRUE(service.RequestConfig("config", m_Server->Url("/same").c_str(), conditional, ""));
    ASSERT_TRUE(m_Listener.WaitFor([&] { return m_Listener.configs.size() == 3; }));

    const auto& c = m_Listener.configs;
    EXPECT_EQ(c[0].eTag, "");
    EXPECT_TRUE(c[0].changed);
    EXPECT_EQ(c[0].code, 200);
    EXPECT_EQ(c[1].eTag, "\"abc\"");
    EXPECT_TRUE(c[1].changed);
    EXPECT_EQ(c[2].eTag, "\"abc\"");
    EXPECT_FALSE(c[2].changed);
    EXPECT_EQ(c[2].code, 304);
    EXPECT_EQ(c[2].fileName, "config");
    // The 304 carried no body: the stored document is as it was.
    EXPECT_EQ(FoundationTestFolder::Read(config), "{\"v\":2}");
    const std::vector<LoopbackRequest> requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, "{\"q\":1}");
}

TEST_F(DispatcherServiceTest, ASecondConfigurationRequestAbortsTheFirst)
{
    LoopbackRoute held = Route("/held", 200, {}, "abcdef");
    held.blocks = 2;
    held.gated = true;
    Serve({held, Route("/plain", 200, {}, "{\"v\":1}")});
    DispatcherService& service = Service();
    ASSERT_TRUE(service.RequestConfig("first", m_Server->Url("/held").c_str(), {}, ""));
    // The held request has arrived before the second replaces it.
    for (int round = 0; round < 1000000 && m_Server->GetRequests().empty(); ++round)
        std::this_thread::yield();
    ASSERT_EQ(m_Server->GetRequests().size(), 1u);
    ASSERT_TRUE(service.RequestConfig("second", m_Server->Url("/plain").c_str(), {}, ""));
    ASSERT_TRUE(m_Listener.WaitFor([&] { return !m_Listener.configs.empty(); }));
    m_Server->ReleaseBlock();
    m_Service.reset();
    ASSERT_EQ(m_Listener.configs.size(), 1u);
    EXPECT_EQ(m_Listener.configs[0].fileName, "second");
}

TEST_F(DispatcherServiceTest, ShutdownWithAHangingUploadAbortsItAndReturnsOnceTheDispatcherStopped)
{
    LoopbackRoute held = Route("/events", 200, {}, "abcdef");
    held.blocks = 2;
    held.gated = true;
    Serve({held});
    Store(Name(10, 1, 1), {"{\"a\":1}"});
    DispatcherService& service = Service();
    ASSERT_TRUE(service.StartDispatcher(Config(), {}));
    for (int round = 0; round < 1000000 && m_Server->GetRequests().empty(); ++round)
        std::this_thread::yield();
    ASSERT_EQ(m_Server->GetRequests().size(), 1u);
    EXPECT_EQ(service.GetDispatcher().GetDispatchState(), State::InFlight);
    ASSERT_TRUE(service.Shutdown());
    EXPECT_EQ(service.GetDispatcher().GetDispatchState(), State::Stopped);
    ASSERT_EQ(m_Listener.codes.size(), 1u);
    EXPECT_EQ(m_Listener.idleCalls, 1);
    // The aborted upload is sent again by the next run.
    EXPECT_EQ(ListArchive(Archive().c_str()).size(), 1u);
    m_Server->ReleaseBlock();
}

TEST_F(DispatcherServiceTest, EventsQueuedFromThreeThreadsAllArrive)
{
    Serve({Route("/events", 200)});
    DispatcherService& service = Service();
    ASSERT_TRUE(service.StartProducer("{\"s\":1}", 5, 0));
    DispatcherConfig config = Config();
    config.maxEventsPerRequest = 100;
    config.maxKilobytesPerRequest = 0;
    ASSERT_TRUE(service.StartDispatcher(config, {}));
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&service, t] {
            for (int i = 0; i < 10; ++i)
            {
                DispatchEventData* event = DispatchEventData::Create();
                event->m_Name = "probe";
                event->m_Json = Format("{\"t\":%d,\"i\":%d}", t, i);
                service.QueueEvent(event);
                event->Release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(WaitForCloudWorker(service.GetScheduler()));
    ASSERT_TRUE(service.StopProducer());
    ASSERT_TRUE(service.Shutdown());
    size_t events = 0;
    for (const LoopbackRequest& request : Requests())
        events += std::stoul(Header(request, "event_count"));
    EXPECT_EQ(events, 30u);
    EXPECT_TRUE(ListArchive(Archive().c_str()).empty());
}

TEST_F(DispatcherServiceTest, TheStatisticsListTheirMembersInOrderWithTheStatusMapsAsObjects)
{
    Serve({Route("/events", 200)});
    Store(Name(10, 1, 1), {"{\"a\":1}"});
    DispatcherService& service = Service();
    ASSERT_TRUE(service.StartDispatcher(Config(), {}));
    ASSERT_TRUE(WaitForRequests(1));
    ASSERT_TRUE(WaitForState(State::Idle));
    const std::string stats = Statistics();
    const char* order[] = {"config_response", "config_time_in_ms", "archived_recent_containers", "queued_events",
                           "queued_event_names", "found_past_containers", "received_recent_containers",
                           "dispatched_bytes", "min_dispatched_bytes", "max_dispatched_bytes", "dispatched_events",
                           "min_dispatched_events", "max_dispatched_events", "dispatched_containers",
                           "dispatched_sessions", "max_retries", "sessions", "containers", "events", "bad_containers",
                           "expired_containers", "bad_events", "dropped_bad_events", "dropped_containers",
                           "max_continuous_request", "continuous_limit_reached", "response", "min_response_in_ms",
                           "max_response_in_ms", "last_response"};
    size_t position = 0;
    for (const char* member : order)
    {
        const size_t found = stats.find(std::string("\"") + member + "\":", position);
        ASSERT_NE(found, std::string::npos) << member << " in " << stats;
        position = found;
    }
    EXPECT_NE(stats.find("\"response\":{\"200\":1}"), std::string::npos) << stats;
    EXPECT_NE(stats.find("\"last_response\":200}"), std::string::npos) << stats;
    EXPECT_NE(stats.find("\"dispatched_events\":1,"), std::string::npos) << stats;
}

TEST_F(DispatcherServiceTest, TheFileStoreAndTheFolderFlags)
{
    DispatcherService& service = Service();
    ASSERT_TRUE(service.WriteFile("values", "{\"v\":1}"));
    core::string read;
    ASSERT_TRUE(service.ReadFile("values", read));
    EXPECT_EQ(read, core::string("{\"v\":1}"));
    EXPECT_FALSE(service.ReadFile("missing", read));
    EXPECT_FALSE(service.WriteFile("../escape", "x"));
    ASSERT_TRUE(service.ReadFileAsync("values"));
    ASSERT_TRUE(m_Listener.WaitFor([&] { return m_Listener.reads.size() == 1; }));
    EXPECT_EQ(m_Listener.reads[0], "values={\"v\":1}");
    EXPECT_FALSE(service.Initialize("test-app", 0));

    Store(Name(10, 1, 1), {"{\"a\":1}"});
    m_Service.reset();
    // Flag 1 clears the archive only; flag 2 the whole service folder.
    Service(DispatcherService::kClearArchive);
    EXPECT_TRUE(ListArchive(Archive().c_str()).empty());
    EXPECT_TRUE(Service().ReadFile("values", read));
    m_Service.reset();
    Service(DispatcherService::kClearRoot);
    EXPECT_FALSE(Service().ReadFile("values", read));
    EXPECT_TRUE(FolderExists(Archive()));

    DispatcherService unnamed;
    EXPECT_FALSE(unnamed.Initialize("..", 0));
    EXPECT_FALSE(unnamed.Initialize("a/b", 0));
}
} // namespace
} // namespace DispatcherServiceTests
