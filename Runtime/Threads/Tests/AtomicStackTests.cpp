/*
 * Checks a last-in, first-out stack of linked nodes, first on one thread for order and linking,
 * then with six threads that keep taking nodes and putting them back. The stack links nodes that
 * the tests own, so they live in local arrays or vectors. The concurrent tests mark a node while a
 * thread holds it and, after joining, empty the stack to prove that each node is there once.
 */
#include "Runtime/Threads/AtomicStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

TEST(AtomicStack, PopReturnsNullAndStaysEmptyWhenEmpty)
{
    AtomicStack stack;
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.PopAll(), nullptr);
    EXPECT_TRUE(stack.IsEmpty());
    // The failed pops above must leave the stack usable, so one push and pop follows.
    AtomicNode node;
    stack.Push(&node);
    EXPECT_EQ(stack.Pop(), &node);
    EXPECT_EQ(stack.Pop(), nullptr);
}

TEST(AtomicStack, PopsLastPushedFirstWhenNodesPushedOneByOne)
{
    AtomicStack stack;
    AtomicNode nodes[3];
    for (AtomicNode& node : nodes)
        stack.Push(&node);
    EXPECT_EQ(stack.Pop(), &nodes[2]);
    EXPECT_EQ(stack.Pop(), &nodes[1]);
    EXPECT_EQ(stack.Pop(), &nodes[0]);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(AtomicStack, PopsChainFirstToLastWhenPushedAll)
{
    AtomicStack stack;
    AtomicNode below;
    stack.Push(&below);
    AtomicNode chain[3];
    // The last node's link is left unset, because PushAll has to point it at the old head, here
    // below.
    chain[0].SetNext(&chain[1]);
    chain[1].SetNext(&chain[2]);
    stack.PushAll(&chain[0], &chain[2]);
    EXPECT_EQ(stack.Pop(), &chain[0]);
    EXPECT_EQ(stack.Pop(), &chain[1]);
    EXPECT_EQ(stack.Pop(), &chain[2]);
    EXPECT_EQ(stack.Pop(), &below);  // the old head was linked behind the chain's last node
    EXPECT_EQ(stack.Pop(), nullptr);
}

TEST(AtomicStack, PopAllTakesWholeChainWhenNotEmpty)
{
    AtomicStack stack;
    AtomicNode nodes[3];
    for (AtomicNode& node : nodes)
        stack.Push(&node);
    AtomicNode* first = stack.PopAll();
    EXPECT_TRUE(stack.IsEmpty());
    // The taken chain starts with the node pushed last; the assert stops the test before the links
    // are followed from a wrong start.
    ASSERT_EQ(first, &nodes[2]);
    EXPECT_EQ(first->Next(), &nodes[1]);
    EXPECT_EQ(first->Next()->Next(), &nodes[0]);
    EXPECT_EQ(first->Next()->Next()->Next(), nullptr);
}

TEST(AtomicStack, HasOwnCacheLineWhenCreated)
{
    AtomicStack* stack = CreateAtomicStack();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stack) % 64, 0u);
    // A size of 64 at an address divisible by 64 means no other object shares the stack's 64-byte
    // block.
    EXPECT_EQ(sizeof(AtomicStack), 64u);
    EXPECT_TRUE(stack->IsEmpty());
    DestroyAtomicStack(stack);
}

