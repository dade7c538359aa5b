#pragma once
// Intrusive lock-free stack (last in, first out) of caller-owned AtomicNodes. Any number of threads
// may push and pop at once. The head is a tagged pointer (AtomicTaggedPointer): every push and pop
// raises the tag, so a pop that read a head which was taken and pushed back in the meantime fails
// its compare-and-swap and retries instead of linking in a stale next node. A pop that loses the
// race backs off before retrying (ContentionBackOff), which keeps many poppers from stalling.
//
// Nodes must stay allocated while any thread may still use the stack (they are recycled by their
// users, not freed), because a pop reads the link of a node another thread may have just taken.
#include "Runtime/ThreadPrimitives/AtomicNode.h"
#include "Runtime/ThreadPrimitives/AtomicTaggedPointer.h"

#include <cstdint>

// 64-byte aligned and sized, so the head has its own cache line.
class alignas(64) AtomicStack
{
public:
    // Empty; also how a stack embedded in a larger record is made empty in place.
    AtomicStack() = default;
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    void Push(AtomicNode* node) { PushAll(node, node); }
    // Pushes the ready-made chain first..last (linked through their next links) in one step, so
    // that first comes out first.
    void PushAll(AtomicNode* first, AtomicNode* last);
    // Null when empty.
    AtomicNode* Pop();
    // Takes half (rounded up) of the nodes on the stack, at most maxCount, from the top in one step
    // and returns the first, or null when empty. They stay linked in order; last and count receive
    // the last one taken and how many (last's next link is not cleared). A thief that takes half
    // leaves half, so work spreads over many threads in a few steps, with one compare-and-swap
    // for the lot instead of a fight for the head once per node.
    AtomicNode* PopHalf(uint32_t maxCount, AtomicNode*& last, uint32_t& count);
    // Takes the whole chain at once and returns its first node, or null.
    AtomicNode* PopAll();
    bool IsEmpty() const { return m_Top.LoadPointer(__ATOMIC_ACQUIRE) == nullptr; }

private:
    AtomicTaggedPointer m_Top;
};

// A stack on its own 64-byte aligned allocation (thread memory label). The nodes are the caller's.
AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);
