#include "StandIns/Dispatch/Dispatch.h"

#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace DispatchStandIn
{
// Several loading requests run at once on the high queue; the low queue carries timers and
// completions.
constexpr int kHighWorkers = 4;
constexpr int kLowWorkers = 2;

// Work counted across both queues, so the host can wait for everything it caused.
struct IdleTracker
{
    std::mutex mutex;
    std::condition_variable idle;
    int64_t outstanding = 0; // guarded by mutex
};

IdleTracker& Tracker()
{
    // Never destroyed: worker threads may still finish a block while the process exits.
    static IdleTracker* s_Tracker = new IdleTracker();
    return *s_Tracker;
}
} // namespace DispatchStandIn

class DispatchQueue::Impl
{
public:
    Impl(const char* name, int workers)
    {
        m_Threads.reset(new Thread[workers]);
        for (int i = 0; i < workers; ++i)
        {
            m_Threads[i].SetName(name);
            m_Threads[i].Run(&Impl::Work, this);
        }
    }

    void Push(DispatchBlock block)
    {
        DispatchStandIn::IdleTracker& tracker = DispatchStandIn::Tracker();
        {
            std::lock_guard<std::mutex> lock(tracker.mutex);
            ++tracker.outstanding;
        }
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Blocks.push_back(std::move(block));
        }
        m_Ready.notify_one();
    }

private:
    static void* Work(void* userData)
    {
        Impl* self = static_cast<Impl*>(userData);
        for (;;)
        {
            DispatchBlock block;
            {
                std::unique_lock<std::mutex> lock(self->m_Mutex);
                self->m_Ready.wait(lock, [self] { return !self->m_Blocks.empty(); });
                block = std::move(self->m_Blocks.front());
                self->m_Blocks.pop_front();
            }
            block();
            block = nullptr; // whatever the block holds goes before the work counts as done
            DispatchStandIn::IdleTracker& tracker = DispatchStandIn::Tracker();
            std::lock_guard<std::mutex> lock(tracker.mutex);
            if (--tracker.outstanding == 0)
                tracker.idle.notify_all();
        }
        return nullptr;
    }

    std::unique_ptr<Thread[]> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_Ready;
    std::deque<DispatchBlock> m_Blocks; // guarded by m_Mutex
};

DispatchQueue& DispatchQueue::Global(DispatchQueuePriority priority)
{
    // Never destroyed: the threads serve the whole process, and a timer may still post at exit.
    static DispatchQueue* s_High = new DispatchQueue(new Impl("DispatchHigh", DispatchStandIn::kHighWorkers));
    static DispatchQueue* s_Low = new DispatchQueue(new Impl("DispatchLow", DispatchStandIn::kLowWorkers));
    return priority == DispatchQueuePriority::kHigh ? *s_High : *s_Low;
}

void DispatchQueue::Async(DispatchBlock block)
{
    m_Impl->Push(std::move(block));
}

void DispatchQueue::WaitUntilIdle()
{
    DispatchStandIn::IdleTracker& tracker = DispatchStandIn::Tracker();
    std::unique_lock<std::mutex> lock(tracker.mutex);
    tracker.idle.wait(lock, [&tracker] { return tracker.outstanding == 0; });
}

// Shared between the source and its pending firings, so a firing that runs after the source was
// destroyed finds it cancelled.
struct DispatchTimerSource::State
{
    DispatchQueue* queue = nullptr;
    uint64_t intervalNs = 1000000000;
    std::mutex mutex;
    DispatchBlock handler;            // guarded by mutex
    bool firingQueued = false;        // guarded by mutex
    std::atomic<bool> cancelled{false};
    std::atomic<uint64_t> fires{0};
    Semaphore wake;
    Thread clock;
    std::shared_ptr<State> self; // keeps the state alive while the clock thread runs
};

namespace DispatchStandIn
{
void* TimerClock(void* userData)
{
    std::shared_ptr<DispatchTimerSource::State> state =
        static_cast<DispatchTimerSource::State*>(userData)->self;
    while (!state->cancelled.load())
    {
        bool queue = false;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (!state->firingQueued && state->handler)
                queue = state->firingQueued = true;
        }
        if (queue)
        {
            state->queue->Async([state] {
                DispatchBlock handler;
                {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    state->firingQueued = false;
                    handler = state->handler;
                }
                if (!state->cancelled.load() && handler)
                {
                    state->fires.fetch_add(1);
                    handler();
                }
            });
        }
        state->wake.WaitForSignal(static_cast<int>(state->intervalNs / 1000000));
    }
    return nullptr;
}
} // namespace DispatchStandIn

DispatchTimerSource::DispatchTimerSource(DispatchQueue& queue) : m_State(new State())
{
    m_State->self.reset(m_State);
    m_State->queue = &queue;
}

DispatchTimerSource::~DispatchTimerSource()
{
    Cancel();
    if (m_State->clock.IsRunning() || m_State->clock.GetPlatformThread().HasThread())
        m_State->clock.WaitForExit();
    std::shared_ptr<State> keep = std::move(m_State->self);
    // Firings still queued hold their own reference and see the cancellation.
}

void DispatchTimerSource::SetTimer(uint64_t intervalNs, uint64_t)
{
    m_State->intervalNs = intervalNs == 0 ? 1 : intervalNs;
}

void DispatchTimerSource::SetEventHandler(DispatchBlock handler)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->handler = std::move(handler);
}

void DispatchTimerSource::Resume()
{
    if (m_State->cancelled.load() || m_State->clock.GetPlatformThread().HasThread())
        return;
    m_State->clock.SetName("DispatchTimer");
    m_State->clock.Run(&DispatchStandIn::TimerClock, m_State);
}

void DispatchTimerSource::Cancel()
{
    if (m_State->cancelled.exchange(true))
        return;
    m_State->wake.Signal();
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->handler = nullptr;
}

bool DispatchTimerSource::IsCancelled() const
{
    return m_State->cancelled.load();
}

uint64_t DispatchTimerSource::GetFireCount() const
{
    return m_State->fires.load();
}

DispatchSemaphore::DispatchSemaphore(int32_t initialCount) : m_Semaphore(new Semaphore())
{
    for (int32_t i = 0; i < initialCount; ++i)
        m_Semaphore->Signal();
}

DispatchSemaphore::~DispatchSemaphore()
{
    delete m_Semaphore;
}

void DispatchSemaphore::Signal()
{
    m_Semaphore->Signal();
}

void DispatchSemaphore::Wait()
{
    m_Semaphore->WaitForSignal(-1);
}
