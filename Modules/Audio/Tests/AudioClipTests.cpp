// Audio clips: the stored fields through the four transfers, the kit mode and handle flags, the
// disabled-audio rule, loading with the clip from a serialized file (the post-read hook and the
// wake), unloading and reloading, scheduled starts and the exit of play mode.
#include "Modules/Audio/Tests/SoundTestSupport.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"

#include <cstring>
#include <string>
#include <vector>

namespace AudioTests
{
namespace
{
// Sets all fourteen fields that the order test lists, so that a reader which drops or swaps one
// leaves a difference for ExpectSameFields to find. Preloading, for instance, is turned off here
// because a new clip has it on, and a skipped field would otherwise go unnoticed.
void MakeUnusual(AudioClip& clip)
{
    clip.SetName("Bell");
    clip.SetLoadType(SampleClip::kCompressedInMemory);
    clip.SetChannels(2);
    clip.SetFrequency(22050);
    clip.SetBitsPerSample(24);
    clip.SetLength(2.75f);
    clip.SetIsTrackerFormat(true);
    clip.SetAmbisonic(true);
    clip.SetSubsoundIndex(3);
    clip.SetPreloadAudioData(false);
    clip.SetLoadInBackground(true);
    clip.SetLegacy3D(true);
    StreamedResource resource;
    resource.m_Source = "sounds/bell.resource";
    // The offset lies 16 bytes past 4 GiB. Cut to 32 bits it would come back as 16, so the
    // comparison also covers the upper half of the 64-bit field.
    resource.m_Offset = 0x100000010ull;
    resource.m_Size = 4096;
    clip.SetResource(resource);
    clip.SetCompressionFormat(7);
}

void ExpectSameFields(const AudioClip& a, const AudioClip& b)
{
    // Compares the text, because EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetLoadType(), b.GetLoadType());
    EXPECT_EQ(a.GetChannels(), b.GetChannels());
    EXPECT_EQ(a.GetFrequency(), b.GetFrequency());
    EXPECT_EQ(a.GetBitsPerSample(), b.GetBitsPerSample());
    // Exact equality is enough: 2.75 has an exact float form, and both readers should hand back
    // the same bits without any arithmetic.
    EXPECT_EQ(a.GetLength(), b.GetLength());
    EXPECT_EQ(a.GetIsTrackerFormat(), b.GetIsTrackerFormat());
    EXPECT_EQ(a.GetAmbisonic(), b.GetAmbisonic());
    EXPECT_EQ(a.GetSubsoundIndex(), b.GetSubsoundIndex());
    EXPECT_EQ(a.GetPreloadAudioData(), b.GetPreloadAudioData());
    EXPECT_EQ(a.GetLoadInBackground(), b.GetLoadInBackground());
    EXPECT_EQ(a.GetLegacy3D(), b.GetLegacy3D());
    EXPECT_TRUE(a.GetResource() == b.GetResource());
    EXPECT_EQ(a.GetCompressionFormat(), b.GetCompressionFormat());
}

// Loads the object if the ID is not in memory yet and checks its type before the cast. A failed
// load and an object of another class both give null, so callers assert on the result before they
// use it.
AudioClip* LoadClip(int32_t instanceID)
{
    Object* object = GetOrLoadObject(instanceID);
    return object != nullptr && object->Is<AudioClip>() ? static_cast<AudioClip*>(object) : nullptr;
}

} // namespace

TEST_F(SoundTest, ClipsStoreEveryFieldInOrderAndReadThemBackThroughEachReader)
{
    AudioClip& source = MakeClip(BankA());
    MakeUnusual(source);
    ByteBuffer bytes(kMemTempAlloc);
    // The bytes and the tree must come from the same object. The bytes carry no field names, and
    // the tree is what tells the safe reader which field lies where.
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    EXPECT_STREQ(tree.Root().Type(), "AudioClip");
    const std::vector<std::string> expected = {
        "m_Name:string",         "m_LoadType:int",         "m_Channels:int",         "m_Frequency:int",
        "m_BitsPerSample:int",   "m_Length:float",         "m_IsTrackerFormat:bool", "m_Ambisonic:bool",
        "m_SubsoundIndex:int",   "m_PreloadAudioData:bool", "m_LoadInBackground:bool", "m_Legacy3D:bool",
        "m_Resource:StreamedResource", "m_CompressionFormat:int",
    };
    // Order matters as much as the names and types: the plain read further down gets no tree, so a
    // value lands in the right field just because writer and reader visit the fields in the same
    // order.
    EXPECT_EQ(FieldsOf(tree.Root()), expected);
    TypeTreeIterator resource = tree.Root().Children();
    // Walks the siblings by name. The null check comes first so that a missing field ends the loop
    // and fails the assertion below, instead of passing a null iterator's name to strcmp.
    while (!resource.IsNull() && std::strcmp(resource.Name(), "m_Resource") != 0)
        resource = resource.Next();
    ASSERT_FALSE(resource.IsNull());
    EXPECT_EQ(FieldsOf(resource), (std::vector<std::string>{"m_Source:string", "m_Offset:UInt64", "m_Size:UInt64"}));

    AudioClip& streamed = MakeClip(StreamedResource());
    // The returned size has to equal the whole buffer. A reader that stopped early or ran over
    // would show up here even if the fields compared below happened to match.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    AudioClip& converted = MakeClip(StreamedResource());
    EXPECT_EQ(SafeReadObject(converted, tree, bytes), bytes.size());
    ExpectSameFields(source, streamed);
    ExpectSameFields(source, converted);

    AudioClip& fresh = *Object::Produce<AudioClip>();
    // Produce, unlike MakeClip, does not enter the clip in the fixture's list, so the test adds it
    // by hand.
    m_Clips.push_back(&fresh);
    EXPECT_TRUE(fresh.GetPreloadAudioData()) << "a new clip preloads";
    EXPECT_EQ(fresh.GetLoadType(), SampleClip::kDecompressOnLoad);
}

TEST_F(SoundTest, TheSafeReadConvertsAFieldStoredWithAnotherType)
{
    AudioClip& source = MakeClip(BankA());
    source.SetName("Bell");
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    TypeTreeData& data = tree.GetData();
    bool found = false;
    // Rewrites the stored type of one field in the tree and leaves the bytes as they are. Level 1
    // limits the match to the clip's direct fields, so a nested field of the same name would not
    // be touched. An int and a float both take four bytes, so the fields after it keep their
    // places.
    for (TypeTreeNode& node : data.m_Nodes)
        if (node.m_Level == 1 && std::strcmp(TypeTree_GetString(data, node.m_NameStrOffset), "m_Length") == 0)
        {
            node.m_TypeStrOffset = TypeTree_InternString(data, "int");
            found = true;
        }
    ASSERT_TRUE(found);
    // The name "Bell" (4 + 4 bytes) and four 4-byte fields come first.
    const int32_t stored = 3;
    // 8 bytes of name plus 4 x 4 bytes of load type, channels, frequency and bits per sample make
    // 24, where the length begins. A name of another size would move this offset. Taken as float
    // bits, the integer 3 would be about 4.2e-45, so reading 3.0 below proves a conversion and not
    // a plain copy.
    std::memcpy(bytes.data() + 24, &stored, sizeof(stored));
    AudioClip& converted = MakeClip(StreamedResource());
    EXPECT_EQ(SafeReadObject(converted, tree, bytes), bytes.size());
    EXPECT_FLOAT_EQ(converted.GetLength(), 3.0f);
    // The name and frequency come before the converted field and the resource after it. All three
    // must be intact, which shows that the conversion did not shift the read position.
    EXPECT_STREQ(converted.GetName(), "Bell");
    EXPECT_EQ(converted.GetFrequency(), static_cast<int32_t>(kRate));
    EXPECT_TRUE(converted.GetResource() == BankA());
}

TEST_F(SoundTest, TheClipsModeAndHandleFlagsFollowItsLoadTypeChannelsLengthAndFormat)
{
    struct Case
    {
        const char* name;
        int32_t loadType, channels;
        float length;
        int32_t format;
        bool tracker, background;
        uint32_t mode, flags;
    };
    // Rows differ in few inputs, so the effect of each can be read off. The load type turns the
    // shared 0x52 into 0x152, 0x252 or 0xD2, a tracker clip adds 0x4000 and background loading
    // adds 0x10000. A stream of 0.3 seconds gets the compressed mode while one of 0.5 seconds
    // streams. Six compressed channels stream in format 1 but not in format 0. No row joins
    // tracker and background, since that pair logs an error and is tested separately.
    const Case cases[] = {
        {"decoded", SampleClip::kDecompressOnLoad, 2, 1.0f, 1, false, false, 0x152, 0},
        {"decoded, hardware format", SampleClip::kDecompressOnLoad, 2, 1.0f, 4, false, false, 0x132, 0},
        {"decoded in the background", SampleClip::kDecompressOnLoad, 2, 1.0f, 8, false, true, 0x10132, 0},
        {"compressed", SampleClip::kCompressedInMemory, 2, 1.0f, 1, false, false, 0x252, 0},
        {"a short stereo stream", SampleClip::kStreaming, 2, 0.3f, 1, false, false, 0x252, 0},
        {"a long stream", SampleClip::kStreaming, 2, 0.5f, 1, false, false, 0xD2, 1},
        {"six channels compressed", SampleClip::kCompressedInMemory, 6, 1.0f, 1, false, false, 0xD2, 1},
        {"six channels compressed, format 0", SampleClip::kCompressedInMemory, 6, 1.0f, 0, false, false, 0x252, 0},
        {"a short six-channel stream", SampleClip::kStreaming, 6, 0.3f, 1, false, false, 0xD2, 1},
        {"a tracker clip compressed", SampleClip::kCompressedInMemory, 2, 1.0f, 1, true, false, 0x4252, 1},
        {"a tracker clip decoded", SampleClip::kDecompressOnLoad, 2, 1.0f, 1, true, false, 0x4152, 0},
        {"an unknown load type", 5, 2, 1.0f, 1, false, false, 0x52, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioClip& clip = MakeClip(BankA(), c.loadType);
        clip.SetChannels(c.channels);
        clip.SetLength(c.length);
        clip.SetCompressionFormat(c.format);
        clip.SetIsTrackerFormat(c.tracker);
        clip.SetLoadInBackground(c.background);
        // The test never calls Start: mode and flags are worked out from the clip's stored fields,
        // so setters called after MakeClip still count.
        EXPECT_EQ(clip.CalculateFMODMode(), c.mode);
        EXPECT_EQ(clip.CalculateHandleFlags(), c.flags);
    }
    // Checked before the tracker clip below is made, so the error found later can't have come from
    // a row of the table.
    EXPECT_TRUE(Messages().empty());

    AudioClip& tracker = MakeClip(BankA());
    tracker.SetIsTrackerFormat(true);
    tracker.SetLoadInBackground(true);
    // This equals the "tracker clip decoded" row, 0x4152. The 0x10000 that background loading adds
    // elsewhere is left out, although the clip asks for it.
    EXPECT_EQ(tracker.CalculateFMODMode(), 0x4152u) << "a tracker clip loads blocking";
    const std::optional<CapturedLogEntry> entry =
        Entry("At present background loading of tracked music files is not supported and will therefore block the "
              "system. Consider changing the load type of the AudioClip such that it is loaded when the scene is "
              "initialized.");
    // The optional must hold a value before it is dereferenced below, hence an assertion that ends
    // the test and not an expectation.
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->instanceID, tracker.GetInstanceID());
    EXPECT_EQ(entry->type, LogType::Error);
}

TEST_F(SoundTest, WithAudioDisabledEveryClipOperationIsASilentNoOp)
{
    AudioManager& manager = MakeManager();
    // The flag is set before the wake, because the wake is where the manager would otherwise make
    // its sound manager.
    manager.SetDisableAudio(true);
    manager.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(manager.GetSoundManager(), nullptr);
    AudioClip& clip = MakeClip(BankA());
    clip.PrepareLoadedData();
    EXPECT_EQ(clip.GetPendingSoundInstance(), nullptr);
    clip.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    clip.AwakeFromLoad(AwakeFromLoadMode::Default);
    // Loading and unloading report true although nothing happens, so a script sees no failure. The
    // request for a channel is answered with a null one.
    EXPECT_TRUE(clip.LoadAudioData());
    EXPECT_TRUE(clip.CreateChannel(false).IsNull());
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_TRUE(clip.UnloadAudioData());
    EXPECT_TRUE(Messages().empty()) << Console();

    // Disabled once a sound is loaded: the clip reads as without one.
    Start();
    AudioClip& loaded = MakeClip(BankA());
    loaded.AwakeFromLoad(AwakeFromLoadMode::Default);
    ASSERT_EQ(loaded.GetLoadState(), SoundHandle::kLoadStateLoaded);
    m_Manager->SetDisableAudio(true);
    // Turning audio off hides the loaded sound but does not destroy it. The state reads as none
    // and the unload does nothing, so the sound is there again as soon as the flag is cleared.
    EXPECT_EQ(loaded.GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_TRUE(loaded.CreateChannel(false).IsNull());
    EXPECT_TRUE(loaded.UnloadAudioData());
    m_Manager->SetDisableAudio(false);
    EXPECT_EQ(loaded.GetLoadState(), SoundHandle::kLoadStateLoaded) << "the unload was skipped";
}

TEST_F(SoundTest, UnloadAudioDataDestroysTheSoundAndTheNextPlayLoadsItAgain)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    clip.AwakeFromLoad(AwakeFromLoadMode::Default);
    ASSERT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_TRUE(clip.UnloadAudioData());
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_TRUE(Sounds().GetLoadedSounds().IsEmpty());
    // The clip is noted because it preloads: it was loaded when play mode began and has to be
    // loaded again afterwards. The background test below turns preloading off and finds this list
    // empty.
    EXPECT_EQ(Sounds().GetModifiedClips().Count(), 1u) << "a preloading clip is restored at the exit of play mode";
    // Asking for a channel loads the sound on demand. This clip loads blocking, so the channel is
    // already bound when the call returns; with a background load it would be bound later.
    SoundChannel channel = clip.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    EXPECT_TRUE(channel->IsBound());
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_TRUE(Messages().empty()) << Console();
}

TEST_F(SoundTest, UnloadAudioDataDuringABackgroundLoadWarnsAndWaitsForIt)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    clip.SetLoadInBackground(true);
    clip.SetPreloadAudioData(false);
    clip.LoadAudioData();
    // The unload has to meet a load still under way. If the sound had finished by now, the warning
    // would not be logged, so the test stops here instead of failing further down for a confusing
    // reason.
    ASSERT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoadingFSB);
    EXPECT_TRUE(clip.UnloadAudioData());
    const std::optional<CapturedLogEntry> entry = Entry(
        "Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some scripts "
        "may be doing too many dynamic load/unload operations which will negatively affect performance.");
    ASSERT_TRUE(entry.has_value()) << Console();
    EXPECT_EQ(entry->type, LogType::Warning);
    EXPECT_EQ(entry->instanceID, clip.GetInstanceID());
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateNone);
    // With both the loading and the disposed list empty right after the call, the unload must have
    // waited for the load and destroyed the sound itself, leaving nothing for a later update.
    EXPECT_TRUE(Sounds().GetLoadingSounds().IsEmpty());
    EXPECT_TRUE(Sounds().GetDisposedSounds().IsEmpty());
    EXPECT_TRUE(Sounds().GetModifiedClips().IsEmpty());
}

