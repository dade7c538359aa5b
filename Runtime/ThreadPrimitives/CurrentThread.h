#pragma once
// What any code may ask about the thread it runs on: its identity, whether it is the main thread,
// sleeping and yielding. Free functions below the memory manager, which needs them before threads
// of its own exist (Thread forwards its static functions here). Callable from any thread; they
// never allocate.
#include <atomic>
#include <pthread.h>

typedef pthread_t ThreadId;

namespace CurrentThread
{
ThreadId GetID();
bool Equals(ThreadId id);

// Main thread, during start-up, before any other engine thread starts.
void SetAsMainThread();
bool IsMainThread();
ThreadId GetMainThreadID();

void Sleep(double seconds);
void Yield();
} // namespace CurrentThread

namespace CurrentThreadCpp
{
// Written once on the main thread during start-up, before other engine threads exist; atomic so
// that a worker reading it never races with a second recording in tests.
extern std::atomic<pthread_t> s_MainThreadId;
} // namespace CurrentThreadCpp

// Inline: audio and rendering code asks this several times for each object it updates.
inline bool CurrentThread::IsMainThread()
{
    return pthread_equal(CurrentThreadCpp::s_MainThreadId.load(std::memory_order_acquire), pthread_self()) != 0;
}
