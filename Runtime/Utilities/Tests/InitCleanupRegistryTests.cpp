/*
 * Drives a linked list of records, each with an initialiser, a clean-up, an order and user data.
 * Adding pushes a record at the head, but the passes run by order and then by address:
 * initialisation ascending, clean-up in reverse. The initialized flag joins the two passes, since
 * it stops a second initialisation and lets clean-up touch only records that were initialised. The
 * fixture gives each test its own registry and journal; the callbacks write the names they receive
 * into that journal.
 */
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace InitCleanupRegistryTests
{
// Each record's user data is its own name; the callbacks append it to the matching journal.
struct Journal
{
    std::vector<int> initialized;
    std::vector<int> cleanedUp;
};
// The callbacks are plain functions whose one argument already carries the name, so they find the
// journal through this pointer. SetUp must set it before a pass runs, as they do not check it for
// null.
Journal* s_Journal = nullptr;

void RecordInit(void* userData)
{
    s_Journal->initialized.push_back(static_cast<int>(reinterpret_cast<intptr_t>(userData)));
}

void RecordCleanup(void* userData)
{
    s_Journal->cleanedUp.push_back(static_cast<int>(reinterpret_cast<intptr_t>(userData)));
}

// Carries the number in the pointer itself, which is never dereferenced. Going through intptr_t
// keeps the sign, so -2 comes back as -2 in the callbacks.
void* Name(int name)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(name));
}

// A private registry, so the passes never touch the process-wide records.
class InitCleanupRegistryFixture : public testing::Test
{
protected:
    void SetUp() override { s_Journal = &m_Journal; }
    void TearDown() override { s_Journal = nullptr; }

    void Add(InitCleanupNode& node, int order, int name)
    {
        m_Registry.AddNode(node, &RecordInit, &RecordCleanup, order, Name(name));
    }

    // Gives the order of the links, newest first, which is not the order in which the passes run.
    // It follows next until null, so it also depends on the list having no cycle.
    std::vector<const InitCleanupNode*> ListOrder() const
    {
        std::vector<const InitCleanupNode*> nodes;
        for (const InitCleanupNode* node = m_Registry.GetHead(); node != nullptr; node = node->next)
            nodes.push_back(node);
        return nodes;
    }

    InitCleanupRegistry m_Registry;
    Journal m_Journal;
};
} // namespace InitCleanupRegistryTests

using InitCleanupRegistryTests::InitCleanupRegistryFixture;
using InitCleanupRegistryTests::Journal;

TEST_F(InitCleanupRegistryFixture, InitializesByAscendingOrderAndCleansUpInReverseWhenOrdersDiffer)
{
    InitCleanupNode nodes[4];
    Add(nodes[0], 5, 5);
    Add(nodes[1], -2, -2);
    Add(nodes[2], 0, 0);
    Add(nodes[3], -1000000, -1000000); // the thread-local keys' late clean-up
    m_Registry.RunInitializations();
    m_Registry.RunCleanup();
    EXPECT_EQ(m_Journal.initialized, (std::vector<int>{-1000000, -2, 0, 5}));
    EXPECT_EQ(m_Journal.cleanedUp, (std::vector<int>{5, 0, -2, -1000000}));
}

