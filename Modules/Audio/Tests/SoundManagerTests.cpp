// The sound manager over the stepped kit and real sound banks in a resource file: sharing of loaded
// sounds, the load states of every load type with blocking and background opens, the failures and
// their messages, and disposal.
#include "Modules/Audio/Tests/SoundTestSupport.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <functional>
#include <vector>

namespace AudioTests
{
// Each row asks for two sounds in turn while the first handle is still held, then compares the
// instance pointers. A row differs from the plain request in one respect, so a wrong result points
// at one part of the match. The streamed row and the background row repeat the same request twice,
// which shows that those sounds are not even shared with their own equal.
TEST_F(SoundTest, GetHandleSharesOnlyALoadedSoundOfTheSameRegionSubsoundModeAndNoStreamedFlag)
{
    // The default mode lacks the background bit, so the plain first request is already loaded when
    // the second one is made. Only loaded sounds are shared, so a background default would make
    // the first row fail.
    struct Request
    {
        StreamedResource resource;
        int32_t subsound = 0;
        uint32_t mode = kDecoded;
        uint32_t flags = 0;
        bool forceNew = false;
    };
    StreamedResource larger = BankA();
    // Bank B follows bank A in the file, so the 8 extra bytes still lie inside it. The larger
    // region can be read and the sound loads without a message; only the size comparison keeps the
    // two apart.
    larger.m_Size += 8;
    const Request plain{BankA()};
    struct Case
    {
        const char* name;
        Request first, second;
        bool shared;
    };
    const Case cases[] = {
        {"same resource, sub-sound and mode", plain, plain, true},
        {"another offset", plain, {BankB()}, false},
        {"another size", plain, {larger}, false},
        {"another sub-sound", plain, {BankA(), 1}, false},
        {"another mode", plain, {BankA(), 0, kCompressed}, false},
        {"the streamed flag", {BankA(), 0, kDecoded, SoundHandle::kSoundFlagStreamed},
         {BankA(), 0, kDecoded, SoundHandle::kSoundFlagStreamed}, false},
        {"forceNew", plain, {BankA(), 0, kDecoded, 0, true}, false},
        {"the first still loading", {BankA(), 0, kDecoded | kBackground}, {BankA(), 0, kDecoded | kBackground}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start();
        AudioClip& one = MakeClip(BankA());
        AudioClip& two = MakeClip(BankA());
        SoundHandle first =
            Sounds().GetHandle(c.first.resource, c.first.subsound, c.first.mode, c.first.flags, &one, c.first.forceNew);
        // Nothing may update the manager between the two requests: in the background row the first
        // sound has to be still loading when the second request arrives.
        SoundHandle second = Sounds().GetHandle(c.second.resource, c.second.subsound, c.second.mode, c.second.flags, &two,
                                                c.second.forceNew);
        ASSERT_FALSE(first.IsNull());
        ASSERT_FALSE(second.IsNull());
        EXPECT_EQ(first.GetInstance() == second.GetInstance(), c.shared);
        if (c.shared)
        {
            // Sharing does not hand the sound over. The second clip only gets a handle, which
            // matters for UnloadClip, where the owner decides.
            EXPECT_EQ(second.GetInstance()->m_Clip.Get(), &one) << "the sound stays the first clip's";
        }
        // In the background row both instances are still loading here. Waiting for them lets a
        // late failure reach the log before the check that it is empty.
        WaitForLoad(first);
        WaitForLoad(second);
        EXPECT_TRUE(Messages().empty()) << Console();
    }
}

// The states are sampled once after GetHandle and then after each pair of updates, and only
// changes are recorded. A state entered and left within one pass is not seen, so the test checks
// the direction of the changes and the final state, not a full list of steps.
TEST_F(SoundTest, LoadStatesRunFromLoadingToLoadedForEveryLoadTypeAndOpen)
{
    struct Case
    {
        const char* name;
        uint32_t mode;
        // Blocking rows must be loaded when GetHandle returns; background rows must still be
        // waiting for their container.
        SoundHandle::LoadState afterGetHandle;
        bool decodedSample;
    };
    const Case cases[] = {
        {"decoded, blocking", kDecoded, SoundHandle::kLoadStateLoaded, true},
        {"decoded, opened by the kit in the background", kDecoded | kBackground, SoundHandle::kLoadStateLoadingFSB, true},
        {"compressed, read in the background", kCompressed | kBackground, SoundHandle::kLoadStateLoadingFSB, false},
        {"compressed in memory, blocking", kCompressed, SoundHandle::kLoadStateLoaded, false},
        {"streamed, blocking", kStreamed, SoundHandle::kLoadStateLoaded, false},
        {"streamed, opened in the background", kStreamed | kBackground, SoundHandle::kLoadStateLoadingFSB, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start();
        AudioClip& clip = MakeClip(BankA());
        // Sub-sound 1 is the second of bank A's two, so the load has to pick it out of the
        // container instead of settling for the first.
        SoundHandle handle = Sounds().GetHandle(BankA(), 1, c.mode, 0, &clip, false);
        ASSERT_FALSE(handle.IsNull());
        SoundHandle::Instance& instance = *handle.GetInstance();
        EXPECT_EQ(handle->GetLoadState(), c.afterGetHandle);
        std::vector<SoundHandle::LoadState> seen{handle->GetLoadState()};
        {
            // The braces end the watchdog with the loop, so it bounds only the wait and not the
            // checks that follow.
            TestWatchdog watchdog("a sound loading");
            while (handle->GetLoadState() != SoundHandle::kLoadStateLoaded &&
                   handle->GetLoadState() != SoundHandle::kLoadStateFailed)
            {
                Sounds().Update();
                Kit().update();
                if (handle->GetLoadState() != seen.back())
                    seen.push_back(handle->GetLoadState());
            }
        }
        ASSERT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoaded) << Console();
        // The comparison uses the numeric order of the enumerators, so LoadState has to list its
        // loading states in the order a load passes through them. Blocking rows have a single
        // recorded state and skip this loop.
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_LT(seen[i - 1], seen[i]) << "states only go forward";
        // Decoded samples are held in memory of the instance's own; the compressed and streamed
        // rows must leave this pointer null.
        EXPECT_EQ(instance.m_PCMData != nullptr, c.decodedSample);
        EXPECT_NE(instance.m_Sound, nullptr);
        // A finished sound has moved from the loading list to the loaded one, and must not be
        // counted in both.
        EXPECT_EQ(Sounds().GetLoadingSounds().Count(), 0u);
        EXPECT_EQ(Sounds().GetLoadedSounds().Count(), 1u);
        EXPECT_FLOAT_EQ(handle->GetFrequency(), static_cast<float>(kRate));
        // The sub-sound has 4410 frames at 44100 a second: 4410 / 44100 = 0.1 s, or 100 ms.
        EXPECT_FLOAT_EQ(handle->GetLengthMS(), 100.0f);
        EXPECT_TRUE(Messages().empty()) << Console();
    }
}

// Goes below GetHandle and runs its two steps apart: CreateSoundInstance opens the sound,
// IntegrateFMODSound registers it. That makes the state between them visible, which GetHandle's
// callers do not see.
TEST_F(SoundTest, ANewInstanceStartsInTheStateOfItsOpenAndRegistrationSetsTheGivenOne)
{
    struct Case
    {
        const char* name;
        uint32_t mode;
        SoundHandle::LoadState created, registered;
    };
    const Case cases[] = {
        {"blocking", kDecoded, SoundHandle::kLoadStateLoadingSubsound, SoundHandle::kLoadStateLoaded},
        {"opened by the kit in the background", kDecoded | kBackground, SoundHandle::kLoadStateLoadingSubsound,
         SoundHandle::kLoadStateLoadingFSB},
        {"read in the background", kCompressed | kBackground, SoundHandle::kLoadStateLoadingFSB,
         SoundHandle::kLoadStateLoadingFSB},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start();
        AudioClip& clip = MakeClip(BankA());
        SoundHandle::Instance* instance = nullptr;
        const StreamedResource bank = BankA();
        // The size comes before the offset in this call, the reverse of their order in the
        // resource file's description. Both are plain integers, so swapped arguments would
        // compile.
        ASSERT_EQ(CreateSoundInstance(&instance, bank.m_Source.c_str(), c.mode, &clip, static_cast<uint32_t>(bank.m_Size),
                                      static_cast<int32_t>(bank.m_Offset)),
                  AudioKit::kResultOk);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->GetLoadState(), c.created);
        EXPECT_FALSE(instance->m_ListNode.IsInList()) << "registered only by IntegrateFMODSound";
        // The same state is handed in for each row. The blocking sound is nevertheless loaded on
        // return, because its open is already over and registration carries it forward; the
        // background ones stay at the state given.
        SoundHandle handle = Sounds().IntegrateFMODSound(instance, bank, 0, 0, SoundHandle::kLoadStateLoadingFSB);
        EXPECT_EQ(handle->GetLoadState(), c.registered);
        WaitForLoad(handle);
        EXPECT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoaded);
    }
}

