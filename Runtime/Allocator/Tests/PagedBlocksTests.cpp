/*
 * Checks PagedBlocks, which places small blocks on pages kept apart by label and passes large or
 * over-aligned requests elsewhere. The tests watch GetPageCount to see pages appear and vanish,
 * and use PageOf to learn which page holds a block. Since the counts are compared with exact
 * numbers, each test has to free all it took before the next one starts. The last test runs the
 * same calls from several threads at once.
 */
#include "Runtime/Allocator/PagedBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#if defined(QUARN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace PagedBlocksTestsLocal
{
// No engine code pages blocks under these labels, so their page counts are the tests' own.
constexpr MemLabelId kLabel = kMemPVS;
// A second label for the test that asks for equal sizes under two labels.
constexpr MemLabelId kOtherLabel = kMemVFX;

// Gives the page as a number so that pages can be ordered and compared; a block that lies on no
// page yields 0.
uintptr_t PageOf(const void* block)
{
    return reinterpret_cast<uintptr_t>(PagedBlocks::PageOf(block));
}

// Blocks of one size until three pages are full: the block that opens a fourth page is given back,
// and its page with it.
std::vector<void*> FillThreePages(size_t size)
{
    // The size must be one that is served from pages, since other blocks would not raise the count
    // and the loop would never end. Starting from 0 pages, the loop stops at 4, and freeing the
    // block that opened the fourth leaves 3 full ones.
    std::vector<void*> blocks;
    const size_t before = PagedBlocks::GetPageCount(kLabel);
    while (PagedBlocks::GetPageCount(kLabel) < before + 4)
        blocks.push_back(PagedBlocks::Allocate(size, 16, kLabel));
    PagedBlocks::Deallocate(blocks.back(), kLabel);
    blocks.pop_back();
    return blocks;
}
} // namespace PagedBlocksTestsLocal

TEST(PagedBlocks, TakesTheLowestPageWithRoomWhenEarlierPagesHaveHoles)
{
    using namespace PagedBlocksTestsLocal;
    std::vector<void*> blocks = FillThreePages(64);
    ASSERT_EQ(PagedBlocks::GetPageCount(kLabel), 3u);
    // The lowest and highest page are found by address, because the order in which pages were
    // opened need not follow their addresses.
    uintptr_t low = PageOf(blocks.front());
    uintptr_t high = low;
    for (void* block : blocks)
    {
        low = std::min(low, PageOf(block));
        high = std::max(high, PageOf(block));
    }
    // A hole in the lowest page first, then one in the highest: the next request still takes the
    // lowest (a free list of pages would hand out the page that had room last).
    void* inHigh = nullptr;
    void* inLow = nullptr;
    // Swapping with a null pointer takes the chosen block out of the list and leaves null in its
    // slot, so the cleanup loop skips it and no block is freed twice.
    for (void*& block : blocks)
    {
        if (inHigh == nullptr && PageOf(block) == high)
            std::swap(inHigh, block);
        else if (inLow == nullptr && PageOf(block) == low)
            std::swap(inLow, block);
    }
    ASSERT_NE(inHigh, nullptr);
    ASSERT_NE(inLow, nullptr);
    PagedBlocks::Deallocate(inLow, kLabel);
    PagedBlocks::Deallocate(inHigh, kLabel);
    // Each of the two pages has exactly one free block, so the expected pointers are known: the
    // first request fills the low hole, and the second has just the high one left.
    void* again = PagedBlocks::Allocate(64, 16, kLabel);
    EXPECT_EQ(again, inLow);
    void* next = PagedBlocks::Allocate(64, 16, kLabel);
    EXPECT_EQ(next, inHigh);
    PagedBlocks::Deallocate(again, kLabel);
    PagedBlocks::Deallocate(next, kLabel);
    for (void* block : blocks)
        if (block != nullptr)
            PagedBlocks::Deallocate(block, kLabel);
    EXPECT_EQ(PagedBlocks::GetPageCount(kLabel), 0u);
}

TEST(PagedBlocks, GivesAPageBackWithItsLastBlockWhenBlocksAreFreedInAnyOrder)
{
    using namespace PagedBlocksTestsLocal;
    // The exact counts below hold only if no earlier test left a page under this label.
    ASSERT_EQ(PagedBlocks::GetPageCount(kLabel), 0u);
    std::vector<void*> blocks = FillThreePages(200);
    EXPECT_EQ(PagedBlocks::GetPageCount(kLabel), 3u);
    // Every other block, then the rest: the pages go only once they are empty.
    for (size_t i = 0; i < blocks.size(); i += 2)
        PagedBlocks::Deallocate(blocks[i], kLabel);
    // Half of the blocks are still live and spread over all three pages, so none of them may go
    // yet.
    EXPECT_EQ(PagedBlocks::GetPageCount(kLabel), 3u);
    for (size_t i = 1; i < blocks.size(); i += 2)
        PagedBlocks::Deallocate(blocks[i], kLabel);
    EXPECT_EQ(PagedBlocks::GetPageCount(kLabel), 0u);
}

