// The sorted merge queue and its ordering key: pops in key order across merges, equal items first in
// first out across pops, handles that remove in constant time and nodes reused from the pool.
#include "Libraries/StandardScripts/Collections/SortedMergeQueue.h"
#include "Libraries/StandardScripts/Refresh/RefreshEntry.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

#include <climits>
#include <map>
#include <random>

namespace StandardScriptsTests
{
using Ostrevan::OrderKey;
using Ostrevan::RefreshEntry;
using Ostrevan::SortedMergeQueue;

using SortedMergeQueueTest = StandardScriptsFixture;

namespace
{
// An entry keyed (phase, order) and tagged through its second order value, which takes no part in the order.
RefreshEntry Tagged(int32_t phase, int32_t order, int32_t tag)
{
    return RefreshEntry{phase, order, tag, 0, {}};
}
} // namespace

TEST(OrderKey, OrdersByPrimaryThenSecondaryWhenComparedByValue)
{
    struct Case
    {
        OrderKey a;
        OrderKey b;
        int sign;
    };
    const Case cases[] = {
        {{1, 9}, {2, 0}, -1},
        {{3, 1}, {3, 2}, -1},
        {{3, 2}, {3, 2}, 0},
        {{INT_MAX, 0}, {-5, 0}, 1}, // 2^31 and more apart: a wrapping difference would say the opposite
        {{INT_MIN, 0}, {INT_MAX, 0}, -1},
        {{0, INT_MIN}, {0, 1}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.a.Primary << ", " << c.a.Secondary << ") vs (" << c.b.Primary
                                        << ", " << c.b.Secondary << ")");
        int forward = c.a.CompareTo(c.b);
        int backward = c.b.CompareTo(c.a);
        EXPECT_EQ((forward > 0) - (forward < 0), c.sign);
        EXPECT_EQ((backward > 0) - (backward < 0), -c.sign);
    }
}

TEST_F(SortedMergeQueueTest, PopsTheSmallestFirstAndRaisesWhenEmpty)
{
    Ref<SortedMergeQueue<int32_t>> queue = ScriptRuntime::New<SortedMergeQueue<int32_t>>();
    EXPECT_TRUE(queue->IsEmpty());
    for (int32_t value : {5, 3, 9})
        queue->Add(value);
    EXPECT_FALSE(queue->IsEmpty()) << "pending items count";
    EXPECT_EQ(queue->Pop(), 3);
    queue->Add(4); // merged into the sorted rest at the next pop
    EXPECT_EQ(queue->Pop(), 4);
    EXPECT_EQ(queue->Pop(), 5);
    EXPECT_EQ(queue->Pop(), 9);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_THROW(queue->Pop(), ScriptRuntime::ManagedException);
}

TEST_F(SortedMergeQueueTest, EqualItemsComeOutInMergeOrderAcrossPops)
{
    Ref<SortedMergeQueue<RefreshEntry>> queue = ScriptRuntime::New<SortedMergeQueue<RefreshEntry>>();
    queue->Add(Tagged(0, 7, 1));
    queue->Add(Tagged(0, 1, 0));
    EXPECT_EQ(queue->Pop().SecondOrder, 0); // merges the first tagged 7
    queue->Add(Tagged(0, 7, 2));
    queue->Add(Tagged(0, 7, 3));
    EXPECT_EQ(queue->Pop().SecondOrder, 1) << "merged by an earlier pop, so first";
    int32_t later[] = {queue->Pop().SecondOrder, queue->Pop().SecondOrder};
    std::sort(std::begin(later), std::end(later));
    EXPECT_EQ(later[0], 2);
    EXPECT_EQ(later[1], 3);
}

TEST_F(SortedMergeQueueTest, RemovedItemsNeverComeOutAndTheirNodesServeTheNextAdd)
{
    Ref<SortedMergeQueue<int32_t>> queue = ScriptRuntime::New<SortedMergeQueue<int32_t>>();
    queue->Add(1);
    auto sorted = queue->Add(2);
    queue->Add(3);
    EXPECT_EQ(queue->Pop(), 1); // 2 and 3 are merged now
    queue->Remove(sorted);
    EXPECT_THROW(queue->Remove(sorted), ScriptRuntime::ManagedException) << "removing twice";
    EXPECT_THROW(queue->Remove({}), ScriptRuntime::ManagedException);
    auto pending = queue->Add(8);
    EXPECT_EQ(pending.GetObject(), sorted.GetObject()) << "the removed node serves the next Add";
    queue->Remove(pending); // added and removed before any Pop
    queue->Add(6);
    EXPECT_EQ(queue->Pop(), 3);
    EXPECT_EQ(queue->Pop(), 6);
    EXPECT_TRUE(queue->IsEmpty());
}

TEST_F(SortedMergeQueueTest, AgreesWithAnOrderedMultisetUnderRandomAddsRemovesAndPops)
{
    Ref<SortedMergeQueue<RefreshEntry>> queue = ScriptRuntime::New<SortedMergeQueue<RefreshEntry>>();
    std::multimap<std::pair<int32_t, int32_t>, Ref<Ostrevan::RefreshHandle>> expected;
    std::mt19937 random(45);
    std::uniform_int_distribution<int32_t> key(-4, 4);
    for (int step = 0; step < 3000; ++step)
    {
        int action = static_cast<int>(random() % 4);
        if (action <= 1)
        {
            RefreshEntry entry = Tagged(key(random), key(random), step);
            expected.emplace(std::make_pair(entry.Phase, entry.Order), queue->Add(entry));
        }
        else if (action == 2 && !expected.empty())
        {
            auto victim = std::next(expected.begin(), static_cast<long>(random() % expected.size()));
            queue->Remove(victim->second);
            expected.erase(victim);
        }
        else if (!expected.empty())
        {
            RefreshEntry popped = queue->Pop();
            auto smallest = expected.begin();
            ASSERT_EQ(std::make_pair(popped.Phase, popped.Order), smallest->first) << "step " << step;
            auto same = expected.equal_range(smallest->first);
            // The popped item's node is back in the pool: the one of this key no list holds.
            for (auto it = same.first; it != same.second; ++it)
                if (!queue->IsQueued(it->second))
                {
                    expected.erase(it);
                    break;
                }
        }
        ASSERT_EQ(queue->IsEmpty(), expected.empty()) << "step " << step;
    }
}
} // namespace StandardScriptsTests
