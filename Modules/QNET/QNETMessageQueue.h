#pragma once
// The transport's unbounded message queue between exactly one producer thread and one consumer
// thread, without locks. Its nodes are recycled by the producer from those the consumer has passed,
// so a queue in steady state allocates nothing; the size counter is the only field both sides write
// (atomically), and the producer's and the consumer's fields lie on separate cache lines.
#include <atomic>
#include <cstddef>
#include <cstdint>

class QNETMessageQueue
{
public:
    struct alignas(16) Node
    {
        std::atomic<Node*> next{nullptr};
        void* element = nullptr;
    };
    static_assert(sizeof(Node) == 16, "a node is a next pointer and an element");

    // The nodes' memory; null when none can be had. The default takes 16-byte blocks under the
    // network label in the mode that answers null instead of failing.
    using AllocateNode = void* (*)();
    using FreeNode = void (*)(void* node);

    QNETMessageQueue();
    QNETMessageQueue(AllocateNode allocate, FreeNode free);
    // Frees every node, from the oldest free one along the chain to the end.
    ~QNETMessageQueue();
    QNETMessageQueue(const QNETMessageQueue&) = delete;
    QNETMessageQueue& operator=(const QNETMessageQueue&) = delete;

    // Producer thread. False when no node could be had (the element is not queued).
    bool Push(void* element);
    // Consumer thread. Null when empty.
    void* Pop();

    int32_t GetSize() const { return m_Size.load(std::memory_order_seq_cst); }
    // Producer thread: the nodes ever allocated, the consumer's sentinel among them.
    int32_t GetNodeCount() const { return m_NodeCount; }

    static void* AllocateDefaultNode();
    static void FreeDefaultNode(void* node);

private:
    static constexpr size_t kCacheLine = 64;

    Node* TakeNode();

    // Producer side.
    alignas(kCacheLine) Node* m_Tail = nullptr;
    Node* m_ConsumerSeen = nullptr; // the consumer's head as the producer last read it
    Node* m_OldestFree = nullptr;   // the first node that may be recycled
    int32_t m_NodeCount = 0;
    AllocateNode m_Allocate;
    FreeNode m_Free;
    // Both sides.
    std::atomic<int32_t> m_Size{0};
    // Consumer side: its current node, a sentinel whose element is taken.
    alignas(kCacheLine) std::atomic<Node*> m_Head{nullptr};
};
