#include "Runtime/Allocator/QuarnDefaultAllocator.h"

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/QuarnDefaultAllocatorImpl.h"
#include "Runtime/Allocator/SystemBlockCache.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sys/mman.h>
#include <thread>
#include <unordered_set>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(QUARN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace QuarnDefaultAllocatorTests
{
void MakeAddressable(void* memory, size_t size)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(memory, size);
#else
    (void)memory;
    (void)size;
#endif
}

// Hands out one block at a chosen place in a fixed buffer, so the header placement can be
// checked for a known system block start.
struct PlacedLowLevel
{
    alignas(256) static inline unsigned char s_Buffer[8192];
    static inline size_t s_Offset = 0;
    static inline size_t s_LastSize = 0;
    static inline bool s_FailRealloc = false;

    static void* Malloc(size_t size)
    {
        s_LastSize = size;
        return s_Buffer + s_Offset;
    }
    static void* Realloc(void* ptr, size_t size)
    {
        if (s_FailRealloc)
            return nullptr;
        s_LastSize = size;
        return ptr;
    }
    static void Free(void*) { MakeAddressable(s_Buffer, sizeof(s_Buffer)); }
};

// Serves every block from a 4 GB address region of its own, so the bitmap runs out of regions. The
// regions start where every build may map: ThreadSanitizer's x86-64 layout gives programs only
// 0x0000'0000'1000 to 0x0080'0000'0000 (128 regions, too few), 0x5500'0000'0000 to 0x5680'0000'0000
// (384) and 0x7e80'0000'0000 up, and AddressSanitizer's takes everything above 0x1000'7fff'8000. Regions
// the program already uses (its own image is in the first range) are skipped.
struct OneRegionPerBlockLowLevel
{
    static constexpr uint64_t kFirstAddress = 0x550000000000ull;
    static constexpr size_t kMapSize = 65536;
    static inline uint64_t s_NextRegion = 0;

    static void* Malloc(size_t size)
    {
        if (size > kMapSize)
            return nullptr;
        for (int tries = 0; tries < 64; ++tries)
        {
            void* want = reinterpret_cast<void*>(kFirstAddress + (s_NextRegion++ << 32));
            void* got =
                mmap(want, kMapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
            if (got == want)
                return got;
            if (got != MAP_FAILED)
                munmap(got, kMapSize);
        }
        return nullptr;
    }
    static void* Realloc(void* ptr, size_t size) { return size <= kMapSize ? ptr : nullptr; }
    static void Free(void* ptr)
    {
        MakeAddressable(ptr, kMapSize);
        munmap(ptr, kMapSize);
    }
};

using PlacedAllocator = QuarnDefaultAllocator<PlacedLowLevel>;
using RegionAllocator = QuarnDefaultAllocator<OneRegionPerBlockLowLevel>;
using SystemAllocator = QuarnDefaultAllocator<LowLevelAllocator>;

uint32_t ReadPaddingWord(const void* ptr)
{
    uint32_t word;
    memcpy(&word, static_cast<const char*>(ptr) - 12, sizeof(word));
    return word;
}

uint64_t ReadHeader(const void* ptr)
{
    uint64_t header;
    memcpy(&header, static_cast<const char*>(ptr) - 8, sizeof(header));
    return header;
}

void Fill(void* ptr, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        static_cast<unsigned char*>(ptr)[i] = static_cast<unsigned char>(i * 7 + 1);
}

bool HasFill(const void* ptr, size_t size)
{
    for (size_t i = 0; i < size; ++i)
    {
        if (static_cast<const unsigned char*>(ptr)[i] != static_cast<unsigned char>(i * 7 + 1))
            return false;
    }
    return true;
}

} // namespace QuarnDefaultAllocatorTests

