// The Remapper: IDs handed out upwards from 2 in steps of 2, both directions of the table, reserved
// blocks of scene loads, whole files forgotten, and the end of the ID range.
#include "Runtime/BaseClasses/Serialize/Remapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

// Checks the table that turns a pair of file index and path ID into an instance ID and back.
// Remapper tests build a fresh table, so expected IDs follow from counting the requests made so
// far. GetOrCreateInstanceID fills the table, GetIdentifier asks it in reverse, and Remove and
// RemoveCompleteFile must clear both directions without letting an old ID be handed out again. The
// KeyRunHash test needs no table and looks at the two key hashes alone. The overflow cases sit in
// helper functions that a death test runs in a child process.
TEST(Remapper, HandsOutEvenIDsFromTwoAndAnswersBothWays)
{
    Remapper remapper;
    EXPECT_EQ(remapper.GetOrCreateInstanceID({0, 10}), 2);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({1, 10}), 4);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({0, 10}), 2);
    // File index -1 stands for no file: the answer is 0 and no entry is made, which is why the
    // count below is still 2.
    EXPECT_EQ(remapper.GetOrCreateInstanceID({-1, 10}), 0);
    EXPECT_EQ(remapper.GetEntryCount(), 2u);
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.GetIdentifier(4, identifier));
    EXPECT_EQ(identifier, (SerializedObjectIdentifier{1, 10}));
    // A failed lookup also overwrites its output. The identifier held {1, 10} from the lookup
    // before and must come back as {-1, 0}, so a caller can't go on with a stale one.
    EXPECT_FALSE(remapper.GetIdentifier(6, identifier));
    EXPECT_EQ(identifier, (SerializedObjectIdentifier{-1, 0}));

    // IDs 2 and 4 are in use at this point. Asking for {0, 10} again must give 6, as reusing 2
    // would make an old reference to it point at a new entry.
    remapper.Remove(2);
    EXPECT_FALSE(remapper.GetIdentifier(2, identifier));
    EXPECT_EQ(remapper.GetOrCreateInstanceID({0, 10}), 6) << "a removed identifier gets a new, larger ID";
}

TEST(Remapper, MapsReservedBlockByPathIDWithoutEntries)
{
    Remapper remapper;
    int32_t first = 0, last = 0;
    // Reserves IDs for path IDs 0 to 10 of file 3. The ID is computed as first + 2 * path ID, so
    // the block runs from 2 to 2 + 2 * 10 = 22.
    remapper.PreallocateIDs(10, 3, first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 22);
    // Path ID 5 falls in the block: 2 + 2 * 5 = 12. The reverse lookup undoes the same sum, so
    // neither direction needs an entry and the count stays 0.
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 5}), 12);
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.GetIdentifier(12, identifier));
    EXPECT_EQ(identifier, (SerializedObjectIdentifier{3, 5}));
    EXPECT_EQ(remapper.GetEntryCount(), 0u);
    // File 4 has no block, so the same path ID takes the normal route and gets the first ID past
    // the block, 22 + 2.
    EXPECT_EQ(remapper.GetOrCreateInstanceID({4, 5}), 24);
    // With the block gone nothing ties 12 to an identifier any more, because no entry was stored
    // for it.
    remapper.ClearPreallocation();
    EXPECT_FALSE(remapper.GetIdentifier(12, identifier));
}

TEST(Remapper, RemovesWholeFileInPathOrderAndKeepsOtherFiles)
{
    Remapper remapper;
    // The three requests get 2, 4 and 6 in turn. File 2's IDs must be listed as 6, 2, since path
    // ID -4 sorts before 30 although it was asked for last.
    const int32_t late = remapper.GetOrCreateInstanceID({2, 30});
    const int32_t other = remapper.GetOrCreateInstanceID({1, 5});
    const int32_t early = remapper.GetOrCreateInstanceID({2, -4});
    dynamic_array<int32_t> removed(kMemTest);
    remapper.RemoveCompleteFile(2, removed);
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0], early);
    EXPECT_EQ(removed[1], late);
    SerializedObjectIdentifier identifier;
    EXPECT_TRUE(remapper.GetIdentifier(other, identifier));
    EXPECT_FALSE(remapper.GetIdentifier(late, identifier));
}

