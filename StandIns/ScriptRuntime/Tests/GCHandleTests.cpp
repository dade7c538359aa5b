/*
 * Checks strong and weak handles, the numbers through which code outside the reference counts
 * holds or watches an object. The tests create Nodes, drop the local references, then drain and,
 * for cycles, collect, looking at the target between the steps. Destruction is seen through the
 * static counter Node::s_Destroyed, which outlives a single test, so each test that uses it
 * compares with the value it started from.
 */
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

using namespace ScriptRuntime;
using ScriptRuntimeTests::Node;

class GCHandleTest : public ScriptRuntimeTests::RuntimeTest
{
};

TEST_F(GCHandleTest, StrongHandleKeepsTheTargetAlive)
{
    int32_t destroyed = Node::s_Destroyed;
    GCHandleNumber handle;
    {
        Ref<Node> node = New<Node>(1);
        // Once the block ends, this handle is the only thing that holds the node, so surviving the
        // drain and the collection is its doing.
        handle = NewStrongHandle(node.GetObject());
        ASSERT_NE(handle, 0u);
        EXPECT_FALSE(IsWeakHandle(handle));
    }
    DrainDeferredReleases();
    CollectGarbage();
    EXPECT_EQ(Node::s_Destroyed, destroyed);
    System::Object* target = GetHandleTarget(handle);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(static_cast<Node*>(target)->m_Id, 1);
    FreeHandle(handle);
    // Freeing the handle only gives up its reference; the node is destroyed at this safe point.
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1);
    EXPECT_EQ(GetHandleTarget(handle), nullptr); // freed numbers read null
}

TEST_F(GCHandleTest, WeakHandleReadsNullOnceTheTargetIsGone)
{
    int32_t destroyed = Node::s_Destroyed;
    Ref<Node> node = New<Node>(2);
    GCHandleNumber weak = NewWeakHandle(node.GetObject());
    // Two weak handles on one object are separate numbers, and both must read null when it dies.
    GCHandleNumber second = NewWeakHandle(node.GetObject());
    EXPECT_TRUE(IsWeakHandle(weak));
    EXPECT_EQ(GetHandleTarget(weak), node.GetObject());
    node = nullptr;
    // Dropped, before a safe point: still there (the read above keeps it until the drain too).
    EXPECT_NE(GetHandleTarget(weak), nullptr);
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1);
    EXPECT_EQ(GetHandleTarget(weak), nullptr);
    EXPECT_EQ(GetHandleTarget(second), nullptr);
    FreeHandle(weak);
    FreeHandle(second);
}

TEST_F(GCHandleTest, WeakHandleOfACollectedCycleReadsNull)
{
    Ref<Node> a = New<Node>(3);
    Ref<Node> b = New<Node>(4);
    a->m_Next = b;
    b->m_Next = a;
    GCHandleNumber weak = NewWeakHandle(a.GetObject());
    a = nullptr;
    b = nullptr;
    DrainDeferredReleases();
    EXPECT_NE(GetHandleTarget(weak), nullptr); // the cycle keeps itself alive until the collector
    // Reading a target keeps the object until a drain, so this second one ends the hold taken by
    // the check above before the collector runs.
    DrainDeferredReleases();
    CollectGarbage();
    EXPECT_EQ(GetHandleTarget(weak), nullptr);
    FreeHandle(weak);
}

TEST_F(GCHandleTest, NullTargetsAndStaleNumbersGiveNoHandle)
{
    EXPECT_EQ(NewStrongHandle(nullptr), 0u);
    EXPECT_EQ(NewWeakHandle(nullptr), 0u);
    EXPECT_EQ(GetHandleTarget(0), nullptr);
    FreeHandle(0); // ignored
    // The count at the end must match this one, which shows that null targets and the stale free
    // changed nothing.
    int32_t before = GetHandleCount();
    Ref<Node> node = New<Node>(5);
    GCHandleNumber first = NewStrongHandle(node.GetObject());
    FreeHandle(first);
    GCHandleNumber reused = NewStrongHandle(node.GetObject());
    EXPECT_NE(reused, first); // same slot, new generation
    EXPECT_EQ(GetHandleTarget(first), nullptr);
    FreeHandle(first); // stale: must not free the new handle
    EXPECT_EQ(GetHandleTarget(reused), node.GetObject());
    FreeHandle(reused);
    EXPECT_EQ(GetHandleCount(), before);
}
