/*
 * Exercises an allocator that hands out heap blocks and answers for any address whether it is one
 * of its live blocks. The tests build allocators of their own, take and release blocks through
 * them, and compare Contains with what is live at that moment. The ownership record is put under
 * strain by reuse of released addresses, by a second allocator sharing the record, by
 * reallocation, by moves between the small block heap and the system heap, and by eight threads
 * releasing each other's blocks.
 */
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

TEST(IphoneNewLabelAllocator, OwnsOnlyItsLiveBlocksWhenAskedAboutAnyPointer)
{
    IphoneNewLabelAllocator allocator;
    char* ptr = static_cast<char*>(allocator.Allocate(64, 16));
    ASSERT_NE(ptr, nullptr);
    int onStack = 0;
    // Taken straight from malloc, so it is a valid heap block with a plausible address; only a
    // record of what was handed out can tell it from the allocator's own.
    void* foreign = malloc(64);
    struct Case
    {
        const char* what;
        const void* ptr;
        bool expected;
    };
    const Case cases[] = {
        {"its block", ptr, true},
        {"a stack address", &onStack, false},
        {"a block of the system heap it did not hand out", foreign, false},
        {"one byte into its block", ptr + 1, false},
        {"null", nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(allocator.Contains(c.ptr), c.expected);
    }
    allocator.Deallocate(ptr);
    // Only the address is asked about after the release; the memory behind it is not touched.
    EXPECT_FALSE(allocator.Contains(ptr));
    free(foreign);
}

// Blocks 0, 2, 4 and 6 are released and taken again in three rounds while 1, 3, 5 and 7 stay live.
// A release that cleared a neighbour's mark, or a reuse that failed to set its own again, would
// show in the same round.
TEST(IphoneNewLabelAllocator, OwnsABlockAgainOnlyWhileItIsHandedOutAgainAndKeepsItsNeighbours)
{
    IphoneNewLabelAllocator allocator;
    // Small blocks of one size: neighbours share the record's words, and a released one is kept for
    // this thread and handed out again.
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i)
        blocks.push_back(allocator.Allocate(24, 16));
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (size_t i = 0; i < blocks.size(); i += 2)
        {
            ASSERT_TRUE(allocator.TryDeallocate(blocks[i]));
            EXPECT_FALSE(allocator.Contains(blocks[i]));
            // The second attempt has to report false and change nothing, or one block could be
            // handed to two callers later.
            EXPECT_FALSE(allocator.TryDeallocate(blocks[i])) << "a released block is no longer its own";
        }
        for (size_t i = 1; i < blocks.size(); i += 2)
            EXPECT_TRUE(allocator.Contains(blocks[i])) << "neighbour " << i;
        for (size_t i = 0; i < blocks.size(); i += 2)
        {
            blocks[i] = allocator.Allocate(24, 16);
            ASSERT_NE(blocks[i], nullptr);
        }
        for (void* block : blocks)
            EXPECT_TRUE(allocator.Contains(block));
    }
    // All blocks are released before the first is checked, with no allocation in between that
    // could make one of the addresses owned again.
    for (void* block : blocks)
        EXPECT_TRUE(allocator.TryDeallocate(block));
    for (void* block : blocks)
        EXPECT_FALSE(allocator.Contains(block));
    allocator.ThreadCleanup();
}

// The memory manager's NewDelete allocator goes at shutdown; plain heap objects a library frees
// later must still reach the system heap (the leak check reports them otherwise).
TEST(IphoneNewLabelAllocator, ReleasesTheBlocksOfAnAllocatorSharingItsRecordWhenThatOneIsGone)
{
    IphoneNewLabelAllocator keeper("TEST keeper");
    void* late = nullptr;
    {
        // The second argument joins this allocator to the keeper's record. The inner scope
        // destroys the sharer first, while the keeper and the record live on.
        IphoneNewLabelAllocator sharer("TEST sharer", &keeper);
        late = sharer.Allocate(40, 16);
        ASSERT_NE(late, nullptr);
        // The block goes the other way from the late one: allocated by the keeper and released by
        // the sharer, so both directions are covered.
        void* early = keeper.Allocate(40, 16);
        EXPECT_TRUE(sharer.Contains(early)) << "the record is one";
        EXPECT_TRUE(sharer.TryDeallocate(early));
        EXPECT_FALSE(keeper.Contains(early));
    }
    EXPECT_TRUE(keeper.Contains(late));
    EXPECT_TRUE(keeper.TryDeallocate(late));
    EXPECT_FALSE(keeper.Contains(late));
}

