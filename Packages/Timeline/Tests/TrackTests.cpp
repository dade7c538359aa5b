// Tracks: mute and lock through the hierarchy, the cached clip array, the save and load hooks, the
// timeline a track belongs to, clip creation and placement, child tracks and their validation, outputs,
// and markers.
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Packages/Timeline/CreationUtilities.h"
#include "Packages/Timeline/GenericPlayableTrack.h"
#include "Packages/Timeline/Tests/TimelineFixture.h"
#include "Packages/Timeline/TrackGroup.h"

#include <gtest/gtest.h>

#include <limits>

namespace TimelineTests
{
using TrackTest = TimelineTest;

TEST_F(TrackTest, MuteInHierarchyFollowsGroupsOnly)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TrackGroup> outer = AddTrack<TrackGroup>(timeline);
    Ref<TrackGroup> inner = AddTrack<TrackGroup>(timeline, outer);
    Ref<TestTrack> leaf = AddTrack<TestTrack>(timeline, inner);
    Ref<TestTrack> sub = AddTrack<TestTrack>(timeline, leaf);
    EXPECT_FALSE(leaf->get_isMutedInHierarchy());
    outer->set_isMuted(true);
    EXPECT_TRUE(inner->get_isMutedInHierarchy());
    EXPECT_TRUE(leaf->get_isMutedInHierarchy()) << "the climb passes the unmuted inner group";
    outer->set_isMuted(false);
    leaf->set_isMuted(true);
    EXPECT_TRUE(leaf->get_isMutedInHierarchy());
    EXPECT_FALSE(sub->get_isMutedInHierarchy()) << "a muted parent that is not a group";
    leaf->set_locked(true);
    EXPECT_TRUE(sub->get_lockedInHierarchy());
    EXPECT_FALSE(inner->get_lockedInHierarchy());
}

TEST_F(TrackTest, ClipsReadTwiceAreOneArrayUntilTheClipListChanges)
{
    Ref<TestTrack> track = AddTrack<TestTrack>(MakeTimeline());
    AddClip(track, 0.0, 1.0);
    Ref<System::Array<TrackClip>> first = track->get_clips();
    EXPECT_EQ(track->get_clips().Get(), first.Get());
    EXPECT_EQ(track->GetClips().Get(), first.Get());
    Ref<TrackClip> added = AddClip(track, 1.0, 1.0);
    Ref<System::Array<TrackClip>> second = track->get_clips();
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_EQ(second->Length(), 2);
    EXPECT_TRUE(track->RemoveClip(added));
    EXPECT_NE(track->get_clips().Get(), second.Get());
    EXPECT_FALSE(track->RemoveClip(added));
}

TEST_F(TrackTest, OnlyVersionsBeforeThreeAreUpgradedOnLoad)
{
    Ref<TestTrack> track = AddTrack<TestTrack>(MakeTimeline());
    for (int32_t version : {0, 1, 2, 3})
    {
        SCOPED_TRACE(version);
        TestTrack::s_UpgradedFrom = -1;
        // The stored version as a load leaves it: saving writes 3, an older file holds less.
        track->OnBeforeSerialize();
        EXPECT_EQ(track->StoredFormatVersion(), 3);
        track->SetStoredFormatVersionForTests(version);
        track->OnAfterDeserialize();
        EXPECT_EQ(TestTrack::s_UpgradedFrom, version < 3 ? version : -1);
    }
}

TEST_F(TrackTest, ATrackRemovedFromItsTimelineHasNone)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TrackGroup> group = AddTrack<TrackGroup>(timeline);
    Ref<TestTrack> child = AddTrack<TestTrack>(timeline, group);
    EXPECT_EQ(child->get_sequence().Get(), timeline.Get());
    timeline->RemoveTrack(group);
    EXPECT_EQ(group->get_sequence().Get(), timeline.Get()) << "its owner is still set";
    group->set_owner(nullptr);
    EXPECT_TRUE(group->get_sequence().IsNull());
    EXPECT_TRUE(child->get_sequence().IsNull());
    EXPECT_TRUE(TrackBase::GetSequence(nullptr).IsNull());
}

