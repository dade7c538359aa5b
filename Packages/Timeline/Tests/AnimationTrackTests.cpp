// The animation side of the timeline model: clip assets (their frame-rounded length, capabilities, the
// playable chain each root offset mode builds, the offsets' rotation, the rename) and animation tracks
// (what makes them compilable, the stored axes, the upgrade of old data, clips made from animation
// clips and their extrapolation).
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Packages/Timeline/CreationUtilities.h"
#include "Packages/Timeline/Tests/AnimationTrackFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace TimelineTests
{
namespace
{
// The chain from the head down the inputs 0, as type names.
std::string Chain(Playables::PlayableHandle handle)
{
    std::string text = TypeName(handle);
    // Ends at a playable without inputs or with nothing connected to input 0. Other inputs are not
    // followed, so a branch there would not show in the text.
    while (handle.IsValid() && handle.GetInputCount() > 0 && handle.GetInput(0).IsValid())
    {
        handle = handle.GetInput(0);
        text += " < " + TypeName(handle);
    }
    return text;
}
} // namespace

TEST_F(AnimationTrackTest, AClipAssetsLengthIsItsClipInWholeFramesOrTheDefaultForAnEmptyClip)
{
    struct Case
    {
        float length;
        float frameRate;
        double expected;
    };
    // The length is rounded to whole frames, a half going to the even count. 0.75 s at 2 fps is
    // 1.5 frames, which gives 2 frames or 1.0 s; 1.25 s is 2.5 frames, which also gives 2 frames
    // or 1.0 s. At 30 fps, 1.0 s is already 30 whole frames.
    for (const Case& c : {Case{0.75f, 2.0f, 1.0}, Case{1.25f, 2.0f, 1.0}, Case{1.0f, 30.0f, 1.0}})
    {
        SCOPED_TRACE(std::to_string(c.length) + " s at " + std::to_string(c.frameRate) + " fps");
        Ref<AnimationClipAsset> asset = MakeAsset(MakeClip(c.length, c.frameRate));
        EXPECT_EQ(asset->get_duration(), c.expected);
        EXPECT_TRUE(HasAny(asset->get_clipCaps(), ClipCapabilities::CanClipIn));
    }
    // Without curves there is no length to round, so the binding's default duration stands in, and
    // there is nothing to clip into.
    Ref<AnimationClipAsset> empty = MakeAsset(MakeClip(1.0f, 30.0f, ClipShape::Empty));
    EXPECT_EQ(empty->get_duration(), Playables::PlayableBinding::DefaultDuration);
    EXPECT_FALSE(HasAny(empty->get_clipCaps(), ClipCapabilities::CanClipIn));
    EXPECT_FALSE(HasAny(Make<AnimationClipAsset>()->get_clipCaps(), ClipCapabilities::CanClipIn)) << "no clip";
}

TEST_F(AnimationTrackTest, AClipAssetLoopsAsItsLoopModeOrItsClipSays)
{
    Ref<AnimationClipAsset> asset = MakeAsset(MakeClip(1.0f, 30.0f));
    // Read from the clip up front, so the FromClip check below compares with whatever the clip
    // says and does not depend on a new clip's looping default.
    const bool clipLoops = asset->get_clip()->get_isLooping();
    asset->set_loopMode(ClipLoopMode::Always);
    EXPECT_TRUE(HasAny(asset->get_clipCaps(), ClipCapabilities::CanLoop));
    // Never takes away looping alone; extrapolation stays available, as the second check shows.
    asset->set_loopMode(ClipLoopMode::Never);
    EXPECT_FALSE(HasAny(asset->get_clipCaps(), ClipCapabilities::CanLoop));
    EXPECT_TRUE(HasAny(asset->get_clipCaps(), ClipCapabilities::CanExtrapolate));
    asset->set_loopMode(ClipLoopMode::FromClip);
    EXPECT_EQ(HasAny(asset->get_clipCaps(), ClipCapabilities::CanLoop), clipLoops);
}

TEST_F(AnimationTrackTest, AClipAssetsChainFollowsTheRootOffsetModeAndALegacyClipGivesNone)
{
    // The curve has to sit on the root: HasRootTransforms is false for the default shape, whose
    // curve is on a child.
    const Ref<QuarnEngine::AnimationClip> rootMotion = MakeClip(1.0f, 30.0f, ClipShape::RootMotion);
    ASSERT_TRUE(AnimationClipAsset::HasRootTransforms(rootMotion));
    EXPECT_FALSE(AnimationClipAsset::HasRootTransforms(MakeClip(1.0f, 30.0f)));
    struct Case
    {
        RootOffsetMode mode;
        const char* chain;
    };
    // Each chain reads from the head that CreatePlayable returns down to the clip playable.
    // AutoTransform stacks both wrappers, with the offset outermost and the scale removal next to
    // the clip; Off returns the clip playable bare.
    const Case cases[] = {
        {RootOffsetMode::AutoScene, "AnimationRemoveScalePlayable < AnimationClipPlayable"},
        {RootOffsetMode::Transform, "AnimationOffsetPlayable < AnimationClipPlayable"},
        {RootOffsetMode::AutoTransform, "AnimationOffsetPlayable < AnimationRemoveScalePlayable < AnimationClipPlayable"},
        {RootOffsetMode::Off, "AnimationClipPlayable"},
    };
    // One asset serves all four modes, so each CreatePlayable call has to follow the mode set just
    // before it and keep nothing from the previous chain.
    Ref<AnimationClipAsset> asset = MakeAsset(rootMotion);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        asset->set_rootOffsetMode(c.mode);
        const Playables::Playable head = asset->CreatePlayable(m_Graph, m_Owner);
        EXPECT_EQ(Chain(head.GetHandle()), c.chain);
        // A wrapper has to pass its input on at full weight, or the clip would be connected and
        // still not count in full. A head without inputs has no weight to read.
        if (head.GetHandle().GetInputCount() > 0)
            EXPECT_EQ(head.GetHandle().GetInputWeight(0), 1.0f);
    }
    Ref<AnimationClipAsset> legacy = MakeAsset(MakeClip(1.0f, 30.0f, ClipShape::Legacy));
    // A legacy clip yields an invalid handle and no exception, the same result as an asset that
    // holds no clip, so callers have to check the handle.
    EXPECT_FALSE(legacy->CreatePlayable(m_Graph, m_Owner).GetHandle().IsValid());
    EXPECT_FALSE(Make<AnimationClipAsset>()->CreatePlayable(m_Graph, m_Owner).GetHandle().IsValid()) << "no clip";
}

