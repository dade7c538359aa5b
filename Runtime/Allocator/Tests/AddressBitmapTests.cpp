#include "Runtime/Allocator/AddressBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The bitmap never touches the memory behind an address, so these tests use made-up addresses.
namespace AddressBitmapTests
{
const void* At(uint64_t address)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
}

constexpr uint64_t kBase = 0x123400000000ull; // region key 0x1234, low half 0

size_t FullPathBytes()
{
    return AddressBitmap::GetRootNodeSize() + AddressBitmap::GetLevel2NodeSize() + AddressBitmap::GetLevel3NodeSize() +
           AddressBitmap::GetLevel4NodeSize();
}
} // namespace AddressBitmapTests

TEST(AddressBitmap, CountsTheFixedNodeSizesWhenNodesAreMeasured)
{
    EXPECT_EQ(AddressBitmap::GetRootNodeSize(), 1032u);
    EXPECT_EQ(AddressBitmap::GetLevel2NodeSize(), 1032u);
    EXPECT_EQ(AddressBitmap::GetLevel3NodeSize(), 264u);
    EXPECT_EQ(AddressBitmap::GetLevel4NodeSize(), 68u);
}

TEST(AddressBitmap, CreatesAndFreesNodesPerLevelWhenBlocksComeAndGo)
{
    using namespace AddressBitmapTests;
    const size_t l2 = AddressBitmap::GetLevel2NodeSize(), l3 = AddressBitmap::GetLevel3NodeSize(),
                 l4 = AddressBitmap::GetLevel4NodeSize();
    struct Case
    {
        const char* what;
        uint64_t address;
        size_t bytesAdded;
    };
    const Case cases[] = {
        {"first block: a whole path", kBase, FullPathBytes()},
        {"next granule, same word", kBase + 16, 0},
        {"other word of the same level-4 node (bit 9)", kBase + 512, 0},
        {"new level-4 node (bit 13)", kBase + (1ull << 13), l4},
        {"new level-3 node (bit 18)", kBase + (1ull << 18), l3 + l4},
        {"new level-2 node (bit 25)", kBase + (1ull << 25), l2 + l3 + l4},
        {"last granule of the region", kBase + 0xFFFFFFF0ull, l2 + l3 + l4},
        {"new region (bit 32)", kBase + (1ull << 32), FullPathBytes()},
        {"region of the low 4 GB", 0x10, FullPathBytes()},
    };
    AddressBitmap bitmap;
    std::vector<size_t> bytesBefore;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bytesBefore.push_back(bitmap.GetNodeBytes());
        EXPECT_EQ(bitmap.Set(At(c.address)), AddressBitmap::SetResult::kRecorded);
        EXPECT_EQ(bitmap.GetNodeBytes() - bytesBefore.back(), c.bytesAdded);
        EXPECT_TRUE(bitmap.Test(At(c.address)));
    }
    EXPECT_EQ(bitmap.GetUsedRegionCount(), 3);

    // Clearing in reverse gives every node back exactly when its last block goes.
    for (size_t i = std::size(cases); i-- > 0;)
    {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(bitmap.Clear(At(cases[i].address)));
        EXPECT_FALSE(bitmap.Test(At(cases[i].address)));
        EXPECT_EQ(bitmap.GetNodeBytes(), bytesBefore[i]);
    }
    EXPECT_EQ(bitmap.GetNodeBytes(), 0u);
    EXPECT_EQ(bitmap.GetUsedRegionCount(), 0);
}

TEST(AddressBitmap, AnswersOnlyForRecordedBlockStartsWhenAskedAboutOtherAddresses)
{
    using namespace AddressBitmapTests;
    AddressBitmap bitmap;
    ASSERT_EQ(bitmap.Set(At(kBase + 64)), AddressBitmap::SetResult::kRecorded);
    struct Case
    {
        const char* what;
        uint64_t address;
        bool expected;
    };
    const Case cases[] = {
        {"the block", kBase + 64, true},
        {"one byte into the block", kBase + 65, false},
        {"the granule before", kBase + 48, false},
        {"the granule after", kBase + 80, false},
        {"same low bits in another region", kBase + 64 + (1ull << 32), false},
        {"same low bits in the low 4 GB", 64, false},
        {"null", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bitmap.Test(At(c.address)), c.expected);
    }
    EXPECT_FALSE(bitmap.Clear(At(kBase + 80))); // not recorded: nothing changes
    EXPECT_TRUE(bitmap.Test(At(kBase + 64)));
    EXPECT_TRUE(bitmap.Clear(At(kBase + 64)));
}

TEST(AddressBitmap, KeepsOneRecordWhenSetTwice)
{
    using namespace AddressBitmapTests;
    AddressBitmap bitmap;
    bitmap.Set(At(kBase));
    bitmap.Set(At(kBase));
    EXPECT_TRUE(bitmap.Clear(At(kBase)));
    EXPECT_FALSE(bitmap.Test(At(kBase)));
    EXPECT_EQ(bitmap.GetNodeBytes(), 0u);
}

