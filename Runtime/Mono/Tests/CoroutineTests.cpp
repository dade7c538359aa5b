/*
 * Runs script coroutines on a behaviour and checks at which point of a frame they resume, what
 * stops them and that their native records are freed. The fixture makes an object "R" with a
 * Routines script and runs frame 2, so a coroutine started directly by a test logs its first step
 * under frame 2 and is first resumed by the frame loop in frame 3. The routines log their steps to
 * the shared Record, which the tests read back frame by frame. After teardown no live coroutine
 * record may remain.
 */
#include "Runtime/Mono/Coroutine.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"

#include <gmock/gmock.h>

namespace MonoTests
{
using testing::ElementsAre;

namespace
{
// An operation the test completes by hand.
class ManualOperation final : public AsyncOperation
{
public:
    explicit ManualOperation(MemLabelId label) : AsyncOperation(label) {}
    bool IsDone() override { return m_Done; }
    float GetProgress() override { return m_Done ? 1.0f : 0.0f; }
    int32_t GetPriority() override { return 0; }
    void SetPriority(int32_t) override {}
    bool GetAllowSceneActivation() override { return true; }
    void SetAllowSceneActivation(bool) override {}
    // The flag is set before the waiting coroutine is invoked, so code resumed by the call already
    // sees the operation as done.
    void Complete()
    {
        m_Done = true;
        InvokeCoroutine();
    }

private:
    bool m_Done = false;
};
} // namespace

class CoroutineTest : public MonoFixture
{
protected:
    void SetUp() override
    {
        MonoFixture::SetUp();
        m_GameObject = MakeGameObject("R");
        m_Behaviour = AddScript<Routines>(*m_GameObject);
        RunFrame(); // frame 2: Start pass done
        // Drops what the setup frame logged, so frame 2 then holds only what the test itself
        // starts.
        Record::s_Events.clear();
    }
    void TearDown() override
    {
        MonoFixture::TearDown();
        // Counted after the base teardown because some tests end with a coroutine still running,
        // such as Forever on the disabled behaviour. Its record can go only once the fixture has
        // cleaned up.
        EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
    }
    // Gives null both when the start is refused and when the coroutine ends within its first step,
    // so a test that must tell these apart needs the log or the events too.
    ScriptingObjectPtr Start(const char* name, ScriptingObjectPtr argument = nullptr)
    {
        return Coroutine::StartCoroutineByName(*m_Behaviour, name, argument);
    }
    // The frame's events without the behaviour's own update callbacks.
    std::vector<std::string> RoutineEvents(int frame) const
    {
        return EventsWithout(EventsWithout(EventsWithout(EventsOfFrame(frame), "Update"), "LateUpdate"), "Fixed");
    }

