// Track clips: the capability rules over timing, eases and blends, extrapolation and the conversion to
// clip time, the default weight curves, the time limits and the upgrade of old clip-ins.
#include "Packages/Timeline/Tests/TimelineFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace TimelineTests
{
// Builds clips around any asset, so that each test picks the capabilities by picking the asset
// type.
class TrackClipTest : public TimelineTest
{
protected:
    // A clip on a fresh track holding an asset of the type, at [start, start + length).
    Ref<TrackClip> ClipOf(const Ref<QuarnEngine::Playables::PlayableAsset>& asset, double start, double length)
    {
        // The track is made on first use and shared by all clips of one test; googletest builds a
        // new fixture object for each test, so none is carried over.
        if (m_Track.IsNull())
            m_Track = AddTrack<TestTrack>(MakeTimeline());
        Ref<TrackClip> clip = m_Track->CreateNewClipContainerInternal();
        // The asset is set first because the clip's capabilities come from it.
        clip->set_asset(asset);
        clip->set_startTime(start);
        clip->set_length(length);
        return clip;
    }

    Ref<TestTrack> m_Track;
};

// Setters accept the values, but the getters return neutral ones for what the asset cannot do,
// while the blend and ease values come back as set.
TEST_F(TrackClipTest, AnAssetWithoutCapabilitiesKeepsSpeedClipInAndModesButBlendsAndEases)
{
    Ref<TrackClip> clip = ClipOf(Make<TestClipAsset>(), 1.0, 4.0);
    clip->set_speed(3.0);
    clip->set_sourceOffset(2.0);
    clip->set_beforeMode(ExtrapolationMode::Hold);
    clip->set_afterMode(ExtrapolationMode::Repeat);
    clip->set_easeInLength(0.5);
    clip->set_blendOutLength(1.0);
    EXPECT_EQ(clip->get_clipCaps(), ClipCapabilities::CanBlend);
    EXPECT_EQ(clip->get_speed(), 1.0);
    EXPECT_EQ(clip->get_sourceOffset(), 0.0);
    EXPECT_EQ(clip->get_beforeMode(), ExtrapolationMode::Off);
    EXPECT_EQ(clip->get_afterMode(), ExtrapolationMode::Off);
    EXPECT_EQ(clip->get_easeInLength(), 0.5);
    EXPECT_TRUE(clip->get_hasBlendOut());
    EXPECT_EQ(clip->get_fadeOutLength(), 1.0);
    // (3 - 1) * 1 + 0 = 2: the speed of 3 and the clip-in of 2 set above play no part.
    EXPECT_EQ(clip->ToClipTime(3.0), 2.0) << "speed 1, no clip-in";

    Ref<TrackClip> capable = ClipOf(Make<CapableClipAsset>(), 1.0, 4.0);
    capable->set_speed(3.0);
    capable->set_sourceOffset(2.0);
    capable->set_afterMode(ExtrapolationMode::Repeat);
    EXPECT_EQ(capable->get_afterMode(), ExtrapolationMode::Repeat);
    // Here both count: (3 - 1) * 3 + 2 = 8.
    EXPECT_EQ(capable->ToClipTime(3.0), 8.0);
    capable->set_speed(5000.0);
    // The speed is cut to its upper limit of 1000.
    EXPECT_EQ(capable->get_speed(), 1000.0);
}

TEST_F(TrackClipTest, EasesAreCutTo49PercentAndABlendOfZeroIsNoBlend)
{
    Ref<TrackClip> clip = ClipOf(Make<TestClipAsset>(), 0.0, 2.0);
    clip->set_easeInLength(1.5);
    // An ease may take at most 49 percent of the clip, so 1.5 on a 2 s clip becomes 0.98. A
    // negative ease becomes 0.
    EXPECT_DOUBLE_EQ(clip->get_easeInLength(), 2.0 * 0.49);
    clip->set_easeOutLength(-1.0);
    EXPECT_EQ(clip->get_easeOutLength(), 0.0);
    clip->set_easeInLength(0.5);
    clip->set_blendInLength(0.0);
    EXPECT_FALSE(clip->get_hasBlendIn());
    EXPECT_EQ(clip->get_fadeInLength(), 0.5) << "the ease-in stands in";
    clip->set_blendInLength(0.25);
    EXPECT_TRUE(clip->get_hasBlendIn());
    EXPECT_EQ(clip->get_fadeInLength(), 0.25);
    // The weight runs over the blend of 0.25 s and not the ease of 0.5 s, so it is already full at
    // 0.25.
    EXPECT_FLOAT_EQ(clip->FadeInWeight(0.25), 1.0f);
    EXPECT_FLOAT_EQ(clip->FadeInWeight(0.0), 0.0f);
    EXPECT_FLOAT_EQ(clip->FadeOutWeight(1.0), 1.0f) << "no ease-out: full weight";
}

TEST_F(TrackClipTest, ASingleKeyCurveReadsAsTheDefaultCurve)
{
    Ref<TrackClip> clip = ClipOf(Make<TestClipAsset>(), 0.0, 2.0);
    // One key is too few for a fade, so the getter puts a two-key curve from 0 to 1 in its place.
    auto keys = System::Array<QuarnEngine::Keyframe>::New(1);
    Ref<QuarnEngine::AnimationCurve> single = ScriptRuntime::New<QuarnEngine::AnimationCurve>(keys);
    clip->set_fadeInCurve(single);
    Ref<QuarnEngine::AnimationCurve> read = clip->get_fadeInCurve();
    EXPECT_NE(read.Get(), single.Get());
    EXPECT_EQ(read->get_length(), 2);
    EXPECT_FLOAT_EQ(read->Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(read->Evaluate(1.0f), 1.0f);
    // A second read returns the same object, so the replacement is kept in the clip and not built
    // on each call.
    EXPECT_EQ(clip->get_fadeInCurve().Get(), read.Get()) << "the default is stored";
    EXPECT_FLOAT_EQ(clip->get_fadeOutCurve()->Evaluate(0.0f), 1.0f);
}

// ExtrapolateTime is static and works on plain numbers, so this test needs no fixture.
TEST(TrackClipExtrapolation, MirrorAndRepeatFoldTimeIntoTheClip)
{
    struct Case
    {
        ExtrapolationMode mode;
        double time;
        double expected;
    };
    // The clip is 2 s long. Mirror at 3 is 1 past the end and comes back to 1; Repeat at 5 drops
    // two rounds, 5 - 4 = 1, and at -0.5 adds one, giving 1.5. Hold clamps to 0 and 2, while
    // Extend and Off return the time unchanged.
    const Case cases[] = {{ExtrapolationMode::Mirror, 3.0, 1.0}, {ExtrapolationMode::Mirror, -0.5, 0.5},
                          {ExtrapolationMode::Repeat, 5.0, 1.0}, {ExtrapolationMode::Repeat, -0.5, 1.5},
                          {ExtrapolationMode::Hold, -1.0, 0.0},  {ExtrapolationMode::Hold, 3.0, 2.0},
                          {ExtrapolationMode::Extend, 3.0, 3.0}, {ExtrapolationMode::Off, -1.0, -1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " at " << c.time);
        EXPECT_DOUBLE_EQ(TrackClip::ExtrapolateTime(c.mode, c.time, 2.0), c.expected);
    }
    // A clip of length zero has nothing to repeat, and the result is 0 instead of a remainder by
    // zero.
    EXPECT_EQ(TrackClip::ExtrapolateTime(ExtrapolationMode::Repeat, 3.0, 0.0), 0.0);
}

TEST_F(TrackClipTest, HoldBeforeTheClipOnlyInsideItsPreExtrapolationWindow)
{
    Ref<TrackClip> clip = ClipOf(Make<CapableClipAsset>(), 10.0, 2.0);
    clip->set_beforeMode(ExtrapolationMode::Hold);
    // The window reaches 2 s back from the start at 10, so it opens at 8: 7 is outside and 9
    // inside.
    clip->SetBeforeTime(2.0);
    EXPECT_FALSE(clip->IsBeforeClip(7.0));
    // Plain conversion: (7 - 10) * 1 + 0 = -3.
    EXPECT_EQ(clip->ToClipTime(7.0), -3.0) << "outside the window: not extrapolated";
    EXPECT_TRUE(clip->IsBeforeClip(9.0));
    EXPECT_EQ(clip->ToClipTime(9.0), 0.0);
    EXPECT_EQ(clip->get_extendedStart(), 8.0);
    clip->set_afterMode(ExtrapolationMode::Hold);
    clip->SetAfterTime(std::numeric_limits<double>::infinity());
    // The sum is the length, the after window cut to the limit, and the before window: 2 +
    // 1,000,000 + 2.
    EXPECT_EQ(clip->get_extendedLength(), 2.0 + TrackClip::kTimeLimit + 2.0) << "an endless window counts 1,000,000 s";
}

TEST_F(TrackClipTest, NonFiniteTimesAreLoggedAndRefusedAndOthersKeptInRange)
{
    Ref<TrackClip> clip = ClipOf(Make<TestClipAsset>(), 3.0, 2.0);
    // Clears what building the clip may have logged, so the entry found below comes from the
    // refused start time.
    m_Log.Clear();
    clip->set_startTime(std::numeric_limits<double>::infinity());
    EXPECT_EQ(clip->get_startTime(), 3.0);
    EXPECT_TRUE(m_Log.HasEntryContaining("finite"));
    clip->set_length(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(clip->get_length(), 2.0);
    // Finite values are clamped instead of refused: -4 becomes 0 and 5e6 becomes the limit. A
    // length of 0 is raised to something above zero.
    clip->set_startTime(-4.0);
    EXPECT_EQ(clip->get_startTime(), 0.0);
    clip->set_startTime(5e6);
    EXPECT_EQ(clip->get_startTime(), TrackClip::kTimeLimit);
    clip->set_length(0.0);
    EXPECT_GT(clip->get_length(), 0.0);
}

TEST_F(TrackClipTest, LoadingAVersionZeroClipMovesItsClipInIntoClipTime)
{
    Ref<TrackClip> clip = ClipOf(Make<CapableClipAsset>(), 0.0, 2.0);
    clip->set_speed(2.0);
    clip->set_sourceOffset(1.5);
    // A clip that was never serialized still has version 0, so this call treats it as an old one:
    // 1.5 * 2 = 3.
    clip->OnAfterDeserialize();
    EXPECT_EQ(clip->get_sourceOffset(), 3.0);
    // Saving stamps version 1, so the next load leaves the clip-in alone; a second upgrade would
    // give 6.
    clip->OnBeforeSerialize();
    EXPECT_EQ(clip->StoredFormatVersion(), 1);
    clip->OnAfterDeserialize();
    EXPECT_EQ(clip->get_sourceOffset(), 3.0) << "version 1 is not upgraded again";
}
} // namespace TimelineTests
