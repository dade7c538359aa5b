/*
 * Keeps one lock-free free list per pool kind and hands out nodes from it, allocating only when
 * the list is empty. A released node gets its version advanced, goes back to the list its m_Pool
 * names and is later reused with that version. The intrusive link inside the node carries it
 * through the list, and kLinkOffset leads from link back to node.
 */
#include "Runtime/Director/Core/HandleNode.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Director/Core/PoolChain.h"
#include "Runtime/Threads/AtomicStack.h"

#include <cstddef>

namespace HandleNodeCpp
{
struct Pool
{
    AtomicStack m_Free;
    std::atomic<uint32_t> m_Count{0};
    std::atomic<bool> m_Released{false}; // a node came back since the list was last put in order
};
Pool s_Pools[kHandleNodePoolCount];

Pool& PoolOf(HandleNodePool pool)
{
    return s_Pools[static_cast<int32_t>(pool)];
}

constexpr size_t kLinkOffset = offsetof(HandleNode, m_PoolLink);

void Push(HandleNode* node)
{
    Pool& pool = PoolOf(node->m_Pool);
    // List and counter change in two separate steps, so a count read while other threads work may
    // briefly disagree with the list.
    pool.m_Free.Push(&node->m_PoolLink);
    pool.m_Count.fetch_add(1, std::memory_order_relaxed);
}

HandleNode* MakeNode(HandleNodePool pool)
{
    HandleNode* node = NewPoolRecord<HandleNode>();
    node->m_Pool = pool;
    return node;
}
} // namespace HandleNodeCpp

HandleNode* AcquireHandleNode(HandleNodePool pool, void* target)
{
    using namespace HandleNodeCpp;
    HandleNode* node;
    Pool& from = PoolOf(pool);
    if (AtomicNode* link = from.m_Free.Pop())
    {
        from.m_Count.fetch_sub(1, std::memory_order_relaxed);
        node = RecordOfPoolLink<HandleNode, kLinkOffset>(link);
    }
    else
        node = MakeNode(pool);
    node->m_Target = target;
    return node;
}

void PreallocateHandleNodes(HandleNodePool pool, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        HandleNodeCpp::Push(HandleNodeCpp::MakeNode(pool));
}

void ReleaseHandleNode(HandleNode* node)
{
    if (node == nullptr)
        return;
    // Version and target must be settled before the push: once on the list, the node can be popped
    // by another thread at once. A handle issued at version 4 fails its check when the node reads
    // 6.
    node->m_Version += 2;
    node->m_Target = nullptr;
    HandleNodeCpp::PoolOf(node->m_Pool).m_Released.store(true, std::memory_order_relaxed);
    HandleNodeCpp::Push(node);
}

void OrderPooledHandleNodes()
{
    using namespace HandleNodeCpp;
    for (Pool& pool : s_Pools)
        if (pool.m_Released.exchange(false, std::memory_order_relaxed))
            OrderPoolByAddress(pool.m_Free);
}

void FreeHandleNodePool()
{
    using namespace HandleNodeCpp;
    for (Pool& pool : s_Pools)
    {
        DeletePoolChain<HandleNode, kLinkOffset>(pool.m_Free.PopAll());
        pool.m_Count.store(0, std::memory_order_relaxed);
    }
}

uint32_t GetPooledHandleNodeCount(HandleNodePool pool)
{
    return HandleNodeCpp::PoolOf(pool).m_Count.load(std::memory_order_relaxed);
}
