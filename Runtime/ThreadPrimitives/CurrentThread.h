#pragma once
// What any code may ask about the thread it runs on: its identity, whether it is the main thread,
// sleeping and yielding. Free functions below the memory manager, which needs them before threads
// of its own exist (Thread forwards its static functions here). Callable from any thread; they
// never allocate.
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
