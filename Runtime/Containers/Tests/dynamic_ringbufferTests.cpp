/*
 * Drives the queue both by single values and by runs of slots that are reserved and then
 * committed. All tests but the last play producer and consumer in turn on one thread, so exact
 * capacities and grants can be checked. The last runs the two sides at once and checks that values
 * arrive in order while blocks are linked and freed.
 */
#include "Runtime/Containers/dynamic_ringbuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace dynamic_ringbufferTestsLocal
{
// Copies each value before popping it, because the pop hands the slot back to the producer. A
// used-up block is freed by the front() call that finds it empty and a next one linked.
std::vector<int32_t> Drain(dynamic_ringbuffer<int32_t>& queue)
{
    std::vector<int32_t> out;
    while (int32_t* value = queue.front())
    {
        out.push_back(*value);
        queue.pop_front();
    }
    return out;
}
} // namespace dynamic_ringbufferTestsLocal

using namespace dynamic_ringbufferTestsLocal;

TEST(dynamic_ringbuffer, GrowsByDoublingBlocksAndLosesNothingWhenProducerRunsAhead)
{
    dynamic_ringbuffer<int32_t> queue(kMemSerialization, 1024);
    for (int32_t i = 0; i < 5000; ++i)
        ASSERT_TRUE(queue.push_back(i));
    // The first two blocks hold 3072 values, fewer than 5000, so a third of 4096 is linked.
    EXPECT_EQ(queue.capacity(), 1024u + 2048u + 4096u);

    const std::vector<int32_t> out = Drain(queue);
    ASSERT_EQ(out.size(), 5000u);
    for (int32_t i = 0; i < 5000; ++i)
        ASSERT_EQ(out[i], i);
    // Emptied blocks are freed by the consumer; the producer's block stays.
    EXPECT_EQ(queue.capacity(), 4096u);
}

TEST(dynamic_ringbuffer, ReusesItsBlockWhenConsumerKeepsUp)
{
    // Three values per round never fill the four slots. In the second round the write count starts
    // at 3, so the values go to slots 3, 0 and 1 and the block wraps instead of growing.
    dynamic_ringbuffer<int32_t> queue(kMemSerialization, 4);
    for (int32_t round = 0; round < 10; ++round)
    {
        for (int32_t i = 0; i < 3; ++i)
            ASSERT_TRUE(queue.push_back(round * 3 + i));
        const std::vector<int32_t> out = Drain(queue);
        ASSERT_EQ(out, (std::vector<int32_t>{round * 3, round * 3 + 1, round * 3 + 2}));
    }
    EXPECT_EQ(queue.capacity(), 4u);
}

TEST(dynamic_ringbuffer, DropsPushesBeyondTheMaximumCapacity)
{
    struct Case
    {
        uint64_t maximum;
        int32_t pushes;
        int32_t kept;
    };
    // With a maximum of 6 the first block takes 2 and the second min(4, 6 - 2) = 4, so the seventh
    // push finds no room. A maximum of 0 allows no block at all.
    const Case cases[] = {{6, 5, 5}, {6, 6, 6}, {6, 7, 6}, {0, 1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "maximum=" << c.maximum << " pushes=" << c.pushes);
        dynamic_ringbuffer<int32_t> queue(kMemSerialization, 2, c.maximum);
        int32_t accepted = 0;
        for (int32_t i = 0; i < c.pushes; ++i)
            accepted += queue.push_back(i) ? 1 : 0;
        EXPECT_EQ(accepted, c.kept);
        EXPECT_LE(queue.capacity(), c.maximum);
        EXPECT_EQ(Drain(queue).size(), static_cast<size_t>(c.kept));
    }
}

TEST(dynamic_ringbuffer, WritePtrGrantsOnlyTheRunUpToTheBlockEnd)
{
    dynamic_ringbuffer<int32_t> queue(kMemSerialization, 8);
    for (int32_t i = 0; i < 6; ++i)
        queue.push_back(i);
    // Brings the read count up to the write count of 6, so the block is empty but its next slot is
    // 6.
    for (int32_t i = 0; i < 6; ++i)
        queue.pop_front();
    size_t granted = 0;
    int32_t* slot = queue.write_ptr(5, &granted);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(granted, 2u); // slots 6 and 7; the wrap comes with the next reservation
    slot[0] = 60;
    slot[1] = 70;
    // The consumer sees the two values only from here on; reserving slots does not publish them.
    queue.write_commit(2);
    // The write count is 8 and the read count 6, so writing resumes at slot 0 with 8 + 6 - 8 = 6
    // slots free, enough for all 5.
    slot = queue.write_ptr(5, &granted);
    EXPECT_EQ(granted, 5u);
    for (size_t i = 0; i < granted; ++i)
        slot[i] = 80 + static_cast<int32_t>(i);
    queue.write_commit(granted);
    EXPECT_EQ(Drain(queue), (std::vector<int32_t>{60, 70, 80, 81, 82, 83, 84}));
}

TEST(dynamic_ringbuffer, StartsAgainAfterRelease)
{
    dynamic_ringbuffer<int32_t> queue(kMemSerialization, 4);
    // Nine values need two blocks, 4 + 8 slots, so release has a chain to free and not just one
    // block.
    for (int32_t i = 0; i < 9; ++i)
        queue.push_back(i);
    queue.release();
    EXPECT_EQ(queue.capacity(), 0u);
    EXPECT_TRUE(queue.empty());
    queue.push_back(42);
    EXPECT_EQ(Drain(queue), (std::vector<int32_t>{42}));
}

TEST(dynamic_ringbuffer, DeliversEveryValueInOrderWhenProducerAndConsumerRunTogether)
{
    constexpr int32_t kCount = 200000;
    // A small first block makes the producer link new ones while the consumer is reading. The
    // default maximum is far above the number of values, so no push is refused.
    dynamic_ringbuffer<int32_t> queue(kMemSerialization, 16);
    std::thread producer([&] {
        for (int32_t i = 0; i < kCount; ++i)
            queue.push_back(i);
    });
    int32_t expected = 0;
    bool inOrder = true;
    while (expected < kCount)
    {
        size_t available = 0;
        int32_t* run = queue.read_ptr(&available);
        for (size_t i = 0; i < available; ++i)
            inOrder = inOrder && run[i] == expected++;
        // The run is committed only after it has been checked, since the producer may overwrite
        // the slots from then on. A count of 0 must not be committed: before the first push there
        // is no block to commit to.
        if (available != 0)
            queue.read_commit(available);
        else
            std::this_thread::yield();
    }
    // The producer uses the queue by reference, so it has to finish before the queue is destroyed.
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(queue.empty());
}
