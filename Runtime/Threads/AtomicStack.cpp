#include "Runtime/Threads/AtomicStack.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/ThreadPrimitives/ContentionBackOff.h"

#include <new>

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    TaggedPointer top = m_Top.Load();
    for (;;)
    {
        last->m_Next.store(static_cast<AtomicNode*>(top.pointer), std::memory_order_release);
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
        AtomicNode* next = node->m_Next.load(std::memory_order_acquire);
        if (m_Top.CompareExchange(top, TaggedPointer{top.tag + 1, next}))
            return node;
        // Lost to another thread: step aside before retrying. The retry starts from the head the
        // failed compare-and-swap handed back; reading the head again first only adds traffic on
        // its cache line (measured slower).
        backOff.Pause();
    }
}

AtomicNode* AtomicStack::PopHalf(uint32_t maxCount, AtomicNode*& last, uint32_t& count)
{
    TaggedPointer top = m_Top.Load();
    ContentionBackOff backOff;
    for (;;)
    {
        AtomicNode* first = static_cast<AtomicNode*>(top.pointer);
        if (first == nullptr || maxCount == 0)
            return nullptr;
        // Speculative like Pop: the walk may cross nodes other threads are taking right now. An
        // unchanged tag at the compare-and-swap means nothing was pushed or popped since the head
        // was read, so every link walked was the stack's own; the count bounds the walk even when
        // a link read mid-reuse leads astray. Counts up to twice the most it may take, then takes
        // half.
        uint32_t seen = 1;
        for (AtomicNode* node = first->m_Next.load(std::memory_order_acquire); node != nullptr && seen < 2 * maxCount;
             node = node->m_Next.load(std::memory_order_acquire))
            ++seen;
        const uint32_t take = (seen + 1) / 2;
        AtomicNode* end = first;
        for (uint32_t i = 1; i < take && end != nullptr; ++i)
            end = end->m_Next.load(std::memory_order_acquire);
        if (end == nullptr)
        {
            // A link changed under the walk: the head has moved on.
            top = m_Top.Load();
            continue;
        }
        AtomicNode* next = end->m_Next.load(std::memory_order_acquire);
        if (m_Top.CompareExchange(top, TaggedPointer{top.tag + 1, next}))
        {
            last = end;
            count = take;
            return first;
        }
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
