#pragma once
// Helpers shared by the job tests: a gate that holds jobs until the test opens it, and a bounded
// wait for a condition.
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <chrono>

namespace JobTestSupport
{
// Generous bound for waits that should end within milliseconds; only a hang reaches it.
constexpr double kGenerousTimeoutSeconds = 30.0;

template <class Condition> bool WaitUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kGenerousTimeoutSeconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        Thread::Sleep(0.0005);
    }
    return true;
}

// A job given a Gate blocks until the gate opens; 'entered' counts the jobs that reached it.
struct Gate
{
    std::atomic<bool> open{false};
    std::atomic<int> entered{0};

    static void Job(void* userData)
    {
        Gate* gate = static_cast<Gate*>(userData);
        gate->entered.fetch_add(1);
        WaitUntil([gate] { return gate->open.load(); });
    }
};

// Counts calls; records whether the call came on the main thread.
struct CallCounter
{
    std::atomic<int> calls{0};
    std::atomic<int> callsOnMainThread{0};

    static void Job(void* userData)
    {
        CallCounter* counter = static_cast<CallCounter*>(userData);
        if (Thread::CurrentThreadIsMainThread())
            counter->callsOnMainThread.fetch_add(1);
        counter->calls.fetch_add(1);
    }
};
} // namespace JobTestSupport
