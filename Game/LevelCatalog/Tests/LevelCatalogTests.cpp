// The level catalogue built from a level list: groups in the order of their keys, running numbers,
// prerequisites from earlier entries only, null entries for unknown descriptors, the build stopped by a bad
// kind; moving between groups and sections, finding entries, the completion and the tracker's numbers.
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/SideEntry.h"
#include "Game/LevelCatalog/Tests/CatalogSceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace GameTests
{
namespace LevelCatalogTests
{
using namespace Brenvik;

// Builds small catalogues from descriptor lists written in the tests and checks grouping,
// numbering, prerequisites, navigation, completion and the tracker's values on the result. The
// tests look entries up by id and groups by their one-based position, and raise progress through
// Solve or ReachStatus; store, tracker, selection and view are those of the shared scene fixture.
// Notifications are counted from the call of CountNotifications on, so it follows Build, and the
// counts leave out whatever the build announces. The first read of the current group picks a
// default, so tests that count or compare read or select a group first.
class LevelCatalogTest : public CatalogSceneFixture
{
public:
    // Turns the prerequisites into id strings in list order, so that one vector comparison checks
    // order and repeats as well as membership. The entry must implement IUnlockableEntry, and its
    // list must hold no null.
    std::vector<std::string> PrerequisiteIds(const Ref<CatalogEntry>& entry)
    {
        Ref<IUnlockableEntry> unlockable = ScriptRuntime::As<IUnlockableEntry>(entry.Get());
        std::vector<std::string> ids;
        Ref<System::Collections::Generic::List<CatalogEntry>> prerequisites = unlockable->get_Prerequisites();
        for (int32_t i = 0; i < prerequisites->Count(); ++i)
            ids.push_back((*prerequisites)[i]->id->ToUtf8());
        return ids;
    }
    // Both entry classes carry a sequence number of their own, so it is reached through a cast: a
    // level entry first, and whatever is not one has to be a side entry. Not to be called with the
    // null entry of an unknown descriptor.
    int32_t SequenceOf(const Ref<CatalogEntry>& entry)
    {
        if (Ref<LevelEntry> level = ScriptRuntime::As<LevelEntry>(entry.Get()); !level.IsNull())
            return level->sequenceNumber;
        return ScriptRuntime::As<SideEntry>(entry.Get())->sequenceNumber;
    }
    int m_Notified = 0;
    void CountNotifications()
    {
        m_Catalog->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Notified; }));
    }
};

TEST_F(LevelCatalogTest, BuildGroupsKeysInFirstAppearanceOrderAndNumbersEntries)
{
    // The entries are numbered group by group, not in list order. The list a1, b1, a-side, a2, x,
    // e1, c-side becomes a1 1, a-side 2, a2 3, b1 4, x 5, c-side 6, e1 7. This also decides what
    // counts as earlier: a-side names b1, which stands before it in the list but after it in the
    // catalogue (4 against 2), so that prerequisite is dropped.
    Build({LevelOf("a1", "A", 0, {"b1"}), LevelOf("b1", "B", 1, {"a1"}), SideOf("a-side", "A", {"a1", "b1"}), LevelOf("a2", "A", 1),
           PlainOf("x", "C"), LevelOf("e1", "bonus-east", 0), SideOf("c-side", "C", {"b1", "a1", "a1"})});

    struct GroupCase
    {
        const char* key;
        int32_t section;
        int32_t entries;
    };
    // Group C holds two entries because the null one for x keeps its place. The group in section 1
    // takes the next number, 4, rather than starting again at 1.
    const GroupCase groups[] = {{"A", 0, 3}, {"B", 0, 1}, {"C", 0, 2}, {"bonus-east", 1, 1}};
    // A wrong count ends the test here, as the loop below would otherwise ask for groups that do
    // not exist.
    ASSERT_EQ(m_Catalog->groups->Count(), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(groups[i].key);
        EXPECT_EQ(Group(i + 1)->key->ToUtf8(), groups[i].key);
        EXPECT_EQ(Group(i + 1)->number, i + 1);
        EXPECT_EQ(Group(i + 1)->section, groups[i].section);
        EXPECT_EQ(Group(i + 1)->entries->Count(), groups[i].entries);
    }
    EXPECT_EQ(Group(1)->ToString()->ToUtf8(), "Group 1: A");

    // The sequence runs over the whole catalogue, while the number text counts separately for kind
    // 0, kind 1 and side entries: a1 and e1 are 01 and 02, a2 and b1 are again 01 and 02, a-side
    // and c-side are 1 and 2 without the leading zero.
    struct EntryCase
    {
        const char* id;
        int32_t group;
        int32_t sequence;
        const char* number;
        std::vector<std::string> prerequisites;
    };
    const EntryCase entries[] = {
        {"a1", 1, 1, "01", {}},            // b1 comes later: ignored
        {"a-side", 1, 2, "1", {"a1"}},     // the third descriptor joins group A
        {"a2", 1, 3, "01", {}},            // kind 1 counts apart from kind 0
        {"b1", 2, 4, "02", {"a1"}},        // kind 1 numbers run on across groups
        {"c-side", 3, 6, "2", {"a1", "b1"}}, // side numbers apart (the null entry took 5); catalogue order, once
        {"e1", 4, 7, "02", {}},
    };
    for (const EntryCase& c : entries)
    {
        SCOPED_TRACE(c.id);
        Ref<CatalogEntry> entry = Entry(c.id);
        ASSERT_FALSE(entry.IsNull());
        EXPECT_TRUE(Group(c.group)->ContainsEntry(entry));
        // Comparing the raw pointers asks for the same group object, not for one that merely looks
        // equal.
        EXPECT_EQ(m_Catalog->GroupContaining(entry).Get(), Group(c.group).Get());
        EXPECT_EQ(SequenceOf(entry), c.sequence);
        EXPECT_EQ(entry->numberText->ToUtf8(), c.number);
        EXPECT_EQ(PrerequisiteIds(entry), c.prerequisites);
    }
    EXPECT_TRUE((*Group(3)->entries)[0].IsNull()) << "a descriptor of no known class";
    // Seven descriptors give seven places, the null one included, so code that walks this list has
    // to expect null.
    EXPECT_EQ(m_Catalog->allEntries->Count(), 7);
    EXPECT_EQ(m_Catalog->FindGroupByKey(Text("C")).Get(), Group(3).Get());
}