// The clip's format and length are set before GetHandle because the loop points are applied while
// the sound is being created. Setting them afterwards would leave the container as the kit made
// it.
TEST_F(SoundTest, AFormatSevenClipGetsItsFixedLoopPointsOnTheSoundTheKitReturns)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    clip.SetCompressionFormat(SampleClip::kFormatWithFixedLoopPoints);
    // The length replaces the 0.1 s from MakeClip. At the clip's 44100 frames a second, 1.5 s is
    // 66150 frames, and 2112 + 66150 = 68262, the end expected below.
    clip.SetLength(1.5f);
    SoundHandle handle = Sounds().GetHandle(BankA(), 0, kDecoded, 0, &clip, false);
    ASSERT_FALSE(handle.IsNull());
    // The points are read from the container, the sound the kit's create call returned, and not
    // from the sub-sound that is played.
    AudioKit::Sound* container = handle.GetInstance()->m_FSB;
    ASSERT_NE(container, nullptr);
    uint32_t start = 0, end = 0;
    ASSERT_EQ(container->getLoopPoints(&start, AudioKit::kTimeUnitPCM, &end, AudioKit::kTimeUnitPCM), AudioKit::kResultOk);
    EXPECT_EQ(start, 2112u);
    EXPECT_EQ(end, 68262u);

    // Bank B is another region, so this request cannot be answered with the sound loaded above and
    // really goes through creation.
    AudioClip& other = MakeClip(BankB());
    other.SetCompressionFormat(1);
    SoundHandle plain = Sounds().GetHandle(BankB(), 0, kDecoded, 0, &other, false);
    ASSERT_NE(plain.GetInstance()->m_FSB, nullptr);
    // The variable still holds 2112 from the first read, so a call that failed and left it
    // untouched would make the next check fail instead of passing unnoticed.
    plain.GetInstance()->m_FSB->getLoopPoints(&start, AudioKit::kTimeUnitPCM, &end, AudioKit::kTimeUnitPCM);
    EXPECT_NE(start, 2112u) << "other formats are left alone";
}

