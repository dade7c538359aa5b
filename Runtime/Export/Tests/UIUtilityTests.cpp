// The canvas UI's shared containers: instance pools and list stashes (what they count, what they hand
// out again), the list-backed set (order and indices under removal, its refusals, what a clear leaves)
// and the centred interval tree (what a query finds, how the tree is shaped).
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/Export/Tests/CanvasUpdateTestScripts.h"
#include "ScriptAPI/UI/Utility/CenteredIntervalTree.h"
#include "ScriptAPI/UI/Utility/InstancePool.h"
#include "ScriptAPI/UI/Utility/ListBackedSet.h"
#include "ScriptAPI/UI/Utility/ListStash.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace UIUtilityTests
{
using CanvasUpdateTestScripts::Interval;
using CanvasUpdateTestScripts::KeyedItem;
using QuarnEngine::UI::CenteredIntervalTree;
using QuarnEngine::UI::InstancePool;
using QuarnEngine::UI::ListBackedSet;
using QuarnEngine::UI::ListStash;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using IntervalList = System::Collections::Generic::List<Interval>;

// Counts entries of type Error alone, so warnings and plain messages in the capture do not disturb
// a test. The capture has to exist before the code that logs.
int ErrorCount(const LogCapture& log)
{
    int count = 0;
    for (LogType type : log.GetConsoleTypes())
        if (type == LogType::Error)
            ++count;
    return count;
}

// Brace order matters at the call sites: {2, 1, 1} means two objects made, one idle, one in use.
// In every expectation here the in-use figure equals total minus idle, so it drops below zero once
// an object sits in the pool twice.
struct Counts
{
    int32_t total;
    int32_t idle;
    int32_t inUse;
};
void ExpectCounts(const InstancePool<Interval>& pool, Counts expected)
{
    EXPECT_EQ(pool.get_totalCount(), expected.total);
    EXPECT_EQ(pool.get_idleCount(), expected.idle);
    EXPECT_EQ(pool.get_inUseCount(), expected.inUse);
}

TEST(InstancePool, CountsFollowWhenObjectsAreAcquiredAndRecycled)
{
    LogCapture log;
    int acquired = 0;
    int recycled = 0;
    // The callbacks count calls, not objects: two new objects and one reused one bring acquired to
    // 3.
    InstancePool<Interval> pool([&](const Ref<Interval>&) { ++acquired; }, [&](const Ref<Interval>&) { ++recycled; });
    ExpectCounts(pool, {0, 0, 0});
    Ref<Interval> first = pool.Acquire();
    Ref<Interval> second = pool.Acquire();
    pool.Recycle(second);
    ExpectCounts(pool, {2, 1, 1});
    EXPECT_EQ(pool.Acquire().GetObject(), second.GetObject()) << "the object given back last comes out first";
    ExpectCounts(pool, {2, 0, 2});
    EXPECT_EQ(acquired, 3);
    EXPECT_EQ(recycled, 1);

    // Giving back first, second, then first again is no double release: only the top is compared.
    pool.Recycle(first);
    pool.Recycle(second);
    // At this moment second is on top, so the comparison finds no match although first already
    // lies further down.
    pool.Recycle(first);
    EXPECT_EQ(ErrorCount(log), 0);
    // Two objects were made but three entries are idle, first being among them twice: 2 - 3 = -1.
    ExpectCounts(pool, {2, 3, -1});
}

TEST(InstancePool, DoubleRecycleLogsOnceAndHandsTheObjectOutTwiceWhenRepeatedAtOnce)
{
    LogCapture log;
    // Null callbacks are allowed; acquiring and recycling have to work without them.
    InstancePool<Interval> pool(nullptr, nullptr);
    Ref<Interval> only = pool.Acquire();
    pool.Recycle(only);
    pool.Recycle(only);
    EXPECT_EQ(ErrorCount(log), 1);
    // The error is only a report. The second return is still stored, so one object fills two idle
    // entries: 1 - 2 = -1.
    ExpectCounts(pool, {1, 2, -1});
    EXPECT_EQ(pool.Acquire().GetObject(), only.GetObject());
    EXPECT_EQ(pool.Acquire().GetObject(), only.GetObject());
    // Both acquires used up idle entries and made nothing new, so the total stays 1 and in use
    // reads 1, although the object went out twice.
    ExpectCounts(pool, {1, 0, 1});
}

TEST(ListStash, ListComesBackEmptyWhenItsLastUserLeftItemsInIt)
{
    Ref<System::Collections::Generic::List<int32_t>> list = ListStash<int32_t>::Acquire();
    // The stash is reached through static calls, so this list may come from an earlier user; it
    // has to be empty either way.
    EXPECT_EQ(list->Count(), 0);
    for (int32_t i = 0; i < 20; ++i)
        list->Add(i);
    // Read after the twenty additions, so the comparison below shows that emptying the list drops
    // its items but keeps the grown storage.
    const int32_t capacity = list->Capacity();
    ListStash<int32_t>::Recycle(list);
    Ref<System::Collections::Generic::List<int32_t>> again = ListStash<int32_t>::Acquire();
    EXPECT_EQ(again.GetObject(), list.GetObject());
    EXPECT_EQ(again->Count(), 0);
    EXPECT_EQ(again->Capacity(), capacity);
    ListStash<int32_t>::Recycle(again);
}

// Reads the members in index order and checks on the way that looking each one up leads back to
// its index. A removal, sort or overwrite that changed the list but not the map would fail here,
// whatever the returned order.
std::vector<std::string> Members(const ListBackedSet<std::string>& set)
{
    std::vector<std::string> members;
    for (int32_t i = 0; i < set.Count(); ++i)
    {
        members.push_back(set[i]);
        EXPECT_EQ(set.IndexOf(set[i]), i) << set[i];
    }
    return members;
}

// The members have to be distinct, because Add raises on a duplicate.
ListBackedSet<std::string> SetOf(std::initializer_list<const char*> members)
{
    ListBackedSet<std::string> set;
    for (const char* member : members)
        set.Add(member);
    return set;
}

TEST(ListBackedSet, RemovalMovesTheLastMemberIntoTheHoleWhenAMemberLeaves)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Those that check
        // a return value do it inside the lambda.
        void (*change)(ListBackedSet<std::string>&);
        std::vector<std::string> expected;
    };
    // All rows start from W, X, Y, Z at indices 0 to 3. Removing X puts Z, the last, at index 1
    // and gives W, Z, Y. For W and Y, Z ends up in W's place and Y leaves nothing behind it to
    // move, so Z, X remains whichever of the two goes first.
    const Case cases[] = {
        {"remove X", [](ListBackedSet<std::string>& s) { EXPECT_TRUE(s.Remove("X")); }, {"W", "Z", "Y"}},
        {"remove the last", [](ListBackedSet<std::string>& s) { s.RemoveAt(3); }, {"W", "X", "Y"}},
        {"remove a non-member", [](ListBackedSet<std::string>& s) { EXPECT_FALSE(s.Remove("V")); }, {"W", "X", "Y", "Z"}},
        {"remove where every member", [](ListBackedSet<std::string>& s) { s.RemoveWhere([](const std::string&) { return true; }); }, {}},
        {"remove where W and Y", [](ListBackedSet<std::string>& s) { s.RemoveWhere([](const std::string& m) { return m == "W" || m == "Y"; }); }, {"Z", "X"}},
        {"add if absent of a member", [](ListBackedSet<std::string>& s) { EXPECT_FALSE(s.AddIfAbsent("Y")); }, {"W", "X", "Y", "Z"}},
        {"add if absent of a new one", [](ListBackedSet<std::string>& s) { EXPECT_TRUE(s.AddIfAbsent("V")); }, {"W", "X", "Y", "Z", "V"}},
        {"sort backwards", [](ListBackedSet<std::string>& s) { s.Sort([](const std::string& a, const std::string& b) { return b.compare(a); }); }, {"Z", "Y", "X", "W"}},
        {"write V over W", [](ListBackedSet<std::string>& s) { s.Set(0, "V"); }, {"V", "X", "Y", "Z"}},
        {"clear", [](ListBackedSet<std::string>& s) { s.Clear(); }, {}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        ListBackedSet<std::string> set = SetOf({"W", "X", "Y", "Z"});
        row.change(set);
        EXPECT_EQ(Members(set), row.expected);
        // Members walks the list and cannot see an entry left over in the map, so each name not
        // expected is also looked up directly. V is among them to cover a name that was never
        // added.
        for (const char* gone : {"W", "X", "Y", "Z", "V"})
            if (std::find(row.expected.begin(), row.expected.end(), gone) == row.expected.end())
            {
                EXPECT_FALSE(set.Contains(gone)) << gone;
                EXPECT_EQ(set.IndexOf(gone), -1) << gone;
            }
    }
}

