// Playing sounds: channels bound at once or when their sound has loaded, the buffered parameters
// replayed in order at binding, the kit's refusals, streams played twice, and the channel object's
// edge cases (clamps when bound, stored values while unbound, stop, end callbacks), and a source's frame of
// values sent in one kit call.
#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/Tests/SoundTestSupport.h"
#include "Runtime/Scripting/IAudio.h"

#include <cmath>
#include <string>
#include <vector>

namespace AudioTests
{
// Without kBackground the sound is already loaded when GetHandle returns, so CreateChannel can
// bind the channel to a kit channel at once instead of leaving it pending.
TEST_F(SoundTest, ALoadedSoundStartsABoundChannelThatSoundsOnceUnpaused)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    SoundHandle handle = Sounds().GetHandle(BankA(), 0, kDecoded, 0, &clip, false);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    ASSERT_TRUE(channel->IsBound());
    // A bound channel sits in the sound's channel list and not in its pending list; the two checks
    // together show it is in one place.
    EXPECT_EQ(handle.GetInstance()->m_ChannelList.Count(), 1u);
    EXPECT_TRUE(handle.GetInstance()->m_PendingChannels.IsEmpty());
    EXPECT_FLOAT_EQ(channel->m_BaseFrequency, static_cast<float>(kRate));
    const std::vector<std::string> calls = TakeCalls();
    // Exactly one pause call is expected, and it is the unpausing one: a second setPaused, or a
    // setPaused(1) before it, would fail the comparison.
    EXPECT_EQ(CallsStartingWith(calls, "setPaused"), std::vector<std::string>{"setPaused(0)"});
    bool paused = true;
    channel->GetFMODChannel()->getPaused(&paused);
    EXPECT_FALSE(paused);
    bool playing = false;
    // The stepped kit advances when the test mixes, so one block is run before asking whether the
    // channel sounds.
    Kit().mixBlocks(1);
    EXPECT_EQ(channel->isPlaying(&playing), AudioKit::kResultOk);
    EXPECT_TRUE(playing);
}

// Follows one play from pending to bound. The values set while the sound loads must stay in the
// channel's buffer, then arrive at the kit in a fixed sequence once the load completes.
TEST_F(SoundTest, APlayWhileLoadingGetsItsKitChannelInTheFrameTheSoundLoadsWithTheBufferedValuesInOrder)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    SoundHandle handle = Sounds().GetHandle(BankA(), 0, kDecoded | kBackground, 0, &clip, false);
    // The rest of the test depends on the load still being in progress here; a sound already
    // loaded would bind the channel at once and buffer nothing.
    ASSERT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoadingFSB);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    EXPECT_FALSE(channel->IsBound());
    EXPECT_EQ(handle.GetInstance()->m_PendingChannels.Count(), 1u);

    const AudioKit::Vector pos{3, 0, 0}, vel{1, 0, 0};
    AudioKit::ReverbChannelProperties reverb;
    reverb.room = -100;
    // The setters run in exactly the reverse of the replay order expected below: spread is set
    // first and replayed last, mute is set last and replayed first. A replay that merely followed
    // the order of these calls would fail. Each setter reports success although the kit has not
    // been reached.
    EXPECT_EQ(channel->set3DSpread(90), AudioKit::kResultOk);
    EXPECT_EQ(channel->set3DMinMaxDistance(2, 5), AudioKit::kResultOk);
    EXPECT_EQ(channel->set3DAttributes(&pos, &vel), AudioKit::kResultOk);
    EXPECT_EQ(channel->setDelay(AudioKit::kDelayTypeDSPClockStart, 0, 4096), AudioKit::kResultOk);
    EXPECT_EQ(channel->setReverbProperties(&reverb), AudioKit::kResultOk);
    EXPECT_EQ(channel->setPriority(5), AudioKit::kResultOk);
    EXPECT_EQ(channel->setChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume()), AudioKit::kResultOk);
    EXPECT_EQ(channel->SetPositionPCM(100), AudioKit::kResultOk);
    EXPECT_EQ(channel->SetLoop(true), AudioKit::kResultOk);
    EXPECT_EQ(channel->setMute(true), AudioKit::kResultOk);
    // The pan is written straight to the field, so it has no buffered entry; it reaches the kit as
    // setPan(0.5) when the mix is applied.
    channel->m_Pan = 0.5f;
    EXPECT_TRUE(TakeCalls().empty()) << "nothing reaches the kit while unbound";

    WaitForLoad(handle);
    ASSERT_TRUE(channel->IsBound()) << Console();
    EXPECT_TRUE(handle.GetInstance()->m_PendingChannels.IsEmpty());
    // The binding replays the buffer and the mix; the frame's start applies the mix once more, then
    // the volume and the pause state.
    const std::vector<std::string> mix = {"setVolume(1)", "setFrequency(44100)", "setPaused(0)", "setPan(0.5)",
                                          "set3DPanLevel(1)"};
    // Ten buffered values come first, then the five mix calls twice, then volume and pause, which
    // makes 22 calls compared in order. SetLoop(true) shows up as setMode(2), and the 100 samples
    // of SetPositionPCM as setPosition(100,2).
    std::vector<std::string> expected = {
        "setMute(1)",      "setMode(2)",  "setPosition(100,2)", "setChannelGroup(1)",       "setPriority(5)",
        "setReverbProperties(1)", "setDelay(1,0,4096)", "set3DAttributes(3,1)", "set3DMinMaxDistance(2,5)",
        "set3DSpread(90)",
    };
    expected.insert(expected.end(), mix.begin(), mix.end());
    expected.insert(expected.end(), mix.begin(), mix.end());
    expected.insert(expected.end(), {"setVolume(1)", "setPaused(0)"});
    EXPECT_EQ(TakeCalls(), expected);
    // The high word starts at 1 so that reading back 0 proves getDelay wrote it.
    uint32_t hi = 1, lo = 0;
    channel->GetFMODChannel()->getDelay(AudioKit::kDelayTypeDSPClockStart, &hi, &lo);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 4096u);
    EXPECT_TRUE(Messages().empty()) << Console();
}