// Checks the read failure first on CreateSoundInstance, where the result code is visible, and then
// through GetHandle, which turns it into a null handle and must leave nothing in either list.
TEST_F(SoundTest, AResourceThatCannotBeReadLeavesNoInstanceAndReportsWithTheClip)
{
    Start();
    AudioClip& clip = MakeClip(Missing());
    // The pointer starts out as a non-null value that is no instance, and is never dereferenced.
    // Only a function that writes null on failure can pass the check below.
    SoundHandle::Instance* instance = reinterpret_cast<SoundHandle::Instance*>(&clip);
    const StreamedResource missing = Missing();
    EXPECT_EQ(CreateSoundInstance(&instance, missing.m_Source.c_str(), kCompressed, &clip, 64, 0), AudioKit::kResultFileBad);
    EXPECT_EQ(instance, nullptr);
    // Entry compares the whole text, so the doubled word belongs to the expected message and has
    // to match what the sound code logs.
    const std::optional<CapturedLogEntry> entry = Entry("Failed reading FSB data for for AudioClip.");
    ASSERT_TRUE(entry.has_value()) << Console();
    EXPECT_EQ(entry->instanceID, clip.GetInstanceID());
    EXPECT_EQ(entry->type, LogType::Error);

    EXPECT_TRUE(Sounds().GetHandle(missing, 0, kCompressed, 0, &clip, false).IsNull());
    EXPECT_TRUE(Sounds().GetLoadedSounds().IsEmpty());
    EXPECT_TRUE(Sounds().GetLoadingSounds().IsEmpty());
    // Without a place for the result the call is refused as a bad parameter, a different code from
    // the unreadable file's.
    EXPECT_EQ(CreateSoundInstance(nullptr, missing.m_Source.c_str(), kCompressed, &clip, 64, 0), AudioKit::kResultInvalidParam);
}

