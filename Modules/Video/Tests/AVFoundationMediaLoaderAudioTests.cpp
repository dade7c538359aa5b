// The media loader's audio tracks: none makes the loader ready at once; an API-only track is
// tapped, silent in the player and fed into a provider once prepared; a direct track's volume and
// mute reach the item's mix; a disabled track gets nothing; a failed tap keeps the loader waiting;
// a persistent audio source is refused with its warning and a scene one gets the channel.
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Tests/AudioSourceTestSupport.h"
#include "Modules/Video/Tests/MediaLoaderTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <cmath>
#include <memory>

namespace VideoTests
{
using MediaContainerTests::TestAudioTrack;
using MediaContainerTests::TestVideo;

// One stereo track at 8000 Hz of 1000 frames, sample j of channel c = (j × 2 + c) / 4096.
TestVideo VideoWithStereoTrack(bool playable = true)
{
    TestVideo video;
    TestAudioTrack track;
    track.channels = 2;
    track.sampleRate = 8000;
    track.playable = playable;
    track.language = "deu";
    // Frame 3 of channel 1 gets 7 / 4096. Dividing by a power of two is exact in a float, so the
    // tests can compare samples for equality.
    for (int j = 0; j < 1000; ++j)
        for (int c = 0; c < 2; ++c)
            track.samples.push_back(static_cast<float>(j * 2 + c) / 4096.0f);
    video.audio.push_back(track);
    return video;
}

class MediaLoaderAudioTest : public MediaLoaderTest
{
protected:
    void OpenWithOutput(const AudioTrackOutput& output, bool playable = true)
    {
        // The output has to be in the list before the open, since configuring the audio reads it
        // to choose between tap, direct and disabled.
        m_Owner.outputs.push_back(output);
        const auto& file = File("audio.qvc", VideoWithStereoTrack(playable));
        // A failed assertion leaves just this helper, so the tests check the loader's state again
        // themselves.
        ASSERT_TRUE(m_Loader->OpenWithURL(core::string(file.Path().c_str())));
        Pump();
    }
    // Returns the first track's record, or a default one when the item rendered none. A test that
    // must tell these apart calls RenderAudio itself.
    AVAudioTrackOutputRecord Render(uint32_t frames)
    {
        std::vector<AVAudioTrackOutputRecord> records = m_Loader->GetPlayerItem()->RenderAudio(frames);
        return records.empty() ? AVAudioTrackOutputRecord() : records[0];
    }
};

// With no audio tracks ConfigureAudioOutput returns before any tap is counted, so nothing holds up
// readiness. Track 0 is then past the end for each query.
TEST_F(MediaLoaderAudioTest, AVideoWithoutAudioIsReadyAtOnce)
{
    const auto& file = File("silent.qvc", TestVideo());
    ASSERT_TRUE(m_Loader->OpenWithURL(core::string(file.Path().c_str())));
    Pump();
    EXPECT_TRUE(m_Loader->IsReady());
    EXPECT_EQ(m_Loader->GetAudioTrackCount(), 0u);
    EXPECT_EQ(m_Loader->GetAudioChannelCount(0), 0u);
    EXPECT_EQ(m_Loader->GetAudioLanguageCode(0), "");
    EXPECT_EQ(m_Loader->GetSampleProvider(0), nullptr);
}

TEST_F(MediaLoaderAudioTest, AnAPIOnlyTrackIsTappedSilentInThePlayerAndFeedsItsProvider)
{
    AudioTrackOutput output;
    output.enabled = true;
    output.apiOnly = true;
    OpenWithOutput(output);
    EXPECT_FALSE(m_Loader->IsReady()) << "the tap is not prepared yet";
    EXPECT_EQ(m_Loader->GetPendingAudioTaps(), 1);
    EXPECT_EQ(m_Loader->GetAudioTrackCount(), 1u);
    // The tap exists by now, but its provider appears only when the queued preparation runs.
    EXPECT_EQ(m_Loader->GetSampleProvider(0), nullptr);
    // This first render makes the tap queue its preparation. Its 128 frames pass with no provider
    // and are lost, which the sample check below allows for.
    EXPECT_EQ(Render(128).bytes, 0u) << "the player hears nothing of a tapped track";
    // Runs the queued preparation, which publishes the provider and brings the pending count to 0.
    Pump();
    ASSERT_TRUE(m_Loader->IsReady());
    EXPECT_TRUE(m_Loader->HasEnabledAudioSource(0));
    EXPECT_EQ(m_Loader->GetAudioChannelCount(0), 2u);
    EXPECT_EQ(m_Loader->GetAudioSampleRate(0), 8000u);
    EXPECT_EQ(m_Loader->GetAudioLanguageCode(0), "deu");
    AudioSampleProvider* provider = m_Loader->GetSampleProvider(0);
    ASSERT_NE(provider, nullptr);
    // Gives back the reference added by GetSampleProvider, also when an assertion below leaves the
    // test early.
    std::unique_ptr<AudioSampleProvider, void (*)(AudioSampleProvider*)> held(provider, &AudioSampleProvider::Release);
    EXPECT_EQ(GetAudioTrackSampleProviderId(m_Owner.outputs, 0), provider->GetID());
    EXPECT_EQ(Render(256).bytes, 0u);
    ASSERT_EQ(provider->GetReadableFrames(), 256u);
    std::vector<float> samples(512);
    // The argument counts floats and the result frames: 512 floats are 256 stereo frames. In the
    // loop below, output frame 128 is track frame 128 + 128 - 64 = 192, whose left sample is 384 /
    // 4096.
    ASSERT_EQ(provider->ConsumeSampleFrames(samples.data(), 512), 256u);
    // The provider starts with 64 frames of silence and fades the next 64 in; the first block went by
    // before the tap was prepared. Past that the samples are the track's.
    for (int k = 128; k < 256; ++k)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(samples[static_cast<size_t>(k * 2 + c)], static_cast<float>((128 + k - 64) * 2 + c) / 4096.0f) << k;
    // 128 + 256 = 384 frames have gone by. This block takes frames 384 to 895 and leaves 104 of
    // the 1000.
    Render(512);
    Render(512); // the last 104 frames
    EXPECT_EQ(provider->GetPendingDiscard(), 0);
    Render(512); // past the end of the track: an empty range clears the providers
    EXPECT_NE(provider->GetPendingDiscard(), 0);
}

TEST_F(MediaLoaderAudioTest, DirectVolumeAndMuteReachTheItemsMix)
{
    AudioTrackOutput output;
    output.enabled = true;
    // Enabled without a target, the track counts as direct: no tap is made and the player itself
    // plays it.
    OpenWithOutput(output);
    ASSERT_TRUE(m_Loader->IsReady());
    EXPECT_FALSE(m_Loader->HasEnabledAudioSource(0)) << "no tap for a direct track";
    EXPECT_EQ(m_Loader->GetAudioChannelCount(0), 2u) << "the format's channels";
    EXPECT_EQ(m_Loader->GetDirectAudioVolume(0), 1.0f);
    m_Loader->SetDirectAudioVolume(0.5f, 0);
    AVAudioTrackOutputRecord record = Render(100);
    EXPECT_EQ(record.volume, 0.5f);
    // 100 frames of two 4-byte floats make 800 bytes, where a tapped track would show 0.
    EXPECT_EQ(record.bytes, 100u * 2 * sizeof(float));
    m_Loader->SetDirectAudioMute(true, 0);
    EXPECT_TRUE(m_Loader->GetDirectAudioMute(0));
    EXPECT_EQ(Render(100).volume, 0.0f);
    m_Loader->SetDirectAudioMute(false, 0);
    // Muting put 0 in the mix but left the stored volume alone, so unmuting finds 0.5 again.
    EXPECT_EQ(Render(100).volume, 0.5f);
    m_Loader->SetDirectAudioMute(true, 0);
    m_Loader->SetDirectAudioVolume(0.8f, 0);
    EXPECT_EQ(m_Loader->GetDirectAudioVolume(0), 0.8f) << "stored while muted";
    EXPECT_EQ(Render(100).volume, 0.0f) << "the mix untouched";
    m_Loader->SetDirectAudioMute(false, 0);
    EXPECT_EQ(Render(100).volume, 0.8f);
    // One track gives a list of one entry, and 7 lies past it: the getters answer 0 and false.
    EXPECT_EQ(m_Loader->GetDirectAudioVolume(7), 0.0f);
    EXPECT_FALSE(m_Loader->GetDirectAudioMute(7));
}

TEST_F(MediaLoaderAudioTest, ADisabledTrackIsOffInTheItemWithoutATap)
{
    AudioTrackOutput output;
    output.enabled = false;
    // A target is set on purpose: the enabled flag is tested first, so the target alone brings no
    // tap.
    output.apiOnly = true;
    OpenWithOutput(output);
    ASSERT_TRUE(m_Loader->IsReady());
    EXPECT_FALSE(m_Loader->HasEnabledAudioSource(0));
    EXPECT_TRUE(m_Loader->GetPlayerItem()->RenderAudio(100).empty()) << "the item's track is disabled";
    EXPECT_EQ(MTAudioProcessingTap::GetLiveCount(), 0);
}

// The output asks for a tap, but a track that isn't playable is configured as disabled. No tap is
// pending, and the loader gets ready.
TEST_F(MediaLoaderAudioTest, AnUnplayableTrackIsTreatedAsDisabled)
{
    AudioTrackOutput output;
    output.enabled = true;
    output.apiOnly = true;
    OpenWithOutput(output, false);
    ASSERT_TRUE(m_Loader->IsReady());
    EXPECT_FALSE(m_Loader->HasEnabledAudioSource(0));
}

TEST_F(MediaLoaderAudioTest, AFailedTapLeavesTheLoaderReadyWithoutTappedAudioWhenFirst)
{
    AudioTrackOutput output;
    output.enabled = true;
    output.apiOnly = true;
    // Makes the first creation fail. The next test passes (1, 1) to let one succeed before the
    // failure.
    MTAudioProcessingTap::FailCreations(0, 1);
    OpenWithOutput(output);
    // The setting is static and would carry over into later tests.
    MTAudioProcessingTap::FailCreations(0, 0);
    EXPECT_TRUE(m_Loader->IsReady()) << "nothing pending";
    EXPECT_FALSE(m_Loader->HasEnabledAudioSource(0));
    // ConfigureAudioOutput returned at the failed creation, before the line that sets the mix.
    EXPECT_EQ(m_Loader->GetPlayerItem()->AudioMix(), nullptr) << "no mix installed";
}

TEST_F(MediaLoaderAudioTest, ALaterTapFailingLeavesTheEarlierPendingAndTheLoaderNotReady)
{
    TestVideo video = VideoWithStereoTrack();
    video.audio.push_back(video.audio[0]);
    AudioTrackOutput output;
    output.enabled = true;
    output.apiOnly = true;
    // One output per track, both wanting a tap.
    m_Owner.outputs.push_back(output);
    m_Owner.outputs.push_back(output);
    const auto& file = File("two-tracks.qvc", video);
    MTAudioProcessingTap::FailCreations(1, 1);
    ASSERT_TRUE(m_Loader->OpenWithURL(core::string(file.Path().c_str())));
    Pump();
    MTAudioProcessingTap::FailCreations(0, 0);
    // The ready callback has come although IsReady stays false, as a pending tap holds back only
    // the latter.
    EXPECT_EQ(m_Ready, 1) << "configured";
    EXPECT_EQ(m_Loader->GetPendingAudioTaps(), 1) << "the first tap, never prepared";
    EXPECT_EQ(m_Loader->GetPlayerItem()->AudioMix(), nullptr) << "no mix installed";
    // The first tap was never attached to the item, so rendering can't reach it. Its preparation
    // isn't queued and the count can't fall.
    m_Loader->GetPlayerItem()->RenderAudio(64);
    Pump();
    EXPECT_FALSE(m_Loader->IsReady());
}

TEST_F(MediaLoaderAudioTest, ClosingTwiceReleasesEachTapOnce)
{
    AudioTrackOutput output;
    output.enabled = true;
    output.apiOnly = true;
    OpenWithOutput(output);
    // Rendering and pumping carry the tap through its preparation, so the close has a published
    // provider to release as well.
    Render(64);
    Pump();
    ASSERT_TRUE(m_Loader->IsReady());
    EXPECT_EQ(MTAudioProcessingTap::GetLiveCount(), 1);
    m_Loader->Close();
    EXPECT_EQ(MTAudioProcessingTap::GetLiveCount(), 0);
    m_Loader->Close();
    EXPECT_EQ(MTAudioProcessingTap::GetLiveCount(), 0);
    EXPECT_EQ(m_Loader->GetAudioTrackCount(), 0u);
}

TEST_F(MediaLoaderAudioTest, APreparationQueuedBeforeACloseFindsNoTapAndDoesNothing)
{
    AudioTrackOutput output;
    output.enabled = true;
    output.apiOnly = true;
    OpenWithOutput(output);
    // The close has to come between this render and the flush, while the preparation is still
    // waiting.
    Render(64); // queues the tap's preparation
    m_Loader->Close();
    EXPECT_EQ(MTAudioProcessingTap::GetLiveCount(), 0);
    // A preparation that still ran here would look for its tap among the loader's taps, miss it
    // and return before touching the outputs.
    m_Loader->UpdateQueueFlush();
    EXPECT_EQ(m_Owner.outputs[0].provider, nullptr) << "nothing prepared for a released tap";
}

// Joins the audio source fixture with the loader harness, since routing a track to a source needs
// both.
class MediaLoaderAudioSourceTest : public AudioTests::AudioSourceTest, public MediaLoaderHarness
{
protected:
    // The audio side starts before the loader, and TearDown undoes the two in reverse, so the
    // loader is gone before the audio side is taken down.
    void SetUp() override
    {
        AudioTests::AudioSourceTest::SetUp();
        StartLoader();
    }
    void TearDown() override
    {
        FinishLoader();
        AudioTests::AudioSourceTest::TearDown();
    }
};

TEST_F(MediaLoaderAudioSourceTest, APersistentSourceIsRefusedWithItsWarningAndASceneOneGetsTheChannel)
{
    AudioSource& persistent = MakeSource(nullptr, false, true);
    persistent.SetIsPersistent(true);
    AudioSource& scene = MakeSource(nullptr, false, true);
    AudioTrackOutput output;
    output.enabled = true;
    output.routedToAudioSource = 1;
    // Outputs name their source by instance ID, so PrepareAudioTrackOutput has to look the source
    // up and can refuse it.
    output.audioSource = persistent.GetInstanceID();
    m_Owner.outputs.push_back(output);
    // The list holds a copy of the first output, so the same variable can be pointed at the other
    // source and added again.
    output.audioSource = scene.GetInstanceID();
    m_Owner.outputs.push_back(output);
    LogCapture capture;
    // Called directly, without a file or tap: track 0, two channels, 8000 Hz. The refusal leaves
    // no channel and the output unprepared.
    EXPECT_FALSE(PrepareAudioTrackOutput(m_Owner.outputs, 0, 2, 8000, true));
    EXPECT_TRUE(capture.HasEntryContaining("Invalid AudioSource for VideoPlayback. Use an instance of an AudioSource in the scene."));
    EXPECT_EQ(m_Owner.outputs[0].channel, nullptr);
    EXPECT_FALSE(m_Owner.outputs[0].prepared);
    // Taken beforehand so that the check below counts just the channel this preparation adds.
    const size_t adopted = scene.GetAdoptedChannels().size();
    EXPECT_TRUE(PrepareAudioTrackOutput(m_Owner.outputs, 1, 2, 8000, true));
    EXPECT_NE(m_Owner.outputs[1].channel, nullptr);
    EXPECT_EQ(scene.GetAdoptedChannels().size(), adopted + 1);
    EXPECT_TRUE(PrepareAudioTrackOutput(m_Owner.outputs, 1, 0, 8000, true)) << "no format: nothing to prepare";
    EXPECT_FALSE(PrepareAudioTrackOutput(m_Owner.outputs, 5, 2, 8000, true)) << "past the list";
    persistent.SetIsPersistent(false);
}
} // namespace VideoTests
