/*
 * Checks the runtime's List and Array with plain values and with counted references: element
 * order, refusal of bad indices, growth, and the release of removed elements. Destroyed nodes are
 * counted in the static Node::s_Destroyed, which keeps its value between tests, so a test reads it
 * first and compares differences. Releases are deferred, which is why DrainDeferredReleases comes
 * before a count is read. Most shapes of removal are also checked for the slot they free at the
 * end, by adding an element afterwards.
 */
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

#include <string>

using namespace ScriptRuntime;
using ScriptRuntimeTests::Node;
using System::Collections::Generic::List;

class ListTest : public ScriptRuntimeTests::RuntimeTest
{
};

TEST_F(ListTest, AddInsertRemoveKeepOrderAndRaiseOnBadIndices)
{
    auto list = New<List<int32_t>>();
    for (int32_t i = 0; i < 10; ++i)
        list->Add(i);
    // Inserting at the front moves the ten values up: -1 0 1 ... 9.
    list->Insert(0, -1);
    EXPECT_EQ(list->Count(), 11);
    EXPECT_EQ((*list)[0], -1);
    // Remove takes a value, not an index, and answers false for a value that is not there instead
    // of raising.
    EXPECT_TRUE(list->Remove(5));
    EXPECT_FALSE(list->Remove(42));
    list->RemoveAt(0);
    // After 5 and the leading -1 are gone the list is 0 1 2 3 4 6 7 8 9, so 6 sits at index 5 and
    // Count is 9.
    EXPECT_EQ(list->IndexOf(6), 5);
    // Index 9 equals Count, the first index past the end. The insert at 10 below is refused
    // because it lies beyond even the position after the last element.
    EXPECT_THROW((*list)[9], ManagedException);
    EXPECT_THROW(list->RemoveAt(-1), ManagedException);
    EXPECT_THROW(list->Insert(10, 1), ManagedException);
    int32_t sum = 0;
    for (int32_t value : *list)
        sum += value;
    // The values 0 to 9 add up to 45, and the removed 5 is missing.
    EXPECT_EQ(sum, 45 - 5);
}

// The engine's bulk append and the copy into an array: growth past the capacity keeps what was there,
// an append counts as a change for enumerations, and a copy refuses arrays it does not fit.
TEST_F(ListTest, AppendGrowsInOrderAndCopyToFillsTheArrayStart)
{
    // Room for two with one used, so the append of five has to grow the storage and carry the 7
    // over.
    auto list = New<List<int32_t>>(2);
    list->Add(7);
    const int32_t more[] = {1, 2, 3, 4, 5};
    list->Append(more, 5);
    // An append of nothing is allowed and leaves the count at 6.
    list->Append(more, 0);
    ASSERT_EQ(list->Count(), 6);
    EXPECT_GE(list->Capacity(), 6);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ((*list)[i], i == 0 ? 7 : i);
    // The 7 is the first element, so the append happens on the first step and the enumeration
    // notices the change when it goes on.
    EXPECT_THROW(
        {
            for (int32_t value : *list)
                if (value == 7)
                    list->Append(more, 1);
        },
        ManagedException);

    auto into = System::Array<int32_t>::New(8);
    // A marker in the last slot. The append in the loop above brought the list to seven elements,
    // so CopyTo fills slots 0 to 6 and must leave this one.
    into->Data()[7] = -1;
    list->CopyTo(into);
    for (int32_t i = 0; i < list->Count(); ++i)
        EXPECT_EQ(into->Data()[i], (*list)[i]);
    EXPECT_EQ(into->Data()[7], -1) << "past the list's count the array keeps its elements";
    EXPECT_THROW(list->CopyTo(System::Array<int32_t>::New(3)), ManagedException);
    // A null array raises a script exception, just as one that is too short does.
    EXPECT_THROW(list->CopyTo(Ref<System::Array<int32_t>>()), ManagedException);
    // Nothing to copy into an array of length zero is a fit, so this must not raise.
    New<List<int32_t>>()->CopyTo(System::Array<int32_t>::New(0));
}

TEST_F(ListTest, ChangingAListWhileEnumeratingRaises)
{
    auto list = New<List<Node>>();
    list->Add(New<Node>(1));
    list->Add(New<Node>(2));
    // The first of two nodes triggers the Add, which leaves the enumeration a further step on
    // which to notice the change.
    EXPECT_THROW(
        {
            for (const Ref<Node>& node : *list)
                if (node->m_Id == 1)
                    list->Add(New<Node>(3));
        },
        ManagedException);
}

