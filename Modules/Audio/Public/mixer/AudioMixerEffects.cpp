/*
 * Holds the sample processing of the mixer's own effects (fader with meters, send, receive,
 * capture sink and ducking) and the definitions through which units are made from them. Each
 * process callback gets one block of interleaved samples and finds its state in effectData.
 * Settings come in and meter values go out through relaxed atomics, while ramps and envelopes
 * carry over from block to block in plain fields. A send adds to a side-chain buffer that a
 * receive or a duck then reads. The fast power and logarithm functions at the top serve the gain
 * and smoothing arithmetic.
 */
#include "Modules/Audio/Public/mixer/AudioMixerEffects.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Approximates 2 to the power x: the whole part becomes the exponent and a quadratic stands in for
// the fraction. For 1.5 the quadratic at 0.5 gives 1.4206, doubled 2.841, against the exact 2.828.
// Its coefficients add up to 2 at f = 1, so the curve has no jump at whole numbers.
float FastExp2(float x)
{
    // Past 128 every result is infinite anyway; the bounds keep the whole part an int, and a NaN
    // (which fails every comparison) takes the lower one, so a broken level is silence.
    x = x >= -127.0f ? std::min(x, 128.0f) : -127.0f;
    // floor, not truncation, keeps f from 0 up to 1 for negative x too: -0.5 splits into -1 and
    // 0.5.
    const float whole = std::floor(x);
    const float f = x - whole;
    return std::ldexp(1.0f + 0.6822701f * f + 0.31772992f * f * f, static_cast<int>(whole));
}

// Approximates the base-2 logarithm from the float's own bits: the exponent field gives the whole
// part and a cubic in the mantissa the rest. 8 gives exactly 3, and 3 gives 1 + 0.5852 against the
// exact 1.5850. The sign bit is ignored, and 0 gives -127 rather than minus infinity.
float FastLog2(float x)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &x, 4);
    const float exponent = static_cast<float>(static_cast<int32_t>((bits >> 23) & 0xff) - 127);
    // Puts the mantissa under the exponent of 1.0, so m lies from 1 up to 2 before the 1 is taken
    // off.
    const uint32_t mantissaBits = (bits & 0x7fffff) | 0x3f800000;
    float m = 0;
    std::memcpy(&m, &mantissaBits, 4);
    m -= 1.0f;
    return exponent + 1.4379071f * m + m * m * (0.19438113f * m - 0.6322882f);
}

// Amplitude gain, 20 dB to a factor of ten: 0 dB gives exactly 1 and -20 dB about 0.1005. From -80
// dB down the result is a true 0, not a tiny gain.
float DecibelToLinearGain(float decibels)
{
    return decibels > -80.0f ? FastExp2(3.322996f * 0.05f * decibels) : 0.0f; // a NaN too
}

// Coefficient for a one-pole smoother that is to cover `fraction` of a step after `samples`
// updates, that is 1 - (1 - fraction)^(1 / samples). For 0.99 in 14400 updates it is about 0.0003.
float SmoothingCoefficient(float fraction, float samples)
{
    // No time to smooth over means that the smoother jumps to its input at once; this also keeps
    // the division below away from zero.
    if (samples <= 0.0f)
        return 1.0f;
    return 1.0f - FastExp2(FastLog2(1.0f - fraction) / samples);
}

// Sets the meter speeds, counted in frames because FaderProcess updates each channel's meter once
// per frame. The mean square covers 99% of a step in 0.3 s, a peak falls to a tenth in 1.7 s, and
// a held value stays for 2 s (96000 frames at 48000 Hz) and then falls to a tenth in another 2 s.
// sampleRate must be above zero, as it is a divisor.
void AudioMixerFaderState::SetMeterConstants(float sampleRate)
{
    rmsCoefficient = SmoothingCoefficient(0.99f, 0.3f * sampleRate);
    peakRelease = std::pow(0.1f, 1.0f / (1.7f * sampleRate));
    holdRelease = std::pow(10.0f, -0.5f / sampleRate);
    holdLength = static_cast<int32_t>(2.0f * sampleRate);
}

