// Animation timelines in the level scene, stepped by the simulation stepper (0.02 s a step): what each
// state entry does to them, the reversing timeline that a run does not let stop, the sounds of the two
// directions, the binding walk that leaves nested timelines to themselves, and the groups: cycle lengths,
// the end of a cycle by mode, an empty group, and a switched group switched off in each mode.
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Timelines/Tests/TimelineSceneFixture.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/AudioToolkit/AudioObject.h"
#include "Runtime/Input/TimeManager.h"
#include "StandIns/ScriptRuntime/GarbageCollector.h"
#include "StandIns/ScriptRuntime/Heap.h"

#include <string>
#include <vector>

using Brenvik::LevelState;

namespace GameTests
{
using Brenvik::AnimationTimeline;
using Brenvik::AnimationTimelineGroup;
using Brenvik::SwitchedTimelineGroup;
namespace Mode = Brenvik::TimelineGroupMode;

namespace
{
constexpr float kStep = SimulationSceneFixture::kFixedStep;
// Times are sums of float steps, so they are compared within this margin, which is far below one
// step.
constexpr float kNear = 1e-4f;
using TimelineTest = TimelineSceneFixture;

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}
} // namespace

// Brings a timeline to 0.5 in a run, enters one state and looks at it twice: right after the
// entry, and after five more steps.
TEST_F(TimelineTest, AStateEntryRewindsStartsOrFreezesTheTimeline)
{
    struct Case
    {
        Brenvik::LevelState state;
        bool startsRunning;
        float time;    // right after the entry
        bool running;  // right after the entry
        bool advances; // in the steps after it
    };
    // The two running states rewind and then follow startsRunning, and the two building states
    // rewind and stop. The last three leave time and flag alone, so the timeline still counts as
    // running although no step moves it.
    const Case cases[] = {
        {LevelState::kSimulation, true, 0.0f, true, true}, {LevelState::kSimulation, false, 0.0f, false, false},
        {LevelState::kSecondary, true, 0.0f, true, true},  {LevelState::kSecondary, false, 0.0f, false, false},
        {LevelState::kBuilding, true, 0.0f, false, false}, {LevelState::kAltBuilding, true, 0.0f, false, false},
        {LevelState::kPaused, true, 0.5f, true, false},    {LevelState::kFinished, true, 0.5f, true, false},
        {LevelState::kStopped, true, 0.5f, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "state " << c.state << (c.startsRunning ? ", starts running" : ""));
        BuildSwitchScene();
        const Timed timed = MakeTimeline(1.0f, c.startsRunning);
        Enter(LevelState::kSimulation);
        // Needed for the cases that do not start running; without it they would stay at 0 and the
        // check for 0.5 would fail.
        timed.timeline->PlayForward();
        Steps(25);
        ASSERT_NEAR(timed.timeline->time, 0.5f, kNear);
        // Drops the times heard on the way to 0.5, so that only what the entry itself tells is
        // left.
        timed.probe->times.clear();
        Enter(c.state);
        EXPECT_NEAR(timed.timeline->time, c.time, kNear);
        EXPECT_EQ(timed.timeline->isRunning, c.running);
        // The table holds exact literals, so comparing with 0 is a plain choice between the
        // rewinding cases and the others.
        if (c.time == 0.0f)
            EXPECT_EQ(timed.probe->times, std::vector<float>{0.0f}) << "the targets are told time 0";
        else
            EXPECT_TRUE(timed.probe->times.empty());
        // The paused case stays at 0.5 here, while a rewound running one comes to 5 * 0.02 = 0.1.
        Steps(5);
        EXPECT_NEAR(timed.timeline->time, c.time + (c.advances ? 5 * kStep : 0.0f), kNear);
        // Each case builds a scene of its own, so this one has to go before the next is built.
        TearDownScene();
    }
}

