#pragma once
// Intrusive lock-free queue (first in, first out) of caller-owned AtomicNodes with three payload words each. Any number
// of producers (one exchange of the tail, then a release store of the predecessor's link) and any number of consumers
// (a compare-and-swap on the tagged head).
//
// There is always exactly one dummy node: the head points to it and the first element is its next. Dequeue hands back
// the former dummy carrying the dequeued payload, and the dequeued node becomes the new dummy: the node that comes out
// is generally not the one that went in. An element becomes visible only once its predecessor's link is written, so a
// consumer may briefly see the queue as empty while a producer is between its two steps.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/ThreadPrimitives/AtomicNode.h"
#include "Runtime/ThreadPrimitives/AtomicTaggedPointer.h"

class alignas(64) AtomicQueue
{
public:
    // dummy: a node allocated under label; the queue owns it from now on.
    AtomicQueue(AtomicNode* dummy, MemLabelId label);
    AtomicQueue(const AtomicQueue&) = delete;
    AtomicQueue& operator=(const AtomicQueue&) = delete;

    void Enqueue(AtomicNode* node) { EnqueueAll(node, node); }
    // Enqueues the ready-made chain first..last (linked through their next links) with one exchange.
    void EnqueueAll(AtomicNode* first, AtomicNode* last);
    // A node carrying the oldest payload, now owned by the caller; null when empty.
    AtomicNode* Dequeue();
    bool IsEmpty() const;

    MemLabelId GetLabel() const { return m_Label; }
    // The current dummy; for DestroyAtomicQueue.
    AtomicNode* GetDummy() const { return static_cast<AtomicNode*>(m_Head.LoadPointer(__ATOMIC_ACQUIRE)); }

private:
    AtomicTaggedPointer m_Head;                    // consumers
    alignas(64) std::atomic<AtomicNode*> m_Tail;  // producers, on a line of its own
    MemLabelId m_Label;
};

// The queue (64-byte aligned) and its dummy node, both under label.
AtomicQueue* CreateAtomicQueue(MemLabelId label);
// Frees the current dummy and the queue under label; the caller drains the queue first.
void DestroyAtomicQueue(AtomicQueue* queue, MemLabelId label);
// Dequeues every element and frees its node under label, then destroys the queue: for owners whose
// nodes were allocated under the queue's label.
void DrainAndDestroyAtomicQueue(AtomicQueue* queue, MemLabelId label);
