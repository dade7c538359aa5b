#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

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
    list->Insert(0, -1);
    EXPECT_EQ(list->Count(), 11);
    EXPECT_EQ((*list)[0], -1);
    EXPECT_TRUE(list->Remove(5));
    EXPECT_FALSE(list->Remove(42));
    list->RemoveAt(0);
    EXPECT_EQ(list->IndexOf(6), 5);
    EXPECT_THROW((*list)[9], ManagedException);
    EXPECT_THROW(list->RemoveAt(-1), ManagedException);
    EXPECT_THROW(list->Insert(10, 1), ManagedException);
    int32_t sum = 0;
    for (int32_t value : *list)
        sum += value;
    EXPECT_EQ(sum, 45 - 5);
}

TEST_F(ListTest, ChangingAListWhileEnumeratingRaises)
{
    auto list = New<List<Node>>();
    list->Add(New<Node>(1));
    list->Add(New<Node>(2));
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
    Ref<Node> first = (*list)[0];
    EXPECT_TRUE(list->Contains(first));
    list->Clear();
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1); // the one still held by a local survives
    EXPECT_EQ(first->m_Id, 1);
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
        counts[i] = GetReferenceCount(kept[i].GetObject());
    }
    list->RemoveAt(1);                 // from the middle: the rest slide down
    list->RemoveAt(list->Count() - 1); // the last
    EXPECT_TRUE(list->Remove(kept[0])); // the first
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ((*list)[0].GetObject(), kept[2].GetObject());
    EXPECT_EQ((*list)[1].GetObject(), kept[3].GetObject());
    for (int32_t i : {0, 1, 4})
        EXPECT_EQ(GetReferenceCount(kept[i].GetObject()), counts[i] - 1) << i;
    for (int32_t i : {2, 3})
        EXPECT_EQ(GetReferenceCount(kept[i].GetObject()), counts[i]) << i;
    list->Add(New<Node>(9)); // the slot freed at the end is empty, not a stale copy
    EXPECT_EQ((*list)[2]->m_Id, 9);
    for (Ref<Node>& node : kept)
        node = nullptr;
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 3); // the removed ones; the listed ones live on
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
        ArrayObject* engineArray = NewArray(ClassOf<Node>(), 3);
        engineArray->SetObject(0, (*nodes)[1].GetObject());
        EXPECT_EQ(engineArray->GetObject(0), (*nodes)[1].GetObject());
    }
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1);
}