TEST(QuarnDefaultAllocator, PlacesHeaderAndPaddingWordWhenBlockStartsAtKnownAddress)
{
    using namespace QuarnDefaultAllocatorTests;
    struct Case
    {
        size_t alignment;
        size_t startOffset;
        size_t padding;
    };
    const Case cases[] = {
        {16, 0, 8},  // a 16-aligned system block needs 8 bytes of padding: the word holds 17
        {16, 8, 0},  // no padding: no word, flag clear
        {32, 8, 16}, // 12 filler bytes before the word
        {32, 24, 0}, {64, 0, 56}, {256, 16, 232},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "alignment=" << c.alignment << " start offset=" << c.startOffset);
        PlacedLowLevel::s_Offset = c.startOffset;
        PlacedAllocator allocator("TEST_PLACED");
        const size_t size = 40;
        void* ptr = allocator.Allocate(size, c.alignment);
        ASSERT_NE(ptr, nullptr);
        unsigned char* start = PlacedLowLevel::s_Buffer + c.startOffset;

        EXPECT_EQ(PlacedLowLevel::s_LastSize, size + c.alignment + 7);
        EXPECT_EQ(PlacedAllocator::GetPadding(start, c.alignment), c.padding);
        EXPECT_EQ(static_cast<unsigned char*>(ptr), start + c.padding + 8);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % c.alignment, 0u);
        EXPECT_EQ(ReadHeader(ptr), (static_cast<uint64_t>(size) << 1) | (c.padding != 0 ? 1 : 0));
        if (c.padding != 0)
        {
            EXPECT_EQ(ReadPaddingWord(ptr), c.padding * 2 + 1);
        }
        MakeAddressable(start, c.padding);
        for (size_t i = 0; c.padding > 4 && i < c.padding - 4; ++i)
            EXPECT_EQ(start[i], 0xAB) << "filler byte " << i;
        EXPECT_EQ(PlacedAllocator::GetSystemBlock(ptr), start);
        EXPECT_EQ(allocator.GetPtrSize(ptr), size);
        EXPECT_TRUE(allocator.Contains(ptr));
        allocator.Deallocate(ptr);
        EXPECT_FALSE(allocator.Contains(ptr));
    }
}

TEST(QuarnDefaultAllocator, OwnsOnlyLiveBlockStartsWhenAskedAboutAnyPointer)
{
    using namespace QuarnDefaultAllocatorTests;
    SystemAllocator allocator("TEST_DEFAULT");
    char* ptr = static_cast<char*>(allocator.Allocate(100, 16));
    ASSERT_NE(ptr, nullptr);
    alignas(16) char stackBuffer[64] = {};
    char* onStack = stackBuffer + 32; // where a header would be read, the buffer still goes on
    // Through a volatile slot, so the compiler does not trace the pointer into code that only
    // runs for owned blocks (and warn about reads before it).
    void* volatile foreignSlot = malloc(100);
    void* foreign = foreignSlot;
    EXPECT_TRUE(allocator.Contains(ptr));
    EXPECT_FALSE(allocator.Contains(ptr + 1));
    EXPECT_FALSE(allocator.Contains(ptr + 16));
    EXPECT_FALSE(allocator.Contains(onStack));
    EXPECT_FALSE(allocator.Contains(foreign));
    EXPECT_FALSE(allocator.Contains(nullptr));
    EXPECT_FALSE(allocator.TryDeallocate(foreign));
    // A pointer it does not own is never handed to the system heap (that would corrupt it).
    allocator.Deallocate(onStack);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
    EXPECT_TRUE(allocator.TryDeallocate(ptr));
    EXPECT_FALSE(allocator.Contains(ptr));
    free(foreign);
}

