// A timeline built in code (a group with a track and its sub-track, clips with their curves and timing,
// markers, the marker track, a legacy clip; an animation track with its infinite clip and a clip asset)
// written with the serialized-file writer, the renamed fields stored under their former names, and read
// back through the script-object transfer.
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Packages/Timeline/AnimationTrack.h"
#include "Packages/Timeline/Tests/TimelineFixture.h"
#include "Packages/Timeline/TrackGroup.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tests/TestFolders.h"
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TimelineTests
{
namespace
{
::Object* NativeOf(const Ref<QuarnEngine::Object>& object)
{
    // The cast is unchecked: the wrapper must not be null, and its cached pointer must be a native
    // ::Object.
    return static_cast<::Object*>(object->GetCachedPtr());
}

// Every stored field of the clip that the test sets, as text, so two clips compare in one line.
std::string Describe(const Ref<TrackClip>& clip)
{
    // std::to_string prints six decimals, so a difference below that does not show. The values
    // come from the getters, which answer by the capabilities of the clip's asset, and not from
    // the raw fields.
    std::string text = Utf8(clip->get_displayName()) + " " + std::to_string(clip->get_startTime()) + "+" +
                       std::to_string(clip->get_length()) + " in " + std::to_string(clip->get_sourceOffset()) + " x" +
                       std::to_string(clip->get_speed()) + " ease " + std::to_string(clip->get_easeInLength()) + "/" +
                       std::to_string(clip->get_easeOutLength()) + " blend " +
                       std::to_string(clip->get_blendInLength()) + "/" + std::to_string(clip->get_blendOutLength()) +
                       " modes " + std::to_string(static_cast<int>(clip->get_beforeMode())) + "/" +
                       std::to_string(static_cast<int>(clip->get_afterMode())) + " owns " +
                       std::to_string(clip->get_ownsRecording()) + " curve";
    // Each key adds " time:value". The three-key curve of the second test gives "
    // 0.000000:0.000000 0.500000:0.800000 1.000000:1.000000".
    for (const QuarnEngine::Keyframe& key : *clip->get_fadeInCurve()->get_keys())
        text += " " + std::to_string(key.m_Time) + ":" + std::to_string(key.m_Value);
    return text;
}
} // namespace

// Adds to the timeline fixture what reading a file needs, and owns the second set of objects that
// reading creates. The originals stay alive beside them until TearDown, so the tests can compare
// the two and must tell them apart by pointer.
class TimelineRoundTripTest : public TimelineTest
{
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        // The async read manager is started before the persistent manager, and TearDown stops them
        // in the reverse order.
        InitializeAsyncReadManager();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        // Objects read from the file are not in m_Kept, so the base TearDown would not destroy
        // them. They go while the persistent manager is still up. An entry is null when its object
        // could not be loaded.
        for (::Object* object : m_Read)
            if (object != nullptr)
                DestroySingleObject(object);
        // Scripts go after the script objects that use them.
        for (::Object* script : m_ReadScripts)
            if (script != nullptr)
                DestroySingleObject(script);
        CleanupPersistentManager();
        CleanupAsyncReadManager();
        TimelineTest::TearDown();
    }

    // Writes the objects (and the scripts of the script objects among them) into one file, each object's
    // fields renamed as `renames` says ({object index, {field, stored name}}), and returns the script
    // object read from the file's first object.
    Ref<SequenceAsset> WriteAndRead(const std::vector<::Object*>& objects,
                                    const std::multimap<size_t, std::pair<const char*, const char*>>& renames)
    {
        // The file holds the scripts first and then the objects in the caller's order. With three
        // scripts, objects[0] is stored at index 3 and gets path ID 4.
        std::vector<::Object*> stored;
        for (::Object* object : objects)
            if (auto* behaviour = dynamic_cast<MonoBehaviour*>(object))
                if (std::find(stored.begin(), stored.end(), behaviour->GetScript()) == stored.end())
                    stored.push_back(behaviour->GetScript());
        // Taken before the objects are appended, this count is the offset between an index in
        // `objects` and one in `stored`.
        const size_t scripts = stored.size();
        stored.insert(stored.end(), objects.begin(), objects.end());
        // The table has to be complete before any object is written, because objects refer
        // forward: the timeline comes first and points to tracks stored after it. The path ID is
        // the index plus one here, in object.pathID and in the lookups after writing, and the
        // three must agree.
        ReferenceTable references;
        for (size_t i = 0; i < stored.size(); ++i)
            references[stored[i]->GetInstanceID()] = {0, static_cast<int64_t>(i + 1)};
        // The type records keep raw pointers to these trees, so the trees must live until
        // WriteSerializedFile has run. Holding them by unique_ptr keeps their addresses fixed
        // while the vector grows.
        std::vector<std::unique_ptr<TypeTree>> trees;
        SerializedFileDescription file;
        for (size_t i = 0; i < stored.size(); ++i)
        {
            trees.push_back(std::make_unique<TypeTree>(kMemTempAlloc));
            GenerateObjectTree(*stored[i], *trees.back());
            // Scripts are never renamed, and the keys of `renames` count from the first object,
            // hence the subtraction.
            if (i >= scripts)
            {
                // One object may have several renamed fields, which is why the map is a multimap:
                // the animation test has three entries under key 1.
                auto [first, last] = renames.equal_range(i - scripts);
                // Only the tree that describes the data changes; WriteObjectData takes its values
                // from the object and is not given the tree. A field name the tree lacks fails the
                // test here instead of leaving the rename untested.
                for (auto it = first; it != last; ++it)
                    EXPECT_TRUE(RenameStoredField(*trees.back(), 1, it->second.first, it->second.second));
            }
            // Each object gets a type record of its own, even when classes repeat, so the type ID
            // is simply the index. This lets one TestTrack be stored with a former field name
            // while the others in the same file keep the present one.
            WriterTypeRecord type;
            type.classID = stored[i]->GetClassID();
            type.tree = trees.back().get();
            file.types.push_back(type);
            WriterObject object;
            object.pathID = static_cast<int64_t>(i + 1);
            object.typeID = static_cast<uint32_t>(i);
            object.data = WriteObjectData(*stored[i], references);
            file.objects.push_back(std::move(object));
        }
        const std::string path = m_Folder / "timeline.assets";
        EXPECT_TRUE(WriteBytesToFile(path, WriteSerializedFile(file)));
        // The scripts read back go with the test too: a later test's file reuses their path IDs.
        for (size_t i = 0; i < scripts; ++i)
            m_ReadScripts.push_back(PPtr<::Object>(GetPersistentManager().GetInstanceIDFromPathAndFileID(
                                                       path.c_str(), static_cast<int64_t>(i + 1)))
                                        .
                                        operator->());
        // Pushed in the caller's order, so m_Read[i] is the loaded counterpart of objects[i], and
        // the tests index it that way.
        for (size_t i = 0; i < objects.size(); ++i)
            m_Read.push_back(PPtr<::Object>(GetPersistentManager().GetInstanceIDFromPathAndFileID(
                                                path.c_str(), static_cast<int64_t>(scripts + i + 1)))
                                 .
                                 operator->());
        // The timeline must be the first object passed in. As m_Read is only appended to, front()
        // belongs to the first call, so a test calls this once.
        auto* timeline = dynamic_cast<MonoBehaviour*>(m_Read.front());
        EXPECT_NE(timeline, nullptr);
        // The original is still in memory, so this proves that a new object was loaded and the old
        // one was not handed back.
        EXPECT_NE(timeline, objects.front());
        // Null comes back when the first object is missing or is no script object, so callers
        // assert the result before using it.
        return timeline != nullptr
                   ? ScriptRuntime::Cast<SequenceAsset>(static_cast<System::Object*>(timeline->GetInstance()))
                   : nullptr;
    }

    std::vector<::Object*> m_Read;
    std::vector<::Object*> m_ReadScripts;
    // Built with the fixture object and destroyed after TearDown, so it outlives the managers that
    // read from it.
    const ScopedTestFolder m_Folder{"timeline-round-trip"};
};

