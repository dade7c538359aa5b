/*
 * Divides a run of items into contiguous index ranges for jobs. Block counts come from the worker
 * count and a minimum block size, and the splitter turns a count into ranges that cover the items
 * in order. Two helpers then work on ranges whose sizes have shrunk, scanning from the back, and a
 * separate appender cuts successive item groups at shared batch boundaries.
 */
#include "Runtime/Jobs/BlockRange.h"

#include "Runtime/Jobs/Jobs.h"

#include <algorithm>

size_t GetBlockCount(size_t items, size_t minimumPerBlock)
{
    const size_t workers = static_cast<size_t>(GetJobWorkerCount());
    if (workers == 0)
        return 1;
    // Rounds up, so a partial block still counts; zero items or a zero minimum give 0.
    const size_t byMinimum = minimumPerBlock == 0 ? 0 : (items + minimumPerBlock - 1) / minimumPerBlock;
    return std::min({2 * workers + 2, byMinimum, kMaxBlockRanges});
}

size_t GetWorkerBlockCount(size_t items, size_t minimumPerBlock)
{
    const size_t workers = static_cast<size_t>(GetJobWorkerCount());
    return std::max<size_t>(std::min(GetBlockCount(items, minimumPerBlock), workers), 1);
}

size_t SplitIntoBlockRangesForWorkers(BlockRange* ranges, size_t items, size_t minimumPerBlock)
{
    return SplitIntoBlockRanges(ranges, items, GetBlockCount(items, minimumPerBlock));
}

size_t SplitIntoBlockRanges(BlockRange* ranges, size_t items, size_t blocks)
{
    if (items == 0)
        return 0;
    // A zero block count (a zero minimum per block) would divide by zero: all items in one range.
    const size_t perBlock = (items + std::max<size_t>(blocks, 1) - 1) / std::max<size_t>(blocks, 1);
    // Rounding the block size up can leave fewer ranges than blocks: 10 items in 6 blocks take 2
    // each and fill 5 ranges.
    const size_t rangeCount = (items + perBlock - 1) / perBlock;
    for (size_t i = 0; i < rangeCount; ++i)
    {
        ranges[i].m_StartIndex = i * perBlock;
        ranges[i].m_RangeSize = i + 1 < rangeCount ? perBlock : items - i * perBlock;
        ranges[i].m_RangesTotal = rangeCount;
    }
    return rangeCount;
}

size_t GetBlockRangesEnd(const BlockRange* ranges, size_t rangeCount)
{
    for (size_t i = rangeCount; i > 0; --i)
    {
        if (ranges[i - 1].m_RangeSize != 0)
            return ranges[i - 1].m_StartIndex + ranges[i - 1].m_RangeSize;
    }
    return 0;
}

int64_t PopLastFromBlockRanges(BlockRange* ranges, size_t rangeCount, size_t stop)
{
    for (size_t i = rangeCount; i > stop; --i)
    {
        BlockRange& range = ranges[i - 1];
        if (range.m_RangeSize != 0)
        {
            --range.m_RangeSize;
            // The size is already decremented, so this is the removed item's index: start 8, size
            // 2 returns 9.
            return static_cast<int64_t>(range.m_StartIndex + range.m_RangeSize);
        }
    }
    return -1;
}

size_t AppendBatchedRanges(dynamic_array<BlockRange>& ranges, dynamic_array<int>& tags, size_t& itemTotal,
                           size_t itemCount, size_t batchSize, int tag, size_t& addedCount)
{
    const size_t firstRange = ranges.size();
    addedCount = 0;
    if (batchSize == 0)
        batchSize = 1;  // a batch must hold something, or the loop below would never advance
    size_t position = itemTotal;
    size_t remaining = itemCount;
    while (remaining > 0)
    {
        const size_t batch = position / batchSize;
        // Only the space left in the current batch is taken. With a total of 5, 6 new items and
        // batches of 4, the ranges are 5-7 and 8-10.
        const size_t room = (batch + 1) * batchSize - position;
        const size_t take = std::min(room, remaining);
        BlockRange range;
        range.m_StartIndex = position;
        range.m_RangeSize = take;
        // Here the field holds the batch index, not a range count.
        range.m_RangesTotal = batch;
        ranges.push_back(range);
        tags.push_back(tag);
        position += take;
        remaining -= take;
        ++addedCount;
    }
    itemTotal = position;
    // With no items this equals the array's size, so check addedCount before indexing.
    return firstRange;
}