    GameObject* m_GameObject = nullptr;
    ::MonoBehaviour* m_Behaviour = nullptr;
};

TEST_F(CoroutineTest, YieldNullResumesInTheNextFramesUpdatePassNeverTheSameFrame)
{
    // The start happens inside Update, just before the pass that resumes waiting coroutines. Step
    // 0 runs at once within that call, and step 1 must not follow until frame 4.
    InstanceOf<Routines>(m_Behaviour)->m_StartFromUpdate = true;
    RunFrame(); // frame 3: Update starts it
    EXPECT_THAT(EventsOfFrame(3), ElementsAre("R:FixedUpdate", "R:Update", "R:null:0", "R:LateUpdate"));
    RunFrame();
    // After the frame's Update pass, before LateUpdate.
    EXPECT_THAT(EventsOfFrame(4), ElementsAre("R:FixedUpdate", "R:Update", "R:null:1", "R:LateUpdate"));
    RunFrame();
    EXPECT_THAT(RoutineEvents(5), ElementsAre("R:null:2"));
}

TEST_F(CoroutineTest, WaitForSecondsResumesOnceTheDelayHasPassed)
{
    Start("WaitSeconds", nullptr);
    // WaitSeconds takes a float: without one the call is refused with the two-line error.
    EXPECT_TRUE(m_Log.HasEntryContaining("Calling function WaitSeconds with no parameters but the function requires 1."));
    const float seconds = 0.1f; // three frames of 1/30 s
    // The reference keeps the boxed value alive while only its raw pointer is passed on.
    ScriptRuntime::Ref<System::Object> delay = ScriptRuntime::Box(seconds);
    EXPECT_NE(Start("WaitSeconds", delay.Get()), nullptr);
    EXPECT_THAT(EventsOfFrame(2), ElementsAre("R:seconds:0"));
    RunFrames(2);
    EXPECT_THAT(RoutineEvents(3), ElementsAre());
    EXPECT_THAT(RoutineEvents(4), ElementsAre());
    RunFrames(2);
    // Three frames after frame 2 is frame 5, but the summed frame times may fall just short of
    // 0.1, so frame 6 is accepted too. The count of one also rules out a second resume.
    EXPECT_EQ(RoutineEvents(5).size() + RoutineEvents(6).size(), 1u);
}

TEST_F(CoroutineTest, WaitForFixedUpdateResumesInTheFixedStepAfterFixedUpdate)
{
    Start("WaitFixed");
    RunFrame();
    // The full event list is compared, since the point is where the resume falls among the
    // callbacks: after FixedUpdate and before Update.
    EXPECT_THAT(EventsOfFrame(3), ElementsAre("R:FixedUpdate", "R:fixed:1", "R:Update", "R:LateUpdate"));
}

TEST_F(CoroutineTest, WaitForEndOfFrameResumesAfterLateUpdate)
{
    Start("WaitEnd");
    RunFrame();
    EXPECT_THAT(EventsOfFrame(3), ElementsAre("R:FixedUpdate", "R:Update", "R:LateUpdate", "R:end:1"));
}

TEST_F(CoroutineTest, NestedCoroutineResumesItsOuterWhenItFinishes)
{
    // The outer coroutine's first step starts the inner one, whose own first step runs
    // immediately, so both log in frame 2.
    EXPECT_NE(Start("Outer"), nullptr);
    EXPECT_THAT(EventsOfFrame(2), ElementsAre("R:outer:0", "R:inner:0"));
    RunFrame();
    // The inner one finishes and the outer one goes on in the same step.
    EXPECT_THAT(RoutineEvents(3), ElementsAre("R:inner:1", "R:outer:1"));
}

TEST_F(CoroutineTest, AsyncOperationResumesTheCoroutineWhenItCompletes)
{
    void* memory = AllocateWithLabel(sizeof(ManualOperation), kMemTempAlloc, 16, __FILE__, __LINE__);
    ManualOperation* operation = new (memory) ManualOperation(kMemTempAlloc);
    ScriptRuntime::Ref<QuarnEngine::AsyncOperation> script = ScriptRuntime::New<QuarnEngine::AsyncOperation>();
    // The script object holds a bare pointer and adds no reference, which is why the count below
    // is 2 and not 3.
    script->m_Ptr = operation;
    InstanceOf<Routines>(m_Behaviour)->m_Operation = script;
    Start("WaitAsync");
    EXPECT_EQ(operation->GetRefCount(), 2); // the creator's and the waiting coroutine's
    RunFrames(2);
    EXPECT_THAT(RoutineEvents(3), ElementsAre());
    // Completing resumes the coroutine within this call, between frames, so the event is filed
    // under frame 4, the last one run.
    operation->Complete();
    EXPECT_THAT(RoutineEvents(4), ElementsAre("R:async:1"));
    EXPECT_EQ(operation->GetRefCount(), 1);
    InstanceOf<Routines>(m_Behaviour)->m_Operation = nullptr;
    operation->Release();
}

TEST_F(CoroutineTest, CoroutineEndingInItsFirstStepGivesNoObjectAndLeavesNothing)
{
    EXPECT_EQ(Start("Immediate"), nullptr);
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().IsEmpty());
    // The count is zero without a collection, unlike in the tests that stop a coroutine which
    // already has a script object.
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, DisablingTheBehaviourDoesNotStopItsCoroutines)
{
    Start("Forever");
    m_Behaviour->SetEnabled(false);
    RunFrames(2);
    // The behaviour's own updates stop, but the coroutine still ticks once per frame.
    EXPECT_THAT(RoutineEvents(3), ElementsAre("R:tick"));
    EXPECT_THAT(RoutineEvents(4), ElementsAre("R:tick"));
}

