// Marker notifications while a timeline plays: what each frame's span fires into its output's receivers
// for forward play, starts past a marker, backward jumps, loops (whole cycles included), edit mode,
// manual evaluations and the end of a timeline that does not loop.
#include "Packages/Timeline/NotificationScheduler.h"
#include "Packages/Timeline/Tests/SequencePlayableFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Export/Tests/PlayableHandleCasts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TimelineTests
{
namespace
{
// The cycle length that the loop cases are worked out against: a wrap from 9.5 to 0.5 covers 0.5 +
// 0.5 = 1.0 s.
constexpr double kDuration = 10.0;

struct NotifyStep
{
    double time;
    bool looped;
    // The frame's delta time x speed; only a looped frame reads it.
    float covered;
    // A running total since the case began, not the count of this step; an unchanged number means
    // that the step fired nothing.
    int32_t firedSoFar;
};
struct NotifyCase
{
    const char* name;
    double markerTime;
    // None: a marker without options of its own, which fires retroactively.
    bool ownOptions;
    NotificationOptions options;
    bool playing;
    double startTime;
    std::vector<NotifyStep> steps;
};

class NotificationSchedulerTest : public SequencePlayableTest
{
protected:
    // The scheduler over the markers, its time started at `start`, a script output with a counter.
    Playables::Playable Schedule(const std::vector<Ref<QuarnEngine::ScriptableObject>>& markers, double start,
                                 Playables::DirectorWrapMode wrap = Playables::DirectorWrapMode::Loop,
                                 double duration = kDuration)
    {
        Ref<System::Array<QuarnEngine::ScriptableObject>> array =
            System::Array<QuarnEngine::ScriptableObject>::New(static_cast<int32_t>(markers.size()));
        for (size_t i = 0; i < markers.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = markers[i];
        Playables::Playable playable = NotificationBuilder::CreateNotificationsPlayable(m_Graph, array, duration, wrap);
        // The scheduler only finds receivers through an output, so the playable is made its source
        // and the counter is added to it before any frame runs.
        m_Output = Playables::ScriptPlayableOutput::Create(m_Graph, SCRIPT_STR("markers")).GetHandle();
        m_Output.SetSourcePlayable(playable.GetHandle());
        m_Counter = ScriptRuntime::New<NotificationCounter>();
        m_Output.AddNotificationReceiver(m_Counter);
        // The time has to be set before OnGraphStart, which takes it as the end of the previous
        // span. With a start of 5, the first frame's span then begins at 5 and does not cross a
        // marker at 2.
        playable.GetHandle().SetTime(start);
        Scheduler(playable)->OnGraphStart(playable);
        return playable;
    }
    static Ref<NotificationScheduler> Scheduler(const Playables::Playable& playable)
    {
        return ScriptRuntime::Cast<NotificationScheduler>(playable.GetHandle().GetScriptInstance().Get());
    }
    Ref<QuarnEngine::ScriptableObject> Marker(double time, bool ownOptions, NotificationOptions options)
    {
        Ref<QuarnEngine::ScriptableObject> marker;
        if (ownOptions)
        {
            Ref<OptionsNotificationMarker> made = Make<OptionsNotificationMarker>();
            made->m_Flags = options;
            marker = made;
        }
        else
            marker = Make<TestNotificationMarker>();
        // Both marker kinds get their time through the shared TrackMarker interface, whichever
        // branch made them.
        ScriptRuntime::As<QuarnEngine::Timeline::TrackMarker>(marker)->set_time(time);
        return marker;
    }
    // One frame at that time; delivered as the director's deferred step delivers.
    int32_t Step(const Playables::Playable& playable, double time, bool looped, float covered, bool manual = false)
    {
        playable.GetHandle().SetTime(time);
        Playables::PlayableFrameData frame = PlaybackFrame(looped, m_Output);
        frame.m_TimeStep = covered;
        // Bit 0 of the flags marks the frame as a manual evaluation.
        if (manual)
            frame.m_Flags |= 1;
        // PrepareFrame only queues what the span crossed; DeferredEvaluate delivers it to the
        // counter. Read between the two, the count would still be that of the previous step.
        Scheduler(playable)->PrepareFrame(playable, frame);
        GetDirectorManager().DeferredEvaluate();
        return m_Counter->notified;
    }

    Playables::PlayableOutputHandle m_Output{};
    Ref<NotificationCounter> m_Counter;
};
} // namespace

TEST_F(NotificationSchedulerTest, EachFramesSpanFiresWhatItCrossesAsTheOptionsSay)
{
    using O = NotificationOptions;
    // In "two and a half cycles" the first step stays at 9.5 and the second wraps to 5.0 having
    // covered 25.5 s: 0.5 to the end, 20 in two whole cycles, 5 into the last one. The marker at
    // 2.0 is missed by the first part, fires once in each whole cycle and once in the last part,
    // which makes 3. Reaching a marker's time exactly counts as crossing it, and staying there
    // does not fire it again.
    const NotifyCase cases[] = {
        {"playing from 0: once, in the frame reaching it", 2.0, false, O::None, true, 0.0,
         {{1.0, false, 0, 0}, {2.0, false, 0, 1}, {2.0, false, 0, 1}, {3.0, false, 0, 1}}},
        {"starting past it, retroactively", 2.0, false, O::None, true, 5.0, {{5.0, false, 0, 1}, {6.0, false, 0, 1}}},
        {"starting past it, not retroactively", 2.0, true, O::None, true, 5.0, {{5.0, false, 0, 0}, {6.0, false, 0, 0}}},
        {"a backward jump re-arms it", 2.0, true, O::None, true, 0.0,
         {{3.0, false, 0, 1}, {5.0, false, 0, 1}, {1.0, false, 0, 1}, {2.5, false, 0, 2}}},
        {"a backward jump leaves a fire-once marker fired", 2.0, true, O::FireOnce, true, 0.0,
         {{3.0, false, 0, 1}, {1.0, false, 0, 1}, {2.5, false, 0, 1}}},
        {"a loop fires the end of the cycle", 9.8, true, O::None, true, 9.0,
         {{9.5, false, 0, 0}, {0.5, true, 1.0f, 1}, {9.9, false, 0, 2}}},
        {"a loop fires the start of the next cycle", 0.2, true, O::None, true, 0.3,
         {{9.5, false, 0, 0}, {0.5, true, 1.0f, 1}}},
        {"a loop re-arms", 2.0, true, O::None, true, 0.0, {{3.0, false, 0, 1}, {9.5, false, 0, 1}, {0.5, true, 1.0f, 1},
                                                          {2.5, false, 0, 2}}},
        {"two and a half cycles: the whole cycle replayed twice", 2.0, true, O::None, true, 9.5,
         {{9.5, false, 0, 0}, {5.0, true, 25.5f, 3}}},
        {"outside play mode: not fired", 2.0, true, O::None, false, 0.0, {{3.0, false, 0, 0}}},
        {"outside play mode: fired in edit mode", 2.0, true, O::FireInEditMode, false, 0.0, {{3.0, false, 0, 1}}},
    };
    for (const NotifyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The mode is set before the scheduler is made and stepped, as markers without
        // FireInEditMode stay silent outside play mode.
        SetIsPlaying(c.playing);
        // Each case gets its own scheduler and counter, so its totals start at 0 and no fired
        // state carries over.
        const Playables::Playable playable = Schedule({Marker(c.markerTime, c.ownOptions, c.options)}, c.startTime);
        for (const NotifyStep& step : c.steps)
            EXPECT_EQ(Step(playable, step.time, step.looped, step.covered), step.firedSoFar) << "at " << step.time;
    }
}

TEST_F(NotificationSchedulerTest, ManualEvaluationsFireNothingAndAMarkerAtTheEndIsOneTickInside)
{
    SetIsPlaying(true);
    const Playables::Playable playable = Schedule({Marker(2.0, false, NotificationOptions::None),
                                                   Marker(kDuration, false, NotificationOptions::None)},
                                                  0.0);
    // The span from 0 to 3 crosses the marker at 2.0, so the 0 is due to the manual flag alone.
    EXPECT_EQ(Step(playable, 3.0, false, 0.0f, true), 0);
    Ref<NotificationScheduler> scheduler = Scheduler(playable);
    ASSERT_EQ(scheduler->EntryCount(), 2);
    // A marker at 10.0 is moved back by one tick, which keeps it inside the cycle and not on its
    // boundary.
    EXPECT_EQ(scheduler->EntryAt(1).time, TickTime::FromSeconds(kDuration).OneTickBefore().ToSeconds());
    EXPECT_TRUE(scheduler->EntryAt(1).get_prewarm()) << "a marker without options fires retroactively";
    EXPECT_FALSE(scheduler->EntryAt(1).get_triggerOnce());
}

TEST_F(NotificationSchedulerTest, TheEndOfATimelineThatDoesNotLoopFiresWhatTheLastFrameLeft)
{
    SetIsPlaying(true);
    const Playables::Playable playable =
        Schedule({Marker(8.0, true, NotificationOptions::None), Marker(9.5, true, NotificationOptions::FireOnce),
                  Marker(1.0, true, NotificationOptions::None)},
                 0.0, Playables::DirectorWrapMode::None);
    // The span from 0 to 7 fires the marker at 1.0 and leaves those at 8.0 and 9.5 for the end.
    EXPECT_EQ(Step(playable, 7.0, false, 0.0f), 1);
    ::Playable& engine = *ResolvePlayable(PlayableHandleCasts::AsEngine<::PlayableHandle>(playable.GetHandle()));
    // The first advance only clears the time the frame set.
    engine.AdvanceTime(0.0);
    // 7 + 5 = 12 runs past the duration of 10, and with no wrap mode that makes the playable done.
    engine.AdvanceTime(5.0);
    ASSERT_TRUE(playable.GetHandle().IsDone());
    // No frame is prepared after the end, so the pause has to fire what lies between 7 and 10: the
    // markers at 8.0 and 9.5 bring the count from 1 to 3.
    Scheduler(playable)->OnBehaviourPause(playable, PlaybackFrame(false, m_Output));
    GetDirectorManager().DeferredEvaluate();
    EXPECT_EQ(m_Counter->notified, 3) << "the two between the previous time and the end";
}
// Guards the whole-cycle count, which has no finite value when the covered time is divided by a
// length of 0.
TEST_F(NotificationSchedulerTest, ALoopingTimelineOfNoLengthReplaysNoWholeCycles)
{
    SetIsPlaying(true);
    const Playables::Playable playable =
        Schedule({Marker(0.0, true, NotificationOptions::None)}, 0.0, Playables::DirectorWrapMode::Loop, 0.0);
    // Such a playable reports a wrap every frame: the frame's span counts no cycles of 0 s.
    EXPECT_EQ(Step(playable, 0.0, true, 1.0f), 2) << "the end of the cycle, then its start again";
    // Each wrap re-arms the marker, so the second frame again adds two: 2 + 2 = 4.
    EXPECT_EQ(Step(playable, 0.0, true, 1.0f), 4);
}
} // namespace TimelineTests