TEST(QuarnDefaultAllocator, HandsAReleasedBlockBackWholeAndRefusesItsSecondReleaseWhenTheThreadKeepsIt)
{
    using namespace QuarnDefaultAllocatorTests;
    struct Case
    {
        size_t size;     // allocated, filled and released
        size_t nextSize; // asked for next
        bool kept;       // whether the released block is kept for the thread
        bool sameBlock;  // whether a kept block comes back for the next size
    };
    const Case cases[] = {
        {1, 1, true, true},       {16, 24, true, true},    {100, 105, true, true}, {1000, 1000, true, true},
        {1000, 800, true, true},  // the class above serves too
        {4096, 4096, true, true}, {8000, 8100, true, true}, // the largest kept class
        {100, 2000, true, false},                           // another class
        {8200, 8200, false, false}, // above the kept sizes: back to the system heap, or its blocks' cache
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size=" << c.size << " next=" << c.nextSize);
        SystemAllocator allocator("TEST_KEPT");
        void* ptr = allocator.Allocate(c.size, 16);
        ASSERT_NE(ptr, nullptr);
        Fill(ptr, c.size);
        const size_t cachedBefore = allocator.GetCachedBytes();
        // A block not kept whole goes to the system blocks' cache when that keeps its size (every
        // build but AddressSanitizer's, whose releases all reach the system heap).
        const size_t systemBlockBytes = LowLevelAllocator::UsableSize(SystemAllocator::GetSystemBlock(ptr));
        const size_t systemCached =
            SystemBlockCache::kUsedByAllocators && SystemBlockCache::GetClassForBlock(systemBlockBytes) >= 0
                ? systemBlockBytes
                : 0;
        ASSERT_TRUE(allocator.TryDeallocate(ptr));
        EXPECT_FALSE(allocator.Contains(ptr));
        // A second release is refused and counts nothing.
        EXPECT_FALSE(allocator.TryDeallocate(ptr));
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
        EXPECT_EQ(allocator.GetReservedMemorySize(), allocator.GetCachedBytes());
        if (c.kept)
        {
            EXPECT_GT(allocator.GetCachedBytes(), cachedBefore);
#if defined(QUARN_ADDRESS_SANITIZER)
            EXPECT_TRUE(__asan_address_is_poisoned(ptr)) << "a kept block's data is addressable";
#endif
        }
        else
        {
            EXPECT_EQ(allocator.GetCachedBytes(), cachedBefore + systemCached);
        }

        void* next = allocator.Allocate(c.nextSize, 16);
        ASSERT_NE(next, nullptr);
        if (c.kept)
        {
            EXPECT_EQ(next == ptr, c.sameBlock);
        }
        Fill(next, c.nextSize); // all of it is the block's (the sanitizer checks)
        EXPECT_TRUE(allocator.Contains(next));
        EXPECT_EQ(allocator.GetPtrSize(next), c.nextSize);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), c.nextSize);
        EXPECT_EQ(allocator.GetReservedMemorySize(),
                  c.nextSize + SystemAllocator::kBlockOverhead + allocator.GetCachedBytes());
        EXPECT_TRUE(HasFill(next, c.nextSize));
        allocator.Deallocate(next);
        // A kept block taken for a larger size raised the peak by the difference.
        EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), std::max(c.size, c.nextSize));
        allocator.ThreadCleanup();
        EXPECT_EQ(allocator.GetCachedBytes(), 0u);
        EXPECT_EQ(allocator.GetReservedMemorySize(), 0u);
        // The kept blocks given back leave nothing counted behind: a new block counts alone.
        void* again = allocator.Allocate(c.size, 16);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), c.size);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
        EXPECT_EQ(allocator.GetReservedMemorySize(), c.size + SystemAllocator::kBlockOverhead);
        allocator.Deallocate(again);
        allocator.ThreadCleanup();
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    }
}
#if defined(QUARN_ADDRESS_SANITIZER)
// The leak check scans kept blocks: a pointer left in one would keep the block it names alive.
TEST(QuarnDefaultAllocator, KeepsNoPointerOfAReleasedBlockWhenTheThreadKeepsIt)
{
    using namespace QuarnDefaultAllocatorTests;
    SystemAllocator allocator("TEST_KEPT");
    constexpr size_t kSize = 256;
    void** ptr = static_cast<void**>(allocator.Allocate(kSize, 16));
    ASSERT_NE(ptr, nullptr);
    for (size_t i = 0; i < kSize / sizeof(void*); ++i)
        ptr[i] = &allocator;
    const size_t cachedBefore = allocator.GetCachedBytes();
    allocator.Deallocate(ptr);
    ASSERT_GT(allocator.GetCachedBytes(), cachedBefore) << "the block was not kept";
    ASAN_UNPOISON_MEMORY_REGION(ptr, kSize);
    for (size_t i = 0; i < kSize / sizeof(void*); ++i)
        EXPECT_EQ(ptr[i], nullptr) << "word " << i;
    ASAN_POISON_MEMORY_REGION(ptr, kSize);
    allocator.ThreadCleanup();
}
#endif


