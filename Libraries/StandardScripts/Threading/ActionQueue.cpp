#include "Libraries/StandardScripts/Threading/ActionQueue.h"

#include "ScriptAPI/Core/Debug.h"

#include <utility>

namespace Ostrevan
{
using ScriptRuntime::Ref;
using System::Collections::Generic::List;

void ActionQueue::Ctor()
{
    pending = ScriptRuntime::New<List<SimpleCallback>>();
    running = ScriptRuntime::New<List<SimpleCallback>>();
    Object::Ctor();
}

void ActionQueue::Enqueue(Ref<SimpleCallback> action)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // The list takes the caller's count (an empty slot, then the action moved in): no count is added and
    // dropped again for each action, under the lock.
    pending->Add(Ref<SimpleCallback>());
    (*pending)[pending->Count() - 1] = std::move(action);
}

int32_t ActionQueue::PendingCount()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return pending->Count();
}

bool ActionQueue::IsProcessingThread()
{
    int32_t processor = m_ProcessingThread.load(std::memory_order_relaxed);
    return processor == 0 ? ScriptRuntime::IsMainThread()
                          : processor == System::Environment::get_CurrentManagedThreadId();
}

void ActionQueue::Process()
{
    m_ProcessingThread.store(System::Environment::get_CurrentManagedThreadId(), std::memory_order_relaxed);
    const int32_t depth = m_Depth.load(std::memory_order_relaxed);
    // The outermost call's spare list is running, emptied when its last batch ended; a call inside an
    // action finds running still holding the batch around it and takes a list of its own.
    Ref<List<SimpleCallback>> batch = depth == 0 ? running : ScriptRuntime::New<List<SimpleCallback>>();
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (pending->Count() == 0)
            return;
        std::swap(pending, batch);
    }
    if (depth == 0)
        running = batch;
    m_Depth.store(depth + 1, std::memory_order_relaxed);
    struct EndOfBatch // also when an action raises what is not a script exception
    {
        ActionQueue& queue;
        List<SimpleCallback>& batch;
        int32_t depth;
        ~EndOfBatch()
        {
            batch.Clear(); // the slots the loop did not reach still hold their actions
            queue.m_Depth.store(depth, std::memory_order_relaxed);
        }
    } end{*this, *batch.Get(), depth};
    // Each action leaves its slot as it runs, so the batch is released in the pass that runs it. One
    // action's failure must not drop the rest: an InvokeAndWait caller among them would wait for ever.
    for (int32_t i = 0; i < batch->Count(); ++i)
    {
        Ref<SimpleCallback> action = std::move((*batch)[i]);
        try
        {
            action->Invoke();
        }
        catch (const ScriptRuntime::ManagedException& exception)
        {
            QuarnEngine::Debug::LogException(exception.GetRef());
        }
    }
}
} // namespace Ostrevan