TEST_F(LevelCatalogTest, AKindOtherThanZeroOrOneStopsTheBuildKeepingEarlierGroupsAndNamingTheDescriptor)
{
    // The first build succeeds with group A alone; the two descriptors are then appended to the
    // same list and the catalogue is built again over it.
    Build({LevelOf("a1", "A", 0)});
    m_List->Add(LevelOf("bad", "B", 2));
    m_List->Add(LevelOf("c1", "C", 0));
    try
    {
        m_Catalog->BuildCatalogue();
        ADD_FAILURE() << "no exception";
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        EXPECT_TRUE(e.Is<System::ArgumentOutOfRangeException>());
        EXPECT_NE(e.Get()->GetMessage()->ToUtf8().find("\"bad\""), std::string::npos) << e.Get()->GetMessage()->ToUtf8();
    }
    // The bad descriptor opens group B and stops the build there, so neither B nor the C behind it
    // is present. One group rather than two also shows that the A of the first build is not kept
    // beside that of the second.
    ASSERT_EQ(m_Catalog->groups->Count(), 1);
    EXPECT_EQ(Group(1)->key->ToUtf8(), "A");
}

TEST_F(LevelCatalogTest, GroupsAreSelectedAndPagedWithinTheirSection)
{
    // The groups come out as 1 A, 2 B, 3 bonus-east and 4 D. B stays unavailable throughout, since
    // its one entry needs a1 and a1 is never solved.
    Build({LevelOf("a1", "A", 0), LevelOf("b1", "B", 0, {"a1"}), LevelOf("e1", "bonus-east", 0), LevelOf("d1", "D", 0)});
    CountNotifications();
    // No group was selected before: the last available group of section 0.
    EXPECT_EQ(m_Catalog->get_CurrentGroup().Get(), Group(4).Get());
    // The read itself selected the default group and announced it; a getter with this effect must
    // not be called carelessly between two counts.
    EXPECT_EQ(m_Notified, 1);
    EXPECT_EQ(m_View->get_Model().Get(), Group(4).Get());
    EXPECT_FALSE(m_Catalog->HasPreviousGroup()) << "the group before is in the other section";
    EXPECT_FALSE(m_Catalog->HasNextGroup(false));

    m_Catalog->SelectGroup(Group(1));
    EXPECT_EQ(m_Notified, 2);
    EXPECT_TRUE(m_Store->IsLastSelectedGroup(Text("A")));
    m_Catalog->SelectGroup(Group(1));
    EXPECT_EQ(m_Notified, 2) << "selecting the current group notifies nobody";
    EXPECT_FALSE(m_Catalog->HasPreviousGroup()) << "group 1";
    EXPECT_FALSE(m_Catalog->SelectPreviousGroup());
    // The flag asks for an available group. Without it the neighbour B is enough; with it the
    // search has to pass the locked B and the group of the other section to reach D at position 4.
    EXPECT_TRUE(m_Catalog->HasNextGroup(false));
    EXPECT_TRUE(m_Catalog->HasNextGroup(true)) << "D is available";
    EXPECT_TRUE(m_Catalog->SelectNextGroup());
    EXPECT_EQ(m_Catalog->get_CurrentGroup().Get(), Group(2).Get()) << "the next by position, available or not";
    EXPECT_FALSE(m_Catalog->HasNextGroup(true) && !LevelGroup::IsAvailable(Group(4)));
    EXPECT_TRUE(m_Catalog->SelectPreviousGroup());
    EXPECT_EQ(m_Catalog->get_CurrentGroup().Get(), Group(1).Get());

    m_Catalog->SelectSection(1);
    EXPECT_EQ(m_Catalog->get_CurrentGroup().Get(), Group(3).Get());
    // Remembered instead of written as a number, since the count so far depends on all the steps
    // before.
    const int notified = m_Notified;
    m_Catalog->SelectSection(1);
    EXPECT_EQ(m_Notified, notified) << "already in the section";
    m_Catalog->SelectSection(0);
    EXPECT_EQ(m_Catalog->get_CurrentGroup().Get(), Group(4).Get()) << "the last available group of section 0";
    // Counts a1, b1 and d1 of the current section 0, whether open or not; e1 belongs to section 1.
    EXPECT_EQ(m_Catalog->CountLevelEntriesInSection(), 3);
}

