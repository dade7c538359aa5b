#include "Runtime/ThreadPrimitives/Semaphore.h"

#include <cerrno>
#include <ctime>

Semaphore::Semaphore()
{
    sem_init(&m_Semaphore, 0, 0);
}

Semaphore::~Semaphore()
{
    sem_destroy(&m_Semaphore);
}

void Semaphore::Signal()
{
    sem_post(&m_Semaphore);
}

bool Semaphore::WaitForSignal(int timeoutMs)
{
    if (timeoutMs < 0)
    {
        while (sem_wait(&m_Semaphore) != 0)
        {
            if (errno != EINTR)
                return false;
        }
        return true;
    }
    // The deadline is on the monotonic clock, so a wall-clock change neither cuts nor stretches it.
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const long long nanoseconds = static_cast<long long>(timeoutMs) * 1000000LL;
    deadline.tv_sec += static_cast<time_t>(nanoseconds / 1000000000LL);
    deadline.tv_nsec += static_cast<long>(nanoseconds % 1000000000LL);
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (sem_clockwait(&m_Semaphore, CLOCK_MONOTONIC, &deadline) != 0)
    {
        if (errno != EINTR)
            return false; // ETIMEDOUT
    }
    return true;
}

void Semaphore::Reset()
{
    // Draining keeps the semaphore itself, so a thread already waiting on it stays valid (a POSIX
    // semaphore may not be destroyed under a waiter).
    while (sem_trywait(&m_Semaphore) == 0)
    {
    }
}
