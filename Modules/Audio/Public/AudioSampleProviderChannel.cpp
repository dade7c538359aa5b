/*
 * Turns a provider ID into a playing voice. Construction takes the provider and joins a
 * function-static list; Start then makes a kit unit that carries the object's address as user
 * data, plays it paused, sets it up and hands it to a sound channel. From then on the mixer pulls:
 * ReadCallback gets the object back from the unit and drains its provider into the output buffer.
 * The object therefore has to outlive its unit, and the provider reference has to be held until
 * the unit is released, which is the order the destructor follows.
 */
#include "Modules/Audio/Public/AudioSampleProviderChannel.h"

#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Runtime/Allocator/AllocationFunctions.h"

#include <algorithm>
#include <cstdio>

namespace AudioSampleProviderChannelCpp
{
constexpr const char* kSourceFile = "./Modules/Audio/Public/AudioSampleProviderChannel";
// The kit's "any free channel", under the name the kit-call reports spell.
constexpr int32_t FMOD_CHANNEL_FREE = AudioKit::kChannelFree;
// The kit's software, 3D and normal-loop flags.
constexpr uint32_t kChannelMode = AudioKit::kModeSoftware | AudioKit::kMode3D | AudioKit::kModeLoopNormal;

dynamic_array<AudioSampleProviderChannel*>& LiveChannels()
{
    // Built at the first call, so it does not depend on the order in which other files' statics
    // are set up. The pointers do not own their objects.
    static dynamic_array<AudioSampleProviderChannel*> s_Channels(kMemAudio);
    return s_Channels;
}
} // namespace AudioSampleProviderChannelCpp

AudioSampleProviderChannel::AudioSampleProviderChannel(uint32_t providerID)
{
    // If no provider is found the pointer stays null, and Start reports the failure, since a
    // constructor cannot return one.
    AudioSampleProvider::Acquire(providerID, &m_SampleProvider);
    AudioSampleProviderChannelCpp::LiveChannels().push_back(this);
}

AudioSampleProviderChannel::~AudioSampleProviderChannel()
{
    // The unit goes before the provider is released, because its callback reads the provider.
    Stop();
    dynamic_array<AudioSampleProviderChannel*>& live = AudioSampleProviderChannelCpp::LiveChannels();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    AudioSampleProvider::Release(m_SampleProvider);
    m_SampleProvider = nullptr;
}

AudioSampleProviderChannel* AudioSampleProviderChannel::Create(uint32_t providerID)
{
    AudioSampleProviderChannel* channel = QUARN_NEW_ARGS(AudioSampleProviderChannel, kMemAudio, providerID);
    // The object is on the live list before Start runs, so a failed start goes through Destroy,
    // whose destructor takes it off again.
    if (!channel->Start())
    {
        Destroy(channel);
        return nullptr;
    }
    return channel;
}

void AudioSampleProviderChannel::Destroy(AudioSampleProviderChannel* channel)
{
    QUARN_DELETE(channel, kMemAudio);
}

void AudioSampleProviderChannel::StopAll()
{
    // Stop leaves the list as it is, which this loop relies on; destroying a channel here would
    // change the list during the walk.
    for (AudioSampleProviderChannel* channel : AudioSampleProviderChannelCpp::LiveChannels())
        channel->Stop();
}

uint32_t AudioSampleProviderChannel::GetLiveCount()
{
    return static_cast<uint32_t>(AudioSampleProviderChannelCpp::LiveChannels().size());
}

bool AudioSampleProviderChannel::Start()
{
    using namespace AudioSampleProviderChannelCpp;
    AudioManager* manager = GetAudioManager();
    if (m_SampleProvider == nullptr || manager == nullptr || manager->GetFMODSystem() == nullptr)
        return false;
    AudioKit::System* system = manager->GetFMODSystem();
    m_SampleProvider->SetFillSilence(true);

    AudioKit::DSPDescription dspDesc;
    std::snprintf(dspDesc.name, sizeof(dspDesc.name), "%s", "AudioSampleProviderChannel");
    dspDesc.channels = m_SampleProvider->GetChannelCount();
    dspDesc.read = &AudioSampleProviderChannel::ReadCallback;
    dspDesc.userdata = this;
    AudioKit::DSP* customDsp = nullptr;
    QUARN_AUDIO_KIT_CHECK(system->createDSP(&dspDesc, &customDsp), kSourceFile, 43);
    if (customDsp == nullptr)
        return false;
    m_Dsp = customDsp;

    AudioKit::Channel* customChannel = nullptr;
    // The true argument starts the channel paused, so nothing is heard before the mode and the
    // provider's sample rate are set and the pause state is worked out below.
    QUARN_AUDIO_KIT_CHECK(system->playDSP(FMOD_CHANNEL_FREE, customDsp, true, &customChannel), kSourceFile, 50);
    if (customChannel == nullptr)
    {
        // No sound channel holds the unit yet, so it is released here; the null keeps the
        // destructor's Stop from releasing it a second time.
        QUARN_AUDIO_KIT_CHECK(m_Dsp->release(), kSourceFile, 53);
        m_Dsp = nullptr;
        return false;
    }
    const uint32_t mode = AudioSampleProviderChannelCpp::kChannelMode;
    QUARN_AUDIO_KIT_CHECK(customChannel->setMode(mode), kSourceFile, 58);
    QUARN_AUDIO_KIT_CHECK(customChannel->setFrequency(static_cast<float>(m_SampleProvider->GetSampleRate())), kSourceFile, 59);

    m_Channel = SoundChannel::Create(SoundHandle(), true);
    m_Channel->SetFMODChannel(customChannel);
    m_Channel->m_Paused = false;
    m_Channel->UpdatePauseState();
    return true;
}

void AudioSampleProviderChannel::Stop()
{
    using AudioSampleProviderChannelCpp::kSourceFile;
    if (SoundChannelInstance* instance = m_Channel.Get())
        instance->Stop();
    // Both members end up empty, so a second Stop, such as the destructor's after StopAll, finds
    // nothing to do.
    m_Channel = SoundChannel();
    if (m_Dsp != nullptr)
    {
        QUARN_AUDIO_KIT_CHECK(m_Dsp->release(), kSourceFile, 79);
        m_Dsp = nullptr;
    }
}

AudioKit::Result AudioSampleProviderChannel::ReadCallback(AudioKit::DSPState* state, float*, float* outBuffer,
                                                          uint32_t length, int32_t, int32_t outChannels)
{
    using AudioSampleProviderChannelCpp::kSourceFile;
    // Starts null so that a lookup that stores nothing ends in the invalid-handle result below.
    void* userData = nullptr;
    AudioKit::DSP* dsp = state->instance;
    QUARN_AUDIO_KIT_CHECK(dsp->getUserData((void**)&userData), kSourceFile, 89);
    auto* channel = static_cast<AudioSampleProviderChannel*>(userData);
    if (channel == nullptr || channel->m_SampleProvider == nullptr)
        return AudioKit::kResultInvalidHandle;
    // The count covers all output channels: a block of 1024 with 2 channels asks for 2048 values.
    channel->m_SampleProvider->ConsumeSampleFrames(outBuffer, length * static_cast<uint32_t>(outChannels));
    return AudioKit::kResultOk;
}
