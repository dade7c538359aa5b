/*
 * Checks that the recorded main thread is recognised on itself and not on a worker. The worker
 * runs Inspect, which stores its answers in a Probe that the main thread reads after joining.
 */
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace MainThreadTestsImpl
{
// The flags start at the opposite of the expected results, so the test fails if Inspect never ran.
struct Probe
{
    ThreadId mainId{};
    std::atomic<bool> isMain{true};
    std::atomic<bool> equalsMain{true};
    std::atomic<bool> equalsOwn{false};
    ThreadId ownId{};
};

void* Inspect(void* userData)
{
    Probe* probe = static_cast<Probe*>(userData);
    probe->isMain = Thread::CurrentThreadIsMainThread();
    probe->equalsMain = Thread::EqualsCurrentThreadID(probe->mainId);
    probe->ownId = Thread::GetCurrentThreadID();
    probe->equalsOwn = Thread::EqualsCurrentThreadID(probe->ownId);
    return nullptr;
}
} // namespace MainThreadTestsImpl

TEST(MainThread, IsRecognisedOnlyOnRecordedThreadWhenCheckedFromMainAndWorker)
{
    // The test binary's main thread is the process's main thread: recording it again is harmless.
    Thread::SetMainThread();
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    EXPECT_TRUE(Thread::EqualsCurrentThreadID(Thread::GetMainThreadID()));

    MainThreadTestsImpl::Probe probe;
    // Set before Run, because the worker compares against it.
    probe.mainId = Thread::GetCurrentThreadID();
    Thread worker;
    worker.Run(&MainThreadTestsImpl::Inspect, &probe);
    while (worker.IsRunning())
        Thread::Sleep(0.001);
    // Read before WaitForExit, because joining clears the thread's handle.
    const ThreadId workerId = worker.GetThreadId();
    worker.WaitForExit();

    EXPECT_FALSE(probe.isMain);
    EXPECT_FALSE(probe.equalsMain);
    EXPECT_TRUE(probe.equalsOwn);
    EXPECT_TRUE(pthread_equal(probe.ownId, workerId));
    EXPECT_FALSE(Thread::EqualsCurrentThreadID(probe.ownId));
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
}
