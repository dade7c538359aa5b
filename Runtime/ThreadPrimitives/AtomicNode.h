#pragma once
// The caller-owned node of AtomicStack and AtomicQueue: a link to the next node, then three payload
// words that AtomicQueue carries from node to node. Whoever pushed or enqueued a node owns it again
// once it comes back out; the structures never allocate or free nodes per element.
#include <atomic>
#include <cstddef>

struct AtomicNode
{
    static constexpr int kDataWords = 3;

    // Link and payload are atomics: a consumer reads them speculatively from a node another thread may be
    // taking or reusing at that moment, and throws the value away when its compare-and-swap fails. Links
    // are stored with release and read with acquire: a speculative walk may follow a link to a node that
    // was just constructed (a fresh slab of a pool), and the pair orders that construction before the
    // walk's reads (ThreadSanitizer reports the walk otherwise). Both cost nothing on x86.
    std::atomic<AtomicNode*> m_Next{nullptr};
    std::atomic<void*> m_Data[kDataWords] = {};

    AtomicNode* Next() const { return m_Next.load(std::memory_order_acquire); }
    // Stores a new link and returns the old one. The owner's thread only (not an atomic exchange).
    AtomicNode* SetNext(AtomicNode* next)
    {
        AtomicNode* previous = m_Next.load(std::memory_order_acquire);
        m_Next.store(next, std::memory_order_release);
        return previous;
    }

    void* GetData(int index) const { return m_Data[index].load(std::memory_order_relaxed); }
    void SetData(int index, void* value) { m_Data[index].store(value, std::memory_order_relaxed); }
};
