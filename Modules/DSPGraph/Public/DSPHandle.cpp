/*
 * Issues and recycles handle slots through an atomic stack. Free raises a slot's version before
 * pushing it, so the handle Allocate later builds on that slot differs from the old ones. Each
 * slot also joins a creation chain that the destructor walks, since the stack holds only the free
 * ones.
 */
#include "Modules/DSPGraph/Public/DSPHandle.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Threads/AtomicStack.h"

HandleSlot* GetEmptyHandleSlot()
{
    static HandleSlot s_Empty;
    return &s_Empty;
}

ConcurrentFreeList::ConcurrentFreeList(uint32_t preallocated) : m_Stack(CreateAtomicStack())
{
    for (uint32_t i = 0; i < preallocated; ++i)
        m_Stack->Push(CreateSlot());
}

HandleSlot* ConcurrentFreeList::CreateSlot()
{
    HandleSlot* slot = QUARN_NEW(HandleSlot, kMemAudio);
    HandleSlot* head = m_Created.load(std::memory_order_relaxed);
    // A failed exchange loads the current head into head, so the link is written again before each
    // try.
    do
        slot->nextCreated = head;
    while (!m_Created.compare_exchange_weak(head, slot, std::memory_order_release, std::memory_order_relaxed));
    return slot;
}

ConcurrentFreeList::~ConcurrentFreeList()
{
    DestroyAtomicStack(m_Stack);
    for (HandleSlot* slot = m_Created.load(std::memory_order_acquire); slot != nullptr;)
    {
        HandleSlot* next = slot->nextCreated;
        QUARN_DELETE(slot, kMemAudio);
        slot = next;
    }
}

DSPHandle ConcurrentFreeList::Allocate()
{
    HandleSlot* slot = static_cast<HandleSlot*>(m_Stack->Pop());
    if (slot == nullptr)
        slot = CreateSlot();
    slot->index.store(-1, std::memory_order_release);
    return DSPHandle{slot, slot->version.load(std::memory_order_acquire)};
}

void ConcurrentFreeList::Free(const DSPHandle& handle)
{
    if (!handle.IsValid() || handle.slot == GetEmptyHandleSlot())
        return;
    handle.slot->index.store(-1, std::memory_order_release);
    // Must precede the push, after which another thread can pop the slot and read its version.
    handle.slot->version.fetch_add(1, std::memory_order_acq_rel);
    m_Stack->Push(handle.slot);
}

void ConcurrentFreeList::PushSlot(HandleSlot* slot)
{
    m_Stack->Push(slot);
}
