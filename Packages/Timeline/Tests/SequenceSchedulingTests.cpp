// Clip scheduling on a timeline's root playable: which clips a frame enables, evaluates (time and mixer
// weight) and disables, across jumps, loops and backward seeks; the scheduled items' intervals, weights
// and clip-in.
#include "Packages/Timeline/GenericPlayableTrack.h"
#include "Packages/Timeline/Tests/SequencePlayableFixture.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "StandIns/ScriptRuntime/LabelAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace TimelineTests
{
namespace
{
// The steps of one case run in order on the same root, so each expectation also depends on the
// frames before it.
struct Step
{
    double time;
    bool looped;
    // What the clip's playable shows after the frame.
    bool playing;
    // Once the clip is disabled this is the time left by its last evaluation, or 0 if it was never
    // evaluated.
    double clipTime;
    float weight;
};
struct SchedulingCase
{
    const char* name;
    double start;
    double length;
    // Added to the time since the clip's start: at 9 s a clip that starts at 0 with a clip-in of 3
    // shows 12.
    double clipIn;
    std::vector<Step> steps;
};
} // namespace

TEST_F(SequencePlayableTest, FramesEnableEvaluateAndDisableClipsAsTimeMovesJumpsAndLoops)
{
    // A skipped clip [1, 2) is evaluated at its end, so it stops at 2 - 1 = 1. Before a wrap, the
    // clip from 8 to 10 is evaluated at min(10, 10), which leaves 2. A backward seek to 1 lies
    // before the start at 2, so the clip time stays at 1 instead of going negative. In the last
    // case 0.4e-12 s is less than half a tick, so both ends round to the same tick and the
    // interval is empty.
    const SchedulingCase cases[] = {
        {"jumped over in one frame: never evaluated", 1.0, 1.0, 0.0,
         {{0.5, false, false, 0.0, 0.0f}, {3.0, false, false, 0.0, 0.0f}}},
        {"skipped past: evaluated once at its end, then disabled", 1.0, 1.0, 0.0,
         {{1.5, false, true, 0.5, 1.0f}, {3.0, false, false, 1.0, 0.0f}}},
        {"active before a wrap only: evaluated at min(end, duration), then disabled", 8.0, 2.0, 0.0,
         {{9.0, false, true, 1.0, 1.0f}, {0.5, true, false, 2.0, 0.0f}}},
        {"active across a wrap: back to its clip-in, then evaluated", 0.0, 10.0, 3.0,
         {{9.0, false, true, 12.0, 1.0f}, {0.5, true, true, 3.5, 1.0f}}},
        {"backward seek to before its start: evaluated at the new time, then disabled", 2.0, 2.0, 0.0,
         {{3.0, false, true, 1.0, 1.0f}, {1.0, false, false, 1.0, 0.0f}, {3.5, false, true, 1.5, 1.0f}}},
        {"start and end round to one tick: never found", 1.0, 0.4e-12, 0.0, {{1.0, false, false, 0.0, 0.0f}}},
    };
    for (const SchedulingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own timeline, so no active clip or playable time carries over from
        // the case before.
        Ref<SequenceAsset> timeline = MakeTimeline();
        Ref<GenericPlayableTrack> track = AddTrack<GenericPlayableTrack>(timeline);
        Ref<TrackClip> clip = AddPlayingClip(track, c.start, c.length);
        clip->set_sourceOffset(c.clipIn);
        // The default duration of 10 s matters to the wrap cases, whose clips end exactly there.
        Compile({track});
        Playables::Playable mixer = Root()->PlayableOf(track);
        ASSERT_TRUE(mixer.GetHandle().IsValid());
        // The track has a single clip, so the mixer's input 0 is that clip's playable and input
        // weight 0 is its weight.
        const Playables::PlayableHandle source = mixer.GetHandle().GetInput(0);
        ASSERT_TRUE(source.IsValid());
        for (const Step& step : c.steps)
        {
            Frame(step.time, step.looped);
            SCOPED_TRACE("frame at " + std::to_string(step.time));
            EXPECT_EQ(source.GetPlayState() == Playables::PlayState::Playing, step.playing);
            EXPECT_DOUBLE_EQ(source.GetTime(), step.clipTime);
            EXPECT_FLOAT_EQ(mixer.GetHandle().GetInputWeightFromIndex(0), step.weight);
        }
    }
}

TEST_F(SequencePlayableTest, ItemsKeepAPlayingClipsTimeAndCoverTheirExactTickIntervals)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<GenericPlayableTrack> track = AddTrack<GenericPlayableTrack>(timeline);
    Ref<TrackClip> clip = AddPlayingClip(track, 1.0, 2.0);
    Compile({track});
    const Playables::Playable mixer = Root()->PlayableOf(track);
    Playables::Playable source{};
    source.Ctor(mixer.GetHandle().GetInput(0));
    // The item is built by hand around the compiled playable, so that SetEnabled can be called
    // without a frame deciding for it.
    Ref<ScheduledClip> item = ScriptRuntime::New<ScheduledClip>(clip, source, mixer);
    EXPECT_EQ(source.GetHandle().GetPlayState(), Playables::PlayState::Paused) << "paused when scheduled";
    item->SetEnabled(true);
    // A time other than 0 is set so that a restart by the second SetEnabled would show.
    source.GetHandle().SetTime(0.7);
    item->SetEnabled(true);
    EXPECT_DOUBLE_EQ(source.GetHandle().GetTime(), 0.7) << "enabling a playing item keeps its time";
    // At 10^12 ticks a second, the clip from 1 s with length 2 covers ticks 1 * 10^12 to 3 *
    // 10^12.
    EXPECT_EQ(item->get_rangeStart(), 1000000000000);
    EXPECT_EQ(item->get_rangeEnd(), 3000000000000);

    IntervalIndex index;
    index.Add(ScriptRuntime::New<ScheduledInfiniteClip>(mixer));
    Ref<System::Collections::Generic::List<ScheduledItem>> found =
        ScriptRuntime::New<System::Collections::Generic::List<ScheduledItem>>();
    const struct
    {
        // The probes sit on either side of both ends: the interval is half-open, with tick 0
        // inside and kIntervalEnd outside.
        int64_t tick;
        int32_t count;
    } probes[] = {{-1, 0}, {0, 1}, {ScheduledInfiniteClip::kIntervalEnd - 1, 1}, {ScheduledInfiniteClip::kIntervalEnd, 0}};
    for (const auto& probe : probes)
    {
        // Emptied so that the count is that of this probe alone.
        found->Clear();
        index.CollectAt(probe.tick, *found);
        EXPECT_EQ(found->Count(), probe.count) << "tick " << probe.tick;
    }
    EXPECT_EQ(ScheduledInfiniteClip::kIntervalEnd, TickTime::GetNearestTick(TrackClip::kTimeLimit));
}

