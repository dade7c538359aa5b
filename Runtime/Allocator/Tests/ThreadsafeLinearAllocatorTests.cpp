/*
 * Checks an allocator that carves requests from a table of blocks, counts the live allocations in
 * each block and starts a block over once its count reaches zero. What the blocks cannot take goes
 * to an overflow path. Most tests use a subclass with 4096-byte blocks and move time by calling
 * frame maintenance, which reports allocations kept too long. Log text is compared exactly, so a
 * capture is opened or cleared just before the call under test. Two tests instead go through the
 * allocators that the memory manager binds to the job labels.
 */
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "PlatformDependent/iPhonePlayer/PlatformInfo.h"
#include "Tests/ChildSanitizerFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace ThreadsafeLinearAllocatorTests
{
constexpr int32_t kSmallBlock = 4096;
// Eight blocks are 32768 bytes. The limit applies to size plus alignment plus 15, so a request for
// exactly this many bytes overflows.
constexpr int32_t kMaxAllocation = kSmallBlock * 8;
// These texts are compared in full, so they must change together with the allocator's messages.
const char kLifetimeText[] = "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not "
                             "allowed and likely a leak";
const char kLeakText[] =
    "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance";
const char kHintText[] = "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator.cpp. This "
                         "will output the callstacks of the leaked allocations";
const char kInvalidText[] = "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!";

// Small blocks, so a test reaches block switching, exhaustion and replacement with a few requests.
class SmallTLA : public ThreadsafeLinearAllocator
{
public:
    // A test lowers maxBlocks to reach exhaustion quickly: with two blocks, the seventh 1000-byte
    // request finds no room.
    explicit SmallTLA(int32_t lifetime = 4, bool checkLifetimes = true, int32_t maxBlocks = kDefaultMaxBlockCount)
        : ThreadsafeLinearAllocator("TEST_TLA", kSmallBlock, maxBlocks, lifetime, checkLifetimes)
    {
    }
    // Only requests that reach the overflow path can be made to fail here. Those a block can serve
    // still succeed.
    void* AllocateOverflow(size_t size) override
    {
        return m_FailOverflow ? nullptr : ThreadsafeLinearAllocator::AllocateOverflow(size);
    }
    void FailOverflow(bool fail) { m_FailOverflow = fail; }

private:
    bool m_FailOverflow = false;
};

// Passing false runs an ordinary frame, which ages the live allocations. Passing true is the
// cleanup pass that looks for leaks.
void Advance(ThreadsafeLinearAllocator& allocator, int frames)
{
    for (int i = 0; i < frames; ++i)
        allocator.FrameMaintenance(false);
}

std::string AgeText(int lifetime, int age)
{
    char text[160];
    snprintf(text, sizeof(text),
             "Internal: deleting an allocation that is older than its permitted lifetime of %d frames (age = %d)",
             lifetime, age);
    return text;
}

// Byte i holds seed * 31 + i, cut to eight bits. Seed 5 starts at 155 and wraps to 0 at i = 101.
// The pattern repeats every 256 bytes, and seeds that differ by a multiple of 256 look the same.
void Fill(void* ptr, size_t size, unsigned seed)
{
    for (size_t i = 0; i < size; ++i)
        static_cast<unsigned char*>(ptr)[i] = static_cast<unsigned char>(seed * 31 + i);
}

// The pattern depends only on the offset and the seed, so a smaller size than was filled checks
// just the start of the block.
bool HasFill(const void* ptr, size_t size, unsigned seed)
{
    for (size_t i = 0; i < size; ++i)
    {
        if (static_cast<const unsigned char*>(ptr)[i] != static_cast<unsigned char>(seed * 31 + i))
            return false;
    }
    return true;
}
} // namespace ThreadsafeLinearAllocatorTests

