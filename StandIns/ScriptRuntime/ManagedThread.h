#pragma once
// System.Threading.Thread as script code sees the thread it runs on: its managed thread id (a number
// the runtime gives each thread the first time it is asked, never reused while the process runs) and
// sleeping. Threads are started by the engine or by C++ code here, never by script code, and attach to
// the runtime (AttachCurrentThread) before they run script code. Any thread.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>

namespace System::Threading
{
class Thread final : public Object
{
    SCRIPT_CLASS(Thread, Object)

public:
    // The calling thread's object, the same one on every call from that thread.
    static ScriptRuntime::Ref<Thread> get_CurrentThread();
    int32_t get_ManagedThreadId() const { return m_ManagedThreadId; }
    // Blocks the calling thread for the time given; 0 only gives up the processor; -1 blocks for ever.
    // Below -1 raises ArgumentOutOfRangeException.
    static void Sleep(int32_t millisecondsTimeout);

private:
    int32_t m_ManagedThreadId = 0;
};
} // namespace System::Threading

namespace System
{
class Environment final : public Object
{
    SCRIPT_CLASS(Environment, Object)

public:
    // The calling thread's managed thread id (as Thread.CurrentThread.ManagedThreadId, without the object).
    static int32_t get_CurrentManagedThreadId();
    // Milliseconds since the system started, wrapping to negative after about 24.9 days (a signed 32-bit
    // count, as script code expects of it); for intervals, never for dates.
    static int32_t get_TickCount();
};
} // namespace System