TEST(QuarnDefaultAllocator, KeepsOnlyBlocksPlacedAsAlignment16RequestsWhenReleased)
{
    using namespace QuarnDefaultAllocatorTests;
    SystemAllocator allocator("TEST_KEPT");
    // A 256-aligned block sits up to 255 bytes into its system block: a 16-aligned request could
    // not reuse it in place.
    void* aligned = allocator.Allocate(100, 256);
    ASSERT_NE(aligned, nullptr);
    const bool farIn = static_cast<char*>(aligned) - static_cast<char*>(SystemAllocator::GetSystemBlock(aligned)) >= 24;
    allocator.Deallocate(aligned);
    EXPECT_FALSE(allocator.Contains(aligned));
    void* next = allocator.Allocate(100, 16);
    if (farIn)
    {
        EXPECT_NE(next, aligned);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(next) % 16, 0u);
    allocator.Deallocate(next);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    allocator.ThreadCleanup();
    EXPECT_EQ(allocator.GetCachedBytes(), 0u);
}

TEST(QuarnDefaultAllocator, CountsEveryBlockAndKeepsOnlyBitmapNodesAsOverheadWhenAllAreFreed)
{
    using namespace QuarnDefaultAllocatorTests;
    SystemAllocator allocator("TEST_DEFAULT");
    const size_t sizes[] = {1, 100, 4096, 70000};
    std::vector<void*> blocks;
    size_t total = 0;
    for (size_t size : sizes)
    {
        blocks.push_back(allocator.Allocate(size, 16));
        ASSERT_NE(blocks.back(), nullptr);
        total += size;
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), total);
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 4);
    EXPECT_EQ(allocator.GetReservedMemorySize(), total + 4 * SystemAllocator::kBlockOverhead);
    // At least one whole bitmap path besides the per-block bookkeeping.
    const size_t fullPath = AddressBitmap::GetRootNodeSize() + AddressBitmap::GetLevel2NodeSize() +
                            AddressBitmap::GetLevel3NodeSize() + AddressBitmap::GetLevel4NodeSize();
    const size_t overheadWithBlocks = allocator.GetAllocatorOverhead();
    EXPECT_GE(overheadWithBlocks, 4 * SystemAllocator::kBlockOverhead + fullPath);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), total);

    allocator.Deallocate(blocks[3]);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), total - 70000);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), total);
    for (size_t i = 0; i < 3; ++i)
        allocator.Deallocate(blocks[i]);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    // Released blocks kept for reuse still count as reserved.
    EXPECT_EQ(allocator.GetReservedMemorySize(), allocator.GetCachedBytes());
    // The bitmap's nodes stay for later blocks (see AddressBitmap); the blocks' own share goes.
    EXPECT_EQ(allocator.GetAllocatorOverhead(), overheadWithBlocks - 4 * SystemAllocator::kBlockOverhead);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), total);
}

TEST(QuarnDefaultAllocator, KeepsDataWhenReallocatingAcrossSizesAndAlignments)
{
    using namespace QuarnDefaultAllocatorTests;
    struct Case
    {
        size_t fromSize, fromAlignment, toSize, toAlignment;
    };
    const Case cases[] = {
        {64, 16, 4096, 16},  // grow
        {4096, 16, 64, 16},  // shrink
        {100, 16, 100, 256}, // larger alignment: the data moves to the new padding
        {300, 4096, 16, 16}, // smaller block than the old padding: must not lose the data
        {5000, 1024, 5000, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fromSize << "@" << c.fromAlignment << " -> " << c.toSize << "@"
                                        << c.toAlignment);
        SystemAllocator allocator("TEST_DEFAULT");
        void* ptr = allocator.Allocate(c.fromSize, c.fromAlignment);
        ASSERT_NE(ptr, nullptr);
        Fill(ptr, c.fromSize);
        void* moved = allocator.Reallocate(ptr, c.toSize, c.toAlignment);
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % c.toAlignment, 0u);
        EXPECT_TRUE(HasFill(moved, std::min(c.fromSize, c.toSize)));
        EXPECT_EQ(allocator.GetPtrSize(moved), c.toSize);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), c.toSize);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
        EXPECT_TRUE(allocator.Contains(moved));
        if (moved != ptr)
        {
            EXPECT_FALSE(allocator.Contains(ptr));
        }
        const size_t overheadWithBlock = allocator.GetAllocatorOverhead();
        allocator.Deallocate(moved);
        EXPECT_EQ(allocator.GetAllocatorOverhead(), overheadWithBlock - SystemAllocator::kBlockOverhead);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    }
}

