// The typed creation of tracks, markers and clips: the result comes back as the asked type, and the
// creation's own errors pass through.
#include "Packages/Timeline/Tests/TimelineFixture.h"
#include "Packages/Timeline/TrackGroup.h"
#include "Packages/Timeline/TypedCreation.h"

#include <gtest/gtest.h>

namespace TypedCreationTests
{
using namespace QuarnEngine::Timeline;
using namespace TimelineTests;
using ScriptRuntime::Ref;
using TypedCreationTest = TimelineTest;

TEST_F(TypedCreationTest, TracksMarkersAndClipsComeBackAsTheAskedType)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TrackGroup> group = CreateTrackAs<TrackGroup>(*timeline, nullptr, System::String::FromUtf8("group"));
    Keep(group);
    Ref<TestTrack> track = CreateTrackAs<TestTrack>(*timeline, group, System::String::FromUtf8("child"));
    Keep(track);
    ASSERT_TRUE(track);
    ASSERT_EQ(group->GetChildTracks()->Count(), 1);
    EXPECT_EQ((*group->GetChildTracks())[0].Get(), track.Get());
    Ref<TestMarker> marker = CreateMarkerAs<TestMarker>(*track, 1.5);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->get_time(), 1.5);
    Ref<TrackClip> clip = CreateClipAs<TestClipAsset>(*track);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(ScriptRuntime::Is<TestClipAsset>(clip->get_asset().Get()));
}

TEST_F(TypedCreationTest, TheCreationsErrorsPassThrough)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TestTrack> track = AddTrack<TestTrack>(timeline);
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { CreateMarkerAs<TestClipAsset>(*track, 1.0); }).className,
              ScriptAPIFixtures::RaisedBy([&] { track->CreateMarker(ScriptRuntime::TypeOf<TestClipAsset>(), 1.0); })
                  .className);
    Ref<AssetBoundTrack> assetBound = AddTrack<AssetBoundTrack>(timeline);
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { CreateMarkerAs<TestNotificationMarker>(*assetBound, 1.0); }).className,
              "InvalidOperationException");
}
} // namespace TypedCreationTests
