/*
 * Tests run the update, fixed and late behaviour managers one pass at a time and compare the calls
 * logged by test behaviours with the expected order. Many set g_OnBehaviourCall, which runs inside
 * a behaviour's call, to disable, destroy, create or relink behaviours while the manager is still
 * walking its lists. Two passes are usually compared: the first shows what a change does to the
 * walk in progress, the second shows the list it leaves behind. The later tests replace the
 * installed walk scope and direct-call runner, which outlive a single test and so must be put
 * back.
 */
#include "Runtime/BaseClasses/BehaviourManager.h"

#include "Runtime/BaseClasses/BehaviourManagers.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace BehaviourManagerTestsCpp
{
using Events = std::vector<std::string>;

class BehaviourManagerTest : public ObjectModelTest
{
protected:
    // One frame of the frame manager; returns what it called.
    Events RunFrame()
    {
        // Drops what set-up or earlier passes logged, so the result holds this pass alone.
        TakeEvents();
        GetBehaviourManager()->Update();
        return TakeEvents();
    }
};
} // namespace BehaviourManagerTestsCpp

using BehaviourManagerTestsCpp::BehaviourManagerTest;
using BehaviourManagerTestsCpp::Events;

TEST_F(BehaviourManagerTest, LowerExecutionOrdersRunFirstThenAdditionOrderWhenWalked)
{
    // The second argument is the execution order. Order -1 holds B and E, order 0 holds A and D,
    // order 5 holds C; within an order the one made first runs first, which gives B, E, A, D, C.
    MakeBehaviour("A", 0);
    MakeBehaviour("B", -1);
    MakeBehaviour("C", 5);
    MakeBehaviour("D", 0);
    MakeBehaviour("E", -1);
    const Events expected{"Update:B", "Update:E", "Update:A", "Update:D", "Update:C"};
    EXPECT_EQ(RunFrame(), expected);
    EXPECT_EQ(RunFrame(), expected); // a full pass keeps the order
}

TEST_F(BehaviourManagerTest, BehaviourThatDisablesItselfIsNotCalledAgain)
{
    MakeBehaviour("A");
    MakeBehaviour("B");
    MakeBehaviour("C");
    g_OnBehaviourCall = [](TestBehaviour& behaviour, const char*)
    {
        // B leaves the manager while its own call is running. The walk must still reach C in this
        // pass, and B is missing only from the next one.
        if (behaviour.m_Label == "B")
            behaviour.SetEnabled(false);
    };
    EXPECT_EQ(RunFrame(), (Events{"Update:A", "Update:B", "Update:C"}));
    EXPECT_EQ(RunFrame(), (Events{"Update:A", "Update:C"}));
}

TEST_F(BehaviourManagerTest, BehaviourReenabledDuringItsUpdateMovesToTheEndFromTheNextPass)
{
    MakeBehaviour("A");
    MakeBehaviour("B");
    MakeBehaviour("C");
    bool toggled = false;
    g_OnBehaviourCall = [&toggled](TestBehaviour& behaviour, const char*)
    {
        // Toggles once only, so the second pass shows the settled list and not the effect of
        // another relink.
        if (behaviour.m_Label == "B" && !toggled)
        {
            toggled = true;
            behaviour.SetEnabled(false);
            behaviour.SetEnabled(true);
        }
    };
    // B is linked again at the end during this pass, yet it is not called a second time: the new
    // link counts from the next pass, where B follows C.
    EXPECT_EQ(RunFrame(), (Events{"Update:A", "Update:B", "Update:C"}));
    EXPECT_EQ(RunFrame(), (Events{"Update:A", "Update:C", "Update:B"}));
}

TEST_F(BehaviourManagerTest, DisablingALaterBehaviourPreventsItsCallInTheSamePass)
{
    MakeBehaviour("A");
    MakeBehaviour("B");
    TestBehaviour* c = MakeBehaviour("C");
    g_OnBehaviourCall = [c](TestBehaviour& behaviour, const char*)
    {
        // C is still linked when the pass starts and is taken out before the walk gets to it, so
        // the walk must notice removals ahead of its position.
        if (behaviour.m_Label == "A")
            c->SetEnabled(false);
    };
    EXPECT_EQ(RunFrame(), (Events{"Update:A", "Update:B"}));
    g_OnBehaviourCall = nullptr;
    // Enabled between passes, C takes part in the very next one; only links made during a walk
    // have to wait.
    c->SetEnabled(true);
    EXPECT_EQ(RunFrame(), (Events{"Update:A", "Update:B", "Update:C"}));
}

