#include "Runtime/Allocator/AddressBitmap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <thread>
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
    // Child pointers and bit words only: the nodes keep no counts.
    EXPECT_EQ(AddressBitmap::GetRootNodeSize(), 1024u);
    EXPECT_EQ(AddressBitmap::GetLevel2NodeSize(), 1024u);
    EXPECT_EQ(AddressBitmap::GetLevel3NodeSize(), 256u);
    EXPECT_EQ(AddressBitmap::GetLevel4NodeSize(), 64u);
}

TEST(AddressBitmap, CreatesNodesPerLevelOnceWhenBlocksComeAndGo)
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

    // Nodes stay when their blocks go (another thread may be walking through them), and the
    // same paths serve the blocks again without new nodes.
    const size_t allNodes = bitmap.GetNodeBytes();
    for (size_t i = std::size(cases); i-- > 0;)
    {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(bitmap.Clear(At(cases[i].address)));
        EXPECT_FALSE(bitmap.Test(At(cases[i].address)));
        EXPECT_EQ(bitmap.GetNodeBytes(), allNodes);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(bitmap.Test(At(c.address)));
        EXPECT_EQ(bitmap.Set(At(c.address)), AddressBitmap::SetResult::kRecorded);
        EXPECT_TRUE(bitmap.Test(At(c.address)));
    }
    EXPECT_EQ(bitmap.GetNodeBytes(), allNodes);
    EXPECT_EQ(bitmap.GetUsedRegionCount(), 3);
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
    EXPECT_EQ(bitmap.GetNodeBytes(), FullPathBytes());
    EXPECT_TRUE(bitmap.Clear(At(kBase)));
    EXPECT_FALSE(bitmap.Test(At(kBase)));
    EXPECT_FALSE(bitmap.Clear(At(kBase)));
}

TEST(AddressBitmap, SetsABlockAgainWhereItsClearSaidItLivedAndOnlyThatBlock)
{
    using namespace AddressBitmapTests;
    AddressBitmap bitmap;
    // Neighbours in the same word and node, a block in another node, and one recorded outside.
    const uint64_t addresses[] = {kBase, kBase + 16, kBase + 0x10000, kBase + 8};
    for (uint64_t address : addresses)
        bitmap.Set(At(address));
    for (uint64_t address : addresses)
    {
        SCOPED_TRACE(testing::Message() << std::hex << address);
        const void* place = At(1);
        ASSERT_TRUE(bitmap.Clear(At(address), &place));
        EXPECT_EQ(place == nullptr, (address & 15) != 0) << "a bit in a tree has a place, an outside record none";
        EXPECT_FALSE(bitmap.Test(At(address)));
        EXPECT_EQ(bitmap.SetAt(At(address), place), AddressBitmap::SetResult::kRecorded);
        EXPECT_TRUE(bitmap.Test(At(address)));
        for (uint64_t other : addresses)
            EXPECT_TRUE(bitmap.Test(At(other))) << std::hex << other << " kept";
    }
    EXPECT_FALSE(bitmap.Test(At(kBase + 32))) << "setting at a place marks only the block asked for";
    const void* place = At(1);
    EXPECT_FALSE(bitmap.Clear(At(kBase + 32), &place));
    EXPECT_EQ(place, nullptr) << "an unrecorded pointer has no place";
    EXPECT_EQ(bitmap.SetAt(At(kBase + 32), nullptr), AddressBitmap::SetResult::kRecorded) << "no place: a plain Set";
    EXPECT_TRUE(bitmap.Clear(At(kBase + 32)));
    for (uint64_t address : addresses)
        EXPECT_TRUE(bitmap.Clear(At(address))) << std::hex << address << " cleared once";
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

    // A region keeps its key when its blocks go: a new key still goes outside, while blocks of the
    // keyed regions keep their trees.
    ASSERT_TRUE(bitmap.Clear(At(kBase)));
    EXPECT_EQ(bitmap.Set(At(beyond + kOutsideBlocks * 16)), AddressBitmap::SetResult::kOutsideRegions);
    EXPECT_EQ(bitmap.Set(At(kBase + 16)), AddressBitmap::SetResult::kRecorded);
    EXPECT_EQ(bitmap.GetOutsideCount(), static_cast<size_t>(kOutsideBlocks + 1));
    for (int i = 0; i < kOutsideBlocks; i += 2)
        EXPECT_TRUE(bitmap.Clear(At(beyond + i * 16))) << i;
    for (int i = 0; i < kOutsideBlocks; ++i)
        EXPECT_EQ(bitmap.Test(At(beyond + i * 16)), i % 2 == 1) << i;
    for (int i = 1; i < kOutsideBlocks; i += 2)
        EXPECT_TRUE(bitmap.Clear(At(beyond + i * 16))) << i;
    EXPECT_TRUE(bitmap.Clear(At(beyond + kOutsideBlocks * 16)));
    EXPECT_EQ(bitmap.GetOutsideCount(), 0u);

    // The outside table goes with its last entry; the regions' paths stay.
    EXPECT_TRUE(bitmap.Clear(At(kBase + 16)));
    for (int r = 1; r < AddressBitmap::kRegionCount; ++r)
        EXPECT_TRUE(bitmap.Clear(At(kBase + r * kRegionSize))) << r;
    EXPECT_EQ(bitmap.GetNodeBytes(), AddressBitmap::kRegionCount * FullPathBytes());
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

TEST(AddressBitmap, KeepsEveryThreadsRecordsWhenThreadsSetAndClearNeighbouringBlocks)
{
    using namespace AddressBitmapTests;
    // Each thread owns every kThreads-th granule, so all threads write the same bit words and the
    // same fresh nodes at once; a lost update would drop or resurrect a neighbour's bit.
    constexpr int kThreads = 8;
    constexpr int kGranules = 4096; // spans eight level-4 nodes
    constexpr int kRounds = 50;
    AddressBitmap bitmap;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    for (int g = t; g < kGranules; g += kThreads)
                        bitmap.Set(At(kBase + g * 16));
                    for (int g = t; g < kGranules; g += kThreads)
                        failures += bitmap.Test(At(kBase + g * 16)) ? 0 : 1;
                    if (round + 1 == kRounds)
                        break; // the last round's records stay for the check below
                    for (int g = t; g < kGranules; g += kThreads)
                        failures += bitmap.Clear(At(kBase + g * 16)) ? 0 : 1;
                    for (int g = t; g < kGranules; g += kThreads)
                        failures += bitmap.Test(At(kBase + g * 16)) ? 1 : 0;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    for (int g = 0; g < kGranules; ++g)
        ASSERT_TRUE(bitmap.Test(At(kBase + g * 16))) << g;
    // Nodes raced for by every thread were installed once each: one root, level-2 and level-3
    // node and the level-4 nodes the span needs.
    const size_t level4Nodes = (kGranules * 16) / 8192;
    EXPECT_EQ(bitmap.GetNodeBytes(), AddressBitmap::GetRootNodeSize() + AddressBitmap::GetLevel2NodeSize() +
                                         AddressBitmap::GetLevel3NodeSize() +
                                         level4Nodes * AddressBitmap::GetLevel4NodeSize());
    EXPECT_EQ(bitmap.GetUsedRegionCount(), 1);
}

TEST(AddressBitmap, ClearsEachRecordOnceWhenThreadsRaceToClearIt)
{
    using namespace AddressBitmapTests;
    constexpr int kThreads = 8;
    constexpr int kBlocks = 2000;
    AddressBitmap bitmap;
    // Half the blocks outside the trees (not 16-aligned), where the outside table decides.
    auto address = [](int i) { return kBase + i * 32 + (i % 2 == 0 ? 0 : 8); };
    for (int i = 0; i < kBlocks; ++i)
        ASSERT_NE(bitmap.Set(At(address(i))), AddressBitmap::SetResult::kNoMemory);
    std::vector<std::atomic<int>> clears(kBlocks);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < kBlocks; ++i)
                {
                    if (bitmap.Clear(At(address(i))))
                        clears[i] += 1;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kBlocks; ++i)
        ASSERT_EQ(clears[i].load(), 1) << "block " << i;
    EXPECT_EQ(bitmap.GetOutsideCount(), 0u);
}