// Makes the kit refuse the play with a chosen result and checks the outcome. Not-ready keeps a
// channel object that waits unbound, while the other two results give a null channel. Each result
// has its own warning text.
TEST_F(SoundTest, TheKitsRefusalsOfAPlayDeferOrRefuseWithTheirWarnings)
{
    struct Case
    {
        const char* name;
        AudioKit::Result playResult;
        std::string message;
        // Whether CreateChannel still hands out a channel; true for the not-ready case alone.
        bool channelReturned;
    };
    const Case cases[] = {
        {"not ready", AudioKit::kResultNotReady,
         "Streaming system overload -- deferring playback. FMOD Error: " + KitText(AudioKit::kResultNotReady), true},
        {"no channel", AudioKit::kResultChannelAlloc, "Ran out of virtual channels. Sound will not be played.", false},
        {"anything else", AudioKit::kResultInternal, "Sound could not be played. FMOD Error: " + KitText(AudioKit::kResultInternal),
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioKit::AudioKitSettings settings;
        // The refusal is a kit setting, so each case has to start over with its own settings
        // before it plays.
        settings.playResult = c.playResult;
        Start(settings);
        // Clearing after the start leaves this case's entries alone in the log, so a message of
        // the previous case cannot satisfy the lookup.
        m_Log.Clear();
        AudioClip& clip = MakeClip(BankA());
        SoundHandle handle = Sounds().GetHandle(BankA(), 0, kDecoded, 0, &clip, false);
        SoundChannel channel = handle.CreateChannel(false);
        EXPECT_EQ(!channel.IsNull(), c.channelReturned);
        const std::optional<CapturedLogEntry> entry = Entry(c.message);
        ASSERT_TRUE(entry.has_value()) << Console();
        // The warning carries the clip's instance ID, which ties the log entry to the asset that
        // failed to play.
        EXPECT_EQ(entry->instanceID, clip.GetInstanceID());
        if (c.channelReturned)
        {
            EXPECT_FALSE(channel->IsBound());
            EXPECT_EQ(handle.GetInstance()->m_PendingChannels.Count(), 1u);
            Sounds().Update();
            EXPECT_FALSE(channel->IsBound()) << "a deferred play on a loaded sound never gets a kit channel";
            // The deferred channel is still pending after the update, so it has to be stopped for
            // the shared check below to find no channels in this case too.
            channel->Stop();
        }
        EXPECT_TRUE(Sounds().GetAllChannels().IsEmpty()) << "a refused play leaves no channel object";
    }
}

// Tries a disposed sound by two routes. The handle turns null with the disposal and its
// CreateChannel returns quietly; the call made directly on the instance reaches the check that
// logs the error.
TEST_F(SoundTest, ADisposedSoundRefusesToPlayWithItsError)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    SoundHandle handle = Sounds().GetHandle(BankA(), 0, kDecoded, 0, &clip, false);
    // The pointer is taken before Dispose because the handle no longer leads to the instance
    // afterwards.
    SoundHandle::Instance* instance = handle.GetInstance();
    SoundHandle keep = handle;
    instance->Dispose();
    EXPECT_TRUE(handle.CreateChannel(false).IsNull());
    EXPECT_TRUE(Messages().empty()) << "a null handle plays nothing, silently";
    SoundHandle held(nullptr);
    EXPECT_TRUE(instance->CreateChannel(held, false).IsNull());
    EXPECT_TRUE(Entry("Error: Trying to play disposed sound!\n").has_value()) << Console();
    // The instance is still called after Dispose, so the flush of disposed sounds has to come
    // after the last use of the raw pointer.
    Sounds().FlushDisposedSounds();
}