TEST_F(InitCleanupRegistryFixture, OrdersByAddressAndCleansUpInReverseWhenOrdersAreEqual)
{
    InitCleanupNode nodes[4]; // ascending addresses
    // Added out of sequence, so neither the order of adding nor its reverse could give the
    // expected 0, 1, 2, 3.
    const int addOrder[] = {2, 0, 3, 1};
    for (int i : addOrder)
        Add(nodes[i], 0, i);
    m_Registry.RunInitializations();
    m_Registry.RunCleanup();
    EXPECT_EQ(m_Journal.initialized, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(m_Journal.cleanedUp, (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(InitCleanupRegistryFixture, RunsEachInitializerOnceUntilCleanupWhenPassesRepeat)
{
    InitCleanupNode a, b;
    Add(a, 0, 1);
    Add(b, 1, 2);
    m_Registry.RunInitializations();
    m_Registry.RunInitializations();
    EXPECT_EQ(m_Journal.initialized, (std::vector<int>{1, 2}));

    m_Registry.RunCleanup();
    m_Registry.RunCleanup(); // nothing is initialised any more
    EXPECT_EQ(m_Journal.cleanedUp, (std::vector<int>{2, 1}));
    EXPECT_FALSE(a.initialized);

    m_Registry.RunInitializations(); // after a clean-up every initialiser runs again
    EXPECT_EQ(m_Journal.initialized, (std::vector<int>{1, 2, 1, 2}));
}

TEST_F(InitCleanupRegistryFixture, MarksRecordAndCleansItUpWhenInitializerIsNull)
{
    InitCleanupNode node;
    m_Registry.AddNode(node, nullptr, &InitCleanupRegistryTests::RecordCleanup, 0, InitCleanupRegistryTests::Name(7));
    // There is nothing to call, but the pass must still set the flag; without it the clean-up
    // would skip this record.
    m_Registry.RunInitializations();
    EXPECT_TRUE(node.initialized);
    m_Registry.RunCleanup();
    EXPECT_EQ(m_Journal.cleanedUp, (std::vector<int>{7}));
    EXPECT_FALSE(node.initialized);
}

TEST_F(InitCleanupRegistryFixture, SkipsCleanupWhenRecordWasAddedAfterTheInitializationPass)
{
    InitCleanupNode early, late;
    Add(early, 0, 1);
    m_Registry.RunInitializations();
    // Same order as the first record, so only its unset flag can keep its clean-up from running.
    Add(late, 0, 2);
    m_Registry.RunCleanup();
    EXPECT_EQ(m_Journal.cleanedUp, (std::vector<int>{1}));
}

TEST_F(InitCleanupRegistryFixture, LeavesRecordsAddedDuringAPassForTheNextPassWhenInitializerAddsOne)
{
    static InitCleanupNode s_Added;
    // A lambda passed as a plain function pointer cannot capture, so it reaches the registry
    // through this static.
    static InitCleanupRegistry* s_Target = nullptr;
    s_Target = &m_Registry;
    InitCleanupNode adder;
    m_Registry.AddNode(
        adder,
        [](void*) {
            s_Target->AddNode(s_Added, &InitCleanupRegistryTests::RecordInit, nullptr, -5,
                              InitCleanupRegistryTests::Name(9));
        },
        nullptr, 0, nullptr);
    m_Registry.RunInitializations();
    // The new record has order -5, ahead of the adder's 0, but the running pass does not pick it
    // up. The second pass runs it and skips the adder, which is already marked as initialised.
    EXPECT_TRUE(m_Journal.initialized.empty());
    m_Registry.RunInitializations();
    EXPECT_EQ(m_Journal.initialized, (std::vector<int>{9}));
    // The record is static and outlives this test's registry, so it is unlinked before the
    // registry goes away.
    m_Registry.RemoveNode(s_Added);
}

TEST_F(InitCleanupRegistryFixture, PushesAtHeadAndRelinksNeighboursWhenAddingAndRemoving)
{
    InitCleanupNode a, b, c;
    Add(a, 0, 1);
    Add(b, 0, 2);
    Add(c, 0, 3);
    EXPECT_EQ(ListOrder(), (std::vector<const InitCleanupNode*>{&c, &b, &a}));
    EXPECT_EQ(c.previous, nullptr);

    m_Registry.RemoveNode(b); // middle
    EXPECT_EQ(ListOrder(), (std::vector<const InitCleanupNode*>{&c, &a}));
    EXPECT_EQ(a.previous, &c);
    EXPECT_FALSE(m_Registry.Contains(b));

    m_Registry.RemoveNode(c); // head: its successor becomes the head
    EXPECT_EQ(m_Registry.GetHead(), &a);
    EXPECT_EQ(a.previous, nullptr);

    m_Registry.RemoveNode(a); // last one
    EXPECT_EQ(m_Registry.GetHead(), nullptr);
}

// Removing an unlinked record must change nothing, and adding a linked one must move it. After the
// removals only a is left; adding b gives b, a, and adding a again gives a, b.
TEST_F(InitCleanupRegistryFixture, KeepsListIntactWhenRecordIsRemovedTwiceOrAddedTwice)
{
    InitCleanupNode a, b, c;
    Add(a, 0, 1);
    Add(b, 0, 2);
    Add(c, 0, 3);
    m_Registry.RemoveNode(c);
    m_Registry.RemoveNode(c); // a stale head link must not become the head again
    m_Registry.RemoveNode(b);
    m_Registry.RemoveNode(b);
    EXPECT_EQ(ListOrder(), (std::vector<const InitCleanupNode*>{&a}));

    Add(b, 0, 2);
    Add(a, 4, 1); // already linked: moves to the head with its new fields, no cycle
    EXPECT_EQ(ListOrder(), (std::vector<const InitCleanupNode*>{&a, &b}));
    EXPECT_EQ(a.order, 4);
    m_Registry.RunInitializations();
    // b runs first with order 0 and name 2, then a with its new order 4 and name 1, although a is
    // at the head.
    EXPECT_EQ(m_Journal.initialized, (std::vector<int>{2, 1}));
    m_Registry.RemoveNode(a);
    m_Registry.RemoveNode(b);
}

// Adding starts a record afresh. If the old flag survived, clean-up would run for a record this
// registry never initialised.
TEST_F(InitCleanupRegistryFixture, ClearsInitializedFlagWhenRecordIsAdded)
{
    InitCleanupNode node;
    node.initialized = true; // left over from an earlier life
    Add(node, 0, 1);
    EXPECT_FALSE(node.initialized);
    m_Registry.RunCleanup();
    EXPECT_TRUE(m_Journal.cleanedUp.empty());
    m_Registry.RemoveNode(node);
}

TEST(InitCleanupRegistry, LinksIntoProcessWideListWhenUsingStaticFunctions)
{
    InitCleanupNode node;
    InitCleanupRegistry::Add(node, nullptr, nullptr, 0, nullptr);
    // Other records may already be in the process-wide list; the head is still this one, because
    // adding pushes at the front.
    EXPECT_EQ(InitCleanupRegistry::GetGlobal().GetHead(), &node);
    EXPECT_TRUE(InitCleanupRegistry::GetGlobal().Contains(node));
    // The node lives on the stack, so it must leave the process-wide list before the test returns,
    // or the list would keep a link to dead memory.
    InitCleanupRegistry::Remove(node);
    EXPECT_FALSE(InitCleanupRegistry::GetGlobal().Contains(node));
}