TEST_F(SequencePlayableTest, ExtrapolatedWindowsTakeTheWeightsAtTheClipsEdgesAndClipInNeedsItsCapability)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<GenericPlayableTrack> track = AddTrack<GenericPlayableTrack>(timeline);
    Ref<TrackClip> clip = AddPlayingClip(track, 4.0, 2.0);
    clip->set_easeInLength(0.5);
    clip->set_easeOutLength(0.5);
    // Curves that do not flatten outside the fades, so each edge weight differs from the weight at t.
    clip->set_fadeInCurve(QuarnEngine::AnimationCurve::Linear(-10.0f, 0.2f, 1.0f, 1.0f));
    clip->set_fadeOutCurve(QuarnEngine::AnimationCurve::Linear(0.0f, 1.0f, 5.0f, 0.1f));
    clip->set_beforeMode(ExtrapolationMode::Hold);
    clip->set_afterMode(ExtrapolationMode::Hold);
    // The windows reach 4 s out on each side of the clip at [4, 6], covering 0 to 4 and 6 to 10,
    // so the times sampled below all fall inside one of them.
    clip->SetBeforeTime(4.0);
    clip->SetAfterTime(4.0);
    Compile({track});
    const Playables::PlayableHandle mixer = Root()->PlayableOf(track).GetHandle();
    // Before the clip the weight is the fade-in taken at its start, 4 s, and after it the fade-out
    // taken at its end, 6 s, whatever the current time is.
    const float startWeight = clip->FadeInWeight(static_cast<float>(4.0));
    const float endWeight = clip->FadeOutWeight(static_cast<float>(6.0));
    for (const double time : {0.0, 1.0, 3.9})
    {
        Frame(time);
        EXPECT_FLOAT_EQ(mixer.GetInputWeightFromIndex(0), startWeight) << time;
        // Guards the check above: if the weight at the current time equalled the edge weight, the
        // test could not tell which of them was used.
        EXPECT_NE(startWeight, clip->FadeInWeight(time) * clip->FadeOutWeight(time)) << time;
    }
    for (const double time : {6.5, 9.0})
    {
        Frame(time);
        EXPECT_FLOAT_EQ(mixer.GetInputWeightFromIndex(0), endWeight) << time;
        EXPECT_NE(endWeight, clip->FadeInWeight(time) * clip->FadeOutWeight(time)) << time;
    }

    Ref<GenericPlayableTrack> other = AddTrack<GenericPlayableTrack>(timeline);
    Ref<TrackClip> restarted = AddPlayingClip(other, 0.0, 5.0);
    // Leaves blending as the only capability, so the source offset of 2.5 set next must have no
    // effect.
    ScriptRuntime::Cast<PlayingClipAsset>(restarted->get_asset().Get())->caps = ClipCapabilities::CanBlend;
    restarted->set_sourceOffset(2.5);
    // Replaces the root, so Frame and Root now act on the second track's timeline playable.
    Compile({other});
    const Playables::PlayableHandle source = Root()->PlayableOf(other).GetHandle().GetInput(0);
    Frame(1.0);
    // With the clip-in applied this would read 3.5.
    EXPECT_DOUBLE_EQ(source.GetTime(), 1.0) << "no clip-in without the capability";
    Ref<ScheduledClip> item = ScriptRuntime::New<ScheduledClip>(restarted, Playables::Playable{source},
                                                                Playables::Playable::get_Null());
    // Disabled first because enabling an item that is already playing keeps its time; only a
    // paused one is restarted. The restart goes to 0 here and not to the offset of 2.5.
    item->SetEnabled(false);
    item->SetEnabled(true);
    EXPECT_DOUBLE_EQ(source.GetTime(), 0.0) << "restarted at 0";
}
} // namespace TimelineTests