// Two plays of one streamed clip must give two sounds. The second play moves the clip's own handle
// to the new sound, while the first channel keeps naming the sound it started with.
TEST_F(SoundTest, AStreamedClipPlayedTwiceTakesAFreshSoundAndTheClipsHandleFollowsIt)
{
    Start();
    AudioClip& clip = MakeClip(BankA(), SampleClip::kStreaming);
    clip.SetLength(1.0f);
    ASSERT_EQ(clip.CalculateHandleFlags(), SoundHandle::kSoundFlagStreamed);
    SoundChannel first = clip.CreateChannel(false);
    ASSERT_FALSE(first.IsNull()) << Console();
    // Read before the second play, since from then on the clip's handle names the other sound.
    SoundHandle::Instance* firstSound = clip.GetSoundHandle().GetInstance();
    SoundChannel second = clip.CreateChannel(false);
    ASSERT_FALSE(second.IsNull());
    SoundHandle::Instance* secondSound = clip.GetSoundHandle().GetInstance();
    EXPECT_NE(firstSound, secondSound);
    EXPECT_EQ(first->GetSoundHandle().GetInstance(), firstSound);
    EXPECT_EQ(second->GetSoundHandle().GetInstance(), secondSound);
    Kit().mixBlocks(1);
    bool playing = false;
    first->isPlaying(&playing);
    EXPECT_TRUE(playing) << "the first stream keeps playing";
    // Two loaded sounds remain: the clip has let go of the first one, but its channel still plays
    // it.
    EXPECT_EQ(Sounds().GetLoadedSounds().Count(), 2u);
}

TEST_F(SoundTest, TheEndOfAStreamedClipsChannelReleasesTheClipsHandleWhenItStillNamesThatStream)
{
    Start();
    AudioClip& clip = MakeClip(BankA(), SampleClip::kStreaming);
    clip.SetLength(1.0f);
    SoundChannel channel = clip.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull()) << Console();
    // Looping is switched off so that the stream reaches an end; the loop below waits for exactly
    // that.
    channel->SetLoop(false);
    ASSERT_FALSE(clip.GetSoundHandle().IsNull());
    TestWatchdog watchdog("a stream playing to its end");
    // Mixing is what moves the stream forward, and the handle turning null is the sign that its
    // channel object has ended. The watchdog covers the wait in case that does not happen.
    while (!channel.IsNull())
        Kit().mixBlocks(4);
    EXPECT_TRUE(clip.GetSoundHandle().IsNull());
    // The clip's handle is already null at this point, but the sound's removal from the loaded
    // list is checked after a manager update.
    Sounds().Update();
    EXPECT_TRUE(Sounds().GetLoadedSounds().IsEmpty()) << "the stream's last handle went";
}