TEST(QuarnDefaultAllocator, KeepsOldBlockWhenSystemReallocFails)
{
    using namespace QuarnDefaultAllocatorTests;
    PlacedLowLevel::s_Offset = 0;
    PlacedAllocator allocator("TEST_PLACED");
    void* ptr = allocator.Allocate(32, 16);
    ASSERT_NE(ptr, nullptr);
    Fill(ptr, 32);
    PlacedLowLevel::s_FailRealloc = true;
    EXPECT_EQ(allocator.Reallocate(ptr, 64, 16), nullptr);
    PlacedLowLevel::s_FailRealloc = false;
    EXPECT_TRUE(allocator.Contains(ptr));
    EXPECT_TRUE(HasFill(ptr, 32));
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 32u);
    allocator.Deallocate(ptr);
    EXPECT_FALSE(allocator.Contains(ptr));
}

TEST(QuarnDefaultAllocator, AllocatesWhenReallocatingNull)
{
    using namespace QuarnDefaultAllocatorTests;
    SystemAllocator allocator("TEST_DEFAULT");
    void* ptr = allocator.Reallocate(nullptr, 48, 32);
    ASSERT_NE(ptr, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % 32, 0u);
    EXPECT_TRUE(allocator.Contains(ptr));
    allocator.Deallocate(ptr);
}

TEST(QuarnDefaultAllocator, LogsOnceAndStillOwnsBlocksWhenAddressRegionsRunOut)
{
    using namespace QuarnDefaultAllocatorTests;
    RegionAllocator allocator("TEST_REGIONS");
    LogCapture capture;
    std::vector<void*> blocks;
    const int count = AddressBitmap::kRegionCount + 3;
    for (int i = 0; i < count; ++i)
    {
        void* ptr = allocator.Allocate(64, 16);
        ASSERT_NE(ptr, nullptr) << "block " << i;
        blocks.push_back(ptr);
    }
    for (void* ptr : blocks)
        EXPECT_TRUE(allocator.Contains(ptr));
    EXPECT_EQ(allocator.GetNumberOfAllocations(), count);

    const auto entries = capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].message.c_str(), "Using memoryadresses from more than 16GB of memory");
    EXPECT_STREQ(entries[0].file.c_str(), "Runtime/Allocator/QuarnDefaultAllocator");
    EXPECT_EQ(entries[0].line, 120);
    EXPECT_EQ(entries[0].mode, 1);

    // Blocks past the regions are released like any other; the outside table goes with its last
    // entry.
    const size_t overheadWithBlocks = allocator.GetAllocatorOverhead();
    for (void* ptr : blocks)
        allocator.Deallocate(ptr);
    for (void* ptr : blocks)
        EXPECT_FALSE(allocator.Contains(ptr));
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    const size_t outsideTable = 64 * sizeof(uintptr_t);
    EXPECT_EQ(allocator.GetAllocatorOverhead(), overheadWithBlocks - count * RegionAllocator::kBlockOverhead - outsideTable);
}

namespace QuarnDefaultAllocatorTests
{
constexpr int kThreads = 8;

// What one thread of the concurrency tests ends with.
struct ThreadRecord
{
    std::vector<void*> live;
    std::vector<void*> released;
};
} // namespace QuarnDefaultAllocatorTests