// The stream is no bank, yet the load succeeds and logs nothing: a first refusal by the kit must
// stay silent as long as the second open works.
TEST_F(SoundTest, DataThatIsNoSoundBankIsOpenedOnceMoreWithoutTheSuggestedType)
{
    Start();
    const StreamedResource ogg = PlainOgg();
    AudioClip& clip = MakeClip(ogg);
    SoundHandle handle = Sounds().GetHandle(ogg, 0, kDecoded, 0, &clip, false);
    ASSERT_FALSE(handle.IsNull()) << Console();
    EXPECT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoaded);
    // With no container kept apart, clean-up and loop code has to cope with a null m_FSB on a
    // sound that is loaded.
    EXPECT_EQ(handle.GetInstance()->m_FSB, nullptr) << "no sub-sounds: the container is the sound";
    EXPECT_TRUE(Messages().empty()) << Console();
}

// Compares the complete message on the two paths, which differ only in the final full stop: the
// background path adds one and the immediate path does not.
TEST_F(SoundTest, ACreationFailureReportsTheResourceAndTheKitTextOnBothPaths)
{
    // The kit refuses an empty region of memory at once; a region that is no bank it refuses twice.
    StreamedResource empty = NotABank();
    empty.m_Size = 0;
    struct Case
    {
        const char* name;
        StreamedResource resource;
        uint32_t mode;
        AudioKit::Result result;
        const char* ending;
    };
    const Case cases[] = {
        {"created at once", NotABank(), kDecoded, AudioKit::kResultFormat, ""},
        {"created from bytes read in the background", empty, kCompressed | kBackground, AudioKit::kResultInvalidParam, "."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioClip* clip = nullptr;
        SoundHandle handle = StartAndRequest(c.resource, c.mode, clip);
        // On the immediate path the handle is already null and this returns at once. On the
        // background path it runs the updates until the bytes are read and the creation from them
        // has failed.
        WaitForLoad(handle);
        const std::string expected = "Error: Cannot create FMOD::Sound instance for resource " + ResourcePath() + ", (" +
                                     KitText(c.result) + ")" + c.ending;
        const std::optional<CapturedLogEntry> entry = Entry(expected);
        ASSERT_TRUE(entry.has_value()) << Console();
        EXPECT_EQ(entry->instanceID, 0) << "creation failures name no clip";
        // The immediate path is refused twice by the kit but may report only once. StartAndRequest
        // clears the log, so entries of the previous row are not counted.
        EXPECT_EQ(CountEntries("Cannot create"), 1);
        // After the wait a failed background sound may still exist in its failed state; this
        // further update is what disposes it.
        Sounds().Update();
        EXPECT_TRUE(handle.IsNull()) << "no instance is left (a failed background load goes in the next frame)";
        EXPECT_TRUE(Sounds().GetLoadingSounds().IsEmpty());
        EXPECT_TRUE(Sounds().GetDisposedSounds().IsEmpty());
    }
}

// Here the open is accepted and the error appears later, so there is an instance to inspect and
// the message carries the clip's ID, unlike that of a creation failure.
TEST_F(SoundTest, ABadBankOrAFailedReadEndsTheLoadFailedWithItsMessage)
{
    struct Case
    {
        const char* name;
        StreamedResource resource;
        uint32_t mode;
        const char* message;
    };
    const Case cases[] = {
        {"a bank the kit cannot open", NotABank(), kDecoded | kBackground, "Loading FSB failed."},
        {"a background read that fails", Missing(), kBase | kBackground, "Failed loading FSB data for AudioClip."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioClip* clip = nullptr;
        SoundHandle handle = StartAndRequest(c.resource, c.mode, clip);
        ASSERT_FALSE(handle.IsNull());
        SoundHandle::Instance* instance = handle.GetInstance();
        TestWatchdog watchdog("a failing load");
        while (instance->GetLoadState() != SoundHandle::kLoadStateFailed)
        {
            // The instance is advanced directly, not through the manager's Update, because that
            // would dispose it as soon as it failed. The loop's raw pointer would then dangle, and
            // there would be no failed sound left to ask for a channel.
            instance->UpdateLoadState();
            Kit().update();
        }
        EXPECT_TRUE(handle.CreateChannel(false).IsNull()) << "a failed sound never plays";
        const std::optional<CapturedLogEntry> entry = Entry(c.message);
        ASSERT_TRUE(entry.has_value()) << Console();
        EXPECT_EQ(entry->instanceID, clip->GetInstanceID());
        Sounds().Update();
        EXPECT_TRUE(handle.IsNull()) << "a failed sound is disposed";
        EXPECT_TRUE(Sounds().GetDisposedSounds().IsEmpty());
    }
}

// Dropping the last handle must not cancel a load: the sound finishes without any user and then
// answers the next equal request.
TEST_F(SoundTest, ASoundReleasedWhileLoadingStaysCachedAndIsSharedOnceLoaded)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    // The raw pointer outlives the handle on purpose. It is compared at the end but not
    // dereferenced once the handle is gone.
    SoundHandle::Instance* instance = nullptr;
    {
        SoundHandle handle = Sounds().GetHandle(BankA(), 0, kDecoded | kBackground, 0, &clip, false);
        instance = handle.GetInstance();
        ASSERT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoadingFSB);
    }
    {
        TestWatchdog watchdog("a released sound loading");
        // No handle is left for WaitForLoad, so arrival in the loaded list marks the end of the
        // load.
        while (Sounds().GetLoadedSounds().IsEmpty())
        {
            Sounds().Update();
            Kit().update();
        }
    }
    EXPECT_TRUE(Sounds().GetDisposedSounds().IsEmpty());
    // The mode is part of the match, so the request repeats the background bit although the sound
    // is loaded by now.
    SoundHandle again = Sounds().GetHandle(BankA(), 0, kDecoded | kBackground, 0, &clip, false);
    EXPECT_EQ(again.GetInstance(), instance);
}

