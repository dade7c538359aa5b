#pragma once
// A queue of parameterless actions that any thread may add to and one thread (the main thread, for the
// dispatcher's queues) runs. The typed calls (QueuedCalls.h) hand a two-argument callback over to the
// queue's thread (Wrap, AddWrapped) and run a function there for a caller that waits (InvokeAndWait);
// they are C++ templates, which register nothing. Threads: Enqueue and the typed calls from any attached
// thread; Process from one thread at a time. The queue's mutex guards pending and the swap of the two
// lists; actions run outside it, and each is released as soon as it ran.
#include "Libraries/StandardScripts/Utilities/Callbacks.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Ostrevan
{
using ScriptRuntime::Ref;

class IActionQueue
{
    SCRIPT_INTERFACE(IActionQueue)

public:
    virtual void Process() = 0;
};

class ActionQueue : public System::Object, public IActionQueue
{
    SCRIPT_CLASS(ActionQueue, System::Object)

public:
    void Ctor();

    // Any thread. A null action is taken and fails (logged) when run. Enqueuing threads attach to the
    // runtime first and never wait for the actions.
    void Enqueue(ScriptRuntime::Ref<SimpleCallback> action);
    // The processing thread. Runs what was queued before it, in order; an action queued while they run
    // waits for the next Process. An action that raises is logged and the rest of its batch still runs.
    // An action may call Process itself: that call runs what was queued since its batch began, and the
    // rest of the batch around it runs after.
    void Process() override;
    // Whether the calling thread is the one that processes this queue: the last to run Process, the main
    // thread until one did.
    bool IsProcessingThread();
    // The actions waiting for the next Process; any thread.
    SCRIPT_HIDDEN int32_t PendingCount();

    // A callback that, called from any thread, queues the call with its arguments; when the queue runs
    // it, the wrapped callback is called unless it became null meanwhile.
    template <class A, class B>
    static ScriptRuntime::Ref<PairCallback<ScriptRuntime::StorageOf<A>, ScriptRuntime::StorageOf<B>>>
    Wrap(ScriptRuntime::Ref<ActionQueue> queue,
         ScriptRuntime::Ref<PairCallback<ScriptRuntime::StorageOf<A>, ScriptRuntime::StorageOf<B>>> callback);
    // Wrap, with the wrapper appended to the callback field (a plain read-combine-write); returns the
    // wrapper, for its removal.
    template <class A, class B>
    static ScriptRuntime::Ref<PairCallback<ScriptRuntime::StorageOf<A>, ScriptRuntime::StorageOf<B>>>
    AddWrapped(ScriptRuntime::Ref<ActionQueue> queue,
               ScriptRuntime::Ref<PairCallback<ScriptRuntime::StorageOf<A>, ScriptRuntime::StorageOf<B>>>& field,
               ScriptRuntime::Ref<PairCallback<ScriptRuntime::StorageOf<A>, ScriptRuntime::StorageOf<B>>> callback);
    // Runs the function on the queue's thread and blocks the caller, without a time-out, until it ran;
    // its result, or its exception raised again here. On the processing thread itself the wait could
    // never end: InvalidOperationException at once.
    template <class T>
    static ScriptRuntime::StorageOf<T>
    InvokeAndWait(ScriptRuntime::Ref<ActionQueue> queue,
                  ScriptRuntime::Ref<System::Func<ScriptRuntime::StorageOf<T>()>> function);

    ScriptRuntime::Ref<System::Collections::Generic::List<SimpleCallback>> pending; // guarded by m_Lock
    // The processing thread: the outermost Process's batch while it runs, empty between batches.
    ScriptRuntime::Ref<System::Collections::Generic::List<SimpleCallback>> running;

private:
    SCRIPT_HIDDEN std::mutex m_Lock;
    // The managed thread id of the thread that ran Process last; 0 before the first.
    SCRIPT_HIDDEN std::atomic<int32_t> m_ProcessingThread{0};
    // The Process calls running on the processing thread, the outermost first: running is in use while
    // it is above 0. Atomic only so that a thread that takes over processing reads it without a race.
    SCRIPT_HIDDEN std::atomic<int32_t> m_Depth{0};
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Threading/QueuedCalls.h" // the typed calls' definitions
