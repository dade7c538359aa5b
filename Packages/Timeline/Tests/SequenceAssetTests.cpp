// The timeline asset: its length from the clips or fixed, the root, flattened and output track caches,
// the marker track, bindings, the frame rate's range, and deleting tracks and clips.
#include "Packages/Timeline/Tests/TimelineFixture.h"
#include "Packages/Timeline/TrackGroup.h"

#include <gtest/gtest.h>

namespace TimelineTests
{
using SequenceAssetTest = TimelineTest;

// One tick is 1e-12 seconds, so a clip ending at 10 s gives 10^13 - 1 ticks. The comparison is
// made on the converted tick value, because the difference is far too small to write as a plain
// decimal.
TEST_F(SequenceAssetTest, LengthFromClipsIsOneTickShortOfTheLatestEndOfAnUnmutedTrack)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    // With no clips the length is exactly 0, not one tick before it, so the subtraction must not
    // push an empty timeline negative.
    EXPECT_EQ(timeline->get_duration(), 0.0);
    Ref<TestTrack> track = AddTrack<TestTrack>(timeline);
    AddClip(track, 4.0, 6.0);
    EXPECT_EQ(timeline->get_duration(), TickTime::FromSeconds(10.0).OneTickBefore().ToSeconds());
    EXPECT_LT(timeline->get_duration(), 10.0);

    Ref<TestTrack> muted = AddTrack<TestTrack>(timeline);
    // This clip ends at 20 s, later than the first track's 10 s, so the length would rise at once
    // if the mute flag were ignored.
    AddClip(muted, 0.0, 20.0);
    muted->set_isMuted(true);
    EXPECT_LT(timeline->get_duration(), 10.0) << "a muted track's clips do not count";

    Ref<TrackGroup> group = AddTrack<TrackGroup>(timeline);
    group->set_isMuted(true);
    AddClip(AddTrack<TestTrack>(timeline, group), 0.0, 15.0);
    // The mute flag is read from the track itself and not from its parents: the child's clip lifts
    // the length from 10 to 15 s although its group is muted.
    EXPECT_EQ(timeline->get_duration(), TickTime::FromSeconds(15.0).OneTickBefore().ToSeconds())
        << "a track under a muted group still counts";
}

TEST_F(SequenceAssetTest, FixedLengthIsStoredAtLeastZeroAndReadOneTickShort)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    timeline->set_fixedLength(-3.0);
    // The negative value is clamped when it is stored. Reading it back also stays at 0, as a zero
    // length loses no tick.
    EXPECT_EQ(timeline->StoredFixedLength(), 0.0);
    EXPECT_EQ(timeline->get_fixedLength(), 0.0);
    timeline->set_fixedLength(5.0);
    EXPECT_EQ(timeline->get_fixedLength(), TickTime::FromSeconds(5.0).OneTickBefore().ToSeconds());
    // The timeline has no clips, so the length stays 0 until the mode below changes, whatever
    // fixed length is stored.
    EXPECT_EQ(timeline->get_duration(), 0.0) << "still measured from the clips";
    timeline->set_lengthMode(SequenceLengthMode::Fixed);
    // In fixed mode the duration is the stored 5.0 itself, while get_fixedLength reads one tick
    // less. Code that compares the two must expect them to differ.
    EXPECT_EQ(timeline->get_duration(), 5.0);
}

TEST_F(SequenceAssetTest, TheMarkerTrackIsTheFirstRootAndOutputTrackBindingAGameObject)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TestTrack> track = AddTrack<TestTrack>(timeline, nullptr, "first");
    EXPECT_EQ(timeline->get_rootTrackCount(), 1);
    // Made after "first" and yet placed before it: the marker track takes index 0 in both the root
    // and the output order, which shifts the existing track to 1.
    timeline->CreateMarkerTrack();
    Ref<MarkerOnlyTrack> markers = timeline->get_markerTrack();
    Keep(markers);
    ASSERT_TRUE(markers);
    timeline->CreateMarkerTrack();
    EXPECT_EQ(timeline->get_markerTrack().Get(), markers.Get()) << "made once";
    EXPECT_EQ(timeline->GetRootTrack(0).Get(), markers.Get());
    EXPECT_EQ(timeline->GetRootTrack(1).Get(), track.Get());
    EXPECT_EQ(timeline->GetOutputTrack(0).Get(), markers.Get());
    // Two tracks exist, so 2 is the first index past the end. The two accessors raise different
    // exception types for it, and callers may catch either one.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { timeline->GetRootTrack(2); }).className, "ArgumentOutOfRangeException");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { timeline->GetOutputTrack(2); }).className, "IndexOutOfRangeException");

    Ref<System::Array<QuarnEngine::Playables::PlayableBinding>> bindings = timeline->get_outputs();
    ASSERT_EQ(bindings->Length(), 2);
    EXPECT_TRUE((*bindings)[0].get_sourceObject().IsNull()) << "the marker track's binding has no key";
    EXPECT_EQ((*bindings)[0].get_outputTargetType().Get(), ScriptRuntime::TypeOf<QuarnEngine::GameObject>().Get());
    EXPECT_EQ((*bindings)[1].get_sourceObject().Get(), track.Get());

    // Another marker-only track is no marker track: the base binding, keyed by the track.
    Ref<MarkerOnlyTrack> other = AddTrack<MarkerOnlyTrack>(timeline);
    EXPECT_EQ((*other->get_outputs())[0].get_sourceObject().Get(), other.Get());
}

