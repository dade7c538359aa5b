#pragma once
// The event producer: packs queued events, on the cloud worker thread, into event containers that
// share a session header and a dispatch group, and closes a container when it is full, when an
// event asks for it, when the flush timer runs out, when the session header changes or when the
// producer stops; each closed container is saved and handed to the listener (the data dispatcher).
// Two container slots, so one can fill while the dispatcher still reads the other. Main thread for
// the state operations and Update; QueueEvent and SetSessionHeader from any thread.
#include "Modules/QuarnAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/QuarnAnalytics/Dispatcher/EventContainer.h"
#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

namespace QuarnEngine::Analytics
{
class CloudJobScheduler;
class StatsWriter;

class IDataProducerListener
{
public:
    // A container received its first event and was saved at once.
    virtual void OnContainerStarted(EventContainer& container) = 0;
    // A closed container is ready (worker thread); the listener may mark it heldByDispatcher.
    virtual void OnContainerClosed(EventContainer& container) = 0;

protected:
    virtual ~IDataProducerListener() = default;
};

class DataProducer
{
public:
    enum class State : uint32_t
    {
        Uninitialized = 0,
        Running = 1,
        Paused = 2,
        Idle = 3,
    };

    DataProducer() = default;
    DataProducer(const DataProducer&) = delete;
    DataProducer& operator=(const DataProducer&) = delete;

    bool Initialize(const core::string& archiveFolder, CloudJobScheduler* scheduler);
    void SetListener(IDataProducerListener* listener) { m_Listener = listener; }
    bool Start(const core::string& sessionHeader, int32_t maxEventsPerContainer, uint32_t flushSeconds);
    bool Pause();
    bool Stop();
    void SetSessionHeader(const core::string& header);
    bool QueueEvent(DispatchEventData* event);
    bool Flush();
    void Update();
    // State 0 and the current container saved and closed (the service's shutdown).
    void ShutDown();
    void WriteStatistics(StatsWriter& writer) const;

    State GetState() const { return m_State.load(std::memory_order_acquire); }
    bool IsFlushTimerArmed() const { return m_FlushTimer.load(std::memory_order_acquire) != 0; }

private:
    static void AppendJob(void* event);
    static void CloseJob(void* producer);
    static void FlushJob(void* producer);
    void Append(DispatchEventData& event);
    bool AcquireSlot();
    void CloseCurrent();
    bool ScheduleClose();

    std::atomic<State> m_State{State::Uninitialized};
    // Set by Start on the caller's thread while the worker may still append for the last run.
    std::atomic<int32_t> m_MaxEventsPerContainer{0};
    std::atomic<uint32_t> m_FlushSeconds{0};
    bool m_SessionHeaderChanged = false; // guarded by m_Mutex
    core::string m_PendingSessionHeader; // guarded by m_Mutex
    mutable std::mutex m_Mutex;
    CloudJobScheduler* m_Scheduler = nullptr;
    IDataProducerListener* m_Listener = nullptr;
    EventContainer m_Slots[2];
    static constexpr uint32_t kNoSlot = 2;
    uint32_t m_Current = kNoSlot;
    std::atomic<uint32_t> m_FlushTimer{0};
    std::atomic<bool> m_FlushRequested{false};
    std::atomic<uint32_t> m_FlushTimerStart{0};
    // Counted on the worker; read by the statistics writer.
    std::atomic<uint64_t> m_QueuedEvents{0};
    std::atomic<uint64_t> m_ArchivedRecentContainers{0};
    std::map<core::string, uint64_t> m_QueuedEventNames; // guarded by m_Mutex
};
} // namespace QuarnEngine::Analytics
