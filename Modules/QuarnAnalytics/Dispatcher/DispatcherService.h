#pragma once
// The analytics service's transport back end. It owns the archive folder in which unsent events wait
// (<persistent data folder>/Quarn/<app id>/<service type>/ArchivedEvents), the one worker thread on
// which all its disk and network work runs, the event producer that packs queued events into
// containers, the data dispatcher that uploads them, the download of the remote configuration
// document, a small file store under the service's folder, and the statistics "dispatcherStats"
// reports. Main thread, but QueueEvent and SetSessionHeader, which any thread may call.
#include "Modules/QuarnAnalytics/Dispatcher/CloudJobScheduler.h"
#include "Modules/QuarnAnalytics/Dispatcher/DataDispatcher.h"
#include "Modules/QuarnAnalytics/Dispatcher/DataProducer.h"
#include "Modules/QuarnAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/QuarnAnalytics/Dispatcher/DispatcherConfig.h"
#include "Modules/QuarnAnalytics/Dispatcher/RestClient.h"
#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace QuarnEngine::Analytics
{
class StatsWriter;

// What the back end tells the analytics service, in slot order.
class IDispatcherServiceListener
{
public:
    // On the thread that completed the download.
    virtual void OnConfigDownloaded(const core::string& fileName, const core::string& eTag, bool changed,
                                    int32_t responseCode) = 0;
    // On the cloud worker.
    virtual void OnFileRead(const core::string& fileName, const core::string& contents, bool ok) = 0;
    // Nothing more to send while stopping: the listener may queue one last event; true when it did.
    virtual bool OnDispatcherIdle() = 0;
    virtual void OnRequestSending(const core::string&, const core::string&, uint32_t) {}
    virtual void OnRequestDone(const core::string&, const core::string&, uint32_t, uint32_t) {}
    virtual void OnContainerReceived(const core::string&, const std::vector<core::string>&,
                                     const std::vector<uint32_t>&)
    {
    }

protected:
    virtual ~IDispatcherServiceListener() = default;
};

class DispatcherService final : public IRestDownloaderListener, public IDataDispatcherListener
{
public:
    // Names the service's folder level: "UnknownType", "Analytics", "Editor".
    enum class ServiceType : int32_t
    {
        None = 0,
        Analytics = 1,
        Editor = 2,
    };
    // Initialize's folder flags.
    enum FolderFlags : uint32_t
    {
        kClearArchive = 1u << 0,
        kClearRoot = 1u << 1,
    };
    static constexpr size_t kReadBufferSize = 2048;

    DispatcherService() = default;
    DispatcherService(const DispatcherService&) = delete;
    DispatcherService& operator=(const DispatcherService&) = delete;
    ~DispatcherService() override;

    void SetServiceType(ServiceType type);
    // False when already initialized, or when the app id cannot name a folder (empty, a path, "."
    // or ".."). Builds the folders and starts the worker.
    bool Initialize(const core::string& appId, uint32_t folderFlags);
    bool IsInitialized() const { return m_Initialized; }
    // The worker's jobs read it while they run: a listener set later takes the calls from then on.
    void SetListener(IDispatcherServiceListener* listener) { m_Listener.store(listener, std::memory_order_release); }

    bool StartProducer(const core::string& sessionHeader, int32_t maxEventsPerContainer, uint32_t flushSeconds);
    bool PauseProducer() { return m_Producer.Pause(); }
    bool StopProducer() { return m_Producer.Stop(); }
    void SetSessionHeader(const core::string& header) { m_Producer.SetSessionHeader(header); }
    // Takes a reference of its own; 1 when the producer accepted the event.
    int32_t QueueEvent(DispatchEventData* record);
    void ResetRetryInterval() { m_Dispatcher.ResetRetryInterval(); }
    // Copies the settings; the dispatcher keeps using the copy.
    bool StartDispatcher(const DispatcherConfig& config, const RequestHeaderList& headers);
    bool StopDispatcher() { return m_Dispatcher.Stop(); }
    bool Flush();
    void Update();
    // The configuration download into <service folder>/<fileName>; an empty body sends a GET.
    bool RequestConfig(const core::string& fileName, const core::string& url, const RequestHeaderList& headers,
                       const core::string& body);
    bool WriteFile(const core::string& name, const core::string& data);
    bool ReadFile(const core::string& name, core::string& out);
    bool ReadFileAsync(const core::string& name);
    void WriteStatistics(StatsWriter& writer) const;
    bool Shutdown();

    const core::string& GetAppId() const { return m_AppId; }
    uint32_t GetFolderFlags() const { return m_FolderFlags; }
    ServiceType GetServiceType() const { return static_cast<ServiceType>(m_ServiceType); }
    const core::string& GetRootFolder() const { return m_RootFolder; }
    const core::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    bool IsProducerRunning() const { return m_Producer.GetState() == DataProducer::State::Running; }
    bool IsDispatcherRunning() const { return m_Dispatcher.GetRunState() == DataDispatcher::RunState::Running; }
    DataProducer& GetProducer() { return m_Producer; }
    DataDispatcher& GetDispatcher() { return m_Dispatcher; }
    CloudJobScheduler& GetScheduler() { return m_Scheduler; }

    // What QueueEvent accepted, in order, kept only while recording is on (tests of the service).
    struct QueuedEvent
    {
        core::string name;
        core::string json;
        int32_t flags;
        int32_t dispatchGroup;
    };
    void RecordQueuedEvents(bool on);
    std::vector<QueuedEvent> GetQueuedEvents() const;

    // IRestDownloaderListener: the configuration download ended.
    void OnRestDownloaderDone(RestDownloader& downloader) override;
    // IDataDispatcherListener: forwarded to the listener.
    bool OnDispatcherIdle() override;
    void OnRequestSending(const core::string& body, const core::string& url, uint32_t retryCount) override;
    void OnRequestDone(const core::string& body, const core::string& url, uint32_t retryCount,
                       uint32_t responseCode) override;
    void OnContainerReceived(const core::string& sessionHeader, const std::vector<core::string>& events,
                             const std::vector<uint32_t>& eventFlags) override;

private:
    struct ReadJob;
    static void ReadFileJob(void* job);
    bool BuildFolders(uint32_t folderFlags);
    core::string PathOf(const core::string& name) const;
    void DropConfigDownloader();

    core::string m_AppId;
    uint32_t m_ServiceType = 0;
    core::string m_ServiceTypeName = "UnknownType";
    core::string m_RootFolder;
    core::string m_ArchiveFolder;
    uint32_t m_FolderFlags = 0;
    DispatcherConfig m_DispatcherConfig;
    CloudJobScheduler m_Scheduler;
    DataProducer m_Producer;
    DataDispatcher m_Dispatcher;
    char* m_ReadBuffer = nullptr;
    std::atomic<bool> m_Initialized{false};
    std::atomic<uint32_t> m_ConfigResponse{0};
    uint64_t m_ConfigRequestStartMs = 0;
    std::atomic<uint64_t> m_ConfigTimeMs{0};
    std::mutex m_ConfigMutex; // the downloader pointer: replaced on the main thread, read at completion
    WebFileDownloader* m_ConfigDownloader = nullptr;
    std::atomic<IDispatcherServiceListener*> m_Listener{nullptr};
    mutable std::mutex m_RecordMutex;
    bool m_Recording = false;
    std::vector<QueuedEvent> m_Recorded;
};
} // namespace QuarnEngine::Analytics
