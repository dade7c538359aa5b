#include "Runtime/Director/Core/HandleNode.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Threads/AtomicStack.h"

#include <cstddef>

namespace HandleNodeCpp
{
AtomicStack s_FreeNodes;
std::atomic<uint32_t> s_FreeCount{0};

HandleNode* NodeOfLink(AtomicNode* link)
{
    return reinterpret_cast<HandleNode*>(reinterpret_cast<char*>(link) - offsetof(HandleNode, m_PoolLink));
}

void Push(HandleNode* node)
{
    s_FreeNodes.Push(&node->m_PoolLink);
    s_FreeCount.fetch_add(1, std::memory_order_relaxed);
}
} // namespace HandleNodeCpp

HandleNode* AcquireHandleNode(void* target)
{
    using namespace HandleNodeCpp;
    HandleNode* node;
    if (AtomicNode* link = s_FreeNodes.Pop())
    {
        s_FreeCount.fetch_sub(1, std::memory_order_relaxed);
        node = NodeOfLink(link);
    }
    else
        node = QUARN_NEW(HandleNode, kMemDirector);
    node->m_Target = target;
    return node;
}

void PreallocateHandleNodes(uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        HandleNodeCpp::Push(QUARN_NEW(HandleNode, kMemDirector));
}

void ReleaseHandleNode(HandleNode* node)
{
    if (node == nullptr)
        return;
    node->m_Version += 2;
    node->m_Target = nullptr;
    HandleNodeCpp::Push(node);
}

void FreeHandleNodePool()
{
    using namespace HandleNodeCpp;
    AtomicNode* link = s_FreeNodes.PopAll();
    while (link != nullptr)
    {
        AtomicNode* next = link->Next();
        QUARN_DELETE(NodeOfLink(link), kMemDirector);
        link = next;
    }
    s_FreeCount.store(0, std::memory_order_relaxed);
}

uint32_t GetPooledHandleNodeCount()
{
    return HandleNodeCpp::s_FreeCount.load(std::memory_order_relaxed);
}