TEST(PagedBlocks, TakesEngineBlocksWhenRequestsAreLargeOrOverAligned)
{
    using namespace PagedBlocksTestsLocal;
    struct Case
    {
        size_t size;
        size_t alignment;
        bool paged;
    };
    // The pairs sit on both sides of each limit: kLargestPooled is paged and one byte more is not;
    // at 64 bytes, alignment 16 is paged and 32 is not. A request for 0 bytes still has to yield a
    // real block.
    const Case cases[] = {{0, 1, true},     {1, 1, true},      {PagedBlocks::kLargestPooled, 16, true},
                          {PagedBlocks::kLargestPooled + 1, 16, false}, {64, 16, true}, {64, 32, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size=" << c.size << " alignment=" << c.alignment);
        void* block = PagedBlocks::Allocate(c.size, c.alignment, kLabel);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(PagedBlocks::PageOf(block) != nullptr, c.paged);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.alignment, 0u);
        std::memset(block, 0xCD, c.size);
        // The same call takes back paged and unpaged blocks, so a caller need not remember which
        // kind it got.
        PagedBlocks::Deallocate(block, kLabel);
    }
    EXPECT_EQ(PagedBlocks::GetPageCount(kLabel), 0u);
    EXPECT_EQ(PagedBlocks::PageOf(nullptr), nullptr);
}

TEST(PagedBlocks, KeepsLabelsOnPagesOfTheirOwnWhenSizesMatch)
{
    using namespace PagedBlocksTestsLocal;
    void* mine = PagedBlocks::Allocate(48, 16, kLabel);
    void* other = PagedBlocks::Allocate(48, 16, kOtherLabel);
    // Both must be on a page before they are compared: if one were 0, the inequality would hold
    // without showing that the labels are kept apart.
    ASSERT_NE(PageOf(mine), 0u);
    ASSERT_NE(PageOf(other), 0u);
    EXPECT_NE(PageOf(mine), PageOf(other));
    EXPECT_EQ(PagedBlocks::GetPageCount(kLabel), 1u);
    EXPECT_EQ(PagedBlocks::GetPageCount(kOtherLabel), 1u);
    PagedBlocks::Deallocate(other, kOtherLabel);
    PagedBlocks::Deallocate(mine, kLabel);
    EXPECT_EQ(PagedBlocks::GetPageCount(kOtherLabel), 0u);
    EXPECT_EQ(PagedBlocks::GetPageCount(kLabel), 0u);
}

#if defined(QUARN_ADDRESS_SANITIZER)
TEST(PagedBlocks, PoisonsWhatNobodyHoldsWhenTheSanitizerRuns)
{
    using namespace PagedBlocksTestsLocal;
    // Two 40-byte requests share the 48-byte class: the tail of each block and a freed block read as poisoned.
    char* kept = static_cast<char*>(PagedBlocks::Allocate(40, 16, kLabel));
    char* freed = static_cast<char*>(PagedBlocks::Allocate(40, 16, kLabel));
    EXPECT_FALSE(__asan_region_is_poisoned(kept, 40));
    // Offset 40 is the first of the 8 bytes between the requested 40 and the class size of 48.
    EXPECT_TRUE(__asan_address_is_poisoned(kept + 40));
    // The other block stays allocated until the end, so its page is still held while the freed
    // block's bytes are probed.
    PagedBlocks::Deallocate(freed, kLabel);
    EXPECT_TRUE(__asan_address_is_poisoned(freed));
    EXPECT_TRUE(__asan_address_is_poisoned(freed + 39));
    PagedBlocks::Deallocate(kept, kLabel);
}
#endif

TEST(PagedBlocks, KeepsEveryBlockApartWhenThreadsAllocateAndFreeAtOnce)
{
    using namespace PagedBlocksTestsLocal;
    constexpr int kThreads = 4;
    constexpr int kBlocks = 2000;
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, so each thread can update its own element
    // without a lock.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &failures] {
            std::vector<unsigned char*> blocks;
            for (int i = 0; i < kBlocks; ++i)
            {
                // Sizes run from 16 to 315, so the threads mix block sizes; for example i = 100
                // and t = 3 give 16 + 703 % 300 = 119. The minimum of 16 leaves room for the mark
                // written below.
                const size_t size = 16 + static_cast<size_t>((i * 7 + t) % 300);
                unsigned char* block = static_cast<unsigned char*>(PagedBlocks::Allocate(size, 16, kLabel));
                // t + 1 gives each thread a nonzero mark of its own, 1 to 4.
                std::memset(block, t + 1, 16);
                blocks.push_back(block);
                // On every third round a block from the middle of the list is freed, so holes open
                // up between live blocks while other threads allocate. The block just pushed keeps
                // the list from being empty here. Of the 2000 blocks, 667 go this way and 1333
                // remain for the check.
                if (i % 3 == 0)
                {
                    unsigned char* dropped = blocks[blocks.size() / 2];
                    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(blocks.size() / 2));
                    PagedBlocks::Deallocate(dropped, kLabel);
                }
            }
            for (unsigned char* block : blocks)
            {
                // The mark is read before the block is freed, as another thread may receive and
                // overwrite it right after.
                for (int b = 0; b < 16; ++b)
                    failures[static_cast<size_t>(t)] += block[b] != t + 1;
                PagedBlocks::Deallocate(block, kLabel);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[static_cast<size_t>(t)], 0) << "thread " << t << " found its blocks written by another";
    // With all threads joined and each block returned, no page may be left, whatever order the
    // frees came in.
    EXPECT_EQ(PagedBlocks::GetPageCount(kLabel), 0u);
}
