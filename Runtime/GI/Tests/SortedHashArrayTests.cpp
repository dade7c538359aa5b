// The sorted hash array's lazy sort, combined hash and merge against std::set as the peer.
#include "Runtime/GI/SortedHashArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <vector>

namespace
{
// GetKey gives the array its sort key. The tag takes no part in the ordering, so it reveals which
// of two items with equal keys was kept.
struct Item
{
    Hash128 key;
    int tag = 0;
    const Hash128& GetKey() const { return key; }
};

Hash128 ArrayKey(uint64_t low, uint64_t high = 0)
{
    Hash128 hash;
    hash.halves[0] = low;
    hash.halves[1] = high;
    return hash;
}

// Uses the array's own comparison, so the set iterates in the same order and results can be
// compared element by element.
struct KeyOrder
{
    bool operator()(const Hash128& a, const Hash128& b) const { return Hash128Less(a, b); }
};
using KeySet = std::set<Hash128, KeyOrder>;

TEST(SortedHashArray, DuplicatesKeepTheFirstAndOrderIsUnsignedByWord)
{
    SortedHashArray<Item> items;
    items.Add({ArrayKey(5), 1});
    items.Add({ArrayKey(~0ull), 2}); // above every signed-positive word
    items.Add({ArrayKey(5), 3});
    items.Add({ArrayKey(5, 1), 4});
    // Four items were added and three remain: the second key 5 is dropped. Halves are compared
    // from the first on, so (5, 0) comes before (5, 1), and the all-ones word comes last. Compared
    // as signed it would be -1 and come first.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items.begin()[0].tag, 1);
    EXPECT_EQ(items.begin()[1].tag, 4);
    EXPECT_EQ(items.begin()[2].tag, 2);
    EXPECT_EQ(items.Find(ArrayKey(5, 1))->tag, 4);
    EXPECT_EQ(items.Find(ArrayKey(6)), items.end());
    EXPECT_FALSE(items.Remove(ArrayKey(6)));
    EXPECT_EQ(items.size(), 3u);

    SortedHashArray<Item> one;
    one.Add({ArrayKey(1)});
    EXPECT_TRUE(one.Remove(ArrayKey(1)));
    EXPECT_TRUE(one.empty());
    // An emptied array must hash as the default Hash128, not keep the hash of its last contents.
    EXPECT_EQ(one.GetCombinedHash(), Hash128());
}

TEST(SortedHashArray, EqualKeysInAnyOrderGiveTheSameCombinedHashAndNoDiff)
{
    SortedHashArray<Hash128> a;
    SortedHashArray<Hash128> b;
    for (uint64_t i = 0; i < 50; ++i)
    {
        a.Add(ArrayKey(i * 7919, i));
        // Adds the keys in descending order while the next line adds them ascending, so b receives
        // 100 keys of which 50 are distinct.
        b.Add(ArrayKey((49 - i) * 7919, 49 - i));
        b.Add(ArrayKey(i * 7919, i)); // duplicates too
    }
    EXPECT_EQ(a.GetCombinedHash(), b.GetCombinedHash());
    std::vector<Hash128> added;
    std::vector<Hash128> removed;
    EXPECT_EQ(a.Diff(b, added, removed), 0u);
    // The other first halves are multiples of 7919, so this key is new and has to change the hash.
    b.Add(ArrayKey(1, 1));
    EXPECT_NE(a.GetCombinedHash(), b.GetCombinedHash());
}

TEST(SortedHashArray, DiffReportsExactlyTheSetDifferences)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937_64 random(319);
    for (int round = 0; round < 40; ++round)
    {
        SortedHashArray<Hash128> current;
        SortedHashArray<Hash128> wanted;
        KeySet currentKeys;
        KeySet wantedKeys;
        const int currentCount = static_cast<int>(random() % 60);
        // Round 0 forces an empty wanted set, where the current keys must all be reported as
        // removed.
        const int wantedCount = round == 0 ? 0 : static_cast<int>(random() % 60);
        // Few distinct values, so the sets overlap.
        for (int i = 0; i < currentCount; ++i)
        {
            // 80 low words and two high words allow 160 keys, so draws of up to 59 also repeat
            // within one array. The all-ones high word tests unsigned ordering in the second half
            // too.
            const Hash128 key = ArrayKey(random() % 80, random() % 2 ? ~0ull : 0);
            current.Add(key);
            currentKeys.insert(key);
        }
        for (int i = 0; i < wantedCount; ++i)
        {
            const Hash128 key = ArrayKey(random() % 80, random() % 2 ? ~0ull : 0);
            wanted.Add(key);
            wantedKeys.insert(key);
        }
        std::vector<Hash128> added;
        std::vector<Hash128> removed;
        const size_t count = current.Diff(wanted, added, removed);
        std::vector<Hash128> expectAdded;
        std::vector<Hash128> expectRemoved;
        // std::set_difference needs both ranges sorted by the comparison it is given, which KeySet
        // guarantees.
        std::set_difference(wantedKeys.begin(), wantedKeys.end(), currentKeys.begin(), currentKeys.end(),
                            std::back_inserter(expectAdded), KeyOrder());
        std::set_difference(currentKeys.begin(), currentKeys.end(), wantedKeys.begin(), wantedKeys.end(),
                            std::back_inserter(expectRemoved), KeyOrder());
        // Compares whole vectors, so Diff must report its keys in sorted order and without
        // duplicates, not just the right ones.
        EXPECT_EQ(added, expectAdded);
        EXPECT_EQ(removed, expectRemoved);
        EXPECT_EQ(count, expectAdded.size() + expectRemoved.size());
    }
}

TEST(SortedHashArray, RemoveManyWorksOnTheStackAndInTemporaryMemory)
{
    // The small run removes 7 keys from 12 items, the large one 601 from 1200, to reach both ways
    // of holding the working data.
    for (const size_t count : {size_t{6}, size_t{600}})
    {
        SCOPED_TRACE(count);
        SortedHashArray<Hash128> items;
        std::vector<Hash128> removeKeys;
        for (uint64_t i = 0; i < 2 * count; ++i)
        {
            items.Add(ArrayKey(i));
            if (i % 2 == 0)
                removeKeys.push_back(ArrayKey(i));
        }
        removeKeys.push_back(ArrayKey(1u << 30)); // not present
        // Reading the hash before the removal means that a cached value left stale by RemoveMany
        // would show up below.
        const Hash128 before = items.GetCombinedHash();
        items.RemoveMany(removeKeys.data(), removeKeys.size());
        EXPECT_NE(items.GetCombinedHash(), before);
        // The even keys are gone and the absent key removed nothing, so exactly half of the items
        // remain: 6 of 12 or 600 of 1200.
        ASSERT_EQ(items.size(), count);
        for (uint64_t i = 0; i < 2 * count; ++i)
            EXPECT_EQ(items.Find(ArrayKey(i)) != items.end(), i % 2 == 1) << i;
    }
}
} // namespace