TEST_F(LevelCatalogTest, TheDefaultGroupIsTheLastSelectedOneWhenAvailable)
{
    // Has to come before the first read of the current group, which settles the default. Without
    // the mark the last available group, D, would be chosen.
    m_Store->MarkLastSelectedGroup(Text("A"));
    Build({LevelOf("a1", "A", 0), LevelOf("d1", "D", 0)});
    EXPECT_EQ(m_Catalog->get_CurrentGroup().Get(), Group(1).Get());
}

TEST_F(LevelCatalogTest, FailingNavigationRaisesAndKeepsTheCurrentGroup)
{
    // e1 waits for the unsolved a1, which leaves section 1 without an available group.
    Build({LevelOf("a1", "A", 0), LevelOf("e1", "bonus-east", 0, {"a1"})});
    // Read before the failing calls, so that the default is already chosen and a later difference
    // could come from those calls alone.
    Ref<LevelGroup> current = m_Catalog->get_CurrentGroup();
    EXPECT_THROW(m_Catalog->FindGroupByKey(Text("missing")), ScriptRuntime::ManagedException);
    EXPECT_THROW(m_Catalog->SelectSection(1), ScriptRuntime::ManagedException) << "no available group in section 1";
    EXPECT_THROW(m_Catalog->FirstOpenEntry(4, {}), ScriptRuntime::ManagedException);
    EXPECT_EQ(m_Catalog->get_CurrentGroup().Get(), current.Get());
}

