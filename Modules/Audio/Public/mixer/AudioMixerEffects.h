#pragma once
// The mixer's own effects as plug-in definitions: the group faders (embedded and VU, with gain ramp,
// metering and level tracking), send, receive and duck volume (the side-chain compressor), and the
// fast exponentials they and the runtime use.
// Threads: the process callbacks run on the kit's mixer thread; the main thread writes fader targets
// and effect levels and reads meters and tracked levels, one float at a time.
#include "Modules/Audio/Public/AudioPluginInterface.h"
#include "StandIns/AudioKit/AudioKit.h"

#include <atomic>
#include <cstdint>

// 2^x as 2^floor(x) times a quadratic in the fraction; x clamped to -127 .. 128 (a NaN to -127), so
// any input gives a defined result, infinity from 128 up.
float FastExp2(float x);
float FastLog2(float x);
// 0 at or below -80 dB, and for a NaN.
float DecibelToLinearGain(float decibels);
// The per-sample coefficient that covers `fraction` of a step within `samples` samples.
float SmoothingCoefficient(float fraction, float samples);

struct AudioMixerFaderState
{
    static constexpr uint32_t kFlagApplyGain = 1u << 0;
    static constexpr uint32_t kFlagMeter = 1u << 1;
    static constexpr uint32_t kFlagTrackLevel = 1u << 2;
    static constexpr int32_t kMaxMeterChannels = 8;

    struct ChannelMeter
    {
        float rms = 0, heldRMS = 0;
        int32_t rmsHold = 0;
        float peak = 0, heldPeak = 0;
        int32_t peakHold = 0;
    };

    std::atomic<float> targetGain{1.0f};
    float currentGain = 1.0f; // mixer thread
    float rmsCoefficient = 0, peakRelease = 0, holdRelease = 0;
    std::atomic<float> trackedLevel{0.0f};
    int32_t holdLength = 0;
    std::atomic<uint32_t> flags{0};
    std::atomic<int32_t> suspendHold{0};
    ChannelMeter meters[kMaxMeterChannels];
    std::atomic<float> peak{0}, heldPeak{0}, rms{0}, heldRMS{0};

    void SetMeterConstants(float sampleRate);
};

// One effect of a mixer's runtime.
struct AudioMixerEffectRecord
{
    AudioKit::DSP* dsp = nullptr;
    AudioKit::DSPConnection* wet = nullptr;
    AudioKit::DSPConnection* dry = nullptr;
    std::atomic<float> level{0.0f}; // linear, written by the update
    float sentLevel = 0.0f;         // mixer thread: the send's level at the end of its last block
    float* sideChainBuffer = nullptr;
};

// The duck volume's state (audio label), created by its create callback.
struct AudioMixerDuckState
{
    static constexpr int32_t kParameterCount = 7;
    float envelope = 0;
    float gain = 1;
    float gainStep = 0;
    std::atomic<float> parameters[kParameterCount];
    int32_t frameCounter = 0;
};
enum class DuckParameter : int32_t
{
    Threshold = 0,
    Ratio,
    AttackTime,
    ReleaseTime,
    MakeUpGain,
    Knee,
    SidechainMix,
};

// A mixer sink: what its "Mixer" unit copies out of the group it sits on. The capture buffer's
// consumer is outside the mixer; a sink whose buffer is null is dropped at the next set-up.
struct AudioMixerSink
{
    int32_t groupInstanceID = 0; // the AudioMixerGroup
    std::atomic<float*> captureBuffer{nullptr}; // cleared by the main thread to drop the sink
    int32_t capacity = 0;                        // floats
    std::atomic<int32_t> written{0}; // floats, advanced on the mixer thread
    AudioKit::DSP* m_DSP = nullptr;
    std::atomic<bool> muted{false};
};

// The definitions, built once.
const AudioPluginEffectDefinition& GetMixerSinkDefinition();
const AudioPluginEffectDefinition& GetDuckVolumeDefinition();
const AudioPluginEffectDefinition& GetReceiveDefinition();
const AudioPluginEffectDefinition& GetSendDefinition();
// The fader process over an AudioMixerFaderState given as effect data; `name` "EmbeddedFader" or
// "VUFader".
const AudioPluginEffectDefinition& GetEmbeddedFaderDefinition();
const AudioPluginEffectDefinition& GetVUFaderDefinition();
