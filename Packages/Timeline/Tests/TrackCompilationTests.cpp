// Tracks compiled into a timeline's graph: what each kind of content compiles to, where a parent's
// and a child's playables go, which tracks get outputs, and the span refresh the items hash guards.
#include "Packages/Timeline/GenericPlayableTrack.h"
#include "Packages/Timeline/NotificationScheduler.h"
#include "Packages/Timeline/Tests/SequencePlayableFixture.h"
#include "Packages/Timeline/TrackGroup.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Export/Tests/PlayableHandleCasts.h"

#include <gtest/gtest.h>

namespace TimelineTests
{
namespace
{
bool IsScheduler(const Playables::Playable& playable)
{
    return ScriptRuntime::Is<NotificationScheduler>(playable.GetHandle().GetScriptInstance());
}
} // namespace

TEST_F(SequencePlayableTest, ATrackOfNotificationsAloneCompilesToItsSchedulerSpanningItsLatestOne)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TestTrack> track = AddTrack<TestTrack>(timeline);
    track->CreateMarker(ScriptRuntime::TypeOf<TestNotificationMarker>(), 2.0);
    track->CreateMarker(ScriptRuntime::TypeOf<TestNotificationMarker>(), 3.5);
    Compile({track});
    const Playables::Playable playable = Root()->PlayableOf(track);
    ASSERT_TRUE(IsScheduler(playable));
    EXPECT_EQ(playable.GetHandle().GetInputCount(), 0) << "no mixer under it";
    EXPECT_EQ(track->get_startTime(), 3.5);
    EXPECT_EQ(track->get_length(), 0.0);
}

TEST_F(SequencePlayableTest, AParentWithoutContentTakesItsChildsPlayableOrStandsInEmptyWithAnError)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TestTrack> parent = AddTrack<TestTrack>(timeline);
    Ref<TestTrack> child = AddTrack<TestTrack>(timeline, parent);
    AddPlayingClip(child, 0.0, 1.0);
    ASSERT_TRUE(parent->IsCompilable());
    Compile({parent, child});
    const Playables::PlayableHandle parentMixer = Root()->PlayableOf(parent).GetHandle();
    EXPECT_FALSE(IsScheduler(Root()->PlayableOf(parent)));
    ASSERT_EQ(parentMixer.GetInputCount(), 1) << "no clip inputs, one for the child";
    EXPECT_TRUE(parentMixer.GetInput(0) == Root()->PlayableOf(child).GetHandle());
    EXPECT_FALSE(m_Log.HasEntryContaining("produced no playable"));

    Ref<TestTrack> lonelyParent = AddTrack<TestTrack>(timeline);
    Ref<TestTrack> notifyingChild = AddTrack<TestTrack>(timeline, lonelyParent);
    notifyingChild->CreateMarker(ScriptRuntime::TypeOf<TestNotificationMarker>(), 1.0);
    m_Log.Clear();
    Compile({lonelyParent, notifyingChild});
    EXPECT_TRUE(m_Log.HasEntryContaining("produced no playable"));
    const Playables::PlayableHandle standIn = Root()->PlayableOf(lonelyParent).GetHandle();
    ASSERT_TRUE(standIn.IsValid()) << "the empty playable stands in";
    EXPECT_TRUE(standIn.GetScriptInstance().IsNull());
    ASSERT_EQ(standIn.GetInputCount(), 1);
    EXPECT_TRUE(IsScheduler(Root()->PlayableOf(notifyingChild)));
}

TEST_F(SequencePlayableTest, TracksHangUnderTheirParentsAtWeightOneAndOnlyNonSubTracksGetOutputs)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TrackGroup> group = AddTrack<TrackGroup>(timeline);
    Ref<TestTrack> grouped = AddTrack<TestTrack>(timeline, group);
    AddPlayingClip(grouped, 0.0, 1.0);
    Ref<TestTrack> parent = AddTrack<TestTrack>(timeline);
    Ref<TestTrack> first = AddTrack<TestTrack>(timeline, parent);
    Ref<TestTrack> second = AddTrack<TestTrack>(timeline, parent);
    AddPlayingClip(first, 0.0, 1.0);
    AddPlayingClip(second, 1.0, 1.0);
    Compile({grouped, parent, first, second});

    const Playables::PlayableHandle root = m_Root.GetHandle();
    ASSERT_EQ(root.GetInputCount(), 2) << "the grouped track and the parent";
    const Playables::PlayableHandle parentPlayable = Root()->PlayableOf(parent).GetHandle();
    ASSERT_EQ(parentPlayable.GetInputCount(), 2) << "one input per child";
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ(root.GetInputWeightFromIndex(i), 1.0f);
        EXPECT_FLOAT_EQ(parentPlayable.GetInputWeightFromIndex(i), 1.0f);
    }
    const PlayableGraph& graph =
        *ResolvePlayableGraph(PlayableHandleCasts::AsEngine<PlayableGraphHandle>(m_Graph));
    EXPECT_EQ(graph.GetOutputCount(), 2u) << "the grouped track's and the parent's, none for the sub-tracks";
}

