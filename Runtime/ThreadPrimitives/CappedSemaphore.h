#pragma once
// Counting semaphore whose stored wake-ups never exceed a maximum (the job queue sets it to its
// worker count, so signalling a thousand jobs wakes each worker at most once). A positive count is
// stored wake-ups, a negative count the number of sleeping threads. Any thread may signal or wait.
#include "Runtime/ThreadPrimitives/Semaphore.h"

#include <atomic>
#include <cstdint>

class CappedSemaphore
{
public:
    // The lowest count the semaphore takes: that many threads may sleep on it at once.
    static constexpr int32_t kMinimumCount = static_cast<int32_t>(0x80000001u);

    explicit CappedSemaphore(int32_t maximum = 1) : m_Maximum(maximum) {}
    CappedSemaphore(const CappedSemaphore&) = delete;
    CappedSemaphore& operator=(const CappedSemaphore&) = delete;

    // Before the semaphore is shared between threads.
    void SetMaximum(int32_t maximum) { m_Maximum = maximum; }
    int32_t GetMaximum() const { return m_Maximum; }

    // Raises the count by up to n (never above the maximum), wakes the sleepers that covers and
    // returns how much the count rose.
    int32_t Signal(int32_t n = 1);
    // Takes one stored wake-up, or sleeps until a Signal covers this thread.
    void WaitForSignal();

    // For diagnostics and tests only: it may change the moment it is read.
    int32_t GetCount() const { return m_Count.load(std::memory_order_relaxed); }

private:
    Semaphore m_Semaphore;
    std::atomic<int32_t> m_Count{0};
    int32_t m_Maximum;
};