namespace TimelineTests
{
TEST_F(SequencePlayableTest, FramesAllocateNothingOnceTheItemListsArePreallocated)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<GenericPlayableTrack> track = AddTrack<GenericPlayableTrack>(timeline);
    // The clips cover 0 to 2, 1.5 to 3.5 and 4 to 7, which gives the frames an overlap, a short
    // gap and an empty stretch at the end.
    AddPlayingClip(track, 0.0, 2.0);
    AddPlayingClip(track, 1.5, 2.0);
    AddPlayingClip(track, 4.0, 3.0);
    Compile({track});
    // Run before the baseline is taken, so that whatever the first frame allocates is not counted.
    Frame(0.0);
    BaseAllocator& scripts = *GetMemoryManager().GetAllocator(ScriptRuntime::kManagedHeapLabel);
    const int blocks = scripts.GetNumberOfAllocations();
    const size_t bytes = scripts.GetAllocatedMemorySize();
    const int32_t capacity = Root()->ActiveItemCapacity();
    // Clips start, overlap, end and wrap around over the frames.
    for (int32_t frame = 1; frame <= 100; ++frame)
        Frame(std::fmod(frame * 0.13, 10.0), frame % 77 == 0);
    // The frames advance by 0.13 s: frame 76 stands at 9.88 and frame 77 at 10.01, which fmod
    // turns into 0.01, so the looped flag falls on the very frame that wraps.
    EXPECT_EQ(scripts.GetNumberOfAllocations(), blocks);
    EXPECT_EQ(scripts.GetAllocatedMemorySize(), bytes);
    // The active and current lists must both keep the capacity read after the first frame; a list
    // that grew would have allocated.
    EXPECT_EQ(Root()->ActiveItemCapacity(), capacity);
    EXPECT_EQ(Root()->CurrentItemCapacity(), capacity);
}
} // namespace TimelineTests
