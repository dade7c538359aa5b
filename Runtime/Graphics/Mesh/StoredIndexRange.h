#pragma once
// The lowest and highest of count indices of one width stored as bytes of no alignment (a sub-mesh's
// vertex range). Any thread.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace StoredIndexRangeDetail
{
// Lanes of minima and maxima kept apart over a block of indices: one running pair waits on each
// comparison before the next (a few vector steps each without a vector minimum of the width), a block's
// lanes are four vectors of their own.
constexpr size_t kLanes = 32;
} // namespace StoredIndexRangeDetail

// count at least 1.
template <class Index> std::pair<uint32_t, uint32_t> StoredIndexRange(const uint8_t* indices, size_t count)
{
    const auto at = [indices](size_t i) {
        Index stored;
        std::memcpy(&stored, indices + i * sizeof(Index), sizeof(Index));
        return stored;
    };
    std::array<Index, StoredIndexRangeDetail::kLanes> lowest;
    std::array<Index, StoredIndexRangeDetail::kLanes> highest;
    lowest.fill(std::numeric_limits<Index>::max());
    highest.fill(0);
    size_t i = 0;
    for (; i + StoredIndexRangeDetail::kLanes <= count; i += StoredIndexRangeDetail::kLanes)
        for (size_t lane = 0; lane < StoredIndexRangeDetail::kLanes; ++lane)
        {
            lowest[lane] = std::min(lowest[lane], at(i + lane));
            highest[lane] = std::max(highest[lane], at(i + lane));
        }
    for (; i < count; ++i)
    {
        lowest[0] = std::min(lowest[0], at(i));
        highest[0] = std::max(highest[0], at(i));
    }
    return {*std::min_element(lowest.begin(), lowest.end()), *std::max_element(highest.begin(), highest.end())};
}
