#include "Runtime/Director/Core/HandleNode.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace HandleNodeCpp
{
dynamic_array<HandleNode*>& FreeNodes()
{
    static dynamic_array<HandleNode*> s_FreeNodes(kMemDirector);
    return s_FreeNodes;
}
} // namespace HandleNodeCpp

HandleNode* AcquireHandleNode(void* target)
{
    dynamic_array<HandleNode*>& freeNodes = HandleNodeCpp::FreeNodes();
    HandleNode* node;
    if (freeNodes.empty())
        node = QUARN_NEW(HandleNode, kMemDirector);
    else
    {
        node = freeNodes.back();
        freeNodes.pop_back();
    }
    node->m_Target = target;
    return node;
}

void ReleaseHandleNode(HandleNode* node)
{
    if (node == nullptr)
        return;
    node->m_Version += 2;
    node->m_Target = nullptr;
    HandleNodeCpp::FreeNodes().push_back(node);
}

void FreeHandleNodePool()
{
    dynamic_array<HandleNode*>& freeNodes = HandleNodeCpp::FreeNodes();
    for (HandleNode* node : freeNodes)
        QUARN_DELETE(node, kMemDirector);
    freeNodes.clear();
    freeNodes.shrink_to_fit();
}

uint32_t GetPooledHandleNodeCount()
{
    return static_cast<uint32_t>(HandleNodeCpp::FreeNodes().size());
}
