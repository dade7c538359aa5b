/*
 * Pins down the open-addressing behaviour of the hash set: probe order, reuse of erased buckets,
 * growth, rehashing, and which memory label pays for the buckets. Small hash functors with chosen
 * collisions make the position of a key predictable, and iterating in bucket order then reveals
 * where it landed. Growth tests rest on a limit of floor(2 * buckets / 3) entries, with erased
 * buckets counting as used until a rehash. Where a test counts allocations, the place at which its
 * recorder is created decides which of them are seen.
 */
#include "Runtime/Core/Containers/hash_set.h"

#include "Runtime/Core/Tests/AllocationRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace HashSetTestsLocal
{
using Kind = RecordedAllocation::Kind;

// Hash equal to the key's low 16 bits: keys that differ above them collide on purpose.
struct LowBitsHash
{
    // For example, 0x10000 and 0 both hash to 0.
    uint32_t operator()(uint32_t key) const { return key & 0xFFFFu; }
};
// Every key hashes to the same value.
struct ConstantHash
{
    // With a single hash for all keys, the whole set forms one probe chain and only key comparison
    // tells entries apart.
    uint32_t value = 0;
    uint32_t operator()(uint32_t) const { return value; }
};
struct MarkerHash // hashes whose low bits make them look like the empty and deleted markers
{
    // Keys 0 to 3 give 0xFFFFFFFF down to 0xFFFFFFFC, and keys 4 to 7 repeat them, so each hash is
    // shared by two keys.
    uint32_t operator()(uint32_t key) const { return 0xFFFFFFFFu - (key % 4); }
};

// The set iterates in bucket order, so the result shows the table's layout as well as its
// contents.
template <class Set> std::vector<typename Set::value_type> InIterationOrder(const Set& set)
{
    return std::vector<typename Set::value_type>(set.begin(), set.end());
}

// Holds the keys 0 to count - 1. Returning the set must not copy its buckets, because some callers
// count the allocations made in here.
core::hash_set<int> Filled(int count, MemLabelId label = kMemHashMap)
{
    core::hash_set<int> set(label);
    for (int i = 0; i < count; ++i)
        set.insert(i);
    return set;
}

TEST(HashSet, AllocatesNothingWhenEmpty)
{
    AllocationRecorder recorder;
    core::hash_set<int> set(kMemPhysics);
    EXPECT_TRUE(set.empty());
    // An empty set reports one bucket without owning a block: it points at a shared array until
    // the first insertion.
    EXPECT_EQ(set.bucket_count(), 1u);
    EXPECT_TRUE(set.begin() == set.end());
    EXPECT_TRUE(set.find(7) == set.end());
    EXPECT_EQ(set.erase(7), 0u);
    set.clear();
    // Copying an empty set must not allocate either.
    core::hash_set<int> copy(set);
    EXPECT_TRUE(recorder.Records().empty());
}

TEST(HashSet, Allocates64BucketsUnderItsLabelWhenFirstInserted)
{
    AllocationRecorder recorder;
    {
        core::hash_set<int> set(kMemPhysics);
        EXPECT_TRUE(set.insert(5).second);
        EXPECT_EQ(set.bucket_count(), 64u);
        ASSERT_EQ(recorder.Records().size(), 1u);
        const RecordedAllocation& buckets = recorder.Records()[0];
        EXPECT_EQ(buckets.kind, Kind::Allocate);
        EXPECT_EQ(buckets.size, 64u * 8u); // {tag, int}
        EXPECT_EQ(buckets.alignment, 8u);
        EXPECT_EQ(buckets.label, kMemPhysics);
        EXPECT_STREQ(buckets.file, "Runtime/Core/Containers/hash_set.h");
        // This is the line of the allocating statement in hash_set.h, so adding or removing lines
        // above it there means updating this number.
        EXPECT_EQ(buckets.line, 708);
    }
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

TEST(HashSet, GrowsTo128BucketsOnFortyThirdDistinctInsert)
{
    struct Case
    {
        int inserts;
        size_t buckets;
        size_t bucketAllocations;
    };
    // The limits are floor(128 / 3) = 42 and floor(256 / 3) = 85. Growing allocates a new block
    // each time, so 86 entries have gone through blocks of 64, 128 and 256 buckets.
    const Case cases[] = {{1, 64, 1}, {42, 64, 1}, {43, 128, 2}, {85, 128, 2}, {86, 256, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "inserts=" << c.inserts);
        AllocationRecorder recorder;
        core::hash_set<int> set = Filled(c.inserts);
        // With 42 or 85 entries the table is exactly at its limit, so a set that grew before
        // looking for the key would fail here.
        set.insert(0); // present already: never grows the table
        EXPECT_EQ(set.size(), size_t(c.inserts));
        EXPECT_EQ(set.bucket_count(), c.buckets);
        EXPECT_EQ(recorder.Allocations(), c.bucketAllocations);
        for (int i = 0; i < c.inserts; ++i)
            EXPECT_TRUE(set.contains(i)) << i;
    }
}

TEST(HashSet, RehashesAtSameCapacityWhenMostEntriesAreErased)
{
    struct Case
    {
        int live; // entries left of 42 before one more insertion
        size_t buckets;
    };
    // Same capacity while live * 2 < floor(2 * 64 / 3) = 42, i.e. up to 20 live entries.
    const Case cases[] = {{0, 64}, {2, 64}, {20, 64}, {21, 128}, {42, 128}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "live=" << c.live);
        // Filling to 42 uses up the table's allowance. Erasing does not give it back, so the next
        // new key forces a rehash however few entries are left.
        core::hash_set<int> set = Filled(42);
        for (int i = c.live; i < 42; ++i)
            set.erase(i);
        // Created after the erasing, so the one allocation and one free counted below belong to
        // the rehash, which moves to a new block even when the capacity stays the same.
        AllocationRecorder recorder;
        EXPECT_TRUE(set.insert(1000).second);
        EXPECT_EQ(set.bucket_count(), c.buckets);
        EXPECT_EQ(recorder.Allocations(), 1u);
        EXPECT_EQ(recorder.Frees(), 1u);
        EXPECT_EQ(set.size(), size_t(c.live) + 1);
        for (int i = 0; i < 42; ++i)
            EXPECT_EQ(set.contains(i), i < c.live) << i;
        EXPECT_TRUE(set.contains(1000));
    }
}

TEST(HashSet, ProbesWithTriangularStepsFromHashDividedByIndexUnit)
{
    // Buckets of {tag, uint32} are 8 bytes: the start bucket is (hash & mask) / 8.
    core::hash_set<uint32_t, LowBitsHash> set;
    set.insert(0);       // bucket 0
    set.insert(8);       // bucket 1
    set.insert(24);      // bucket 3
    set.insert(0x10000); // hash 0: buckets 0, 1 and 3 are taken, triangular steps reach 6
    set.insert(40);      // bucket 5
    set.insert(64 * 8);  // hash 512 wraps to bucket 0, then 1, 3, 6, 10
    // Sorted by bucket: 0, 1, 3, 5, 6 and 10. Key 40 precedes 0x10000 although it was inserted
    // later. Linear probing would have put 0x10000 into bucket 2, ahead of 24.
    const std::vector<uint32_t> expected = {0, 8, 24, 40, 0x10000, 64 * 8};
    EXPECT_EQ(InIterationOrder(set), expected);
}

TEST(HashSet, UsesIndexUnitOf16WhenBucketsAre16Bytes)
{
    // Buckets of {tag, uint64} are 16 bytes: hashes 16 and 24 both start at bucket 1.
    struct Identity
    {
        // Dropping the upper half of the key changes nothing for the small keys used here.
        uint32_t operator()(uint64_t key) const { return static_cast<uint32_t>(key); }
    };
    core::hash_set<uint64_t, Identity> set;
    set.insert(32); // bucket 2
    set.insert(16); // bucket 1
    set.insert(24); // bucket 1 taken, then 2 taken, then 4
    // The occupied buckets are 1, 2 and 4. Dividing the hash by 8 instead of 16 would start 16 and
    // 24 at different buckets.
    const std::vector<uint64_t> expected = {16, 32, 24};
    EXPECT_EQ(InIterationOrder(set), expected);
}

TEST(HashSet, KeepsFindingPastErasedBucketsAndReusesThem)
{
    core::hash_set<uint32_t, ConstantHash> set;
    // All six share hash 0 and settle along one chain, in buckets 0, 1, 3, 6, 10 and 15.
    for (uint32_t key = 1; key <= 6; ++key)
        set.insert(key);
    EXPECT_EQ(set.erase(2u), 1u);
    EXPECT_EQ(set.erase(2u), 0u);
    // Key 2 left bucket 1, the second step of the chain. A lookup that took it for an empty bucket
    // would stop there and miss 3 to 6.
    for (uint32_t key : {1u, 3u, 4u, 5u, 6u})
        EXPECT_TRUE(set.contains(key)) << key;
    EXPECT_FALSE(set.contains(2u));

    set.insert(7); // takes the bucket 2 left
    const std::vector<uint32_t> expected = {1, 7, 3, 4, 5, 6};
    EXPECT_EQ(InIterationOrder(set), expected);
    EXPECT_EQ(set.size(), 6u);
}

TEST(HashSet, StoresKeysWhoseHashesLookLikeMarkers)
{
    core::hash_set<uint32_t, MarkerHash> set;
    for (uint32_t key = 0; key < 8; ++key)
        EXPECT_TRUE(set.insert(key).second) << key;
    EXPECT_EQ(set.size(), 8u);
    EXPECT_EQ(InIterationOrder(set).size(), 8u);
    for (uint32_t key = 0; key < 8; ++key)
        EXPECT_TRUE(set.contains(key)) << key;
    // Key 7 has the same hash as key 3 and must survive its removal.
    set.erase(3u);
    EXPECT_FALSE(set.contains(3u));
    EXPECT_EQ(InIterationOrder(set).size(), 7u);
}

TEST(HashSet, VisitsEachLiveEntryOnceWhenIterating)
{
    core::hash_set<int> set;
    std::set<int> expected;
    // A fixed start value makes the sequence of operations the same on each run.
    uint32_t state = 12345;
    for (int i = 0; i < 3000; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const int key = static_cast<int>(state >> 12);
        // The bit that picks insert or erase lies below the bits that form the key, so it is not
        // part of the key.
        if (state & 0x100)
        {
            // Both arguments change their container as well as reporting the outcome, so the two
            // sets stay in step.
            EXPECT_EQ(set.insert(key).second, expected.insert(key).second);
        }
        else
        {
            EXPECT_EQ(set.erase(key), expected.erase(key));
        }
    }
    const std::vector<int> visited = InIterationOrder(set);
    EXPECT_EQ(std::set<int>(visited.begin(), visited.end()), expected);
    // The std::set above merges repeated keys; comparing the vector's length is what catches an
    // entry visited twice.
    EXPECT_EQ(visited.size(), expected.size());
    EXPECT_EQ(set.size(), expected.size());
}

TEST(HashSet, ReturnsNextEntryWhenErasingThroughIterator)
{
    core::hash_set<int> set = Filled(100);
    // The loop header has no increment: erase already returns the next entry, and a further step
    // would skip it.
    for (auto it = set.begin(); it != set.end();)
    {
        if (*it % 2 == 0)
            it = set.erase(it);
        else
            ++it;
    }
    EXPECT_EQ(set.size(), 50u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(set.contains(i), i % 2 == 1) << i;
}

TEST(HashSet, RaisesExplicitResizeUntilEntriesFit)
{
    struct Case
    {
        int entries;
        size_t requested;
        size_t buckets;
    };
    // Requests are rounded up to a power of two, so 1000 becomes 1024 and 200 becomes 256, and
    // then raised if the entries need more room.
    const Case cases[] = {
        {0, 1024, 1024}, {10, 1000, 1024}, {100, 2, 256}, // 128 buckets hold only 85
        {100, 200, 256}, {0, 0, 1},                       // empty and 0: back to the shared array
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "entries=" << c.entries << " requested=" << c.requested);
        core::hash_set<int> set = Filled(c.entries);
        set.resize(c.requested);
        EXPECT_EQ(set.bucket_count(), c.buckets);
        for (int i = 0; i < c.entries; ++i)
            EXPECT_TRUE(set.contains(i)) << i;
        for (int i = c.entries; i < c.entries + 50; ++i)
            set.insert(i); // still inserts and grows normally
        EXPECT_EQ(set.size(), size_t(c.entries) + 50);
    }
}

TEST(HashSet, TakesTheReservedCountWithoutGrowingAndNeverShrinks)
{
    struct Case
    {
        int entries;    // already in the set
        size_t reserve; // entries in all
        size_t buckets; // afterwards
    };
    // For 1000 entries, 1024 buckets fall short with a limit of 682, so the next power of two is
    // taken. Filled(100) has already grown to 256 buckets.
    const Case cases[] = {
        {0, 42, 64},   {0, 43, 128}, // two thirds of the buckets hold entries
        {10, 1000, 2048}, {100, 10, 256}, {100, 0, 256}, // room already: unchanged
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "entries=" << c.entries << " reserve=" << c.reserve);
        core::hash_set<int> set = Filled(c.entries);
        set.reserve(c.reserve);
        EXPECT_EQ(set.bucket_count(), c.buckets);
        for (int i = 0; i < c.entries; ++i)
            EXPECT_TRUE(set.contains(i)) << i;
        // Starts after reserve, so that a single allocation while filling up to the reserved count
        // fails the test. When the reserve is smaller than the entries, the loop below does
        // nothing.
        AllocationRecorder recorder;
        for (int i = c.entries; i < int(c.reserve); ++i)
            set.insert(i);
        EXPECT_EQ(recorder.Allocations(), 0u);
        EXPECT_EQ(set.size(), std::max(size_t(c.entries), c.reserve));
    }
}

