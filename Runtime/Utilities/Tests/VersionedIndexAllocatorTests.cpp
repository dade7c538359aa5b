/*
 * Exercises an allocator that hands out small indices and stamps each with a reuse count, so that
 * an old holder can be told from a new one. A slot packs the count into its top 8 bits above a
 * 24-bit field, which equals the index itself while the slot is in use. Allocation raises the
 * count, and freeing puts the index on a last-in, first-out list that is emptied before the table
 * grows.
 */
#include "Runtime/Utilities/VersionedIndexAllocator.h"

#include "Runtime/Core/Tests/AllocationRecorder.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST(VersionedIndexAllocator, IssuesOneUpwardsAndNeverZeroWhenFresh)
{
    VersionedIndexAllocator allocator(kMemUtility);
    // All 24 low bits set with a count of 0. The field differs from index 0, so the slot never
    // reads as in use and 0 can mean "no index".
    EXPECT_EQ(allocator.GetSlot(0), 0xFFFFFFu); // reserved
    EXPECT_FALSE(allocator.IsInUse(0));
    for (uint32_t expected = 1; expected <= 5; ++expected)
    {
        const uint32_t index = allocator.AllocateIndex();
        EXPECT_EQ(index, expected);
        // For index 1 this is 0x01000001: the first issue already raises the count from 0 to 1.
        EXPECT_EQ(allocator.GetSlot(index), (1u << 24) | index); // issued once
    }
    EXPECT_EQ(allocator.GetSlotCount(), 6u);
}

TEST(VersionedIndexAllocator, AdvancesReuseCountWhenIndexIsReissued)
{
    VersionedIndexAllocator allocator(kMemUtility);
    EXPECT_EQ(allocator.AllocateIndex(), 1u);
    allocator.FreeIndex(1);
    EXPECT_EQ(allocator.GetSlot(1) >> 24, 1u); // a free slot keeps its count
    EXPECT_EQ(allocator.AllocateIndex(), 1u);
    EXPECT_EQ(allocator.GetSlot(1), (2u << 24) | 1u);
}

TEST(VersionedIndexAllocator, ReusesMostRecentlyFreedIndexFirst)
{
    VersionedIndexAllocator allocator(kMemUtility);
    for (int i = 0; i < 6; ++i)
        allocator.AllocateIndex();
    allocator.FreeIndex(2);
    allocator.FreeIndex(5);
    allocator.FreeIndex(3);
    EXPECT_EQ(allocator.AllocateIndex(), 3u);
    EXPECT_EQ(allocator.AllocateIndex(), 5u);
    EXPECT_EQ(allocator.AllocateIndex(), 2u);
    // Six indices were issued and the three freed ones are taken again, so the next must be new.
    EXPECT_EQ(allocator.AllocateIndex(), 7u);
}

// A holder that kept the versioned value sees that its index went to someone else.
TEST(VersionedIndexAllocator, DetectsStaleVersionedIndexWhenIndexWasReissued)
{
    VersionedIndexAllocator allocator(kMemUtility);
    const uint32_t index = allocator.AllocateIndex();
    const uint32_t mine = allocator.GetVersionedIndex(index);
    EXPECT_TRUE(allocator.IsCurrent(mine));
    allocator.FreeIndex(index);
    EXPECT_FALSE(allocator.IsCurrent(mine)); // freed
    // A free slot has no versioned value to give out; 0 stands for none and is never current.
    EXPECT_EQ(allocator.GetVersionedIndex(index), 0u);
    EXPECT_EQ(allocator.AllocateIndex(), index);
    const uint32_t theirs = allocator.GetVersionedIndex(index);
    EXPECT_FALSE(allocator.IsCurrent(mine)); // reissued: same index, newer count
    EXPECT_TRUE(allocator.IsCurrent(theirs));
    EXPECT_EQ(VersionedIndexAllocator::IndexOf(theirs), index);
    EXPECT_EQ(VersionedIndexAllocator::VersionOf(theirs), VersionedIndexAllocator::VersionOf(mine) + 1);
    EXPECT_FALSE(allocator.IsCurrent(0));
    // Index 999 lies beyond the table, so the check has to bound the index before it reads a slot.
    EXPECT_FALSE(allocator.IsCurrent((1u << 24) | 999)); // never issued
}