// Shows that clamping belongs to the setters of a bound channel. There -1 becomes 0 and 400
// becomes 360 before the kit sees them, whereas the pending channel stores -1 and its binding
// sends that value unchanged.
TEST_F(SoundTest, TheDistancesAndTheSpreadAreClampedWhenBoundAndSentAsStoredAtBinding)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    SoundHandle handle = Sounds().GetHandle(BankA(), 0, kDecoded, 0, &clip, false);
    SoundChannel bound = handle.CreateChannel(false);
    TakeCalls();
    EXPECT_EQ(bound->set3DMinMaxDistance(-1, 5), AudioKit::kResultOk);
    EXPECT_EQ(bound->set3DSpread(400), AudioKit::kResultOk);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"set3DMinMaxDistance(0,5)", "set3DSpread(360)"}));

    // The second bank gives a sound that is still loading, because the first bank's sound is
    // already loaded and its channels bind at once.
    SoundHandle loading = Sounds().GetHandle(BankB(), 0, kDecoded | kBackground, 0, &clip, false);
    SoundChannel pending = loading.CreateChannel(false);
    pending->set3DMinMaxDistance(-1, 5);
    WaitForLoad(loading);
    ASSERT_TRUE(pending->IsBound());
    EXPECT_EQ(CallsStartingWith(TakeCalls(), "set3DMinMaxDistance"), std::vector<std::string>{"set3DMinMaxDistance(-1,5)"});
    // The unclamped -1 is refused by the kit at binding. The failure is logged once, with the text
    // of the failing call, and the channel is bound all the same.
    EXPECT_EQ(CountEntries("channel->set3DMinMaxDistance(minDist, maxDist)"), 1) << "the kit refused it: " << Console();
}

// Before binding there is no kit channel to ask, so the getters answer from the channel object: it
// calls itself virtual and not playing, and returns the delay and position last set.
TEST_F(SoundTest, AnUnboundChannelAnswersFromWhatItStored)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    SoundHandle loading = Sounds().GetHandle(BankA(), 0, kDecoded | kBackground, 0, &clip, false);
    // Created paused, a state that has to survive until the binding and is checked on the kit
    // channel at the end.
    SoundChannel channel = loading.CreateChannel(true);
    ASSERT_FALSE(channel->IsBound());
    // Both flags start at the opposite of the expected answers, so a getter that wrote nothing
    // would fail.
    bool isVirtual = false, playing = true;
    EXPECT_EQ(channel->isVirtual(&isVirtual), AudioKit::kResultOk);
    EXPECT_EQ(channel->isPlaying(&playing), AudioKit::kResultOk);
    EXPECT_TRUE(isVirtual);
    EXPECT_FALSE(playing);
    channel->setDelay(AudioKit::kDelayTypeDSPClockStart, 7, 9);
    channel->SetPositionPCM(33);
    uint32_t hi = 0, lo = 0, position = 0;
    channel->getDelay(AudioKit::kDelayTypeDSPClockStart, &hi, &lo);
    channel->GetPositionPCM(&position);
    EXPECT_EQ(hi, 7u);
    EXPECT_EQ(lo, 9u);
    EXPECT_EQ(position, 33u);
    WaitForLoad(loading);
    ASSERT_TRUE(channel->IsBound());
    // The same pair is now read from the kit itself, which shows that the stored delay was sent at
    // binding and not just echoed by the channel object.
    channel->GetFMODChannel()->getDelay(AudioKit::kDelayTypeDSPClockStart, &hi, &lo);
    EXPECT_EQ(hi, 7u);
    EXPECT_EQ(lo, 9u);
    bool paused = false;
    channel->GetFMODChannel()->getPaused(&paused);
    EXPECT_TRUE(paused) << "a paused play stays paused";
}

// Traces a seek the kit turns down twice. SetPositionPCM makes the first attempt and is refused,
// the first update is refused as well, the second update succeeds and clears the dirty flag, and
// the third sends nothing. That makes three identical setPosition calls.
TEST_F(SoundTest, APositionTheKitIsNotReadyForIsRetriedEveryFrameUntilAccepted)
{
    AudioKit::AudioKitSettings settings;
    settings.positionNotReadyCount = 2;
    Start(settings);
    AudioClip& clip = MakeClip(BankA());
    SoundHandle handle = Sounds().GetHandle(BankA(), 0, kDecoded, 0, &clip, false);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_TRUE(channel->IsBound());
    TakeCalls();
    // The caller gets success even though the kit was not ready; the dirty flag is what records
    // that the position is still owed.
    EXPECT_EQ(channel->SetPositionPCM(200), AudioKit::kResultOk);
    EXPECT_TRUE(channel->GetBuffer().dirtyPositionPCM);
    Sounds().Update();
    EXPECT_TRUE(channel->GetBuffer().dirtyPositionPCM);
    Sounds().Update();
    EXPECT_FALSE(channel->GetBuffer().dirtyPositionPCM);
    Sounds().Update();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>(3, "setPosition(200,2)"));
    // Not-ready is handled as an ordinary delay here, so the retries must leave no warning or
    // error.
    EXPECT_TRUE(Messages().empty()) << Console();
}

