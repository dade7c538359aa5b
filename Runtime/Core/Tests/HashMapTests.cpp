/*
 * Checks the hash map's lookups, insertion, growth, bucket layout and memory use, often against a
 * std::map that receives the same operations. An AllocationRecorder, created before the maps it
 * watches, supplies the block sizes, labels and leak counts. Several tests depend on the growth
 * limit: 64 buckets take 42 entries and 128 take 85, so the next new key moves the entries into a
 * larger block. String keys come from one helper that mixes inline and heap storage, so that both
 * kinds go through growing, erasing and destruction.
 */
#include "Runtime/Core/Containers/hash_map.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Tests/AllocationRecorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace HashMapTestsLocal
{
struct Pod
{
    int a;
    float b;
    void* c;
};

// Even numbers give keys such as "k8", which fit in the 15 inline characters; odd ones give 35
// characters plus the digits and need a block. The same number yields an equal key on each call,
// so tests rebuild keys instead of keeping them.
core::string KeyFor(int i)
{
    // Alternates short (inline) and long (heap) keys.
    char buffer[64];
    const int length = i % 2 == 0 ? snprintf(buffer, sizeof(buffer), "k%d", i)
                                  : snprintf(buffer, sizeof(buffer), "a key long enough for a heap block %d", i);
    return core::string(buffer, static_cast<size_t>(length), kMemString);
}

TEST(HashMap, ZeroInitialisesValuesWhenIndexingAbsentKeys)
{
    core::hash_map<int, int> numbers;
    core::hash_map<int, Pod> pods;
    // Fill, overwrite with non-zero values and erase, so new entries land on dirty buckets.
    for (int i = 0; i < 40; ++i)
    {
        // Forty entries stay below the 42 that 64 buckets take, so filling does not grow the
        // table.
        numbers[i] = -1;
        pods[i] = Pod{7, 1.5f, &numbers};
    }
    for (int i = 0; i < 40; ++i)
    {
        numbers.erase(i);
        pods.erase(i);
    }
    for (int i = 100; i < 140; ++i)
    {
        // Indexing is itself the insertion: keys 100 to 139 are absent, so this reads the value
        // that the map has just created.
        EXPECT_EQ(numbers[i], 0) << i;
        const Pod& pod = pods[i];
        EXPECT_EQ(pod.a, 0);
        EXPECT_EQ(pod.b, 0.0f);
        EXPECT_EQ(pod.c, nullptr);
    }
}

// find_value and find must agree on every key, present, erased or never inserted, for buckets
// one index unit long (16 bytes) and for the others (12 bytes).
template <class Map> void ExpectFindValueAgreesWithFind(Map& map)
{
    // Keys are multiples of 7, which leaves six absent keys between neighbours, and values start
    // at 1.
    for (int i = 0; i < 3000; ++i)
        map[i * 7] = static_cast<typename Map::mapped_type>(i + 1);
    // Removes the multiples of 21. Key 7 (i = 1) stays, because the write at the end dereferences
    // its pointer.
    for (int i = 0; i < 3000; i += 3)
        map.erase(i * 7);
    const Map& constMap = map;
    for (int key = -10; key < 3000 * 7 + 10; ++key)
    {
        auto found = map.find(key);
        auto* value = map.find_value(key);
        // A failing ASSERT returns from this helper only, so the calling test still goes on to its
        // next map.
        ASSERT_EQ(value == nullptr, found == map.end()) << key;
        ASSERT_EQ(constMap.find_value(key), value) << key;
        if (value != nullptr)
        {
            // Compares addresses, not just values. Nothing is inserted during the scan, so the
            // table cannot grow and move the entry between the two lookups.
            ASSERT_EQ(value, &found->second) << key;
        }
    }
    *map.find_value(7) = 0; // writes through to the entry
    EXPECT_EQ(map[7], 0);
}

TEST(HashMap, FindsTheSameEntryAsFindWhenLookingUpValuesDirectly)
{
    core::hash_map<int32_t, intptr_t> unitBuckets;
    static_assert(sizeof(*unitBuckets.begin()) == 16);
    ExpectFindValueAgreesWithFind(unitBuckets);
    core::hash_map<int, int> smallBuckets;
    // Two ints take 8 bytes, so 12 shows that dereferencing an iterator gives the whole bucket,
    // tag included.
    static_assert(sizeof(*smallBuckets.begin()) == 12);
    ExpectFindValueAgreesWithFind(smallBuckets);
}

TEST(HashMap, StoresKeyAndValueInBucketAtNaturalAlignment)
{
    struct Case
    {
        const char* name;
        size_t bucketBytes;
        size_t bucketsBytes;
    };
    AllocationRecorder recorder;
    // A std::pair<int, void*> is already 16 bytes with its padding, so a tag in front of it would
    // push the bucket to 24.
    core::hash_map<int, void*> pointers; // {tag, int, pointer}: 16 bytes, no pair padding
    core::hash_map<int, int> ints;       // 12 bytes
    core::hash_map<void*, void*> pairs;  // 24 bytes
    // The first insertion allocates the buckets, so the order of these three lines decides which
    // record belongs to which map.
    pointers[1] = nullptr;
    ints[1] = 1;
    pairs[nullptr] = nullptr;
    EXPECT_EQ(sizeof(core::hash_map_bucket<int, void*>), 16u);
    EXPECT_EQ(sizeof(core::hash_map_bucket<int, int>), 12u);
    EXPECT_EQ(sizeof(core::hash_map_bucket<void*, void*>), 24u);
    ASSERT_EQ(recorder.Allocations(), 3u);
    EXPECT_EQ(recorder.Records()[0].size, 64u * 16u);
    EXPECT_EQ(recorder.Records()[1].size, 64u * 12u);
    EXPECT_EQ(recorder.Records()[2].size, 64u * 24u);
    for (const RecordedAllocation& r : recorder.Records())
        EXPECT_EQ(r.label, kMemHashMap);
}

TEST(HashMap, FindsEraseAndIteratesWhenKeysAreCoreStrings)
{
    // The recorder outlives the inner scope, so the map and its keys are destroyed before the live
    // blocks are counted.
    AllocationRecorder recorder;
    {
        core::hash_map<core::string, int> map(kMemPhysics);
        std::map<std::string, int> expected;
        for (int i = 0; i < 500; ++i)
        {
            map[KeyFor(i)] = i;
            expected[std::string(KeyFor(i).c_str())] = i;
        }
        // A step of three alternates even and odd numbers, so both inline and heap keys are
        // erased.
        for (int i = 0; i < 500; i += 3)
        {
            EXPECT_EQ(map.erase(KeyFor(i)), 1u);
            expected.erase(std::string(KeyFor(i).c_str()));
        }
        EXPECT_EQ(map.size(), expected.size());
        for (int i = 0; i < 500; ++i)
        {
            const auto it = map.find(KeyFor(i));
            if (i % 3 == 0)
            {
                EXPECT_TRUE(it == map.end()) << i;
                continue;
            }
            ASSERT_TRUE(it != map.end()) << i;
            EXPECT_EQ(it->second, i);
            EXPECT_EQ(it->first, KeyFor(i));
        }
        // A key that only references its characters finds the same entry.
        EXPECT_EQ(map.count(core::string::create_from_external("a key long enough for a heap block 7")), 1u);

        std::map<std::string, int> visited;
        for (const auto& [key, value] : map)
            visited[std::string(key.c_str())] = value;
        EXPECT_EQ(visited, expected);
    }
    EXPECT_EQ(recorder.LiveBlocks(), 0u); // keys' heap blocks are freed with their entries
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

TEST(HashMap, KeepsExistingValueWhenInsertingPresentKey)
{
    core::hash_map<core::string, core::string> map;
    const auto first = map.insert(core::string("key"), core::string("first"));
    EXPECT_TRUE(first.second);
    const auto second = map.insert(core::string("key"), core::string("second"));
    EXPECT_FALSE(second.second);
    // The refused insertion returns the position of the existing entry. The iterators can be
    // compared because no growth happens between the two calls.
    EXPECT_TRUE(first.first == second.first);
    EXPECT_EQ(map[core::string("key")], "first");

    // The arguments after the key go to the value's constructor, here core::string("built", 3),
    // which keeps three characters.
    const auto emplaced = map.try_emplace(core::string("other"), "built", 3);
    EXPECT_TRUE(emplaced.second);
    EXPECT_EQ(emplaced.first->second, "bui");
    EXPECT_TRUE(map.emplace("third", core::string("value")).second);
    EXPECT_TRUE(map.insert(std::pair<core::string, core::string>("pair", "value")).second);
    EXPECT_EQ(map.size(), 4u);
}

TEST(HashMap, InsertsSafelyWhenKeyAndValueReferToEntriesOfTheGrowingTable)
{
    core::hash_map<core::string, core::string> map;
    for (int i = 0; i < 42; ++i) // the next insertion grows the table
        map[KeyFor(i)] = KeyFor(i + 1000);
    ASSERT_EQ(map.bucket_count(), 64u);
    // The key is a value stored in the table, which growing moves and frees.
    const core::string& value = map[KeyFor(1)];
    // KeyFor(1001) is not yet a key, so this is the 43rd entry and the table grows while the
    // argument still refers into the old buckets. The reference is dead afterwards, which is why
    // the checks below build the key anew.
    map[value];
    EXPECT_EQ(map.bucket_count(), 128u);
    EXPECT_TRUE(map.contains(KeyFor(1001)));
    EXPECT_EQ(map[KeyFor(1001)], "");

    // Adds 42 entries to the 43 present, which reaches the limit of 85 for 128 buckets. The next
    // new key must grow the table.
    for (int i = 43; i < 85; ++i)
        map[KeyFor(i)] = KeyFor(i + 1000);
    ASSERT_EQ(map.bucket_count(), 128u);
    const core::string& stored = map.find(KeyFor(3))->second;
    EXPECT_TRUE(map.insert(KeyFor(5000), stored).second); // value refers into the table while it grows
    EXPECT_EQ(map.bucket_count(), 256u);
    EXPECT_EQ(map[KeyFor(5000)], KeyFor(1003));
}

TEST(HashMap, WritesValuesThroughIterators)
{
    core::hash_map<int, int> map;
    for (int i = 0; i < 10; ++i)
        map[i] = i;
    for (auto& [key, value] : map)
        value = key * 10;
    for (auto it = map.begin(); it != map.end(); ++it)
        it->second += 1;
    const core::hash_map<int, int>& constant = map;
    int sum = 0;
    for (const auto& entry : constant)
        sum += entry.second;
    // Each value ends as key * 10 + 1, so keys 0 to 9 sum to 450 + 10.
    EXPECT_EQ(sum, 460);
    EXPECT_EQ(constant.find(4)->second, 41);
}
} // namespace HashMapTestsLocal