TEST_F(SequenceAssetTest, GroupsAndSubTracksAreNeverOutputTracks)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TrackGroup> group = AddTrack<TrackGroup>(timeline, nullptr, "group");
    Ref<TestTrack> underGroup = AddTrack<TestTrack>(timeline, group, "under group");
    Ref<TestTrack> sub = AddTrack<TestTrack>(timeline, underGroup, "sub");
    Ref<BareTrack> root = AddTrack<BareTrack>(timeline, nullptr, "root");
    std::string flattened;
    for (const Ref<TrackBase>& track : *timeline->GetFlattenedTracks())
        flattened += Utf8(track->get_name()) + ";";
    // Both roots come before anything nested, although "root" was added last. A depth-first walk
    // would give "group;under group;sub;root;" instead.
    EXPECT_EQ(flattened, "group;root;under group;sub;");
    // Of four flattened tracks two are outputs. The group is left out for what it is and "sub" for
    // having an ordinary track as its parent, while a track directly under a group still counts.
    ASSERT_EQ(timeline->get_outputTrackCount(), 2);
    EXPECT_EQ(timeline->GetOutputTrack(0).Get(), root.Get()) << "flattened order";
    EXPECT_EQ(timeline->GetOutputTrack(1).Get(), underGroup.Get());
    EXPECT_EQ(timeline->get_outputs()->Length(), 2);
    (void)sub;
}

TEST_F(SequenceAssetTest, TracksMoveAndDeleteWithTheirSubTracksAndClips)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TestTrack> a = AddTrack<TestTrack>(timeline, nullptr, "A");
    Ref<TestTrack> b = AddTrack<TestTrack>(timeline, nullptr, "B");
    Ref<TestTrack> c = AddTrack<TestTrack>(timeline, nullptr, "C");
    // The last root, C, moves in front of A, which turns A, B, C into C, A, B.
    timeline->MoveLastTrackBefore(a);
    EXPECT_EQ(timeline->GetRootTrack(0).Get(), c.Get());
    EXPECT_EQ(timeline->GetRootTrack(2).Get(), b.Get());

    Ref<TestTrack> sub = AddTrack<TestTrack>(timeline, a);
    Ref<TrackClip> clip = AddClip(sub, 0.0, 2.0);
    Ref<QuarnEngine::Object> asset = clip->get_asset();
    EXPECT_TRUE(timeline->DeleteTrack(a));
    // The references are still held here, but they test false once the objects behind them are
    // destroyed. Deleting A reaches its sub-track and, through that track's clip, the playable
    // asset.
    EXPECT_FALSE(a);
    EXPECT_FALSE(sub);
    EXPECT_FALSE(asset) << "the clip's asset goes with it";
    EXPECT_EQ(timeline->get_rootTrackCount(), 2);

    Ref<SequenceAsset> other = MakeTimeline();
    Ref<TestTrack> foreign = AddTrack<TestTrack>(other);
    Ref<TrackClip> foreignClip = AddClip(foreign, 0.0, 1.0);
    // A track of another timeline is refused and left as it was; the steps below go on using it.
    EXPECT_FALSE(timeline->DeleteTrack(foreign));
    // Cleared so that the entry found next can only come from the DeleteClip call.
    m_Log.Clear();
    EXPECT_FALSE(timeline->DeleteClip(foreignClip));
    EXPECT_TRUE(m_Log.HasEntryContaining("another timeline"));
    EXPECT_TRUE(other->DeleteClip(foreignClip));
    EXPECT_EQ(foreign->get_clips()->Length(), 0);
    // A parent must belong to the same timeline as the new track, otherwise creation raises
    // instead of linking two assets together.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { AddTrack<TestTrack>(timeline, foreign); }).className,
              "InvalidOperationException");
}

TEST_F(SequenceAssetTest, FrameRatesStayBetweenTheirLimits)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<SequenceEditorOptions> options = timeline->get_editorOptions();
    ASSERT_TRUE(options);
    EXPECT_EQ(options->get_frameRate(), 60.0f);
    options->set_frameRate(5000.0f);
    EXPECT_EQ(options->get_frameRate(), 1000.0f);
    // Writing the field directly goes round the setter's clamp, as loaded data could. OnValidate
    // has to bring the value back into range, here up to the minimum.
    options->m_FrameRate = 0.0f;
    timeline->OnValidate();
    EXPECT_EQ(options->m_FrameRate, SequenceEditorOptions::kMinFrameRate);
}

TEST_F(SequenceAssetTest, ClipCapabilitiesAreSharedByEveryClip)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    // With no clips the result is All, the neutral start for an intersection: each clip can only
    // take capabilities away.
    EXPECT_EQ(timeline->get_clipCaps(), ClipCapabilities::All);
    Ref<TestTrack> track = AddTrack<TestTrack>(timeline);
    Ref<TrackClip> clip = track->CreateClipFromPlayableAsset(Make<CapableClipAsset>());
    EXPECT_EQ(timeline->get_clipCaps(), ClipCapabilities::All);
    AddClip(track, 10.0, 1.0);
    // The second clip supports blending alone, so the shared set shrinks from All to CanBlend even
    // though the first clip still has everything.
    EXPECT_EQ(timeline->get_clipCaps(), ClipCapabilities::CanBlend);
    (void)clip;
}
} // namespace TimelineTests
