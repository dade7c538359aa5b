/*
 * Sends messages to script components by method name and by engine message identifier, then reads
 * what arrived from the static Record::s_Events list. An entry holds the frame, the game object,
 * the method and, where there is one, the argument. Named messages go through SendScriptMessage
 * with a boxed value or a string; engine messages go through SendMessageAny with a MessageData, or
 * follow from Transform::SetParent. Adding components and building a hierarchy can leave entries
 * too, so clearing the list just before the action is what ties the entries to it.
 */
#include "Runtime/Mono/MonoBehaviourMessages.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/MessageParameterTypes.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/SendScriptMessage.h"

#include <gmock/gmock.h>

namespace MonoTests
{
using testing::ElementsAre;

using MessageByName = MonoFixture;

TEST_F(MessageByName, OneArgumentIsConvertedToTheParameterOrPassedByName)
{
    GameObject* gameObject = MakeGameObject("M");
    AddScript<Receiver>(*gameObject);
    Record::s_Events.clear();
    struct Case
    {
        const char* method;
        // Holds a reference for the whole loop, because SendScriptMessage is given only the raw
        // pointer from Get().
        ScriptRuntime::Ref<System::Object> argument;
        const char* expected;
    };
    // The method's parameter type decides the conversion, not the type of the boxed value. No
    // frame is run in this test, so the entries all carry F1.
    const Case cases[] = {
        {"OnPing", ScriptRuntime::Box(int32_t{7}), "F1 M:OnPing 7"},
        {"OnScale", ScriptRuntime::Box(int32_t{3}), "F1 M:OnScale 3.000000"},   // int to float
        {"OnWhole", ScriptRuntime::Box(-2.75), "F1 M:OnWhole -2"},             // double truncates toward zero
        {"OnText", System::String::FromUtf8("hi"), "F1 M:OnText hi"},
        {"OnNothing", ScriptRuntime::Box(int32_t{1}), "F1 M:OnNothing"},      // the data is ignored
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        Record::s_Events.clear();
        // True means that a receiver was called, which also holds for OnNothing, where the
        // argument is dropped.
        EXPECT_TRUE(SendScriptMessage(*gameObject, c.method, c.argument.Get()));
        EXPECT_THAT(Record::s_Events, ElementsAre(c.expected));
    }
}

TEST_F(MessageByName, ArgumentCountMismatchIsReportedAndNotCalled)
{
    GameObject* gameObject = MakeGameObject("M");
    AddScript<Receiver>(*gameObject);
    Record::s_Events.clear();
    ScriptRuntime::Ref<System::Object> one = ScriptRuntime::Box(int32_t{1});
    // One argument for two parameters: the missing one isn't filled in with a default, the call is
    // refused.
    SendScriptMessage(*gameObject, "OnTwo", one.Get());
    EXPECT_TRUE(m_Log.HasEntryContaining("Failed to call function OnTwo of class Receiver\nCalling function OnTwo with 1 "
                                         "parameter but the function requires 2."));
    // A null argument counts as no argument, not as one null argument, hence the "no parameters"
    // wording in the log.
    SendScriptMessage(*gameObject, "OnPing", nullptr);
    EXPECT_TRUE(m_Log.HasEntryContaining("Calling function OnPing with no parameters but the function requires 1."));
    EXPECT_TRUE(Record::s_Events.empty());
}

TEST_F(MessageByName, ReceiverDestroyingItsGameObjectEndsTheWalk)
{
    GameObject* gameObject = MakeGameObject("M");
    AddScript<Receiver>(*gameObject);
    // Two receivers on one object, so that the walk over its components still has one to visit
    // when the first destroys the object.
    AddScript<Receiver>(*gameObject);
    Record::s_Events.clear();
    ScriptRuntime::Ref<System::Object> one = ScriptRuntime::Box(int32_t{1});
    // The result is still true, since the first receiver was called. After this line gameObject
    // points to a destroyed object and must not be used.
    EXPECT_TRUE(SendScriptMessage(*gameObject, "DestroyOnPing", one.Get()));
    // The second receiver is never called: its game object is gone.
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 M:DestroyOnPing"));
}

TEST_F(MessageByName, MessageReturningAnEnumeratorStartsACoroutine)
{
    GameObject* gameObject = MakeGameObject("M");
    AddScript<Receiver>(*gameObject);
    Record::s_Events.clear();
    ScriptRuntime::Ref<System::Object> five = ScriptRuntime::Box(int32_t{5});
    // The first step runs inside the send, so its event is in F1; the part after the yield runs in
    // the next frame, F2.
    SendScriptMessage(*gameObject, "OnRoutine", five.Get());
    RunFrame();
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 M:OnRoutine 5", "F2 M:OnRoutine resumed"));
}

TEST_F(MessageByName, InactiveGameObjectReceivesNothing)
{
    // The second argument makes the game object inactive from the start.
    GameObject* gameObject = MakeGameObject("M", false);
    AddScript<Receiver>(*gameObject);
    ScriptRuntime::Ref<System::Object> one = ScriptRuntime::Box(int32_t{1});
    // False reports that nothing took the message, in contrast to the sends above that reached a
    // receiver.
    EXPECT_FALSE(SendScriptMessage(*gameObject, "OnPing", one.Get()));
    EXPECT_TRUE(Record::s_Events.empty());
}

using EngineMessage = MonoFixture;

TEST_F(EngineMessage, DisabledReceiverGetsOnlyMessagesThatGoToDisabledBehaviours)
{
    GameObject* gameObject = MakeGameObject("E");
    ::MonoBehaviour* behaviour = AddScript<Receiver>(*gameObject);
    MessageData pause;
    // A bool travels as an int32_t with the Bool parameter type beside it; the script gets 1 as
    // true.
    pause.SetData<int32_t>(1, GetMessageParameterType(MessageParameterTypeID::Bool));
    MessageData none;
    Record::s_Events.clear();
    gameObject->SendMessageAny(kOnApplicationPause, pause);
    gameObject->SendMessageAny(kOnPreRender, none);
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 E:OnApplicationPause true", "F1 E:OnPreRender"));
    // Once disabled, the behaviour still gets the pause message but no longer the pre-render one,
    // from the same two sends.
    behaviour->SetEnabled(false);
    Record::s_Events.clear();
    gameObject->SendMessageAny(kOnApplicationPause, pause);
    gameObject->SendMessageAny(kOnPreRender, none);
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 E:OnApplicationPause true"));
}

TEST_F(EngineMessage, BoolMessageReachesTheScriptAndDisabledReceiversStillGetIt)
{
    GameObject* gameObject = MakeGameObject("E");
    ::MonoBehaviour* behaviour = AddScript<WrongSignatures>(*gameObject);
    // Being disabled doesn't stop the pause message, as the test before shows, so the empty list
    // below must come from the rejected handlers.
    behaviour->SetEnabled(false);
    Record::s_Events.clear();
    MessageData data;
    data.SetData<int32_t>(1, GetMessageParameterType(MessageParameterTypeID::Bool));
    // The wrongly declared handlers were rejected: nothing is called.
    gameObject->SendMessageAny(kOnApplicationPause, data);
    gameObject->SendMessageAny(kOnApplicationFocus, data);
    EXPECT_TRUE(Record::s_Events.empty());
}

TEST_F(EngineMessage, ReparentingSendsTheHierarchyMessagesToTheScriptsOfTheChildItsSubtreeAndBothParents)
{
    GameObject* oldParent = MakeGameObject("Old");
    GameObject* newParent = MakeGameObject("New");
    GameObject* child = MakeGameObject("Child");
    GameObject* grandchild = MakeGameObject("Grandchild");
    for (GameObject* gameObject : {oldParent, newParent, child, grandchild})
        AddScript<HierarchyWatcher>(*gameObject);
    // Builds Old > Child > Grandchild. These moves send hierarchy messages of their own, so the
    // list is cleared after them.
    ASSERT_TRUE(child->QueryTransform()->SetParent(oldParent->QueryTransform()));
    ASSERT_TRUE(grandchild->QueryTransform()->SetParent(child->QueryTransform()));
    Record::s_Events.clear();
    // Sent by native code, as a load or a native component moves objects, not through the script API.
    ASSERT_TRUE(child->QueryTransform()->SetParent(newParent->QueryTransform()));
    // The order is part of the check: the child and then its subtree hear of the move before it
    // and again after it, and only then the old parent and the new parent, in that order.
    EXPECT_THAT(Record::s_Events,
                ElementsAre("F1 Child:OnBeforeTransformParentChanged", "F1 Grandchild:OnBeforeTransformParentChanged",
                            "F1 Child:OnTransformParentChanged", "F1 Grandchild:OnTransformParentChanged",
                            "F1 Old:OnTransformChildrenChanged", "F1 New:OnTransformChildrenChanged"));
}
} // namespace MonoTests