TEST_F(AnimationTrackTest, AClipAssetIsRenamedAfterItsClipAndKeepsItsRotationThroughEulerAngles)
{
    Ref<AnimationClipAsset> asset = MakeAsset(MakeClip(1.0f, 30.0f));
    EXPECT_EQ(Utf8(asset->get_name()), std::string(AnimationClipAsset::kNamePrefix) + "Move");
    // Clearing the clip leaves the earlier name in place, since there is no new clip name to take.
    asset->set_clip(nullptr);
    EXPECT_EQ(Utf8(asset->get_name()), std::string(AnimationClipAsset::kNamePrefix) + "Move") << "null: no rename";

    // The rotation is stored as Euler angles, so it comes back recomputed and may differ in its
    // last digits.
    const QuarnEngine::Quaternion rotation = QuarnEngine::Quaternion::Euler(10.0f, 70.0f, -30.0f);
    asset->set_rotation(rotation);
    const QuarnEngine::Quaternion back = asset->get_rotation();
    // A quaternion and its negation describe the same rotation, so the sign of the dot product is
    // ignored. For unit quaternions an absolute value near 1 means the same rotation.
    const float dot = rotation.x * back.x + rotation.y * back.y + rotation.z * back.z + rotation.w * back.w;
    EXPECT_GT(std::fabs(dot), 0.99999f);

    // Set to non-zero values first, so that the zeros read after ResetOffsets can only come from
    // the reset.
    asset->set_position({1.0f, 2.0f, 3.0f});
    asset->ResetOffsets();
    EXPECT_EQ(asset->get_position().x, 0.0f);
    EXPECT_EQ(asset->get_eulerAngles().y, 0.0f);
}