TEST_F(ListTest, ReferenceElementsAreCountedAndReleasedOnClear)
{
    int32_t destroyed = Node::s_Destroyed;
    auto list = New<List<Node>>(4);
    list->Add(New<Node>(1));
    list->Add(New<Node>(2));
    // This second reference keeps node 1 alive through Clear, so exactly one of the two nodes is
    // destroyed.
    Ref<Node> first = (*list)[0];
    EXPECT_TRUE(list->Contains(first));
    list->Clear();
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1); // the one still held by a local survives
    EXPECT_EQ(first->m_Id, 1);
    // A negative capacity is refused by the constructor.
    EXPECT_THROW(New<List<Node>>(-1), ManagedException);
}

TEST_F(ListTest, RemovingAReferenceReleasesOnlyItAndKeepsTheOrder)
{
    const int32_t destroyed = Node::s_Destroyed;
    auto list = New<List<Node>>();
    for (int32_t id = 0; id < 5; ++id)
        list->Add(New<Node>(id));
    Ref<Node> kept[5];
    int32_t counts[5];
    for (int32_t i = 0; i < 5; ++i)
    {
        kept[i] = (*list)[i];
        // Counted while both the list and kept hold the node, so leaving the list must lower the
        // number by exactly one.
        counts[i] = GetReferenceCount(kept[i].GetObject());
    }
    // The ids go from 0 1 2 3 4 to 0 2 3 4, then 0 2 3, then 2 3.
    list->RemoveAt(1);                 // from the middle: the rest slide down
    list->RemoveAt(list->Count() - 1); // the last
    EXPECT_TRUE(list->Remove(kept[0])); // the first
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ((*list)[0].GetObject(), kept[2].GetObject());
    EXPECT_EQ((*list)[1].GetObject(), kept[3].GetObject());
    for (int32_t i : {0, 1, 4})
        EXPECT_EQ(GetReferenceCount(kept[i].GetObject()), counts[i] - 1) << i;
    // Nodes 2 and 3 were moved to lower slots; a move that added or dropped a count would show
    // here.
    for (int32_t i : {2, 3})
        EXPECT_EQ(GetReferenceCount(kept[i].GetObject()), counts[i]) << i;
    list->Add(New<Node>(9)); // the slot freed at the end is empty, not a stale copy
    EXPECT_EQ((*list)[2]->m_Id, 9);
    // The list's references to nodes 0, 1 and 4 are gone already, so clearing these locals takes
    // away the last ones. Nodes 2 and 3 are still in the list.
    for (Ref<Node>& node : kept)
        node = nullptr;
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 3); // the removed ones; the listed ones live on
}

TEST_F(ListTest, RemoveRangeDropsThatRunReleasingItsReferencesAndRaisesOutsideTheList)
{
    struct Case
    {
        int32_t index;
        int32_t count;
        const char* left; // ids of the nodes left, or "raises"
    };
    // An index equal to the count is fine when nothing is removed ({5, 0}), but one past it is
    // refused even then ({6, 0}). {4, 2} raises because 4 + 2 reaches past the five elements. {1,
    // 3} drops 1, 2 and 3, which leaves "0 4".
    const Case cases[] = {{0, 2, "2 3 4"}, {1, 3, "0 4"}, {3, 2, "0 1 2"}, {2, 0, "0 1 2 3 4"}, {0, 5, ""},
                          {5, 0, "0 1 2 3 4"}, {-1, 1, "raises"}, {0, -1, "raises"}, {4, 2, "raises"}, {6, 0, "raises"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " count " << c.count);
        // Taken anew in each pass, since the nodes of earlier passes have been destroyed in the
        // meantime.
        const int32_t destroyed = Node::s_Destroyed;
        {
            auto list = New<List<Node>>();
            for (int32_t i = 0; i < 5; ++i)
                list->Add(New<Node>(i));
            // The same numbers as plain values, so one expected text serves both the counted and
            // the uncounted kind of element.
            auto values = New<List<int32_t>>();
            for (int32_t i = 0; i < 5; ++i)
                values->Add(i);
            if (std::string(c.left) == "raises")
            {
                EXPECT_THROW(list->RemoveRange(c.index, c.count), ManagedException);
                EXPECT_THROW(values->RemoveRange(c.index, c.count), ManagedException);
                EXPECT_EQ(list->Count(), 5) << "nothing removed";
                // Leaves without the drain that closes the other passes. The raising cases stand
                // last in the table, so no counting case takes its baseline while their nodes are
                // still pending.
                continue;
            }
            list->RemoveRange(c.index, c.count);
            values->RemoveRange(c.index, c.count);
            std::string left, leftValues;
            for (const Ref<Node>& node : *list)
                left += (left.empty() ? "" : " ") + std::to_string(node->m_Id);
            for (int32_t value : *values)
                leftValues += (leftValues.empty() ? "" : " ") + std::to_string(value);
            EXPECT_EQ(left, c.left);
            EXPECT_EQ(leftValues, c.left);
            list->Add(New<Node>(9)); // the slots freed at the end are empty, not stale copies
            EXPECT_EQ((*list)[list->Count() - 1]->m_Id, 9);
            DrainDeferredReleases();
            // Read while the list is alive, so the count covers the removed run alone. The rest
            // goes with the list at the end of this scope and is drained before the next pass.
            EXPECT_EQ(Node::s_Destroyed, destroyed + c.count) << "the removed ones go";
        }
        DrainDeferredReleases();
    }
}