TEST(AddressBitmap, GivesEachNewRegionOneSlotWhenThreadsClaimRegionsAtOnce)
{
    using namespace AddressBitmapTests;
    // Every thread records blocks in the same new regions in a different order: each key must
    // end up in exactly one region, and no more regions than exist may be handed out.
    constexpr int kThreads = 8;
    const int regions = AddressBitmap::kRegionCount + 2;
    AddressBitmap bitmap;
    std::atomic<int> outside{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < regions; ++i)
                {
                    const int region = (i + t) % regions;
                    const uint64_t block = kBase + (static_cast<uint64_t>(region) << 32) + t * 16;
                    if (bitmap.Set(At(block)) == AddressBitmap::SetResult::kOutsideRegions)
                        outside += 1;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(bitmap.GetUsedRegionCount(), AddressBitmap::kRegionCount);
    EXPECT_EQ(bitmap.GetOutsideCount(), static_cast<size_t>(outside.load()));
    for (int region = 0; region < regions; ++region)
    {
        for (int t = 0; t < kThreads; ++t)
        {
            const uint64_t block = kBase + (static_cast<uint64_t>(region) << 32) + t * 16;
            EXPECT_TRUE(bitmap.Test(At(block))) << "region " << region << " thread " << t;
            EXPECT_TRUE(bitmap.Clear(At(block)));
        }
    }
    EXPECT_EQ(bitmap.GetOutsideCount(), 0u);
}

TEST(AddressBitmap, AnswersForItsOwnRecordsWhenTheLastAskedBitmapIsGoneOrAnother)
{
    using namespace AddressBitmapTests;
    // A thread remembers the node of its last look-up: the answers must stay those of the bitmap
    // asked, whether the remembered node is another bitmap's, a destroyed one's, or a neighbour's.
    const void* recorded = At(kBase + 0x4000);
    const void* sameNode = At(kBase + 0x4010);
    const void* nextNode = At(kBase + 0x6000);
    alignas(AddressBitmap) unsigned char storage[sizeof(AddressBitmap)];
    auto* first = new (storage) AddressBitmap();
    first->Set(recorded);
    ASSERT_TRUE(first->Test(recorded));
    EXPECT_FALSE(first->Test(sameNode));
    first->~AddressBitmap();
    // The same storage, so the same object address, with no records.
    auto* second = new (storage) AddressBitmap();
    EXPECT_FALSE(second->Test(recorded));
    EXPECT_FALSE(second->Test(sameNode));
    second->Set(sameNode);
    AddressBitmap other;
    other.Set(nextNode);
    const struct
    {
        const AddressBitmap* bitmap;
        const void* address;
        bool owned;
    } cases[] = {
        {second, sameNode, true}, {&other, sameNode, false}, {second, recorded, false}, {&other, nextNode, true},
        {second, nextNode, false}, {second, sameNode, true}, {&other, recorded, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bitmap->Test(c.address), c.owned) << "address " << c.address;
    second->Clear(sameNode);
    EXPECT_FALSE(second->Test(sameNode));
    second->~AddressBitmap();
}