TEST_F(AnimationTrackTest, AClipAssetOfVersionZeroTakesItsEulerAnglesFromTheStoredRotation)
{
    Ref<AnimationClipAsset> asset = Make<AnimationClipAsset>();
    asset->SetLegacyRotationForTests(QuarnEngine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    // Nothing has stored the current format version on this asset yet, so deserialising upgrades
    // it: the stored 90 degree rotation about y becomes the Euler angle y = 90.
    asset->OnAfterDeserialize();
    EXPECT_NEAR(asset->get_eulerAngles().y, 90.0f, 1e-3f);
    // Serialising stamps the current version. The angles are then cleared and the asset
    // deserialised again; if the upgrade ran a second time, the old rotation would bring y back to
    // 90 instead of leaving it at 0.
    asset->OnBeforeSerialize();
    EXPECT_EQ(asset->StoredFormatVersion(), AnimationClipAsset::kFormatVersion);
    asset->set_eulerAngles({});
    asset->OnAfterDeserialize();
    EXPECT_EQ(asset->get_eulerAngles().y, 0.0f) << "the latest version is not upgraded";
}

TEST_F(AnimationTrackTest, AnAnimationTrackCompilesWhenUnmutedWithClipsOrWithAnInfiniteClipThatIsNotEmpty)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<AnimationTrack> track = AddTrack<AnimationTrack>(timeline);
    EXPECT_FALSE(track->IsCompilable()) << "nothing on it";
    // Having an infinite clip is not enough: one without curves leaves the track as uncompilable
    // as having none.
    track->set_infiniteClip(MakeClip(1.0f, 30.0f, ClipShape::Empty));
    EXPECT_FALSE(track->IsCompilable()) << "an empty infinite clip";
    track->set_infiniteClip(MakeClip(1.0f, 30.0f));
    EXPECT_TRUE(track->IsCompilable());

    // A second track keeps the two grounds apart: this one has a timeline clip and no infinite
    // clip.
    Ref<AnimationTrack> clips = AddTrack<AnimationTrack>(timeline);
    Keep(clips->CreateClipFor(MakeClip(1.0f, 30.0f))->get_asset());
    EXPECT_TRUE(clips->IsCompilable());
    // Muting overrides the content, and unmuting restores the earlier answer because the clip is
    // still on the track.
    clips->set_isMuted(true);
    EXPECT_FALSE(clips->IsCompilable());
    clips->set_isMuted(false);
    EXPECT_TRUE(clips->IsCompilable());
}

TEST_F(AnimationTrackTest, MatchAxesKeepOnlyTheSixAxes)
{
    Ref<AnimationTrack> track = AddTrack<AnimationTrack>(MakeTimeline());
    // 255 sets eight bits, of which the lowest six are the axes: 255 & 63 = 63. The two higher
    // bits are dropped when the value is stored.
    track->set_matchAxes(static_cast<MatchAxes>(255));
    EXPECT_EQ(static_cast<int32_t>(track->get_matchAxes()), 63);
    track->set_matchAxes(MatchAxesPresets::Rotation);
    EXPECT_EQ(track->get_matchAxes(), MatchAxesPresets::Rotation);
}

