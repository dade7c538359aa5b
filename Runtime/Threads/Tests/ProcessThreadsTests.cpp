#include "Runtime/Threads/ProcessThreads.h"

#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ProcessThreadsTestsImpl
{
// Longer than any machine takes to finish a joined thread; the wait ends as soon as it is gone.
constexpr double kExitWaitSeconds = 60.0;

// Exit statuses of the child, one for each check that failed.
enum ChildStatus : int
{
    kCounted = 0,
    kNoList = 1,
    kStartedNotCounted = 2,
    kJoinedStillListed = 3,
    kJoinedCountedRunning = 4,
};

struct Gate
{
    Semaphore started;
    Semaphore release;
};

void* WaitAtTheGate(void* userData)
{
    Gate* gate = static_cast<Gate*>(userData);
    gate->started.Signal();
    gate->release.WaitForSignal();
    return nullptr;
}

// In a child of its own, where no other test's thread comes or goes: the threads counted before, with
// one more started, and once it is joined.
[[noreturn]] void CountAThreadThroughItsLife()
{
    // A first thread, started and joined: ThreadSanitizer's runtime starts one of its own with the
    // process's first, which then stays.
    {
        Gate first;
        Thread thread;
        first.release.Signal();
        thread.Run(&WaitAtTheGate, &first);
        thread.WaitForExit(false);
    }
    WaitForExitingThreads(kExitWaitSeconds);
    const ProcessThreadCount before = CountProcessThreads();
    if (before.running == 0)
        std::_Exit(kNoList);
    Gate gate;
    Thread thread;
    // The system's list shows the name in parentheses: one holding them, and spaces, reads alike.
    thread.SetName(") Z (x");
    thread.Run(&WaitAtTheGate, &gate);
    gate.started.WaitForSignal();
    const ProcessThreadCount started = CountProcessThreads();
    gate.release.Signal();
    thread.WaitForExit(false);
    const bool gone = WaitForExitingThreads(kExitWaitSeconds);
    const ProcessThreadCount joined = CountProcessThreads();
    if (started.running != before.running + 1)
        std::_Exit(kStartedNotCounted);
    if (!gone || joined.exiting != 0)
        std::_Exit(kJoinedStillListed);
    if (joined.running != before.running)
        std::_Exit(kJoinedCountedRunning);
    std::_Exit(kCounted);
}
} // namespace ProcessThreadsTestsImpl

TEST(ProcessThreads, CountsAStartedThreadAsRunningAndAJoinedOneNoLongerOnceTheWaitReturns)
{
    using namespace ProcessThreadsTestsImpl;
    EXPECT_EXIT(CountAThreadThroughItsLife(), testing::ExitedWithCode(kCounted), "");
}
