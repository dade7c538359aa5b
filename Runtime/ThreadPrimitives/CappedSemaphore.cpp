#include "Runtime/ThreadPrimitives/CappedSemaphore.h"

#include <algorithm>

int32_t CappedSemaphore::Signal(int32_t n)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (n <= 0)
        return 0;
    int32_t oldCount = m_Count.load(std::memory_order_relaxed);
    int32_t newCount;
    do
    {
        // Widened so a large n cannot overflow before the cap applies.
        newCount = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(oldCount) + n, m_Maximum));
        if (newCount <= oldCount)
            return 0;
    } while (!m_Count.compare_exchange_weak(oldCount, newCount, std::memory_order_acq_rel, std::memory_order_relaxed));

    // Only the part of the raise that covers negative counts stands for sleeping threads.
    const int32_t wakes = std::min(newCount, 0) - std::min(oldCount, 0);
    for (int32_t i = 0; i < wakes; ++i)
        m_Semaphore.Signal();
    return newCount - oldCount;
}

void CappedSemaphore::WaitForSignal()
{
    int32_t oldCount = m_Count.load(std::memory_order_relaxed);
    do
    {
        if (oldCount == kMinimumCount)
        {
            std::atomic_thread_fence(std::memory_order_seq_cst);
            return; // no room to record another sleeper: return at once rather than sleep unseen
        }
    } while (
        !m_Count.compare_exchange_weak(oldCount, oldCount - 1, std::memory_order_acq_rel, std::memory_order_relaxed));

    if (oldCount <= 0)
        m_Semaphore.WaitForSignal(-1);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