TEST_F(BehaviourManagerTest, BehaviourDestroyedDuringThePassIsNotCalled)
{
    MakeBehaviour("A");
    TestBehaviour* b = MakeBehaviour("B");
    MakeBehaviour("C");
    // The ID is kept instead of a pointer because the hook runs for A in both passes. By the
    // second pass B's object is gone and a pointer to it would dangle, while an ID can be looked
    // up again.
    const int32_t bObject = b->GetGameObject().GetInstanceID();
    g_OnBehaviourCall = [bObject](TestBehaviour& behaviour, const char*)
    {
        if (behaviour.m_Label == "A")
            DestroyGameObjectForTest(DynamicObjectCast<GameObject>(FindLiveObject(bObject)));
        else if (behaviour.m_Label == "C") // destroying itself mid-call must not break the walk either
            DestroyGameObjectForTest(behaviour.GetGameObjectPtr());
    };
    // C is logged because it destroys itself inside its own call; B was destroyed before its turn.
    // Only A is left for the second pass.
    EXPECT_EQ(RunFrame(), (Events{"Update:A", "Update:C"}));
    EXPECT_EQ(RunFrame(), (Events{"Update:A"}));
}

TEST_F(BehaviourManagerTest, BehavioursCreatedDuringThePassAreFirstCalledInTheNextPass)
{
    MakeBehaviour("A", 0);
    MakeBehaviour("B", 0);
    bool created = false;
    g_OnBehaviourCall = [this, &created](TestBehaviour& behaviour, const char*)
    {
        // A is called in both passes; without the flag the second pass would create three more
        // behaviours.
        if (behaviour.m_Label != "A" || created)
            return;
        created = true;
        MakeBehaviour("Same", 0);   // an execution order that is being walked
        MakeBehaviour("Early", -5); // a new order before the one being walked
        MakeBehaviour("Late", 9);   // a new order after it
    };
    EXPECT_EQ(RunFrame(), (Events{"Update:A", "Update:B"}));
    // From the second pass the new behaviours stand where their orders put them: Early (-5), then
    // A, B and Same (0, in order of addition), then Late (9).
    EXPECT_EQ(RunFrame(), (Events{"Update:Early", "Update:A", "Update:B", "Update:Same", "Update:Late"}));
}

TEST_F(BehaviourManagerTest, EachManagerCallsOnlyItsOwnOperationInOrder)
{
    TestBehaviour* later = MakeBehaviour("Later", 1);
    TestBehaviour* earlier = MakeBehaviour("Earlier", 0);
    // Later is enabled first, so addition order alone would put it ahead; the expected events show
    // that the execution order decides. The flags change while the behaviour is disabled because
    // enabling is what links it to the managers.
    for (TestBehaviour* behaviour : {later, earlier})
    {
        behaviour->SetEnabled(false);
        behaviour->m_UsesFixedUpdate = true;
        behaviour->m_UsesLateUpdate = true;
        behaviour->SetEnabled(true);
    }
    TakeEvents();
    GetFixedBehaviourManager()->Update();
    EXPECT_EQ(TakeEvents(), (Events{"FixedUpdate:Earlier", "FixedUpdate:Later"}));
    GetLateBehaviourManager()->Update();
    EXPECT_EQ(TakeEvents(), (Events{"LateUpdate:Earlier", "LateUpdate:Later"}));

    // Disabled from inside a fixed step: gone from the rest of that step and from every manager.
    g_OnBehaviourCall = [later](TestBehaviour& behaviour, const char* phase)
    {
        // The phase check confines the change to the fixed step. Later has not had its turn there
        // yet, so its name must be missing from all three passes that follow.
        if (behaviour.m_Label == "Earlier" && std::string(phase) == "FixedUpdate")
            later->SetEnabled(false);
    };
    GetFixedBehaviourManager()->Update();
    GetBehaviourManager()->Update();
    GetLateBehaviourManager()->Update();
    EXPECT_EQ(TakeEvents(), (Events{"FixedUpdate:Earlier", "Update:Earlier", "LateUpdate:Earlier"}));
}

