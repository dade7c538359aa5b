/*
 * Carries request pointers between threads by wrapping each in its own heap node, which Push
 * allocates and Pop frees; the requests themselves are never freed here.
 */
#include "Runtime/GfxDeviceThreaded/GfxCreateGpuProgramQueue.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Threads/AtomicQueue.h"

GfxCreateGpuProgramQueue::GfxCreateGpuProgramQueue() : m_Queue(CreateAtomicQueue(kMemThread)) {}

GfxCreateGpuProgramQueue::~GfxCreateGpuProgramQueue()
{
    DrainAndDestroyAtomicQueue(m_Queue, kMemThread);
}

void GfxCreateGpuProgramQueue::Push(GfxCreateGpuProgramRequest* request)
{
    AtomicNode* node = QUARN_NEW(AtomicNode, kMemThread);
    // Filled before Enqueue, since the worker may take the node at once; Pop reads the same slot
    // 0.
    node->SetData(0, request);
    m_Queue->Enqueue(node);
}

GfxCreateGpuProgramRequest* GfxCreateGpuProgramQueue::Pop()
{
    AtomicNode* node = m_Queue->Dequeue();
    if (node == nullptr)
        return nullptr;
    GfxCreateGpuProgramRequest* request = static_cast<GfxCreateGpuProgramRequest*>(node->GetData(0));
    // Must use the label Push allocated with; the request pointer was read out first.
    QUARN_DELETE(node, kMemThread);
    return request;
}