TEST(ThreadsafeLinearAllocator, WarnsOnReleaseOnlyWhenAnAllocationOutlivesItsLifetime)
{
    using namespace ThreadsafeLinearAllocatorTests;
    // With checks on, a release warns when the age is greater than the lifetime, not when it is
    // equal: lifetime 2 is silent after 2 frames and warns after 3.
    struct Case
    {
        int32_t lifetime;
        bool checks;
        int frames;
        bool warns;
    };
    // The last two rows have checks off, so even 20 frames against a lifetime of 15 give no
    // warning.
    const Case cases[] = {{1, true, 0, false},   {1, true, 1, false},   {1, true, 2, true}, {2, true, 2, false},
                          {2, true, 3, true},    {4, true, 4, false},   {4, true, 5, true}, {4, true, 15, true},
                          {15, false, 3, false}, {15, false, 20, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "lifetime " << c.lifetime << " frames " << c.frames);
        SmallTLA allocator(c.lifetime, c.checks);
        void* ptr = allocator.Allocate(64, 16);
        LogCapture capture; // also keeps the frame reports out of the way
        Advance(allocator, c.frames);
        // Drops what frame maintenance logged, so the count below belongs to the release alone.
        capture.Clear();
        allocator.Deallocate(ptr);
        const auto entries = capture.GetEntries();
        // ASSERT stops the test here if the count is wrong, before entries[0] is read.
        ASSERT_EQ(entries.size(), c.warns ? 1u : 0u);
        if (c.warns)
        {
            EXPECT_EQ(std::string(entries[0].message.c_str()), AgeText(c.lifetime, c.frames));
            EXPECT_STREQ(entries[0].file.c_str(), "Runtime/Allocator/ThreadsafeLinearAllocator");
            EXPECT_EQ(entries[0].line, 313);
            EXPECT_EQ(entries[0].mode, kModeWarning);
        }
        // The warning does not block the release: an overdue allocation is still given back.
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    }
}

TEST(ThreadsafeLinearAllocator, ComputesAgeAcrossTheFrameWrapWhenReleasing)
{
    using namespace ThreadsafeLinearAllocatorTests;
    SmallTLA allocator(1);
    LogCapture capture;
    Advance(allocator, 15);
    void* ptr = allocator.Allocate(32, 16); // born at frame 15
    Advance(allocator, 2);
    // Fifteen frames plus two make 17, which falls in slot 1 after the wrap, while the birth slot
    // is 15. A plain subtraction would give -14, but the age must come out as 2.
    ASSERT_EQ(allocator.GetFrameCounter() % ThreadsafeLinearAllocator::kFrameSlots, 1u);
    capture.Clear();
    allocator.Deallocate(ptr);
    ASSERT_EQ(capture.GetEntries().size(), 1u);
    EXPECT_EQ(std::string(capture.GetEntries()[0].message.c_str()), AgeText(1, 2));
}

TEST(ThreadsafeLinearAllocator, WarnsAtFrameMaintenanceOnlyTheFrameAfterTheLifetimeEnds)
{
    using namespace ThreadsafeLinearAllocatorTests;
    struct Case
    {
        int32_t lifetime;
        bool checks;
        // The expected call is always lifetime + 1. For lifetime 2, calls 1 and 2 are silent, call
        // 3 warns, and calls 4 to 10 are silent again although the block is still held.
        int warningCall; // 0: never
    };
    const Case cases[] = {{1, true, 2}, {2, true, 3}, {4, true, 5}, {15, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "lifetime " << c.lifetime);
        SmallTLA allocator(c.lifetime, c.checks);
        void* ptr = allocator.Allocate(64, 16);
        LogCapture capture;
        for (int call = 1; call <= 10; ++call)
        {
            // Clearing before each call ties the entries to that one frame.
            capture.Clear();
            allocator.FrameMaintenance(false);
            const auto entries = capture.GetEntries();
            if (call != c.warningCall)
            {
                EXPECT_TRUE(entries.empty()) << "call " << call;
                continue;
            }
            // The report is a pair in fixed order, the warning first and the debugging hint
            // second.
            ASSERT_EQ(entries.size(), 2u);
            EXPECT_STREQ(entries[0].message.c_str(), kLifetimeText);
            EXPECT_EQ(entries[0].line, 539);
            EXPECT_STREQ(entries[1].message.c_str(), kHintText);
            EXPECT_EQ(entries[1].line, 541);
            for (const CapturedLogEntry& entry : entries)
            {
                EXPECT_EQ(entry.mode, kModeWarningNoStackTrace);
                EXPECT_STREQ(entry.file.c_str(), "Runtime/Allocator/ThreadsafeLinearAllocator");
            }
        }
        // Where checks are on, the block is ten frames old by now, so this release warns as well.
        // The capture is still open and takes that entry unchecked.
        allocator.Deallocate(ptr);
    }
}