TEST_F(SoundTest, AClipLoadedFromItsFilePreparesItsSoundAfterTheReadAndRegistersItAwake)
{
    struct Case
    {
        const char* name;
        int32_t loadType;
        bool preload, background;
        SoundHandle::LoadState afterLoad;
    };
    // The expected state is the one straight after the file load, before any channel is asked for.
    // Streaming stays at none even though it preloads, so for a stream the preload flag alone
    // loads nothing; background loading is caught while still in progress.
    const Case cases[] = {
        {"preloading, blocking", SampleClip::kDecompressOnLoad, true, false, SoundHandle::kLoadStateLoaded},
        {"preloading, compressed", SampleClip::kCompressedInMemory, true, false, SoundHandle::kLoadStateLoaded},
        {"preloading in the background", SampleClip::kDecompressOnLoad, true, true, SoundHandle::kLoadStateLoadingFSB},
        {"not preloading", SampleClip::kDecompressOnLoad, false, false, SoundHandle::kLoadStateNone},
        {"streaming", SampleClip::kStreaming, true, false, SoundHandle::kLoadStateNone},
    };
    int64_t pathID = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start();
        AudioClip* source = Object::Produce<AudioClip>();
        source->SetResource(BankA());
        source->SetLoadType(c.loadType);
        source->SetPreloadAudioData(c.preload);
        source->SetLoadInBackground(c.background);
        source->SetFrequency(static_cast<int32_t>(kRate));
        source->SetChannels(1);
        source->SetLength(1.0f);
        ObjectFileBuilder file;
        // Each case gets its own path ID and file, clip1.assets to clip5.assets, so the persistent
        // manager can't answer with an object from an earlier case.
        file.Add(*source, ++pathID);
        const std::string path = *m_Folder / ("clip" + std::to_string(pathID) + ".assets");
        ASSERT_TRUE(file.WriteTo(path));
        // The source served to write the file. With it gone, the clip found below must come from
        // the file and not from memory.
        DestroySingleObject(source);

        const int32_t id = GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), pathID);
        AudioClip* clip = LoadClip(id);
        ASSERT_NE(clip, nullptr);
        m_Clips.push_back(clip);
        // The sound made after the read waits in this slot until the wake registers it with the
        // manager. For the cases that load at once, an empty slot together with the state below
        // shows that both steps ran.
        EXPECT_EQ(clip->GetPendingSoundInstance(), nullptr) << "registered when woken";
        EXPECT_EQ(clip->GetLoadState(), c.afterLoad);
        EXPECT_FLOAT_EQ(clip->get_length(), 1.0f);
        // Needed for the background case, whose sound is still loading. The cases without a sound
        // get theirs from CreateChannel, so all five end up loaded.
        WaitForLoad(clip->GetSoundHandle());
        SoundChannel channel = clip->CreateChannel(false);
        ASSERT_FALSE(channel.IsNull());
        EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded);
        EXPECT_TRUE(Messages().empty()) << Console();
    }
}

