/*
 * Exercises a linked queue from the empty case up to six threads sharing it. NewNode builds nodes
 * whose three payload words all follow from one number, so a damaged payload shows, and FreeNode
 * releases them. A node belongs to the queue from Enqueue on, and Dequeue gives the payload back
 * in a node the caller must free or reuse. The queue keeps one node as its dummy, so the tests
 * free only what they dequeued and leave that one to the queue's destruction.
 */
#include "Runtime/Threads/AtomicQueue.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Threads/AtomicStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

namespace AtomicQueueTestsImpl
{
// The words are value, value * 3 and ~value; words mixed from two different nodes break at least
// one of these relations. The node is built by placement new in labelled memory, so it must be
// released through FreeNode or the queue, not with delete.
AtomicNode* NewNode(uintptr_t value)
{
    void* memory = AllocateWithLabel(sizeof(AtomicNode), kMemTest, alignof(AtomicNode), __FILE__, __LINE__);
    AtomicNode* node = new (memory) AtomicNode();
    node->SetData(0, reinterpret_cast<void*>(value));
    node->SetData(1, reinterpret_cast<void*>(value * 3));
    node->SetData(2, reinterpret_cast<void*>(~value));
    return node;
}

uintptr_t ValueOf(const AtomicNode* node)
{
    return reinterpret_cast<uintptr_t>(node->GetData(0));
}

void FreeNode(AtomicNode* node)
{
    // Placement new needs an explicit destructor call, and it has to come before the memory is
    // given back.
    node->~AtomicNode();
    FreeWithLabel(node, kMemTest);
}
} // namespace AtomicQueueTestsImpl

using namespace AtomicQueueTestsImpl;

TEST(AtomicQueue, DequeueReturnsNullAndLeavesQueueUnchangedWhenEmpty)
{
    AtomicQueue* queue = CreateAtomicQueue(kMemTest);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(queue) % 64, 0u);
    AtomicNode* dummy = queue->GetDummy();
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);
    // The dummy is compared by address: an empty Dequeue must not hand out the one node the queue
    // keeps.
    EXPECT_EQ(queue->GetDummy(), dummy);
    EXPECT_TRUE(queue->IsEmpty());
    DestroyAtomicQueue(queue, kMemTest);
}

TEST(AtomicQueue, ReturnsPayloadInDifferentNodeWhenDequeued)
{
    AtomicQueue* queue = CreateAtomicQueue(kMemTest);
    AtomicNode* dummy = queue->GetDummy();
    AtomicNode* node = NewNode(41);
    queue->Enqueue(node);
    EXPECT_FALSE(queue->IsEmpty());
    AtomicNode* out = queue->Dequeue();
    // The former dummy carries the payload; the enqueued node is the new dummy.
    EXPECT_EQ(out, dummy);
    EXPECT_EQ(queue->GetDummy(), node);
    EXPECT_EQ(ValueOf(out), 41u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(out->GetData(1)), 41u * 3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(out->GetData(2)), ~uintptr_t(41));
    EXPECT_TRUE(queue->IsEmpty());
    // Only out is freed here. The enqueued node is still inside the queue as its dummy, so freeing
    // it would leave the queue pointing at released memory.
    FreeNode(out);
    DestroyAtomicQueue(queue, kMemTest);
}

TEST(AtomicQueue, DequeuesInEnqueueOrderWhenSingleAndChainedEnqueuesMix)
{
    AtomicQueue* queue = CreateAtomicQueue(kMemTest);
    queue->Enqueue(NewNode(1));
    AtomicNode* chain[3] = {NewNode(2), NewNode(3), NewNode(4)};
    // The caller sets only the inner links and passes both ends to EnqueueAll; the values 2, 3 and
    // 4 must then come out between the single nodes 1 and 5.
    chain[0]->SetNext(chain[1]);
    chain[1]->SetNext(chain[2]);
    queue->EnqueueAll(chain[0], chain[2]);
    queue->Enqueue(NewNode(5));
    for (uintptr_t expected = 1; expected <= 5; ++expected)
    {
        AtomicNode* node = queue->Dequeue();
        // Stops the test at a missing node, before ValueOf would read through null.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(ValueOf(node), expected);
        FreeNode(node);
    }
    EXPECT_EQ(queue->Dequeue(), nullptr);
    DestroyAtomicQueue(queue, kMemTest);
}