TEST(ThreadsafeLinearAllocator, ReportsAndIgnoresWhenPointerIsReleasedTwiceOrForeign)
{
    using namespace ThreadsafeLinearAllocatorTests;
    SmallTLA allocator;
    void* ptr = allocator.Allocate(48, 16);
    // Shares the block with the first allocation. If the second release of that one lowered the
    // count again, the block would look empty while this allocation is still in use.
    void* other = allocator.Allocate(48, 16);
    // The foreign pointer lies 16 bytes into this array, so the bytes just before it are also the
    // test's own and read as zero.
    alignas(16) unsigned char foreign[64] = {};
    LogCapture capture;
    allocator.Deallocate(ptr);
    EXPECT_TRUE(capture.GetEntries().empty());
    for (void* bad : {ptr, static_cast<void*>(foreign + 16)})
    {
        capture.Clear();
        allocator.Deallocate(bad);
        const auto entries = capture.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_STREQ(entries[0].message.c_str(), kInvalidText);
        EXPECT_EQ(entries[0].line, 293);
        EXPECT_EQ(entries[0].mode, kModeError);
    }
    // The block's count was taken once: the other allocation still holds it.
    EXPECT_EQ(allocator.GetBlockLiveCount(0), 1);
    // A valid release must still work after the two rejected ones.
    allocator.Deallocate(other);
    EXPECT_EQ(allocator.GetBlockLiveCount(0), 0);
}

TEST(ThreadsafeLinearAllocator, ReportsRemainingAllocationsOnceWhenCleanupFindsLiveBlocks)
{
    using namespace ThreadsafeLinearAllocatorTests;
    struct Case
    {
        const char* what;
        // Each takes 3000 + 16 + 15 = 3031 bytes, so a second one does not fit in 4096.
        int blockAllocations; // of 3000 bytes: one block holds one
        bool overflowAllocation;
        bool reports;
    };
    // The report covers live blocks only, so a remaining overflow allocation by itself stays
    // silent.
    const Case cases[] = {{"nothing live", 0, false, false},
                          {"one live block", 1, false, true},
                          {"two live blocks", 2, false, true},
                          {"only an overflow block", 0, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SmallTLA allocator;
        std::vector<void*> live;
        for (int i = 0; i < c.blockAllocations; ++i)
            live.push_back(allocator.Allocate(3000, 16));
        if (c.overflowAllocation)
            live.push_back(allocator.Allocate(kMaxAllocation, 16));
        LogCapture capture;
        allocator.FrameMaintenance(true);
        const auto entries = capture.GetEntries();
        // Two live blocks still give one pair of entries, because the report is made per cleanup
        // and not per block.
        ASSERT_EQ(entries.size(), c.reports ? 2u : 0u);
        if (c.reports)
        {
            EXPECT_STREQ(entries[0].message.c_str(), kLeakText);
            EXPECT_EQ(entries[0].line, 555);
            EXPECT_STREQ(entries[1].message.c_str(), kHintText);
            EXPECT_EQ(entries[1].line, 557);
            EXPECT_EQ(entries[0].mode, kModeWarningNoStackTrace);
            EXPECT_EQ(entries[1].mode, kModeWarningNoStackTrace);
        }
        // The cleanup pass only reports. The allocations stay valid and are released here as
        // usual.
        for (void* ptr : live)
            allocator.Deallocate(ptr);
    }
}

TEST(ThreadsafeLinearAllocator, ServesUpToTheMaximumAllocationFromABlockAndOverflowsBeyondIt)
{
    using namespace ThreadsafeLinearAllocatorTests;
    struct Case
    {
        size_t size;
        size_t alignment;
        bool overflows;
    };
    // need = size + alignment + 15 may reach eight blocks; one byte more overflows.
    const Case cases[] = {{kMaxAllocation - 16 - 15, 16, false},
                          {kMaxAllocation - 16 - 15 + 1, 16, true},
                          {kMaxAllocation - 64 - 15, 64, false},
                          {kMaxAllocation - 64 - 15 + 1, 64, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " alignment " << c.alignment);
        SmallTLA allocator;
        void* ptr = allocator.Allocate(c.size, c.alignment);
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % c.alignment, 0u);
        EXPECT_EQ(allocator.GetPtrSize(ptr), c.size);
        EXPECT_EQ(allocator.GetOverflowCount(), c.overflows ? 1 : 0);
        if (!c.overflows)
        {
            EXPECT_TRUE(allocator.Contains(ptr));
            // The first block is too small: a second one sized to the request serves it.
            EXPECT_EQ(allocator.GetBlockCount(), 2);
            // The first block stays in the table beside the new one: 4096 + 32768 = 36864 bytes.
            EXPECT_EQ(allocator.GetReservedMemorySize(), static_cast<size_t>(kSmallBlock + kMaxAllocation));
            EXPECT_EQ(allocator.GetBlockLiveCount(1), 1);
        }
        // Writes the whole requested range, up to its last byte, in both the block and the
        // overflow cases.
        Fill(ptr, c.size, 5);
        allocator.Deallocate(ptr);
        EXPECT_EQ(allocator.GetOverflowCount(), 0);
    }
}

