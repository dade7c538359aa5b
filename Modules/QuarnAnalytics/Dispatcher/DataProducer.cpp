/*
 * Moves events from the queueing threads into scheduled jobs, which pack them into container slots
 * and pass each closed container to the listener. Initialize comes first, then Start; QueueEvent,
 * Flush, Stop and an expired flush timer all act through jobs. After Initialize, this class
 * touches the slots and m_Current in jobs only, without a lock. The state and the timer are
 * atomic, while m_Mutex guards the session header and the name counts.
 */
#include "Modules/QuarnAnalytics/Dispatcher/DataProducer.h"

#include "Modules/QuarnAnalytics/Dispatcher/CloudJobScheduler.h"
#include "Modules/QuarnAnalytics/Dispatcher/StatsWriter.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace QuarnEngine::Analytics
{
namespace DataProducerCpp
{
constexpr int32_t kGroupOwnFormat = 2;
constexpr int32_t kGroupOwnAddress = 3;

uint32_t EngineSeconds()
{
    return static_cast<uint32_t>(GetTimeSinceStartup());
}

// ApplyGroupHeader in the dispatcher reads this text back: group 3 with address u gives "3|u",
// which sets format 3 and address u, and group 2 gives "2". Other groups leave the configured
// format in force.
core::string GroupHeaderOf(const DispatchEventData& event)
{
    if (event.m_DispatchGroup == kGroupOwnAddress)
        return Format("%u|%s", static_cast<uint32_t>(kGroupOwnAddress), event.m_Url.c_str());
    if (event.m_DispatchGroup == kGroupOwnFormat)
        return Format("%i", kGroupOwnFormat);
    return core::string();
}
} // namespace DataProducerCpp

bool DataProducer::Initialize(const core::string& archiveFolder, CloudJobScheduler* scheduler)
{
    if (GetState() != State::Uninitialized)
        return false;
    m_Scheduler = scheduler;
    m_Current = kNoSlot;
    for (EventContainer& slot : m_Slots)
    {
        slot.Clear();
        slot.folder = archiveFolder;
        slot.producer = this;
    }
    m_QueuedEvents = 0;
    m_ArchivedRecentContainers = 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_QueuedEventNames.clear();
    }
    m_State = State::Idle;
    return true;
}

// While running, it returns true and ignores its arguments. Otherwise the raised header flag makes
// the next Append close a container begun under the old header.
bool DataProducer::Start(const core::string& sessionHeader, int32_t maxEventsPerContainer, uint32_t flushSeconds)
{
    const State state = GetState();
    if (state == State::Uninitialized)
        return false;
    if (state == State::Running)
        return true;
    m_MaxEventsPerContainer.store(maxEventsPerContainer, std::memory_order_relaxed);
    m_FlushSeconds.store(flushSeconds, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_PendingSessionHeader = sessionHeader;
        m_SessionHeaderChanged = true;
    }
    m_FlushTimer = 0;
    m_FlushRequested = false;
    m_State = State::Running;
    ScheduleClose();
    return true;
}

// Events are still accepted while paused; Update just stops acting on the flush timer.
bool DataProducer::Pause()
{
    State expected = State::Running;
    return m_State.compare_exchange_strong(expected, State::Paused);
}

bool DataProducer::Stop()
{
    const State state = GetState();
    if (state != State::Running && state != State::Paused)
        return false;
    // CloseJob closes the container if it finds the producer stopped, so the state has to change
    // before the job is scheduled.
    m_State = State::Idle;
    ScheduleClose();
    return true;
}

void DataProducer::ShutDown()
{
    if (GetState() == State::Uninitialized)
        return;
    m_State = State::Uninitialized;
    ScheduleClose();
}

void DataProducer::SetSessionHeader(const core::string& header)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_PendingSessionHeader = header;
    m_SessionHeaderChanged = true;
}

bool DataProducer::QueueEvent(DispatchEventData* event)
{
    const State state = GetState();
    if (state != State::Running && state != State::Paused && (event->m_Flags & kEventFlagAcceptWhileStopped) == 0)
        return false;
    if (m_Scheduler == nullptr)
        return false;
    event->m_Producer = this;
    // The job's reference is taken before scheduling, because the worker may run and release it
    // before ScheduleJob returns. A true result means scheduled; Append can still drop the event.
    event->Retain();
    if (!m_Scheduler->ScheduleJob(&DataProducer::AppendJob, event))
    {
        event->Release();
        return false;
    }
    return true;
}

bool DataProducer::Flush()
{
    if (GetState() == State::Uninitialized || m_Scheduler == nullptr)
        return false;
    return m_Scheduler->ScheduleJob(&DataProducer::FlushJob, this);
}

void DataProducer::Update()
{
    const uint32_t timer = m_FlushTimer.load(std::memory_order_acquire);
    if (timer == 0 || GetState() != State::Running)
        return;
    if (DataProducerCpp::EngineSeconds() - m_FlushTimerStart.load(std::memory_order_acquire) < timer)
        return;
    // Swapping the timer to 0 lets a single Update call request the close, and gives up if the
    // worker has cleared the timer meanwhile. CloseJob needs m_FlushRequested to act on a running
    // producer.
    uint32_t expected = timer;
    if (!m_FlushTimer.compare_exchange_strong(expected, 0))
        return;
    m_FlushRequested = true;
    ScheduleClose();
}