// Goes forward to 0.2, turns back and calls Stop at 0.2 and again at 0.1, where both calls are
// ignored; the second part repeats the call after a pause, where it takes effect.
TEST_F(TimelineTest, AReversingTimelineIgnoresStopDuringARunUntilItReachesZero)
{
    BuildSwitchScene();
    const Timed timed = MakeTimeline();
    Enter(LevelState::kSimulation);
    Steps(10);
    timed.timeline->PlayBackward();
    timed.timeline->Stop();
    EXPECT_TRUE(timed.timeline->isRunning) << "not during a run, above 0";
    Steps(5);
    EXPECT_NEAR(timed.timeline->time, 0.1f, kNear);
    timed.timeline->Stop();
    // Five steps cover the remaining 0.1; the sixth uses up any rounding rest, and the exact 0
    // expected next shows that the time does not go below it.
    Steps(6);
    EXPECT_EQ(timed.timeline->time, 0.0f);
    EXPECT_FALSE(timed.timeline->isRunning) << "stopped by itself at 0";
    EXPECT_FALSE(timed.timeline->isReversed);

    timed.timeline->PlayForward();
    Steps(10);
    timed.timeline->PlayBackward();
    // Pausing ends the run while the timeline is still reversing and above 0, so the run is the
    // one condition that differs from the first Stop.
    m_Scene.broadcaster->Pause();
    timed.timeline->Stop();
    EXPECT_FALSE(timed.timeline->isRunning) << "outside a run it stops";
}

TEST_F(TimelineTest, ATimelineAdvancesByTheLengthOfTheStepBeingMade)
{
    // A step's length is what the fixed step is after the before-step event (the physics takes the same);
    // outside a step, and in the steps after one that threw, a timeline reads the fixed step itself.
    BuildSwitchScene();
    const Timed timed = MakeTimeline();
    Enter(LevelState::kSimulation);
    TimeManager* time = m_Time;
    // Changes the fixed step from inside the step, after the stepper has begun it; a length read
    // before the event would give 0.02 instead of 0.05.
    Ref<System::Action<>> lengthen = System::Action<>::FromLambda([time] { time->SetFixedDeltaTime(0.05f); });
    Brenvik::GameEvent::op_Addition(m_Stepper->beforeStep, lengthen);
    float before = timed.timeline->time;
    m_Stepper->Step();
    EXPECT_NEAR(timed.timeline->time - before, 0.05f, kNear);
    Brenvik::GameEvent::op_Subtraction(m_Stepper->beforeStep, lengthen);

    // Breaks a step off halfway. If the stepper kept the length of that step, the two checks of
    // 0.04 below would see the old value.
    Ref<System::Action<>> thrower = System::Action<>::FromLambda([] { ScriptRuntime::ThrowInvalidOperation("no"); });
    Brenvik::GameEvent::op_Addition(m_Stepper->afterStepPhase1, thrower);
    EXPECT_ANY_THROW(m_Stepper->Step());
    Brenvik::GameEvent::op_Subtraction(m_Stepper->afterStepPhase1, thrower);

    m_Time->SetFixedDeltaTime(0.04f);
    // Read again here, so it does not matter whether the broken step still moved the timeline.
    before = timed.timeline->time;
    // A direct call, with no step of the stepper under way.
    timed.timeline->Step();
    EXPECT_NEAR(timed.timeline->time - before, 0.04f, kNear);
    m_Stepper->Step();
    // Measured from the same start as the direct call, so the two steps of 0.04 add up.
    EXPECT_NEAR(timed.timeline->time - before, 0.08f, kNear);
    m_Time->SetFixedDeltaTime(kStep);
    TearDownScene();
}

TEST_F(TimelineTest, AListenerThatUnsubscribesItselfAtASafePointRunsToItsEnd)
{
    // The handler leaves the timeline's callbacks and reaches a safe point while it is told the time:
    // its delegate and closure live until the call is over, and it is not told again.
    static Ref<Brenvik::TimeChanged> s_Handler;
    // These are static so that the handler can reach them without capturing them: it has to drop
    // the last outside reference to itself. They outlive the test, so the list is cleared first
    // and the timeline reference is emptied at the end.
    static Ref<AnimationTimeline> s_Timeline;
    static std::vector<float> s_Heard;
    BuildSwitchScene();
    s_Timeline = Make("bare timeline")->AddComponent<AnimationTimeline>(); // its handler the only one
    s_Heard.clear();
    // A vector keeps its value in memory of its own, so reading it after the collection shows
    // whether the closure is still alive.
    const std::vector<float> closure = {-1.0f};
    s_Handler = Brenvik::TimeChanged::FromLambda([closure](float time) {
        s_Timeline->remove_TimeChanged(s_Handler);
        s_Handler = Ref<Brenvik::TimeChanged>();
        // With the subscription and the static reference gone, only the running call keeps the
        // delegate; the collection and the drain would release it here if that call did not hold
        // it.
        ScriptRuntime::CollectGarbage();
        ScriptRuntime::DrainDeferredReleases();
        s_Heard.push_back(time);
        s_Heard.push_back(closure[0]);
    });
    s_Timeline->add_TimeChanged(s_Handler);
    s_Timeline->AddTime(0.25f);
    s_Timeline->AddTime(0.25f);
    // One pair only: the second AddTime still moves the time to 0.5 but finds no handler.
    EXPECT_EQ(s_Heard, (std::vector<float>{0.25f, -1.0f}));
    EXPECT_NEAR(s_Timeline->time, 0.5f, kNear);
    s_Timeline = Ref<AnimationTimeline>();
    TearDownScene();
}