TEST(ThreadsafeLinearAllocator, ReusesEmptiedBlocksWhenAllocationsCycle)
{
    using namespace ThreadsafeLinearAllocatorTests;
    SmallTLA allocator;
    // The first block exists from construction, before any request.
    EXPECT_EQ(allocator.GetBlockCount(), 1);
    EXPECT_EQ(allocator.GetReservedMemorySize(), static_cast<size_t>(kSmallBlock));
    constexpr int kRounds = 5;
    int64_t blockCounts[kRounds] = {};
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::vector<void*> live;
        for (int i = 0; i < 20; ++i)
        {
            live.push_back(allocator.Allocate(1000, 16));
            Fill(live.back(), 1000, static_cast<unsigned>(i));
        }
        // The total includes the header and alignment space, so it is above the 20000 bytes
        // requested.
        EXPECT_GT(allocator.GetAllocatedMemorySize(), 20u * 1000);
        // The checks start only after all twenty blocks are filled, so a block that overlapped an
        // earlier one would have damaged its pattern.
        for (int i = 0; i < 20; ++i)
        {
            EXPECT_TRUE(HasFill(live[i], 1000, static_cast<unsigned>(i)));
            allocator.Deallocate(live[i]);
        }
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
        blockCounts[round] = allocator.GetBlockCount();
    }
    // Twenty requests of 1031 bytes, three to a block.
    EXPECT_EQ(blockCounts[0], 7);
    // The current block is not restarted when it empties, so the next round may take one more block;
    // from then on the emptied blocks serve every round.
    EXPECT_LE(blockCounts[1], blockCounts[0] + 1);
    // Round 1 may still add a block, so the comparison with it starts at round 2.
    for (int round = 2; round < kRounds; ++round)
        EXPECT_EQ(blockCounts[round], blockCounts[1]) << "round " << round;
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
}