TEST(AddressBitmap, RecordsBlocksOutsideTheRegionsWhenEveryRegionIsTaken)
{
    using namespace AddressBitmapTests;
    AddressBitmap bitmap;
    const uint64_t kRegionSize = 1ull << 32;
    for (int r = 0; r < AddressBitmap::kRegionCount; ++r)
        ASSERT_EQ(bitmap.Set(At(kBase + r * kRegionSize)), AddressBitmap::SetResult::kRecorded) << r;
    EXPECT_EQ(bitmap.GetUsedRegionCount(), AddressBitmap::kRegionCount);

    // Enough blocks beyond the regions to make the outside table grow several times.
    const uint64_t beyond = kBase + AddressBitmap::kRegionCount * kRegionSize;
    const int kOutsideBlocks = 300;
    for (int i = 0; i < kOutsideBlocks; ++i)
        ASSERT_EQ(bitmap.Set(At(beyond + i * 16)), AddressBitmap::SetResult::kOutsideRegions) << i;
    EXPECT_EQ(bitmap.GetOutsideCount(), static_cast<size_t>(kOutsideBlocks));
    for (int i = 0; i < kOutsideBlocks; ++i)
        EXPECT_TRUE(bitmap.Test(At(beyond + i * 16))) << i;
    EXPECT_FALSE(bitmap.Test(At(beyond + kOutsideBlocks * 16)));
    EXPECT_FALSE(bitmap.Test(At(beyond + 8)));

    // Freeing a region lets the next new key claim it; blocks already recorded outside stay found.
    ASSERT_TRUE(bitmap.Clear(At(kBase)));
    EXPECT_EQ(bitmap.Set(At(beyond + kOutsideBlocks * 16)), AddressBitmap::SetResult::kRecorded);
    for (int i = 0; i < kOutsideBlocks; i += 2)
        EXPECT_TRUE(bitmap.Clear(At(beyond + i * 16))) << i;
    for (int i = 0; i < kOutsideBlocks; ++i)
        EXPECT_EQ(bitmap.Test(At(beyond + i * 16)), i % 2 == 1) << i;
    for (int i = 1; i < kOutsideBlocks; i += 2)
        EXPECT_TRUE(bitmap.Clear(At(beyond + i * 16))) << i;
    EXPECT_EQ(bitmap.GetOutsideCount(), 0u);

    EXPECT_TRUE(bitmap.Clear(At(beyond + kOutsideBlocks * 16)));
    for (int r = 1; r < AddressBitmap::kRegionCount; ++r)
        EXPECT_TRUE(bitmap.Clear(At(kBase + r * kRegionSize))) << r;
    EXPECT_EQ(bitmap.GetNodeBytes(), 0u);
}

TEST(AddressBitmap, KeepsNeighboursApartWhenAddressIsNotAlignedTo16)
{
    using namespace AddressBitmapTests;
    AddressBitmap bitmap;
    EXPECT_EQ(bitmap.Set(At(kBase + 8)), AddressBitmap::SetResult::kRecorded);
    EXPECT_TRUE(bitmap.Test(At(kBase + 8)));
    EXPECT_FALSE(bitmap.Test(At(kBase)));
    EXPECT_FALSE(bitmap.Test(At(kBase + 16)));
    EXPECT_TRUE(bitmap.Clear(At(kBase + 8)));
    EXPECT_FALSE(bitmap.Test(At(kBase + 8)));
    EXPECT_EQ(bitmap.GetNodeBytes(), 0u);
}

TEST(AddressBitmap, StartsCleanWhenPathsAreBuiltAgainFromGivenBackNodes)
{
    using namespace AddressBitmapTests;
    AddressBitmap bitmap;
    // Two blocks in different level-4 nodes and words; all four levels are given back after.
    const uint64_t first = kBase + 0x10, second = kBase + (1ull << 13) + 0x1F0;
    bitmap.Set(At(first));
    bitmap.Set(At(second));
    bitmap.Clear(At(first));
    bitmap.Clear(At(second));
    ASSERT_EQ(bitmap.GetNodeBytes(), 0u);

    // A new path in another region reuses them: no trace of the old bits may show.
    const uint64_t third = kBase + (7ull << 32) + 0x10;
    EXPECT_EQ(bitmap.Set(At(third)), AddressBitmap::SetResult::kRecorded);
    EXPECT_EQ(bitmap.GetNodeBytes(), FullPathBytes());
    EXPECT_TRUE(bitmap.Test(At(third)));
    EXPECT_FALSE(bitmap.Test(At(third - 0x10 + (1ull << 13) + 0x1F0)));
    EXPECT_FALSE(bitmap.Test(At(first)));
    EXPECT_FALSE(bitmap.Test(At(second)));
    EXPECT_TRUE(bitmap.Clear(At(third)));
    EXPECT_EQ(bitmap.GetUsedRegionCount(), 0);
}
