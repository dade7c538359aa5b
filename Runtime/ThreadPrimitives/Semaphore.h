#pragma once
// Counting semaphore: signals are counted, so a signal given before the wait is not lost.
// Any thread may signal or wait. Over a POSIX semaphore (this host has no dispatch semaphores);
// it never allocates.
#include <semaphore.h>

class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Signal();
    // Timeout in milliseconds; negative waits forever. True when a signal was consumed, false
    // when the time passed first.
    bool WaitForSignal(int timeoutMs = -1);
    // Drops the signals given and unconsumed; the count is 0 afterwards.
    void Reset();

private:
    sem_t m_Semaphore;
};
