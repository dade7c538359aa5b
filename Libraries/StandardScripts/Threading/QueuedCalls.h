#pragma once
// ActionQueue's typed calls and the small objects they are made of: a wrapper callback (QueuedCallback)
// whose calls become queued calls (QueuedCall) that read the wrapped callback when they run, and the two
// states of one InvokeAndWait (the call's result and exception, and the event its caller waits on). The
// processing thread writes the result or exception before it sets the event; the caller reads them after
// its wait. Any attached thread.
#include "Libraries/StandardScripts/Threading/ActionQueue.h"
#include "StandIns/ScriptRuntime/ThreadingLibrary.h"

namespace Ostrevan
{
template <class A, class B> class QueuedCallback;

// One call of a wrapper, with its arguments, as the queue runs it.
template <class A, class B> class QueuedCall : public System::Object
{
    SCRIPT_CLASS(QueuedCall, System::Object)

public:
    void Run()
    {
        if (Ref<PairCallback<ScriptRuntime::StorageOf<A>, ScriptRuntime::StorageOf<B>>> target = wrapper->callback;
            !target.IsNull())
            target->Invoke(first, second);
    }

    Ref<QueuedCallback<A, B>> wrapper;
    ScriptRuntime::StorageOf<A> first{};
    ScriptRuntime::StorageOf<B> second{};
};

// The target of the callback ActionQueue.Wrap returns: each Call queues a QueuedCall.
template <class A, class B> class QueuedCallback : public System::Object
{
    SCRIPT_CLASS(QueuedCallback, System::Object)

public:
    void Call(ScriptRuntime::StorageOf<A> a, ScriptRuntime::StorageOf<B> b)
    {
        Ref<QueuedCall<A, B>> call = ScriptRuntime::New<QueuedCall<A, B>>();
        call->wrapper = Ref<QueuedCallback>(this);
        call->first = a;
        call->second = b;
        queue->Enqueue(SimpleCallback::Bind<&QueuedCall<A, B>::Run>(call.Get()));
    }

    Ref<ActionQueue> queue;
    Ref<PairCallback<ScriptRuntime::StorageOf<A>, ScriptRuntime::StorageOf<B>>> callback;
};

// The call state of one InvokeAndWait.
template <class T> class InvokeCallState : public System::Object
{
    SCRIPT_CLASS(InvokeCallState, System::Object)

public:
    ScriptRuntime::StorageOf<T> result{};
    Ref<System::Func<ScriptRuntime::StorageOf<T>()>> function;
    Ref<System::Exception> exception;
};

// The wait state of one InvokeAndWait: Run is the action the queue runs.
template <class T> class InvokeWaitState : public System::Object
{
    SCRIPT_CLASS(InvokeWaitState, System::Object)

public:
    void Run()
    {
        struct Release // however the call ends, the caller must not wait for ever
        {
            System::Threading::ManualResetEvent* signal;
            ~Release() { signal->Set(); }
        } release{signal.Get()};
        try
        {
            if (call->function.IsNull())
                ScriptRuntime::ThrowNullReference();
            call->result = call->function->Invoke();
        }
        catch (const ScriptRuntime::ManagedException& exception)
        {
            call->exception = exception.GetRef();
        }
    }

    Ref<InvokeCallState<T>> call;
    Ref<System::Threading::ManualResetEvent> signal;
};

template <class A, class B>
Ref<PairCallback<ScriptRuntime::StorageOf<A>, ScriptRuntime::StorageOf<B>>>
ActionQueue::Wrap(Ref<ActionQueue> queue,
                  Ref<PairCallback<ScriptRuntime::StorageOf<A>, ScriptRuntime::StorageOf<B>>> callback)
{
    using Callback = PairCallback<ScriptRuntime::StorageOf<A>, ScriptRuntime::StorageOf<B>>;
    Ref<QueuedCallback<A, B>> wrapper = ScriptRuntime::New<QueuedCallback<A, B>>();
    wrapper->queue = queue;
    wrapper->callback = callback;
    return Callback::template Bind<&QueuedCallback<A, B>::Call>(wrapper.Get());
}

template <class A, class B>
Ref<PairCallback<ScriptRuntime::StorageOf<A>, ScriptRuntime::StorageOf<B>>>
ActionQueue::AddWrapped(Ref<ActionQueue> queue,
                        Ref<PairCallback<ScriptRuntime::StorageOf<A>, ScriptRuntime::StorageOf<B>>>& field,
                        Ref<PairCallback<ScriptRuntime::StorageOf<A>, ScriptRuntime::StorageOf<B>>> callback)
{
    Ref<PairCallback<ScriptRuntime::StorageOf<A>, ScriptRuntime::StorageOf<B>>> wrapper = Wrap<A, B>(queue, callback);
    field += wrapper;
    return wrapper;
}

template <class T>
ScriptRuntime::StorageOf<T> ActionQueue::InvokeAndWait(Ref<ActionQueue> queue,
                                                       Ref<System::Func<ScriptRuntime::StorageOf<T>()>> function)
{
    if (queue->IsProcessingThread())
        ScriptRuntime::ThrowInvalidOperation(
            "ActionQueue.InvokeAndWait was called on the thread that processes the queue, which would wait for ever.");
    Ref<InvokeCallState<T>> call = ScriptRuntime::New<InvokeCallState<T>>();
    call->function = function;
    Ref<InvokeWaitState<T>> wait = ScriptRuntime::New<InvokeWaitState<T>>();
    wait->call = call;
    wait->signal = ScriptRuntime::New<System::Threading::ManualResetEvent>(false);
    {
        struct DisposeSignal // also when queueing or waiting raises
        {
            System::Threading::ManualResetEvent* signal;
            ~DisposeSignal() { signal->Dispose(); }
        } dispose{wait->signal.Get()};
        queue->Enqueue(SimpleCallback::Bind<&InvokeWaitState<T>::Run>(wait.Get()));
        wait->signal->WaitOne();
    }
    if (!call->exception.IsNull())
        ScriptRuntime::Raise(call->exception);
    return call->result;
}
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Threading/QueuedCalls.h" // the class templates' descriptions