namespace AudioMixerEffectsCpp
{
// A state without a rate is taken as 48000 Hz, so the duck's times still turn into finite sample
// counts.
float SampleRateOf(const AudioPluginEffectState& state)
{
    return state.sampleRate != 0 ? static_cast<float>(state.sampleRate) : 48000.0f;
}

// Follows a meter upwards at once and holds its maximum. Only a larger value restarts the
// countdown, an equal one does not; after holdLength updates without one the held value decays.
void Hold(float value, float& held, int32_t& countdown, const AudioMixerFaderState& fader)
{
    if (value > held)
    {
        held = value;
        countdown = fader.holdLength;
    }
    else if (--countdown <= 0)
        held = held * fader.holdRelease + 1e-16f;
}

// Applies the gain, then meters, then tracks the level, each under its own flag. Metering and
// tracking read `out`, so they see the signal after the fader.
int32_t FaderProcess(AudioPluginEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    AudioMixerFaderState& fader = *static_cast<AudioMixerFaderState*>(state->effectData);
    const uint32_t flags = fader.flags.load(std::memory_order_relaxed);
    const size_t channels = static_cast<size_t>(inChannels);
    const float target = fader.targetGain.load(std::memory_order_relaxed);
    // A target within 0.001 of 1 is treated as unity and takes the plain copy.
    if ((flags & AudioMixerFaderState::kFlagApplyGain) != 0 && std::fabs(target - 1.0f) >= 0.001f)
    {
        const float from = fader.currentGain;
        // Ramps across the block to avoid a step in the sound. The last frame is one step short,
        // and the next block starts at the target: from 0 to 0.8 in 4 frames gives 0, 0.2, 0.4,
        // 0.6.
        const float step = (target - from) / static_cast<float>(length);
        for (uint32_t k = 0; k < length; ++k)
        {
            const float gain = from + static_cast<float>(k) * step;
            for (size_t c = 0; c < channels; ++c)
                out[k * channels + c] = in[k * channels + c] * gain;
        }
        fader.currentGain = target;
    }
    else
        std::memcpy(out, in, sizeof(float) * length * channels);
    if ((flags & AudioMixerFaderState::kFlagMeter) != 0)
    {
        // Channels past the meter array are still heard but not metered.
        const size_t metered = std::min<size_t>(channels, AudioMixerFaderState::kMaxMeterChannels);
        for (uint32_t k = 0; k < length; ++k)
            for (size_t c = 0; c < metered; ++c)
            {
                AudioMixerFaderState::ChannelMeter& m = fader.meters[c];
                const float x = out[k * channels + c];
                // This is a smoothed mean square, a power; no root is taken here.
                m.rms += (x * x - m.rms) * fader.rmsCoefficient + 1e-16f;
                Hold(m.rms, m.heldRMS, m.rmsHold, fader);
                const float magnitude = std::fabs(x);
                // A peak rises at once and falls by peakRelease per frame.
                m.peak = magnitude >= m.peak ? magnitude : m.peak * fader.peakRelease + 1e-16f;
                Hold(m.peak, m.heldPeak, m.peakHold, fader);
            }
        float peak = 0, heldPeak = 0, rms = 0, heldRMS = 0;
        for (size_t c = 0; c < metered; ++c)
        {
            peak = std::max(peak, fader.meters[c].peak);
            heldPeak = std::max(heldPeak, fader.meters[c].heldPeak);
            rms = std::max(rms, fader.meters[c].rms);
            heldRMS = std::max(heldRMS, fader.meters[c].heldRMS);
        }
        // Published once per block as the loudest channel's values. The four stores are separate,
        // so a reader may see values from two neighbouring blocks.
        fader.peak.store(peak, std::memory_order_relaxed);
        fader.heldPeak.store(heldPeak, std::memory_order_relaxed);
        fader.rms.store(rms, std::memory_order_relaxed);
        fader.heldRMS.store(heldRMS, std::memory_order_relaxed);
    }
    if ((flags & AudioMixerFaderState::kFlagTrackLevel) != 0)
    {
        // Worked on in a local and stored once, so other threads see the level only as it stands
        // at the end of a block.
        float level = fader.trackedLevel.load(std::memory_order_relaxed);
        for (uint32_t k = 0; k < length; ++k)
        {
            float m = 0;
            for (size_t c = 0; c < channels; ++c)
                m = std::max(m, std::fabs(out[k * channels + c]));
            // Smooths the square of the loudest channel in the frame, so one loud channel is
            // enough to raise the level.
            level += (m * m - level) * fader.rmsCoefficient + 1e-16f;
        }
        fader.trackedLevel.store(level, std::memory_order_relaxed);
        const int32_t hold = fader.suspendHold.load(std::memory_order_relaxed);
        // Counts down in frames and stops at 0: a hold of 700 with blocks of 512 goes to 188 and
        // then to 0.
        fader.suspendHold.store(std::max(0, hold - static_cast<int32_t>(length)), std::memory_order_relaxed);
    }
    return 0;
}

// Passes the input through unchanged and adds a scaled copy to the side-chain buffer. The buffer
// is indexed with this unit's channel count, so whoever reads it needs the same block length and
// channel layout.
int32_t SendProcess(AudioPluginEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    AudioMixerEffectRecord& effect = *static_cast<AudioMixerEffectRecord*>(state->effectData);
    const size_t channels = static_cast<size_t>(inChannels);
    std::memcpy(out, in, sizeof(float) * length * channels);
    const float target = effect.level.load(std::memory_order_relaxed);
    const float from = effect.sentLevel;
    const float step = (target - from) / static_cast<float>(length);
    if (float* buffer = state->sideChainBuffer)
        for (uint32_t k = 0; k < length; ++k)
        {
            const float level = from + static_cast<float>(k) * step;
            // Adds rather than assigns, so several sends into one buffer mix together.
            for (size_t c = 0; c < channels; ++c)
                buffer[k * channels + c] += in[k * channels + c] * level;
        }
    // Moves on even without a buffer, so a buffer that appears later does not start with a ramp
    // from an outdated level.
    effect.sentLevel = target;
    return 0;
}

// Adds the side-chain buffer to the input; without a buffer it is a plain copy. The buffer is only
// read here, not cleared.
int32_t ReceiveProcess(AudioPluginEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(inChannels);
    const float* buffer = state->sideChainBuffer;
    for (size_t i = 0; i < samples; ++i)
        out[i] = in[i] + (buffer != nullptr ? buffer[i] : 0.0f);
    return 0;
}

int32_t SinkProcess(AudioPluginEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    AudioMixerSink& sink = *static_cast<AudioMixerSink*>(state->effectData);
    const int32_t samples = static_cast<int32_t>(length) * inChannels;
    const int32_t written = sink.written.load(std::memory_order_relaxed);
    // Counts floats, not frames, and never goes past the capacity: with 960 of 1000 written, a
    // stereo block of 512 frames (1024 floats) copies only 40.
    const int32_t copied = std::max(0, std::min(samples, sink.capacity - written));
    // Pairs with the release stores in AddSink and RemoveSink; a null pointer ends the capture
    // while the sound goes on.
    float* capture = sink.captureBuffer.load(std::memory_order_acquire);
    if (copied > 0 && capture != nullptr)
    {
        std::memcpy(capture + written, in, sizeof(float) * static_cast<size_t>(copied));
        sink.written.store(written + copied, std::memory_order_relaxed);
    }
    // Tested after the capture, so a muted sink still records what it silences.
    if (sink.muted.load(std::memory_order_relaxed))
        std::memset(out, 0, sizeof(float) * static_cast<size_t>(samples));
    else
        std::memcpy(out, in, sizeof(float) * static_cast<size_t>(samples));
    return 0;
}

float Parameter(const AudioMixerDuckState& duck, DuckParameter parameter)
{
    return duck.parameters[static_cast<int32_t>(parameter)].load(std::memory_order_relaxed);
}

float PowerOf10(float x)
{
    return FastExp2(3.322996f * x);
}

// Lowers the input when the detector signal rises above the threshold. Per frame it takes the
// loudest channel's power, smooths it into an envelope and moves the gain; every eighth frame it
// reads a new target off the compression curve. Levels are powers and gains are amplitudes, hence
// the factors 0.1 and 0.05 on decibels.
int32_t DuckProcess(AudioPluginEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    AudioMixerDuckState& duck = *static_cast<AudioMixerDuckState*>(state->effectData);
    const float rate = SampleRateOf(*state);
    const size_t channels = static_cast<size_t>(inChannels);
    const float perChannel = rate * static_cast<float>(inChannels);
    const float attack = SmoothingCoefficient(1.0f - 0.00999999f, Parameter(duck, DuckParameter::AttackTime) * perChannel);
    const float release = SmoothingCoefficient(1.0f - 0.00999999f, Parameter(duck, DuckParameter::ReleaseTime) * perChannel);
    const float makeUp = PowerOf10(0.05f * Parameter(duck, DuckParameter::MakeUpGain));
    // The reciprocal of the threshold as a power, so that y below is 1 exactly at the threshold:
    // -10 dB gives about 10, and an envelope of 0.1 then gives 1.
    const float threshold = PowerOf10(-0.1f * Parameter(duck, DuckParameter::Threshold));
    const float kneeDecibels = Parameter(duck, DuckParameter::Knee);
    const float knee = kneeDecibels > 0.0f ? kneeDecibels : 1.0f;
    // The knee reaches this many decibels to either side of the threshold: a knee of 10 runs from
    // y = 0.1 to y = 10.
    const float kneeStart = PowerOf10(-0.1f * kneeDecibels);
    const float kneeEnd = 1.0f / kneeStart;
    // The half turns a power ratio into an amplitude gain. Ratio 2 gives -0.25: 20 dB over the
    // threshold (y = 100) gives 100^-0.25, about 0.316 or -10 dB. A ratio below 1 makes the slope
    // positive and raises the gain instead. The ratio must not be 0.
    const float slope = (1.0f / Parameter(duck, DuckParameter::Ratio) - 1.0f) * 0.5f;
    const float mix = Parameter(duck, DuckParameter::SidechainMix);
    const float* sideChain = state->sideChainBuffer;
    for (uint32_t k = 0; k < length; ++k)
    {
        float detector = 1e-11f;
        for (size_t c = 0; c < channels; ++c)
        {
            const float x = in[k * channels + c];
            const float s = sideChain != nullptr ? sideChain[k * channels + c] : 0.0f;
            // A mix of 0 listens to the input alone and 1 to the side chain alone. A missing side
            // chain counts as silence.
            const float v = x + (s - x) * mix;
            detector = std::max(detector, v * v);
        }
        // A rising detector uses the attack coefficient, a falling one the release coefficient.
        duck.envelope += (detector - duck.envelope) * (detector > duck.envelope ? attack : release) + 1e-16f;
        if (duck.frameCounter == 0)
        {
            const float y = threshold * duck.envelope;
            float target = makeUp;
            if (y > kneeEnd)
                target = makeUp * FastExp2(slope * FastLog2(y));
            else if (y >= kneeStart)
            {
                // Decibels above the start of the knee, from 0 to twice the knee width. The gain
                // in decibels grows with its square and meets the straight part at the far end.
                // With knee 10 and ratio 2, y = 1 gives d = 10 and a gain of about -1.25 dB.
                const float d = 3.0103f * FastLog2(y) + kneeDecibels;
                target = makeUp * PowerOf10((slope * 0.025f / knee) * d * d);
            }
            // An eighth of the way, so eight frames reach the target: from 1 to 0.5 the step is
            // -0.0625.
            duck.gainStep = (target - duck.gain) * 0.125f;
        }
        // Kept in the state, so the group of eight frames carries on across blocks of any length.
        duck.frameCounter = (duck.frameCounter + 1) & 7;
        duck.gain += duck.gainStep;
        for (size_t c = 0; c < channels; ++c)
            out[k * channels + c] = in[k * channels + c] * duck.gain;
    }
    return 0;
}

int32_t DuckCreate(AudioPluginEffectState* state)
{
    // The state belongs to the unit from here until DuckRelease. Its defaults come from the
    // definition table, so the two cannot differ.
    AudioMixerDuckState* duck = QUARN_NEW(AudioMixerDuckState, kMemAudio);
    for (int32_t i = 0; i < AudioMixerDuckState::kParameterCount; ++i)
        duck->parameters[i].store(GetDuckVolumeDefinition().parameterDefinitions[i].defaultValue);
    state->effectData = duck;
    return 0;
}

int32_t DuckRelease(AudioPluginEffectState* state)
{
    QUARN_DELETE(static_cast<AudioMixerDuckState*>(state->effectData), kMemAudio);
    state->effectData = nullptr;
    return 0;
}

int32_t DuckSetParameter(AudioPluginEffectState* state, int32_t index, float value)
{
    // An index outside the table is ignored and still reported as success.
    if (index >= 0 && index < AudioMixerDuckState::kParameterCount)
        static_cast<AudioMixerDuckState*>(state->effectData)->parameters[index].store(value, std::memory_order_relaxed);
    return 0;
}

int32_t DuckGetParameter(AudioPluginEffectState* state, int32_t index, float* value, char*)
{
    // For a bad index *value is left as it was, so the caller cannot tell from the result that
    // nothing was read.
    if (index >= 0 && index < AudioMixerDuckState::kParameterCount && value != nullptr)
        *value = static_cast<AudioMixerDuckState*>(state->effectData)->parameters[index].load(std::memory_order_relaxed);
    return 0;
}

// Reports the envelope and the current gain in decibels, whatever name is asked for. The envelope
// is a power and takes factor 10, the gain an amplitude and takes 20; the lower bound 1e-20 keeps
// the logarithm finite. With room for fewer than two floats nothing is written.
int32_t DuckGetFloatBuffer(AudioPluginEffectState* state, const char*, float* buffer, int32_t numSamples)
{
    const AudioMixerDuckState& duck = *static_cast<AudioMixerDuckState*>(state->effectData);
    if (buffer != nullptr && numSamples >= 2)
    {
        buffer[0] = 10.0f * std::log10(std::max(duck.envelope, 1e-20f));
        buffer[1] = 20.0f * std::log10(std::max(duck.gain, 1e-20f));
    }
    return 0;
}

AudioPluginParameterDefinition DuckParameterDefinition(const char* name, const char* unit, const char* description,
                                                       float minimum, float maximum, float defaultValue, float scale,
                                                       float exponent)
{
    AudioPluginParameterDefinition d{};
    std::snprintf(d.name, sizeof(d.name), "%s", name);
    std::snprintf(d.unit, sizeof(d.unit), "%s", unit);
    d.description = description;
    d.minimum = minimum;
    d.maximum = maximum;
    d.defaultValue = defaultValue;
    d.displayScale = scale;
    d.displayExponent = exponent;
    return d;
}

// The position in this table is the parameter index used by DuckCreate and the set and get
// callbacks, and DuckProcess reaches the same slots through DuckParameter, so the two orders must
// agree. The definition points at the table, which therefore has to live as long as the
// definition.
AudioPluginParameterDefinition s_DuckParameters[AudioMixerDuckState::kParameterCount] = {
    DuckParameterDefinition("Threshold", "dB", "Sidechain threshold above which ducking is applied", -80, 0, -10, 1, 1),
    DuckParameterDefinition("Ratio", "%", "Ducking ratio", 0.2f, 10, 2, 1, 1),
    DuckParameterDefinition("Attack Time", "s", "Attack time for sidechain level detector", 0, 10, 0.1f, 1, 3),
    DuckParameterDefinition("Release Time", "s", "Release time for sidechain level detector", 0, 10, 0.3f, 1, 3),
    DuckParameterDefinition("Make-up Gain", "dB", "Make-up gain", -80, 40, 0, 1, 1),
    DuckParameterDefinition("Knee", "dB", "Sharpness of compression curve knee", 0, 50, 10, 1, 1),
    DuckParameterDefinition("Sidechain Mix", "%",
                            "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.",
                            0, 1, 1, 100, 1),
};

// Fills in what the definitions share. The callbacks not set here stay null, so an effect without
// a create callback has to be given its effectData by whoever makes the unit.
AudioPluginEffectDefinition MakeDefinition(const char* name, AudioPluginProcessCallback process, uint64_t flags)
{
    AudioPluginEffectDefinition d{};
    d.structSize = AudioPluginEffectDefinition::kStructSize;
    d.parameterStructSize = sizeof(AudioPluginParameterDefinition);
    d.flags = flags;
    std::snprintf(d.name, sizeof(d.name), "%s", name);
    d.process = process;
    return d;
}

AudioPluginEffectDefinition MakeDuckDefinition()
{
    AudioPluginEffectDefinition d =
        MakeDefinition("Duck Volume", &DuckProcess, AudioPluginEffectDefinition::kFlagSideChainTarget);
    d.parameterCount = AudioMixerDuckState::kParameterCount;
    d.parameterDefinitions = s_DuckParameters;
    d.create = &DuckCreate;
    d.release = &DuckRelease;
    d.setFloatParameter = &DuckSetParameter;
    d.getFloatParameter = &DuckGetParameter;
    d.getFloatBuffer = &DuckGetFloatBuffer;
    return d;
}
} // namespace AudioMixerEffectsCpp