TEST_F(BehaviourManagerTest, LinkNodeMovesANodeBetweenOrdersAndAManagerLetsGoOfItsNodes)
{
    // Produced without a game object, so nothing registers it with the global managers and the
    // test alone decides which list its node is in.
    TestBehaviour* behaviour = Produce<TestBehaviour>();
    behaviour->m_Label = "Loose";
    {
        // A manager of the test's own: its counts cover just this node, and the end of the block
        // destroys it.
        BehaviourManager manager;
        manager.LinkNode(behaviour->m_UpdateNode, 3);
        EXPECT_EQ(manager.GetNodeCount(3), 1u);
        manager.LinkNode(behaviour->m_UpdateNode, 4);
        EXPECT_EQ(manager.GetNodeCount(3), 0u);
        EXPECT_EQ(manager.GetNodeCount(4), 1u);
        EXPECT_EQ(manager.GetExecutionOrderCount(), 2u); // orders stay once created

        TakeEvents();
        manager.Update();
        EXPECT_EQ(TakeEvents(), Events{"Update:Loose"});
        manager.UnlinkNode(behaviour->m_UpdateNode);
        manager.Update();
        EXPECT_TRUE(TakeEvents().empty());

        // Linked once more so that the manager is destroyed while it still holds the node; with an
        // unlinked node the check after the block would prove nothing.
        manager.LinkNode(behaviour->m_UpdateNode, 4);
    }
    // The manager is gone; the node must not point into its freed lists.
    EXPECT_FALSE(behaviour->m_UpdateNode.IsInList());
}

namespace BehaviourManagerTestsCpp
{
// Above zero only while a walk's body is running inside CountingWalkScope.
int s_ScopeDepth = 0;
int s_ScopesOpened = 0;

// The walk itself happens inside body, so a scope function has to call it, once and with the
// context it was given; otherwise no behaviour would be updated.
void CountingWalkScope(BehaviourWalkBody body, void* context)
{
    ++s_ScopesOpened;
    ++s_ScopeDepth;
    body(context);
    --s_ScopeDepth;
}
} // namespace BehaviourManagerTestsCpp

TEST_F(BehaviourManagerTest, WalksInsideTheInstalledScopeWhenOneIsSet)
{
    using namespace BehaviourManagerTestsCpp;
    MakeBehaviour("A");
    MakeBehaviour("B");
    int depthSeen = 0;
    // Adds the depth at each call. Two behaviours called inside one scope give 1 + 1 = 2; a call
    // made outside the scope would add 0.
    g_OnBehaviourCall = [&depthSeen](TestBehaviour&, const char*) { depthSeen += s_ScopeDepth; };
    // Kept so that it can be put back straight after the pass, before the checks; other tests
    // would otherwise walk inside the counting scope.
    const BehaviourWalkScopeFunction installed = GetBehaviourWalkScope();
    SetBehaviourWalkScope(&CountingWalkScope);
    s_ScopesOpened = 0;
    EXPECT_EQ(RunFrame(), (Events{"Update:A", "Update:B"}));
    SetBehaviourWalkScope(installed);
    EXPECT_EQ(s_ScopesOpened, 1); // one scope around the whole walk
    EXPECT_EQ(depthSeen, 2);
    EXPECT_EQ(s_ScopeDepth, 0);
}

namespace BehaviourManagerTestsCpp
{
// Stands in for the scripting layer's runner: "calls" each armed record directly (the behaviour's
// Update, logged as "Direct:<label>" first) up to the first listed record that is not armed.
size_t s_RunsStarted = 0;
// Returns the index of the record where it stopped, or the list's size when it reached the end.
// With A, B and D armed and C not, the run from 0 returns 2, the manager calls C itself, and a
// second run takes D.
size_t FakeDirectRunner(BehaviourRecordList& list, size_t begin)
{
    ++s_RunsStarted;
    size_t i = begin;
    for (; i < list.records.size(); ++i)
    {
        const BehaviourRecord record = list.records[i];
        // A record whose behaviour was removed during the pass has a null node. Skipping it,
        // instead of stopping, lets the run go on to the armed records behind it.
        if (record.node == nullptr)
            continue;
        // Still listed but not armed: the run ends without calling it, and the returned index
        // leaves it to the manager.
        if (record.target == nullptr)
            break;
        // The cast relies on each listed node belonging to a TestBehaviour, which holds for the
        // behaviours these tests make.
        TestBehaviour* behaviour = static_cast<TestBehaviour*>(record.node->GetData());
        LogObjectModelEvent("Direct:" + behaviour->m_Label);
        behaviour->Update();
    }
    return i;
}

// Any non-null pair arms a record; the fake runner never reads them.
ScriptingObjectPtr FakeTarget()
{
    static char s_Object;
    return reinterpret_cast<ScriptingObjectPtr>(&s_Object);
}
ScriptingMethodPtr FakeMethod()
{
    static char s_Method;
    return reinterpret_cast<ScriptingMethodPtr>(&s_Method);
}

// Installs the fake runner for the length of one test. The base fixture is set up first and torn
// down last, so the previous runner is back in place before the base clean-up begins.
class DirectCallWalkTest : public BehaviourManagerTest
{
protected:
    void SetUp() override
    {
        BehaviourManagerTest::SetUp();
        m_Installed = GetBehaviourDirectCallRunner();
        SetBehaviourDirectCallRunner(&FakeDirectRunner);
        s_RunsStarted = 0;
    }
    void TearDown() override
    {
        SetBehaviourDirectCallRunner(m_Installed);
        BehaviourManagerTest::TearDown();
    }
    // Arms after the first walk merged the behaviour into its active list.
    static void Arm(TestBehaviour& behaviour) { behaviour.m_UpdateNode.SetDirectCall(FakeTarget(), FakeMethod()); }