TEST_F(SoundTest, TheExitOfPlayModeReadsAnUnloadedPreloadingClipAgainFromItsFile)
{
    Start();
    AudioClip* source = Object::Produce<AudioClip>();
    source->SetResource(BankA());
    // The stored length is 2 seconds. Preloading is left at its default, which is on, and the exit
    // of play mode restores the clip because of that.
    source->SetLength(2.0f);
    ObjectFileBuilder file;
    file.Add(*source, 1);
    const std::string path = *m_Folder / "clip.assets";
    ASSERT_TRUE(file.WriteTo(path));
    DestroySingleObject(source);
    const int32_t id = GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), 1);
    AudioClip* clip = LoadClip(id);
    ASSERT_NE(clip, nullptr);
    m_Clips.push_back(clip);
    ASSERT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded);
    clip->UnloadAudioData();
    // Changes the clip in memory alone; the file keeps 2. If the exit of play mode merely loaded
    // the sound again, the length would still be 9 at the end.
    clip->SetLength(9.0f);
    ASSERT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateNone);
    // Invokes the callback directly in place of a real exit. It goes through the clips noted by
    // the unload above, reads this one from its file again and then empties the list.
    GetGlobalCallbacks().exitPlayMode.Invoke();
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded) << Console();
    EXPECT_FLOAT_EQ(clip->get_length(), 2.0f) << "its stored state is back";
    EXPECT_TRUE(Sounds().GetModifiedClips().IsEmpty());
}

