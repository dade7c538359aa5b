// A sub-mesh's vertex range from its stored indices (StoredIndexRange) against the plain minimum and
// maximum: the extremes at the start, in any lane of a block and in the part after the last block,
// in both widths, the widths' own ends included.
#include "Runtime/Graphics/Mesh/StoredIndexRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace StoredIndexRangeTestsCpp
{
struct Case
{
    size_t count;
    size_t lowestAt;
    size_t highestAt;
};

template <class Index> void ExpectPlainRange(const Case& c, Index lowest, Index highest)
{
    std::vector<Index> indices(c.count);
    for (size_t i = 0; i < c.count; ++i)
        indices[i] = static_cast<Index>(1000 + (i * 37) % 500);
    indices[c.lowestAt] = lowest;
    indices[c.highestAt] = highest;
    const auto [plainLowest, plainHighest] = std::minmax_element(indices.begin(), indices.end());
    const auto [first, last] = StoredIndexRange<Index>(reinterpret_cast<const uint8_t*>(indices.data()), c.count);
    EXPECT_EQ(first, *plainLowest);
    EXPECT_EQ(last, *plainHighest);
}

TEST(StoredIndexRangeTest, TheLowestAndHighestWhereverTheyLie)
{
    const Case cases[] = {
        {1, 0, 0},    // one index
        {31, 30, 0},  // under a block
        {32, 31, 17}, // one block, its last lane
        {33, 32, 1},  // the lowest after the block
        {64, 40, 63}, // two blocks
        {97, 5, 96},  // the highest in the part after three blocks
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " indices, lowest at " << c.lowestAt << ", highest at "
                                        << c.highestAt);
        ExpectPlainRange<uint16_t>(c, 3, 2000);
        ExpectPlainRange<uint16_t>(c, 0, 65535);
        ExpectPlainRange<uint32_t>(c, 7, 70000);
        ExpectPlainRange<uint32_t>(c, 0, 0xFFFFFFFFu);
    }
}
} // namespace StoredIndexRangeTestsCpp