TEST(ThreadsafeLinearAllocator, ResumesFromTheBlockThatEmptiesWhenEveryBlockWasExhausted)
{
    using namespace ThreadsafeLinearAllocatorTests;
    SmallTLA allocator(4, true, 2);
    // Three 1000-byte requests (1031 bytes reserved each) fill a 4096-byte block.
    std::vector<void*> first;
    std::vector<void*> second;
    for (int i = 0; i < 3; ++i)
        first.push_back(allocator.Allocate(1000, 16));
    for (int i = 0; i < 3; ++i)
        second.push_back(allocator.Allocate(1000, 16));
    EXPECT_EQ(allocator.GetBlockLiveCount(0), 3);
    EXPECT_EQ(allocator.GetBlockLiveCount(1), 3);
    // Both blocks hold three allocations and the table may not grow, so this request goes to
    // overflow and no block remains current, shown as index -1.
    void* overflow = allocator.Allocate(1000, 16);
    EXPECT_EQ(allocator.GetCurrentBlockIndex(), -1);
    EXPECT_EQ(allocator.GetOverflowCount(), 1);

    for (void* ptr : first)
        allocator.Deallocate(ptr);
    // The release that brings the count of block 0 to zero also makes it current again. Without
    // that, later requests would keep overflowing although a block is free.
    EXPECT_EQ(allocator.GetCurrentBlockIndex(), 0);
    void* again = allocator.Allocate(1000, 16);
    EXPECT_EQ(again, first[0]); // the block starts over
    EXPECT_EQ(allocator.GetBlockLiveCount(0), 1);
    for (void* ptr : second)
        allocator.Deallocate(ptr);
    allocator.Deallocate(again);
    // Overflow allocations are released through the same call as those in blocks.
    allocator.Deallocate(overflow);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
    EXPECT_EQ(allocator.GetBlockCount(), 2);
}

TEST(ThreadsafeLinearAllocator, ReplacesAFreeBlockWithALargerOneWhenTheTableIsFull)
{
    using namespace ThreadsafeLinearAllocatorTests;
    SmallTLA allocator(4, true, 2);
    void* a = allocator.Allocate(3000, 16);
    // At 3031 bytes each, the second request does not fit beside the first and opens block 1.
    void* b = allocator.Allocate(3000, 16);
    ASSERT_EQ(allocator.GetBlockCount(), 2);
    allocator.Deallocate(a); // block 0 is free, block 1 current
    // Block 0 is free but too small, and the table is full, so its memory has to be exchanged for
    // a larger piece under the same index.
    void* big = allocator.Allocate(10000, 16);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
    EXPECT_EQ(allocator.GetCurrentBlockIndex(), 0);
    EXPECT_EQ(allocator.GetBlockCount(), 2);
    // 10031 bytes needed: block 0 now holds three 4096-byte units.
    EXPECT_EQ(allocator.GetReservedMemorySize(), static_cast<size_t>(3 * kSmallBlock + kSmallBlock));
    Fill(big, 10000, 9);
    EXPECT_TRUE(HasFill(big, 10000, 9));
    allocator.Deallocate(big);
    // This allocation sat in block 1 during the exchange and is still released normally.
    allocator.Deallocate(b);
}

TEST(ThreadsafeLinearAllocator, ReallocatesInPlaceWhenLargeEnoughAndKeepsTheOldBlockWhenMovingFails)
{
    using namespace ThreadsafeLinearAllocatorTests;
    SmallTLA allocator;
    void* ptr = allocator.Allocate(200, 16);
    Fill(ptr, 200, 1);
    // A request no larger than the recorded size returns the same pointer.
    EXPECT_EQ(allocator.Reallocate(ptr, 100, 16), ptr);
    EXPECT_EQ(allocator.GetPtrSize(ptr), 200u); // the recorded size stays

    void* grown = allocator.Reallocate(ptr, 500, 16);
    ASSERT_NE(grown, ptr);
    // Only the first 200 bytes were copied from the old block. The rest of the new one has not
    // been written.
    EXPECT_TRUE(HasFill(grown, 200, 1));
    EXPECT_EQ(allocator.GetPtrSize(grown), 500u);
    EXPECT_EQ(allocator.GetBlockLiveCount(0), 1); // the old block was released

    allocator.FailOverflow(true);
    // This size is beyond what a block may serve, so it needs the overflow path, which now fails.
    // The result is null, and the old allocation keeps its contents and its place in the count, so
    // the caller must still release it.
    EXPECT_EQ(allocator.Reallocate(grown, kMaxAllocation, 16), nullptr);
    EXPECT_TRUE(HasFill(grown, 200, 1));
    EXPECT_EQ(allocator.GetBlockLiveCount(0), 1);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
    allocator.Deallocate(grown);
    EXPECT_EQ(allocator.GetBlockLiveCount(0), 0);
}