// Disposal has two stages: the handles are cut off at once, while the instance stays queued
// because the reader and the kit may still be using its memory.
TEST_F(SoundTest, ASoundDisposedWhileStillOpeningStaysQueuedUntilTheReadAndTheOpenEnd)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    SoundHandle handle = Sounds().GetHandle(BankA(), 0, kBase | kBackground, 0, &clip, false);
    SoundHandle::Instance* instance = handle.GetInstance();
    ASSERT_NE(instance, nullptr);
    instance->Dispose();
    EXPECT_TRUE(handle.IsNull()) << "every handle reads null at once";
    EXPECT_EQ(Sounds().GetDisposedSounds().Count(), 1u);
    // One flush is enough although the load was under way, with no updates run in between. The
    // instance pointer must not be used after this call.
    Sounds().FlushDisposedSounds();
    EXPECT_TRUE(Sounds().GetDisposedSounds().IsEmpty()) << "destroyed once the read and the open ended";
    // Flushing an empty queue has to be harmless.
    Sounds().FlushDisposedSounds();
    EXPECT_TRUE(Messages().empty()) << Console();
}

// The clip owns one loaded and one still loading sound, on different sub-sounds of bank A, so both
// lists have to be searched.
TEST_F(SoundTest, UnloadClipDestroysEverySoundOfTheClipAndLeavesOthers)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    AudioClip& other = MakeClip(BankB());
    SoundHandle loaded = Sounds().GetHandle(BankA(), 0, kDecoded, 0, &clip, false);
    SoundHandle loading = Sounds().GetHandle(BankA(), 1, kBase | kBackground, 0, &clip, false);
    SoundHandle kept = Sounds().GetHandle(BankB(), 0, kDecoded, 0, &other, false);
    // Three registrations of two clips leave two entries; the repeated one adds nothing. Unloading
    // then takes the clip's own entry away, which leaves one.
    Sounds().RegisterModifiedClip(clip);
    Sounds().RegisterModifiedClip(other);
    Sounds().RegisterModifiedClip(clip);
    EXPECT_EQ(Sounds().GetModifiedClips().Count(), 2u) << "a clip is in the list once";
    Sounds().UnloadClip(clip);
    EXPECT_TRUE(loaded.IsNull());
    EXPECT_TRUE(loading.IsNull());
    EXPECT_FALSE(kept.IsNull());
    EXPECT_EQ(Sounds().GetLoadedSounds().Count(), 1u);
    EXPECT_TRUE(Sounds().GetLoadingSounds().IsEmpty());
    // Even the sound that was still loading is gone when UnloadClip returns; the caller needs no
    // update or flush of its own.
    EXPECT_TRUE(Sounds().GetDisposedSounds().IsEmpty());
    EXPECT_EQ(Sounds().GetModifiedClips().Count(), 1u);
}