// Built on the first call, which C++ makes thread-safe for a local static; the reference stays
// valid for the rest of the run.
const AudioPluginEffectDefinition& GetDuckVolumeDefinition()
{
    static const AudioPluginEffectDefinition s_Definition = AudioMixerEffectsCpp::MakeDuckDefinition();
    return s_Definition;
}

const AudioPluginEffectDefinition& GetReceiveDefinition()
{
    static const AudioPluginEffectDefinition s_Definition = AudioMixerEffectsCpp::MakeDefinition(
        "Receive", &AudioMixerEffectsCpp::ReceiveProcess, AudioPluginEffectDefinition::kFlagSideChainTarget);
    return s_Definition;
}

const AudioPluginEffectDefinition& GetSendDefinition()
{
    static const AudioPluginEffectDefinition s_Definition =
        AudioMixerEffectsCpp::MakeDefinition("Send", &AudioMixerEffectsCpp::SendProcess, 0);
    return s_Definition;
}

const AudioPluginEffectDefinition& GetEmbeddedFaderDefinition()
{
    static const AudioPluginEffectDefinition s_Definition =
        AudioMixerEffectsCpp::MakeDefinition("EmbeddedFader", &AudioMixerEffectsCpp::FaderProcess, 0);
    return s_Definition;
}

// Shares FaderProcess with the embedded fader and differs only in name; what a unit does is chosen
// by the flags in its state.
const AudioPluginEffectDefinition& GetVUFaderDefinition()
{
    static const AudioPluginEffectDefinition s_Definition =
        AudioMixerEffectsCpp::MakeDefinition("VUFader", &AudioMixerEffectsCpp::FaderProcess, 0);
    return s_Definition;
}

// AudioMixer::SetUpSinks builds its capture units from this definition, with an AudioMixerSink as
// the state.
const AudioPluginEffectDefinition& GetMixerSinkDefinition()
{
    static const AudioPluginEffectDefinition s_Definition =
        AudioMixerEffectsCpp::MakeDefinition("Mixer", &AudioMixerEffectsCpp::SinkProcess, 0);
    return s_Definition;
}
