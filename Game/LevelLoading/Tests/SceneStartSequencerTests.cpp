// The scene start sequencer in frames of 1/60 s: nothing registered (Starting, no Completed); behaviours
// registered before the scene load activated together, in order, once 0.5 s of real time passed (also at
// the time scale 0); a registration while it waits; its state set twice; Completed once; a destroyed
// behaviour; a second scene load; a sequencer whose initialisation ends after the load; no delay; a
// sequenced behaviour without a sequencer.
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/Tests/MenuTestScripts.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Refresh/ChangeInterfaces.h"
#include "ScriptAPI/Core/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace SceneStartSequencerTests
{
using Brenvik::SceneStartSequencer;
using Brenvik::SequencerState;
using Events = std::vector<std::string>;

// The callbacks below capture nothing and receive only the sequencer, so what they record lives at
// namespace scope; SetUp empties both values, or one test's notifications would count in the next.
std::vector<SequencerState> s_Notified;
int s_Completed = 0;

// A test usually makes the sequencer first and its steps second, because a step made without a
// sequencer ends up with a null reference to it, and then raises the scene load, which starts the
// delay.
class SceneStartSequencerTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        s_Notified.clear();
        s_Completed = 0;
    }
    void TearDown() override
    {
        // The reference is dropped before the base fixture's own teardown runs.
        m_Sequencer = nullptr;
        MenuSceneFixture::TearDown();
    }
    // The object stays inactive until the delay and the listeners are set, so activation finds
    // both in place and the listener also records the earliest state change.
    void MakeSequencer(float startDelay = SceneStartSequencer::kDefaultStartDelay)
    {
        Ref<QuarnEngine::GameObject> go = Make("sequencer");
        go->SetActive(false);
        m_Sequencer = go->AddComponent<SceneStartSequencer>();
        m_Sequencer->startDelay = startDelay;
        m_Sequencer->AddChangeListener(
            Ostrevan::ChangeCallback::Bind(m_Sequencer.Get(), [](SceneStartSequencer* self, Ostrevan::IChangeSource*)
                                           { s_Notified.push_back(self->get_State()); }));
        AddCompletedCounter();
        go->SetActive(true);
        RunFrame();
    }
    // Each call adds one more callback, so after two calls a single completion counts twice.
    // Completed is emptied when it fires, so a test that expects a further count has to call this
    // again.
    void AddCompletedCounter()
    {
        m_Sequencer->add_Completed(
            System::Action<>::Bind(m_Sequencer.Get(), [](SceneStartSequencer*) { ++s_Completed; }));
    }
    // The frame run here lets the step register before it is returned. It also uses up 1/60 s of a
    // delay that is already running.
    Ref<RecordedStep> MakeStep(const char* name)
    {
        Ref<RecordedStep> step = Make(name)->AddComponent<RecordedStep>();
        RunFrame();
        return step;
    }
    // Swapping leaves the shared record empty, so each call returns only what was recorded since
    // the one before.
    static Events TakeEvents()
    {
        Events events;
        events.swap(RecordedStep::Events());
        return events;
    }
    // Frames until the state is no longer `state` (at most `limit`); the count.
    int FramesWhile(SequencerState state, int limit)
    {
        // The state is read before each frame, so the count is 0 when it already differs. A result
        // equal to `limit` can mean that the state never changed.
        int frames = 0;
        while (m_Sequencer->get_State() == state && frames < limit)
        {
            RunFrames(1);
            ++frames;
        }
        return frames;
    }

    Ref<SceneStartSequencer> m_Sequencer;
};

TEST_F(SceneStartSequencerTest, WithNothingRegisteredTheStateBecomesStartingAfterTheDelayAndNothingCompletes)
{
    MakeSequencer();
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::NotStarted);
    RaiseSceneLoaded();
    // 0.5 s at 60 frames a second is 30 frames; the limit of 60 keeps a delay that never ends from
    // hanging the test.
    EXPECT_EQ(FramesWhile(SequencerState::NotStarted, 60), 30) << "0.5 s of real time";
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Starting);
    // Another full second shows that Starting is a resting state here: with no behaviour to wait
    // for, neither Waiting nor Done follows.
    RunFrames(60);
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Starting);
    EXPECT_EQ(s_Completed, 0);
    EXPECT_EQ(s_Notified, std::vector<SequencerState>{SequencerState::Starting});
}