TEST_F(TrackTest, NewClipsGoAfterTheLastEndWithTheirAssetsDurationWithinLimits)
{
    Ref<TestTrack> track = AddTrack<TestTrack>(MakeTimeline());
    Ref<TrackClip> first = track->CreateClip(ScriptRuntime::TypeOf<TestClipAsset>());
    Keep(first->get_asset());
    EXPECT_EQ(first->get_startTime(), 0.0);
    EXPECT_EQ(first->get_length(), 5.0) << "an infinite duration keeps the default";
    first->set_length(3.0);
    AddClip(track, 4.0, 3.0);
    Ref<TrackClip> third = track->CreateClip(ScriptRuntime::TypeOf<TestClipAsset>());
    Keep(third->get_asset());
    EXPECT_EQ(third->get_startTime(), 7.0);

    struct Case
    {
        double duration;
        double length;
    };
    const Case cases[] = {
        {0.0, 5.0}, {std::numeric_limits<double>::infinity(), 5.0}, {1e9, 1000000.0}, {0.001, 1.0 / 60.0}, {2.5, 2.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.duration);
        Ref<TestClipAsset> asset = Make<TestClipAsset>();
        asset->reportedDuration = c.duration;
        Ref<TrackClip> clip = track->CreateClipFromPlayableAsset(asset);
        ASSERT_TRUE(clip);
        EXPECT_DOUBLE_EQ(clip->get_length(), c.length);
        EXPECT_EQ(clip->get_asset().Get(), asset.Get());
        EXPECT_TRUE(track->RemoveClip(clip));
    }
}

TEST_F(TrackTest, ClipTypesAreCheckedAgainstTheTrackAnnotationsAndGenericTracksTakeAnyPlayableAsset)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TestTrack> track = AddTrack<TestTrack>(timeline);
    Ref<GenericPlayableTrack> generic = AddTrack<GenericPlayableTrack>(timeline);
    EXPECT_TRUE(track->IsClipTypeAllowed(ScriptRuntime::TypeOf<TestClipAsset>()));
    EXPECT_TRUE(track->IsClipTypeAllowed(ScriptRuntime::TypeOf<CapableClipAsset>())) << "derived types too";
    EXPECT_FALSE(track->IsClipTypeAllowed(ScriptRuntime::TypeOf<OtherClipAsset>()));
    EXPECT_TRUE(generic->IsClipTypeAllowed(ScriptRuntime::TypeOf<OtherClipAsset>()));
    EXPECT_FALSE(generic->IsClipTypeAllowed(ScriptRuntime::TypeOf<TestMarker>())) << "not a playable asset";
    EXPECT_EQ(
        ScriptAPIFixtures::RaisedBy([&] { track->CreateClip(ScriptRuntime::TypeOf<OtherClipAsset>()); }).className,
        "InvalidOperationException");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { track->CreateClipFromPlayableAsset(nullptr); }).className,
              "ArgumentNullException");
    EXPECT_EQ(track->get_clips()->Length(), 0);

    Ref<OtherClipAsset> asset = Make<OtherClipAsset>();
    asset->set_name(SCRIPT_STR("the asset's own name"));
    Ref<TrackClip> clip = generic->CreateClipFromPlayableAsset(asset);
    EXPECT_EQ(Utf8(clip->get_displayName()), "OtherClipAsset") << "named after the type, not the asset";
    Ref<TrackClip> byDefault = track->CreateDefaultClip();
    ASSERT_TRUE(byDefault);
    Keep(byDefault->get_asset());
    EXPECT_EQ(Utf8(byDefault->get_displayName()), "TestClipAsset");
    m_Log.Clear();
    EXPECT_TRUE(AddTrack<BareTrack>(timeline)->CreateDefaultClip().IsNull());
    EXPECT_TRUE(m_Log.HasEntryContaining("BareTrack"));
}