TEST(ListBackedSet, RefusalsRaiseWhenAMemberIsAddedOrAnIndexIsOutside)
{
    ListBackedSet<std::string> set = SetOf({"W", "X"});
    // The map's refusal comes after the list has grown, so the count becomes 3 while W still maps
    // to index 0.
    const ScriptAPIFixtures::Raised duplicate = RaisedBy([&] { set.Add("W"); });
    EXPECT_EQ(duplicate.className, "ArgumentException");
    EXPECT_EQ(set.Count(), 3) << "the list takes the item before the map refuses it";
    EXPECT_EQ(set.IndexOf("W"), 0);

    // A new set is needed, since the refused addition left a third entry in the first one.
    ListBackedSet<std::string> fresh = SetOf({"W", "X"});
    // With two members, index 2 is the first one outside.
    EXPECT_EQ(RaisedBy([&] { (void)fresh[2]; }).className, "ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { fresh.RemoveAt(-1); }).className, "ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { fresh.Set(2, "V"); }).className, "ArgumentOutOfRangeException");
    // Insert is refused as an operation: index 0 would be in range and V is not a member.
    EXPECT_EQ(RaisedBy([&] { fresh.Insert(0, "V"); }).className, "NotSupportedException");
    EXPECT_EQ(RaisedBy([&] { fresh.GetEnumerator(); }).className, "NotImplementedException");
    // None of the refused calls may have changed the members or their order.
    EXPECT_EQ(Members(fresh), (std::vector<std::string>{"W", "X"}));
}