TEST(Remapper, ListsAFilesIDsInPathIDOrderWhenRemovedWhateverOrderTheyCameIn)
{
    Remapper remapper;
    remapper.Reserve(3, 64);
    // Path IDs in a scrambled order, negative ones among them, and another file's between them.
    std::vector<std::pair<int64_t, int32_t>> expected;
    for (int i = 0; i < 200; ++i)
    {
        // 7919 leaves 119 when divided by 200, and 119 shares no factor with 200, so the 200 steps
        // reach each path ID from -50 to 149 once: -50, 69, -12 and so on.
        const int64_t pathID = (i * 7919) % 200 - 50;
        expected.emplace_back(pathID, remapper.GetOrCreateInstanceID({3, pathID}));
        remapper.GetOrCreateInstanceID({4, pathID});
    }
    // Takes out one entry singly first, so that the whole-file removal has a gap to pass over. The
    // index refers to request order, so this must come before the sort.
    remapper.Remove(expected[10].second);
    expected.erase(expected.begin() + 10);
    // Pairs compare by path ID first. Path IDs are unique here, so the instance ID never decides
    // the order.
    std::sort(expected.begin(), expected.end());
    dynamic_array<int32_t> removed(kMemTest);
    remapper.RemoveCompleteFile(3, removed);
    ASSERT_EQ(removed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(removed[i], expected[i].second) << "at " << i;
    // The 200 entries of file 4 use the same path IDs and must all be left.
    EXPECT_EQ(remapper.GetEntryCount(), 200u);
}

TEST(Remapper, HandsOutNewIDsForAFileAskedForAgainAfterItWasRemoved)
{
    Remapper remapper;
    const int32_t first = remapper.GetOrCreateInstanceID({2, 1});
    dynamic_array<int32_t> removed(kMemTest);
    remapper.RemoveCompleteFile(2, removed);
    // The file asked for last is gone: asking for it again must not reach its old table.
    const int32_t again = remapper.GetOrCreateInstanceID({2, 1});
    // A larger ID shows that a new entry was made; the request after it must then find that entry
    // and not make another.
    EXPECT_GT(again, first);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({2, 1}), again);
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.GetIdentifier(again, identifier));
    EXPECT_EQ(identifier, (SerializedObjectIdentifier{2, 1}));
    EXPECT_FALSE(remapper.GetIdentifier(first, identifier));
}

TEST(Remapper, AnswersPathIDsThatDifferOnlyInTheirHighBitsOrSitAtTheirRangesEnds)
{
    Remapper remapper;
    // Cut to 32 bits, these seven keys would fall together into three: the first three all become
    // 1, -1 and INT64_MAX become -1, and INT64_MIN and 0 become 0.
    const int64_t pathIDs[] = {1, 1 + (int64_t(1) << 40), 1 + (int64_t(1) << 62), -1, INT64_MIN, INT64_MAX, 0};
    std::vector<int32_t> ids;
    for (int64_t pathID : pathIDs)
        ids.push_back(remapper.GetOrCreateInstanceID({5, pathID}));
    // Asks again only after all the keys are in, so that a later key which overwrote an earlier
    // one would show.
    for (size_t i = 0; i < ids.size(); ++i)
    {
        EXPECT_EQ(remapper.GetOrCreateInstanceID({5, pathIDs[i]}), ids[i]) << "path ID " << pathIDs[i];
        SerializedObjectIdentifier identifier;
        ASSERT_TRUE(remapper.GetIdentifier(ids[i], identifier));
        EXPECT_EQ(identifier, (SerializedObjectIdentifier{5, pathIDs[i]}));
    }
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), ids.size()) << "one ID a path ID";
}

TEST(Remapper, KeepsAPathIDsIDWhenTheFilesDenseRangeGrowsOverIt)
{
    // Path IDs far past a file's entry count are kept apart from its numbered ones until enough
    // entries follow for the numbered range to reach them (4000 here, not 5000 or 100000); an ID
    // must survive that move, and its removal after it.
    Remapper remapper;
    // The far path IDs are requested first and get 2, 4 and 6; path IDs 1 to 3000 then get 8 to
    // 6006.
    const int64_t farPathIDs[] = {5000, 4000, 100000};
    std::vector<int32_t> farIDs;
    for (int64_t pathID : farPathIDs)
        farIDs.push_back(remapper.GetOrCreateInstanceID({7, pathID}));
    std::vector<int32_t> numbered;
    for (int64_t pathID = 1; pathID <= 3000; ++pathID)
        numbered.push_back(remapper.GetOrCreateInstanceID({7, pathID}));
    for (size_t i = 0; i < farIDs.size(); ++i)
    {
        EXPECT_EQ(remapper.GetOrCreateInstanceID({7, farPathIDs[i]}), farIDs[i]) << "path ID " << farPathIDs[i];
        SerializedObjectIdentifier identifier;
        ASSERT_TRUE(remapper.GetIdentifier(farIDs[i], identifier));
        EXPECT_EQ(identifier, (SerializedObjectIdentifier{7, farPathIDs[i]}));
    }
    EXPECT_EQ(remapper.GetOrCreateInstanceID({7, 1}), numbered[0]);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({7, 3000}), numbered.back());
    remapper.Remove(farIDs[1]);
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(remapper.GetIdentifier(farIDs[1], identifier));
    // The new ID is 6008, one step past the last numbered one. One entry was removed and one
    // added, so the count is again 3 + 3000.
    const int32_t again = remapper.GetOrCreateInstanceID({7, 4000});
    EXPECT_GT(again, numbered.back()) << "a removed path ID gets a new ID";
    EXPECT_EQ(remapper.GetEntryCount(), 3003u);
    dynamic_array<int32_t> removed(kMemTest);
    remapper.RemoveCompleteFile(7, removed);
    ASSERT_EQ(removed.size(), 3003u);
    // Path IDs 1 to 3000 fill indices 0 to 2999; after them come 4000, 5000 and 100000, whatever
    // order they were requested in.
    EXPECT_EQ(removed[2999], numbered.back());
    EXPECT_EQ(removed[3000], again) << "in path-ID order";
    EXPECT_EQ(removed[3001], farIDs[0]);
    EXPECT_EQ(removed[3002], farIDs[2]);
    EXPECT_EQ(remapper.GetEntryCount(), 0u);
}

