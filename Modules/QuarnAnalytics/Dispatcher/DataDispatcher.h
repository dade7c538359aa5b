#pragma once
// The data dispatcher: uploads event containers to the analytics service. On its first run it walks
// the archive for containers left by earlier runs, oldest first, then takes the containers the
// producer closes. It packs the events of one or more containers into one POST within the limits of
// events, bytes and header identity, deletes what the server accepted or refused (4xx), waits and
// resends on network and server failures, drops data older than the expiry and pauses after many
// back-to-back requests. Its jobs run on the cloud worker; Update, Stop, Start and the shutdown wait
// on the main thread; request completion on the web request's worker.
#include "Modules/QuarnAnalytics/Dispatcher/DataProducer.h"
#include "Modules/QuarnAnalytics/Dispatcher/DispatcherConfig.h"
#include "Modules/QuarnAnalytics/Dispatcher/EventContainer.h"
#include "Modules/QuarnAnalytics/Dispatcher/RestClient.h"
#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace QuarnEngine::Analytics
{
class CloudJobScheduler;
class StatsWriter;

using RequestHeaderList = std::vector<std::pair<core::string, core::string>>;

class IDataDispatcherListener
{
public:
    // Nothing more to send while stopping; true when the listener queued one more event.
    virtual bool OnDispatcherIdle() = 0;
    virtual void OnRequestSending(const core::string& body, const core::string& url, uint32_t retryCount) = 0;
    virtual void OnRequestDone(const core::string& body, const core::string& url, uint32_t retryCount,
                               uint32_t responseCode) = 0;
    virtual void OnContainerReceived(const core::string& sessionHeader, const std::vector<core::string>& events,
                                     const std::vector<uint32_t>& eventFlags) = 0;

protected:
    virtual ~IDataDispatcherListener() = default;
};

// The counters of the "dispatcherStats" members.
struct DispatcherStatistics
{
    uint32_t foundPastContainers = 0;
    uint32_t receivedRecentContainers = 0;
    uint32_t sessions = 0;
    uint32_t containers = 0;
    uint32_t events = 0;
    uint32_t badContainers = 0;
    uint32_t badEvents = 0;
    uint32_t expiredContainers = 0;
    uint32_t maxRetries = 0;
    uint32_t dispatchedSessions = 0;
    uint32_t dispatchedContainers = 0;
    uint32_t dispatchedEvents = 0;
    uint32_t minDispatchedEvents = 0;
    uint32_t maxDispatchedEvents = 0;
    uint64_t dispatchedBytes = 0;
    uint64_t minDispatchedBytes = 0;
    uint64_t maxDispatchedBytes = 0;
    uint32_t droppedBadEvents = 0;
    uint32_t droppedContainers = 0;
    uint32_t maxContinuousRequest = 0;
    uint32_t continuousLimitReached = 0;
};

class DataDispatcher final : public IDataProducerListener, public IRestDownloaderListener
{
public:
    enum class RunState : uint32_t
    {
        NotRunning = 0, // also while shutting down
        Running = 1,
        Stopped = 3,
    };
    enum class DispatchState : uint32_t
    {
        Idle = 0,
        InFlight = 1,
        Waiting = 2,
        NothingToSend = 3,
        Stopped = 4,
    };
    static constexpr uint32_t kAbortTimeoutSeconds = 2;

    DataDispatcher() = default;
    ~DataDispatcher() override = default;
    DataDispatcher(const DataDispatcher&) = delete;
    DataDispatcher& operator=(const DataDispatcher&) = delete;

    bool Initialize(const core::string& archiveFolder, char* readBuffer, size_t readBufferSize,
                    CloudJobScheduler* scheduler);
    void SetListener(IDataDispatcherListener* listener) { m_Listener = listener; }
    // `config` stays the caller's and must outlive the dispatcher's running.
    bool Start(const DispatcherConfig* config, const RequestHeaderList& headers);
    bool Stop();
    // Waits on the calling thread until the dispatcher has stopped, aborting a request that hangs.
    bool Shutdown();
    void Update();
    void ResetRetryInterval();

    void OnContainerStarted(EventContainer& container) override;
    void OnContainerClosed(EventContainer& container) override;
    void OnRestDownloaderDone(RestDownloader& downloader) override;

    void WriteStatistics(StatsWriter& writer) const;
    RunState GetRunState() const { return m_RunState.load(std::memory_order_acquire); }
    DispatchState GetDispatchState() const { return m_DispatchState.load(std::memory_order_acquire); }
    uint32_t GetWaitSeconds() const { return m_WaitSeconds.load(std::memory_order_acquire); }
    // Read once the worker is quiet (after a shutdown, or from a listener call).
    const DispatcherStatistics& GetStatistics() const { return m_Stats; }

private:
    struct Batch;
    // How far the walk of the archive's past containers has come.
    enum class ScanState : uint32_t
    {
        NotListed = 0,
        Walking = 1,
        Listed = 2, // only handed-over containers remain
    };
    static constexpr uint32_t kFormatObject = 1;
    static constexpr uint32_t kFormatRaw = 3;

    static void DispatchJob(void* dispatcher);
    bool ScheduleDispatch();
    void RunDispatch();
    DispatchState DispatchInFlight(RunState run);
    // 0 nothing sent, 1 sent, 2 waiting for the back-to-back pause: the new dispatch state.
    DispatchState BuildAndSend(uint32_t expiredCarry);
    void BuildBatch(uint32_t eventLimit, uint64_t byteBudget, core::string& header, core::string& events);
    bool TakeFromContainer(EventContainer& container, Batch& batch, core::string& events);
    void AppendEvents(const EventContainer& container, uint64_t first, uint64_t take, uint64_t budget,
                      bool batchHasEvents, Batch& batch, core::string& events) const;
    void FormatBody(const core::string& header, const core::string& events);
    void PrepareRequest();
    void Send();
    void CompleteRequest();
    void SetUpRetryWait();
    DispatchState ResendOrExpire();
    EventContainer* ReadNextContainer();
    bool NextName(core::string& name);
    void Advance();
    void ReleaseCurrentContainer();
    // The container's first event is at least the expiry old (an expiry of 0 never ends).
    bool IsExpired(const core::string& name) const;
    void FinishBatchContainers();

    const DispatcherConfig* m_Config = nullptr;
    IDataDispatcherListener* m_Listener = nullptr;
    core::string m_ArchiveFolder;
    core::string m_ProducerContainerName;
    CloudJobScheduler* m_Scheduler = nullptr;
    std::atomic<RunState> m_RunState{RunState::NotRunning};
    ScanState m_ScanState = ScanState::NotListed;
    std::atomic<DispatchState> m_DispatchState{DispatchState::Idle};

    std::atomic<uint32_t> m_RequestResult{0};
    uint32_t m_Format = 0;
    core::string m_Url;
    core::string m_Body;
    core::string m_LastContainerName;
    uint32_t m_RetryCount = 0;
    uint32_t m_EventCount = 0;
    uint32_t m_BadEventCount = 0;
    uint32_t m_HeaderHash = 0;

    char* m_ReadBuffer = nullptr;
    size_t m_ReadBufferSize = 0;
    uint32_t m_ExpiredCount = 0;
    uint32_t m_BadCount = 0;
    uint32_t m_LastSeenHash = 0;
    uint32_t m_LastDispatchedHash = 0;
    DispatcherStatistics m_Stats;
    std::atomic<uint32_t> m_LastResponse{0};
    std::atomic<uint64_t> m_RequestStartMs{0};
    bool m_IdleNotified = false;
    uint32_t m_PendingExpired = 0;
    std::atomic<uint32_t> m_RetryIndex{0};
    std::atomic<uint32_t> m_WaitStart{0};
    std::atomic<uint32_t> m_WaitSeconds{0};
    uint32_t m_ContinuousCount = 0;

    std::mutex m_ClientMutex; // the client's request: sent on the worker, aborted by the shutdown wait
    WebRequestRestClient m_Client;
    RestDownloader m_Downloader;
    EventContainer* m_CurrentContainer = nullptr;
    EventContainer m_OwnContainer;
    std::vector<core::string> m_Listing;
    size_t m_ListingPos = 0;
    std::vector<core::string> m_RecentContainers;
    std::vector<core::string> m_BatchContainers;
    mutable std::mutex m_ResponseMutex;
    std::map<uint32_t, uint32_t> m_ResponseCount;
    std::map<uint32_t, uint32_t> m_MinResponseMs;
    std::map<uint32_t, uint32_t> m_MaxResponseMs;
};
} // namespace QuarnEngine::Analytics
