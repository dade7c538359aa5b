#pragma once
// Stands in for Grand Central Dispatch, the part the media loader uses: the high- and low-priority
// global queues (each a pool of engine threads running blocks in submission order, several at
// once), repeating timer sources that put their handler on a queue, and counting semaphores. Left
// out: the main queue (callers move work to the main thread through queues of their own), serial
// and custom queues, groups, barriers, other source kinds and quality-of-service classes.
// WaitUntilIdle is the host's: tests wait on it for the work they caused.
#include <cstdint>
#include <functional>

class Semaphore;

typedef std::function<void()> DispatchBlock;

enum class DispatchQueuePriority
{
    kHigh,
    kLow,
};

class DispatchQueue
{
public:
    // The process's queue of that priority, started on first use, joined at exit. Any thread.
    static DispatchQueue& Global(DispatchQueuePriority priority);
    // Runs the block on one of the queue's threads. Any thread.
    void Async(DispatchBlock block);
    // Host side: returns once every block submitted to either queue before or during the wait has run.
    static void WaitUntilIdle();

    class Impl;
    explicit DispatchQueue(Impl* impl) : m_Impl(impl) {}

private:
    Impl* m_Impl;
};

// A repeating timer: fires first at once once resumed, then every interval, each firing running the
// handler on the target queue (a firing is skipped while the previous one still runs). Cancel stops
// it for good; destroying an uncancelled timer cancels it. Owner's thread, except that Cancel may be
// called from the handler's own queue.
class DispatchTimerSource
{
public:
    explicit DispatchTimerSource(DispatchQueue& queue);
    ~DispatchTimerSource();
    DispatchTimerSource(const DispatchTimerSource&) = delete;
    DispatchTimerSource& operator=(const DispatchTimerSource&) = delete;

    // Nanoseconds; the leeway is accepted and not used (the host fires on time).
    void SetTimer(uint64_t intervalNs, uint64_t leewayNs);
    void SetEventHandler(DispatchBlock handler);
    void Resume();
    void Cancel();
    bool IsCancelled() const;
    // The count of firings that ran their handler.
    uint64_t GetFireCount() const;

    struct State;

private:
    State* m_State;
};

// A counting semaphore: Wait takes one signal, blocking until there is one. Any thread.
class DispatchSemaphore
{
public:
    explicit DispatchSemaphore(int32_t initialCount = 0);
    ~DispatchSemaphore();
    DispatchSemaphore(const DispatchSemaphore&) = delete;
    DispatchSemaphore& operator=(const DispatchSemaphore&) = delete;

    void Signal();
    void Wait();

private:
    Semaphore* m_Semaphore;
};
