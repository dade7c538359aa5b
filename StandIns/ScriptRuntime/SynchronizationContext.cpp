/*
 * Keeps one current context per thread and gives the base behaviour for handing callbacks to it.
 * Getting and setting both go through CurrentSlot, which touches the thread state before the
 * thread-local slot. Send invokes the callback directly on the caller's stack, while Post raises
 * because the base has no thread to queue on.
 */
#include "StandIns/ScriptRuntime/SynchronizationContext.h"

#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/ThreadLocalReference.h"
#include "StandIns/ScriptRuntime/ThreadState.h"

namespace System::Threading
{
using ScriptRuntime::Ref;

namespace SynchronizationContextCpp
{
thread_local ScriptRuntime::Detail::ThreadLocalReference t_Current;

ScriptRuntime::Detail::ThreadLocalReference& CurrentSlot()
{
    ScriptRuntime::GetThreadState(); // made first, so it outlives the slot
    return t_Current;
}
} // namespace SynchronizationContextCpp

void SynchronizationContext::Send(Ref<SendOrPostCallback> d, Ref<Object> state)
{
    if (d.IsNull())
        ScriptRuntime::ThrowNullReference();
    // Returns only after the callback has finished, so anything it raises reaches the caller of
    // Send.
    d->Invoke(state);
}

void SynchronizationContext::Post(Ref<SendOrPostCallback>, Ref<Object>)
{
    ScriptRuntime::ThrowNotSupported("SynchronizationContext.Post: this runtime has no thread pool to run the "
                                     "callback on; post to a context that owns a thread.");
}

Ref<SynchronizationContext> SynchronizationContext::CreateCopy()
{
    // The base adds no fields of its own, so a fresh instance behaves like this one. A subclass
    // that carries a queue or thread has to override this.
    return ScriptRuntime::New<SynchronizationContext>();
}

Ref<SynchronizationContext> SynchronizationContext::get_Current()
{
    return Ref<SynchronizationContext>::FromObject(SynchronizationContextCpp::CurrentSlot().Get());
}

void SynchronizationContext::SetSynchronizationContext(Ref<SynchronizationContext> syncContext)
{
    SynchronizationContextCpp::CurrentSlot().Set(syncContext.GetObject());
}
} // namespace System::Threading
