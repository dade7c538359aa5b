/*
 * Checks that signals are counted, that each one ends exactly one wait, and that timeouts and
 * resets behave when nothing is pending or a thread is waiting. Single-threaded tests use a
 * timeout of 0 to poll the count without blocking. The threaded ones share a probe that carries
 * the semaphore and timeout in and the result out.
 */
#include "Runtime/ThreadPrimitives/Semaphore.h"

#include "Runtime/Threads/Tests/ThreadTestSupport.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace SemaphoreTestsImpl
{
struct WaitProbe
{
    Semaphore semaphore;
    std::atomic<bool> waiting{false};
    std::atomic<bool> result{false};
    int timeoutMs = -1;
};

void* Wait(void* userData)
{
    WaitProbe* probe = static_cast<WaitProbe*>(userData);
    // Set before the call, so a test that sees it knows the wait is about to begin, not that the
    // thread is already blocked.
    probe->waiting = true;
    probe->result = probe->semaphore.WaitForSignal(probe->timeoutMs);
    return nullptr;
}

void* SignalAfterPause(void* userData)
{
    // Gives the waiter time to block first. Should the signal still come earlier, it stays pending
    // and the wait takes it.
    Thread::Sleep(0.05);
    static_cast<Semaphore*>(userData)->Signal();
    return nullptr;
}
} // namespace SemaphoreTestsImpl

TEST(Semaphore, ConsumesEachSignalOnceWhenSignalledBeforeWaiting)
{
    Semaphore semaphore;
    // The semaphore is shared by all rounds, so each must leave it empty: with count 2, two polls
    // succeed and the third fails.
    for (int count = 0; count <= 3; ++count)
    {
        SCOPED_TRACE(count);
        for (int i = 0; i < count; ++i)
            semaphore.Signal();
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(semaphore.WaitForSignal(0));
        EXPECT_FALSE(semaphore.WaitForSignal(0)); // one more than was given
    }
}

TEST(Semaphore, ReturnsFalseAfterTimeoutWhenNeverSignalled)
{
    Semaphore semaphore;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(semaphore.WaitForSignal(30));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Accepts 1 ms less than the 30 ms asked for; a wait that rounds slightly short passes, one
    // that returns at once does not.
    EXPECT_GE(elapsed, 0.029);
}

TEST(Semaphore, WakesWaiterWhenSignalledFromOtherThread)
{
    const int timeouts[] = {-1, 10000}; // forever, and a generous finite wait
    for (int timeout : timeouts)
    {
        SCOPED_TRACE(timeout);
        SemaphoreTestsImpl::WaitProbe probe;
        probe.timeoutMs = timeout;
        Thread waiter;
        waiter.Run(&SemaphoreTestsImpl::Wait, &probe);
        Thread signaller;
        signaller.Run(&SemaphoreTestsImpl::SignalAfterPause, &probe.semaphore);
        waiter.WaitForExit();
        signaller.WaitForExit();
        EXPECT_TRUE(probe.result);
        EXPECT_FALSE(probe.semaphore.WaitForSignal(0)); // the one signal was consumed
    }
}

TEST(Semaphore, DropsPendingSignalsWhenReset)
{
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.Reset();
    EXPECT_FALSE(semaphore.WaitForSignal(0));
    semaphore.Signal(); // still usable afterwards
    EXPECT_TRUE(semaphore.WaitForSignal(0));
}

TEST(Semaphore, KeepsWaiterValidWhenResetWhileItWaits)
{
    SemaphoreTestsImpl::WaitProbe probe;
    probe.timeoutMs = 10000;
    Thread waiter;
    waiter.Run(&SemaphoreTestsImpl::Wait, &probe);
    ASSERT_TRUE(ThreadTestSupport::WaitUntil([&] { return probe.waiting.load(); }));
    // The waiter may be blocked already or just about to wait. In both cases the signal comes
    // after the reset, so it must not be lost and has to end the wait before the 10 s limit.
    probe.semaphore.Reset();
    probe.semaphore.Signal();
    waiter.WaitForExit();
    EXPECT_TRUE(probe.result);
}
