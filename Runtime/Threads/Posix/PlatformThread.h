#pragma once
// The POSIX side of an engine Thread: creating, joining and prioritising one pthread. Owned by
// its Thread as a member; called only through Thread. The handle is 0 while no thread is
// attached (glibc never hands out 0 as a pthread_t).
#include "Runtime/ThreadPrimitives/CurrentThread.h"

#include <pthread.h>

#include <cstdint>

class Thread;

class PlatformThread
{
public:
    PlatformThread() = default;

    // Starts 'thread' on a new pthread; false (after logging) when the system refuses.
    bool Create(Thread* thread, uint32_t stackSize, int processorMask);
    // Joins and clears the handle; logs a self-join or a failed join (the handle is still cleared).
    void Join(const Thread* thread);
    // Applies thread->m_Priority to the running pthread, storing back a level the system adjusted.
    void UpdatePriority(Thread* thread) const;

    bool HasThread() const { return m_Thread != 0; }
    bool IsCurrentThread() const;
    ThreadId GetThreadId() const { return m_Thread; }
    int GetReportedPriority() const { return m_ReportedPriority; }
    int GetProcessorMask() const { return m_ProcessorMask; }

private:
    static void* ThreadEntry(void* argument);

    pthread_t m_Thread = 0;
    int m_ReportedPriority = 0; // what the system said right after start
    int m_ProcessorMask = -1;   // stored only: this platform has no affinity call that the engine uses
};