TEST_F(AnimationTrackTest, OldTrackDataIsUpgradedStepByStepFromItsVersion)
{
    const Ref<QuarnEngine::AnimationClip> legacyClip = MakeClip(1.0f, 30.0f);
    struct Case
    {
        int32_t version;
        bool offsetsKept;
        TrackOffsetMode mode;
        bool clipMoved;
    };
    // A lower version passes through more steps. Version 1 loses its offsets, turns to Automatic
    // and has its clip moved; version 2 keeps the offsets and only has the clip moved; version 3
    // is left as it is.
    for (const Case& c : {Case{1, false, TrackOffsetMode::Automatic, true},
                          Case{2, true, TrackOffsetMode::TransformOffsets, true},
                          Case{3, true, TrackOffsetMode::TransformOffsets, false}})
    {
        SCOPED_TRACE(c.version);
        // A new track for each case, as an upgrade changes the track's fields for good.
        Ref<AnimationTrack> track = AddTrack<AnimationTrack>(MakeTimeline());
        track->set_position({1.0f, 2.0f, 3.0f});
        track->set_eulerAngles({0.0f, 45.0f, 0.0f});
        track->SetLegacyOffsetsForTests(false, QuarnEngine::Quaternion::get_identity(),
                                        QuarnEngine::Quaternion::get_identity());
        track->SetLegacyAnimationClipForTests(legacyClip);
        // Set after the other values and right before deserialising, so the upgrade starts from
        // this case's version with all the old data in place.
        track->SetStoredFormatVersionForTests(c.version);
        track->OnAfterDeserialize();
        EXPECT_EQ(track->get_position().x, c.offsetsKept ? 1.0f : 0.0f);
        EXPECT_EQ(track->get_eulerAngles().y, c.offsetsKept ? 45.0f : 0.0f);
        EXPECT_EQ(track->get_trackOffset(), c.mode);
        // The clip is moved, not copied: after the upgrade it is either the infinite clip or still
        // in the legacy field, never in both.
        EXPECT_EQ(track->get_infiniteClip().Get(), c.clipMoved ? legacyClip.Get() : nullptr);
        EXPECT_EQ(track->LegacyAnimationClip().IsNull(), c.clipMoved);
    }
}

TEST_F(AnimationTrackTest, AssigningAnAnimationNamesTheClipAndTakesOnlyAUsableLength)
{
    Ref<AnimationTrack> track = AddTrack<AnimationTrack>(MakeTimeline());
    // CreateClipFor goes through the same naming and length rules as AssignAnimation: the 2 s clip
    // sets the length to 2.0 and its name becomes the display name.
    Ref<TrackClip> clip = track->CreateClipFor(MakeClip(2.0f, 30.0f));
    ASSERT_TRUE(clip);
    Keep(clip->get_asset());
    EXPECT_EQ(clip->get_length(), 2.0);
    EXPECT_EQ(Utf8(clip->get_displayName()), "Move");
    EXPECT_EQ(Utf8(clip->get_asset()->get_name()), "Move") << "named after the clip after the rename";

    // 0.01 s is less than 1/60 s, about 0.0167 s. At 1000 fps it is 10 whole frames, so frame
    // rounding does not change it and only the minimum length is tested.
    AnimationTrack::AssignAnimation(clip, MakeClip(0.01f, 1000.0f));
    EXPECT_EQ(clip->get_length(), 2.0) << "below 1/60 s: the length stays";
    // A legacy clip is refused with an exception, while a null clip, below, just gives no timeline
    // clip.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { AnimationTrack::AssignAnimation(clip, MakeClip(1.0f, 30.0f, ClipShape::Legacy)); })
                  .className,
              "InvalidOperationException");
    EXPECT_FALSE(track->CreateClipFor(nullptr));
}

TEST_F(AnimationTrackTest, ANewClipHoldsBothWaysOnATopLevelTrackAndNotOnASubTrack)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<AnimationTrack> parent = AddTrack<AnimationTrack>(timeline);
    // Passing the parent is what makes this a sub-track. The assertion after it guards the
    // comparison, which would mean nothing between two top-level tracks.
    Ref<AnimationTrack> sub = AddTrack<AnimationTrack>(timeline, parent);
    ASSERT_TRUE(sub && sub->get_isSubTrack());
    Ref<TrackClip> top = parent->CreateClipFor(MakeClip(1.0f, 30.0f));
    Ref<TrackClip> below = sub->CreateClipFor(MakeClip(1.0f, 30.0f));
    Keep(top->get_asset());
    Keep(below->get_asset());
    // The default depends on the track that creates the clip: both get an equal 1 s clip, and only
    // the top-level one holds before and after it.
    EXPECT_EQ(top->get_beforeMode(), ExtrapolationMode::Hold);
    EXPECT_EQ(top->get_afterMode(), ExtrapolationMode::Hold);
    EXPECT_EQ(below->get_beforeMode(), ExtrapolationMode::Off);
    EXPECT_EQ(below->get_afterMode(), ExtrapolationMode::Off);
}