TEST(IphoneNewLabelAllocator, HonoursAlignmentAndKeepsNoStatisticsWhenAllocating)
{
    IphoneNewLabelAllocator allocator("TEST new_delete");
    EXPECT_STREQ(allocator.GetName(), "TEST new_delete");
    const size_t alignments[] = {1, 8, 16, 64, 4096};
    for (size_t alignment : alignments)
    {
        SCOPED_TRACE(testing::Message() << "alignment=" << alignment);
        void* ptr = allocator.Allocate(100, alignment);
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % alignment, 0u);
        // Only a lower bound can be demanded, because the heap may round the 100 bytes up.
        EXPECT_GE(allocator.GetPtrSize(ptr), 100u);
        // The block is still live here, so zero means that nothing is counted, not that the counts
        // have returned to zero.
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
        allocator.Deallocate(ptr);
    }
}

TEST(IphoneNewLabelAllocator, KeepsDataAndOwnershipWhenReallocating)
{
    struct Case
    {
        size_t fromSize, toSize, alignment;
    };
    const Case cases[] = {
        {32, 4096, 8}, // realloc
        {4096, 32, 8},
        {100, 300, 64}, // a fresh aligned block
        {300, 100, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fromSize << " -> " << c.toSize << " @" << c.alignment);
        IphoneNewLabelAllocator allocator;
        unsigned char* ptr = static_cast<unsigned char*>(allocator.Allocate(c.fromSize, c.alignment));
        ASSERT_NE(ptr, nullptr);
        for (size_t i = 0; i < c.fromSize; ++i)
            ptr[i] = static_cast<unsigned char>(i);
        unsigned char* moved = static_cast<unsigned char*>(allocator.Reallocate(ptr, c.toSize, c.alignment));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % c.alignment, 0u);
        // Only the shorter of the two lengths can have survived: for 4096 to 32 that is 32 bytes,
        // for 100 to 300 it is 100.
        for (size_t i = 0; i < std::min(c.fromSize, c.toSize); ++i)
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i)) << i;
        EXPECT_TRUE(allocator.Contains(moved));
        // A block may be resized in place. Then the old and new addresses are the same and still
        // owned, so the old one must be gone only if the address changed.
        if (moved != ptr)
        {
            EXPECT_FALSE(allocator.Contains(ptr));
        }
        allocator.Deallocate(moved);
    }
}

TEST(IphoneNewLabelAllocator, ReleasesBlockWhenReallocatingToZero)
{
    IphoneNewLabelAllocator allocator;
    void* ptr = allocator.Allocate(32, 8);
    ASSERT_NE(ptr, nullptr);
    // Size 0 acts as a release, so the pointer must not be passed to Deallocate afterwards. The
    // null block further down is the opposite end: it acts as a plain allocation.
    EXPECT_EQ(allocator.Reallocate(ptr, 0, 8), nullptr);
    EXPECT_FALSE(allocator.Contains(ptr));

    void* fresh = allocator.Reallocate(nullptr, 16, 8);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(allocator.Contains(fresh));
    allocator.Deallocate(fresh);
}