TEST_F(TimelineTest, TimelinesStepInTheOrderTheySubscribedAroundTheStepEventsOtherCallbacks)
{
    // Those that subscribe one after another step in one callback of the event; a callback subscribed
    // between two keeps its place, before or after a destroyed one leaves.
    BuildSwitchScene();
    std::vector<std::string> order;
    // The name is captured as a pointer, which is fine for the string literals passed below; order
    // is captured by reference and must outlive the handlers' calls.
    auto Heard = [&order](const char* name) {
        return Brenvik::TimeChanged::FromLambda([&order, name](float) { order.push_back(name); });
    };
    // Taken before any of the test's timelines exists, as the base for the count at the end.
    const int32_t subscribed = m_Stepper->afterStepPhase5->callbacks->Count();
    const Timed first = MakeTimeline();
    const Timed second = MakeTimeline();
    Ref<System::Action<>> between = System::Action<>::FromLambda([&order] { order.push_back("callback"); });
    Brenvik::GameEvent::op_Addition(m_Stepper->afterStepPhase5, between);
    const Timed third = MakeTimeline();
    first.timeline->add_TimeChanged(Heard("first"));
    second.timeline->add_TimeChanged(Heard("second"));
    third.timeline->add_TimeChanged(Heard("third"));
    Enter(LevelState::kSimulation);
    struct Case
    {
        const char* gone; // destroyed before the step
        std::vector<std::string> order;
    };
    // The cases build on each other: each one destroys a further timeline, so by the last row all
    // three are gone and only the plain callback is heard.
    const Case cases[] = {
        {nullptr, {"first", "second", "callback", "third"}},
        {"second", {"first", "callback", "third"}},
        {"first", {"callback", "third"}},
        {"third", {"callback"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gone ? c.gone : "none");
        if (c.gone)
        {
            const Timed& gone = std::string(c.gone) == "first" ? first : std::string(c.gone) == "second" ? second : third;
            // Destroyed at once and not at the end of a frame, so the timeline has left the event
            // before the step that follows.
            QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(gone.timeline->get_gameObject().Get()), false);
        }
        // Also drops the time 0 that entering the run told the handlers.
        order.clear();
        m_Stepper->Step();
        EXPECT_EQ(order, c.order);
    }
    // The one left over is the plain callback, which is removed next.
    EXPECT_EQ(m_Stepper->afterStepPhase5->callbacks->Count(), subscribed + 1) << "the timelines left the event";
    Brenvik::GameEvent::op_Subtraction(m_Stepper->afterStepPhase5, between);
    // The handlers write to order, a local of this test, so the scene ends while it still exists.
    TearDownScene();
}