TEST(ThreadsafeLinearAllocator, KeepsEveryBlockIntactWhenThreadsAllocateConcurrently)
{
    using namespace ThreadsafeLinearAllocatorTests;
    // Few blocks, so the threads keep racing into full blocks, exhaustion, overflow and replacement.
    SmallTLA allocator(4, true, 4);
    LogCapture capture;
    constexpr int kThreads = 8;
    // Each thread writes only its own element and the test reads them after the joins, so no
    // atomic is needed.
    bool intact[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&allocator, &intact, t]
            {
                struct Live
                {
                    unsigned char* ptr;
                    size_t size;
                    unsigned seed;
                };
                Live live[16] = {};
                // Each thread starts from its own fixed value, so its sequence of requests repeats
                // from run to run, while the interleaving of the threads does not.
                unsigned state = 0x9E3779B9u * static_cast<unsigned>(t + 1);
                // A linear congruential generator that relies on unsigned wrap-around. Its low
                // bits repeat after short periods, so the users below shift the lowest eight away.
                auto next = [&state]() { return state = state * 1664525u + 1013904223u; };
                bool ok = true;
                for (int step = 0; step < 4000; ++step)
                {
                    Live& slot = live[(next() >> 8) % 16];
                    // A filled slot is verified and released, an empty one gets a new allocation,
                    // so each thread holds at most sixteen at a time.
                    if (slot.ptr != nullptr)
                    {
                        ok = ok && HasFill(slot.ptr, slot.size, slot.seed);
                        allocator.Deallocate(slot.ptr);
                        slot.ptr = nullptr;
                        continue;
                    }
                    // Mostly small, now and then larger than a block.
                    const unsigned pick = (next() >> 8) % 100;
                    // Small sizes run from 1 to 700. Large ones run from 5000 to 13999 and need at
                    // most 13999 + 64 + 15 = 14078 bytes, which is four units and so still within
                    // the limit for a block.
                    slot.size = pick < 95 ? 1 + (next() >> 8) % 700 : 5000 + (next() >> 8) % 9000;
                    // Gives an alignment of 16, 32 or 64.
                    const size_t alignment = size_t(16) << ((next() >> 8) % 3);
                    slot.seed = next() >> 8;
                    slot.ptr = static_cast<unsigned char*>(allocator.Allocate(slot.size, alignment));
                    ok = ok && slot.ptr != nullptr && reinterpret_cast<uintptr_t>(slot.ptr) % alignment == 0;
                    Fill(slot.ptr, slot.size, slot.seed);
                }
                // Releases what is left, so the counts checked after the joins must all be zero.
                for (Live& slot : live)
                {
                    if (slot.ptr == nullptr)
                        continue;
                    ok = ok && HasFill(slot.ptr, slot.size, slot.seed);
                    allocator.Deallocate(slot.ptr);
                }
                intact[t] = ok;
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(intact[t]) << "thread " << t;
    EXPECT_TRUE(capture.GetEntries().empty()); // no foreign or double releases
    for (int64_t i = 0; i < allocator.GetBlockCount(); ++i)
        EXPECT_EQ(allocator.GetBlockLiveCount(i), 0) << "block " << i;
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    // Replacement exchanges a block under its index, so the table never passes its limit of four.
    EXPECT_LE(allocator.GetBlockCount(), 4);
    // The leak report must stay silent when nothing is live.
    allocator.FrameMaintenance(true);
    EXPECT_TRUE(capture.GetEntries().empty());
}

TEST(ThreadsafeLinearAllocator, ServesEachJobLabelWithItsLifetimeWhenBoundByTheManager)
{
    MemoryManager& manager = GetMemoryManager();
    // The expected block size depends on the device: 256 KB below 2048 MB of memory, otherwise 1
    // MB.
    const int32_t blockSize = GetPhysicalMemoryMB() < 2048 ? 262144 : 1048576;
    struct Case
    {
        MemLabelId label;
        const char* allocator;
        int32_t lifetime;
    };
    // Six labels share four allocators: two labels use the four-frame one and two use the async
    // one.
    const Case cases[] = {
        {kMemTempJob1Frame, "ALLOC_TEMP_JOB_1_FRAME", 1},  {kMemTempJob2Frame, "ALLOC_TEMP_JOB_2_FRAMES", 2},
        {kMemTempJob4Frame, "ALLOC_TEMP_JOB_4_FRAMES", 4}, {kMemTempJobAlloc, "ALLOC_TEMP_JOB_4_FRAMES", 4},
        {kMemTempJobAsync, "ALLOC_TEMP_JOB_ASYNC", 15},    {kMemTempBackgroundJobAlloc, "ALLOC_TEMP_JOB_ASYNC", 15}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.allocator);
        auto* allocator = static_cast<ThreadsafeLinearAllocator*>(manager.GetAllocator(c.label));
        EXPECT_STREQ(allocator->GetName(), c.allocator);
        EXPECT_EQ(allocator->GetLifetime(), c.lifetime);
        EXPECT_EQ(allocator->GetBlockSize(), blockSize);
        void* ptr = AllocateWithLabel(100, c.label, 16, __FILE__, __LINE__);
        // Shows that the labelled request was served from this allocator's blocks and did not
        // overflow.
        EXPECT_TRUE(allocator->Contains(ptr));
        EXPECT_EQ(allocator->GetPtrSize(ptr), 100u);
        FreeWithLabel(ptr, c.label);
    }
}

