#include "Runtime/Threads/AtomicStack.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Threads/ContentionBackOff.h"

#include <new>

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    TaggedPointer top = m_Top.Load();
    for (;;)
    {
        last->m_Next.store(static_cast<AtomicNode*>(top.pointer), std::memory_order_relaxed);
        if (m_Top.CompareExchange(top, TaggedPointer{top.tag + 1, first}))
            return;
    }
}

AtomicNode* AtomicStack::Pop()
{
    TaggedPointer top = m_Top.Load();
    ContentionBackOff backOff;
    for (;;)
    {
        AtomicNode* node = static_cast<AtomicNode*>(top.pointer);
        if (node == nullptr)
            return nullptr;
        // Speculative: another thread may pop and reuse this node right now; the tag then makes the
        // compare-and-swap fail and the value is dropped.
        AtomicNode* next = node->m_Next.load(std::memory_order_relaxed);
        if (m_Top.CompareExchange(top, TaggedPointer{top.tag + 1, next}))
            return node;
        // Lost to another thread: step aside before retrying. The retry starts from the head the
        // failed compare-and-swap handed back; reading the head again first only adds traffic on
        // its cache line (measured slower).
        backOff.Pause();
    }
}

AtomicNode* AtomicStack::PopAll()
{
    TaggedPointer top = m_Top.Load();
    for (;;)
    {
        if (top.pointer == nullptr)
            return nullptr;
        if (m_Top.CompareExchange(top, TaggedPointer{top.tag + 1, nullptr}))
            return static_cast<AtomicNode*>(top.pointer);
    }
}

AtomicStack* CreateAtomicStack()
{
    void* memory = AllocateWithLabel(sizeof(AtomicStack), kMemThread, 64, __FILE__, __LINE__);
    return new (memory) AtomicStack();
}

void DestroyAtomicStack(AtomicStack* stack)
{
    if (stack == nullptr)
        return;
    stack->~AtomicStack();
    FreeWithLabel(stack, kMemThread);
}
