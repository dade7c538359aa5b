#pragma once
// System.Threading.SynchronizationContext: where work started on one thread continues. Each thread has
// its own current context (null until one is set); script code captures it and hands callbacks to it.
// This base runs a sent callback at once on the sending thread; subclasses (the engine's main-thread
// context) queue work for their own thread. The callback type is the class library's one-argument
// delegate (the state object). Any attached thread.
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

namespace System::Threading
{
// The class library names this delegate type on its own; here it is the one-argument Action.
using SendOrPostCallback = Action<ScriptRuntime::Ref<Object>>;

class SynchronizationContext : public Object
{
    SCRIPT_CLASS(SynchronizationContext, Object)

public:
    void Ctor() { Object::Ctor(); }

    // Runs the callback with the state on the calling thread before returning. A null callback raises
    // NullReferenceException.
    virtual void Send(ScriptRuntime::Ref<SendOrPostCallback> d, ScriptRuntime::Ref<Object> state);
    // The class library queues the callback on its thread pool; this runtime has no pool, so the base
    // raises NotSupportedException (contexts that own a thread override it).
    virtual void Post(ScriptRuntime::Ref<SendOrPostCallback> d, ScriptRuntime::Ref<Object> state);
    // A context that sends and posts where this one does (the base: a new base context).
    virtual ScriptRuntime::Ref<SynchronizationContext> CreateCopy();

    // The calling thread's current context; null when none was set.
    static ScriptRuntime::Ref<SynchronizationContext> get_Current();
    // Replaces the calling thread's current context (null clears it). The thread holds its context until
    // it is replaced or the thread ends.
    static void SetSynchronizationContext(ScriptRuntime::Ref<SynchronizationContext> syncContext);
};
} // namespace System::Threading
