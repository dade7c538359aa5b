#include "Runtime/Jobs/BlockRange.h"

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include <gtest/gtest.h>

#include <vector>

namespace BlockRangeTestsImpl
{
// The main queue with the given worker count while it lives.
struct ScopedMainQueue
{
    explicit ScopedMainQueue(int workers) { CreateJobQueue("Job", "Worker", workers); }
    ~ScopedMainQueue() { DestroyJobQueue(); }
};
} // namespace BlockRangeTestsImpl

using BlockRangeTestsImpl::ScopedMainQueue;

TEST(BlockRange, SplitsAsExpectedWhenGivenTypicalSizes)
{
    struct Case
    {
        int workers;
        size_t items;
        size_t minimum;
        std::vector<size_t> sizes;
    };
    const Case cases[] = {
        {3, 1000, 64, {125, 125, 125, 125, 125, 125, 125, 125}},  // min(8, 16, 16) blocks
        {5, 10, 4, {4, 4, 2}},                                     // min(12, 3, 16) blocks
        {7, 100000, 1, std::vector<size_t>(16, 6250)},             // capped at 16
        {1, 7, 1, {2, 2, 2, 1}},                                   // 2 * 1 + 2 blocks
        {3, 0, 4, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.items << " items, minimum " << c.minimum);
        ScopedMainQueue queue(c.workers);
        BlockRange ranges[kMaxBlockRanges];
        const size_t count = SplitIntoBlockRangesForWorkers(ranges, c.items, c.minimum);
        ASSERT_EQ(count, c.sizes.size());
        size_t start = 0;
        for (size_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(ranges[i].m_StartIndex, start);
            EXPECT_EQ(ranges[i].m_RangeSize, c.sizes[i]);
            EXPECT_EQ(ranges[i].m_RangesTotal, count);
            start += ranges[i].m_RangeSize;
        }
    }
}

TEST(BlockRange, CoversEveryIndexExactlyOnceWhenSizesAreAtEdges)
{
    const size_t itemCounts[] = {0, 1, 2, 3, 15, 16, 17, 31, 32, 33, 100, 1000, 4097};
    const size_t minimums[] = {0, 1, 4, 64, 5000};
    for (int workers : {1, 3, 7})
    {
        ScopedMainQueue queue(workers);
        for (size_t items : itemCounts)
        {
            for (size_t minimum : minimums)
            {
                SCOPED_TRACE(testing::Message() << workers << " workers, " << items << " items, minimum " << minimum);
                BlockRange ranges[kMaxBlockRanges];
                const size_t count = SplitIntoBlockRangesForWorkers(ranges, items, minimum);
                EXPECT_LE(count, kMaxBlockRanges);
                EXPECT_LE(count, GetBlockCount(items, minimum) == 0 ? 1u : GetBlockCount(items, minimum));
                std::vector<int> hits(items, 0);
                for (size_t r = 0; r < count; ++r)
                {
                    EXPECT_GT(ranges[r].m_RangeSize, 0u);
                    EXPECT_EQ(ranges[r].m_RangesTotal, count);
                    for (size_t i = 0; i < ranges[r].m_RangeSize; ++i)
                    {
                        ASSERT_LT(ranges[r].m_StartIndex + i, items);
                        ++hits[ranges[r].m_StartIndex + i];
                    }
                }
                for (size_t i = 0; i < items; ++i)
                    ASSERT_EQ(hits[i], 1) << "index " << i;
                EXPECT_EQ(GetBlockRangesEnd(ranges, count), items);
                const size_t workerBlocks = GetWorkerBlockCount(items, minimum);
                EXPECT_GE(workerBlocks, 1u);
                EXPECT_LE(workerBlocks, static_cast<size_t>(workers));
            }
        }
    }
}

