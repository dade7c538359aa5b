#include "Runtime/Utilities/InitCleanupRegistry.h"

#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdint>

namespace InitCleanupRegistryLocal
{
// Constant-initialised: records linked by static initialisers in any translation unit find it
// ready, and it has nothing to destroy at exit, when modules still unlink their records.
constinit InitCleanupRegistry s_Global;

// Passes sort a copy: functions run during a pass may add or remove records without disturbing it.
void CollectSorted(InitCleanupNode* head, dynamic_array<InitCleanupNode*>& nodes)
{
    for (InitCleanupNode* node = head; node != nullptr; node = node->next)
        nodes.push_back(node);
    std::sort(nodes.begin(), nodes.end(),
              [](const InitCleanupNode* a, const InitCleanupNode* b)
              {
                  if (a->order != b->order)
                      return a->order < b->order;
                  // Addresses of static records are the tie-break: fixed for the life of the process.
                  return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
              });
}
} // namespace InitCleanupRegistryLocal

InitCleanupRegistry& InitCleanupRegistry::GetGlobal()
{
    return InitCleanupRegistryLocal::s_Global;
}

bool InitCleanupRegistry::Contains(const InitCleanupNode& node) const
{
    return node.previous != nullptr ? node.previous->next == &node : m_Head == &node;
}

void InitCleanupRegistry::AddNode(InitCleanupNode& node, InitCleanupFunction initialize, InitCleanupFunction cleanup,
                                  int32_t order, void* userData)
{
    RemoveNode(node);
    node.order = order;
    node.userData = userData;
    node.initialize = initialize;
    node.cleanup = cleanup;
    node.initialized = false;
    node.previous = nullptr;
    node.next = m_Head;
    if (m_Head != nullptr)
        m_Head->previous = &node;
    m_Head = &node;
}

void InitCleanupRegistry::RemoveNode(InitCleanupNode& node)
{
    if (!Contains(node))
        return;
    if (node.previous != nullptr)
        node.previous->next = node.next;
    else
        m_Head = node.next;
    if (node.next != nullptr)
        node.next->previous = node.previous;
    // Cleared so that the record no longer looks linked (see Contains).
    node.next = nullptr;
    node.previous = nullptr;
}

void InitCleanupRegistry::RunInitializations()
{
    dynamic_array<InitCleanupNode*> nodes(kMemTempAlloc);
    InitCleanupRegistryLocal::CollectSorted(m_Head, nodes);
    for (InitCleanupNode* node : nodes)
    {
        if (node->initialize != nullptr && !node->initialized)
            node->initialize(node->userData);
        node->initialized = true;
    }
}

void InitCleanupRegistry::RunCleanup()
{
    // Long-lived label: the temporary allocators may already be winding down at shutdown.
    dynamic_array<InitCleanupNode*> nodes(kMemManager);
    InitCleanupRegistryLocal::CollectSorted(m_Head, nodes);
    for (size_t i = nodes.size(); i-- > 0;)
    {
        InitCleanupNode* node = nodes[i];
        if (node->cleanup != nullptr && node->initialized)
            node->cleanup(node->userData);
        node->initialized = false;
    }
}
