/*
 * Exercises PageAllocator, which hands out pages under a label until they are all freed together,
 * and PageAllocatedArray, which appends within one such page. Page counts, a recording allocator
 * and pointer comparisons show where the pages come from and when they go back. Further tests
 * cover concurrent allocation, the fatal stop at the page limit and, under AddressSanitizer, the
 * poisoned part of a page.
 */
#include "Runtime/Allocator/PageAllocator.h"

#include "Runtime/Allocator/Tests/MemoryManagerTestSupport.h"
#include "Runtime/Utilities/FormatBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

TEST(PageAllocator, NamesTheSameMaximumWhenFormattedAsBytes)
{
    // The cast widens the page count before multiplying, so the product is formed in 64 bits. The
    // text is a separate constant, and this comparison fails if the limit or page size changes
    // without it.
    EXPECT_EQ(FormatBytes(int64_t(PageAllocator::kMaxPages) * PageAllocator::kDefaultPageSize),
              PageAllocator::kMaximumMemoryText);
}

TEST(PageAllocator, ReleasesEveryPageWhenFreedAndCountsAnew)
{
    // A recording allocator under a custom label sees each page come and go.
    MemoryManagerTestSupport::RecordingAllocator recorder("TEST_PAGES");
    // The label refers to the recorder, so the recorder has to outlive both the allocator in the
    // inner scope and the label's removal at the end.
    const MemLabelId label = GetMemoryManager().AddCustomAllocator(&recorder);
    {
        // The scope makes the destructor run before the recorder is asked for its remaining
        // allocations; the page taken after FreeAllPages is still held until then.
        PageAllocator pages("TestQueue", label);
        void* first = pages.AllocatePage(PageAllocator::kDefaultPageSize);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % PageAllocator::kPageAlignment, 0u);
        EXPECT_EQ(recorder.GetLastAlignment(), PageAllocator::kPageAlignment);
        EXPECT_EQ(recorder.GetLastSize(), PageAllocator::kDefaultPageSize);
        EXPECT_EQ(pages.GetPageCount(), 1);
        pages.FreeAllPages();
        EXPECT_EQ(pages.GetPageCount(), 0);
        EXPECT_FALSE(recorder.Contains(first));
        // The next frame starts from slot 0 again; the destructor frees what is left.
        EXPECT_NE(pages.AllocatePage(128), nullptr);
        EXPECT_EQ(pages.GetPageCount(), 1);
    }
    EXPECT_EQ(recorder.GetNumberOfAllocations(), 0);
    GetMemoryManager().RemoveCustomAllocator(label);
}

TEST(PageAllocator, GivesEveryThreadItsOwnPagesWhenThreadsAllocateTogether)
{
    constexpr int kThreads = 4;
    constexpr int kPagesEach = 100;
    PageAllocator pages("TestQueue", kMemTempJobAlloc);
    // Each thread appends to its own vector, so the page allocator is the one object they contend
    // for.
    std::vector<void*> taken[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&pages, &taken, t] {
            for (int i = 0; i < kPagesEach; ++i)
            {
                void* page = pages.AllocatePage(256);
                memset(page, t, 256);
                taken[t].push_back(page);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(pages.GetPageCount(), kThreads * kPagesEach);
    // A set drops duplicates: if two threads were given the same page, its size would fall below 4
    // * 100 = 400.
    std::set<void*> distinct;
    for (const std::vector<void*>& list : taken)
        distinct.insert(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), size_t(kThreads * kPagesEach));
    pages.FreeAllPages();
    EXPECT_EQ(pages.GetPageCount(), 0);
}

TEST(PageAllocatedArray, AppendsWithinItsPageWhenRoomRemains)
{
    PageAllocator pages("TestQueue", kMemTempJobAlloc);
    PageAllocatedArray array(pages, 64);
    EXPECT_EQ(array.GetCapacity(), 64u);
    char* a = static_cast<char*>(array.Append(40));
    char* b = static_cast<char*>(array.Append(24));
    ASSERT_NE(a, nullptr);
    // 40 + 24 fills the 64 bytes exactly, and the second block starts right where the first ends,
    // with no padding between them.
    ASSERT_EQ(b, a + 40);
    memset(a, 1, 64);
    EXPECT_EQ(array.Append(1), nullptr); // full: nothing changes
    EXPECT_EQ(array.GetSize(), 64u);
    // Begin moves the array to a new page of the default size and resets its size to 0. The
    // 64-byte page stays with the allocator, hence the count of 2.
    array.Begin(pages);
    EXPECT_EQ(array.GetCapacity(), PageAllocator::kDefaultPageSize);
    EXPECT_EQ(array.GetSize(), 0u);
    EXPECT_EQ(pages.GetPageCount(), 2);
}

TEST(PageAllocatorDeathTest, StopsTheProcessWhenPagesRunOut)
{
    // The statement runs in a child process, so using up the pages leaves this one untouched. The
    // message is matched against the child's stderr, which is why console output is sent there
    // first. With <= the loop makes one request more than kMaxPages.
    EXPECT_DEATH(
        {
            MemoryManagerTestSupport::SendConsoleToStderr();
            PageAllocator pages("RenderNodeQueue", kMemTempJobAlloc);
            for (int i = 0; i <= PageAllocator::kMaxPages; ++i)
                pages.AllocatePage(16);
        },
        "RenderNodeQueue Page Allocator out of memory. Maximum allowed memory: 256.0 MB");
}

#if defined(QUARN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>

TEST(PageAllocatedArray, PoisonsThePageBeyondItsSizeWhenAddressSanitizerWatches)
{
    PageAllocator pages("TestQueue", kMemTempJobAlloc);
    PageAllocatedArray array(pages, 256);
    char* start = static_cast<char*>(array.Append(100));
    // With 100 of 256 bytes appended, offset 99 is the last usable one and 100 to 255 are
    // poisoned.
    EXPECT_FALSE(__asan_address_is_poisoned(start + 99));
    EXPECT_TRUE(__asan_address_is_poisoned(start + 100));
    EXPECT_TRUE(__asan_address_is_poisoned(start + 255));
    pages.FreeAllPages(); // gives the page back clean
}
#endif
