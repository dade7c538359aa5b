// User lists: constant-time removal keeps every mirror right; nodes and linked lists are cleared.
#include "Runtime/Misc/ObjectUserList.h"

#include <gtest/gtest.h>

namespace ObjectUserListTestsLocal
{
// Each list entry and its mirror name each other.
void ExpectMirrorsConsistent(const ObjectUserList& list)
{
    for (size_t i = 0; i < list.entries.size(); ++i)
    {
        const ObjectUserEntry& entry = list.entries[i];
        // An index of -1 marks an entry whose `other` is a node; any other value is the position
        // of the matching entry in another list. The casts depend on this.
        if (entry.index == -1)
        {
            const ObjectUserNode& node = *static_cast<const ObjectUserNode*>(entry.other);
            EXPECT_EQ(node.list, &list);
            EXPECT_EQ(node.index, static_cast<int32_t>(i));
        }
        else
        {
            const ObjectUserList& other = *static_cast<const ObjectUserList*>(entry.other);
            // A failed ASSERT leaves the function here, before a bad index is used on the entries
            // below.
            ASSERT_LT(static_cast<size_t>(entry.index), other.entries.size());
            EXPECT_EQ(other.entries[static_cast<size_t>(entry.index)].other, &list);
            EXPECT_EQ(other.entries[static_cast<size_t>(entry.index)].index, static_cast<int32_t>(i));
        }
    }
}
} // namespace ObjectUserListTestsLocal

using ObjectUserListTestsLocal::ExpectMirrorsConsistent;

TEST(ObjectUserList, RemovingTheFirstOfThreeMovesTheLastIntoItsPlaceWhenMirrorsAreUpdated)
{
    ObjectUserList list(nullptr), other(nullptr), third(nullptr);
    ObjectUserNode a(nullptr), b(nullptr);
    AddUserNode(list, a);
    AddUserNode(list, b);
    LinkUserLists(list, other);
    LinkUserLists(third, list);
    ASSERT_EQ(list.entries.size(), 4u);
    // The positions are a 0, b 1, `other` 2 and `third` 3. Only the last entry moves, from 3 to 0,
    // so one mirror needs a new index and the rest keep theirs, whatever the list's length.
    RemoveUserEntry(list, 0); // the link with `third` moves to position 0
    EXPECT_EQ(a.index, 0) << "a's entry is gone but a keeps its stale fields until cleared";
    EXPECT_EQ(list.entries[0].other, &third);
    EXPECT_EQ(third.entries[0].index, 0);
    ExpectMirrorsConsistent(list);
    ExpectMirrorsConsistent(other);
    ExpectMirrorsConsistent(third);
}

TEST(ObjectUserList, NodeMovesBetweenListsAndClearsWhenAsked)
{
    ObjectUserList first(nullptr), second(nullptr);
    ObjectUserNode node(nullptr), stay(nullptr);
    AddUserNode(first, node);
    AddUserNode(first, stay);
    AddUserNode(second, node); // leaves `first`; `stay` moves to position 0 there
    EXPECT_EQ(first.entries.size(), 1u);
    EXPECT_EQ(stay.index, 0);
    EXPECT_EQ(node.list, &second);
    ClearUserNode(node);
    EXPECT_EQ(node.list, nullptr);
    EXPECT_EQ(node.index, -1);
    // Clearing works from the node's side too: its entry in the list goes as well.
    EXPECT_TRUE(second.entries.empty());
    ClearUserNode(node); // twice is harmless
    ExpectMirrorsConsistent(first);
}

TEST(ObjectUserList, ClearingAListReleasesNodesAndUnlinksListsWhenItGoes)
{
    ObjectUserList list(nullptr), a(nullptr), b(nullptr);
    ObjectUserNode node(nullptr);
    // `list` is the second argument here and the first for `b`, so links made from both sides are
    // cleared.
    LinkUserLists(a, list);
    AddUserNode(list, node);
    LinkUserLists(list, b);
    LinkUserLists(list, b); // linked twice: two links
    ReserveUserList(list, 16);
    ClearUserList(list);
    EXPECT_TRUE(list.entries.empty());
    // Room for 16 was reserved, so a capacity of 0 shows that the memory is given back, not just
    // the size reset.
    EXPECT_EQ(list.entries.capacity(), 0u);
    EXPECT_EQ(node.list, nullptr);
    EXPECT_TRUE(a.entries.empty());
    EXPECT_TRUE(b.entries.empty());
}
