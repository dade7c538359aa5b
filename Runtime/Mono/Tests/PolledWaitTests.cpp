// Coroutines yielding polled waits from script code: the scheduler runs the wait as a nested
// coroutine, asks it once a frame and resumes the yielding coroutine in the frame it stops waiting.
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"

#include <gmock/gmock.h>

namespace MonoTests
{
using testing::ElementsAre;
using testing::IsEmpty;

class PolledWaitTest : public MonoFixture
{
protected:
    void SetUp() override
    {
        MonoFixture::SetUp();
        m_Behaviour = AddScript<PolledWaits>(*MakeGameObject("W"));
        m_Waits = InstanceOf<PolledWaits>(m_Behaviour);
        RunFrame(); // frame 2
        Record::s_Events.clear();
        m_Log.Clear();
    }
    void TearDown() override
    {
        MonoFixture::TearDown();
        EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
    }
    void Start(const char* name, ScriptingObjectPtr argument = nullptr)
    {
        EXPECT_NE(Coroutine::StartCoroutineByName(*m_Behaviour, name, argument), nullptr) << name;
        EXPECT_FALSE(m_Log.HasEntryContaining("couldn't be started")) << name;
    }

    ::MonoBehaviour* m_Behaviour = nullptr;
    PolledWaits* m_Waits = nullptr;
};

// Frames are 1/30 s apart on the engine clock, so 0.09 s of real time passes between frames 4 and 5
// of a wait begun in frame 2.
TEST_F(PolledWaitTest, WaitForRealtimeSecondsResumesOnceTheRealTimeHasPassedWhileGameTimeStandsStill)
{
    m_Time->SetTimeScale(0.0f);
    const double gameTime = m_Time->GetCurTime();
    ScriptRuntime::Ref<System::Object> seconds = ScriptRuntime::Box(0.09f);
    Start("WaitRealtime", seconds.Get());
    EXPECT_THAT(EventsOfFrame(2), ElementsAre("W:realtime:0"));
    RunFrames(2);
    EXPECT_THAT(EventsOfFrame(3), IsEmpty());
    EXPECT_THAT(EventsOfFrame(4), IsEmpty());
    RunFrame();
    EXPECT_THAT(EventsOfFrame(5), ElementsAre("W:realtime:1"));
    EXPECT_EQ(m_Time->GetCurTime(), gameTime) << "the scaled clock stood still all the while";
    m_Time->SetTimeScale(1.0f);
}

TEST_F(PolledWaitTest, WaitForRealtimeSecondsYieldedTwiceWaitsItsFullDurationEachTime)
{
    m_Waits->m_Wait = ScriptRuntime::New<QuarnEngine::WaitForRealtimeSeconds>(0.09f);
    EXPECT_EQ(m_Waits->m_Wait->get_duration(), 0.09f);
    Start("WaitRealtimeTwice");
    RunFrames(3);
    EXPECT_THAT(EventsOfFrame(5), ElementsAre("W:twice:1"));
    // The second wait begins when it is yielded again, in frame 5, not when the first one began.
    RunFrames(2);
    EXPECT_THAT(EventsOfFrame(6), IsEmpty());
    EXPECT_THAT(EventsOfFrame(7), IsEmpty());
    RunFrame();
    EXPECT_THAT(EventsOfFrame(8), ElementsAre("W:twice:2"));
    EXPECT_EQ(m_Waits->m_Wait->m_WaitUntilTime, -1.0f) << "ready to be yielded once more";
}

TEST_F(PolledWaitTest, CustomPollingInstructionIsAskedOnceAFrameUntilItStopsWaiting)
{
    m_Waits->m_Counter = ScriptRuntime::New<PollCounter>();
    Start("WaitPolls");
    EXPECT_EQ(m_Waits->m_Counter->m_Polls, 1) << "asked when yielded";
    RunFrame();
    EXPECT_EQ(m_Waits->m_Counter->m_Polls, 2);
    EXPECT_THAT(EventsOfFrame(3), IsEmpty());
    RunFrame();
    EXPECT_THAT(EventsOfFrame(4), ElementsAre("W:polls:1"));
    RunFrames(2);
    EXPECT_EQ(m_Waits->m_Counter->m_Polls, 3) << "never asked again once done";
}

// The scheduler finds the instruction's enumerator members by their script names.
TEST_F(PolledWaitTest, PollingInstructionAnswersTheEnumeratorMembersTheSchedulerLooksUp)
{
    ScriptingClassPtr klass = QuarnEngine::WaitForRealtimeSeconds::StaticClass();
    for (const char* name : {"MoveNext", "get_Current", "Reset"})
        EXPECT_NE(ScriptingClassGetMethodByName(klass, name, 0), nullptr) << name;
    ScriptRuntime::Ref<QuarnEngine::WaitForRealtimeSeconds> wait =
        ScriptRuntime::New<QuarnEngine::WaitForRealtimeSeconds>(5.0f);
    EXPECT_TRUE(wait->GetCurrent().IsNull());
    EXPECT_EQ(wait->m_WaitUntilTime, -1.0f) << "nothing starts before the first poll";
    EXPECT_TRUE(wait->MoveNext());
    EXPECT_GE(wait->m_WaitUntilTime, 5.0f);
}
} // namespace MonoTests