// Each call builds its own string from the same text, so the results depend on comparing contents,
// not on passing the same reference again.
TEST(ListBackedSet, ScriptObjectsAreOneMemberWhenTheyAreEqualByTheirOwnEquality)
{
    ListBackedSet<Ref<System::String>> set;
    EXPECT_TRUE(set.AddIfAbsent(System::String::FromUtf8("W")));
    EXPECT_FALSE(set.AddIfAbsent(System::String::FromUtf8("W")));
    EXPECT_TRUE(set.Contains(System::String::FromUtf8("W")));
    EXPECT_TRUE(set.Remove(System::String::FromUtf8("W")));
    EXPECT_EQ(set.Count(), 0);
}

// Key and hash are set separately so that a test can force collisions. Two items made with the
// same arguments count as the same member, which is how the test below looks members up without
// the original object.
Ref<KeyedItem> MakeKeyed(int32_t key, int32_t hash)
{
    Ref<KeyedItem> item = ScriptRuntime::New<KeyedItem>();
    item->m_Key = key;
    item->m_Hash = hash;
    return item;
}

// A clear runs no Equals or GetHashCode and leaves nothing behind: former members are absent, and the
// kept ones go back in at fresh indices, once each, also after a set that grew large shrank again.
TEST(ListBackedSet, AClearCallsNoScriptAndLeavesTheSetAsNew)
{
    struct Case
    {
        // Keys 0 to held - 1 are added, then those from kept upwards are removed, so 0 to kept - 1
        // remain at the clear.
        const char* name;
        int32_t held;
        int32_t kept;
        int32_t (*hashOf)(int32_t key);
    };
    // Distinct keys get distinct hashes, negative for all but key 0; key 299 gives -2367781, well
    // within int32_t.
    const auto own = [](int32_t key) { return key * -7919; };
    // Forty keys share the hashes 0, 1 and 2, so finding a member relies on Equals to tell them
    // apart.
    const auto threeHashes = [](int32_t key) { return key % 3; };
    const Case cases[] = {
        {"empty", 0, 0, own},
        {"one item", 1, 1, own},
        {"many items", 300, 300, own},
        {"colliding hashes", 40, 40, threeHashes},
        {"emptied by removals after it held many", 300, 0, own},
        {"one left after it held many", 300, 1, own},
        {"colliding hashes left after it held many", 300, 5, threeHashes},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        std::vector<Ref<KeyedItem>> items;
        ListBackedSet<Ref<KeyedItem>> set;
        // The vector keeps the original objects, with item i holding key i, so they can be added
        // again after a clear.
        for (int32_t key = 0; key < row.held; ++key)
            set.Add(items.emplace_back(MakeKeyed(key, row.hashOf(key))));
        for (int32_t key = row.kept; key < row.held; ++key)
            EXPECT_TRUE(set.Remove(MakeKeyed(key, row.hashOf(key))));
        // The first round clears what the additions and removals left; the second clears a set
        // that was itself refilled after a clear.
        for (int round = 0; round < 2; ++round)
        {
            // The counters are shared by all items and the calls around the clear raise them too,
            // so they are reset directly before it.
            KeyedItem::EqualsCalls() = 0;
            KeyedItem::HashCalls() = 0;
            set.Clear();
            EXPECT_EQ(KeyedItem::EqualsCalls(), 0);
            EXPECT_EQ(KeyedItem::HashCalls(), 0);
            EXPECT_EQ(set.Count(), 0);
            // Runs over every key ever held, so that neither a cleared member nor one removed
            // earlier can still be found.
            for (int32_t key = 0; key < row.held; ++key)
                EXPECT_FALSE(set.Contains(MakeKeyed(key, row.hashOf(key)))) << "key " << key;
            for (int32_t key = 0; key < row.kept; ++key)
                EXPECT_TRUE(set.AddIfAbsent(items[static_cast<size_t>(key)])) << "key " << key;
            for (int32_t key = 0; key < row.kept; ++key)
            {
                // Adding in key order to an empty set gives key 0 index 0, key 1 index 1 and so
                // on; any other index would be left from before the clear.
                EXPECT_EQ(set.IndexOf(MakeKeyed(key, row.hashOf(key))), key);
                EXPECT_FALSE(set.AddIfAbsent(MakeKeyed(key, row.hashOf(key)))) << "key " << key;
            }
            EXPECT_EQ(set.Count(), row.kept);
        }
    }
}