TEST_F(SequencePlayableTest, AnEmptyTrackListGivesARootWithoutInputsThatStillEvaluates)
{
    Compile({});
    EXPECT_EQ(m_Root.GetHandle().GetInputCount(), 0);
    Frame(1.0);
    Frame(0.5, true);
    EXPECT_EQ(Root()->ActiveItemCount(), 0);
}

TEST_F(SequencePlayableTest, TheSpanRefreshRecomputesOnlyAfterTheItemsHashChanged)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TestTrack> track = AddTrack<TestTrack>(timeline);
    // Clips that can extrapolate: only they get windows.
    Ref<TrackClip> first = AddClip(track, 0.0, 2.0);
    Ref<TrackClip> second = AddClip(track, 2.0, 1.0);
    first->set_asset(Make<CapableClipAsset>());
    second->set_asset(Make<CapableClipAsset>());
    track->UpdateDuration();
    EXPECT_EQ(first->StoredAfterTime(), 0.0) << "touching clips: no window at the joint";
    EXPECT_EQ(second->StoredBeforeTime(), 0.0);
    EXPECT_EQ(track->get_startTime(), 0.0);

    // Left alone by a refresh without a change to what the hash sees.
    first->SetAfterTime(7.0);
    track->UpdateDuration();
    EXPECT_EQ(first->StoredAfterTime(), 7.0);

    first->set_startTime(0.5);
    first->set_length(1.5 - 5e-12);
    track->UpdateDuration();
    EXPECT_EQ(track->get_startTime(), 0.5);
    EXPECT_EQ(first->StoredAfterTime(), 0.0) << "a gap of 5e-12 s is below the threshold";
    EXPECT_EQ(second->StoredBeforeTime(), 0.0);
}
TEST_F(SequencePlayableTest, ATimelineBuildsItsRootWithTheTracksOutputsOnlyIntoAnEmptyGraph)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    timeline->CreateMarkerTrack();
    timeline->get_markerTrack()->CreateMarker(ScriptRuntime::TypeOf<TestNotificationMarker>(), 2.0);
    Ref<GenericPlayableTrack> track = AddTrack<GenericPlayableTrack>(timeline);
    AddPlayingClip(track, 0.0, 3.0);
    m_Owner->AddComponent<NotifiedComponent>();

    const Playables::Playable root = timeline->CreatePlayable(m_Graph, m_Owner);
    ASSERT_TRUE(ScriptRuntime::Is<SequencePlayable>(root.GetHandle().GetScriptInstance()));
    EXPECT_EQ(root.GetHandle().GetInputCount(), 2) << "the marker track and the generic track";
    const PlayableGraph& graph =
        *ResolvePlayableGraph(PlayableHandleCasts::AsEngine<PlayableGraphHandle>(m_Graph));
    ASSERT_EQ(graph.GetOutputCount(), 2u);
    // The marker track is the first root track: its output carries the object's receivers.
    EXPECT_EQ(graph.GetOutput(0)->GetNotificationReceiverCount(), 1u);
    EXPECT_EQ(graph.GetOutput(1)->GetNotificationReceiverCount(), 0u);
    EXPECT_EQ(graph.GetOutput(0)->GetSourceOutputPort(), 0);
    EXPECT_EQ(graph.GetOutput(1)->GetSourceOutputPort(), 1);

    timeline->CreatePlayable(m_Graph, m_Owner);
    EXPECT_EQ(graph.GetOutputCount(), 2u) << "none into a graph that holds playables";
}
} // namespace TimelineTests