// Threads pop nodes, hold them briefly and push them back (alone or as two-node chains), so heads
// are constantly taken and reused: the pattern that corrupts an untagged stack. A node held by two
// threads at once, or lost, shows in the ownership marks and the final count.
TEST(AtomicStack, KeepsEveryNodeExactlyOnceWhenThreadsPushAndPopConcurrently)
{
    constexpr int kNodes = 64;
    constexpr int kThreads = 6;
    constexpr int kRounds = 20000;
    // Deriving from AtomicNode lets a popped pointer be cast back to reach its counters. holders
    // is above 0 while a thread has the node, and visits counts how often it was popped.
    struct TrackedNode : AtomicNode
    {
        std::atomic<int> holders{0};
        std::atomic<int64_t> visits{0};
    };
    AtomicStack* stack = CreateAtomicStack();
    std::vector<TrackedNode> nodes(kNodes);
    for (TrackedNode& node : nodes)
        stack->Push(&node);

    std::atomic<int> doubleHeld{0};
    std::atomic<int64_t> pops{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                TrackedNode* a = static_cast<TrackedNode*>(stack->Pop());
                if (a == nullptr)
                    continue;
                // fetch_add returns the count before the addition, so anything but 0 means another
                // thread holds this node right now.
                if (a->holders.fetch_add(1) != 0)
                    doubleHeld.fetch_add(1);
                a->visits.fetch_add(1);
                pops.fetch_add(1);
                // Takes a second node in every third round, shifted by thread: thread 1 does so in
                // rounds 2, 5 and 8.
                TrackedNode* b = (round + t) % 3 == 0 ? static_cast<TrackedNode*>(stack->Pop()) : nullptr;
                if (b != nullptr)
                {
                    if (b->holders.fetch_add(1) != 0)
                        doubleHeld.fetch_add(1);
                    b->visits.fetch_add(1);
                    pops.fetch_add(1);
                    // Both marks are dropped before the push. Once the nodes are back, another
                    // thread may pop and mark them immediately, which would look like a double
                    // hold.
                    b->holders.fetch_sub(1);
                    a->holders.fetch_sub(1);
                    a->SetNext(b);
                    stack->PushAll(a, b);
                }
                else
                {
                    a->holders.fetch_sub(1);
                    stack->Push(a);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(doubleHeld.load(), 0);
    int count = 0;
    int64_t visits = 0;
    std::vector<bool> seen(kNodes, false);
    while (AtomicNode* node = stack->Pop())
    {
        // A pointer below the array gives a negative difference, which turns into a huge size_t
        // and fails the range check like one past the end.
        const size_t index = static_cast<TrackedNode*>(node) - nodes.data();
        ASSERT_LT(index, static_cast<size_t>(kNodes));
        EXPECT_FALSE(seen[index]) << "node " << index << " is on the stack twice";
        seen[index] = true;
        visits += static_cast<TrackedNode*>(node)->visits.load();
        ++count;
        // Ends the loop if damaged links form a cycle, which would otherwise never run empty.
        ASSERT_LE(count, kNodes);
    }
    EXPECT_EQ(count, kNodes);
    // Each pop was counted once in total and once on its node, so a lost node with visits would
    // make the sum too small.
    EXPECT_EQ(visits, pops.load());
    DestroyAtomicStack(stack);
}

TEST(AtomicStack, PopHalfTakesUpperHalfCappedInOrderWhenStackHoldsNodes)
{
    struct Case
    {
        int nodes;
        uint32_t maxCount;
        uint32_t taken;
    };
    // The expected take is half the nodes, rounded up and then capped: 7 nodes give 4, 17 give 9
    // capped to 8, and a cap of 0 takes nothing.
    const Case cases[] = {{0, 8, 0},  {1, 8, 1},   {2, 8, 1},  {3, 8, 2},  {7, 8, 4},
                         {16, 8, 8}, {17, 8, 8},  {40, 8, 8}, {5, 1, 1},  {5, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "nodes " << c.nodes << " max " << c.maxCount);
        AtomicStack stack;
        std::vector<AtomicNode> nodes(static_cast<size_t>(c.nodes));
        for (AtomicNode& node : nodes)
            stack.Push(&node);
        AtomicNode* last = nullptr;
        uint32_t count = 0;
        AtomicNode* first = stack.PopHalf(c.maxCount, last, count);
        // Nothing is taken either from an empty stack or with a cap of 0; in the second case the
        // five nodes must still be there.
        if (c.taken == 0)
        {
            EXPECT_EQ(first, nullptr);
            EXPECT_EQ(stack.IsEmpty(), c.nodes == 0);
            continue;
        }
        ASSERT_EQ(count, c.taken);
        // The top c.taken nodes, last pushed first, linked in that order.
        AtomicNode* node = first;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Nodes were pushed in index order, so the top has the highest index: 4 taken from 7
            // are 6, 5, 4 and 3.
            EXPECT_EQ(node, &nodes[static_cast<size_t>(c.nodes) - 1 - i]);
            if (i + 1 < count)
                node = node->Next();
        }
        EXPECT_EQ(node, last);
        int left = 0;
        while (stack.Pop() != nullptr)
            ++left;
        EXPECT_EQ(left, c.nodes - static_cast<int>(c.taken));
    }
}

// Thieves take halves and push them back while others pop single nodes: no node may be taken by
// two threads at once or get lost.
TEST(AtomicStack, KeepsEveryNodeExactlyOnceWhenHalvesArePoppedConcurrently)
{
    constexpr int kNodes = 64;
    constexpr int kThreads = 6;
    constexpr int kRounds = 5000;
    struct TrackedNode : AtomicNode
    {
        std::atomic<int> holders{0};
    };
    AtomicStack* stack = CreateAtomicStack();
    std::vector<TrackedNode> nodes(kNodes);
    for (TrackedNode& node : nodes)
        stack->Push(&node);
    std::atomic<int> doubleHeld{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                AtomicNode* last = nullptr;
                // Pop does not report a count, so the initial 1 stands for odd threads, while even
                // threads have PopHalf fill it in.
                uint32_t count = 1;
                AtomicNode* first = t % 2 == 0 ? stack->PopHalf(8, last, count) : stack->Pop();
                if (first == nullptr)
                    continue;
                // A single node is both ends of the chain that PushAll gets.
                if (t % 2 != 0)
                    last = first;
                AtomicNode* node = first;
                // The loop is bounded by count, not by a null link: what the last node's link
                // holds is never followed.
                for (uint32_t i = 0; i < count; ++i, node = node->Next())
                {
                    if (static_cast<TrackedNode*>(node)->holders.fetch_add(1) != 0)
                        doubleHeld.fetch_add(1);
                }
                // Marks are cleared in a second walk, so the whole chain is marked at once, and
                // before PushAll, after which other threads may take the nodes.
                node = first;
                for (uint32_t i = 0; i < count; ++i, node = node->Next())
                    static_cast<TrackedNode*>(node)->holders.fetch_sub(1);
                stack->PushAll(first, last);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(doubleHeld.load(), 0);
    std::vector<bool> seen(kNodes, false);
    int count = 0;
    while (AtomicNode* node = stack->Pop())
    {
        const size_t index = static_cast<TrackedNode*>(node) - nodes.data();
        ASSERT_LT(index, static_cast<size_t>(kNodes));
        EXPECT_FALSE(seen[index]) << "node " << index << " is on the stack twice";
        seen[index] = true;
        // Counting inside the assert bounds the loop should the links form a cycle.
        ASSERT_LE(++count, kNodes);
    }
    EXPECT_EQ(count, kNodes);
    DestroyAtomicStack(stack);
}
