#pragma once
// System.Threading.Monitor: the lock every script object carries ("lock (obj) { ... }" in script code).
// A monitor is owned by one thread at a time and may be entered again by its owner; each Enter needs
// one Exit by the same thread. An entered object is held (counted) until its last Exit, so it cannot
// die, and its address cannot be reused, while locked. Any attached thread.
//
//   ScriptRuntime::MonitorLock lock(m_Queue); // Monitor.Enter now, Monitor.Exit at the end of the scope
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

namespace System::Threading
{
// Raised by Monitor.Exit on a thread that does not own the monitor.
class SynchronizationLockException : public SystemException
{
    SCRIPT_CLASS(SynchronizationLockException, SystemException)
};

class Monitor final : public Object
{
    SCRIPT_CLASS(Monitor, Object)

public:
    // Blocks until the calling thread owns the object's monitor. Null raises ArgumentNullException.
    static void Enter(ScriptRuntime::Ref<Object> obj);
    // Gives up one entry; the last one lets another thread in. Null raises ArgumentNullException; a
    // thread that does not own the monitor raises SynchronizationLockException.
    static void Exit(ScriptRuntime::Ref<Object> obj);
    // Whether the calling thread owns the object's monitor. Null raises ArgumentNullException.
    static bool IsEntered(ScriptRuntime::Ref<Object> obj);
};
} // namespace System::Threading

namespace ScriptRuntime
{
// Script code's lock statement: enters in the constructor, exits in the destructor (also when an
// exception leaves the scope). A null object raises ArgumentNullException before anything is held.
class MonitorLock
{
public:
    explicit MonitorLock(System::Object* object);
    template <class T> explicit MonitorLock(const Ref<T>& object) : MonitorLock(object.GetObject()) {}
    ~MonitorLock();
    MonitorLock(const MonitorLock&) = delete;
    MonitorLock& operator=(const MonitorLock&) = delete;

private:
    System::Object* m_Object;
};
} // namespace ScriptRuntime