    BehaviourDirectCallRunner m_Installed = nullptr;
};
} // namespace BehaviourManagerTestsCpp

using BehaviourManagerTestsCpp::DirectCallWalkTest;

TEST_F(DirectCallWalkTest, ArmedRunsGoToTheRunnerAndTheRestAreCalledInListOrder)
{
    TestBehaviour* a = MakeBehaviour("A");
    TestBehaviour* b = MakeBehaviour("B");
    MakeBehaviour("C");
    TestBehaviour* d = MakeBehaviour("D");
    RunFrame();
    Arm(*a);
    Arm(*b);
    Arm(*d);
    EXPECT_EQ(RunFrame(), (Events{"Direct:A", "Update:A", "Direct:B", "Update:B", "Update:C", "Direct:D", "Update:D"}));
    EXPECT_EQ(BehaviourManagerTestsCpp::s_RunsStarted, 2u); // A-B, then D
}

TEST_F(DirectCallWalkTest, RemovingALaterArmedBehaviourDuringARunPreventsItsCall)
{
    TestBehaviour* a = MakeBehaviour("A");
    TestBehaviour* b = MakeBehaviour("B");
    TestBehaviour* c = MakeBehaviour("C");
    RunFrame();
    Arm(*a);
    Arm(*b);
    Arm(*c);
    g_OnBehaviourCall = [b](TestBehaviour& behaviour, const char*)
    {
        // B is armed and listed right behind A when it is disabled, so the run already in progress
        // has to pass over its cleared record and still call C directly.
        if (behaviour.m_Label == "A")
            b->SetEnabled(false);
    };
    EXPECT_EQ(RunFrame(), (Events{"Direct:A", "Update:A", "Direct:C", "Update:C"}));
    g_OnBehaviourCall = nullptr;
    // The cleared record is dropped at the next merge; the armed one behind it moves up and stays armed.
    EXPECT_EQ(GetBehaviourManager()->GetNodeCount(0), 2u);
    EXPECT_EQ(RunFrame(), (Events{"Direct:A", "Update:A", "Direct:C", "Update:C"}));
    EXPECT_TRUE(c->m_UpdateNode.HasDirectCall());
    EXPECT_FALSE(b->m_UpdateNode.IsInList());
}

TEST_F(DirectCallWalkTest, RelinkingDisarmsAndJoinsAtTheEndFromTheNextPass)
{
    TestBehaviour* a = MakeBehaviour("A");
    TestBehaviour* b = MakeBehaviour("B");
    RunFrame();
    Arm(*a);
    Arm(*b);
    g_OnBehaviourCall = [](TestBehaviour& behaviour, const char*)
    {
        if (behaviour.m_Label == "A")
        {
            behaviour.SetEnabled(false);
            behaviour.SetEnabled(true);
        }
    };
    // A's relink changes nothing for the rest of this pass: B keeps its place and is still called
    // directly.
    EXPECT_EQ(RunFrame(), (Events{"Direct:A", "Update:A", "Direct:B", "Update:B"}));
    g_OnBehaviourCall = nullptr;
    EXPECT_FALSE(a->m_UpdateNode.HasDirectCall());
    // A now stands behind B and has no "Direct:" event, because relinking cleared its target and
    // the manager calls it in the ordinary way.
    EXPECT_EQ(RunFrame(), (Events{"Direct:B", "Update:B", "Update:A"}));
}

TEST_F(DirectCallWalkTest, NodeOutOfEveryListCannotBeArmed)
{
    TestBehaviour* a = MakeBehaviour("A");
    a->SetEnabled(false);
    // The node is in no list at this point, so arming it has no effect, and enabling afterwards
    // does not bring the attempt back.
    Arm(*a);
    EXPECT_FALSE(a->m_UpdateNode.HasDirectCall());
    a->SetEnabled(true);
    EXPECT_FALSE(a->m_UpdateNode.HasDirectCall()); // linking anew starts disarmed
    EXPECT_EQ(RunFrame(), Events{"Update:A"});
}