// Ownership goes by the clip stored in the sound. Only when that clip no longer exists does the
// resource region decide, so that an orphaned sound can still be released.
TEST_F(SoundTest, UnloadClipTakesASharedSoundOnlyFromItsOwnerOrFromAClipOfTheResourceWhenItsOwnerIsGone)
{
    Start();
    AudioClip& first = MakeClip(BankA());
    AudioClip& second = MakeClip(BankA());
    SoundHandle a = Sounds().GetHandle(BankA(), 0, kDecoded, 0, &first, false);
    SoundHandle b = Sounds().GetHandle(BankA(), 0, kDecoded, 0, &second, false);
    ASSERT_EQ(a.GetInstance(), b.GetInstance());
    Sounds().UnloadClip(second);
    EXPECT_FALSE(b.IsNull()) << "the sound is the first clip's";
    Sounds().UnloadClip(first);
    EXPECT_TRUE(b.IsNull()) << "unloading its owner disposes it for every clip";

    // Made without MakeClip, which would store the clip for TearDown to destroy a second time.
    SampleClip* owner = Object::Produce<SampleClip>();
    owner->SetResource(BankB());
    SoundHandle orphan = Sounds().GetHandle(BankB(), 0, kDecoded, 0, owner, false);
    DestroySingleObject(owner);
    ASSERT_FALSE(orphan.IsNull());
    EXPECT_EQ(orphan.GetInstance()->m_Clip.Get(), nullptr);
    // This clip never asked for the orphan. What counts is the region: bank A does not match,
    // while the new bank B clip below does.
    Sounds().UnloadClip(MakeClip(BankA()));
    EXPECT_FALSE(orphan.IsNull()) << "another resource";
    Sounds().UnloadClip(MakeClip(BankB()));
    EXPECT_TRUE(orphan.IsNull());
}

// Raises the global callback itself instead of calling the manager, so the manager's subscription
// to it is tested as well.
TEST_F(SoundTest, TheExitOfPlayModeUnloadsClipsThatDoNotPreload)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    clip.SetPreloadAudioData(false);
    clip.LoadAudioData();
    ASSERT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    // Loading through the clip has entered it in the modified list, which is how the exit finds
    // the clips to unload.
    EXPECT_EQ(Sounds().GetModifiedClips().Count(), 1u);
    GetGlobalCallbacks().exitPlayMode.Invoke();
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_TRUE(Sounds().GetLoadedSounds().IsEmpty());
    EXPECT_TRUE(Sounds().GetModifiedClips().IsEmpty());
}
} // namespace AudioTests