TEST_F(TimelineTest, ATimelineDestroyedByAHandlerDuringAStepLeavesThePassAsTheEventsRaiseWould)
{
    // The first timeline's handler destroys one of the three at once: one after it no longer steps in
    // this pass; the handler's own timeline leaving makes the pass skip the one after it, as the step
    // event skips the callback after one that removes itself; nothing is left behind for the next step.
    struct Case
    {
        int32_t gone; // the timeline the first one's handler destroys
        std::vector<std::string> order;
        std::vector<std::string> next; // at the step after
    };
    // In the last row timeline 0 destroys itself, so 1 moves into its place and the pass goes on
    // with 2; at the next step 1 is heard again. In the first two rows the destroyed timeline is
    // simply missing from both steps.
    const Case cases[] = {
        {1, {"0", "2"}, {"0", "2"}},
        {2, {"0", "1"}, {"0", "1"}},
        {0, {"0", "2"}, {"1", "2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gone);
        BuildSwitchScene();
        std::vector<Timed> timed = {MakeTimeline(), MakeTimeline(), MakeTimeline()};
        std::vector<std::string> order;
        bool armed = false; // at the step, not at the run's start (which tells them time 0)
        // Each handler's closure takes its own copy of this reference, though only the first
        // handler uses it.
        Ref<QuarnEngine::GameObject> victim = timed[static_cast<size_t>(c.gone)].timeline->get_gameObject();
        for (size_t i = 0; i < timed.size(); ++i)
        {
            const std::string name = std::to_string(i);
            timed[i].timeline->add_TimeChanged(
                Brenvik::TimeChanged::FromLambda([&order, &armed, victim, name, i](float) {
                    order.push_back(name);
                    if (i == 0 && armed)
                    {
                        // Disarmed before the destruction, so that the handler destroys only once
                        // even if it is called again.
                        armed = false;
                        QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(victim.Get()), false);
                    }
                }));
        }
        // Leaves the references in the closures as the only ones this test adds to the object.
        victim = Ref<QuarnEngine::GameObject>();
        Enter(LevelState::kSimulation);
        order.clear();
        // Set after the state entry, whose time 0 would otherwise set off the destruction before
        // the step.
        armed = true;
        m_Stepper->Step();
        EXPECT_EQ(order, c.order);
        order.clear();
        m_Stepper->Step();
        EXPECT_EQ(order, c.next);
        TearDownScene();
    }
}

// Sets up four timelines in different states and lets the group's check act on all of them in a
// single step.
TEST_F(TimelineTest, AGroupStopsTheRunningAndTheSoundingTimelinesAmongStoppedOnes)
{
    // Once a cycle is over the group stops all of them at every step: the stopped silent ones between
    // the others change nothing, a stopped one whose sound still plays has it stopped.
    BuildSwitchScene();
    const Timed first = MakeTimeline(0.1f, false);
    const Timed running = MakeTimeline(1.0f, false);
    const Timed sounding = MakeTimeline(1.0f, false);
    const Timed last = MakeTimeline(1.0f, false);
    sounding.timeline->forwardSoundId = Text("door_open");
    Ref<AnimationTimelineGroup> group = MakeGroup<AnimationTimelineGroup>(Mode::kOnce, {first, running, sounding, last});
    // The group compares the time of its first timeline with this length. That timeline never runs
    // and stays at 0, which already counts as over.
    group->cycleLength = 0.0f; // over at every step
    Enter(LevelState::kSimulation);
    sounding.timeline->PlayForward();
    // Clearing the flag by hand, without Stop, gives the state the test needs: not running, but
    // with the sound started by PlayForward still playing.
    sounding.timeline->isRunning = false;
    running.timeline->Run();
    last.timeline->Run();
    // Without this check the last expectation would also hold if the sound had never started.
    ASSERT_TRUE(OstrevanAudio::AudioController::IsEntryPlaying(Text("door_open")));
    Steps(1);
    for (const Timed& t : {first, running, sounding, last})
        EXPECT_FALSE(t.timeline->isRunning);
    EXPECT_NEAR(running.timeline->time, kStep, kNear) << "stepped once before the group's check";
    EXPECT_NEAR(last.timeline->time, kStep, kNear);
    // Its flag was off before the step, so the time never moved even though the group still had to
    // act on its sound.
    EXPECT_EQ(sounding.timeline->time, 0.0f);
    EXPECT_FALSE(OstrevanAudio::AudioController::IsEntryPlaying(Text("door_open")));
}

TEST_F(TimelineTest, AListenerThatUnsubscribesItselfAtASafePointDuringAStepRunsToItsEnd)
{
    // As above, told by the stepper's step: the step's timelines borrow their handlers too.
    static Ref<Brenvik::TimeChanged> s_Handler;
    static std::vector<float> s_Heard;
    BuildSwitchScene();
    const Timed timed = MakeTimeline();
    // Steps after the timeline whose handler leaves, and so shows that the pass goes on past it.
    const Timed next = MakeTimeline();
    Enter(LevelState::kSimulation);
    s_Heard.clear();
    const std::vector<float> closure = {-1.0f};
    // The closure takes a copy of this reference; the local one is dropped below, so the closure
    // owns its own.
    Ref<AnimationTimeline> timeline = timed.timeline;
    s_Handler = Brenvik::TimeChanged::FromLambda([closure, timeline](float time) {
        timeline->remove_TimeChanged(s_Handler);
        s_Handler = Ref<Brenvik::TimeChanged>();
        ScriptRuntime::CollectGarbage();
        ScriptRuntime::DrainDeferredReleases();
        s_Heard.push_back(time);
        s_Heard.push_back(closure[0]);
    });
    timeline = Ref<AnimationTimeline>();
    timed.timeline->add_TimeChanged(s_Handler);
    m_Stepper->Step();
    m_Stepper->Step();
    // Compared exactly: the time heard is one step added to 0, which needs no rounding, and the
    // second step adds nothing to the list.
    EXPECT_EQ(s_Heard, (std::vector<float>{kStep, -1.0f}));
    EXPECT_NEAR(timed.timeline->time, 2 * kStep, kNear);
    EXPECT_NEAR(next.timeline->time, 2 * kStep, kNear) << "the next timeline of the step";
    TearDownScene();
}

TEST_F(TimelineTest, EachDirectionPlaysItsSoundAndStopEndsBoth)
{
    BuildSwitchScene();
    const Timed timed = MakeTimeline(1.0f, false);
    timed.timeline->forwardSoundId = Text("door_open");
    timed.timeline->backwardSoundId = Text("door_close");
    Enter(LevelState::kSimulation);
    // At time 0 going back does nothing: the timeline does not start and the backward sound is not
    // played.
    timed.timeline->PlayBackward();
    EXPECT_FALSE(timed.timeline->isRunning) << "nothing to go back from at 0";
    EXPECT_EQ(Played("door_close"), 0);

    timed.timeline->PlayForward();
    Steps(5);
    timed.timeline->PlayBackward();
    EXPECT_EQ(Played("door_open"), 1);
    EXPECT_EQ(Played("door_close"), 1);
    EXPECT_TRUE(OstrevanAudio::AudioController::IsEntryPlaying(Text("door_open"))) << "not stopped by going back";
    // One step more than the 0.1 gone forward needs, as a reserve for rounding.
    Steps(6);
    EXPECT_FALSE(timed.timeline->isRunning);
    EXPECT_FALSE(OstrevanAudio::AudioController::IsEntryPlaying(Text("door_open"))) << "reaching 0 stops both";
    EXPECT_FALSE(OstrevanAudio::AudioController::IsEntryPlaying(Text("door_close")));

    timed.timeline->PlayForward();
    EXPECT_EQ(Played("door_open"), 2);
    // Stops the sound behind the timeline's back; the timeline keeps running and still refers to
    // the sound.
    timed.timeline->forwardSound->Get()->Stop(); // as if it had ended by itself
    // Counted after the stop above, so that only a further stop made by the timeline would raise
    // it.
    const int32_t stops = OstrevanAudio::AudioController::get_StoppedItems()->Count();
    Steps(1); // its object is gone at the end of the frame
    timed.timeline->Stop();
    EXPECT_FALSE(timed.timeline->forwardSound->Get());
    EXPECT_EQ(OstrevanAudio::AudioController::get_StoppedItems()->Count(), stops) << "nothing left to stop";
}

// Builds a tree with one timeline at the root and a second one on a branch, and checks for each
// probe which of the two it was bound to.
TEST_F(TimelineTest, TargetsBindToTheNearestTimelineAbove)
{
    BuildSwitchScene();
    Ref<QuarnEngine::GameObject> root = ScriptRuntime::New<QuarnEngine::GameObject>(Text("Door"));
    m_Scene.roots.push_back(root);
    // Kept inactive while the tree grows, so that the components wake only when all timelines and
    // targets are in place.
    root->SetActive(false);
    Ref<AnimationTimeline> outer = root->AddComponent<AnimationTimeline>();
    // An empty parent stands for the root.
    auto child = [&root](Ref<QuarnEngine::GameObject> parent, const char* name) {
        Ref<QuarnEngine::GameObject> made = ScriptRuntime::New<QuarnEngine::GameObject>(Text(name));
        made->get_transform()->SetParent(parent ? parent->get_transform() : root->get_transform(), false);
        return made;
    };
    const Ref<TimelineProbe> own = root->AddComponent<TimelineProbe>();
    Ref<QuarnEngine::GameObject> panel = child({}, "Panel");
    const Ref<TimelineProbe> onPanel = panel->AddComponent<TimelineProbe>();
    // Two levels below the root with no timeline between, so the walk has to go deeper than the
    // direct children.
    const Ref<TimelineProbe> deep = child(panel, "Hinge")->AddComponent<TimelineProbe>();
    Ref<QuarnEngine::GameObject> arm = child({}, "Arm");
    // On the same object as the probe after it: that probe belongs to this timeline and not to the
    // outer one.
    Ref<AnimationTimeline> inner = arm->AddComponent<AnimationTimeline>();
    const Ref<TimelineProbe> onArm = arm->AddComponent<TimelineProbe>();
    const Ref<TimelineProbe> underArm = child(arm, "Hand")->AddComponent<TimelineProbe>();
    root->SetActive(true);
    Steps(3);
    for (const Ref<TimelineProbe>& probe : {own, onPanel, deep})
    {
        ASSERT_TRUE(probe->bound);
        // A count of 1 also rules out binding twice to the same timeline.
        ASSERT_EQ(probe->bound->Count(), 1);
        EXPECT_TRUE((*probe->bound)[0].Get() == outer.Get());
    }
    for (const Ref<TimelineProbe>& probe : {onArm, underArm})
    {
        ASSERT_TRUE(probe->bound);
        ASSERT_EQ(probe->bound->Count(), 1) << "the nested timeline's alone";
        EXPECT_TRUE((*probe->bound)[0].Get() == inner.Get());
    }
}

TEST_F(TimelineTest, AGroupsCycleIsItsLongestDurationAndItsEndActsByMode)
{
    struct Case
    {
        int32_t mode;
        bool running; // after the end of the cycle
        float time;
    };
    // Fifty steps of 0.02 s sum to just below 1 in floats: the cycle ends at the step after.
    const Case cases[] = {{Mode::kLoop, false, 0.0f},            {Mode::kOnce, false, 1.02f},
                          {Mode::kResetWhenOff, false, 1.02f},   {Mode::kStopWhenOff, false, 1.02f},
                          {Mode::kReverseWhenOff, false, 1.02f}, {7, true, 1.2f}};
    // At the end of the cycle loop mode stops and rewinds to 0, since this group has no switch to
    // start it again. The other named modes stop where the time is, at 51 * 0.02 = 1.02. Mode 7
    // matches none of them, so nothing is stopped and 60 steps give 1.2.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        BuildSwitchScene();
        const Timed longer = MakeTimeline(1.0f);
        const Timed shorter = MakeTimeline(0.5f);
        // The longer timeline is passed twice on purpose, for the count checked next.
        Ref<AnimationTimelineGroup> group = MakeGroup<AnimationTimelineGroup>(c.mode, {longer, shorter, longer});
        EXPECT_EQ(group->timelines->Count(), 2) << "registered once each";
        // The larger of 1.0 and 0.5, whatever the order of the timelines.
        EXPECT_EQ(group->cycleLength, 1.0f);
        Enter(LevelState::kSimulation);
        Steps(60);
        EXPECT_EQ(longer.timeline->isRunning, c.running);
        EXPECT_EQ(shorter.timeline->isRunning, c.running) << "the first timeline's time ends the cycle of all";
        EXPECT_NEAR(longer.timeline->time, c.time, kNear);
        TearDownScene();
    }
}