TEST_F(ListTest, ArraysCheckBoundsAndReleaseElements)
{
    int32_t destroyed = Node::s_Destroyed;
    {
        auto nodes = System::Array<Node>::New(2);
        (*nodes)[1] = New<Node>(7);
        EXPECT_TRUE((*nodes)[0].IsNull());
        EXPECT_THROW((*nodes)[2], ManagedException);
        EXPECT_THROW((*nodes)[-1], ManagedException);
        EXPECT_THROW(System::Array<Node>::New(-1), ManagedException);
        // The array as the engine handles it: a bare ArrayObject pointer, with slots set and read
        // through functions.
        ArrayObject* engineArray = NewArray(ClassOf<Node>(), 3);
        engineArray->SetObject(0, (*nodes)[1].GetObject());
        EXPECT_EQ(engineArray->GetObject(0), (*nodes)[1].GetObject());
    }
    DrainDeferredReleases();
    // The node was stored in two arrays but is destroyed once, after both have let go of it.
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1);
}

// An array made unzeroed leaves only a plain-value array's elements to its maker: its header reads as a
// made array's, reference slots read null whatever the memory held (the sanitizer build fills fresh
// memory with a pattern), and a list grown that way keeps its elements and counts none of the new room.
TEST_F(ListTest, UnzeroedArraysLeaveOnlyPlainElementsToTheirMaker)
{
    const int32_t lengths[] = {0, 1, 100, 5000}; // 5000 bytes and slots: past the slabs, from the memory manager
    for (int32_t length : lengths)
    {
        SCOPED_TRACE(testing::Message() << "length " << length);
        auto bytes = System::Array<uint8_t>::NewUnzeroed(length);
        ASSERT_EQ(bytes->Length(), length);
        EXPECT_EQ(bytes->Object()->GetElementClass(), ClassOf<uint8_t>());
        for (int32_t i = 0; i < length; ++i)
            bytes->Data()[i] = static_cast<uint8_t>(i * 7);
        for (int32_t i = 0; i < length; ++i)
            ASSERT_EQ((*bytes)[i], static_cast<uint8_t>(i * 7));
        // For length 0 this is index 0, so an empty array has no readable element at all.
        EXPECT_THROW((*bytes)[length], ManagedException);

        ArrayObject* nodes = ArrayObject::CreateUnzeroed(ClassOf<Node>(), length);
        ASSERT_NE(nodes, nullptr);
        int32_t set = 0;
        for (int32_t i = 0; i < length; ++i)
            set += nodes->GetObject(i) != nullptr ? 1 : 0;
        EXPECT_EQ(set, 0) << "reference slots of an unzeroed array must read null";
        // CreateUnzeroed hands back a bare pointer, so the test gives up the reference itself.
        ReleaseReference(nodes);
    }
    // A negative length yields null here, whereas Array::New and EnsureCapacityUnzeroed raise.
    EXPECT_EQ(ArrayObject::CreateUnzeroed(ClassOf<uint8_t>(), -1), nullptr);

    auto list = New<List<int32_t>>();
    for (int32_t i = 0; i < 3; ++i)
        list->Add(i + 10);
    // Makes room without changing Count; the three elements move to the larger storage.
    EXPECT_GE(list->EnsureCapacityUnzeroed(5000), 5000);
    ASSERT_EQ(list->Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ((*list)[i], i + 10);
    // Raises Count by 4997 at once, to 5000, and returns the first of the new slots. Their
    // contents are the caller's to write, so the loop fills each one before the list is read.
    int32_t* room = list->AppendSlots(4997);
    for (int32_t i = 0; i < 4997; ++i)
        room[i] = -i;
    ASSERT_EQ(list->Count(), 5000);
    EXPECT_EQ((*list)[2], 12);
    // Index 4999 is room[4996], three places lower because of the elements already there.
    EXPECT_EQ((*list)[4999], -4996);
    EXPECT_THROW(list->EnsureCapacityUnzeroed(-1), ManagedException);
}