TEST_F(SceneStartSequencerTest, HeldBackBehavioursStartTogetherInOrderAfterTheDelayEvenAtTimeScaleZero)
{
    MakeSequencer();
    Ref<RecordedStep> a = MakeStep("a");
    Ref<RecordedStep> b = MakeStep("b");
    Ref<RecordedStep> c = MakeStep("c");
    EXPECT_EQ(m_Sequencer->pending->Count(), 3) << "held back";
    EXPECT_EQ(a->sequencer.Get(), m_Sequencer.Get());
    // Scaled time stands still from here on, so a delay counted in it would never end.
    QuarnEngine::Time::set_timeScale(0.0f);
    RaiseSceneLoaded();
    // 29 frames are about 0.483 s, one frame short of the delay, so nothing may have been
    // activated yet.
    RunFrames(29);
    EXPECT_TRUE(TakeEvents().empty());
    RunFrames(1);
    EXPECT_EQ(TakeEvents(), (Events{"a activated 1", "b activated 1", "c activated 1"})) << "in one frame";
    EXPECT_EQ(m_Sequencer->pending->Count(), 0);
    // Activation moves the steps from `pending` to `queue`, where they stay until they are found
    // finished.
    EXPECT_EQ(m_Sequencer->queue->Count(), 3);
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Waiting);
    EXPECT_EQ(s_Notified, (std::vector<SequencerState>{SequencerState::Starting, SequencerState::Waiting}));

    struct Step
    {
        const char* what;
        RecordedStep* released;
        int32_t queued;
        SequencerState state;
        int completed;
    };
    // The queue is a, b, c and only its front is awaited. Releasing c leaves all 3, releasing a
    // removes a alone (2 left), and releasing b removes b and then the already finished c (0
    // left), which brings Done.
    const Step steps[] = {
        {"the last finishes: the first is still awaited", c.Get(), 3, SequencerState::Waiting, 0},
        {"the first finishes: it and the finished last wait behind the second", a.Get(), 2, SequencerState::Waiting, 0},
        {"the second finishes: all done", b.Get(), 0, SequencerState::Done, 1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.released->released = true;
        RunFrames(3);
        EXPECT_EQ(m_Sequencer->queue->Count(), step.queued);
        EXPECT_EQ(m_Sequencer->get_State(), step.state);
        EXPECT_EQ(s_Completed, step.completed);
    }
}

TEST_F(SceneStartSequencerTest, ALateRegistrationIsActivatedAtOnceAndHoldsTheStateAtWaiting)
{
    MakeSequencer();
    Ref<RecordedStep> first = MakeStep("first");
    RaiseSceneLoaded();
    RunFrames(30);
    ASSERT_EQ(m_Sequencer->get_State(), SequencerState::Waiting);
    // Discards the activation of the first step, so that the next call shows the late one alone.
    TakeEvents();
    Ref<RecordedStep> late = MakeStep("late");
    EXPECT_EQ(TakeEvents(), Events{"late activated 1"}) << "at once";
    first->released = true;
    RunFrames(5);
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Waiting) << "the late one is still running";
    EXPECT_EQ(s_Completed, 0);
    late->released = true;
    RunFrames(5);
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Done);
    EXPECT_EQ(s_Completed, 1);

    // Done returns to Waiting for a newcomer, and back to Done without firing again.
    Ref<RecordedStep> another = MakeStep("another");
    // MakeStep has already run the frame in which the newcomer registered, so the state has
    // changed by now.
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Waiting);
    another->released = true;
    RunFrames(5);
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Done);
    EXPECT_EQ(s_Completed, 1) << "Completed was cleared when it fired";
}

TEST_F(SceneStartSequencerTest, SettingTheStateNotifiesOnlyChangesAndDoneFiresCompletedOnce)
{
    MakeSequencer();
    struct Step
    {
        SequencerState value;
        size_t notified;
        int completed;
    };
    // The sequencer is in NotStarted, so setting that again notifies nobody. The first Done
    // notifies and completes, its repetition does neither, and the last Done is a real change (3
    // notified) but finds Completed empty.
    const Step steps[] = {{SequencerState::NotStarted, 0, 0},
                          {SequencerState::Done, 1, 1},
                          {SequencerState::Done, 1, 1},
                          {SequencerState::Waiting, 2, 1},
                          {SequencerState::Done, 3, 1}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(static_cast<int>(step.value));
        m_Sequencer->set_State(step.value);
        EXPECT_EQ(s_Notified.size(), step.notified);
        EXPECT_EQ(s_Completed, step.completed);
    }
    // Two callbacks on top of the one already counted: 1 + 2 = 3 after the next Done.
    AddCompletedCounter();
    AddCompletedCounter();
    m_Sequencer->set_State(SequencerState::Waiting);
    m_Sequencer->set_State(SequencerState::Done);
    EXPECT_EQ(s_Completed, 3) << "each callback added again, once";
    EXPECT_TRUE(m_Sequencer->Completed.IsNull());
}