TEST(BlockRange, CountsOneBlockWhenNoWorkersExist)
{
    ASSERT_EQ(GetJobWorkerCount(), 0);
    EXPECT_EQ(GetBlockCount(1000, 1), 1u);
    EXPECT_EQ(GetBlockCount(0, 1), 1u);
    EXPECT_EQ(GetWorkerBlockCount(1000, 1), 1u);
    BlockRange ranges[kMaxBlockRanges];
    EXPECT_EQ(SplitIntoBlockRangesForWorkers(ranges, 1000, 1), 1u);
    EXPECT_EQ(ranges[0].m_RangeSize, 1000u);
}

TEST(BlockRange, PopsItemsFromLastNonEmptyRangeWhenPoppingDownToStop)
{
    BlockRange ranges[4];
    ASSERT_EQ(SplitIntoBlockRanges(ranges, 7, 3), 3u);  // 3, 3, 1
    EXPECT_EQ(PopLastFromBlockRanges(ranges, 3, 0), 6);
    EXPECT_EQ(GetBlockRangesEnd(ranges, 3), 6u);  // the last range is empty now
    EXPECT_EQ(PopLastFromBlockRanges(ranges, 3, 0), 5);
    EXPECT_EQ(PopLastFromBlockRanges(ranges, 3, 2), -1);  // only range 2 is searched, and it is empty
    EXPECT_EQ(PopLastFromBlockRanges(ranges, 3, 1), 4);
    EXPECT_EQ(PopLastFromBlockRanges(ranges, 3, 1), 3);
    EXPECT_EQ(PopLastFromBlockRanges(ranges, 3, 1), -1);
    EXPECT_EQ(PopLastFromBlockRanges(ranges, 3, 0), 2);
    EXPECT_EQ(PopLastFromBlockRanges(ranges, 3, 0), 1);
    EXPECT_EQ(PopLastFromBlockRanges(ranges, 3, 0), 0);
    EXPECT_EQ(PopLastFromBlockRanges(ranges, 3, 0), -1);
    EXPECT_EQ(GetBlockRangesEnd(ranges, 3), 0u);
}

TEST(BlockRange, MakesOneRangeWhenBlockCountIsZero)
{
    BlockRange ranges[1];
    ASSERT_EQ(SplitIntoBlockRanges(ranges, 9, 0), 1u);
    EXPECT_EQ(ranges[0].m_StartIndex, 0u);
    EXPECT_EQ(ranges[0].m_RangeSize, 9u);
}

TEST(BlockRange, AddsOneRangePerBatchTouchedWhenAppendingBatchedRequests)
{
    dynamic_array<BlockRange> ranges(kMemTest);
    dynamic_array<int> tags(kMemTest);
    size_t total = 0;
    size_t added = 0;
    EXPECT_EQ(AppendBatchedRanges(ranges, tags, total, 6, 4, 10, added), 0u);
    EXPECT_EQ(added, 2u);  // 0..3 and 4..5
    EXPECT_EQ(AppendBatchedRanges(ranges, tags, total, 7, 4, 20, added), 2u);
    EXPECT_EQ(added, 3u);  // 6..7 fills batch 1, then 8..11 and 12
    EXPECT_EQ(AppendBatchedRanges(ranges, tags, total, 0, 4, 30, added), 5u);
    EXPECT_EQ(added, 0u);
    EXPECT_EQ(total, 13u);
    struct Expected
    {
        size_t start;
        size_t size;
        size_t batch;
        int tag;
    };
    const Expected expected[] = {{0, 4, 0, 10}, {4, 2, 1, 10}, {6, 2, 1, 20}, {8, 4, 2, 20}, {12, 1, 3, 20}};
    ASSERT_EQ(ranges.size(), 5u);
    ASSERT_EQ(tags.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(testing::Message() << "range " << i);
        EXPECT_EQ(ranges[i].m_StartIndex, expected[i].start);
        EXPECT_EQ(ranges[i].m_RangeSize, expected[i].size);
        EXPECT_EQ(ranges[i].m_RangesTotal, expected[i].batch);
        EXPECT_EQ(tags[i], expected[i].tag);
    }
}
