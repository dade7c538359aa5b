/*
 * Gives threads their managed id and Thread object, both made on first request and kept in
 * thread-local storage, and provides sleeping and a millisecond tick count. The Thread object
 * takes its id from Environment, so both report the same number.
 */
#include "StandIns/ScriptRuntime/ManagedThread.h"

#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/ThreadLocalReference.h"
#include "StandIns/ScriptRuntime/ThreadState.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace System::Threading
{
namespace ManagedThreadCpp
{
std::atomic<int32_t> s_NextId{1};
thread_local int32_t t_ManagedThreadId = 0;
thread_local ScriptRuntime::Detail::ThreadLocalReference t_Thread;

ScriptRuntime::Detail::ThreadLocalReference& ThreadSlot()
{
    ScriptRuntime::GetThreadState(); // made first, so it outlives the slot
    return t_Thread;
}
} // namespace ManagedThreadCpp

ScriptRuntime::Ref<Thread> Thread::get_CurrentThread()
{
    using namespace ManagedThreadCpp;
    ScriptRuntime::Detail::ThreadLocalReference& slot = ThreadSlot();
    // Later calls on the same thread find the slot filled and return the same object.
    if (slot.Get() == nullptr)
    {
        ScriptRuntime::Ref<Thread> thread = ScriptRuntime::New<Thread>();
        thread->m_ManagedThreadId = Environment::get_CurrentManagedThreadId();
        slot.Set(thread.GetObject());
    }
    return ScriptRuntime::Ref<Thread>::FromObject(slot.Get());
}

void Thread::Sleep(int32_t millisecondsTimeout)
{
    // -1 is the one negative value allowed and means waiting forever; -2 raises.
    if (millisecondsTimeout < -1)
        ScriptRuntime::ThrowArgumentOutOfRange("millisecondsTimeout");
    if (millisecondsTimeout == 0)
    {
        std::this_thread::yield();
        return;
    }
    if (millisecondsTimeout > 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(millisecondsTimeout));
        return;
    }
    // Timeout.Infinite: nothing wakes the thread again.
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is always false, so a spurious wake-up goes straight back to waiting.
    never.wait(lock, [] { return false; });
}
} // namespace System::Threading

namespace System
{
int32_t Environment::get_CurrentManagedThreadId()
{
    using namespace Threading::ManagedThreadCpp;
    // Zero marks a thread without an id, which is why the counter starts at 1. Relaxed order is
    // enough because the ids only have to differ.
    if (t_ManagedThreadId == 0)
        t_ManagedThreadId = s_NextId.fetch_add(1, std::memory_order_relaxed);
    return t_ManagedThreadId;
}

int32_t Environment::get_TickCount()
{
    // The monotonic clock counts from boot on Linux; only the low 32 bits are kept, so the count wraps.
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    const int64_t milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // Going through unsigned keeps the low 32 bits: 2147483648 ms, about 24.9 days, comes out as
    // -2147483648. Differences between two counts should therefore be taken with wrapping
    // arithmetic.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(milliseconds)));
}
} // namespace System