// Where a key's probe starts in a table of the given bucket count (a power of two).
template <class Hash, class Key> uint32_t HomeBucket(Key key, uint32_t bucketCount)
{
    // The mask keeps the hash bits that select a bucket, counted in units of kBucketIndexUnit, and
    // the division turns them into an index from 0 to bucketCount - 1. It works only for a power
    // of two, where bucketCount - 1 has all its low bits set.
    return (Hash()(key) & ((bucketCount - 1) * Hash::kBucketIndexUnit)) / Hash::kBucketIndexUnit;
}

TEST(KeyRunHash, GivesARunsKeysNeighbouringBucketsAndSpreadsKeysARunApart)
{
    // Instance IDs count up by 2, path IDs by 1: within a run each next key starts one bucket on.
    const uint32_t buckets = 1u << 16;
    // The bound keeps id + 2 within the first run, as neighbouring buckets are promised only
    // inside a run. The modulo allows a run to wrap from bucket 65535 to 0.
    for (int32_t id = 2; id < 2 * int32_t(InstanceIDHash::kRunSteps) - 2; id += 2)
        EXPECT_EQ(HomeBucket<InstanceIDHash>(id + 2, buckets), (HomeBucket<InstanceIDHash>(id, buckets) + 1) % buckets)
            << "instance ID " << id;
    for (int64_t pathID = 1; pathID < int64_t(PathIDHash::kRunSteps) - 1; ++pathID)
        EXPECT_EQ(HomeBucket<PathIDHash>(pathID + 1, buckets), (HomeBucket<PathIDHash>(pathID, buckets) + 1) % buckets)
            << "path ID " << pathID;

    // Keys a whole number of runs apart, in a small table: a hash keeping the keys' low bits would
    // start every one in the same bucket.
    const uint32_t small = 64;
    // Counts the different home buckets of 48 keys. Evenly random placement in 64 buckets would
    // give about 34, so the limit of 20 leaves room for chance but fails a hash that clusters.
    const auto spread = [](auto homeOf)
    {
        std::set<uint32_t> homes;
        for (int64_t i = 0; i < 48; ++i)
            homes.insert(homeOf(i));
        return homes.size();
    };
    for (const int64_t runs : {int64_t(1), int64_t(4), int64_t(64)})
        EXPECT_GE(spread([&](int64_t i) {
                      return HomeBucket<InstanceIDHash>(static_cast<int32_t>(2 + i * runs * 2 * InstanceIDHash::kRunSteps),
                                                        small);
                  }),
                  20u)
            << "instance IDs " << runs << " runs apart";
    // At 2^32 runs apart the path IDs differ only above their low 32 bits, so a hash that ignored
    // the high half would put all 48 in one bucket.
    for (const int64_t runs : {int64_t(1), int64_t(4), int64_t(1) << 20, int64_t(1) << 32})
        EXPECT_GE(spread([&](int64_t i) { return HomeBucket<PathIDHash>(i * runs * PathIDHash::kRunSteps, small); }), 20u)
            << "path IDs " << runs << " runs apart";
}

namespace RemapperTestsLocal
{
void OverflowByNewID()
{
    Remapper remapper;
    // 0x7ffffffe is the largest even 32-bit signed value; one more step of 2 gives 2147483648,
    // just past the range.
    remapper.IncreaseHighestID(0x7ffffffe);
    remapper.GetOrCreateInstanceID({0, 1});
}

void OverflowByBlock()
{
    Remapper remapper;
    int32_t first = 0, last = 0;
    // A block up to path ID INT64_MAX would end at 2 + 2 * INT64_MAX, which doesn't even fit in 64
    // bits.
    remapper.PreallocateIDs(INT64_MAX, 0, first, last);
}
} // namespace RemapperTestsLocal

TEST(RemapperDeathTest, EndsTheProcessWhenIDsWouldPassTheirRange)
{
    // In this style the child process runs the test binary anew up to the death statement instead
    // of only forking, so threads of the parent don't disturb it. The empty patterns accept any
    // error output: only the death counts.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(RemapperTestsLocal::OverflowByNewID(), "");
    EXPECT_DEATH(RemapperTestsLocal::OverflowByBlock(), "");
}
