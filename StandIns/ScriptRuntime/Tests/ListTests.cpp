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