TEST_F(TrackTest, ChildTrackTypesFollowTheParentsAnnotationAndDepth)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TestTrack> root = AddTrack<TestTrack>(timeline);
    Ref<TestTrack> sub = AddTrack<TestTrack>(timeline, root);
    EXPECT_TRUE(sub->get_isSubTrack());
    EXPECT_TRUE(CreationUtilities::ValidateParentTrack(root, ScriptRuntime::TypeOf<TestTrack>())) << "depth 0 < 1";
    EXPECT_FALSE(CreationUtilities::ValidateParentTrack(sub, ScriptRuntime::TypeOf<TestTrack>())) << "depth 1";
    EXPECT_FALSE(CreationUtilities::ValidateParentTrack(root, ScriptRuntime::TypeOf<DerivedTestTrack>()))
        << "the exact type only";
    EXPECT_FALSE(
        CreationUtilities::ValidateParentTrack(AddTrack<BareTrack>(timeline), ScriptRuntime::TypeOf<TestTrack>()));
    EXPECT_FALSE(CreationUtilities::ValidateParentTrack(nullptr, ScriptRuntime::TypeOf<TestClipAsset>()));
    EXPECT_TRUE(CreationUtilities::ValidateParentTrack(nullptr, ScriptRuntime::TypeOf<BareTrack>()));
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { AddTrack<TestTrack>(timeline, sub); }).className,
              "InvalidOperationException");

    Ref<TrackGroup> group = AddTrack<TrackGroup>(timeline);
    Ref<TrackGroup> nested = AddTrack<TrackGroup>(timeline, AddTrack<TrackGroup>(timeline, group));
    for (Ref<System::Type> type :
         {ScriptRuntime::TypeOf<TestTrack>(), ScriptRuntime::TypeOf<BareTrack>(), ScriptRuntime::TypeOf<TrackGroup>()})
        EXPECT_TRUE(CreationUtilities::ValidateParentTrack(nested, type)) << Utf8(type->get_Name());
}

TEST_F(TrackTest, MovingTheLastChildBeforeAnother)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TrackGroup> group = AddTrack<TrackGroup>(timeline);
    Ref<TestTrack> a = AddTrack<TestTrack>(timeline, group, "A");
    Ref<TestTrack> b = AddTrack<TestTrack>(timeline, group, "B");
    Ref<TestTrack> c = AddTrack<TestTrack>(timeline, group, "C");
    auto order = [&]
    {
        std::string names;
        for (const Ref<TrackBase>& track : *group->GetChildTracks())
            names += Utf8(track->get_name());
        return names;
    };
    group->MoveLastChildBefore(c);
    EXPECT_EQ(order(), "ABC") << "before itself: nothing";
    group->MoveLastChildBefore(a);
    EXPECT_EQ(order(), "CAB");
    timeline->AddTrackInternal(Make<BareTrack>());
    EXPECT_EQ(timeline->get_outputTrackCount(), 4) << "the new root track joined the outputs: the caches were dropped";
}

TEST_F(TrackTest, OutputsNameTheTrackAndTheBindingTypeOfItsAttribute)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TestTrack> bound = AddTrack<TestTrack>(timeline, nullptr, "bound");
    Ref<BareTrack> bare = AddTrack<BareTrack>(timeline, nullptr, "bare");
    Ref<System::Array<QuarnEngine::Playables::PlayableBinding>> outputs = bound->get_outputs();
    ASSERT_EQ(outputs->Length(), 1);
    EXPECT_EQ(Utf8((*outputs)[0].get_streamName()), "bound");
    EXPECT_EQ((*outputs)[0].get_sourceObject().Get(), bound.Get());
    EXPECT_EQ((*outputs)[0].get_outputTargetType().Get(), ScriptRuntime::TypeOf<QuarnEngine::GameObject>().Get());
    ASSERT_EQ(bare->get_outputs()->Length(), 1);
    EXPECT_TRUE((*bare->get_outputs())[0].get_outputTargetType().IsNull());
    EXPECT_EQ(AddTrack<TrackGroup>(timeline)->get_outputs()->Length(), 0);
}

