#include "ScriptAPI/Core/QuarnSynchronizationContext.h"

#include "ScriptAPI/Core/Debug.h"

namespace QuarnEngine
{
using ScriptRuntime::Ref;
using System::Threading::SendOrPostCallback;
using System::Threading::SynchronizationContext;

namespace QuarnSynchronizationContextCpp
{
constexpr int32_t kInitialCapacity = 20;

[[noreturn]] void ThrowShutDown()
{
    ScriptRuntime::ThrowInvalidOperation(
        "The main thread's synchronization context has shut down: the callback was not queued.");
}
} // namespace QuarnSynchronizationContextCpp

void QuarnSynchronizationContext::WorkRequest::Invoke()
{
    // Released however this call ends: a sender must never wait for a request that already ran.
    struct ReleaseSender
    {
        System::Threading::ManualResetEvent* handle;
        ~ReleaseSender()
        {
            if (handle != nullptr)
                handle->Set();
        }
    } release{m_WaitHandle.Get()};
    try
    {
        if (m_Callback.IsNull())
            ScriptRuntime::ThrowNullReference();
        m_Callback->Invoke(m_State);
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        Debug::LogException(exception.GetRef());
    }
}

void QuarnSynchronizationContext::Ctor(int32_t mainThreadId)
{
    using namespace QuarnSynchronizationContextCpp;
    m_Queue = ScriptRuntime::New<WorkList>(kInitialCapacity);
    m_FrameWork = ScriptRuntime::New<WorkList>(kInitialCapacity);
    SynchronizationContext::Ctor();
    m_MainThreadId = mainThreadId;
    m_QueueState = ScriptRuntime::New<QueueState>();
}

void QuarnSynchronizationContext::Ctor(Ref<WorkList> queue, int32_t mainThreadId)
{
    using namespace QuarnSynchronizationContextCpp;
    m_FrameWork = ScriptRuntime::New<WorkList>(kInitialCapacity);
    m_Queue = queue;
    SynchronizationContext::Ctor();
    m_MainThreadId = mainThreadId;
    m_QueueState = ScriptRuntime::New<QueueState>();
}

void QuarnSynchronizationContext::Queue(const WorkRequest& request)
{
    ScriptRuntime::MonitorLock lock(m_Queue);
    if (m_QueueState->m_Closed)
        QuarnSynchronizationContextCpp::ThrowShutDown();
    m_Queue->Add(request);
}

void QuarnSynchronizationContext::Send(Ref<SendOrPostCallback> d, Ref<System::Object> state)
{
    if (System::Environment::get_CurrentManagedThreadId() == m_MainThreadId)
    {
        if (d.IsNull())
            ScriptRuntime::ThrowNullReference();
        d->Invoke(state);
        return;
    }
    Ref<System::Threading::ManualResetEvent> done = ScriptRuntime::New<System::Threading::ManualResetEvent>(false);
    Queue(WorkRequest{d, state, done});
    done->WaitOne();
}

void QuarnSynchronizationContext::Post(Ref<SendOrPostCallback> d, Ref<System::Object> state)
{
    Queue(WorkRequest{d, state, nullptr});
}

Ref<SynchronizationContext> QuarnSynchronizationContext::CreateCopy()
{
    Ref<QuarnSynchronizationContext> copy = ScriptRuntime::New<QuarnSynchronizationContext>(m_Queue, m_MainThreadId);
    copy->m_QueueState = m_QueueState;
    return copy;
}

void QuarnSynchronizationContext::RunQueued(WorkList& work)
{
    {
        ScriptRuntime::MonitorLock lock(m_Queue);
        WorkList& queue = *m_Queue;
        for (int32_t i = 0; i < queue.Count(); ++i)
            work.Add(queue[i]);
        queue.Clear();
    }
    // Requests after one that let something other than a script exception escape run at the next drain,
    // ahead of what was queued since, rather than never (their senders would wait for ever).
    struct Requeue
    {
        QuarnSynchronizationContext& self;
        WorkList& work;
        int32_t next = 0;
        ~Requeue()
        {
            if (next < work.Count())
            {
                ScriptRuntime::MonitorLock lock(self.m_Queue);
                for (int32_t i = next; i < work.Count(); ++i)
                    self.m_Queue->Insert(i - next, work[i]);
            }
            work.Clear();
        }
    } requeue{*this, work};
    while (requeue.next < work.Count())
    {
        WorkRequest request = work[requeue.next++];
        request.Invoke();
    }
}

void QuarnSynchronizationContext::Exec()
{
    if (m_Draining)
    {
        // A callback drains again: it takes what was queued since into a list of its own, so the outer
        // drain's requests are never run twice.
        Ref<WorkList> nested = ScriptRuntime::New<WorkList>();
        RunQueued(*nested);
        return;
    }
    struct DrainScope
    {
        bool& draining;
        explicit DrainScope(bool& flag) : draining(flag) { draining = true; }
        ~DrainScope() { draining = false; }
    } scope(m_Draining);
    Ref<WorkList> work = m_FrameWork; // held: a callback may drop the last reference to this context
    RunQueued(*work);
}

bool QuarnSynchronizationContext::HasPendingTasks()
{
    // Read under the lock: other threads append meanwhile.
    ScriptRuntime::MonitorLock lock(m_Queue);
    return m_Queue->Count() != 0;
}

QuarnSynchronizationContext* QuarnSynchronizationContext::CurrentOfExactClass()
{
    Ref<SynchronizationContext> current = SynchronizationContext::get_Current();
    if (current.IsNull() || current->GetClass() != StaticClass())
        return nullptr;
    // The thread's slot keeps it alive until the caller's safe point.
    return static_cast<QuarnSynchronizationContext*>(current.Get());
}

void QuarnSynchronizationContext::Close()
{
    {
        ScriptRuntime::MonitorLock lock(m_Queue);
        m_QueueState->m_Closed = true;
    }
    // Nothing enters after the flag: this last drain runs every request queued before it.
    Exec();
}

void QuarnSynchronizationContext::InitializeSynchronizationContext()
{
    if (QuarnSynchronizationContext* previous = CurrentOfExactClass())
    {
        Ref<QuarnSynchronizationContext> keep(previous);
        keep->Close();
    }
    SynchronizationContext::SetSynchronizationContext(
        ScriptRuntime::New<QuarnSynchronizationContext>(System::Environment::get_CurrentManagedThreadId()));
}

void QuarnSynchronizationContext::ExecuteTasks()
{
    if (QuarnSynchronizationContext* context = CurrentOfExactClass())
    {
        Ref<QuarnSynchronizationContext> keep(context);
        keep->Exec();
    }
}

bool QuarnSynchronizationContext::ExecutePendingTasks(int64_t millisecondsTimeout)
{
    QuarnSynchronizationContext* current = CurrentOfExactClass();
    if (current == nullptr)
        return true;
    Ref<QuarnSynchronizationContext> context(current);
    Ref<System::Diagnostics::Stopwatch> stopwatch = System::Diagnostics::Stopwatch::StartNew();
    // The clock is read after each drain, not before the first: with no time left what is queued still
    // runs once, however long this thread waited between starting the stopwatch and draining.
    while (context->HasPendingTasks())
    {
        context->Exec();
        System::Threading::Thread::Sleep(1);
        if (stopwatch->get_ElapsedMilliseconds() > millisecondsTimeout)
            break;
    }
    return !context->HasPendingTasks();
}

void QuarnSynchronizationContext::ShutdownSynchronizationContext()
{
    QuarnSynchronizationContext* current = CurrentOfExactClass();
    if (current == nullptr)
        return;
    Ref<QuarnSynchronizationContext> context(current);
    context->Close();
    SynchronizationContext::SetSynchronizationContext(nullptr);
}
} // namespace QuarnEngine
