// The script-side Behaviour and MonoBehaviour API, called from script code through the registered
// natives: coroutines started and stopped, delayed calls by name, the enabled switch and the host's
// small state, and the script-side refusals that never reach the engine.
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/QuarnException.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace MonoTests
{
using ScriptRuntime::Ref;
using testing::ElementsAre;

namespace MonoBehaviourScriptAPITestsCpp
{
// The class of the script exception the call raised, or "" when it returned.
template <class F> std::string RaisedClass(F&& call)
{
    // Only script exceptions are turned into a name; any other C++ exception passes through and
    // fails the test.
    try
    {
        call();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        return exception.Get()->GetClass()->GetFullName();
    }
    return "";
}
} // namespace MonoBehaviourScriptAPITestsCpp

using MonoBehaviourScriptAPITestsCpp::RaisedClass;

// One game object "R" carries two scripts, Routines for coroutines and Receiver for delayed calls.
// The fixture holds plain pointers to their script instances and the native side of the receiver,
// which the destruction test needs.
class MonoBehaviourScriptAPI : public MonoFixture
{
protected:
    void SetUp() override
    {
        MonoFixture::SetUp();
        m_GameObject = MakeGameObject("R");
        m_Routines = InstanceOf<Routines>(AddScript<Routines>(*m_GameObject));
        m_ReceiverNative = AddScript<Receiver>(*m_GameObject);
        m_Receiver = InstanceOf<Receiver>(m_ReceiverNative);
        RunFrame(); // the Start pass
        // Drops the events of the setup frame, so tests can compare exact lists from here on.
        Record::s_Events.clear();
    }
    void TearDown() override
    {
        // The plain pointers are dropped before the base teardown destroys the objects behind
        // them.
        m_Routines = nullptr;
        m_Receiver = nullptr;
        MonoFixture::TearDown();
        // Checked after the base teardown, since destroying the behaviours is what ends coroutines
        // that run forever. A record left by any test of this fixture fails that test here.
        EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
    }
    // The frame's events of coroutines and delayed calls (update callbacks left out).
    std::vector<std::string> Events(int frame) const
    {
        // Both scripts can log update callbacks in every frame, which would hide the few events
        // these tests compare.
        return EventsWithout(EventsWithout(EventsWithout(EventsOfFrame(frame), "Update"), "LateUpdate"), "Fixed");
    }
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }

    GameObject* m_GameObject = nullptr;
    Routines* m_Routines = nullptr;
    Receiver* m_Receiver = nullptr;
    ::MonoBehaviour* m_ReceiverNative = nullptr;
};

TEST_F(MonoBehaviourScriptAPI, CoroutinesStartedFromScriptCodeStopEachWay)
{
    // Started four ways, stopped four ways; each stop ends exactly its own coroutine.
    Ref<QuarnEngine::Coroutine> byHandle = m_Routines->StartCoroutine(m_Routines->Forever());
    // Kept in a variable because the stop below finds the coroutine by this enumerator object;
    // another call of Forever() would give a different one.
    Ref<IEnumerator> enumerator = m_Routines->Forever();
    m_Routines->StartCoroutine(enumerator);
    m_Routines->StartCoroutine(Text("Forever"));
    ASSERT_FALSE(byHandle.IsNull());
    // All three ticks are in the current frame with no frame run: StartCoroutine runs the first
    // step itself.
    EXPECT_THAT(Events(Record::s_Frame), ElementsAre("R:tick", "R:tick", "R:tick"));
    RunFrame();
    EXPECT_EQ(Events(Record::s_Frame).size(), 3u);

    // The ticks look alike, so the count per frame is what shows that a stop ended one coroutine:
    // 3, then 2, 1 and 0.
    m_Routines->StopCoroutine(byHandle);
    RunFrame();
    EXPECT_EQ(Events(Record::s_Frame).size(), 2u);
    m_Routines->StopCoroutine(enumerator);
    RunFrame();
    EXPECT_EQ(Events(Record::s_Frame).size(), 1u);
    // A stop by name works for a coroutine that was started by name.
    m_Routines->StopCoroutine(Text("Forever"));
    RunFrame();
    EXPECT_THAT(Events(Record::s_Frame), ElementsAre());

    m_Routines->StartCoroutine(Text("YieldNull"));
    m_Routines->StartCoroutine(m_Routines->Forever());
    // Ends both the one started by name and the one started from an enumerator. Their first steps
    // logged in the frame before, so the frame checked below is empty.
    m_Routines->StopAllCoroutines();
    RunFrame();
    EXPECT_THAT(Events(Record::s_Frame), ElementsAre());
    // Stopping a coroutine that already ended does nothing.
    m_Routines->StopCoroutine(byHandle);
    byHandle = nullptr;
    enumerator = nullptr;
}