TEST(IphoneNewLabelAllocator, OwnsOnlyHandedOutBlocksWhenThreadsFreeEachOthersBlocks)
{
    // Each thread churns blocks and hands every eighth to its neighbour to release; a reused
    // block must be owned again and a released one not, whichever thread's cache it went to.
    constexpr int kThreads = 8;
    constexpr int kLive = 32;
    constexpr int kSteps = 10000;
    IphoneNewLabelAllocator allocator("TEST new_delete");
    // One slot per thread. A block is put in and taken out by exchange, so each pointer has a
    // single holder, who must release it.
    std::atomic<void*> mailboxes[kThreads] = {};
    std::atomic<int> failures{0};
    // Both outer vectors get their full size before a thread starts, and thread t touches only its
    // own element, so no lock is needed. The main thread reads them after the joins.
    std::vector<std::vector<void*>> live(kThreads), released(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 random(11u + static_cast<uint32_t>(t));
                std::uniform_int_distribution<size_t> size(1, 3000);
                auto release = [&](void* block)
                {
                    failures += allocator.Contains(block) ? 0 : 1;
                    released[t].push_back(block);
                    allocator.Deallocate(block);
                };
                for (int i = 0; i < kLive; ++i)
                    live[t].push_back(allocator.Allocate(size(random), 16));
                for (int step = 0; step < kSteps; ++step)
                {
                    // A reference into the live list: the allocation below overwrites the pointer
                    // just given away, so the list holds 32 live blocks again after each step.
                    void*& block = live[t][random() % kLive];
                    // Inside the block (every block is 16-aligned, so this is no block's start;
                    // 16 bytes on could be, where the heap packs small blocks tightly).
                    failures += allocator.Contains(static_cast<char*>(block) + 8) ? 1 : 0;
                    if (step % 8 == 0)
                    {
                        // The neighbour may not have emptied its slot yet. The exchange then
                        // returns the earlier block, which this thread releases so that it is not
                        // lost.
                        if (void* previous = mailboxes[(t + 1) % kThreads].exchange(block))
                            release(previous);
                    }
                    else
                    {
                        release(block);
                    }
                    block = allocator.Allocate(size(random), 16);
                    failures += reinterpret_cast<uintptr_t>(block) % 16 == 0 ? 0 : 1;
                    if (void* received = mailboxes[t].exchange(nullptr))
                        release(received);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);

    // A neighbour can finish before the last block is posted to it, so up to 8 mailbox blocks may
    // remain beside the 8 * 32 = 256 in the lists.
    std::vector<void*> stillLive;
    for (const std::vector<void*>& blocks : live)
        stillLive.insert(stillLive.end(), blocks.begin(), blocks.end());
    for (std::atomic<void*>& mailbox : mailboxes)
    {
        if (void* block = mailbox.load())
            stillLive.push_back(block);
    }
    std::sort(stillLive.begin(), stillLive.end());
    for (void* block : stillLive)
        ASSERT_TRUE(allocator.Contains(block));
    for (const std::vector<void*>& blocks : released)
    {
        for (void* block : blocks)
        {
            // A released address may have been handed out again since, so only addresses that are
            // not live now have to be without an owner.
            if (!std::binary_search(stillLive.begin(), stillLive.end(), block))
            {
                ASSERT_FALSE(allocator.Contains(block));
            }
        }
    }
    for (void* block : stillLive)
        allocator.Deallocate(block);
}

// Small blocks come from the heap of small blocks (where the build lets the allocators use it), the
// rest from the system heap; a block moved across the boundary keeps its data and leaves no owner
// behind.
TEST(IphoneNewLabelAllocator, ServesSmallBlocksFromItsHeapAndMovesThemAcrossWhenReallocated)
{
    struct Case
    {
        size_t size, alignment;
        bool small;
    };
    const Case cases[] = {
        {16, 16, true},
        {SmallBlockHeap::kMaxBlockSize, 8, true},
        {SmallBlockHeap::kMaxBlockSize + 1, 16, false},
        {64, 64, false},
    };
    IphoneNewLabelAllocator allocator("TEST new_delete");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " @" << c.alignment);
        unsigned char* ptr = static_cast<unsigned char*>(allocator.Allocate(c.size, c.alignment));
        ASSERT_NE(ptr, nullptr);
        // Where the build keeps allocators off the small block heap, no block may lie in its
        // range, whatever the size. The last case is refused for its alignment of 64.
        EXPECT_EQ(allocator.GetSmallBlocks().IsInRange(ptr), c.small && SmallBlockHeap::kUsedByAllocators);
        for (size_t i = 0; i < c.size; ++i)
            ptr[i] = static_cast<unsigned char>(i * 7);
        // Across the boundary and back.
        const size_t otherSize = c.small ? SmallBlockHeap::kMaxBlockSize * 2 : 24;
        // Small blocks grow to twice the limit and the others shrink to 24 bytes. The alignment is
        // passed on unchanged, so the last case must still come out 64-aligned.
        unsigned char* moved = static_cast<unsigned char*>(allocator.Reallocate(ptr, otherSize, c.alignment));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % c.alignment, 0u);
        for (size_t i = 0; i < std::min(c.size, otherSize); ++i)
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 7)) << i;
        EXPECT_TRUE(allocator.Contains(moved));
        if (moved != ptr)
        {
            EXPECT_FALSE(allocator.Contains(ptr));
        }
        EXPECT_TRUE(allocator.TryDeallocate(moved));
        EXPECT_FALSE(allocator.Contains(moved));
    }
    // Blocks that left the small heap and blocks that entered it have all been released, so a move
    // that forgot to count one side would leave a remainder here.
    EXPECT_EQ(allocator.GetSmallBlocks().GetLiveBytes(), 0u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u) << "it keeps no statistics";
    allocator.ThreadCleanup();
}