TEST_F(SceneStartSequencerTest, ADestroyedBehaviourCountsAsFinished)
{
    MakeSequencer();
    Ref<RecordedStep> doomed = MakeStep("doomed");
    Ref<RecordedStep> kept = MakeStep("kept");
    RaiseSceneLoaded();
    RunFrames(30);
    // The doomed step is at the front of the queue, so the finished one behind it cannot end the
    // wait yet.
    kept->released = true;
    RunFrames(5);
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Waiting);
    // With the front entry destroyed the wait passes over it and finds the other step finished, so
    // Done follows although the destroyed step was never released.
    QuarnEngine::Object::Destroy(doomed->get_gameObject());
    RunFrames(3);
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Done);
    EXPECT_EQ(s_Completed, 1);
}

TEST_F(SceneStartSequencerTest, ASecondSceneLoadStartsAgainWithoutLosingOrRepeatingABehaviour)
{
    MakeSequencer();
    Ref<RecordedStep> a = MakeStep("a");
    Ref<RecordedStep> b = MakeStep("b");
    RaiseSceneLoaded();
    RunFrames(30);
    ASSERT_EQ(m_Sequencer->queue->Count(), 2);
    // Both steps are active and still queued when the second load arrives.
    RaiseSceneLoaded();
    RunFrames(30);
    EXPECT_EQ(s_Notified, (std::vector<SequencerState>{SequencerState::Starting, SequencerState::Waiting,
                                                       SequencerState::Starting, SequencerState::Waiting}))
        << "the new processing starts over after its delay";
    a->released = true;
    RunFrames(5);
    // If the first processing still ran beside the second, both could react to this one finish and
    // remove an entry each.
    EXPECT_EQ(m_Sequencer->queue->Count(), 1) << "one processing removes one finished entry";
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Waiting);
    b->released = true;
    RunFrames(5);
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Done);
    EXPECT_EQ(s_Completed, 1);
    // Events are taken here for the first time, so the list covers both scene loads.
    EXPECT_EQ(TakeEvents(), (Events{"a activated 1", "b activated 1"})) << "nobody activated twice";
}

TEST_F(SceneStartSequencerTest, ASequencerInitialisedAfterItsScenesLoadStartsThen)
{
    {
        // MakeSequencer is not used because it runs a frame, while here the load has to be raised
        // with the batch still open. The inner braces close the batch before the first frame.
        Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
        Ref<QuarnEngine::GameObject> go = Make("sequencer");
        m_Sequencer = go->AddComponent<SceneStartSequencer>();
        RaiseSceneLoaded(); // while its initialisation waits in the open batch
        EXPECT_EQ(m_Sequencer->get_status(), Ostrevan::kStatusRunning);
    }
    RunFrame();
    Ref<RecordedStep> step = MakeStep("step");
    // Frames since the batch closed: 1 on its own, 1 in MakeStep and 30 here, 32 in all, which is
    // past the 30 of the default delay.
    RunFrames(30);
    EXPECT_EQ(TakeEvents(), Events{"step activated 1"});
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Waiting);
}

TEST_F(SceneStartSequencerTest, WithoutADelayHeldBackBehavioursStartInTheFrameOfTheLoad)
{
    MakeSequencer(0.0f);
    MakeStep("a");
    MakeStep("b");
    RaiseSceneLoaded();
    // No frame has run since the load was raised, so the activation must have happened inside that
    // call.
    EXPECT_EQ(TakeEvents(), (Events{"a activated 1", "b activated 1"})) << "during the event";
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Waiting);
}

TEST_F(SceneStartSequencerTest, ASequencedBehaviourWithoutASequencerLogsTheLookupAndFailsToRegister)
{
    // The counts below then cover only what this step logs.
    m_Log.Clear();
    Ref<RecordedStep> lost = MakeStep("lost");
    RunFrames(2);
    EXPECT_TRUE(lost->sequencer.IsNull());
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1) << "the lookup names what it did not find";
    EXPECT_EQ(CountOf(m_Log, LogType::Exception), 1) << "the registration through null";
    EXPECT_TRUE(TakeEvents().empty());
}
} // namespace SceneStartSequencerTests
} // namespace GameTests