TEST_F(SoundTest, AScheduledStartReachesTheChannelAsItsStartDelay)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    // Background loading lets the channel exist before its sound does, so the delay has to be kept
    // by the channel and handed to the kit later.
    clip.SetLoadInBackground(true);
    // The high word is 3 and the low word 5, together 12884901893. The operand is 64 bits wide
    // because shifting a 32-bit value by 32 is undefined.
    const uint64_t start = (uint64_t{3} << 32) | 5u;
    SoundChannel channel = clip.CreateChannel(false, start);
    ASSERT_FALSE(channel.IsNull());
    uint32_t hi = 0, lo = 0;
    channel->getDelay(AudioKit::kDelayTypeDSPClockStart, &hi, &lo);
    EXPECT_EQ(hi, 3u);
    EXPECT_EQ(lo, 5u);
    WaitForLoad(clip.GetSoundHandle());
    ASSERT_TRUE(channel->IsBound());
    // The whole list is compared, so the kit must have received the delay exactly once, high word
    // before low word, by the time the sound was bound.
    EXPECT_EQ(CallsStartingWith(TakeCalls(), "setDelay"), std::vector<std::string>{"setDelay(1,3,5)"});
}

TEST_F(SoundTest, AClipWithoutASourceNeverLoadsAndItsDestructionReleasesItsSound)
{
    Start();
    AudioClip& empty = MakeClip(StreamedResource());
    EXPECT_TRUE(empty.CreateChannel(false).IsNull());
    EXPECT_EQ(empty.GetLoadState(), SoundHandle::kLoadStateNone);

    AudioClip& clip = MakeClip(BankA());
    clip.AwakeFromLoad(AwakeFromLoadMode::Default);
    // The copied handle does not keep the sound alive. It turns null when the sound is destroyed,
    // which is how the test can still observe the sound after its clip is gone.
    SoundHandle held = clip.GetSoundHandle();
    ASSERT_FALSE(held.IsNull());
    // The clip was made last, so it is the last entry. It must leave the list before it is
    // destroyed, or the fixture would be left with a dangling pointer.
    m_Clips.pop_back();
    DestroySingleObject(&clip);
    EXPECT_TRUE(held.IsNull()) << "the clip's destruction destroyed its sounds";
    EXPECT_TRUE(Sounds().GetLoadedSounds().IsEmpty());
}
} // namespace AudioTests
