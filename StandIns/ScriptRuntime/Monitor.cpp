#include "StandIns/ScriptRuntime/Monitor.h"

#include "StandIns/ScriptRuntime/LabelAllocator.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"

#include <condition_variable>
#include <mutex>
#include <new>

namespace ScriptRuntime
{
namespace MonitorCpp
{
struct Holder
{
    uint64_t thread;
    int32_t entries;
};

// One table for every monitor: monitors are held for a few instructions at a time, so a single lock
// and one wake-up signal cost less than a record per object and cannot deadlock on their own.
struct MonitorTable
{
    std::mutex mutex;
    std::condition_variable released;
    RuntimeHashMap<const System::Object*, Holder> held;
};

MonitorTable& GetTable()
{
    // Never destroyed: thread teardown at process end may still leave a lock scope.
    static MonitorTable* const s_Table =
        new (AllocateWithLabel(sizeof(MonitorTable), kRuntimeLabel, alignof(MonitorTable), __FILE__, __LINE__))
            MonitorTable();
    return *s_Table;
}

void Enter(System::Object* object)
{
    MonitorTable& table = GetTable();
    const uint64_t self = CurrentThreadId();
    std::unique_lock<std::mutex> lock(table.mutex);
    for (;;)
    {
        auto it = table.held.find(object);
        if (it == table.held.end())
        {
            table.held.emplace(object, Holder{self, 1});
            AddReference(object); // held while locked: its address stays its own
            return;
        }
        if (it->second.thread == self)
        {
            ++it->second.entries;
            return;
        }
        table.released.wait(lock);
    }
}

// False when the calling thread does not own the monitor.
bool Exit(System::Object* object)
{
    MonitorTable& table = GetTable();
    bool releaseObject = false;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.held.find(object);
        if (it == table.held.end() || it->second.thread != CurrentThreadId())
            return false;
        if (--it->second.entries == 0)
        {
            table.held.erase(it);
            releaseObject = true;
        }
    }
    if (releaseObject)
    {
        GetTable().released.notify_all();
        ReleaseReference(object);
    }
    return true;
}

bool IsEntered(const System::Object* object)
{
    MonitorTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.held.find(object);
    return it != table.held.end() && it->second.thread == CurrentThreadId();
}
} // namespace MonitorCpp

MonitorLock::MonitorLock(System::Object* object) : m_Object(object)
{
    if (object == nullptr)
        ThrowArgumentNull("obj");
    MonitorCpp::Enter(object);
}

MonitorLock::~MonitorLock()
{
    MonitorCpp::Exit(m_Object); // entered by this thread in the constructor: cannot fail
}
} // namespace ScriptRuntime

namespace System::Threading
{
using ScriptRuntime::Ref;

void Monitor::Enter(Ref<Object> obj)
{
    if (obj.IsNull())
        ScriptRuntime::ThrowArgumentNull("obj");
    ScriptRuntime::MonitorCpp::Enter(obj.GetObject());
}

void Monitor::Exit(Ref<Object> obj)
{
    if (obj.IsNull())
        ScriptRuntime::ThrowArgumentNull("obj");
    if (!ScriptRuntime::MonitorCpp::Exit(obj.GetObject()))
        ScriptRuntime::Raise(ScriptRuntime::CreateException(
            SynchronizationLockException::StaticClass(),
            "Object synchronization method was called from an unsynchronized block of code."));
}

bool Monitor::IsEntered(Ref<Object> obj)
{
    if (obj.IsNull())
        ScriptRuntime::ThrowArgumentNull("obj");
    return ScriptRuntime::MonitorCpp::IsEntered(obj.GetObject());
}
} // namespace System::Threading