TEST(HashSet, AllocatesRequestedBucketCountAtConstruction)
{
    AllocationRecorder recorder;
    // The count given here is a number of buckets, not of entries; 65536 buckets would take 43690
    // entries, far more than are inserted below.
    core::hash_set<int> set(65536, kMemBaseObject);
    EXPECT_EQ(set.bucket_count(), 65536u);
    ASSERT_EQ(recorder.Allocations(), 1u);
    EXPECT_EQ(recorder.Records()[0].size, 65536u * 8u);
    EXPECT_EQ(recorder.Records()[0].label, kMemBaseObject);
    for (int i = 0; i < 1000; ++i)
        set.insert(i);
    EXPECT_EQ(recorder.Allocations(), 1u);
}

TEST(HashSet, CopiesIndependentlyAndKeepsLabels)
{
    AllocationRecorder recorder;
    {
        // Fifty entries exceed the limit of 42, so this set has 128 buckets, the number expected
        // after clear() further down.
        core::hash_set<int> original = Filled(50, kMemPhysics);
        core::hash_set<int> copy(original);
        EXPECT_EQ(copy.get_memory_label(), kMemPhysics);
        original.erase(3);
        EXPECT_TRUE(copy.contains(3));
        EXPECT_EQ(copy.size(), 50u);

        core::hash_set<int> assigned(kMemAudio);
        assigned.insert(-1);
        // Assignment replaces the contents but not the label. The old entry -1 has to go, and the
        // set must not take over Physics from the source.
        assigned = original;
        EXPECT_EQ(assigned.get_memory_label(), kMemAudio);
        EXPECT_FALSE(assigned.contains(-1));
        EXPECT_FALSE(assigned.contains(3));
        EXPECT_EQ(assigned.size(), 49u);

        core::hash_set<int> moved(kMemAudio);
        // A block must be freed under the label it was allocated with, so it cannot change hands
        // between sets with different labels.
        moved = std::move(copy); // other label: copied, keeps Audio
        EXPECT_EQ(moved.get_memory_label(), kMemAudio);
        EXPECT_EQ(moved.size(), 50u);

        // Construction has no earlier label to keep, so the new set takes over the source's label
        // with its contents and leaves the source empty.
        core::hash_set<int> taken(std::move(original));
        EXPECT_EQ(taken.get_memory_label(), kMemPhysics);
        EXPECT_EQ(taken.size(), 49u);
        EXPECT_TRUE(original.empty());

        taken.clear();
        EXPECT_TRUE(taken.empty());
        EXPECT_EQ(taken.bucket_count(), 128u); // clear keeps the buckets
        // Inserting after clear() shows that the kept buckets are still usable.
        taken.insert(1);
    }
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}
} // namespace HashSetTestsLocal