// Stop takes effect before it returns in both states, and handles copied earlier turn null along
// with the one it was called through. Code holding a SoundChannel therefore has to test it again
// after a Stop.
TEST_F(SoundTest, StopDestroysAnUnboundChannelAtOnceAndABoundOneBeforeItReturns)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    SoundHandle loading = Sounds().GetHandle(BankA(), 0, kDecoded | kBackground, 0, &clip, false);
    SoundChannel unbound = loading.CreateChannel(false);
    SoundChannel copy = unbound;
    unbound->Stop();
    EXPECT_TRUE(unbound.IsNull());
    EXPECT_TRUE(copy.IsNull());
    EXPECT_TRUE(loading.GetInstance()->m_PendingChannels.IsEmpty());
    // The load is finished first so that the next play of the same sound binds at once and
    // exercises the bound case.
    WaitForLoad(loading);

    SoundChannel bound = loading.CreateChannel(false);
    ASSERT_TRUE(bound->IsBound());
    SoundChannel other = bound;
    // Kept aside because the channel object, and with it the way to the kit channel, is gone after
    // Stop.
    AudioKit::Channel* kitChannel = bound->GetFMODChannel();
    bound->Stop();
    EXPECT_TRUE(bound.IsNull());
    EXPECT_TRUE(other.IsNull());
    EXPECT_TRUE(Sounds().GetAllChannels().IsEmpty());
    bool playing = true;
    EXPECT_EQ(kitChannel->isPlaying(&playing), AudioKit::kResultInvalidHandle) << "the kit channel ended";
}

// Calls the end callback by hand, twice, for one kit channel. The first call destroys the channel
// object; the second finds no object to end and must still return success.
TEST_F(SoundTest, ASecondEndCallbackForTheSameKitChannelDoesNothing)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    SoundHandle handle = Sounds().GetHandle(BankA(), 0, kDecoded, 0, &clip, false);
    SoundChannel channel = handle.CreateChannel(false);
    AudioKit::Channel* kitChannel = channel->GetFMODChannel();
    EXPECT_EQ(SoundChannelInstance::FMODChannelCallback(kitChannel, AudioKit::kChannelCallbackEnd, nullptr, nullptr),
              AudioKit::kResultOk);
    EXPECT_TRUE(channel.IsNull());
    EXPECT_EQ(SoundChannelInstance::FMODChannelCallback(kitChannel, AudioKit::kChannelCallbackEnd, nullptr, nullptr),
              AudioKit::kResultOk);
    EXPECT_TRUE(Sounds().GetAllChannels().IsEmpty());
    // The kit channel was not stopped by the callbacks made by hand, so it is stopped here, and
    // the log must stay free of warnings and errors after that too.
    kitChannel->stop();
    EXPECT_TRUE(Messages().empty()) << Console();
}
// Drives the binding through the registered module's Update instead of the sound manager, to prove
// that the module's frame passes the work on.
TEST_F(SoundTest, TheModulesFrameUpdateBindsAPendingChannelOnceItsSoundHasLoaded)
{
    struct RegisteredModule
    {
        RegisteredModule() { RegisterAudioModule(); }
        // Unregistering in a destructor also covers a failed ASSERT, which returns from the test
        // body early.
        ~RegisteredModule() { UnregisterAudioModule(); }
    } module;
    Start();
    AudioClip& clip = MakeClip(BankA());
    clip.SetLoadInBackground(true);
    SoundChannel channel = clip.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    ASSERT_FALSE(channel->IsBound());
    {
        TestWatchdog watchdog("frames until the sound loads");
        while (!channel->IsBound())
            GetAudioModule()->Update();
    }
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
}

namespace
{
// A source's values of one update, out of the kit's ranges where it clamps them.
AudioKit::ChannelFrame SourceFrame()
{
    AudioKit::ChannelFrame frame;
    frame.position = AudioKit::Vector{3, 0, 0};
    frame.velocity = AudioKit::Vector{1, 0, 0};
    // Spread and minimum distance lie outside the kit's ranges on purpose, so the two paths
    // compared below must also agree on clamping.
    frame.spread = 400.0f;
    frame.minDistance = -1.0f;
    frame.maxDistance = 5.0f;
    frame.mute = false;
    frame.priority = 10;
    return frame;
}

void SetSourceFields(SoundChannelInstance& channel)
{
    // These inputs of the mix live in the channel and not in the frame, so both channels need the
    // same ones before their kit calls can be compared.
    channel.m_SpatialLevel = 0.5f;
    channel.m_Pan = -2.0f;
    channel.m_DopplerPitch = 0.5f;
    channel.m_SourceVolume = 0.25f;
}
} // namespace

