/*
 * Exercises a pool that carves fixed-size blocks out of larger bubbles, and a process-wide list of
 * registered pools. The pool tests judge behaviour by bubble and free-block counts, by the
 * addresses handed out, and by recorders of allocations and log entries that must exist before the
 * action they watch. Addresses within one new bubble are predictable, so several tests compare
 * pointers directly. The list tests share a fixture whose set-up registers and initialises the
 * list before any pool is added to it.
 */
#include "Runtime/Utilities/MemoryPool.h"

#include "Runtime/Core/Tests/AllocationRecorder.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#if defined(QUARN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace MemoryPoolTestsLocal
{
using Kind = RecordedAllocation::Kind;

// The result keeps hand-out order, so index i is the i-th block the pool gave. The vector does not
// own the blocks: they stay in use until a test returns them or the pool releases its bubbles. A
// refused allocation would be stored as null.
std::vector<char*> AllocateN(MemoryPool& pool, size_t count)
{
    std::vector<char*> blocks;
    for (size_t i = 0; i < count; ++i)
        blocks.push_back(static_cast<char*>(pool.Allocate()));
    return blocks;
}
} // namespace MemoryPoolTestsLocal

TEST(MemoryPool, RoundsBlockAndBubbleSizesWhenConstructed)
{
    struct Case
    {
        uint32_t blockSize, bubbleSize;
        uint32_t expectedBlock, expectedBubble, expectedPerBubble;
    };
    // Bubble sizes come out as multiples of 4096, rounded up: 4097 becomes 8192, and 8192 / 24
    // gives 341 blocks filling 8184 bytes, which leaves 8 over. A requested bubble size of 0 still
    // gives one step of 4096.
    const Case cases[] = {
        {4, 5000, 8, 8192, 1024},    // blocks hold at least the free-list link
        {8, 4096, 8, 4096, 512},     // exact multiple stays
        {24, 4097, 24, 8192, 341},   // rounded down: the tail of the bubble is unused
        {5000, 4096, 5000, 8192, 1}, // a bubble holds at least one block
        {64, 0, 64, 4096, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "block " << c.blockSize << " bubble " << c.bubbleSize);
        // Created before the pool, so an allocation made by the constructor would be recorded too.
        AllocationRecorder recorder;
        MemoryPool pool(kMemTest, "test", c.blockSize, c.bubbleSize);
        EXPECT_EQ(pool.GetBlockSize(), c.expectedBlock);
        EXPECT_EQ(pool.GetBubbleSize(), c.expectedBubble);
        EXPECT_EQ(pool.GetBlocksPerBubble(), c.expectedPerBubble);
        EXPECT_TRUE(recorder.Records().empty()); // nothing until the first Allocate
    }
}

TEST(MemoryPool, HandsOutNewBubbleInAscendingAddressOrder)
{
    MemoryPool pool(kMemTest, "ordered", 24, 4096);
    // Takes exactly one bubble's worth, 4096 / 24 = 170 blocks. That empties the free list without
    // forcing a second bubble, whose addresses need not follow on from the first.
    const std::vector<char*> blocks = MemoryPoolTestsLocal::AllocateN(pool, pool.GetBlocksPerBubble());
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    for (size_t i = 1; i < blocks.size(); ++i)
        ASSERT_EQ(blocks[i], blocks[i - 1] + 24) << "block " << i;
    EXPECT_EQ(pool.CountFreeBlocks(), 0u);
}

TEST(MemoryPool, AddsBubbleUnderLabelAndAlignmentWhenFreeListIsEmpty)
{
    // Outlives the pool in the inner scope, so the checks after that scope also see what the
    // destructor gave back.
    AllocationRecorder recorder;
    {
        MemoryPool pool(kMemRenderer, "grow", 32, 4096, 64);
        // 4096 / 32 = 128 blocks fit a bubble; block 129 opens the second one and leaves 127 of
        // its blocks free.
        const std::vector<char*> blocks = MemoryPoolTestsLocal::AllocateN(pool, 128 + 1); // one past a bubble
        EXPECT_EQ(pool.GetBubbleCount(), 2u);
        // A set drops duplicates, so equal sizes mean that no block was handed out twice.
        std::set<char*> distinct(blocks.begin(), blocks.end());
        EXPECT_EQ(distinct.size(), blocks.size());
        EXPECT_EQ(pool.CountFreeBlocks(), 127u);
        size_t bubbles = 0;
        for (const RecordedAllocation& record : recorder.Records())
        {
            // The pool's list of bubbles is recorded as well; the size of 4096 picks out the
            // bubbles.
            if (record.kind != MemoryPoolTestsLocal::Kind::Allocate || record.size != 4096)
                continue;
            ++bubbles;
            EXPECT_EQ(record.label, kMemRenderer);
            EXPECT_EQ(record.alignment, 64u);
            EXPECT_STREQ(record.file, "Runtime/Utilities/MemoryPool");
            // File and line are compared as exact literals, so an allocation reported under
            // another location fails even when the memory itself is right.
            EXPECT_EQ(record.line, 101);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(record.block) % 64, 0u);
        }
        EXPECT_EQ(bubbles, 2u);
    }
    EXPECT_EQ(recorder.LiveBlocks(), 0u); // the destructor returned both bubbles and the list
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