// The end is exclusive, and start may lie after end: nothing is checked here, and one test below
// depends on that.
Ref<Interval> MakeInterval(int64_t start, int64_t end, int32_t id)
{
    Ref<Interval> item = ScriptRuntime::New<Interval>();
    item->m_Start = start;
    item->m_End = end;
    item->m_Id = id;
    return item;
}

// Sorting makes the comparison independent of the order in which the tree reports items.
// Duplicates are kept, so an item reported twice fails the test. The tree is not const because a
// query may first have to build it.
std::vector<int32_t> IdsAt(CenteredIntervalTree<Interval>& tree, int64_t time)
{
    Ref<IntervalList> results = ScriptRuntime::New<IntervalList>();
    tree.CollectAt(time, *results.Get());
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < results->Count(); ++i)
        ids.push_back((*results.Get())[i]->m_Id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A child index of -1 means there is none. With children always stored after their parent,
// following the links only moves forward through the array and cannot loop.
void ExpectChildrenAfterParents(const CenteredIntervalTree<Interval>& tree)
{
    const auto& nodes = tree.GetNodes();
    for (size_t i = 0; i < nodes.size(); ++i)
        for (int32_t child : {nodes[i].lowChild, nodes[i].highChild})
            if (child != -1)
            {
                EXPECT_GT(child, static_cast<int32_t>(i));
            }
}

TEST(CenteredIntervalTree, QueriesFindTheActiveItemsWhenTheTreeIsSmall)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int64_t, int64_t>> intervals;
        int64_t time;
        std::vector<int32_t> expected;
        size_t nodes;
    };
    const Case cases[] = {
        {"nothing added", {}, 0, {}, 0},
        {"start is inside", {{0, 10}}, 0, {0}, 1},
        {"last tick is inside", {{0, 10}}, 9, {0}, 1},
        {"end is outside", {{0, 10}}, 10, {}, 1},
        {"nine entries, one leaf", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {0, 9}}, 4, {4, 8}, 1},
        {"null is ignored", {}, 5, {}, 0},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        CenteredIntervalTree<Interval> tree;
        // Every row adds a null first, so the expected node counts also show that a null takes no
        // place in the tree.
        tree.Add(Ref<Interval>());
        int32_t id = 0;
        for (const auto& [start, end] : row.intervals)
            tree.Add(MakeInterval(start, end, id++));
        // The query has to come before the node count, because it is the query that builds the
        // nodes. In the nine-entry row, time 4 lies in [4, 5) and [0, 9), ids 4 and 8, while [3,
        // 4) has just ended.
        EXPECT_EQ(IdsAt(tree, row.time), row.expected);
        EXPECT_EQ(tree.GetNodes().size(), row.nodes);
        if (row.nodes == 1)
        {
            EXPECT_EQ(tree.GetNodes()[0].split, CenteredIntervalTree<Interval>::kLeaf);
        }
    }
}

