// Destroying from script code: a destroy without delay stops the behaviours of the object and its
// direct children at once but frees only at the delayed calls' pass; objects the engine keeps are
// refused; the immediate form destroys at once under the destroy rules.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/ScriptingDestroy.h"
#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <gtest/gtest.h>

namespace ScriptingDestroyTestsLocal
{
using Manager = DelayedCallManager;

class ScriptingDestroyTest : public GameCodeTest
{
protected:
    // A game object with a transform and one behaviour; its behaviour in *behaviour.
    GameObject* MakeWithBehaviour(const char* name, GameObject* parent, Behaviour** behaviour)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        *behaviour = static_cast<Behaviour*>(AddComponent(*gameObject, SwitchableBehaviour::GetTypeStatic()));
        return gameObject;
    }

    // Destroys from script code are queued here. As a member it is in its slot before the test
    // body runs and goes with the fixture, after TearDown.
    ScopedManager<DelayedCallManager> calls{kDelayedCallManagerSlot};
};
} // namespace ScriptingDestroyTestsLocal
using namespace ScriptingDestroyTestsLocal;

// Bridge holds Deck, which holds Plank. The behaviours can still be read after the destroy call
// because the objects stay alive until the pass; after it only the saved ID may be used.
TEST_F(ScriptingDestroyTest, DestroyWithoutDelayDisablesOnlyTheObjectAndItsDirectChildrenAtOnce)
{
    Behaviour* rootBehaviour = nullptr;
    Behaviour* childBehaviour = nullptr;
    Behaviour* grandchildBehaviour = nullptr;
    GameObject* root = MakeWithBehaviour("Bridge", nullptr, &rootBehaviour);
    GameObject* child = MakeWithBehaviour("Deck", root, &childBehaviour);
    MakeWithBehaviour("Plank", child, &grandchildBehaviour);
    const int32_t rootID = root->GetInstanceID();

    Scripting::DestroyObjectFromScripting(rootID, 0.0f);
    EXPECT_FALSE(rootBehaviour->GetEnabled());
    EXPECT_FALSE(childBehaviour->GetEnabled());
    EXPECT_TRUE(grandchildBehaviour->GetEnabled()) << "one level of children only";
    EXPECT_EQ(FindLiveObject(rootID), root) << "freed only when the delayed calls run";

    calls->Update(Manager::kDelayedFrame);
    EXPECT_EQ(FindLiveObject(rootID), nullptr);
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

// The two components are the transform and the behaviour. The count drops only at the pass, here
// the fixed-step one, where the test above uses the frame pass.
TEST_F(ScriptingDestroyTest, BehaviourDestroyedWithoutDelayIsDisabledAtOnceAndLeavesAtThePass)
{
    Behaviour* behaviour = nullptr;
    GameObject* holder = MakeWithBehaviour("Holder", nullptr, &behaviour);
    const int32_t id = behaviour->GetInstanceID();
    Scripting::DestroyObjectFromScripting(id, 0.0f);
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_EQ(holder->GetComponentCount(), 2u);
    calls->Update(Manager::kDelayedFixedStep);
    EXPECT_EQ(FindLiveObject(id), nullptr);
    EXPECT_EQ(holder->GetComponentCount(), 1u);
}

// The pass runs at once, well before the five seconds are over, so the call stays queued and the
// object alive.
TEST_F(ScriptingDestroyTest, DestroyWithDelayLeavesBehavioursRunningUntilDue)
{
    Behaviour* behaviour = nullptr;
    GameObject* holder = MakeWithBehaviour("Holder", nullptr, &behaviour);
    Scripting::DestroyObjectFromScripting(holder->GetInstanceID(), 5.0f);
    EXPECT_TRUE(behaviour->GetEnabled());
    calls->Update(Manager::kDelayedFrame);
    EXPECT_NE(FindLiveObject(holder->GetInstanceID()), nullptr);
    EXPECT_EQ(calls->GetCallCount(), 1u);
}

TEST_F(ScriptingDestroyTest, ObjectTheEngineKeepsIsStoppedButNeverQueued)
{
    Behaviour* behaviour = nullptr;
    GameObject* kept = MakeWithBehaviour("Kept", nullptr, &behaviour);
    // With this value in the hide flags the destroy is refused. The refusal does not spare the
    // behaviour: it is switched off all the same, while the object survives and no call is queued.
    kept->SetHideFlags(64);
    Scripting::DestroyObjectFromScripting(kept->GetInstanceID(), 0.0f);
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_TRUE(m_Log.HasEntryContaining("Destroying object \"Kept\" is not allowed at this time."));
    EXPECT_EQ(calls->GetCallCount(), 0u);

    m_Log.Clear();
    // A pointer that is not null and is never read through, so that the check below shows the call
    // itself setting the exception to null, even when it refuses.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(1);
    Scripting::DestroyObjectFromScriptingImmediate(kept, false, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_NE(FindLiveObject(kept->GetInstanceID()), nullptr);
    EXPECT_TRUE(m_Log.HasEntryContaining("Destroying object \"Kept\" is not allowed at this time."));
    // Puts the object back to plain flags, so that teardown finds an ordinary one.
    kept->SetHideFlags(0);

    // An ID naming nothing, and null: nothing happens and nothing is reported.
    m_Log.Clear();
    Scripting::DestroyObjectFromScripting(987654321, 0.0f);
    Scripting::DestroyObjectFromScriptingImmediate(nullptr, true, &exception);
    // Null counts as allowed, so it does not show up as a refusal.
    EXPECT_TRUE(IsDestroyAllowedNow(nullptr));
    EXPECT_TRUE(m_Log.GetEntries().empty());
    EXPECT_EQ(calls->GetCallCount(), 0u);
}

// The transform cannot be destroyed on its own: the attempt is logged and the same transform is
// still in place. The whole game object goes within the call, without a pass of the delayed calls.
TEST_F(ScriptingDestroyTest, ImmediateDestroyFreesAtOnceUnderTheDestroyRules)
{
    GameObject* holder = MakeGameObject("Holder");
    ScriptingExceptionPtr exception = nullptr;
    Transform* transform = holder->QueryTransform();
    Scripting::DestroyObjectFromScriptingImmediate(transform, false, &exception);
    EXPECT_TRUE(m_Log.HasEntryContaining("Can't destroy Transform component of 'Holder'."));
    EXPECT_EQ(holder->QueryTransform(), transform);

    // The ID is read first because holder is a dead pointer after the call.
    const int32_t id = holder->GetInstanceID();
    Scripting::DestroyObjectFromScriptingImmediate(holder, false, &exception);
    EXPECT_EQ(FindLiveObject(id), nullptr);
    EXPECT_EQ(exception, nullptr);
}