// Sends the same values through two channels of one sound, by single setters on one and by
// ApplyFrame on the other, and requires identical kit calls. It then checks a refused value and an
// unbound channel.
TEST_F(SoundTest, AFrameOfValuesReachesTheKitAsTheSingleCallsDoAndIsBufferedWhileUnbound)
{
    Start();
    AudioClip& clip = MakeClip(BankA());
    SoundHandle handle = Sounds().GetHandle(BankA(), 0, kDecoded, 0, &clip, false);
    SoundChannel single = handle.CreateChannel(false);
    SoundChannel framed = handle.CreateChannel(false);
    ASSERT_TRUE(single->IsBound() && framed->IsBound());
    SetSourceFields(*single.Get());
    SetSourceFields(*framed.Get());
    TakeCalls();

    const AudioKit::ChannelFrame values = SourceFrame();
    // The order of these nine calls is part of the check, since the recorded calls are compared as
    // a sequence.
    single->set3DAttributes(&values.position, &values.velocity);
    single->Update3DPanLevel();
    single->set3DSpread(values.spread);
    single->UpdateStereoPan();
    single->set3DMinMaxDistance(values.minDistance, values.maxDistance);
    single->UpdatePitch();
    single->UpdateVolume();
    single->setMute(values.mute);
    single->setPriority(values.priority);
    const std::vector<std::string> singleCalls = TakeCalls();
    // The lower bound also keeps the comparison below from passing on two empty lists.
    EXPECT_GE(singleCalls.size(), 8u) << "every value but the pan level of a 2D sound";
    AudioKit::ChannelFrame frame = SourceFrame();
    // The second argument tells whether the frame carries the spread: true here, false for the
    // pending channel further down.
    const SoundChannelInstance::FrameResults results = framed->ApplyFrame(frame, true);
    EXPECT_EQ(TakeCalls(), singleCalls);
    EXPECT_EQ(results.spread, AudioKit::kResultOk);
    EXPECT_EQ(results.minMaxDistance, AudioKit::kResultOk);
    EXPECT_EQ(results.priority, AudioKit::kResultOk);
    // The buffer keeps 400 and -1 as given, so clamping affects what is sent and not what is
    // remembered.
    EXPECT_EQ(framed->GetBuffer().spread, 400.0f) << "the value kept is the source's";
    EXPECT_EQ(framed->GetBuffer().minDist, -1.0f);

    // A refused value is reported once, as its single call's failure is.
    framed->m_SourceVolume = std::nanf("");
    AudioKit::ChannelFrame refused = SourceFrame();
    framed->ApplyFrame(refused, true);
    EXPECT_EQ(CountEntries("m_FMODChannel->setVolume(mixVolume)"), 1) << Console();

    // Unbound, nothing reaches the kit; the binding replays what the frame left in the buffer.
    SoundHandle loading = Sounds().GetHandle(BankB(), 0, kDecoded | kBackground, 0, &clip, false);
    SoundChannel pending = loading.CreateChannel(false);
    ASSERT_FALSE(pending->IsBound());
    TakeCalls();
    AudioKit::ChannelFrame buffered = SourceFrame();
    const SoundChannelInstance::FrameResults unbound = pending->ApplyFrame(buffered, false);
    // An unbound channel reports itself virtual through the frame results, just as its isVirtual
    // does.
    EXPECT_TRUE(unbound.isVirtual);
    EXPECT_TRUE(TakeCalls().empty());
    WaitForLoad(loading);
    ASSERT_TRUE(pending->IsBound()) << Console();
    const std::vector<std::string> replayed = TakeCalls();
    EXPECT_EQ(CallsStartingWith(replayed, "set3DAttributes"), std::vector<std::string>{"set3DAttributes(3,1)"});
    EXPECT_EQ(CallsStartingWith(replayed, "setPriority"), std::vector<std::string>{"setPriority(10)"});
    EXPECT_EQ(CallsStartingWith(replayed, "setMute"), std::vector<std::string>{"setMute(0)"});
    // The frame still held a spread of 400, but with the flag false it was not buffered, so the
    // binding has no spread to replay.
    EXPECT_TRUE(CallsStartingWith(replayed, "set3DSpread").empty()) << "a frame without the spread leaves it";
}

} // namespace AudioTests
