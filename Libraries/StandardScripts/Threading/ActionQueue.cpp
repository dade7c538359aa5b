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
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (pending->Count() == 0)
            return;
        // The lists swap roles: the one run last time takes new actions, emptied here first.
        Ref<List<SimpleCallback>> batch = pending;
        pending = running;
        running = batch;
        pending->Clear();
    }
    // One action's failure must not drop the rest: an InvokeAndWait caller among them would wait for ever.
    Ref<List<SimpleCallback>> batch = running;
    for (int32_t i = 0; i < batch->Count(); ++i)
    {
        try
        {
            (*batch)[i]->Invoke();
        }
        catch (const ScriptRuntime::ManagedException& exception)
        {
            QuarnEngine::Debug::LogException(exception.GetRef());
        }
    }
}
} // namespace Ostrevan
