#include "Runtime/Allocator/AllocationStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace AllocationStatisticsTests
{
// The bookkeeping a default-allocator block adds besides its size.
constexpr size_t kBlockOverhead = 23;

void AddBlock(AllocationStatistics& statistics, size_t size)
{
    statistics.Add(size, kBlockOverhead, size + kBlockOverhead);
}

void RemoveBlock(AllocationStatistics& statistics, size_t size)
{
    statistics.Remove(size, kBlockOverhead, size + kBlockOverhead);
}

// Sizes of the blocks thread `index` allocates: deterministic, so another thread can release
// them knowing their sizes.
std::vector<size_t> SizesOf(int index, int count)
{
    std::mt19937 random(77u + static_cast<uint32_t>(index));
    std::uniform_int_distribution<size_t> size(1, 8192);
    std::vector<size_t> sizes(static_cast<size_t>(count));
    for (size_t& s : sizes)
        s = size(random);
    return sizes;
}

void RunThreads(int count, const std::function<void(int)>& body)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t)
        threads.emplace_back(body, t);
    for (std::thread& thread : threads)
        thread.join();
}
} // namespace AllocationStatisticsTests

TEST(AllocationStatistics, KeepsPeakExactWhenOneThreadAllocatesAndFrees)
{
    using namespace AllocationStatisticsTests;
    // Blocks up to twice the credit limit, so the credit is drawn on, exhausted, and given back.
    const bool threadLocalCases[] = {false, true};
    for (bool threadLocal : threadLocalCases)
    {
        SCOPED_TRACE(threadLocal ? "thread-local" : "shared");
        AllocationStatistics statistics(threadLocal);
        std::mt19937 random(5);
        std::uniform_int_distribution<size_t> size(1, 2 * AllocationStatistics::kCreditLimit);
        std::vector<size_t> live;
        size_t total = 0, peak = 0;
        for (int step = 0; step < 20000; ++step)
        {
            if (!live.empty() && random() % 2 == 0)
            {
                const size_t index = random() % live.size();
                RemoveBlock(statistics, live[index]);
                total -= live[index];
                live[index] = live.back();
                live.pop_back();
            }
            else
            {
                live.push_back(size(random));
                AddBlock(statistics, live.back());
                total += live.back();
                peak = std::max(peak, total);
            }
            ASSERT_EQ(statistics.GetAllocatedBytes(), total) << "step " << step;
            ASSERT_EQ(statistics.GetPeakAllocatedBytes(), peak) << "step " << step;
        }
        EXPECT_EQ(statistics.GetNumberOfAllocations(), static_cast<int>(live.size()));
        EXPECT_EQ(statistics.GetReservedBytes(), total + live.size() * kBlockOverhead);
        EXPECT_EQ(statistics.GetOverheadBytes(), live.size() * kBlockOverhead);
    }
}

// A block an allocator keeps for reuse stays counted (its count and overhead), only its size leaves
// the allocated and reserved bytes; taken again it counts at its new size, and a kept block given
// back for good leaves the rest. The peak stays exact through the credit as with releases.
TEST(AllocationStatistics, KeepsBytesAndPeakExactWhenBlocksAreKeptAndTakenAgain)
{
    using namespace AllocationStatisticsTests;
    const bool threadLocalCases[] = {false, true};
    for (bool threadLocal : threadLocalCases)
    {
        SCOPED_TRACE(threadLocal ? "thread-local" : "shared");
        AllocationStatistics statistics(threadLocal);
        std::mt19937 random(11);
        // Up to twice the credit limit, so keeping overflows the credit and taking outgrows it.
        std::uniform_int_distribution<size_t> size(1, 2 * AllocationStatistics::kCreditLimit);
        std::vector<size_t> live, kept;
        size_t total = 0, peak = 0;
        const auto takeOut = [&random](std::vector<size_t>& blocks)
        {
            const size_t index = random() % blocks.size();
            const size_t taken = blocks[index];
            blocks[index] = blocks.back();
            blocks.pop_back();
            return taken;
        };
        for (int step = 0; step < 20000; ++step)
        {
            const uint32_t choice = random() % 4;
            if (choice == 0 && !live.empty())
            {
                const size_t block = takeOut(live);
                statistics.Keep(block);
                kept.push_back(block);
                total -= block;
            }
            else if (choice == 1 && !kept.empty())
            {
                const size_t block = takeOut(kept);
                live.push_back(size(random));
                statistics.TakeKept(block, live.back());
                total += live.back();
            }
            else if (choice == 2 && !kept.empty())
            {
                const size_t block = takeOut(kept);
                statistics.RemoveKept(block, kBlockOverhead, block + kBlockOverhead);
            }
            else
            {
                live.push_back(size(random));
                AddBlock(statistics, live.back());
                total += live.back();
            }
            peak = std::max(peak, total);
            ASSERT_EQ(statistics.GetAllocatedBytes(), total) << "step " << step;
            ASSERT_EQ(statistics.GetPeakAllocatedBytes(), peak) << "step " << step;
        }
        const size_t blocks = live.size() + kept.size();
        EXPECT_EQ(statistics.GetNumberOfAllocations(), static_cast<int>(blocks));
        EXPECT_EQ(statistics.GetReservedBytes(), total + blocks * kBlockOverhead);
        EXPECT_EQ(statistics.GetOverheadBytes(), blocks * kBlockOverhead);
    }
}