TEST_F(AnimationTrackTest, AnInfiniteModeTrackSpansItsClipInWholeFrames)
{
    Ref<AnimationTrack> track = AddTrack<AnimationTrack>(MakeTimeline());
    // 1.25 s at 2 fps is 2.5 frames, rounded to the even 2, so the track ends at 1.0 and not at
    // 1.25.
    track->set_infiniteClip(MakeClip(1.25f, 2.0f));
    // The start and end are read after this call, which works them out from the infinite clip.
    track->UpdateDuration();
    EXPECT_EQ(track->get_startTime(), 0.0);
    EXPECT_EQ(track->get_endTime(), 1.0);
}
TEST_F(AnimationTrackTest, RecordingMakesAnInfiniteClipOnlyInInfiniteModeAndARecordingClipFromTheStart)
{
    // Both MakeInfiniteClip and MakeRecordingClip get their animation clips here. The clip is
    // produced without a name, so the names checked below come from the track's methods.
    CreationUtilities::s_AnimationClipFactory = AnimationClipFactory::FromLambda(
        [this]
        {
            ::AnimationClip* native = ::Object::Produce<::AnimationClip>();
            native->AwakeFromLoad(AwakeFromLoadMode::Default);
            Ref<QuarnEngine::AnimationClip> clip = WrapperOf<QuarnEngine::AnimationClip>(native);
            Keep(clip);
            return clip;
        });
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<AnimationTrack> infinite = AddTrack<AnimationTrack>(timeline);
    infinite->MakeInfiniteClip(SCRIPT_STR("Take"));
    ASSERT_TRUE(infinite->get_infiniteClip());
    EXPECT_EQ(Utf8(infinite->get_infiniteClip()->get_name()), "Take");
    // The wrapper is remembered to compare identity: a second call has to leave this same clip,
    // not make an equal one named "Other".
    const Ref<QuarnEngine::AnimationClip> first = infinite->get_infiniteClip();
    infinite->MakeInfiniteClip(SCRIPT_STR("Other"));
    EXPECT_EQ(infinite->get_infiniteClip().Get(), first.Get()) << "an existing infinite clip stays";

    Ref<AnimationTrack> clips = AddTrack<AnimationTrack>(timeline);
    Ref<TrackClip> recording = clips->MakeRecordingClip(SCRIPT_STR("Recorded take"));
    // The factory is static and its lambda captures this fixture, so it must not stay set once the
    // fixture is gone.
    CreationUtilities::s_AnimationClipFactory = nullptr;
    ASSERT_TRUE(recording);
    Keep(recording->get_asset());
    EXPECT_EQ(Utf8(recording->get_displayName()), "Recorded take");
    EXPECT_TRUE(recording->get_ownsRecording());
    // The factory's clip has no keys, yet the recording clip starts at 0 and spans 1 s, which
    // leaves room to record into.
    EXPECT_EQ(recording->get_startTime(), 0.0);
    EXPECT_EQ(recording->get_length(), 1.0);
    EXPECT_FALSE(ScriptRuntime::Cast<AnimationClipAsset>(recording->get_asset().Get())->get_stripStartOffset());
    // This track already has a clip, so it is not in infinite mode: the call makes nothing and
    // logs a message, and the null name does no harm.
    clips->MakeInfiniteClip(nullptr);
    EXPECT_FALSE(clips->get_infiniteClip()) << "a track with clips has no infinite clip";
    EXPECT_TRUE(m_Log.HasEntryContaining("has no infinite clip"));
}
} // namespace TimelineTests
