/*
 * Keeps the job system's per-thread values in thread-local variables and lends out thread-index
 * slots from one process-wide lock-free stack. A thread's index word is zero while it holds no
 * slot. Acquiring pops a table node and stores its position with a marker bit; releasing turns the
 * word back into that same node and pushes it.
 */
#include "Runtime/Jobs/Internal/JobThreadState.h"

#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"

namespace JobThreadStateImpl
{
thread_local bool t_IsJobWorker = false;
thread_local uint32_t t_ThreadIndexWord = 0;

// The slot pool: a lock-free stack over a fixed table, filled on first use.
struct ThreadIndexSlots
{
    ThreadIndexSlots()
    {
        // Pushed from the highest slot down, so the first pop from the full stack gives slot 0.
        for (int i = JobThreadState::kThreadIndexSlotCount - 1; i >= 0; --i)
            free.Push(&slots[i]);
    }

    AtomicStack free;
    AtomicNode slots[JobThreadState::kThreadIndexSlotCount];
};

ThreadIndexSlots& GetSlots()
{
    static ThreadIndexSlots s_Slots;  // thread-safe first use
    return s_Slots;
}
} // namespace JobThreadStateImpl

bool JobThreadState::IsJobWorkerThread()
{
    return JobThreadStateImpl::t_IsJobWorker;
}

void JobThreadState::SetJobWorkerThread(bool isWorker)
{
    JobThreadStateImpl::t_IsJobWorker = isWorker;
}

Semaphore& JobThreadState::GetWaitSemaphore()
{
    thread_local Semaphore t_WaitSemaphore;
    return t_WaitSemaphore;
}

bool JobThreadState::AcquireThreadIndex()
{
    using namespace JobThreadStateImpl;
    if (t_ThreadIndexWord != 0)
        return true;
    ThreadIndexSlots& slots = GetSlots();
    AtomicNode* slot = slots.free.Pop();
    if (slot == nullptr)
        return false;
    // The node's position in the table is the slot number: slot 3 is stored as 0x10000003.
    t_ThreadIndexWord = static_cast<uint32_t>(slot - slots.slots) | kThreadIndexMarker;
    return true;
}

void JobThreadState::ReleaseThreadIndex()
{
    using namespace JobThreadStateImpl;
    if (t_ThreadIndexWord == 0)
        return;
    ThreadIndexSlots& slots = GetSlots();
    slots.free.Push(&slots.slots[t_ThreadIndexWord & kThreadIndexSlotMask]);
    t_ThreadIndexWord = 0;
}

uint32_t JobThreadState::GetThreadIndexWord()
{
    return JobThreadStateImpl::t_ThreadIndexWord;
}

// The new word must keep the slot number, because ReleaseThreadIndex finds the node to give back
// from it.
void JobThreadState::SetThreadIndexWord(uint32_t word)
{
    JobThreadStateImpl::t_ThreadIndexWord = word;
}