TEST(MemoryPool, ReusesLastFreedBlockFirstWhenBlocksAreReturned)
{
    MemoryPool pool(kMemTest, "reuse", 16, 4096);
    std::vector<char*> blocks = MemoryPoolTestsLocal::AllocateN(pool, 10);
    pool.Deallocate(blocks[3]);
    pool.Deallocate(blocks[7]);
    pool.Deallocate(nullptr); // ignored
    // Block 3 was freed first and block 7 after it, so the free list now starts 7, 3 and then goes
    // on with block 10, which was never handed out.
    EXPECT_EQ(pool.Allocate(), blocks[7]);
    EXPECT_EQ(pool.Allocate(), blocks[3]);
    EXPECT_EQ(pool.Allocate(), blocks[9] + 16); // then the bubble's untouched blocks
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
}

// Blocks in use keep what their owners wrote while other blocks come and go around them.
TEST(MemoryPool, KeepsContentsOfLiveBlocksWhenNeighboursAreRecycled)
{
    MemoryPool pool(kMemTest, "contents", 12, 4096); // blocks not pointer-aligned
    // 4096 / 12 = 341 blocks fit a bubble, so 600 blocks spread over two of them.
    std::vector<char*> blocks = MemoryPoolTestsLocal::AllocateN(pool, 600);
    // The mask keeps each pattern within 0 to 127, so it can't equal the 0xFF written later and
    // compares the same whether char is signed or not.
    for (size_t i = 0; i < blocks.size(); ++i)
        memset(blocks[i], static_cast<int>(i & 0x7F), 12);
    // Leaves the odd blocks live beside freed ones. A free-list link written past the 12 bytes of
    // a freed block would damage a neighbour's pattern.
    for (size_t i = 0; i < blocks.size(); i += 2)
        pool.Deallocate(blocks[i]);
    // The 300 freed blocks come back last freed first, so blocks[0] now holds the address that
    // blocks[598] had. The odd entries are not touched.
    for (size_t i = 0; i < blocks.size(); i += 2)
        blocks[i] = static_cast<char*>(pool.Allocate());
    for (size_t i = 0; i < blocks.size(); i += 2)
        memset(blocks[i], 0xFF, 12);
    for (size_t i = 1; i < blocks.size(); i += 2)
        for (int b = 0; b < 12; ++b)
            ASSERT_EQ(blocks[i][b], static_cast<char>(i & 0x7F)) << "block " << i;
}

TEST(MemoryPool, ReturnsNullAndReportsWhenRequestExceedsBlockSize)
{
    MemoryPool pool(kMemTest, "limits", 32, 4096);
    void* first = pool.Allocate(32); // at the block size
    ASSERT_NE(first, nullptr);
    // One of 128 blocks is in use here; the refused request below must leave this count as it is.
    const size_t freeBefore = pool.CountFreeBlocks();
    LogCapture capture;
    EXPECT_EQ(pool.Allocate(33), nullptr);
    const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].message.c_str(), "requested larger amount than block size! requested: 33, blocksize: 32");
    EXPECT_STREQ(entries[0].file.c_str(), "Runtime/Utilities/MemoryPool");
    EXPECT_EQ(entries[0].line, 148);
    EXPECT_EQ(entries[0].type, LogType::Error);
    EXPECT_EQ(pool.CountFreeBlocks(), freeBefore);               // the free list is untouched
    // A request for one byte still takes a whole block, so its address is a full 32 bytes after
    // the first.
    EXPECT_EQ(pool.Allocate(1), static_cast<char*>(first) + 32); // below the block size is fine
}

TEST(MemoryPool, ReturnsNullWithoutNewBubbleWhenGrowthIsOff)
{
    // Only 4096 / 2048 = 2 blocks fit, so a and b use up the bubble and the next request depends
    // on growth.
    MemoryPool pool(kMemTest, "fixed", 2048, 4096);
    EXPECT_TRUE(pool.GetAllowGrowth());
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.SetAllowGrowth(false);
    LogCapture capture;
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    // Unlike an oversized request, this refusal logs nothing: null is the only sign the caller
    // gets.
    EXPECT_TRUE(capture.GetEntries().empty());
    pool.Deallocate(a); // a returned block can still be handed out
    EXPECT_EQ(pool.Allocate(), a);
    pool.SetAllowGrowth(true);
    // Block a is in use again, so the bubble is full and this request needs a second one.
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
    (void)b;
}