TEST(AllocationStatistics, SumsEveryThreadWhenThreadsReleaseEachOthersBlocksAtOnce)
{
    using namespace AllocationStatisticsTests;
    // Each thread allocates its blocks and releases every other block of its neighbour's, so most
    // slots go below 0 on their own while the sums stay right.
    constexpr int kThreads = 8;
    constexpr int kBlocks = 4000;
    AllocationStatistics statistics(false);
    std::barrier allocated(kThreads);
    RunThreads(kThreads,
               [&](int t)
               {
                   for (size_t size : SizesOf(t, kBlocks))
                       AddBlock(statistics, size);
                   allocated.arrive_and_wait();
                   const std::vector<size_t> neighbours = SizesOf((t + 1) % kThreads, kBlocks);
                   for (size_t i = 0; i < neighbours.size(); i += 2)
                       RemoveBlock(statistics, neighbours[i]);
               });
    size_t total = 0, peak = 0;
    int count = 0;
    for (int t = 0; t < kThreads; ++t)
    {
        const std::vector<size_t> sizes = SizesOf(t, kBlocks);
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            peak += sizes[i];
            if (i % 2 == 1)
            {
                total += sizes[i];
                ++count;
            }
        }
    }
    EXPECT_EQ(statistics.GetAllocatedBytes(), total);
    EXPECT_EQ(statistics.GetNumberOfAllocations(), count);
    EXPECT_EQ(statistics.GetReservedBytes(), total + count * kBlockOverhead);
    EXPECT_EQ(statistics.GetOverheadBytes(), count * kBlockOverhead);
    // Nothing was released before every block was counted, so no slot had credit: exact.
    EXPECT_EQ(statistics.GetPeakAllocatedBytes(), peak);
}

TEST(AllocationStatistics, KeepsPeakWithinTheCreditBoundWhenThreadsChurnAtOnce)
{
    using namespace AllocationStatisticsTests;
    // Each thread builds up a known total, all hold it at once (the true peak), then churn: every
    // new block is no larger than the one just released, so no total ever exceeds that peak. The
    // peak may overstate it only by the other slots' unspent credit.
    constexpr int kThreads = 8;
    constexpr int kBlocks = 500;
    AllocationStatistics statistics(false);
    std::barrier held(kThreads);
    std::atomic<size_t> heldTotal{0};
    RunThreads(kThreads,
               [&](int t)
               {
                   std::vector<size_t> live = SizesOf(t, kBlocks);
                   size_t mine = 0;
                   for (size_t size : live)
                   {
                       AddBlock(statistics, size);
                       mine += size;
                   }
                   heldTotal += mine;
                   held.arrive_and_wait();
                   std::mt19937 random(99u + static_cast<uint32_t>(t));
                   for (int step = 0; step < 50000; ++step)
                   {
                       size_t& block = live[random() % live.size()];
                       RemoveBlock(statistics, block);
                       block = 1 + random() % block;
                       AddBlock(statistics, block);
                   }
                   for (size_t size : live)
                       RemoveBlock(statistics, size);
               });
    const size_t truePeak = heldTotal.load();
    EXPECT_GE(statistics.GetPeakAllocatedBytes(), truePeak);
    EXPECT_LE(statistics.GetPeakAllocatedBytes(),
              truePeak + static_cast<size_t>((kThreads - 1) * AllocationStatistics::kCreditLimit));
    EXPECT_EQ(statistics.GetAllocatedBytes(), 0u);
    EXPECT_EQ(statistics.GetNumberOfAllocations(), 0);
}

TEST(AllocationStatistics, GivesTheThreadSlotBackWhenItsThreadEnds)
{
    // Far more threads, one after another, than there are slots: each finds a slot of its own.
    constexpr int kThreads = 3 * AllocationStatistics::kThreadSlotCount;
    AllocationStatistics statistics(false);
    for (int t = 0; t < kThreads; ++t)
    {
        int slot = -1;
        std::thread thread(
            [&]
            {
                slot = AllocationStatistics::GetCallingThreadSlot();
                statistics.Add(100, 0, 100);
            });
        thread.join();
        ASSERT_GE(slot, 0) << "thread " << t;
        ASSERT_LT(slot, AllocationStatistics::kThreadSlotCount) << "thread " << t;
    }
    EXPECT_EQ(statistics.GetAllocatedBytes(), 100u * kThreads);
    EXPECT_EQ(statistics.GetPeakAllocatedBytes(), 100u * kThreads);
}

TEST(AllocationStatistics, CountsThreadsBeyondTheSlotsWhenMoreRunAtOnce)
{
    using namespace AllocationStatisticsTests;
    constexpr int kExtra = 8;
    constexpr int kThreads = AllocationStatistics::kThreadSlotCount + kExtra;
    AllocationStatistics statistics(false);
    std::barrier allAlive(kThreads);
    std::atomic<int> sharing{0};
    RunThreads(kThreads,
               [&](int t)
               {
                   // Every thread holds its slot until all have taken one.
                   if (AllocationStatistics::GetCallingThreadSlot() == AllocationStatistics::kThreadSlotCount)
                       sharing += 1;
                   allAlive.arrive_and_wait();
                   for (size_t size : SizesOf(t, 200))
                       AddBlock(statistics, size);
                   const std::vector<size_t> sizes = SizesOf(t, 200);
                   for (size_t i = 0; i < sizes.size(); i += 2)
                       RemoveBlock(statistics, sizes[i]);
               });
    // Other threads of the process (job workers) may hold slots too: at least the extra ones share.
    EXPECT_GE(sharing.load(), kExtra);
    size_t total = 0;
    int count = 0;
    for (int t = 0; t < kThreads; ++t)
    {
        const std::vector<size_t> sizes = SizesOf(t, 200);
        for (size_t i = 1; i < sizes.size(); i += 2, ++count)
            total += sizes[i];
    }
    EXPECT_EQ(statistics.GetAllocatedBytes(), total);
    EXPECT_EQ(statistics.GetNumberOfAllocations(), count);
    EXPECT_GE(statistics.GetPeakAllocatedBytes(), total);
}
