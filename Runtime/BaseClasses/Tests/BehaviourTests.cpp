/*
 * Tests check when a behaviour is registered with its manager: only while it is enabled and its
 * game object is active. Add and remove counters on the test behaviour show that each change
 * registers or unregisters it once, and a manager pass shows whether it is really called.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/BehaviourManagers.h"
#include "Runtime/BaseClasses/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using BehaviourTest = ObjectModelTest;

TEST_F(BehaviourTest, SetEnabledTouchesTheManagerOnlyWhenTheValueChanges)
{
    TestBehaviour* behaviour = MakeBehaviour("B");
    ASSERT_TRUE(behaviour->IsAddedToManager());
    EXPECT_TRUE(behaviour->HasEnabledFlag());
    struct Step
    {
        bool enabled;
        int32_t adds;
        int32_t removes;
    };
    // The counts are running totals and start at one add, made when the behaviour was created.
    // Repeating a value leaves them alone: the second false stays at 1 and 1, and the next true
    // raises the adds to 2.
    const Step steps[] = {{true, 1, 0}, {false, 1, 1}, {false, 1, 1}, {true, 2, 1}, {true, 2, 1}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "enabled=" << step.enabled << " adds=" << step.adds);
        behaviour->SetEnabled(step.enabled);
        EXPECT_EQ(behaviour->GetEnabled(), step.enabled);
        EXPECT_EQ(behaviour->IsAddedToManager(), step.enabled);
        EXPECT_EQ(behaviour->m_AddCount, step.adds);
        EXPECT_EQ(behaviour->m_RemoveCount, step.removes);
    }
}

TEST_F(BehaviourTest, EnabledBehaviourOnAnInactiveObjectRegistersOnlyWhenTheObjectActivates)
{
    GameObject* go = MakeGameObject("Sleeper", false);
    TestBehaviour* behaviour = Add<TestBehaviour>(*go, "B");
    behaviour->SetEnabled(false);
    // On an inactive object the toggle changes only the enabled flag; the add count stays 0 until
    // the object activates.
    behaviour->SetEnabled(true);
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_EQ(behaviour->m_AddCount, 0);
    GetBehaviourManager()->Update();
    EXPECT_TRUE(TakeEvents().empty());

    go->SetActive(true);
    EXPECT_TRUE(behaviour->IsAddedToManager());
    GetBehaviourManager()->Update();
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"Update:B"});
}

TEST_F(BehaviourTest, DeactivationUnregistersOnceAndReactivationRegistersAgain)
{
    TestBehaviour* behaviour = MakeBehaviour("B");
    GameObject& go = behaviour->GetGameObject();
    go.SetActive(false);
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_EQ(behaviour->m_RemoveCount, 1);
    // Not registered: a second Deactivate has nothing to undo.
    behaviour->Deactivate(DeactivateOperation::Normal);
    EXPECT_EQ(behaviour->m_RemoveCount, 1);
    GetBehaviourManager()->Update();
    EXPECT_TRUE(TakeEvents().empty());

    go.SetActive(true);
    // One add from creation and one from this reactivation.
    EXPECT_EQ(behaviour->m_AddCount, 2);
    GetBehaviourManager()->Update();
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"Update:B"});
}

TEST_F(BehaviourTest, DestroyedGameObjectLeavesNoBehaviourInItsManager)
{
    TestBehaviour* doomed = MakeBehaviour("Doomed");
    MakeBehaviour("Kept");
    // No explicit disable comes first: destroying the object must itself take the behaviour out of
    // the manager, or the next pass would call a freed one.
    DestroyGameObjectForTest(doomed->GetGameObjectPtr());
    GetBehaviourManager()->Update();
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"Update:Kept"});
}
