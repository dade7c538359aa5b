/*
 * Holds fence release lists on a lock-free stack until the GPU has passed their fences. Queueing
 * puts a list in a node and takes a reference; a pass detaches the whole stack, releases what the
 * completed fence allows, and either drops the reference or puts the node back. Emptied nodes go
 * to a second stack for reuse, and shutdown runs a last pass before it deletes them.
 */
#include "Runtime/GfxDevice/DeferredFenceRelease.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/FenceReleaseList.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <atomic>

namespace DeferredFenceReleaseCpp
{
// The queued lists and the nodes free for reuse; nodes are never freed while the process runs.
struct Queue
{
    AtomicStack queued;
    AtomicStack freeNodes;
    std::atomic<size_t> count{0};
};

Queue& GetQueue()
{
    static Queue s_Queue;
    return s_Queue;
}

struct Pools
{
    MemoryPool instanced{kMemGfxDevice, "InstancedMeshIntermediateRenderer", kIntermediateRendererSize,
                         kIntermediateRendererSize * kIntermediateRenderersPerBlock};
    MemoryPool indirect{kMemGfxDevice, "IndirectMeshIntermediateRenderer", kIntermediateRendererSize,
                        kIntermediateRendererSize * kIntermediateRenderersPerBlock};
};
RuntimeStatic<Pools> s_Pools(kMemGfxDevice);
} // namespace DeferredFenceReleaseCpp

void QueueFenceReleaseList(FenceReleaseList* list)
{
    using namespace DeferredFenceReleaseCpp;
    if (list == nullptr)
        return;
    Queue& queue = GetQueue();
    AtomicNode* node = queue.freeNodes.Pop();
    if (node == nullptr)
        node = QUARN_NEW(AtomicNode, kMemGfxDevice);
    // The reference is taken and the count raised before the push, because a pass on another
    // thread may take the node at once; the other order could drop a reference not yet held or
    // bring the count below zero.
    list->AddReference();
    node->SetData(0, list);
    queue.count.fetch_add(1, std::memory_order_relaxed);
    queue.queued.Push(node);
}

void ProcessDeferredReleases(uint64_t completedFence)
{
    using namespace DeferredFenceReleaseCpp;
    Queue& queue = GetQueue();
    // Takes the queued nodes all at once, so a list pushed back below waits for the next pass
    // instead of being met again in this one.
    AtomicNode* node = queue.queued.PopAll();
    while (node != nullptr)
    {
        // Read before either push, which relinks the node.
        AtomicNode* next = node->Next();
        FenceReleaseList* list = static_cast<FenceReleaseList*>(node->GetData(0));
        const bool done = list->IsAbandoned() || list->ReleaseUpTo(completedFence);
        if (done)
        {
            list->DropReference();
            node->SetData(0, nullptr);
            queue.count.fetch_sub(1, std::memory_order_relaxed);
            queue.freeNodes.Push(node);
        }
        else
        {
            queue.queued.Push(node);
        }
        node = next;
    }
}

void ShutdownDeferredReleases()
{
    using namespace DeferredFenceReleaseCpp;
    ProcessDeferredReleases(kReleaseAllFences);
    Queue& queue = GetQueue();
    while (AtomicNode* node = queue.freeNodes.Pop())
        QUARN_DELETE(node, kMemGfxDevice);
}

size_t GetQueuedFenceReleaseListCount()
{
    return DeferredFenceReleaseCpp::GetQueue().count.load(std::memory_order_relaxed);
}

MemoryPool& GetInstancedMeshIntermediateRendererPool()
{
    return DeferredFenceReleaseCpp::s_Pools->instanced;
}

MemoryPool& GetIndirectMeshIntermediateRendererPool()
{
    return DeferredFenceReleaseCpp::s_Pools->indirect;
}
