#include "Runtime/ThreadPrimitives/CappedSemaphore.h"

#include <algorithm>

// The full barriers, before a signal and after a wait, are sequentially consistent read-modify-writes of
// the count, not fences (which ThreadSanitizer cannot see). A signal's first read is one (adding 0), so it
// reads the latest count: a signal that finds the count at its cap and returns at once came before the
// decrement of the waiter that takes the stored wake-up, and that decrement acquires what the signalling
// thread wrote before.
int32_t CappedSemaphore::Signal(int32_t n)
{
    int32_t oldCount = m_Count.fetch_add(0, std::memory_order_seq_cst);
    if (n <= 0)
        return 0;
    int32_t newCount;
    do
    {
        // Widened so a large n cannot overflow before the cap applies.
        newCount = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(oldCount) + n, m_Maximum));
        if (newCount <= oldCount)
            return 0;
    } while (!m_Count.compare_exchange_weak(oldCount, newCount, std::memory_order_seq_cst, std::memory_order_relaxed));

    // Only the part of the raise that covers negative counts stands for sleeping threads.
    const int32_t wakes = std::min(newCount, 0) - std::min(oldCount, 0);
    for (int32_t i = 0; i < wakes; ++i)
        m_Semaphore.Signal();
    return newCount - oldCount;
}

void CappedSemaphore::WaitForSignal()
{
    // At the lowest count there is no room to record another sleeper: the count stays (the exchange is
    // then only the barrier) and the thread returns at once rather than sleep unseen.
    int32_t oldCount = m_Count.load(std::memory_order_relaxed);
    while (!m_Count.compare_exchange_weak(oldCount, oldCount == kMinimumCount ? oldCount : oldCount - 1,
                                          std::memory_order_seq_cst, std::memory_order_relaxed))
    {
    }
    if (oldCount <= 0 && oldCount != kMinimumCount)
    {
        m_Semaphore.WaitForSignal(-1);
        m_Count.fetch_add(0, std::memory_order_seq_cst);
    }
}
