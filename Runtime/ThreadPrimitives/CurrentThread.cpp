#include "Runtime/ThreadPrimitives/CurrentThread.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <sched.h>

namespace CurrentThreadCpp
{
std::atomic<pthread_t> s_MainThreadId{0};
} // namespace CurrentThreadCpp

void CurrentThread::Sleep(double seconds)
{
    // A negative, zero or NaN duration sleeps not at all.
    if (!(seconds > 0.0))
        return;
    // Whole seconds go through single precision, so a value just below an integer may round up
    // to it; the negative remainder is then borrowed back from the seconds.
    long wholeSeconds = static_cast<long>(static_cast<float>(seconds));
    long microseconds = static_cast<long>((seconds - static_cast<double>(wholeSeconds)) * 1000000.0);
    while (microseconds < 0 && wholeSeconds > 0)
    {
        --wholeSeconds;
        microseconds += 1000000;
    }
    if (microseconds < 0)
        microseconds = 0;
    timespec request;
    request.tv_sec = wholeSeconds;
    request.tv_nsec = microseconds * 1000; // one-microsecond resolution: the rest is dropped
    timespec remaining;
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining; // a signal handler woke us early: sleep out the rest
}

void CurrentThread::Yield()
{
    sched_yield();
}

ThreadId CurrentThread::GetID()
{
    return pthread_self();
}

bool CurrentThread::Equals(ThreadId id)
{
    return pthread_equal(id, pthread_self()) != 0;
}

void CurrentThread::SetAsMainThread()
{
    CurrentThreadCpp::s_MainThreadId.store(pthread_self(), std::memory_order_release);
}

ThreadId CurrentThread::GetMainThreadID()
{
    return CurrentThreadCpp::s_MainThreadId.load(std::memory_order_acquire);
}
