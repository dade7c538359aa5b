#pragma once
// The analytics service's transport back end. This is the least form the service needs until the
// worker thread, the on-disk event archive and the uploads arrive in its place: queued events are
// kept in memory in arrival order and never stored or sent, the producer and dispatcher switches
// are recorded, and no configuration is ever downloaded. The interface is the one the full back end
// keeps. Main thread (the queue is guarded, as events may come from any thread).
#include "Modules/QuarnAnalytics/Dispatcher/DispatchEventData.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace QuarnEngine::Analytics
{
// What the back end tells the analytics service, in slot order.
class IDispatcherServiceListener
{
public:
    virtual void OnConfigDownloaded(const core::string& fileName, const core::string& eTag, bool changed,
                                    int32_t responseCode) = 0;
    virtual void OnFileRead(const core::string& fileName, const core::string& contents, bool ok) = 0;
    // Nothing more to send while stopping: the listener may queue one last event; true when it did.
    virtual bool OnDispatcherIdle() = 0;
    virtual void OnRequestSending() {}
    virtual void OnRequestDone() {}
    virtual void OnContainerReceived() {}

protected:
    virtual ~IDispatcherServiceListener() = default;
};

class DispatcherService
{
public:
    // The service type that names the service's folder; the analytics service's is 1.
    enum class ServiceType : int32_t
    {
        None = 0,
        Analytics = 1,
    };

    DispatcherService() = default;
    DispatcherService(const DispatcherService&) = delete;
    DispatcherService& operator=(const DispatcherService&) = delete;
    ~DispatcherService();

    void SetServiceType(ServiceType type) { m_ServiceType = type; }
    // False when already initialized. `folderFlags`: 1 clears the archive, 2 the service's folder
    // (nothing is on disk here).
    bool Initialize(const core::string& appId, uint32_t folderFlags);
    bool IsInitialized() const { return m_Initialized; }
    void SetListener(IDispatcherServiceListener* listener) { m_Listener = listener; }

    // Takes a reference of its own; 1 when the event was accepted.
    int32_t QueueEvent(DispatchEventData* record);
    void Flush() {}
    void Update() {}
    void ResetRetryInterval() {}
    void StartProducer() { m_ProducerRunning = true; }
    void PauseProducer() { m_ProducerRunning = false; }
    void StopProducer() { m_ProducerRunning = false; }
    void StartDispatcher() { m_DispatcherRunning = true; }
    void StopDispatcher() { m_DispatcherRunning = false; }
    // Stops both, drops the queued events and leaves the service uninitialized.
    void Shutdown();

    const core::string& GetAppId() const { return m_AppId; }
    uint32_t GetFolderFlags() const { return m_FolderFlags; }
    ServiceType GetServiceType() const { return m_ServiceType; }
    bool IsProducerRunning() const { return m_ProducerRunning; }
    bool IsDispatcherRunning() const { return m_DispatcherRunning; }
    // The queued events' type names and texts, in arrival order.
    struct QueuedEvent
    {
        core::string name;
        core::string json;
        int32_t flags;
        int32_t dispatchGroup;
    };
    std::vector<QueuedEvent> GetQueuedEvents() const;

private:
    void ReleaseQueued();

    ServiceType m_ServiceType = ServiceType::None;
    bool m_Initialized = false;
    bool m_ProducerRunning = false;
    bool m_DispatcherRunning = false;
    core::string m_AppId;
    uint32_t m_FolderFlags = 0;
    IDispatcherServiceListener* m_Listener = nullptr;
    mutable std::mutex m_QueueMutex;
    std::vector<DispatchEventData*> m_Queued;
};
} // namespace QuarnEngine::Analytics
