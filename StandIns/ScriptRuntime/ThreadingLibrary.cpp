/*
 * Describes the threading classes to the script runtime, so that script code can find them by
 * namespace and name. One start-up function walks through locks, wait handles, the synchronization
 * context, threads and the stopwatch, chaining constructors, fields and methods onto a class
 * definition for each. Template arguments bind the C++ members, and the strings beside them are
 * the script names. The two must be kept in step by hand, because the compiler checks the member
 * but not the spelling of its name.
 */
#include "StandIns/ScriptRuntime/ThreadingLibrary.h"

#include "StandIns/ScriptRuntime/ClassBuilder.h"

namespace ScriptRuntime::Detail
{
void RegisterThreadingClasses(Image* corlib)
{
    using namespace System::Threading;
    // Flags for methods that derived classes may override; the abstract set adds the mark for a
    // method without a body at that level. Entries that pass no flags take the builder's default.
    const uint32_t kVirtual = kMethodPublic | kMethodVirtual;
    const uint32_t kAbstract = kMethodPublic | kMethodVirtual | kMethodAbstract;

    DefineClass<SynchronizationLockException>(corlib, "System.Threading", "SynchronizationLockException").Constructor();
    DefineClass<Monitor>(corlib, "System.Threading", "Monitor")
        .Method<&Monitor::Enter>("Enter")
        .Method<&Monitor::Exit>("Exit")
        .Method<&Monitor::IsEntered>("IsEntered");

    // The value names are given as text because C++ enumerators carry no names at run time.
    DefineClass<EventResetMode>(corlib, "System.Threading", "EventResetMode")
        .EnumValue("AutoReset", EventResetMode::AutoReset)
        .EnumValue("ManualReset", EventResetMode::ManualReset);
    // No constructor is registered, as this is the abstract base. WaitOne is overloaded, so a cast
    // must pick the member: the form without arguments is an ordinary method, and the timed form
    // is the abstract one that the event class below fills in.
    DefineClass<WaitHandle>(corlib, "System.Threading", "WaitHandle")
        .Interface<System::IDisposable>()
        .StaticField("WaitTimeout", &WaitHandle::WaitTimeout, kFieldPublic | kFieldLiteral)
        .Method<static_cast<bool (WaitHandle::*)()>(&WaitHandle::WaitOne)>("WaitOne")
        .Method<static_cast<bool (WaitHandle::*)(int32_t)>(&WaitHandle::WaitOne)>("WaitOne", kAbstract)
        .Method<&WaitHandle::Dispose>("Dispose", kAbstract);
    // WaitOne(int32_t) and Dispose are listed again as virtual, not abstract, under the same names
    // as in the base; Set and Reset are new here.
    DefineClass<EventWaitHandle>(corlib, "System.Threading", "EventWaitHandle")
        .Constructor<&EventWaitHandle::Ctor>()
        .Method<&EventWaitHandle::Set>("Set")
        .Method<&EventWaitHandle::Reset>("Reset")
        .Method<static_cast<bool (EventWaitHandle::*)(int32_t)>(&EventWaitHandle::WaitOne)>("WaitOne", kVirtual)
        .Method<&EventWaitHandle::Dispose>("Dispose", kVirtual);
    // Adds just the constructor taking a bool; the cast selects it by its exact signature.
    DefineClass<ManualResetEvent>(corlib, "System.Threading", "ManualResetEvent")
        .Constructor<static_cast<void (ManualResetEvent::*)(bool)>(&ManualResetEvent::Ctor)>();

    using SendOrPost = void (SynchronizationContext::*)(Ref<SendOrPostCallback>, Ref<System::Object>);
    // Send and Post share one signature, so the alias above serves both casts. Both, like
    // CreateCopy, are registered as virtual for derived contexts to replace.
    DefineClass<SynchronizationContext>(corlib, "System.Threading", "SynchronizationContext")
        .Constructor()
        .Method<static_cast<SendOrPost>(&SynchronizationContext::Send)>("Send", kVirtual)
        .Method<static_cast<SendOrPost>(&SynchronizationContext::Post)>("Post", kVirtual)
        .Method<&SynchronizationContext::CreateCopy>("CreateCopy", kVirtual)
        .Method<&SynchronizationContext::get_Current>("get_Current")
        .Method<&SynchronizationContext::SetSynchronizationContext>("SetSynchronizationContext");

    using System::Threading::Thread;
    DefineClass<Thread>(corlib, "System.Threading", "Thread")
        .Method<&Thread::get_CurrentThread>("get_CurrentThread")
        .Method<&Thread::get_ManagedThreadId>("get_ManagedThreadId")
        .Method<&Thread::Sleep>("Sleep");
    // Lives in the System namespace, unlike the Thread class above, but offers the current
    // thread's id as well.
    DefineClass<System::Environment>(corlib, "System", "Environment")
        .Method<&System::Environment::get_CurrentManagedThreadId>("get_CurrentManagedThreadId")
        .Method<&System::Environment::get_TickCount>("get_TickCount");

    using System::Diagnostics::Stopwatch;
    // Frequency and IsHighResolution are registered as literals, that is, as constants. Script
    // code needs Frequency to turn raw timestamps into seconds.
    DefineClass<Stopwatch>(corlib, "System.Diagnostics", "Stopwatch")
        .Constructor()
        .StaticField("Frequency", &Stopwatch::Frequency, kFieldPublic | kFieldLiteral)
        .StaticField("IsHighResolution", &Stopwatch::IsHighResolution, kFieldPublic | kFieldLiteral)
        .Method<&Stopwatch::StartNew>("StartNew")
        .Method<&Stopwatch::GetTimestamp>("GetTimestamp")
        .Method<&Stopwatch::Start>("Start")
        .Method<&Stopwatch::Stop>("Stop")
        .Method<&Stopwatch::Reset>("Reset")
        .Method<&Stopwatch::Restart>("Restart")
        .Method<&Stopwatch::get_IsRunning>("get_IsRunning")
        .Method<&Stopwatch::get_ElapsedTicks>("get_ElapsedTicks")
        .Method<&Stopwatch::get_ElapsedMilliseconds>("get_ElapsedMilliseconds");
}
} // namespace ScriptRuntime::Detail
