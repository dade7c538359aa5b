#pragma once
// QuarnEngine.QuarnSynchronizationContext: the main thread's synchronization context. Work that script
// code posts or sends to it from any thread is queued, and the engine drains the queue once a frame on
// the main thread (the player loop's task step calls ExecuteTasks); a send from the main thread runs at
// once. Threads: Send, Post and CreateCopy from any attached thread; the drain on the main thread only.
// The one lock is the monitor of the queue list, held only to append or to take the queue; callbacks run
// outside it.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class QuarnSynchronizationContext : public System::Threading::SynchronizationContext
{
    SCRIPT_CLASS(QuarnSynchronizationContext, System::Threading::SynchronizationContext)

public:
    // One queued callback with its state; a sent one carries the event its sender waits on.
    struct WorkRequest
    {
        SCRIPT_STRUCT(WorkRequest)

        ScriptRuntime::Ref<System::Threading::SendOrPostCallback> m_Callback;
        ScriptRuntime::Ref<System::Object> m_State;
        ScriptRuntime::Ref<System::Threading::ManualResetEvent> m_WaitHandle;

        // Runs the callback; a script exception it raises is logged (Debug.LogException). The sender is
        // released in every case, also when something leaves this call.
        void Invoke();
    };

    // Whether a context (and every copy of it, which feeds the same queue) has shut down.
    class QueueState final : public System::Object
    {
        SCRIPT_CLASS(QueueState, System::Object)

    public:
        bool m_Closed = false;
    };

    using WorkList = System::Collections::Generic::List<WorkRequest>;

    // A context with its own empty queue for the thread with that managed id (the main thread).
    void Ctor(int32_t mainThreadId);
    // A context feeding the given queue.
    void Ctor(ScriptRuntime::Ref<WorkList> queue, int32_t mainThreadId);

    // From the main thread: runs the callback at once. From another thread: queues it and blocks until the
    // main thread has run it (no time-out; a shut-down context runs it before it closes). A shut-down
    // context refuses with InvalidOperationException.
    void Send(ScriptRuntime::Ref<System::Threading::SendOrPostCallback> d, ScriptRuntime::Ref<System::Object> state) override;
    // Queues the callback for the next drain and returns; a shut-down context refuses with
    // InvalidOperationException.
    void Post(ScriptRuntime::Ref<System::Threading::SendOrPostCallback> d, ScriptRuntime::Ref<System::Object> state) override;
    // A context feeding the same queue (and shutting down with this one).
    ScriptRuntime::Ref<System::Threading::SynchronizationContext> CreateCopy() override;

    // Runs every request queued before the call, in queue order; requests queued meanwhile wait for the next drain.
    void Exec();
    bool HasPendingTasks();

    // Makes a context for the calling thread and installs it as the thread's current one (a context this
    // thread had before is shut down first). The engine calls it when the script assemblies are loaded.
    static void InitializeSynchronizationContext();
    // Drains the calling thread's current context when it is exactly this class; else nothing.
    static void ExecuteTasks();
    // Drains the current context until nothing is pending or the time-out (milliseconds) has passed,
    // sleeping 1 ms after each drain; whether nothing is pending. A queue with work is drained at least
    // once, whatever the time-out. True without such a context.
    static bool ExecutePendingTasks(int64_t millisecondsTimeout);
    // Scripting stops: the calling thread's context (when exactly this class) runs what is queued one last
    // time, so no sender is left waiting, refuses work from then on and stops being the thread's current
    // context.
    static void ShutdownSynchronizationContext();

private:
    // The context of the calling thread when it is exactly this class, else null.
    SCRIPT_HIDDEN static QuarnSynchronizationContext* CurrentOfExactClass();
    SCRIPT_HIDDEN void Queue(const WorkRequest& request);
    // Takes the queue into work and runs it; requests left unrun by an escaping exception go back to the
    // front of the queue.
    SCRIPT_HIDDEN void RunQueued(WorkList& work);
    SCRIPT_HIDDEN void Close();

    ScriptRuntime::Ref<WorkList> m_Queue;     // shared with the copies; its monitor is the lock
    ScriptRuntime::Ref<WorkList> m_FrameWork; // the drain's requests; draining thread only
    int32_t m_MainThreadId = 0;
    ScriptRuntime::Ref<QueueState> m_QueueState; // shared with the copies
    bool m_Draining = false;                     // draining thread only
};
} // namespace QuarnEngine