TEST_F(TimelineTest, AnEmptyGroupNeverEndsAndOneWithoutDurationsEndsAtEveryStep)
{
    BuildSwitchScene();
    Ref<AnimationTimelineGroup> empty = MakeGroup<AnimationTimelineGroup>(Mode::kLoop, {});
    const Timed timed = MakeTimeline(-1.0f); // no duration provider
    Ref<AnimationTimelineGroup> group = MakeGroup<AnimationTimelineGroup>(Mode::kOnce, {timed});
    // With no first timeline to read, the group reports -1 as its time.
    EXPECT_EQ(empty->CurrentTime(), -1.0f);
    EXPECT_EQ(group->cycleLength, 0.0f);
    Enter(LevelState::kSimulation);
    Steps(5);
    // Without a duration the cycle length is 0, so the time of 0.02 after one step is already past
    // the end; the other four steps change nothing.
    EXPECT_NEAR(timed.timeline->time, kStep, kNear) << "stopped after its first step";
    EXPECT_FALSE(timed.timeline->isRunning);
    // Goes on from where the timeline stopped, not from 0, so one more step brings it to 0.04
    // before it is stopped again.
    timed.timeline->PlayForward();
    Steps(1);
    EXPECT_NEAR(timed.timeline->time, 2 * kStep, kNear);
    EXPECT_FALSE(timed.timeline->isRunning);
    EXPECT_EQ(empty->CurrentTime(), -1.0f);

    group->cycleLength = -1.0f; // the check switched off
    timed.timeline->PlayForward();
    Steps(3);
    EXPECT_TRUE(timed.timeline->isRunning);
}