TEST(VersionedIndexAllocator, WrapsReuseCountAt256)
{
    VersionedIndexAllocator allocator(kMemUtility);
    // Each round frees the index it just took, so index 1 is reissued every time and its count
    // climbs to 255. The next issue wraps the 8 bits to 0.
    for (int i = 0; i < 255; ++i)
        allocator.FreeIndex(allocator.AllocateIndex());
    EXPECT_EQ(allocator.GetSlot(1) >> 24, 255u);
    EXPECT_EQ(allocator.AllocateIndex(), 1u);
    EXPECT_EQ(allocator.GetSlot(1), 1u); // count 0 again, still in use
    // With a count of 0 the slot equals the bare index, so use cannot be judged by a nonzero
    // count.
    EXPECT_TRUE(allocator.IsInUse(1));
}

TEST(VersionedIndexAllocator, RefusesAndReportsWhenFreeingIndexNotInUse)
{
    struct Case
    {
        const char* what;
        uint32_t index;
    };
    const Case cases[] = {{"reserved", 0}, {"freed twice", 1}, {"never issued", 40}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VersionedIndexAllocator allocator(kMemUtility);
        allocator.AllocateIndex();
        allocator.AllocateIndex();
        allocator.FreeIndex(1);
        // Starts after the valid FreeIndex(1), so the entry found can come only from the refused
        // call.
        LogCapture capture;
        allocator.FreeIndex(c.index);
        EXPECT_TRUE(capture.HasEntryContaining("which is not in use"));
        // The free list is intact: 1 comes back once, then new indices.
        EXPECT_EQ(allocator.AllocateIndex(), 1u);
        EXPECT_EQ(allocator.AllocateIndex(), 3u);
    }
}

TEST(VersionedIndexAllocator, KeepsEveryIssuedIndexDistinctWhenChurned)
{
    VersionedIndexAllocator allocator(kMemUtility);
    std::vector<uint32_t> live;
    std::set<uint32_t> liveSet;
    for (int step = 0; step < 2000; ++step)
    {
        // Two steps in three allocate and the third frees, so the live set keeps growing: 1334
        // allocations and 666 frees leave 668 live.
        if (step % 3 == 2 && !live.empty())
        {
            // Picks a victim by arithmetic instead of a random source, so a failure repeats at the
            // same step.
            const size_t pick = (step * 13) % live.size();
            allocator.FreeIndex(live[pick]);
            // Must come before live.erase, which moves another element into this position.
            liveSet.erase(live[pick]);
            live.erase(live.begin() + pick);
            continue;
        }
        const uint32_t index = allocator.AllocateIndex();
        ASSERT_NE(index, 0u);
        ASSERT_TRUE(liveSet.insert(index).second) << "index " << index << " issued twice";
        live.push_back(index);
    }
    // No index is lost to the free list: every slot not live comes back before the table grows.
    const uint32_t slots = allocator.GetSlotCount();
    // Slot 0 is reserved, so it is neither live nor free. An index lost by the free list would
    // still be counted here, and the loop would then draw a new index and fail ASSERT_LT.
    const size_t freeCount = slots - 1 - liveSet.size();
    for (size_t i = 0; i < freeCount; ++i)
    {
        const uint32_t index = allocator.AllocateIndex();
        ASSERT_LT(index, slots);
        ASSERT_TRUE(liveSet.insert(index).second) << "index " << index << " issued twice";
    }
    // The table covers 0 to slots - 1 and all but 0 are live, so the next index is the first
    // beyond it.
    EXPECT_EQ(allocator.AllocateIndex(), slots);
}

TEST(VersionedIndexAllocator, AllocatesTableUnderGivenLabel)
{
    AllocationRecorder recorder;
    {
        VersionedIndexAllocator allocator(kMemSprites);
        for (int i = 0; i < 10; ++i)
            allocator.AllocateIndex();
    }
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(recorder.Records().empty());
    for (const RecordedAllocation& record : recorder.Records())
        EXPECT_EQ(record.label, kMemSprites);
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
}