TEST(ThreadsafeLinearAllocator, WarnsThroughTheManagerWhenAOneFrameBlockIsKeptTwoFrames)
{
    using namespace ThreadsafeLinearAllocatorTests;
    struct Case
    {
        MemLabelId label;
        int frames;
        bool warns;
    };
    // One frame is within the lifetime of the first label and two are not. The async label has a
    // lifetime of 15, so two frames are fine there.
    const Case cases[] = {{kMemTempJob1Frame, 1, false}, {kMemTempJob1Frame, 2, true}, {kMemTempJobAsync, 2, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << GetMemLabelName(c.label) << " frames " << c.frames);
        void* ptr = AllocateWithLabel(64, c.label, 16, __FILE__, __LINE__);
        LogCapture capture;
        for (int i = 0; i < c.frames; ++i)
            GetMemoryManager().FrameMaintenance(false);
        // Looks for the text instead of counting entries, since the manager's frame pass may log
        // for its other allocators too.
        EXPECT_EQ(capture.HasEntryContaining(kLifetimeText), c.warns);
        // Separates the frame report from the warning that the release itself gives.
        capture.Clear();
        FreeWithLabel(ptr, c.label);
        EXPECT_EQ(capture.HasEntryContaining("older than its permitted lifetime"), c.warns);
    }
}

#if defined(QUARN_ADDRESS_SANITIZER)
// The allocator's blocks stay allocated, so an ordinary heap check would notice neither write. The
// test expects bytes that are not handed out to be poisoned: one case writes just past the 32
// requested bytes, the other writes to the first byte after its release. Each write happens in a
// child process, which must die with the poison report.
TEST(ThreadsafeLinearAllocatorDeathTest, ReportsTouchOfCarvedMemoryWhenItIsNotHandedOut)
{
    const ExpectedChildSanitizerFaults expected;
    using namespace ThreadsafeLinearAllocatorTests;
    for (bool released : {false, true})
    {
        SCOPED_TRACE(released ? "released block" : "past the end");
        EXPECT_DEATH(
            {
                static SmallTLA allocator;
                char* ptr = static_cast<char*>(allocator.Allocate(32, 16));
                char* target = ptr + 32;
                if (released)
                {
                    // The pointer still lies inside the allocator's block after this, so only
                    // poisoning can make the write below fail.
                    allocator.Deallocate(ptr);
                    target = ptr;
                }
                *static_cast<volatile char*>(target) = 1;
            },
            "use-after-poison");
    }
}
#endif