TEST(QuarnDefaultAllocator, KeepsCountsAndOwnershipExactWhenThreadsAllocateAndFreeEachOthersBlocks)
{
    using namespace QuarnDefaultAllocatorTests;
    // Every thread churns its own blocks and now and then passes one to its neighbour, which
    // releases it; meanwhile each checks what it holds against Contains.
    constexpr int kLive = 64;
    constexpr int kSteps = 20000;
    SystemAllocator allocator("TEST_THREADS");
    std::atomic<void*> mailboxes[kThreads] = {};
    std::atomic<int> failures{0};
    std::vector<ThreadRecord> records(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                ThreadRecord& record = records[t];
                std::mt19937 random(31u + static_cast<uint32_t>(t));
                std::uniform_int_distribution<size_t> size(1, 4096);
                for (int i = 0; i < kLive; ++i)
                    record.live.push_back(allocator.Allocate(size(random), 16));
                for (int step = 0; step < kSteps; ++step)
                {
                    void*& block = record.live[random() % kLive];
                    failures += allocator.Contains(block) ? 0 : 1;
                    failures += allocator.Contains(static_cast<char*>(block) + 16) ? 1 : 0;
                    if (step % 8 == 0)
                    {
                        // Handed over: the neighbour releases it (or it stays in the mailbox).
                        if (void* previous = mailboxes[(t + 1) % kThreads].exchange(block))
                        {
                            record.released.push_back(previous);
                            allocator.Deallocate(previous);
                        }
                    }
                    else
                    {
                        record.released.push_back(block);
                        allocator.Deallocate(block);
                    }
                    block = allocator.Allocate(size(random), 16);
                    if (void* received = mailboxes[t].exchange(nullptr))
                    {
                        failures += allocator.Contains(received) ? 0 : 1;
                        record.released.push_back(received);
                        allocator.Deallocate(received);
                    }
                    // A block of the same heap that this allocator did not hand out.
                    void* foreign = malloc(size(random));
                    failures += allocator.Contains(foreign) ? 1 : 0;
                    free(foreign);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);

    std::unordered_set<void*> live;
    size_t total = 0;
    for (const ThreadRecord& record : records)
        live.insert(record.live.begin(), record.live.end());
    for (std::atomic<void*>& mailbox : mailboxes)
    {
        if (void* block = mailbox.load())
            live.insert(block);
    }
    for (void* block : live)
    {
        ASSERT_TRUE(allocator.Contains(block));
        total += allocator.GetPtrSize(block);
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), static_cast<int>(live.size()));
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), total);
    EXPECT_EQ(allocator.GetReservedMemorySize(),
              total + live.size() * SystemAllocator::kBlockOverhead + allocator.GetCachedBytes());
    EXPECT_GE(allocator.GetPeakAllocatedMemorySize(), total);
    // Released blocks whose addresses were not handed out again are no longer owned.
    for (const ThreadRecord& record : records)
    {
        for (void* block : record.released)
        {
            if (live.count(block) == 0)
            {
                ASSERT_FALSE(allocator.Contains(block));
            }
        }
    }

    for (void* block : live)
        allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetReservedMemorySize(), allocator.GetCachedBytes());
}

TEST(QuarnDefaultAllocator, ReportsTheHeldPeakWhenThreadsBuildUpTheirBlocksAtOnce)
{
    using namespace QuarnDefaultAllocatorTests;
    // All threads allocate, hold everything at once, then release: the peak is what they held.
    constexpr int kBlocks = 300;
    SystemAllocator allocator("TEST_PEAK");
    std::barrier held(kThreads + 1);
    std::barrier checked(kThreads + 1);
    std::atomic<size_t> heldTotal{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::vector<void*> blocks;
                size_t mine = 0;
                for (int i = 0; i < kBlocks; ++i)
                {
                    const size_t size = 16 + (static_cast<size_t>(i) * 97 + static_cast<size_t>(t) * 13) % 4000;
                    blocks.push_back(allocator.Allocate(size, 16));
                    mine += size;
                }
                heldTotal += mine;
                held.arrive_and_wait();
                checked.arrive_and_wait();
                for (void* block : blocks)
                    allocator.Deallocate(block);
            });
    }
    held.arrive_and_wait();
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), heldTotal.load());
    EXPECT_EQ(allocator.GetNumberOfAllocations(), kThreads * kBlocks);
    // No thread had released anything: every slot's credit was 0, so the peak is exact.
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), heldTotal.load());
    checked.arrive_and_wait();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), heldTotal.load());
}
