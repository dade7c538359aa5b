/*
 * Implements a settable event as a flag guarded by a mutex, with a condition variable to wake
 * waiters. Set raises the flag and notifies; WaitOne sleeps until it sees the flag and, in
 * auto-reset mode, clears it.
 */
#include "StandIns/ScriptRuntime/WaitHandle.h"

#include "StandIns/ScriptRuntime/Exception.h"

#include <chrono>

namespace System::Threading
{
void EventWaitHandle::Ctor(bool initialState, EventResetMode mode)
{
    WaitHandle::Ctor();
    m_Signalled = initialState;
    m_AutoReset = mode == EventResetMode::AutoReset;
}

void EventWaitHandle::ThrowIfDisposed() const
{
    if (m_Disposed)
        ScriptRuntime::Raise(ScriptRuntime::CreateException(ObjectDisposedException::StaticClass(),
                                                            "Cannot access a disposed object."));
}

bool EventWaitHandle::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ThrowIfDisposed();
        m_Signalled = true;
    }
    // Notifying after the mutex is released spares the woken thread from blocking on it at once.
    // Only Ctor writes m_AutoReset.
    if (m_AutoReset)
        m_Signal.notify_one();
    else
        m_Signal.notify_all();
    return true;
}

bool EventWaitHandle::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ThrowIfDisposed();
    m_Signalled = false;
    return true;
}

bool EventWaitHandle::WaitOne(int32_t millisecondsTimeout)
{
    if (millisecondsTimeout < kInfinite)
        ScriptRuntime::ThrowArgumentOutOfRange("millisecondsTimeout");
    std::unique_lock<std::mutex> lock(m_Mutex);
    ThrowIfDisposed();
    // The predicate absorbs spurious wake-ups and lets an earlier Set count, so a time-out of 0
    // just polls.
    auto signalled = [this] { return m_Signalled; };
    if (millisecondsTimeout == kInfinite)
        m_Signal.wait(lock, signalled);
    else if (!m_Signal.wait_for(lock, std::chrono::milliseconds(millisecondsTimeout), signalled))
        return false;
    // The lock is held again here, so one waiter alone takes the signal.
    if (m_AutoReset)
        m_Signalled = false;
    return true;
}

void EventWaitHandle::Dispose()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Disposed = true;
}
} // namespace System::Threading
