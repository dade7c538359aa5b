// A sample provider heard through a kit channel: a sine queued by the producer plays into the
// stepped kit's master group after the provider's start (silence, then the fade-in), the channel
// keeps the mix fed with silence when the producer falls behind, and the kit shutdown stops every
// channel.
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include "Modules/Audio/Tests/AudioSourceTestSupport.h"

#include <cmath>
#include <numbers>

namespace AudioTests
{
class AudioSampleProviderChannelTest : public AudioSourceTest
{
protected:
    void TearDown() override
    {
        AudioSampleProvider::Unregister(m_ProviderID);
        AudioSourceTest::TearDown();
    }
    // A stereo provider at the output rate holding frames of a 441 Hz sine on both channels.
    void MakeProvider(uint32_t frames)
    {
        m_ProviderID = AudioSampleProvider::Create(2, kOutputRate);
        AudioSampleProvider* provider = nullptr;
        ASSERT_TRUE(AudioSampleProvider::Acquire(m_ProviderID, &provider));
        std::vector<float> samples(2 * frames);
        for (uint32_t i = 0; i < frames; ++i)
            samples[2 * i] = samples[2 * i + 1] = Sine(i);
        EXPECT_EQ(provider->QueueSampleFrames(samples.data(), frames), frames);
        AudioSampleProvider::Release(provider);
    }
    static float Sine(uint32_t frame)
    {
        return 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 441.0 * frame / kOutputRate));
    }
    uint32_t m_ProviderID = 0;
};

TEST_F(AudioSampleProviderChannelTest, ASineIsHeardAfterTheStartsSilenceWithTheFadeIn)
{
    MakeProvider(4 * m_Block);
    MasterCapture capture;
    CaptureMasterInto(capture);
    AudioSampleProviderChannel* channel = AudioSampleProviderChannel::Create(m_ProviderID);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(AudioSampleProviderChannel::GetLiveCount(), 1u);
    ASSERT_FALSE(channel->GetChannel().IsNull());
    EXPECT_FALSE(KitPaused(*channel->GetChannel().Get())) << "started";
    Frame(6);
    ASSERT_GE(capture.left.size(), 6u * m_Block);
    EXPECT_EQ(capture.channels, 2);
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_EQ(capture.left[i], 0.0f) << i;
    const uint32_t frames = 4 * m_Block;
    for (uint32_t i = 0; i < frames; ++i)
    {
        float expected = Sine(i);
        if (i < 64)
            expected *= FadeTable::Get().GainAt(static_cast<float>(i));
        if (i >= frames - 64)
            expected *= FadeTable::Get().GainAt(63.0f - static_cast<float>(i - (frames - 64)));
        ASSERT_NEAR(capture.left[64 + i], expected, 1e-5f) << i;
        ASSERT_EQ(capture.right[64 + i], capture.left[64 + i]) << i;
    }
    // Run dry: silence fills every later block (fill-silence), the voice stays.
    for (size_t i = 64 + frames; i < 6u * m_Block; ++i)
        ASSERT_EQ(capture.left[i], 0.0f) << i;
    bool playing = false;
    channel->GetChannel()->isPlaying(&playing);
    EXPECT_TRUE(playing);

    AudioSampleProviderChannel::Destroy(channel);
    EXPECT_EQ(AudioSampleProviderChannel::GetLiveCount(), 0u);
    AudioSampleProvider* provider = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(m_ProviderID, &provider));
    EXPECT_EQ(provider->GetReferenceCount(), 2) << "the channel's reference went with it";
    AudioSampleProvider::Release(provider);
}

TEST_F(AudioSampleProviderChannelTest, AnUnknownProviderGivesNoChannelAndTheKitShutdownStopsChannels)
{
    EXPECT_EQ(AudioSampleProviderChannel::Create(987654), nullptr);
    EXPECT_EQ(AudioSampleProviderChannel::GetLiveCount(), 0u);
    MakeProvider(m_Block);
    AudioSampleProviderChannel* channel = AudioSampleProviderChannel::Create(m_ProviderID);
    ASSERT_NE(channel, nullptr);
    m_Manager->ShutdownAudioSystem();
    EXPECT_EQ(channel->GetDSP(), nullptr);
    EXPECT_TRUE(channel->GetChannel().IsNull());
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    AudioSampleProviderChannel::Destroy(channel);
    m_Manager->StartAudioSystem();
}
} // namespace AudioTests