TEST_F(TimelineTest, TheCycleLengthIsComputedAgainOnlyWhenTheLevelLeavesEditing)
{
    BuildSwitchScene();
    const Timed timed = MakeTimeline(1.0f);
    Ref<AnimationTimelineGroup> group = MakeGroup<AnimationTimelineGroup>(Mode::kOnce, {timed});
    // Changed after the group has worked out its length of 1, so the checks below tell an old
    // length from a newly computed one.
    timed.probe->duration = 3.0f;
    Enter(LevelState::kSimulation);
    // Coming back from a run keeps the length of 1, and so does the entry to kStopped; the entry
    // to kBuilding from kStopped is the one that takes up the 3.
    Enter(LevelState::kBuilding);
    EXPECT_EQ(group->cycleLength, 1.0f);
    Enter(LevelState::kStopped);
    EXPECT_EQ(group->cycleLength, 1.0f);
    Enter(LevelState::kBuilding);
    EXPECT_EQ(group->cycleLength, 3.0f);
}

TEST_F(TimelineTest, ASwitchedGroupPlaysWhenOnAndWhenOffActsByMode)
{
    struct Case
    {
        int32_t mode;
        bool running; // right after the switch-off
        bool reversed;
        float timeThen; // five steps later
    };
    // Ten steps on give 0.2 at the switch-off. Loop and once let the timeline run on to 0.3, reset
    // rewinds it to 0, stop holds it at 0.2, and reverse brings it back to 0.1.
    const Case cases[] = {{Mode::kLoop, true, false, 0.3f},          {Mode::kOnce, true, false, 0.3f},
                          {Mode::kResetWhenOff, false, false, 0.0f}, {Mode::kStopWhenOff, false, false, 0.2f},
                          {Mode::kReverseWhenOff, true, true, 0.1f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        BuildSwitchScene();
        // Two seconds are far beyond the 15 steps made here, so the end of the cycle cannot
        // interfere with what the switch does.
        const Timed timed = MakeTimeline(2.0f, false);
        Ref<SwitchedTimelineGroup> group = MakeGroup<SwitchedTimelineGroup>(c.mode, {timed});
        ASSERT_TRUE(group->switchState.GetObject() == m_Switch.Get()) << "found on its object";
        Enter(LevelState::kSimulation);
        EXPECT_FALSE(timed.timeline->isRunning);
        m_Switch->SetOn(true);
        EXPECT_TRUE(timed.timeline->isRunning);
        Steps(10);
        m_Switch->SetOn(false);
        EXPECT_EQ(timed.timeline->isRunning, c.running);
        EXPECT_EQ(timed.timeline->isReversed, c.reversed);
        Steps(5);
        EXPECT_NEAR(timed.timeline->time, c.timeThen, kNear);
        TearDownScene();
    }
}

TEST_F(TimelineTest, ASwitchedGroupInLoopModeStartsAgainAtTheCyclesEndWhileOn)
{
    BuildSwitchScene();
    const Timed timed = MakeTimeline(0.2f, false);
    Ref<SwitchedTimelineGroup> group = MakeGroup<SwitchedTimelineGroup>(Mode::kLoop, {timed});
    Enter(LevelState::kSimulation);
    m_Switch->SetOn(true);
    // Drops the times told by the state entry and the switch-on, which would otherwise be counted
    // as rewinds.
    timed.probe->times.clear();
    Steps(25);
    int32_t rewinds = 0;
    // A rewind tells the targets exactly 0, and a step forward tells a time above it, so the zeros
    // count the rewinds.
    for (float time : timed.probe->times)
        rewinds += time == 0.0f ? 1 : 0;
    EXPECT_EQ(rewinds, 2) << "every tenth step";
    EXPECT_TRUE(timed.timeline->isRunning);
    EXPECT_LT(timed.timeline->time, 0.2f);
    // About five steps into the third cycle; the 15 steps that follow are enough to reach its end.
    m_Switch->SetOn(false);
    Steps(15);
    EXPECT_FALSE(timed.timeline->isRunning) << "off: the cycle's end rewinds it stopped";
    EXPECT_EQ(timed.timeline->time, 0.0f);
}
} // namespace GameTests