bool DataProducer::ScheduleClose()
{
    return m_Scheduler != nullptr && m_Scheduler->ScheduleJob(&DataProducer::CloseJob, this);
}

void DataProducer::AppendJob(void* data)
{
    auto* event = static_cast<DispatchEventData*>(data);
    static_cast<DataProducer*>(event->m_Producer)->Append(*event);
    event->Release();
}

// CloseCurrent clears the flag, so while the producer runs, a request overtaken by another close
// leaves the newer container open.
void DataProducer::CloseJob(void* data)
{
    auto* producer = static_cast<DataProducer*>(data);
    const State state = producer->GetState();
    if ((state != State::Running && state != State::Paused) || producer->m_FlushRequested)
        producer->CloseCurrent();
}

void DataProducer::FlushJob(void* data)
{
    static_cast<DataProducer*>(data)->CloseCurrent();
}

// kNoSlot is both the empty mark and the number of slots. The header is copied and its change flag
// cleared under one lock, so a header set at that moment is not lost.
bool DataProducer::AcquireSlot()
{
    for (uint32_t i = 0; i < kNoSlot; ++i)
    {
        EventContainer& slot = m_Slots[i];
        if (slot.inUse)
            continue;
        std::lock_guard<std::mutex> lock(m_Mutex);
        slot.inUse = true;
        slot.sessionHeader = m_PendingSessionHeader;
        slot.events.sessionHeader = m_PendingSessionHeader;
        slot.headersDirty = true;
        m_SessionHeaderChanged = false;
        m_Current = i;
        return true;
    }
    return false;
}

// Loops until the current container suits the event. With two ordinary events packed, one of group
// 3 closes that container, takes a free slot and marks it "3|u"; the next ordinary event finds a
// different group header and closes that one in turn. Counting comes after the loop, so dropped
// events stay out of the statistics.
void DataProducer::Append(DispatchEventData& event)
{
    const core::string groupHeader = DataProducerCpp::GroupHeaderOf(event);
    const uint32_t flags = static_cast<uint32_t>(event.m_Flags);
    for (;;)
    {
        if (m_Current == kNoSlot && !AcquireSlot())
            return; // both slots held: the event is dropped
        EventContainer& container = m_Slots[m_Current];
        if (!groupHeader.empty() || !container.groupHeader.empty())
        {
            if (container.EventCount() != 0 &&
                (event.m_DispatchGroup == DataProducerCpp::kGroupOwnAddress || groupHeader != container.groupHeader))
            {
                CloseCurrent();
                continue;
            }
            if (container.EventCount() == 0)
            {
                container.groupHeader = groupHeader;
                container.events.groupHeader = groupHeader;
                container.headersDirty = true;
            }
        }
        bool headerChanged = false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            headerChanged = m_SessionHeaderChanged;
        }
        if (headerChanged)
        {
            CloseCurrent();
            continue;
        }
        break;
    }
    EventContainer& container = m_Slots[m_Current];
    ++m_QueuedEvents;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_QueuedEventNames[event.m_Name];
    }
    container.Append(event.m_Json, flags);
    // A limit of 0 or 1 closes after each event; a negative one becomes a huge unsigned number and
    // in effect sets no limit.
    if (container.EventCount() >= static_cast<uint32_t>(m_MaxEventsPerContainer.load(std::memory_order_relaxed)) || (flags & kEventFlagCloseContainer) != 0)
    {
        CloseCurrent();
        return;
    }
    if ((flags & kEventFlagSaveContainer) != 0)
    {
        container.Save();
        // The container is in the archive from its first event on, so the dispatcher needs its
        // name to stop the archive walk there.
        if (container.EventCount() == 1 && m_Listener != nullptr)
            m_Listener->OnContainerStarted(container);
    }
    if (m_FlushTimer.load(std::memory_order_acquire) == 0)
    {
        // The first event arms the timer and later ones do not extend it. The start is written
        // before the timer because Update reads the timer first. Flush seconds of 0 leave it
        // unarmed.
        m_FlushTimerStart = DataProducerCpp::EngineSeconds();
        m_FlushTimer = m_FlushSeconds.load(std::memory_order_relaxed);
        m_FlushRequested = false;
    }
}

void DataProducer::CloseCurrent()
{
    m_FlushTimer.exchange(0);
    m_FlushRequested = false;
    if (m_Current == kNoSlot)
        return;
    EventContainer& container = m_Slots[m_Current];
    m_Current = kNoSlot;
    // A slot taken for an event that then closed it holds nothing to hand over.
    if (container.EventCount() == 0)
    {
        container.Clear();
        return;
    }
    ++m_ArchivedRecentContainers;
    // Saved before the listener hears of it, since the dispatcher may load the container from the
    // archive by name.
    if (container.dirty)
        container.Save();
    if (m_Listener != nullptr)
        m_Listener->OnContainerClosed(container);
    // A held slot stays in use for the dispatcher to read and clear; any other is cleared at once.
    if (!container.heldByDispatcher)
        container.Clear();
}

void DataProducer::WriteStatistics(StatsWriter& writer) const
{
    writer.Number("archived_recent_containers", m_ArchivedRecentContainers.load());
    writer.Number("queued_events", m_QueuedEvents.load());
    writer.BeginObject("queued_event_names");
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const auto& [name, count] : m_QueuedEventNames)
            writer.Number(name.c_str(), count);
    }
    writer.EndObject();
}
} // namespace QuarnEngine::Analytics
