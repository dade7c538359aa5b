#pragma once
// The class library's wait handles, as far as script code uses them: System.Threading.WaitHandle (wait
// for a signal, with or without a time-out), EventWaitHandle (a signal set and reset by hand, released to
// every waiter while set, or to one waiter at a time when it resets itself) and ManualResetEvent. Any
// attached thread; a waiter blocks its thread (no script code runs on it meanwhile).
#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace System::Threading
{
enum class EventResetMode : int32_t
{
    AutoReset = 0,
    ManualReset = 1,
};

class WaitHandle : public Object, public IDisposable
{
    SCRIPT_CLASS(WaitHandle, Object)

public:
    static constexpr int32_t WaitTimeout = 258; // what a timed-out wait for one of several handles returns
    static constexpr int32_t kInfinite = -1;    // Timeout.Infinite

    // Blocks until the handle is signalled.
    bool WaitOne() { return WaitOne(kInfinite); }
    // Blocks until the handle is signalled or the time-out (milliseconds, -1 for none) passes; false on
    // time-out. Below -1 raises ArgumentOutOfRangeException; a disposed handle ObjectDisposedException.
    virtual bool WaitOne(int32_t millisecondsTimeout) = 0;
    void Dispose() override = 0;
};

class EventWaitHandle : public WaitHandle
{
    SCRIPT_CLASS(EventWaitHandle, WaitHandle)

public:
    void Ctor(bool initialState, EventResetMode mode);

    // Signals the handle: every waiter goes on (manual reset) or one does and the signal is used up
    // (auto reset). True; a disposed handle raises ObjectDisposedException.
    bool Set();
    // Clears the signal. True; a disposed handle raises ObjectDisposedException.
    bool Reset();
    using WaitHandle::WaitOne;
    bool WaitOne(int32_t millisecondsTimeout) override;
    // Later calls raise ObjectDisposedException; a thread already waiting goes on waiting for Set.
    void Dispose() override;

private:
    void ThrowIfDisposed() const;

    std::mutex m_Mutex;
    std::condition_variable m_Signal;
    bool m_Signalled = false;
    bool m_AutoReset = false;
    bool m_Disposed = false;
};

class ManualResetEvent final : public EventWaitHandle
{
    SCRIPT_CLASS(ManualResetEvent, EventWaitHandle)

public:
    void Ctor(bool initialState) { EventWaitHandle::Ctor(initialState, EventResetMode::ManualReset); }
};
} // namespace System::Threading

SCRIPT_ENUM(System::Threading::EventResetMode)
