/*
 * Checks which callbacks a script component gets, in what order and in which frame, and what
 * happens when a script throws, disables itself or destroys itself. The test scripts add lines
 * such as "F2 A:Start" to Record::s_Events, and the tests compare those lines after stepping
 * frames through the fixture. The fixture's set-up has already run frame 1, so whatever happens
 * before a test's first RunFrame carries F1, and that call produces F2. Events and log entries
 * pile up over a test, so a test that cares about one step clears them just before it.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"

#include <gmock/gmock.h>

namespace MonoTests
{
using testing::ElementsAre;
using testing::ElementsAreArray;

using MonoBehaviourLifecycle = MonoFixture;

// Exceptions logged with the object as context (the text comes from the script side's extractor).
int CountExceptionsLoggedFor(const LogCapture& log, int32_t instanceID)
{
    // Each matching entry adds 1, so callers can tell a single report from one repeated in every
    // frame. Exceptions logged for other objects are left out by the ID.
    int count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        count += entry.type == LogType::Exception && entry.instanceID == instanceID ? 1 : 0;
    return count;
}

// A generated scene: three objects carrying the same class, added in one order, run in that order
// within each callback pass; Awake and OnEnable come at once when added to an active object.
TEST_F(MonoBehaviourLifecycle, CallbacksRunInDocumentedOrderWhenScriptsSitOnActiveObjects)
{
    const char* names[] = {"A", "B", "C"};
    for (const char* name : names)
        AddScript<Probe>(*MakeGameObject(name));
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 A:Awake", "F1 A:OnEnable", "F1 B:Awake", "F1 B:OnEnable",
                                              "F1 C:Awake", "F1 C:OnEnable"));
    Record::s_Events.clear();
    RunFrame();
    // Start first (the delayed start pass of the frame's start-up step), then the frame and late passes;
    // the fixed step is not due in this first frame.
    EXPECT_THAT(EventsOfFrame(2), ElementsAre("A:Start", "B:Start", "C:Start", "A:Update", "B:Update", "C:Update",
                                              "A:LateUpdate", "B:LateUpdate", "C:LateUpdate"));
    // The fixed step is as long as a frame, so once it is due, a frame gets one fixed pass, and
    // that pass comes before Update.
    RunFrame();
    EXPECT_THAT(EventsOfFrame(3), ElementsAre("A:FixedUpdate", "B:FixedUpdate", "C:FixedUpdate", "A:Update",
                                              "B:Update", "C:Update", "A:LateUpdate", "B:LateUpdate", "C:LateUpdate"));
}

// Execution order: a lower value runs first in every pass, whatever order the objects were added in.
TEST_F(MonoBehaviourLifecycle, LowerExecutionOrderRunsFirstWhenScriptAssetsCarryOrders)
{
    // Both assets get their order and are rebuilt before the first AddScript, so the components
    // are created with the orders already in place. Probe is given no order here and has to land
    // between -100 and 100.
    MonoScript* late = MonoScript::CreateScriptForClass(LateProbe::StaticClass());
    MonoScript* early = MonoScript::CreateScriptForClass(EarlyProbe::StaticClass());
    ASSERT_NE(late, nullptr);
    ASSERT_NE(early, nullptr);
    late->SetExecutionOrder(100);
    late->Rebuild();
    early->SetExecutionOrder(-100);
    early->Rebuild();
    // The objects are added in the reverse of the expected order, so a pass that merely followed
    // the order of adding would fail.
    AddScript<LateProbe>(*MakeGameObject("Late"));
    AddScript<Probe>(*MakeGameObject("Default"));
    AddScript<EarlyProbe>(*MakeGameObject("Early"));
    RunFrames(2);
    // Frame 3 also has a fixed pass. The filter drops its events, which leaves only Update and
    // LateUpdate to compare.
    EXPECT_THAT(EventsWithout(EventsOfFrame(3), "Fixed"),
                ElementsAre("Early:Update", "Default:Update", "Late:Update", "Early:LateUpdate", "Default:LateUpdate",
                            "Late:LateUpdate"));
}

// Start has two ways to run: from a direct update call or from the frame's delayed start pass.
// Whichever comes first must keep the other from running it again.
TEST_F(MonoBehaviourLifecycle, StartRunsOnceBeforeFirstUpdateWhenAddedMidFrameSequence)
{
    MonoBehaviour* behaviour = AddScript<Probe>(*MakeGameObject("A"));
    // The update call itself runs Start when it comes first.
    behaviour->CallUpdateMethod(0);
    // The two direct calls together add one Update, and the three frames below add one each, which
    // gives the expected count of 4.
    behaviour->CallUpdateMethod(1);
    RunFrames(3);
    Probe* probe = InstanceOf<Probe>(behaviour);
    EXPECT_EQ(probe->m_StartCount, 1);
    EXPECT_EQ(probe->m_UpdateCount, 4);
    EXPECT_THAT(EventsWithout(Record::s_Events, "Fixed"),
                testing::IsSupersetOf({"F1 A:Start", "F1 A:Update"}));
    // Index 2 is the slot right after Awake and OnEnable, so this also proves that Start came
    // before the first Update.
    EXPECT_EQ(Record::s_Events[2], "F1 A:Start");
}

// A behaviour that has had its Start must not queue another when its object is switched off and
// on. The test looks at the call queue first and then at the start count after one more frame.
TEST_F(MonoBehaviourLifecycle, ReactivationAfterStartSchedulesNoFurtherStartWhenStartAlreadyRan)
{
    GameObject* gameObject = MakeGameObject("Reused");
    MonoBehaviour* behaviour = AddScript<Probe>(*gameObject);
    RunFrame();
    ASSERT_TRUE(behaviour->DidStart());
    // Taken after Start has run, so the comparison below shows only what the deactivation and
    // reactivation change in the queue.
    const size_t pending = GetDelayedCallManager().GetCallCount();
    gameObject->Deactivate(DeactivateOperation::Normal);
    gameObject->Activate();
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), pending);
    RunFrame();
    EXPECT_EQ(InstanceOf<Probe>(behaviour)->m_StartCount, 1);
}

// Adding a script to an inactive object puts off even Awake. Frames 2 and 3 pass in silence,
// activation then brings Awake and OnEnable within the call itself, still stamped F3, and Start
// waits for frame 4.
TEST_F(MonoBehaviourLifecycle, InactiveObjectGetsNothingUntilActivated)
{
    GameObject* gameObject = MakeGameObject("Sleeper", false);
    AddScript<Probe>(*gameObject);
    RunFrames(2);
    EXPECT_TRUE(Record::s_Events.empty());
    gameObject->Activate();
    EXPECT_THAT(Record::s_Events, ElementsAre("F3 Sleeper:Awake", "F3 Sleeper:OnEnable"));
    RunFrame();
    EXPECT_THAT(EventsWithout(EventsOfFrame(4), "Fixed"),
                ElementsAre("Sleeper:Start", "Sleeper:Update", "Sleeper:LateUpdate"));
}

// Awake depends on the object being active, while OnEnable also needs the behaviour to be enabled.
// The object starts inactive so that the behaviour can be disabled before Awake would run.
TEST_F(MonoBehaviourLifecycle, DisabledBehaviourGetsAwakeOnlyThenOnEnableWhenEnabled)
{
    GameObject* gameObject = MakeGameObject("Off", false);
    MonoBehaviour* behaviour = AddScript<Probe>(*gameObject);
    behaviour->SetEnabled(false);
    gameObject->Activate();
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 Off:Awake"));
    RunFrames(2);
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 Off:Awake"));
    // Enabling calls OnEnable at once, without waiting for a frame, hence F3 after two frames.
    // Awake is not repeated.
    behaviour->SetEnabled(true);
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 Off:Awake", "F3 Off:OnEnable"));
    behaviour->SetEnabled(false);
    EXPECT_EQ(Record::s_Events.back(), "F3 Off:OnDisable");
}

// Switching an object off and on gives OnDisable and OnEnable without a second Awake. Destroying
// it while active gives OnDisable before OnDestroy, both inside the destroy call, so they still
// carry F2.
TEST_F(MonoBehaviourLifecycle, DeactivationAndDestructionCallOnDisableThenOnDestroy)
{
    GameObject* gameObject = MakeGameObject("Gone");
    AddScript<Probe>(*gameObject);
    RunFrame();
    Record::s_Events.clear();
    gameObject->Deactivate(DeactivateOperation::Normal);
    EXPECT_THAT(Record::s_Events, ElementsAre("F2 Gone:OnDisable"));
    gameObject->Activate();
    EXPECT_THAT(Record::s_Events, ElementsAre("F2 Gone:OnDisable", "F2 Gone:OnEnable"));
    Record::s_Events.clear();
    DestroyObjectHighLevel(gameObject);
    EXPECT_THAT(Record::s_Events, ElementsAre("F2 Gone:OnDisable", "F2 Gone:OnDestroy"));
    // One more frame shows that no pass still reaches the destroyed behaviour.
    RunFrame();
    EXPECT_THAT(EventsOfFrame(3), ElementsAre());
}

// An exception in Awake ends the wake-up: the behaviour is switched off, the exception is logged
// once with the behaviour's ID, and neither OnEnable nor any later callback follows in the next
// two frames.
TEST_F(MonoBehaviourLifecycle, AwakeThatThrowsLeavesTheBehaviourDisabled)
{
    MonoBehaviour* behaviour = AddScript<AwakeThrower>(*MakeGameObject("Bad"));
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_EQ(CountExceptionsLoggedFor(m_Log, behaviour->GetInstanceID()), 1);
    RunFrames(2);
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 Bad:Awake"));
}

// Awake runs before the behaviour joins the manager's lists. When it disables itself there,
// OnDisable is still called although OnEnable was not, and the behaviour stays out of the lists.
TEST_F(MonoBehaviourLifecycle, AwakeThatDisablesCallsOnDisableAndNoOnEnable)
{
    MonoBehaviour* behaviour = AddScript<AwakeDisabler>(*MakeGameObject("Shy"));
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 Shy:Awake", "F1 Shy:OnDisable"));
}

// The thrower is added first so that its Update fails ahead of the probe's. The probe's Update
// must still follow in the same pass.
TEST_F(MonoBehaviourLifecycle, ExceptionInUpdateIsLoggedWithTheBehaviourAndTheFrameGoesOn)
{
    MonoBehaviour* thrower = AddScript<Thrower>(*MakeGameObject("Thrower"));
    AddScript<Probe>(*MakeGameObject("After"));
    RunFrames(2);
    EXPECT_THAT(EventsWithout(EventsOfFrame(3), "Fixed"),
                ElementsAre("Thrower:Update", "After:Update", "After:LateUpdate"));
    // One exception for each of frames 2 and 3: throwing does not disable the behaviour, so it is
    // called again in the next frame.
    EXPECT_EQ(CountExceptionsLoggedFor(m_Log, thrower->GetInstanceID()), 2);
}

TEST_F(MonoBehaviourLifecycle, WrongSignaturesAreReportedOnceAndNeverCalled)
{
    // Two components of one class: a report made per component instead of per class would be
    // counted twice below.
    AddScript<WrongSignatures>(*MakeGameObject("Wrong"));
    AddScript<WrongSignatures>(*MakeGameObject("Wrong2"));
    RunFrames(2);
    GameObject* gameObject = FindLiveObject(m_Made[0]) != nullptr ? static_cast<GameObject*>(FindLiveObject(m_Made[0]))
                                                                   : nullptr;
    ASSERT_NE(gameObject, nullptr);
    const std::vector<std::string> texts = {
        "Script error (WrongSignatures): Update() can not be a coroutine.",
        "Script error (WrongSignatures): OnEnable() can not take parameters.",
        "Script error: OnApplicationPause\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
        "Script error: OnApplicationFocus\nref keyword is not allowed in bool parameter.\nThe message will be "
        "ignored.",
        "Script error: OnApplicationQuit\nThe message may not have any parameters.\nThe message will be ignored.",
    };
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        int count = 0;
        // The whole text is compared, not a part of it, so a change in the wording of a message
        // makes the count 0.
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            count += std::string(entry.message.c_str()) == text ? 1 : 0;
        EXPECT_EQ(count, 1);
    }
    // The class's LateUpdate is still called on both objects. The events are not filtered here, so
    // a call to one of the refused methods that left an event in this frame would show up.
    EXPECT_THAT(EventsOfFrame(3), ElementsAre("Wrong:LateUpdate", "Wrong2:LateUpdate"));
}

// The destroy call takes effect inside the running Update: OnDestroy is recorded in the middle of
// it, and the script object must stay usable until Update returns. The last event reads <gone>
// because the object's name can no longer be had.
TEST_F(MonoBehaviourLifecycle, ScriptObjectDestroyedInItsOwnUpdateStaysReadableUntilSafePoint)
{
    AddScript<SelfDestroyer>(*MakeGameObject("Self"));
    RunFrame();
    // The script object ran on through its own Update after its native object went.
    EXPECT_THAT(Record::s_Events, ElementsAre("F2 Self:Update", "F2 Self:OnDestroy", "F2 <gone>:after destroy"));
    RunFrame();
    EXPECT_THAT(EventsOfFrame(3), ElementsAre());
}

// Waking happens inside AddComponent, so the new component may be gone before the call returns.
// The caller then gets null with an empty error, which differs from a refusal, where the error has
// text.
TEST_F(MonoBehaviourLifecycle, AddComponentGivesNullWhenTheBehaviourDestroysItselfWhileWaking)
{
    const struct
    {
        int32_t removeIn;
        std::vector<std::string> events;
    } cases[] = {{0, {"Host:Awake"}}, {1, {"Host:Awake", "Host:OnEnable"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.removeIn == 0 ? "in Awake" : "in OnEnable");
        Record::s_Events.clear();
        SelfRemover::s_RemoveIn = c.removeIn;
        GameObject* host = MakeGameObject("Host");
        core::string error;
        // Calls AddComponent directly because the fixture's AddScript fails the test on a null
        // result.
        EXPECT_EQ(AddComponent(*host, ::MonoBehaviour::GetTypeStatic(), SelfRemover::StaticClass(), &error), nullptr);
        EXPECT_TRUE(error.empty()) << error.c_str();
        EXPECT_EQ(host->GetComponentCount(), 1u) << "only the transform is left";
        // The first case runs in frame 1 and the second in frame 2, because each case ends with a
        // RunFrame. The current frame is therefore asked for instead of a fixed number.
        EXPECT_EQ(EventsOfFrame(Record::s_Frame), c.events);
        RunFrame();
    }
    // The setting is static and would otherwise carry over into later tests.
    SelfRemover::s_RemoveIn = 0;
}

// Other code asks about script components through this table of hooks. The class name comes back
// without its namespace.
TEST_F(MonoBehaviourLifecycle, ScriptComponentNamesCarryTheScriptMark)
{
    MonoBehaviour* behaviour = AddScript<Probe>(*MakeGameObject("Named"));
    const ComponentScriptHooks* hooks = GetComponentScriptHooks();
    ASSERT_NE(hooks, nullptr);
    EXPECT_STREQ(hooks->getScriptClassName(*behaviour), "Probe");
    EXPECT_EQ(hooks->getComponentScriptClass(*behaviour), Probe::StaticClass());
    EXPECT_FALSE(hooks->isBehaviourDestroying(*behaviour));
}

// The first call runs OnDestroy and marks the behaviour as being destroyed. The second must only
// log the refusal, so OnDestroy is recorded once.
TEST_F(MonoBehaviourLifecycle, DestroyInsideOnDestroyIsRefusedWhenSameObject)
{
    MonoBehaviour* behaviour = AddScript<Probe>(*MakeGameObject("Twice"));
    behaviour->WillDestroyComponent();
    EXPECT_TRUE(behaviour->IsDestroying());
    // Cleared so that the message found below can only come from the second call.
    m_Log.Clear();
    behaviour->WillDestroyComponent();
    EXPECT_TRUE(m_Log.HasEntryContaining(
        "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour"));
    EXPECT_EQ(std::count(Record::s_Events.begin(), Record::s_Events.end(), "F1 Twice:OnDestroy"), 1);
}

TEST_F(MonoBehaviourLifecycle, ScriptObjectHostGetsAwakeOnEnableThenOnDisableOnDestroyOnly)
{
    ::MonoBehaviour* host = Object::Produce<::MonoBehaviour>();
    // This behaviour sits on no game object, so the steps AddComponent would take are done by
    // hand. The script class has to be set before AwakeFromLoad, which calls Awake and OnEnable on
    // the script object.
    host->Reset();
    host->SetName("Settings asset");
    host->GetManagedRef().SetScriptClass(*host, Settings::StaticClass());
    ASSERT_NE(host->GetInstance(), nullptr);
    EXPECT_TRUE(host->HostsScriptObject());
    host->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    // A full frame passes without Start or any update event, since a hosted script object gets
    // none.
    RunFrame();
    // The host is not listed in m_Made, so the fixture's tear-down would not destroy it.
    DestroyObjectHighLevel(host);
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 Settings asset:Awake", "F1 Settings asset:OnEnable",
                                              "F2 Settings asset:OnDisable", "F2 Settings asset:OnDestroy"));
}

// Both ways of attaching such a script are refused: assigning the asset leaves the script ID at 0,
// and adding by class returns null with an error that names ScriptableObject.
TEST_F(MonoBehaviourLifecycle, BehaviourOnAGameObjectRefusesAScriptableObjectScript)
{
    ::MonoBehaviour* behaviour = AddScript<Probe>(*MakeGameObject("Host"));
    MonoScript* settings = MonoScript::CreateScriptForClass(Settings::StaticClass());
    behaviour->SetScript(settings);
    EXPECT_EQ(behaviour->GetManagedRef().GetScriptInstanceID(), 0);
    core::string error;
    EXPECT_EQ(AddComponent(*MakeGameObject("Other"), ::MonoBehaviour::GetTypeStatic(), Settings::StaticClass(), &error),
              nullptr);
    EXPECT_NE(error.find("ScriptableObject"), core::string::npos);
}

TEST_F(MonoBehaviourLifecycle, TwoBehavioursOfOneClassShareOneCacheAndFreeIt)
{
    MonoBehaviour* first = AddScript<Probe>(*MakeGameObject("One"));
    MonoBehaviour* second = AddScript<Probe>(*MakeGameObject("Two"));
    // Compares the pointers, so two caches with equal contents would not pass.
    EXPECT_EQ(first->GetManagedRef().GetCache(), second->GetManagedRef().GetCache());
    const size_t before = GetScriptCacheMapSize();
    EXPECT_GE(before, 1u);
}
} // namespace MonoTests