TEST_F(MonoBehaviourScriptAPI, StartCoroutineByNamePassesItsValueAndEndsInItsFirstStepWithoutHandle)
{
    // The boxed 7 becomes the argument of OnRoutine, which runs up to its first yield at once and
    // leaves a coroutine to hand back.
    Ref<QuarnEngine::Coroutine> handle = m_Receiver->StartCoroutine(Text("OnRoutine"), ScriptRuntime::Box<int32_t>(7));
    EXPECT_FALSE(handle.IsNull());
    // This one ends in its first step, so there is nothing left to stop or wait for and the handle
    // is null, but its event below shows that it did run.
    EXPECT_TRUE(m_Routines->StartCoroutine(Text("Immediate")).IsNull());
    EXPECT_THAT(Events(Record::s_Frame), ElementsAre("R:OnRoutine 7", "R:immediate"));
    handle = nullptr;
}

TEST_F(MonoBehaviourScriptAPI, ScriptSideRefusalsRaiseBeforeTheEngine)
{
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* raised;
    };
    // A local copy, so that the [=] lambdas capture the pointer itself rather than this.
    Routines* routines = m_Routines;
    // The repeat rates show the lower limit: 0.00001 is positive but too small and -1 is negative,
    // so both raise, while a rate of 0 is accepted and means one call, as
    // DelayedCallsRunOnceRepeatAndCancelByName shows.
    const Case cases[] = {
        {"null name", [=] { routines->StartCoroutine(Ref<System::String>()); }, "System.NullReferenceException"},
        {"empty name", [=] { routines->StartCoroutine(Text("")); }, "System.NullReferenceException"},
        {"null enumerator", [=] { routines->StartCoroutine(Ref<IEnumerator>()); }, "System.NullReferenceException"},
        {"stop null coroutine", [=] { routines->StopCoroutine(Ref<QuarnEngine::Coroutine>()); },
         "System.NullReferenceException"},
        {"stop null enumerator", [=] { routines->StopCoroutine(Ref<IEnumerator>()); }, "System.NullReferenceException"},
        {"repeat rate 0.00001", [=] { routines->InvokeRepeating(Text("Update"), 0.0f, 0.00001f); },
         "QuarnEngine.QuarnException"},
        {"repeat rate -1", [=] { routines->InvokeRepeating(Text("Update"), 0.0f, -1.0f); },
         "QuarnEngine.QuarnException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RaisedClass(c.call), c.raised);
    }
    // The refused InvokeRepeating calls left nothing pending, and the empty log shows that the
    // refusals come as exceptions only.
    EXPECT_FALSE(m_Routines->IsInvoking());
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(MonoBehaviourScriptAPI, StartingOnAnInactiveGameObjectLogsAndGivesNull)
{
    m_GameObject->Deactivate(DeactivateOperation::Normal);
    // Here the result is null with a log entry and no exception, unlike the refusals for bad
    // arguments.
    EXPECT_TRUE(m_Routines->StartCoroutine(Text("Forever")).IsNull());
    EXPECT_TRUE(m_Routines->StartCoroutine(m_Routines->Forever()).IsNull());
    // Each way of starting has its own message: only a start by name can quote the routine. The
    // text is matched literally, doubled word included, so a change to the engine's message must
    // be made here too.
    EXPECT_TRUE(m_Log.HasEntryContaining(
        "Coroutine 'Forever' couldn't be started because the the game object 'R' is inactive!"));
    EXPECT_TRUE(m_Log.HasEntryContaining("Coroutine couldn't be started because the the game object 'R' is inactive!"));
    m_Log.Clear();
}

TEST_F(MonoBehaviourScriptAPI, DelayedCallsRunOnceRepeatAndCancelByName)
{
    // A delay of 0 still leaves the call pending until the next frame, which is why IsInvoking is
    // true below.
    m_Receiver->Invoke(Text("OnNothing"), 0.0f);
    m_Receiver->InvokeRepeating(Text("OnPreRender"), 0.0f, 0.0f); // rate 0: one call
    EXPECT_TRUE(m_Receiver->IsInvoking(Text("OnNothing")));
    EXPECT_TRUE(m_Receiver->IsInvoking());
    EXPECT_FALSE(m_Routines->IsInvoking()); // another behaviour's calls are its own
    RunFrame();
    EXPECT_THAT(Events(Record::s_Frame), ElementsAre("R:OnNothing", "R:OnPreRender"));
    EXPECT_FALSE(m_Receiver->IsInvoking(Text("OnNothing"))); // after its only call
    EXPECT_FALSE(m_Receiver->IsInvoking());

    m_Receiver->InvokeRepeating(Text("OnNothing"), 0.0f, 1.0f / 30.0f);
    RunFrame();
    RunFrame();
    // Looks only at the second of the two frames, where a rate of one frame gives exactly one
    // call.
    EXPECT_THAT(Events(Record::s_Frame), ElementsAre("R:OnNothing"));
    m_Receiver->CancelInvoke(Text("OnPreRender")); // another name: stays
    EXPECT_TRUE(m_Receiver->IsInvoking(Text("OnNothing")));
    // Without a name it cancels all delayed calls of this behaviour.
    m_Receiver->CancelInvoke();
    EXPECT_FALSE(m_Receiver->IsInvoking());
    RunFrame();
    EXPECT_THAT(Events(Record::s_Frame), ElementsAre());
}

TEST_F(MonoBehaviourScriptAPI, EnabledSwitchAndHostStateReachTheNativeBehaviour)
{
    EXPECT_TRUE(m_Receiver->get_enabled());
    EXPECT_TRUE(m_Receiver->get_isActiveAndEnabled());
    m_Receiver->set_enabled(false);
    EXPECT_FALSE(m_Receiver->get_enabled());
    EXPECT_FALSE(m_Receiver->get_isActiveAndEnabled());
    m_Receiver->set_enabled(true);
    // The game object's state doesn't touch the behaviour's own switch: enabled stays true, and
    // only isActiveAndEnabled, which needs both, turns false.
    m_GameObject->Deactivate(DeactivateOperation::Normal);
    EXPECT_TRUE(m_Receiver->get_enabled());
    EXPECT_FALSE(m_Receiver->get_isActiveAndEnabled());

    const bool initial = m_Receiver->get_useGUILayout();
    // Set to the opposite of what was read, so the check works whatever the default is.
    m_Receiver->set_useGUILayout(!initial);
    EXPECT_EQ(m_Receiver->get_useGUILayout(), !initial);
    EXPECT_EQ(m_Receiver->GetScriptClassName()->ToUtf8(), "Receiver");
}

TEST_F(MonoBehaviourScriptAPI, CallsThroughADestroyedBehaviourRaiseNullReference)
{
    // The reference keeps the script instance alive after its native behaviour is destroyed, so
    // the calls below reach a valid script object that has no native side.
    Ref<Receiver> receiver(m_Receiver);
    DestroyObjectHighLevel(m_ReceiverNative);
    m_Receiver = nullptr;
    // The three calls cover a method with arguments, a property read and a method without
    // arguments; each must raise instead of reaching the destroyed native object.
    EXPECT_EQ(RaisedClass([&] { receiver->Invoke(Text("OnNothing"), 0.0f); }), "System.NullReferenceException");
    EXPECT_EQ(RaisedClass([&] { receiver->get_enabled(); }), "System.NullReferenceException");
    EXPECT_EQ(RaisedClass([&] { receiver->StopAllCoroutines(); }), "System.NullReferenceException");
    receiver = nullptr;
}

TEST_F(MonoBehaviourScriptAPI, DroppedCoroutineHandleReleasesTheRecordOnceTheCoroutineEnds)
{
    // A coroutine's record is held by its handle and by the coroutine itself while it runs, and
    // may go only when both are done with it.
    Ref<QuarnEngine::Coroutine> handle = m_Routines->StartCoroutine(m_Routines->YieldNull());
    ASSERT_FALSE(handle.IsNull());
    handle = nullptr;
    ScriptRuntime::DrainDeferredReleases(); // the finaliser runs while the coroutine still waits
    // The handle is gone but the coroutine still waits, so its record must remain; freeing it here
    // would leave the pending step without one.
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 1);
    RunFrames(3);
    // The later step was logged, so the coroutine went on after its handle was dropped.
    EXPECT_THAT(EventsWithout(Record::s_Events, "Update"), testing::Contains(testing::HasSubstr("R:null:2")));
    ScriptRuntime::DrainDeferredReleases();
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}
TEST_F(MonoBehaviourScriptAPI, ScriptableObjectsMadeByCreateInstanceOrByNewGetANativeHost)
{
    Ref<QuarnEngine::ScriptableObject> made =
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Settings>());
    ASSERT_FALSE(made.IsNull());
    // The script object and its native host are checked apart, since a script object can exist
    // without a host.
    ASSERT_NE(made->GetCachedPtr(), nullptr);
    m_Made.push_back(static_cast<Object*>(made->GetCachedPtr())->GetInstanceID());
    // A null type gives a null result, not an exception.
    EXPECT_TRUE(QuarnEngine::ScriptableObject::CreateInstance(Ref<System::Type>()).IsNull());

    // What the script constructor calls: an object made with new is warned about once and still hosted.
    auto* create =
        reinterpret_cast<ScriptBindingTypes::QuarnEngine_ScriptableObject__CreateScriptableObject*>(const_cast<void*>(
            ScriptRuntime::RuntimeResolveNativeBinding("QuarnEngine.ScriptableObject::CreateScriptableObject")));
    // The object is made without CreateInstance, and the create call after it has to supply the
    // native host.
    Ref<Settings> byNew = ScriptRuntime::New<Settings>();
    create(byNew.Get());
    ASSERT_NE(byNew->GetCachedPtr(), nullptr);
    m_Made.push_back(static_cast<Object*>(byNew->GetCachedPtr())->GetInstanceID());
    // Remembered so that a second host, made by the repeated create below, would show as a changed
    // pointer.
    void* host = made->GetCachedPtr();
    create(made.Get()); // hosted already: nothing
    EXPECT_EQ(made->GetCachedPtr(), host);
    // Each entry adds 0 or 1. Of the two objects only the one made with new may be counted, so a
    // total of 2 would mean that the repeated create on the hosted object warned as well.
    int warnings = 0;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        warnings +=
            entry.message.find("MonoTests.Settings must be instantiated using the ScriptableObject.CreateInstance "
                               "method instead of new Settings.") != core::string::npos;
    EXPECT_EQ(warnings, 1);
    m_Log.Clear();
}
} // namespace MonoTests