// Covers an animation track whose infinite clip fields are stored under older names, and an asset
// already at the latest version, whose values must come back without being upgraded.
TEST_F(TimelineRoundTripTest, AnAnimationTrackAndItsClipAssetReadBackWithTheInfiniteClipsFormerFieldNames)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    Ref<AnimationTrack> track = AddTrack<AnimationTrack>(timeline, nullptr, "animation");
    ::AnimationClip* clip = ::Object::Produce<::AnimationClip>();
    clip->AwakeFromLoad(AwakeFromLoadMode::Default);
    // The native clip was produced directly and not through Make, so it has to be kept by hand to
    // be destroyed after the test.
    Keep(WrapperOf<QuarnEngine::Object>(clip));
    track->set_infiniteClip(WrapperOf<QuarnEngine::AnimationClip>(clip));
    track->set_infiniteClipOffsetPosition({1.0f, 2.0f, 3.0f});
    track->set_infiniteClipPreExtrapolation(ExtrapolationMode::Repeat);
    track->set_infiniteTimeOffset(0.25);
    track->set_trackOffset(TrackOffsetMode::SceneOffsets);
    track->set_matchAxes(MatchAxesPresets::Position);
    track->set_position({0.0f, 4.0f, 0.0f});
    // The asset is not kept here: TearDown finds it through the clips of the kept track.
    Ref<AnimationClipAsset> asset =
        ScriptRuntime::Cast<AnimationClipAsset>(track->CreateClipFor(track->get_infiniteClip())->get_asset().Get());
    asset->set_position({5.0f, 0.0f, 0.0f});
    asset->set_eulerAngles({0.0f, 30.0f, 0.0f});
    asset->set_loopMode(ClipLoopMode::Never);
    asset->set_stripStartOffset(false);
    // What saving does first: the latest versions.
    track->OnBeforeSerialize();
    asset->OnBeforeSerialize();

    // The order gives the indices used elsewhere: 0 is the timeline, 1 the track whose fields are
    // renamed, and 3 the clip compared as m_Read[3].
    const Ref<SequenceAsset> read = WriteAndRead({NativeOf(timeline), NativeOf(track), NativeOf(asset), clip},
                                                 {{1, {"m_InfiniteOffsetPosition", "m_OpenClipOffsetPosition"}},
                                                  {1, {"m_InfiniteBeforeMode", "m_OpenClipPreExtrapolation"}},
                                                  {1, {"m_InfiniteTimeOffset", "m_OpenClipTimeOffset"}}});
    ASSERT_TRUE(read);
    ASSERT_EQ(read->get_rootTrackCount(), 1);
    Ref<AnimationTrack> readTrack = ScriptRuntime::As<AnimationTrack>(read->GetRootTrack(0));
    ASSERT_TRUE(readTrack);
    ASSERT_TRUE(readTrack->get_infiniteClip());
    // Comparing with m_Read[3] shows that the reference leads to the clip loaded from the file and
    // not to the original, which is still alive.
    EXPECT_EQ(readTrack->get_infiniteClip()->GetCachedPtr(), static_cast<void*>(m_Read[3]));
    EXPECT_EQ(readTrack->get_infiniteClipOffsetPosition().z, 3.0f) << "read from m_OpenClipOffsetPosition";
    EXPECT_EQ(readTrack->get_infiniteClipPreExtrapolation(), ExtrapolationMode::Repeat);
    EXPECT_EQ(readTrack->get_infiniteTimeOffset(), 0.25);
    EXPECT_EQ(readTrack->get_trackOffset(), TrackOffsetMode::SceneOffsets) << "the latest version is not upgraded";
    EXPECT_EQ(readTrack->get_matchAxes(), MatchAxesPresets::Position);
    EXPECT_EQ(readTrack->get_position().y, 4.0f);

    ASSERT_EQ(readTrack->get_clips()->Length(), 1);
    Ref<AnimationClipAsset> readAsset = ScriptRuntime::As<AnimationClipAsset>((*readTrack->get_clips())[0]->get_asset());
    ASSERT_TRUE(readAsset);
    EXPECT_EQ(readAsset->StoredFormatVersion(), AnimationClipAsset::kFormatVersion);
    EXPECT_EQ(readAsset->get_position().x, 5.0f);
    EXPECT_EQ(readAsset->get_eulerAngles().y, 30.0f) << "not recomputed from the obsolete rotation";
    EXPECT_EQ(readAsset->get_loopMode(), ClipLoopMode::Never);
    EXPECT_FALSE(readAsset->get_stripStartOffset());
}

