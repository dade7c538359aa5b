#include "ScriptAPI/Core/BeforeRenderCallbackList.h"

#include <mutex>

namespace QuarnEngine
{
namespace BeforeRenderCallbackListCpp
{
using Blocks = System::Collections::Generic::List<BeforeRenderCallbackList::OrderBlock>;

// Re-entrant: an action may add or remove actions while the list runs on the same thread.
std::recursive_mutex s_Lock;

// The index of the last block in blocks whose action equals callback; -1 when none.
int32_t LastIndexOf(Blocks& blocks, System::Action<>* callback)
{
    for (int32_t i = blocks.Count() - 1; i >= 0; --i)
    {
        System::Action<>* held = blocks[i]->callback.Get();
        if (held != nullptr && held->Equals(callback))
            return i;
    }
    return -1;
}
} // namespace BeforeRenderCallbackListCpp

void BeforeRenderCallbackList::EnsureLists()
{
    if (s_Blocks.IsNull())
        s_Blocks = ScriptRuntime::New<BeforeRenderCallbackListCpp::Blocks>();
    if (s_AddedDuringRun.IsNull())
        s_AddedDuringRun = ScriptRuntime::New<BeforeRenderCallbackListCpp::Blocks>();
}

// After every block of the same or a lower order: equal orders keep the order of adding.
void BeforeRenderCallbackList::InsertOrdered(const ScriptRuntime::Ref<OrderBlock>& block)
{
    int32_t index = s_Blocks->Count();
    while (index > 0 && (*s_Blocks)[index - 1]->order > block->order)
        --index;
    s_Blocks->Insert(index, block);
}

void BeforeRenderCallbackList::Add(int32_t order, ScriptRuntime::Ref<System::Action<>> callback)
{
    if (callback.IsNull())
        return;
    std::lock_guard<std::recursive_mutex> lock(BeforeRenderCallbackListCpp::s_Lock);
    EnsureLists();
    ScriptRuntime::Ref<OrderBlock> block = ScriptRuntime::New<OrderBlock>();
    block->order = order;
    block->callback = callback;
    if (s_Running)
        s_AddedDuringRun->Add(block);
    else
        InsertOrdered(block);
}

bool BeforeRenderCallbackList::Remove(ScriptRuntime::Ref<System::Action<>> callback)
{
    using namespace BeforeRenderCallbackListCpp;
    if (callback.IsNull())
        return false;
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    EnsureLists();
    // The latest addition first: one that waits for the end of the run.
    const int32_t added = LastIndexOf(*s_AddedDuringRun, callback.Get());
    if (added >= 0)
    {
        s_AddedDuringRun->RemoveAt(added);
        return true;
    }
    const int32_t index = LastIndexOf(*s_Blocks, callback.Get());
    if (index < 0)
        return false;
    // While the list runs its indices must stay put: the block is emptied and dropped after the run.
    if (s_Running)
        (*s_Blocks)[index]->callback = nullptr;
    else
        s_Blocks->RemoveAt(index);
    return true;
}

int32_t BeforeRenderCallbackList::GetCount()
{
    std::lock_guard<std::recursive_mutex> lock(BeforeRenderCallbackListCpp::s_Lock);
    int32_t count = s_AddedDuringRun.IsNull() ? 0 : s_AddedDuringRun->Count();
    if (!s_Blocks.IsNull())
    {
        for (int32_t i = 0; i < s_Blocks->Count(); ++i)
            if (!(*s_Blocks)[i]->callback.IsNull())
                ++count;
    }
    return count;
}

// Drops the emptied blocks and lets the blocks added during the run join.
void BeforeRenderCallbackList::FinishRun()
{
    s_Running = false;
    for (int32_t i = s_Blocks->Count() - 1; i >= 0; --i)
        if ((*s_Blocks)[i]->callback.IsNull())
            s_Blocks->RemoveAt(i);
    for (int32_t i = 0; i < s_AddedDuringRun->Count(); ++i)
        InsertOrdered((*s_AddedDuringRun)[i]);
    s_AddedDuringRun->Clear();
}

void BeforeRenderCallbackList::Invoke()
{
    std::lock_guard<std::recursive_mutex> lock(BeforeRenderCallbackListCpp::s_Lock);
    if (s_Running)
        return;
    EnsureLists();
    s_Running = true;
    struct RunEnd
    {
        ~RunEnd() { FinishRun(); }
    } runEnd;
    // The count is read at every step; while the list runs its blocks neither move nor join.
    for (int32_t i = 0; i < s_Blocks->Count(); ++i)
    {
        ScriptRuntime::Ref<System::Action<>> callback = (*s_Blocks)[i]->callback;
        if (!callback.IsNull())
            callback->Invoke();
    }
}
} // namespace QuarnEngine
