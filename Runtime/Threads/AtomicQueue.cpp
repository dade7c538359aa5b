#include "Runtime/Threads/AtomicQueue.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/ThreadPrimitives/ContentionBackOff.h"

#include <new>

AtomicQueue::AtomicQueue(AtomicNode* dummy, MemLabelId label) : m_Tail(dummy), m_Label(label)
{
    dummy->m_Next.store(nullptr, std::memory_order_release);
    m_Head.Initialize(0, dummy);
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    last->m_Next.store(nullptr, std::memory_order_release);
    AtomicNode* previous = m_Tail.exchange(last, std::memory_order_acq_rel);
    // Publishes the chain (and its payload) to consumers.
    previous->m_Next.store(first, std::memory_order_release);
}

AtomicNode* AtomicQueue::Dequeue()
{
    TaggedPointer head = m_Head.Load();
    ContentionBackOff backOff;
    for (;;)
    {
        AtomicNode* dummy = static_cast<AtomicNode*>(head.pointer);
        AtomicNode* next = dummy->m_Next.load(std::memory_order_acquire);
        if (next == nullptr)
        {
            // Empty, unless the dummy we read was taken and enqueued again meanwhile: then the head
            // has moved on, and the queue is looked at anew.
            const uint64_t tag = m_Head.LoadTag();
            if (tag == head.tag)
                return nullptr;
            head = m_Head.Load();
            continue;
        }
        // Speculative: another consumer may take 'next' first and its owner refill it; a moved head
        // then fails the compare-and-swap and these values are dropped.
        void* data[AtomicNode::kDataWords];
        for (int i = 0; i < AtomicNode::kDataWords; ++i)
            data[i] = next->GetData(i);
        if (m_Head.CompareExchange(head, TaggedPointer{head.tag + 1, next}))
        {
            for (int i = 0; i < AtomicNode::kDataWords; ++i)
                dummy->SetData(i, data[i]);
            return dummy;
        }
        // Lost to another consumer: step aside, then retry from the head the compare-and-swap
        // handed back.
        backOff.Pause();
    }
}

bool AtomicQueue::IsEmpty() const
{
    const AtomicNode* dummy = static_cast<AtomicNode*>(m_Head.LoadPointer(__ATOMIC_ACQUIRE));
    return dummy->m_Next.load(std::memory_order_acquire) == nullptr;
}

AtomicQueue* CreateAtomicQueue(MemLabelId label)
{
    void* nodeMemory = AllocateWithLabel(sizeof(AtomicNode), label, alignof(AtomicNode), __FILE__, __LINE__);
    AtomicNode* dummy = new (nodeMemory) AtomicNode();
    void* memory = AllocateWithLabel(sizeof(AtomicQueue), label, 64, __FILE__, __LINE__);
    return new (memory) AtomicQueue(dummy, label);
}

void DestroyAtomicQueue(AtomicQueue* queue, MemLabelId label)
{
    if (queue == nullptr)
        return;
    QUARN_ASSERT(queue->GetLabel() == label);
    AtomicNode* dummy = queue->GetDummy();
    queue->~AtomicQueue();
    FreeWithLabel(queue, label);
    dummy->~AtomicNode();
    FreeWithLabel(dummy, label);
}

void DrainAndDestroyAtomicQueue(AtomicQueue* queue, MemLabelId label)
{
    if (queue == nullptr)
        return;
    while (AtomicNode* node = queue->Dequeue())
    {
        node->~AtomicNode();
        FreeWithLabel(node, label);
    }
    DestroyAtomicQueue(queue, label);
}