// Covers a whole track tree. The values are checked on the loaded objects, and the links between
// them by identity, so that none leads back to the original timeline.
TEST_F(TimelineRoundTripTest, ATimelineReadsBackAsWrittenWithItsFormerFieldNames)
{
    Ref<SequenceAsset> timeline = MakeTimeline();
    timeline->set_fixedLength(12.5);
    timeline->get_editorOptions()->set_frameRate(30.0f);
    timeline->CreateMarkerTrack();
    Ref<TrackGroup> group = AddTrack<TrackGroup>(timeline, nullptr, "group");
    Ref<TestTrack> track = AddTrack<TestTrack>(timeline, group, "track");
    Ref<TestTrack> sub = AddTrack<TestTrack>(timeline, track, "sub");
    Ref<TestTrack> legacy = AddTrack<TestTrack>(timeline, nullptr, "legacy");
    sub->set_isMuted(true);
    legacy->set_locked(true);

    // The asset needs every capability: with a plain TestClipAsset the getters would answer speed
    // 1, clip-in 0 and no extrapolation whatever is stored, and the comparison would prove nothing
    // for those fields.
    Ref<TrackClip> capable = track->CreateClipFromPlayableAsset(Make<CapableClipAsset>());
    capable->set_displayName(SCRIPT_STR("capable"));
    capable->set_startTime(1.5);
    capable->set_length(2.25);
    capable->set_speed(2.0);
    capable->set_sourceOffset(0.5);
    capable->set_easeInLength(0.25);
    capable->set_blendOutLength(0.5);
    capable->set_beforeMode(ExtrapolationMode::Mirror);
    capable->set_afterMode(ExtrapolationMode::Hold);
    capable->set_ownsRecording(true);
    // Three keys with 0.8 in the middle, off the straight line from 0 to 1, so the curve cannot be
    // mistaken for the two-key default.
    auto keys = System::Array<QuarnEngine::Keyframe>::New(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        (*keys)[i].m_Time = 0.5f * static_cast<float>(i);
        (*keys)[i].m_Value = i == 1 ? 0.8f : static_cast<float>(i) / 2.0f;
    }
    capable->set_fadeInCurve(ScriptRuntime::New<QuarnEngine::AnimationCurve>(keys));
    Ref<TrackClip> plain = AddClip(sub, 4.0, 1.0);
    // TestMarker is no notification, while the other two are. The one at 6 s lies after every clip
    // end (1.5 + 2.25 = 3.75 and 4 + 1 = 5), so it decides the duration checked last.
    track->CreateMarker(ScriptRuntime::TypeOf<TestMarker>(), 0.75);
    track->CreateMarker(ScriptRuntime::TypeOf<TestNotificationMarker>(), 3.0);
    timeline->get_markerTrack()->CreateMarker(ScriptRuntime::TypeOf<TestNotificationMarker>(), 6.0);

    ::AnimationClip* legacyClip = ::Object::Produce<::AnimationClip>();
    legacyClip->AwakeFromLoad(AwakeFromLoadMode::Default);
    Keep(WrapperOf<QuarnEngine::Object>(legacyClip));
    legacy->SetLegacyAnimationClipForTests(WrapperOf<QuarnEngine::AnimationClip>(legacyClip));

    // Positions matter: index 0 and index 5 (legacy) have a renamed field, and index 8 is the
    // legacy clip compared as m_Read[8].
    std::vector<::Object*> objects = {NativeOf(timeline),
                                      NativeOf(timeline->get_markerTrack()),
                                      NativeOf(group),
                                      NativeOf(track),
                                      NativeOf(sub),
                                      NativeOf(legacy),
                                      NativeOf(capable->get_asset()),
                                      NativeOf(plain->get_asset()),
                                      legacyClip};
    // Markers are appended last so that the fixed indices above do not shift.
    for (const Ref<TrackBase>& owner : std::vector<Ref<TrackBase>>{track, timeline->get_markerTrack()})
        for (const Ref<QuarnEngine::ScriptableObject>& marker : *owner->GetMarkerObjects())
            objects.push_back(NativeOf(marker));
    const Ref<SequenceAsset> read =
        WriteAndRead(objects, {{0, {"m_FixedLength", "m_HackDuration"}}, {5, {"m_LegacyAnimationClip", "m_animClip"}}});
    ASSERT_TRUE(read);
    EXPECT_NE(read.Get(), timeline.Get());

    // The fixed length is stored but does not set the duration here, which comes out just below 6
    // s further down.
    EXPECT_EQ(read->StoredFixedLength(), 12.5) << "read from m_HackDuration";
    EXPECT_EQ(read->get_editorOptions()->get_frameRate(), 30.0f);
    // The test does not call OnBeforeSerialize on this timeline, and the stored version is still
    // 0.
    EXPECT_EQ(read->StoredFormatVersion(), 0);
    // The roots are the marker track, the group and the legacy track, in that order; the other two
    // tracks hang below the group.
    ASSERT_EQ(read->get_rootTrackCount(), 3);
    Ref<TrackBase> readMarkers = read->GetRootTrack(0);
    EXPECT_TRUE(ScriptRuntime::Is<MarkerOnlyTrack>(readMarkers));
    EXPECT_EQ(readMarkers.Get(), read->get_markerTrack().Get());
    Ref<TrackGroup> readGroup = ScriptRuntime::As<TrackGroup>(read->GetRootTrack(1));
    ASSERT_TRUE(readGroup);
    EXPECT_EQ(Utf8(readGroup->get_name()), "group");
    ASSERT_EQ(readGroup->GetChildTracks()->Count(), 1);
    Ref<TrackBase> readTrack = (*readGroup->GetChildTracks())[0];
    EXPECT_EQ(readTrack->get_owner().Get(), readGroup.Get());
    EXPECT_EQ(readTrack->get_sequence().Get(), read.Get());
    ASSERT_EQ(readTrack->GetChildTracks()->Count(), 1);
    Ref<TrackBase> readSub = (*readTrack->GetChildTracks())[0];
    EXPECT_TRUE(readSub->get_isMuted());
    // This track's parent is itself a track and not a group.
    EXPECT_TRUE(readSub->get_isSubTrack());
    Ref<TrackBase> readLegacy = read->GetRootTrack(2);
    EXPECT_TRUE(readLegacy->get_locked());
    ASSERT_TRUE(readLegacy->LegacyAnimationClip()) << "read from m_animClip";
    EXPECT_EQ(readLegacy->LegacyAnimationClip()->GetCachedPtr(), static_cast<void*>(m_Read[8]));

    ASSERT_EQ(readTrack->get_clips()->Length(), 1);
    Ref<TrackClip> readCapable = (*readTrack->get_clips())[0];
    // The text covers timing, modes and curve keys at once, so a failure prints both clips in
    // full.
    EXPECT_EQ(Describe(readCapable), Describe(capable));
    EXPECT_EQ(readCapable->get_track().Get(), readTrack.Get());
    EXPECT_EQ(readCapable->StoredFormatVersion(), 1);
    // An upgrade would multiply the clip-in by the speed and give 0.5 * 2 = 1.0.
    EXPECT_EQ(readCapable->get_sourceOffset(), 0.5) << "a version 1 clip keeps its clip-in";
    ASSERT_EQ(readSub->get_clips()->Length(), 1);
    EXPECT_EQ(Describe((*readSub->get_clips())[0]), Describe(plain));

    ASSERT_EQ(readTrack->GetMarkerCount(), 2);
    // True because of the marker at 3 s; the one at 0.75 s does not implement INotification.
    EXPECT_TRUE(readTrack->get_hasNotifications());
    EXPECT_EQ(readTrack->GetMarker(0)->get_time(), 0.75);
    // TestMarker marks only its time with SerializeField and not its parent, so the track has to
    // set the parent again through Initialize.
    EXPECT_EQ(readTrack->GetMarker(1)->get_parent().Get(), readTrack.Get()) << "told its track after loading";
    EXPECT_EQ(readMarkers->GetMarkerCount(), 1);
    // The end is one tick before the 6 s mark, so the check goes through TickTime to get the same
    // rounding.
    EXPECT_EQ(read->get_duration(), TickTime::FromSeconds(6.0).OneTickBefore().ToSeconds())
        << "the marker track's notification at 6 s ends it";
    EXPECT_EQ(read->get_outputTrackCount(), timeline->get_outputTrackCount());
}

} // namespace TimelineTests
