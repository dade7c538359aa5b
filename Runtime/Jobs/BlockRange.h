#pragma once
// Splitting N items into a worker-friendly number of contiguous ranges for for-each jobs: about two
// ranges per worker, never more than 16, so per-range overhead stays small. The counts follow the
// main queue's worker count. Free functions without state: any thread.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

struct BlockRange
{
    size_t m_StartIndex = 0;
    size_t m_RangeSize = 0;    // items in this range
    size_t m_RangesTotal = 0;  // ranges in the split this range belongs to
};

// Most ranges any split produces.
constexpr size_t kMaxBlockRanges = 16;

// 1 without workers; otherwise min(2 * workers + 2, ceil(items / minimumPerBlock), 16), where a
// minimum of 0 gives 0.
size_t GetBlockCount(size_t items, size_t minimumPerBlock);
// GetBlockCount limited to the worker count, at least 1.
size_t GetWorkerBlockCount(size_t items, size_t minimumPerBlock);
// Splits items into GetBlockCount ranges (ranges holds at least kMaxBlockRanges); returns how many
// it made, 0 for no items.
size_t SplitIntoBlockRangesForWorkers(BlockRange* ranges, size_t items, size_t minimumPerBlock);
// The split step alone: ceil(items / blocks) per range, the last range holding the remainder. A
// block count of 0 with items to split makes one range. Returns the number of ranges (<= blocks).
size_t SplitIntoBlockRanges(BlockRange* ranges, size_t items, size_t blocks);
// End index (start + size) of the last range that still holds items; 0 when all are empty.
size_t GetBlockRangesEnd(const BlockRange* ranges, size_t rangeCount);
// From the last range down to (not including) range stop, takes the last item of the first range
// that still holds one and returns its index; -1 when none. After the jobs have finished only.
int64_t PopLastFromBlockRanges(BlockRange* ranges, size_t rangeCount, size_t stop);

// Appends a request of itemCount items to batches of batchSize items each that continue after the
// itemTotal items appended before (a new batch starts when the current one is full): one range per
// batch touched, each recording the batch's index in m_RangesTotal and 'tag' in tags. itemTotal
// grows by itemCount. Returns the index of the first range added; addedCount receives how many.
size_t AppendBatchedRanges(dynamic_array<BlockRange>& ranges, dynamic_array<int>& tags, size_t& itemTotal,
                           size_t itemCount, size_t batchSize, int tag, size_t& addedCount);