TEST_F(TrackTest, MarkersRefuseMissingObjectsAndNotificationsWhereTheBindingCannotTakeThem)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<TestTrack> track = AddTrack<TestTrack>(timeline);
    track->AddMarker(nullptr);
    EXPECT_EQ(track->GetMarkerCount(), 0);
    EXPECT_EQ(track->GetMarkerObjects()->Count(), 0) << "a missing object is not stored";

    Ref<TrackMarker> plain = track->CreateMarker(ScriptRuntime::TypeOf<TestMarker>(), 2.0);
    Ref<TrackMarker> note = track->CreateMarker(ScriptRuntime::TypeOf<TestNotificationMarker>(), 4.0);
    EXPECT_EQ(track->GetMarkerCount(), 2);
    EXPECT_TRUE(track->get_hasNotifications());
    EXPECT_EQ(plain->get_parent().Get(), track.Get());
    EXPECT_EQ(note->get_time(), 4.0);
    EXPECT_EQ(track->get_endTime(), 4.0) << "the latest notification ends the track";
    EXPECT_EQ(track->get_startTime(), 4.0);

    Ref<TestMarker> stranger = Make<TestMarker>();
    EXPECT_FALSE(track->DeleteMarkerObject(stranger));
    EXPECT_TRUE(stranger) << "not destroyed";
    Ref<QuarnEngine::ScriptableObject> removed = ScriptRuntime::As<QuarnEngine::ScriptableObject>(note);
    EXPECT_TRUE(track->DeleteMarker(note));
    EXPECT_FALSE(removed) << "destroyed with its removal";
    EXPECT_FALSE(track->get_hasNotifications());

    Ref<AssetBoundTrack> assetBound = AddTrack<AssetBoundTrack>(timeline);
    EXPECT_FALSE(assetBound->get_supportsNotifications());
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy(
                  [&] { assetBound->CreateMarker(ScriptRuntime::TypeOf<TestNotificationMarker>(), 1.0); })
                  .className,
              "InvalidOperationException");
    EXPECT_TRUE(assetBound->CreateMarker(ScriptRuntime::TypeOf<TestMarker>(), 1.0));
    EXPECT_EQ(assetBound->GetMarkerCount(), 1);
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { track->CreateMarker(ScriptRuntime::TypeOf<TestClipAsset>(), 1.0); })
                  .className,
              "InvalidOperationException");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { track->GetMarker(5); }).className, "IndexOutOfRangeException");
}
} // namespace TimelineTests

namespace TimelineTests
{
TEST_F(TrackTest, ParameterCurvesAreALegacyClipAtTheTimelinesFrameRateShownInTheHierarchy)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    timeline->get_editorOptions()->set_frameRate(24.0f);
    Ref<TestTrack> track = AddTrack<TestTrack>(timeline);
    track->set_hideFlags(QuarnEngine::HideFlags::HideAndDontSave);
    track->CreateCurves(nullptr);
    EXPECT_TRUE(track->get_curves().IsNull()) << "no clip factory: no clip";