TEST_F(CoroutineTest, DeactivatingTheGameObjectStopsAndFreesItsCoroutines)
{
    Start("Forever");
    Start("Outer");
    m_GameObject->Deactivate(DeactivateOperation::Normal);
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().IsEmpty());
    RunFrames(2);
    EXPECT_THAT(RoutineEvents(3), ElementsAre());
    // Stopping empties the active list at once, but the records are counted only after a safe
    // point and a collection have let go of the script objects.
    ScriptingReachSafePoint();
    ScriptingGCCollect();
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
    m_GameObject->Activate();
    RunFrame();
    // Activating the object again does not revive the stopped coroutines.
    EXPECT_THAT(RoutineEvents(5), ElementsAre());
}

TEST_F(CoroutineTest, DestroyingTheBehaviourStopsItsCoroutines)
{
    Start("Forever");
    DestroyObjectHighLevel(m_GameObject);
    RunFrames(2);
    // The behaviour is gone, so the raw log is read instead. It holds just the tick from the start
    // in frame 2.
    EXPECT_THAT(Record::s_Events, ElementsAre("F2 R:tick"));
    ScriptingReachSafePoint();
    ScriptingGCCollect();
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, StoppingByNameEndsOnlyThatCoroutine)
{
    Start("Forever");
    Start("YieldNull");
    Coroutine::StopCoroutineByName(*m_Behaviour, "Forever");
    RunFrame();
    EXPECT_THAT(RoutineEvents(3), ElementsAre("R:null:1"));
}

TEST_F(CoroutineTest, StoppingAnOuterCoroutineStopsTheNestedChain)
{
    ScriptingObjectPtr outer = Start("Outer");
    ASSERT_NE(outer, nullptr);
    // Only the outer record is passed. Had the inner coroutine survived, "R:inner:1" would appear
    // in frame 3.
    Coroutine::StopCoroutineRecord(*m_Behaviour, Coroutine::FromScriptObject(outer));
    RunFrames(2);
    EXPECT_THAT(RoutineEvents(3), ElementsAre());
    EXPECT_THAT(RoutineEvents(4), ElementsAre());
}

TEST_F(CoroutineTest, StartingOnAnInactiveObjectIsRefusedWithTheObjectsName)
{
    m_GameObject->Deactivate(DeactivateOperation::Normal);
    EXPECT_EQ(Start("Forever"), nullptr);
    EXPECT_TRUE(m_Log.HasEntryContaining(
        "Coroutine 'Forever' couldn't be started because the the game object 'R' is inactive!"));
    EXPECT_EQ(Start("Missing"), nullptr);
}

TEST_F(CoroutineTest, ScriptSideStartCoroutineRunsAndStops)
{
    Routines* routines = InstanceOf<Routines>(m_Behaviour);
    ScriptRuntime::Ref<QuarnEngine::Coroutine> handle = routines->StartCoroutine(routines->Forever());
    ASSERT_FALSE(handle.IsNull());
    RunFrame();
    routines->StopCoroutine(handle);
    RunFrame();
    EXPECT_THAT(RoutineEvents(3), ElementsAre("R:tick"));
    EXPECT_THAT(RoutineEvents(4), ElementsAre());
    handle = nullptr;
}
} // namespace MonoTests
