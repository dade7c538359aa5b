// Execution order by object, the lazy by-name method cache and delayed calls by name.
#include "Runtime/Mono/ExecutionOrderManager.h"

#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Mono/DelayedInvoke.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <gmock/gmock.h>

namespace MonoTests
{
using testing::ElementsAre;

using ExecutionOrder = MonoFixture;

// The order is held per script class and native types have their own table entry, so one manager
// answers for both kinds from an instance ID alone.
TEST_F(ExecutionOrder, ScriptComponentTakesItsScriptsOrderAndNativeTypesTheirs)
{
    ExecutionOrderManager manager;
    // The order is set on the script of the class, not on a component, so the LateProbe added
    // below reads 40 while Probe, whose script gets no order here, reads 0.
    MonoScript* script = MonoScript::CreateScriptForClass(LateProbe::StaticClass());
    script->SetExecutionOrder(40);
    script->Rebuild();
    GameObject* gameObject = MakeGameObject("O");
    ::MonoBehaviour* late = AddScript<LateProbe>(*gameObject);
    ::MonoBehaviour* plain = AddScript<Probe>(*gameObject);
    Transform* transform = gameObject->QueryTransform();
    EXPECT_EQ(manager.GetExecutionOrder(late->GetInstanceID()), 40);
    EXPECT_EQ(manager.GetExecutionOrder(plain->GetInstanceID()), 0);
    EXPECT_EQ(manager.GetExecutionOrder(transform->GetInstanceID()), 0);
    EXPECT_EQ(manager.GetExecutionOrder(-999999), 0); // unknown IDs order as 0
    EXPECT_EQ(manager.GetLoadQueueIndex(Transform::GetTypeStatic()), ExecutionOrderManager::kUnassignedLoadQueue);
    // One call sets two values, 3 as the load queue index and -7 as the order. The transform
    // already exists, so the reads below also show that a change reaches existing instances.
    manager.SetTypeOrder(Transform::GetTypeStatic(), 3, -7);
    EXPECT_EQ(manager.GetExecutionOrder(transform->GetInstanceID()), -7);
    EXPECT_EQ(manager.GetLoadQueueIndex(Transform::GetTypeStatic()), 3);
    // Equal orders are false both ways, so a stable sort keeps them as they were.
    EXPECT_FALSE(manager.CompareExecutionOrder(plain->GetInstanceID(), gameObject->GetInstanceID()));
    EXPECT_FALSE(manager.CompareExecutionOrder(gameObject->GetInstanceID(), plain->GetInstanceID()));
    // The lower order comes first: -7 for the transform is before 40 for the late script.
    EXPECT_TRUE(manager.CompareExecutionOrder(transform->GetInstanceID(), late->GetInstanceID()));
}

TEST_F(ExecutionOrder, LazyCacheRemembersHitsAndMissesUntilCleared)
{
    // The cache is static, so entries left by earlier lookups would upset the exact counts below.
    LazyScriptCache::Clear();
    ScriptingMethodPtr ping = LazyScriptCache::FindMethod(Receiver::StaticClass(), "OnPing");
    ASSERT_NE(ping, nullptr);
    EXPECT_STREQ(ScriptingMethodGetName(ping), "OnPing");
    EXPECT_EQ(LazyScriptCache::FindMethod(Receiver::StaticClass(), "NoSuchMethod"), nullptr);
    // One entry is for the hit and one for the miss: a name that isn't found is stored too. The
    // repeated lookups then leave the count at 2.
    EXPECT_EQ(LazyScriptCache::GetEntryCount(), 2u);
    EXPECT_EQ(LazyScriptCache::FindMethod(Receiver::StaticClass(), "NoSuchMethod"), nullptr);
    EXPECT_EQ(LazyScriptCache::FindMethod(Receiver::StaticClass(), "OnPing"), ping);
    EXPECT_EQ(LazyScriptCache::GetEntryCount(), 2u);
    EXPECT_EQ(LazyScriptCache::FindMethod(nullptr, "OnPing"), nullptr);
    LazyScriptCache::Clear();
    EXPECT_EQ(LazyScriptCache::GetEntryCount(), 0u);
}

using DelayedInvokeByName = MonoFixture;

TEST_F(DelayedInvokeByName, NamedCallsRunCancelAndAnswerByExactName)
{
    ::MonoBehaviour* behaviour = AddScript<Receiver>(*MakeGameObject("I"));
    Record::s_Events.clear();
    // The two numbers are the delay and the repeat interval; an interval of 0 means a single call.
    InvokeDelayed(*behaviour, "OnNothing", 0.0f, 0.0f);
    InvokeDelayed(*behaviour, "OnPreRender", 0.0f, 0.0f);
    InvokeDelayed(*behaviour, "OnPing", 0.0f, 0.0f); // takes a parameter: never called
    EXPECT_TRUE(IsInvoking(*behaviour, "OnNothing"));
    // A prefix of a pending name is no match.
    EXPECT_FALSE(IsInvoking(*behaviour, "OnNoth"));
    CancelInvoke(*behaviour, "OnPreRender");
    EXPECT_FALSE(IsInvoking(*behaviour, "OnPreRender"));
    RunFrame();
    // The calls were queued in frame 1 with no delay, yet the event says F2: a delayed call waits
    // for the next frame and never runs inside InvokeDelayed.
    EXPECT_THAT(Record::s_Events, ElementsAre("F2 I:OnNothing"));
    // OnPing's entry is gone as well, though it was never called.
    EXPECT_FALSE(IsInvokingAll(*behaviour));
}

TEST_F(DelayedInvokeByName, RepeatingCallRunsUntilCancelled)
{
    ::MonoBehaviour* behaviour = AddScript<Receiver>(*MakeGameObject("I"));
    Record::s_Events.clear();
    InvokeDelayed(*behaviour, "OnNothing", 0.0f, 1.0f / 30.0f);
    RunFrames(3);
    // The interval equals one frame, so rounding may move a repeat to the frame after; two calls
    // in three frames are enough.
    EXPECT_GE(Record::s_Events.size(), 2u);
    EXPECT_TRUE(IsInvokingAll(*behaviour));
    CancelInvokeAll(*behaviour);
    // Counted after the cancel, so a call left pending would show as growth in the next two
    // frames.
    const size_t count = Record::s_Events.size();
    RunFrames(2);
    EXPECT_EQ(Record::s_Events.size(), count);
}
} // namespace MonoTests
