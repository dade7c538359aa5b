#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

using namespace ScriptRuntime;
using ScriptRuntimeTests::Holder;
using ScriptRuntimeTests::Node;

class GarbageCollectorTest : public ScriptRuntimeTests::RuntimeTest
{
};

TEST_F(GarbageCollectorTest, CycleIsFreedWhileAHiddenlyHeldObjectSurvives)
{
    int32_t destroyed = Node::s_Destroyed;
    Ref<Holder> holder = New<Holder>();
    {
        // a <-> b: garbage once the locals go.
        Ref<Node> a = New<Node>(1);
        Ref<Node> b = New<Node>(2);
        a->m_Next = b;
        b->m_Next = a;
        // c <-> d, with c also held from the holder's std::vector, which the collector cannot see.
        Ref<Node> c = New<Node>(3);
        Ref<Node> d = New<Node>(4);
        c->m_Next = d;
        d->m_Any = c;
        holder->m_Hidden.push_back(c);
    }
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed); // counting alone frees no cycle
    CollectionResult result = CollectGarbage();
    EXPECT_EQ(result.freed, 2);
    EXPECT_EQ(Node::s_Destroyed, destroyed + 2);
    ASSERT_EQ(holder->m_Hidden.size(), 1u);
    Node* c = holder->m_Hidden[0].Get();
    EXPECT_EQ(c->m_Id, 3);
    ASSERT_FALSE(c->m_Next.IsNull());
    EXPECT_EQ(c->m_Next->m_Id, 4); // what it reaches survives too

    holder->m_Hidden.clear(); // now c <-> d is a plain cycle
    DrainDeferredReleases();
    CollectGarbage();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 4);
}

TEST_F(GarbageCollectorTest, ObjectsReachableFromAnExternalReferenceStay)
{
    int32_t destroyed = Node::s_Destroyed;
    Ref<Node> root = New<Node>(1);
    root->m_Next = New<Node>(2);
    root->m_Next->m_Next = New<Node>(3);
    root->m_Next->m_Next->m_Next = root; // a ring held from a local
    GCHandleNumber strong = NewStrongHandle(root->m_Next.GetObject());
    root = nullptr; // the ring is now held only by the strong handle (an external root)
    DrainDeferredReleases();
    CollectGarbage();
    EXPECT_EQ(Node::s_Destroyed, destroyed);
    FreeHandle(strong);
    DrainDeferredReleases();
    CollectGarbage();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 3);
}

TEST_F(GarbageCollectorTest, CyclesThroughArraysListsAndDelegatesAreFreed)
{
    int32_t destroyed = Node::s_Destroyed;
    {
        Ref<Node> a = New<Node>(1);
        auto array = System::Array<Node>::New(2);
        (*array)[0] = a;
        a->m_Any = array; // node -> array -> node
        Ref<Node> b = New<Node>(2);
        auto list = New<System::Collections::Generic::List<Node>>();
        list->Add(b);
        b->m_Any = list; // node -> list -> items array -> node
        Ref<Node> c = New<Node>(3);
        c->m_Any = System::Action<>::Bind(c.Get(), [](Node* self) { self->m_Id++; }); // node -> delegate -> node
        // node -> combined delegate -> its list -> bound delegate -> node, a lambda beside it in the list
        Ref<Node> d = New<Node>(4);
        Ref<System::Action<>> combined = System::Action<>::FromLambda([] {});
        combined += System::Action<>::Bind(d.Get(), [](Node* self) { self->m_Id++; });
        d->m_Any = combined;
    }
    DrainDeferredReleases();
    CollectGarbage();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 4);
    EXPECT_EQ(GetHeapStatistics().trackedObjects >= 0, true);
}

TEST_F(GarbageCollectorTest, LivenessWalkReportsReachableObjectsOfTheFilterClass)
{
    Ref<Node> root = New<Node>(1);
    root->m_Next = New<Node>(2);
    root->m_Next->m_Next = root;
    root->m_Any = System::String::FromUtf8("not a node");
    struct Seen
    {
        int32_t count = 0;
    } seen;
    LivenessState* state = BeginLiveness(
        ClassOf<Node>(), 1,
        [](System::Object**, int32_t count, void* user) { static_cast<Seen*>(user)->count += count; }, &seen);
    LivenessFromRoot(root.GetObject(), state);
    EndLiveness(state);
    EXPECT_EQ(seen.count, 2);
    root->m_Next = nullptr;
}