    CreationUtilities::s_AnimationClipFactory = AnimationClipFactory::FromLambda(
        [this]
        {
            ::AnimationClip* native = ::Object::Produce<::AnimationClip>();
            native->AwakeFromLoad(AwakeFromLoadMode::Default);
            Ref<QuarnEngine::AnimationClip> clip = WrapperOf<QuarnEngine::AnimationClip>(native);
            Keep(clip);
            return clip;
        });
    track->CreateCurves(nullptr);
    CreationUtilities::s_AnimationClipFactory = nullptr;
    Ref<QuarnEngine::AnimationClip> curves = track->get_curves();
    ASSERT_TRUE(curves);
    EXPECT_TRUE(curves->get_legacy());
    EXPECT_EQ(curves->get_frameRate(), 24.0f);
    EXPECT_EQ(Utf8(curves->get_name()), "Track Parameters");
    EXPECT_EQ(curves->get_hideFlags(), static_cast<QuarnEngine::HideFlags>(60)) << "the track's flags without bit 1";
    track->CreateCurves(SCRIPT_STR("other"));
    EXPECT_EQ(track->get_curves().Get(), curves.Get()) << "made once";
    EXPECT_TRUE(timeline->DeleteTrack(track));
    EXPECT_FALSE(curves) << "deleted with the track's recorded animation";
}

TEST_F(TrackTest, HideFlagsPassToSubAssets)
{
    Ref<TestTrack> track = AddTrack<TestTrack>(MakeTimeline());
    Ref<TestMarker> shown = Make<TestMarker>();
    CreationUtilities::PropagateHideFlags(shown, track);
    EXPECT_EQ(shown->get_hideFlags(), QuarnEngine::HideFlags::HideInHierarchy);
    track->set_hideFlags(QuarnEngine::HideFlags::DontSaveInBuild);
    Ref<TestMarker> unsaved = Make<TestMarker>();
    CreationUtilities::PropagateHideFlags(unsaved, track);
    EXPECT_EQ(unsaved->get_hideFlags(), QuarnEngine::HideFlags::DontSave);
}
} // namespace TimelineTests

namespace TimelineTests
{
// The span refresh behind a track's start and end: clips' extrapolation windows from their neighbours.
TEST_F(TrackTest, ExtrapolationWindowsReachTheNeighboursAndVanishBelowTheThreshold)
{
    Ref<TestTrack> track = AddTrack<TestTrack>(MakeTimeline());
    auto clipAt = [&](double start, double length)
    {
        Ref<TrackClip> clip = track->CreateClipFromPlayableAsset(Make<CapableClipAsset>());
        clip->set_startTime(start);
        clip->set_length(length);
        return clip;
    };
    Ref<TrackClip> first = clipAt(1.0, 2.0);
    Ref<TrackClip> touching = clipAt(3.0, 1.0);
    Ref<TrackClip> nearly = clipAt(4.0 + 5e-12, 1.0);
    Ref<TrackClip> last = clipAt(8.0, 1.0);
    EXPECT_EQ(track->get_startTime(), 1.0);
    EXPECT_EQ(track->get_endTime(), 9.0);
    EXPECT_EQ(first->StoredBeforeTime(), 1.0) << "back to the timeline's start";
    EXPECT_EQ(first->StoredAfterTime(), 0.0) << "touching";
    EXPECT_EQ(touching->StoredBeforeTime(), 0.0);
    EXPECT_EQ(touching->StoredAfterTime(), 0.0) << "a gap of 5e-12 s is below the threshold";
    EXPECT_EQ(nearly->StoredBeforeTime(), 0.0);
    EXPECT_NEAR(nearly->StoredAfterTime(), 3.0, 1e-9);
    EXPECT_NEAR(last->StoredBeforeTime(), 3.0, 1e-9);
    EXPECT_EQ(last->StoredAfterTime(), std::numeric_limits<double>::infinity()) << "nothing follows";

    // A clip whose after-extrapolation fills the gap leaves the next one none before it.
    nearly->set_afterMode(ExtrapolationMode::Hold);
    last->set_startTime(10.0);
    EXPECT_EQ(track->get_endTime(), 11.0) << "a moved start changes the items hash";
    EXPECT_EQ(last->StoredBeforeTime(), 0.0);
}
} // namespace TimelineTests
