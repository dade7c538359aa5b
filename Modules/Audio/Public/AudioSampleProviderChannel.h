#pragma once
// A sample provider played on a free kit channel: a custom kit DSP unit whose read callback drains
// the provider (with fill-silence, so the channel never starves into a short block), wrapped in a
// sound channel object so the voice pauses and stops like any other. Every live channel is in one
// set, which the audio manager stops when it shuts the kit down.
//
// Threads: main thread; the read callback runs on the kit's mixer thread.
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "StandIns/AudioKit/AudioKit.h"

#include <cstdint>

class AudioSampleProvider;

class AudioSampleProviderChannel
{
public:
    // A started channel on the provider with that ID; null (nothing left allocated) when the ID is
    // not registered or the kit refuses.
    static AudioSampleProviderChannel* Create(uint32_t providerID);
    // Stops the channel and drops the provider.
    static void Destroy(AudioSampleProviderChannel* channel);
    // The kit shutdown: every live channel stops (it stays in the set until destroyed).
    static void StopAll();
    static uint32_t GetLiveCount();

    void Stop();
    AudioKit::DSP* GetDSP() const { return m_Dsp; }
    const SoundChannel& GetChannel() const { return m_Channel; }
    AudioSampleProvider* GetProvider() const { return m_SampleProvider; }

    static AudioKit::Result ReadCallback(AudioKit::DSPState* state, float* inBuffer, float* outBuffer, uint32_t length,
                                         int32_t inChannels, int32_t outChannels);

    explicit AudioSampleProviderChannel(uint32_t providerID);
    ~AudioSampleProviderChannel();
    AudioSampleProviderChannel(const AudioSampleProviderChannel&) = delete;
    AudioSampleProviderChannel& operator=(const AudioSampleProviderChannel&) = delete;

private:
    bool Start();

    AudioKit::DSP* m_Dsp = nullptr;
    SoundChannel m_Channel;
    AudioSampleProvider* m_SampleProvider = nullptr;
};