TEST(CenteredIntervalTree, AdditionRebuildsBeforeTheNextQueryWhenItComesAfterAQuery)
{
    CenteredIntervalTree<Interval> tree;
    for (int32_t i = 0; i < 12; ++i)
        tree.Add(MakeInterval(i * 10, i * 10 + 5, i));
    // The intervals are [0, 5), [10, 15) and so on up to [110, 115), so 31 falls only in [30, 35),
    // id 3.
    EXPECT_EQ(IdsAt(tree, 31), (std::vector<int32_t>{3}));
    EXPECT_FALSE(tree.get_needsBuild());
    EXPECT_GT(tree.GetNodes().size(), 1u);
    ExpectChildrenAfterParents(tree);
    tree.Add(MakeInterval(30, 40, 99));
    EXPECT_TRUE(tree.get_needsBuild());
    // At 36, id 3 has ended at 35, so only the new [30, 40) is active; a tree not rebuilt would
    // find nothing.
    EXPECT_EQ(IdsAt(tree, 36), (std::vector<int32_t>{99}));
    EXPECT_FALSE(tree.get_needsBuild());
}

TEST(CenteredIntervalTree, RandomIntervalsGiveTheLinearScanWhenQueriedAtManyTimes)
{
    // The fixed seed repeats the same intervals on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20261228u);
    std::uniform_int_distribution<int64_t> startOf(-500, 500);
    // Length 0 is included on purpose: such an interval is active at no time.
    std::uniform_int_distribution<int64_t> lengthOf(0, 120);
    for (int32_t count : {10, 37, 200})
    {
        SCOPED_TRACE(count);
        CenteredIntervalTree<Interval> tree;
        std::vector<std::pair<int64_t, int64_t>> intervals;
        for (int32_t i = 0; i < count; ++i)
        {
            const int64_t start = startOf(random);
            intervals.emplace_back(start, start + lengthOf(random));
            tree.Add(MakeInterval(intervals.back().first, intervals.back().second, i));
        }
        // Starts lie in -500 to 500 and ends reach at most 620, so the times begin before every
        // interval and run past the last possible end.
        for (int64_t time = -520; time <= 640; time += 7)
        {
            std::vector<int32_t> expected;
            // Ids are collected in rising order, which matches the sorted result of IdsAt without
            // another sort.
            for (int32_t i = 0; i < count; ++i)
                if (intervals[i].first <= time && time < intervals[i].second)
                    expected.push_back(i);
            ASSERT_EQ(IdsAt(tree, time), expected) << "at " << time;
        }
        ExpectChildrenAfterParents(tree);
    }
}

TEST(CenteredIntervalTree, BuildEndsWhenEveryIntervalEndsBeforeItStarts)
{
    CenteredIntervalTree<Interval> tree;
    // Item i starts at 100 + i and ends at i, so no time is inside it. Such items must not keep
    // the build splitting without end.
    for (int32_t i = 0; i < 12; ++i)
        tree.Add(MakeInterval(100 + i, i, i));
    EXPECT_TRUE(IdsAt(tree, 5).empty());
    EXPECT_FALSE(tree.GetNodes().empty());
    // The widest interval possible: its length does not fit in int64_t, so arithmetic on its two
    // ends has to avoid computing end minus start.
    tree.Add(MakeInterval(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), 50));
    EXPECT_EQ(IdsAt(tree, 5), (std::vector<int32_t>{50}));
}
} // namespace UIUtilityTests
