#pragma once
// Helpers shared by the thread tests: a bounded wait for a condition.
#include "Runtime/Threads/Thread.h"

#include <chrono>

namespace ThreadTestSupport
{
// Generous bound for waits that should end within microseconds; only a hang reaches it.
constexpr double kGenerousTimeoutSeconds = 10.0;

// Polls 'condition' until it holds or the generous timeout passes; returns its last value.
template <class Condition> bool WaitUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kGenerousTimeoutSeconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        Thread::Sleep(0.001);
    }
    return true;
}
} // namespace ThreadTestSupport