TEST_F(LevelCatalogTest, FirstOpenEntryTakesTheScopesFirstOpenEntryOfTheClassElseItsLast)
{
    // Catalogue order is a1, a2, e1, e-side, b1. Solving a1 takes it out of the open entries and
    // opens a2, which is why a2 is the first open one.
    Build({LevelOf("a1", "A", 0), LevelOf("a2", "A", 0, {"a1"}), LevelOf("e1", "bonus-east", 0), SideOf("e-side", "bonus-east"),
           LevelOf("b1", "B", 0)});
    Solve("a1", 1);
    Ref<System::Type> side = ScriptRuntime::TypeOf<SideEntry>();
    struct Case
    {
        int32_t scope;
        bool sideOnly;
        const char* expected;
    };
    // Scope 0 reaches over both sections, scope 1 stays in section 0 and scope 2 in section 1.
    // That is why a side entry is found with scopes 0 and 2, while scope 1 falls back to b1, the
    // last entry of section 0, although it is no side entry.
    const Case cases[] = {{0, false, "a2"}, {1, false, "a2"}, {2, false, "e1"}, {2, true, "e-side"}, {0, true, "e-side"},
                          {1, true, "b1"}, // no open side entry in section 0: the last candidate
                          {3, false, "a2"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("scope " + std::to_string(c.scope) + (c.sideOnly ? " side entries" : ""));
        // An empty type reference means no restriction to a class.
        Ref<CatalogEntry> found = m_Catalog->FirstOpenEntry(c.scope, c.sideOnly ? side : Ref<System::Type>());
        ASSERT_FALSE(found.IsNull());
        EXPECT_EQ(found->id->ToUtf8(), c.expected);
    }
}

TEST_F(LevelCatalogTest, NextEntryGoesOnIntoTheFollowingGroupsOfTheSection)
{
    Build({LevelOf("a1", "A", 0), LevelOf("a2", "A", 0), LevelOf("e1", "bonus-east", 0), LevelOf("b1", "B", 0)});
    m_Catalog->SelectGroup(Group(1));
    EXPECT_EQ(m_Catalog->NextEntry(Entry("a1"))->id->ToUtf8(), "a2");
    EXPECT_EQ(m_Catalog->NextEntry(Entry("a2"))->id->ToUtf8(), "b1") << "past the group of the other section";
    // b1 ends the last group of the section, and the search neither wraps round to a1 nor turns to
    // the other section.
    EXPECT_TRUE(m_Catalog->NextEntry(Entry("b1")).IsNull());
}

TEST_F(LevelCatalogTest, PrepareSelectionSelectsTheGroupAndParksTheEntry)
{
    Build({LevelOf("a1", "A", 0), LevelOf("b1", "B", 0)});
    m_Catalog->SelectGroup(Group(1));
    m_Catalog->PrepareSelection(Entry("b1"));
    EXPECT_EQ(m_Catalog->get_CurrentGroup().Get(), Group(2).Get());
    // The entry is only parked at this point: the selection takes it over once a scene has loaded,
    // so nothing is selected yet.
    EXPECT_EQ(m_Selection->get_PendingSelection().Get(), Entry("b1").Get());
    EXPECT_TRUE(m_Selection->get_Selected().IsNull());
}

TEST_F(LevelCatalogTest, CompletionCountsTwoPointsPerLevelAndOnePerSideEntry)
{
    // Two points for a1 and one for s make three in all; the null entry of x adds none and must be
    // passed over. Status 1 on a1 gives 1 of 3, status 2 on a1 with s solved gives 3 of 3.
    Build({LevelOf("a1", "A", 0), SideOf("s", "A"), PlainOf("x", "A")});
    EXPECT_EQ(m_Catalog->CompletionPercent(), 0.0f);
    Solve("a1", 1);
    EXPECT_FLOAT_EQ(m_Catalog->CompletionPercent(), 100.0f / 3.0f);
    Solve("a1", 2);
    Solve("s", 1);
    EXPECT_FLOAT_EQ(m_Catalog->CompletionPercent(), 100.0f);
}

TEST_F(LevelCatalogTest, AnEmptyCatalogueIsZeroPercentComplete)
{
    Build({});
    const float percent = m_Catalog->CompletionPercent();
    // With no entries the total is zero, and dividing zero by zero would give NaN. Checked by
    // itself so that a failure names this cause.
    EXPECT_FALSE(std::isnan(percent));
    EXPECT_EQ(percent, 0.0f);
    EXPECT_TRUE(m_Catalog->get_CurrentGroup().IsNull());
}

TEST_F(LevelCatalogTest, TheTrackerIsRaisedOnlyWhenAStatusIsNewlyReachedAndRecountsAtStatusTwo)
{
    Build({LevelOf("a1", "A", 0), LevelOf("a2", "A", 0), LevelOf("b1", "B", 1)});
    // A marker value for kind 1: if the recount at the end touched that kind, the 7 would be gone.
    m_Tracker->SetSolvedCount(1, 7);
    Ref<LevelEntry> a1 = ScriptRuntime::As<LevelEntry>(Entry("a1").Get());
    Ref<LevelEntry> a2 = ScriptRuntime::As<LevelEntry>(Entry("a2").Get());
    a2->ReachStatus(1);
    // The tracker keeps the highest level number reached for each kind; a2 is the second level of
    // kind 0, hence 2, even though a1 is still unsolved.
    EXPECT_EQ(m_Tracker->GetHighest(0), 2);
    a1->ReachStatus(1);
    EXPECT_EQ(m_Tracker->GetHighest(0), 2) << "never lowered";
    EXPECT_EQ(m_Tracker->GetHighest(1), 0);

    // Puts the recorded highest number of kind 0 back to zero behind the tracker's back. Reaching
    // a status a2 already has must leave it at zero; a repeated raise would show as 2.
    m_Save->get_Data()->Statistics->Count1 = 0;
    a2->ReachStatus(1);
    EXPECT_EQ(m_Tracker->GetHighest(0), 0) << "not newly reached";
    EXPECT_EQ(m_Tracker->GetSolvedCount(0), 0);

    a1->ReachStatus(2);
    // Status 2 is new for a1, so its own number 1 is reported. The recount gives 1 and not 2,
    // because a2 stands at status 1 and is not counted.
    EXPECT_EQ(m_Tracker->GetHighest(0), 1);
    EXPECT_EQ(m_Tracker->GetSolvedCount(0), 1) << "recounted at status 2";
    EXPECT_EQ(m_Tracker->GetSolvedCount(1), 7) << "no kind 1 level solved: not reported";
}
} // namespace LevelCatalogTests
} // namespace GameTests
