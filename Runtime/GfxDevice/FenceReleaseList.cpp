/*
 * Keeps superseded versions of a resource in a newest-first linked list and frees them as fences
 * complete. PushVersion adds at the head, ReleaseUpTo cuts off and frees the tail, and the
 * destructor frees what is left, all under one mutex.
 */
#include "Runtime/GfxDevice/FenceReleaseList.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <limits>

FenceReleaseList* FenceReleaseList::Create()
{
    return QUARN_NEW(FenceReleaseList, kMemGfxDevice);
}

FenceReleaseList::~FenceReleaseList()
{
    // With the highest possible fence the walk stops at the head at once, so everything older goes
    // here and the head is left for the lines below.
    ReleaseUpTo(std::numeric_limits<uint64_t>::max());
    Mutex::AutoLock lock(m_Mutex);
    if (FenceReleaseVersion* head = HeadLocked())
        head->Release();
    m_Head = 0;
}

void FenceReleaseList::PushVersion(FenceReleaseVersion* version)
{
    Mutex::AutoLock lock(m_Mutex);
    version->m_Next = HeadLocked();
    // The flag shares the word with the pointer, so versions must lie at even addresses.
    m_Head = reinterpret_cast<uintptr_t>(version) | (m_Head & kHeadFlag);
}

FenceReleaseVersion* FenceReleaseList::GetHead() const
{
    Mutex::AutoLock lock(m_Mutex);
    return HeadLocked();
}

bool FenceReleaseList::GetHeadFlag() const
{
    Mutex::AutoLock lock(m_Mutex);
    return (m_Head & kHeadFlag) != 0;
}

void FenceReleaseList::SetHeadFlag(bool flag)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Head = flag ? (m_Head | kHeadFlag) : (m_Head & ~kHeadFlag);
}

// With fences 9, 5 and 2 in the list and 6 completed, the walk stops at 5, frees 2 and returns
// false because 9 still has 5 behind it.
bool FenceReleaseList::ReleaseUpTo(uint64_t fence)
{
    Mutex::AutoLock lock(m_Mutex);
    FenceReleaseVersion* current = HeadLocked();
    if (current == nullptr)
        return true;
    // The newest version the GPU may have moved to stays; everything older is done with.
    while (current->m_Fence > fence && current->m_Next != nullptr)
        current = current->m_Next;
    FenceReleaseVersion* older = current->m_Next;
    current->m_Next = nullptr;
    while (older != nullptr)
    {
        FenceReleaseVersion* next = older->m_Next;
        older->m_Next = nullptr;
        older->Release();
        older = next;
    }
    return HeadLocked()->m_Next == nullptr;
}

void FenceReleaseList::DropReference()
{
    // The full barrier orders every use of the list before its destruction on whichever thread drops last.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        QUARN_DELETE(this, kMemGfxDevice);
}
