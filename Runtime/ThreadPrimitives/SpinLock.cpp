#include "Runtime/ThreadPrimitives/SpinLock.h"

#include "Runtime/ThreadPrimitives/SpinWaitHint.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"

namespace SpinLockImpl
{
// Failed tries between two system yields: enough that short critical sections never pay a
// system call, few enough that a preempted holder gets the processor back soon.
constexpr int kTriesBeforeYield = 100;

inline void Backoff(int& tries)
{
    if (++tries >= kTriesBeforeYield)
    {
        CurrentThread::Yield();
        tries = 0;
    }
    else
    {
        SpinWaitHint();
    }
}
} // namespace SpinLockImpl

void SpinLock::LockContended()
{
    int tries = 0;
    for (;;)
    {
        SpinLockImpl::Backoff(tries);
        uint64_t expected = 0;
        if (m_Word.compare_exchange_weak(expected, kExclusiveMarker, std::memory_order_acquire,
                                         std::memory_order_relaxed))
            return;
    }
}

void SpinLock::LockSharedContended(uint64_t observed)
{
    int tries = 0;
    for (;;)
    {
        uint64_t desired;
        if (observed == kExclusiveMarker)
        {
            // An exclusive holder is inside: wait for it and hope to find the word free next.
            SpinLockImpl::Backoff(tries);
            observed = 0;
            desired = 1;
        }
        else
        {
            desired = observed + 1;
        }
        // On failure the exchange refreshes 'observed' with the current word.
        if (m_Word.compare_exchange_weak(observed, desired, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
}