TEST(MemoryPool, ReleasesEveryBubbleAndGrowsAgainWhenDeallocatedAll)
{
    AllocationRecorder recorder;
    MemoryPool pool(kMemTest, "reset", 64, 4096);
    // 64 blocks fit a bubble: three hold 192, so 200 need a fourth. The returned pointers are
    // dropped, since DeallocateAll invalidates them anyway.
    MemoryPoolTestsLocal::AllocateN(pool, 200); // four bubbles
    EXPECT_EQ(pool.GetBubbleCount(), 4u);
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    EXPECT_EQ(pool.CountFreeBlocks(), 0u);
    // Checked while the pool is still alive, so DeallocateAll itself must have released the
    // memory, not the destructor.
    EXPECT_EQ(recorder.LiveBlocks(), 0u); // bubbles and the bubble list
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    EXPECT_EQ(pool.CountFreeBlocks(), 63u);
}

#if defined(QUARN_ADDRESS_SANITIZER)
TEST(MemoryPool, PoisonsBlocksOnFreeListWhenSanitized)
{
    MemoryPool pool(kMemTest, "poison", 32, 4096);
    char* block = static_cast<char*>(pool.Allocate());
    char* next = block + 32;
    // The call returns the first poisoned address in the range or null, so false means that all 32
    // bytes are usable.
    EXPECT_FALSE(__asan_region_is_poisoned(block, 32));
    EXPECT_TRUE(__asan_address_is_poisoned(next)); // still on the free list
    pool.Deallocate(block);
    EXPECT_TRUE(__asan_address_is_poisoned(block + 16));
    EXPECT_EQ(pool.Allocate(), block);
    EXPECT_FALSE(__asan_region_is_poisoned(block, 32));
}
#endif

class MemoryPoolList : public testing::Test
{
protected:
    // The shared test main's start-up pass ran before this list was registered.
    static void SetUpTestSuite()
    {
        // Registration has to come before the initialisation pass, which would otherwise not reach
        // the list.
        RegisterMemoryPoolList();
        InitCleanupRegistry::ExecuteInitializations();
    }
};

TEST_F(MemoryPoolList, RecordsPoolUntilItIsDestroyed)
{
    // Raw storage lets the test run the destructor by hand and still have an address to ask about
    // afterwards.
    alignas(MemoryPool) unsigned char storage[sizeof(MemoryPool)];
    MemoryPool* pool = new (storage) MemoryPool(kMemTest, "listed", 16, 4096);
    EXPECT_FALSE(IsMemoryPoolRegistered(*pool));
    // Construction alone does not list a pool; this explicit call does. No matching removal call
    // follows, because the destructor takes the pool off the list.
    RegisterMemoryPool(*pool);
    EXPECT_TRUE(IsMemoryPoolRegistered(*pool));
    pool->~MemoryPool();
    EXPECT_FALSE(IsMemoryPoolRegistered(*reinterpret_cast<MemoryPool*>(storage)));
}

TEST_F(MemoryPoolList, GrowsListUnderPoolAllocLabelWhenPoolsRegister)
{
    // Other tests may have left the list room to spare: register until it has to grow.
    std::vector<std::unique_ptr<MemoryPool>> pools;
    pools.reserve(1 << 20);
    AllocationRecorder recorder;
    while (pools.size() < (1 << 20))
    {
        pools.push_back(std::make_unique<MemoryPool>(kMemTest, "many", 16, 4096));
        recorder.ClearRecords(); // the pool object itself
        // The records were cleared just before, so anything recorded now comes from this
        // registration, and the first record means that the list had to grow.
        RegisterMemoryPool(*pools.back());
        if (!recorder.Records().empty())
            break;
    }
    ASSERT_FALSE(recorder.Records().empty());
    for (const RecordedAllocation& record : recorder.Records())
        EXPECT_EQ(record.label, kMemPoolAlloc);
}

TEST_F(MemoryPoolList, KeepsEveryPoolWhenThreadsRegisterAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kPoolsPerThread = 100;
    std::vector<std::unique_ptr<MemoryPool>> pools;
    // All pools exist before the threads start, so the threads only read this vector and compete
    // solely in the registration.
    for (int i = 0; i < kThreads * kPoolsPerThread; ++i)
        pools.push_back(std::make_unique<MemoryPool>(kMemTest, "threaded", 16, 4096));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&pools, t]
            {
                // Each thread has its own slice: thread 2 registers pools 200 to 299.
                for (int i = 0; i < kPoolsPerThread; ++i)
                    RegisterMemoryPool(*pools[t * kPoolsPerThread + i]);
            });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < pools.size(); ++i)
        EXPECT_TRUE(IsMemoryPoolRegistered(*pools[i])) << "pool " << i;
}