TEST(AtomicQueue, FreesRemainingNodesWhenDrainedAndDestroyed)
{
    AtomicQueue* queue = CreateAtomicQueue(kMemTest);
    for (uintptr_t i = 0; i < 10; ++i)
        queue->Enqueue(NewNode(i));
    DrainAndDestroyAtomicQueue(queue, kMemTest);  // the sanitizer reports a leak or double free
}

// Producers enqueue numbered values through recycled nodes while consumers dequeue and recycle the
// nodes they receive. Every value must arrive exactly once, each producer's values in order as seen
// by any one consumer, and every payload word intact.
TEST(AtomicQueue, DeliversEveryValueOnceInProducerOrderWhenManyProducersAndConsumers)
{
    constexpr int kProducers = 3;
    constexpr int kConsumers = 3;
    constexpr uintptr_t kPerProducer = 20000;
    AtomicQueue* queue = CreateAtomicQueue(kMemTest);
    // Consumers push used nodes here and producers pop them, so the same addresses keep returning
    // to the queue while other threads work on it. Nodes are freed only after the join.
    AtomicStack* freeNodes = CreateAtomicStack();

    // Slot value - 1 counts the arrivals of that value, so 60000 slots cover the values 1 to
    // 60000.
    std::vector<std::atomic<int>> received(kProducers * kPerProducer);
    std::atomic<uintptr_t> consumed{0};
    std::atomic<int> corrupt{0};
    std::atomic<int> outOfOrder{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
    {
        threads.emplace_back([&, p] {
            for (uintptr_t i = 0; i < kPerProducer; ++i)
            {
                // Producer 1 with i = 0 gives 20001. Values start at 1, which leaves 0 to mean
                // "nothing seen yet" in lastSeen.
                const uintptr_t value = p * kPerProducer + i + 1;
                AtomicNode* node = freeNodes->Pop();
                if (node == nullptr)
                    node = NewNode(0);
                // The payload is filled in before Enqueue, because afterwards a consumer may
                // already own the node.
                node->SetData(0, reinterpret_cast<void*>(value));
                node->SetData(1, reinterpret_cast<void*>(value * 3));
                node->SetData(2, reinterpret_cast<void*>(~value));
                queue->Enqueue(node);
            }
        });
    }
    for (int c = 0; c < kConsumers; ++c)
    {
        threads.emplace_back([&] {
            // Kept per consumer: two consumers can record their values in a different order than
            // they dequeued them, so order is checked only within one.
            uintptr_t lastSeen[kProducers] = {};
            // A lost value would keep the consumers waiting forever: give up after a generous bound.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (consumed.load() < kProducers * kPerProducer)
            {
                AtomicNode* node = queue->Dequeue();
                if (node == nullptr)
                {
                    if (std::chrono::steady_clock::now() > deadline)
                        break;
                    continue;
                }
                const uintptr_t value = ValueOf(node);
                // The range test also protects the indexing below, where 0 or a value above 60000
                // would fall outside received and lastSeen.
                if (value == 0 || value > kProducers * kPerProducer ||
                    reinterpret_cast<uintptr_t>(node->GetData(1)) != value * 3 ||
                    reinterpret_cast<uintptr_t>(node->GetData(2)) != ~value)
                {
                    corrupt.fetch_add(1);
                }
                else
                {
                    // Subtracting 1 keeps a producer's last value with its owner: 20000 gives
                    // 19999 / 20000 = 0, and 20001 gives 1.
                    const uintptr_t producer = (value - 1) / kPerProducer;
                    if (value <= lastSeen[producer])
                        outOfOrder.fetch_add(1);
                    lastSeen[producer] = value;
                    received[value - 1].fetch_add(1);
                }
                // Corrupt values count too, otherwise the consumers would spin until the deadline.
                consumed.fetch_add(1);
                // Comes after the last read of the payload, since a producer may pop the node and
                // overwrite it at once.
                freeNodes->Push(node);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(corrupt.load(), 0);
    EXPECT_EQ(outOfOrder.load(), 0);
    int missing = 0;
    int duplicated = 0;
    for (std::atomic<int>& count : received)
    {
        missing += count.load() == 0;
        duplicated += count.load() > 1;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(duplicated, 0);
    EXPECT_TRUE(queue->IsEmpty());

    while (AtomicNode* node = freeNodes->Pop())
        FreeNode(node);
    DestroyAtomicStack(freeNodes);
    DestroyAtomicQueue(queue, kMemTest);
}
