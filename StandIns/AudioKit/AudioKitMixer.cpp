// The mixer thread's block: commands replayed, voices chosen real or virtual by priority, each real
// voice decoded, resampled (linear), given its volume and pan (constant power, 3D panning from the
// listener by pan level and spread, attenuation only as the rolloff callback answers) into its group,
// then every group's units, volume, mute and pause up to the master, whose float block goes out.
// Voices mix in play order and nothing is random, so a block depends on the commands and the clock.
#include "StandIns/AudioKit/AudioKitInternal.h"
#include "Runtime/Utilities/ByteCopy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace AudioKit
{
namespace
{
constexpr uint32_t kWindowFrames = 2048;
constexpr int32_t kMaxVoiceChannels = 8;

// The frame index after `i`, with the loop's wrap.
inline uint64_t NextFrame(const Voice& v, uint64_t i)
{
    return v.loop && i == v.loopEnd ? v.loopStart : i + 1;
}

template <int32_t Format> inline float SampleAt(const uint8_t* data, uint64_t index)
{
    if constexpr (Format == kSoundFormatPCMFloat)
    {
        float value;
        std::memcpy(&value, data + 4 * index, 4);
        return value;
    }
    else
    {
        float value;
        ConvertPCMToFloat(data + index * static_cast<uint64_t>(BytesPerSample(Format)), Format, 1, &value);
        return value;
    }
}

// Frames straight from decoded memory.
template <int32_t Format> struct MemoryFetch
{
    const uint8_t* data;
    uint64_t length;
    int32_t channels;
    void operator()(Voice&, uint64_t i, float* out) const
    {
        if (i >= length)
        {
            std::fill(out, out + channels, 0.0f);
            return;
        }
        for (int32_t c = 0; c < channels; ++c)
            out[c] = SampleAt<Format>(data, i * static_cast<uint64_t>(channels) + c);
    }
};

// Frames through the voice's window over its reader.
struct WindowFetch
{
    void operator()(Voice& v, uint64_t i, float* out) const
    {
        const int32_t channels = v.channels;
        if (i >= v.windowStart && i < v.windowStart + v.windowCount)
        {
            std::memcpy(out, v.window.data() + (i - v.windowStart) * channels, sizeof(float) * channels);
            return;
        }
        if (v.loop && i == v.loopStart && i < v.windowStart)
        {
            // The step across the loop end reads the loop start once, without moving the window.
            if (!v.loopHeadValid)
            {
                v.loopHead.assign(static_cast<size_t>(channels), 0.0f);
                if (v.reader->Seek(v.loopStart))
                    v.reader->Read(v.loopHead.data(), 1);
                v.reader->Seek(v.readerPosition);
                v.loopHeadValid = true;
            }
            std::memcpy(out, v.loopHead.data(), sizeof(float) * channels);
            return;
        }
        v.window.resize(static_cast<size_t>(kWindowFrames) * channels);
        uint64_t keep = 0;
        if (i == v.windowStart + v.windowCount && v.windowCount > 0 && v.readerPosition == i)
        {
            // Sequential: keep the last frame for the interpolation behind us.
            std::memmove(v.window.data(), v.window.data() + (v.windowCount - 1) * channels, sizeof(float) * channels);
            v.windowStart = i - 1;
            keep = 1;
        }
        else
        {
            if (v.readerPosition != i && !v.reader->Seek(i))
            {
                std::fill(out, out + channels, 0.0f);
                v.windowCount = 0;
                return;
            }
            v.windowStart = i;
        }
        const uint32_t got = v.reader->Read(v.window.data() + keep * channels, kWindowFrames - static_cast<uint32_t>(keep));
        v.windowCount = keep + got;
        v.readerPosition = v.windowStart + v.windowCount;
        if (i < v.windowStart + v.windowCount)
            std::memcpy(out, v.window.data() + (i - v.windowStart) * channels, sizeof(float) * channels);
        else
            std::fill(out, out + channels, 0.0f);
    }
};

// Renders frames [from, to) of the block; target null advances only. Answers false at the sound's end.
template <class Fetch>
bool Render(Voice& v, const Fetch& fetch, float* target, int32_t outChannels, uint32_t from, uint32_t to, uint64_t step,
            const float* gains)
{
    const int32_t channels = v.channels;
    float a[kMaxVoiceChannels], b[kMaxVoiceChannels];
    const uint64_t loopLength = (static_cast<uint64_t>(v.loopEnd) - v.loopStart + 1) << 32;
    for (uint32_t k = from; k < to; ++k)
    {
        const uint64_t i = v.position >> 32;
        if (!v.loop && i >= v.length)
            return false;
        if (target != nullptr)
        {
            const float frac = static_cast<float>(static_cast<uint32_t>(v.position)) * (1.0f / 4294967296.0f);
            fetch(v, i, a);
            const uint64_t j = NextFrame(v, i);
            if (frac != 0.0f && (v.loop || j < v.length))
                fetch(v, j, b);
            else
                std::memcpy(b, a, sizeof(float) * channels);
            float* out = target + static_cast<size_t>(k) * outChannels;
            for (int32_t c = 0; c < channels; ++c)
            {
                const float s = a[c] + (b[c] - a[c]) * frac;
                const float* g = gains + c * outChannels;
                for (int32_t o = 0; o < outChannels; ++o)
                    out[o] += s * g[o];
            }
        }
        v.position += step;
        if (v.loop)
            while ((v.position >> 32) > v.loopEnd && loopLength != 0)
                v.position -= loopLength;
    }
    return true;
}

// The frames of a run with nothing to decide per frame: from `position` on, those whose frame lies
// below `limit` (the next frame needs no wrap, no end, no clamp), at most `room`. `limit` is below 2^32.
inline uint32_t PlainFrames(uint64_t position, uint64_t limit, uint64_t step, uint32_t room)
{
    const uint64_t end = limit << 32;
    if (position >= end)
        return 0;
    if (step == 0)
        return room;
    const uint64_t frames = (end - position + step - 1) / step;
    return frames < room ? static_cast<uint32_t>(frames) : room;
}

// The common case on its own: a decoded mono float clip into a stereo block. The block goes by runs:
// where the frame after each one is in the clip and no wrap comes, the run is a straight loop; the
// frame at a loop's end, the clip's last frame and its end take the checked step one at a time. Both
// make the same operations on the same values, so the sum is the same to the bit.
bool RenderMonoFloatToStereo(Voice& v, const float* data, float* target, uint32_t from, uint32_t to, uint64_t step,
                             float gainLeft, float gainRight)
{
    const uint64_t length = v.length;
    const bool loop = v.loop;
    const uint64_t loopStart = v.loopStart, loopEnd = v.loopEnd;
    const uint64_t loopLength = (loopEnd - loopStart + 1) << 32;
    // Below this frame a frame's next is the one after it, inside the clip and before any wrap.
    const uint64_t last = length == 0 ? 0 : length - 1;
    const uint64_t plainLimit = std::min<uint64_t>(loop ? std::min(loopEnd, last) : last, 0xffffffffu);
    uint64_t position = v.position;
    bool alive = true;
    uint32_t k = from;
    while (k < to)
    {
        const uint32_t run = k + PlainFrames(position, plainLimit, step, to - k);
        for (; k < run; ++k)
        {
            const uint64_t i = position >> 32;
            const float a = data[i];
            const float b = data[i + 1];
            const float frac = static_cast<float>(static_cast<uint32_t>(position)) * (1.0f / 4294967296.0f);
            const float sample = a + (b - a) * frac;
            target[2 * k] += sample * gainLeft;
            target[2 * k + 1] += sample * gainRight;
            position += step;
        }
        if (loop)
            while ((position >> 32) > loopEnd && loopLength != 0)
                position -= loopLength;
        if (k == to)
            break;
        // One checked frame: the loop's end, the clip's last frame or its end.
        const uint64_t i = position >> 32;
        if (!loop && i >= length)
        {
            alive = false;
            break;
        }
        const uint64_t j = loop && i == loopEnd ? loopStart : i + 1;
        const float a = data[i];
        const float b = j < length ? data[j] : a;
        const float frac = static_cast<float>(static_cast<uint32_t>(position)) * (1.0f / 4294967296.0f);
        const float sample = a + (b - a) * frac;
        target[2 * k] += sample * gainLeft;
        target[2 * k + 1] += sample * gainRight;
        position += step;
        if (loop)
            while ((position >> 32) > loopEnd && loopLength != 0)
                position -= loopLength;
        ++k;
    }
    v.position = position;
    return alive;
}

float Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A unit feeding another: its own inputs, then its read callback, added into `target`.
void RenderInput(SystemImpl& s, DSP* dsp, float* target, uint32_t frames, int32_t channels, int depth)
{
    if (!dsp->m_MixActive || depth > 32)
        return;
    std::vector<float> in(static_cast<size_t>(frames) * channels, 0.0f);
    for (DSP* input : dsp->m_MixInputs)
        RenderInput(s, input, in.data(), frames, channels, depth + 1);
    if (!dsp->m_MixBypass && dsp->m_Description.read != nullptr)
    {
        dsp->m_MixScratch.assign(in.size(), 0.0f);
        dsp->m_Description.read(&dsp->m_State, in.data(), dsp->m_MixScratch.data(), frames, channels, channels);
        in.swap(dsp->m_MixScratch);
    }
    for (size_t i = 0; i < in.size(); ++i)
        target[i] += in[i];
}

// The units in place on `buffer`, which holds `frames` frames. While `silent` the buffer's samples are
// not written: the first unit reading it reads the system's silent block instead, and a unit's output
// takes the buffer's place (each unit's output block is handed zeroed, as callbacks may count on).
void RunChain(SystemImpl& s, std::vector<DSP*>& chain, std::vector<float>& buffer, uint32_t frames, int32_t channels,
              bool& silent)
{
    const size_t samples = static_cast<size_t>(frames) * channels;
    for (DSP* dsp : chain)
    {
        if (!dsp->m_MixActive)
            continue;
        if (silent && !dsp->m_MixInputs.empty())
        {
            std::fill(buffer.begin(), buffer.end(), 0.0f);
            silent = false;
        }
        for (DSP* input : dsp->m_MixInputs)
            RenderInput(s, input, buffer.data(), frames, channels, 1);
        if (dsp->m_MixBypass || dsp->m_Description.read == nullptr)
            continue;
        dsp->m_MixScratch.assign(samples, 0.0f);
        float* in = silent ? s.mixSilence.data() : buffer.data();
        dsp->m_Description.read(&dsp->m_State, in, dsp->m_MixScratch.data(), frames, channels, channels);
        buffer.swap(dsp->m_MixScratch);
        silent = false;
    }
}

void RunChain(SystemImpl& s, std::vector<DSP*>& chain, std::vector<float>& buffer, uint32_t frames, int32_t channels)
{
    bool silent = false;
    RunChain(s, chain, buffer, frames, channels, silent);
}

// Whether the group's chain runs in place: no taps and no link mixing other than 1.
bool ChainIsPlain(const ChannelGroup& group)
{
    bool plain = group.m_Head->m_MixTaps.empty() && group.m_InputNode->m_ChainLink->m_MixMix == 1.0f;
    for (const DSP* dsp : group.m_MixDSPs)
        plain = plain && dsp->m_MixTaps.empty() && (dsp->m_ChainLink == nullptr || dsp->m_ChainLink->m_MixMix == 1.0f);
    return plain;
}

// Whether the chain leaves its buffer as it is: plain, and none of its units active.
bool ChainIsIdle(const ChannelGroup& group)
{
    return ChainIsPlain(group) && std::none_of(group.m_MixDSPs.begin(), group.m_MixDSPs.end(),
                                               [](const DSP* dsp) { return dsp->m_MixActive; });
}

// A group's chain: each unit reads what its chain link and its taps deliver. Without taps or link
// mixes other than 1 this is the plain in-place chain, which leaves a silent group unwritten until a
// unit writes it.
void RunGroupChain(SystemImpl& s, ChannelGroup& group, uint32_t frames, int32_t channels)
{
    std::vector<DSP*>& chain = group.m_MixDSPs;
    if (ChainIsPlain(group))
    {
        RunChain(s, chain, group.m_MixBuffer, frames, channels, group.m_MixSilent);
        return;
    }
    float* buffer = MixTarget(group);
    const size_t samples = static_cast<size_t>(frames) * channels;
    // Every node's output is kept for the block: a tap may read any earlier node. The input node's
    // output is the group's buffer itself, which stays untouched until the head's input is copied in.
    // A node fed by its link alone at mix 1 reads the node before it in place.
    std::vector<DSP*>& nodes = group.m_MixNodes;
    nodes.clear();
    nodes.push_back(group.m_InputNode);
    nodes.insert(nodes.end(), chain.begin(), chain.end());
    nodes.push_back(group.m_Head);
    std::vector<std::vector<float>>& storage = group.m_MixNodeBuffers; // per node: its mixed input, its output
    if (storage.size() < 2 * nodes.size())
        storage.resize(2 * nodes.size());
    std::vector<const float*>& outputs = group.m_MixNodeOutputs;
    outputs.assign(nodes.size(), nullptr);
    outputs[0] = buffer;
    for (size_t k = 1; k < nodes.size(); ++k)
    {
        DSP* node = nodes[k];
        const DSP* previous = nodes[k - 1];
        const float linkMix = previous->m_ChainLink != nullptr ? previous->m_ChainLink->m_MixMix : 1.0f;
        const bool renders = k + 1 < nodes.size() && node->m_MixActive;
        const float* in = outputs[k - 1];
        if (linkMix != 1.0f || !node->m_MixTaps.empty() || (renders && !node->m_MixInputs.empty()))
        {
            std::vector<float>& mixed = storage[2 * k];
            mixed.resize(samples);
            const float* before = outputs[k - 1];
            for (size_t i = 0; i < samples; ++i)
                mixed[i] = before[i] * linkMix;
            for (const DSPConnection* tap : node->m_MixTaps)
            {
                const auto from = std::find(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(k), tap->m_Input);
                if (from == nodes.begin() + static_cast<std::ptrdiff_t>(k))
                    continue;
                const float* source = outputs[static_cast<size_t>(from - nodes.begin())];
                const float mix = tap->m_MixMix;
                for (size_t i = 0; i < samples; ++i)
                    mixed[i] += source[i] * mix;
            }
            if (renders)
                for (DSP* input : node->m_MixInputs)
                    RenderInput(s, input, mixed.data(), frames, channels, 1);
            in = mixed.data();
        }
        outputs[k] = in;
        if (!renders || node->m_MixBypass || node->m_Description.read == nullptr)
            continue;
        std::vector<float>& out = storage[2 * k + 1];
        out.resize(samples);
        // Read callbacks write every output sample and leave their input alone.
        node->m_Description.read(&node->m_State, const_cast<float*>(in), out.data(), frames, channels, channels);
        outputs[k] = out.data();
    }
    if (outputs.back() != buffer)
        std::memcpy(buffer, outputs.back(), samples * sizeof(float));
}

void PrepareGroups(ChannelGroup* group, float pitch, bool paused, bool mute)
{
    group->m_MixEffectivePitch = pitch * group->m_MixPitch;
    group->m_MixEffectivePaused = paused || group->m_MixPaused;
    group->m_MixEffectiveMute = mute || group->m_MixMute;
    for (ChannelGroup* child : group->m_MixChildren)
        PrepareGroups(child, group->m_MixEffectivePitch, group->m_MixEffectivePaused, group->m_MixEffectiveMute);
}

// Sums the children into the group, then its chain, mute and volume. A silent child adds nothing:
// the sum it joins began at +0, so it holds no -0 that adding +0 would turn, and the first child
// heard is stored as 0 + x, the zeroed buffer's sum without its clearing. Volumes are finite and not
// negative (setVolume keeps them so): a silent group stays silent at any.
void FinishGroup(SystemImpl& s, ChannelGroup* group, uint32_t frames, int32_t channels)
{
    const size_t samples = static_cast<size_t>(frames) * channels;
    if (!group->m_Head->m_MixActive)
    {
        // An inactive head pulls nothing: the group and everything under it are silent.
        group->m_MixSilent = true;
        return;
    }
    float* buffer = group->m_MixBuffer.data();
    for (ChannelGroup* child : group->m_MixChildren)
    {
        FinishGroup(s, child, frames, channels);
        if (child->m_MixSilent)
            continue;
        const float* from = child->m_MixBuffer.data();
        if (group->m_MixSilent)
            for (size_t i = 0; i < samples; ++i)
                buffer[i] = 0.0f + from[i];
        else
            for (size_t i = 0; i < samples; ++i)
                buffer[i] += from[i];
        group->m_MixSilent = false;
    }
    if (!group->m_MixSilent || !ChainIsIdle(*group))
        RunGroupChain(s, *group, frames, channels);
    // The chain's units may have put their output blocks in the buffer's place.
    buffer = group->m_MixBuffer.data();
    if (group->m_MixMute || group->m_MixPaused)
        group->m_MixSilent = true;
    else if (group->m_MixVolume != 1.0f && !group->m_MixSilent)
        for (size_t i = 0; i < samples; ++i)
            buffer[i] *= group->m_MixVolume;
}

// The voice's gain from each of its channels to each output channel.
void VoiceGains(SystemImpl& s, Voice& v, int32_t outChannels, float* gains)
{
    const int32_t channels = v.channels;
    std::fill(gains, gains + channels * outChannels, 0.0f);
    float volume = v.volume;
    float pan = v.pan;
    if (v.is3D && v.sound != nullptr)
    {
        Vector d{v.position3D.x - s.mixListenerPosition.x, v.position3D.y - s.mixListenerPosition.y,
                 v.position3D.z - s.mixListenerPosition.z};
        const Vector& f = s.mixListenerForward;
        const Vector& u = s.mixListenerUp;
        const Vector right{u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
        const float distance = std::sqrt(Dot(d, d));
        const float rightLength = std::sqrt(Dot(right, right));
        float pan3D = distance > 0.0f && rightLength > 0.0f ? Dot(d, right) / (distance * rightLength) : 0.0f;
        pan3D *= 1.0f - v.spread / 360.0f;
        pan = pan * (1.0f - v.panLevel) + pan3D * v.panLevel;
        if (s.rolloffCallback != nullptr)
            volume *= std::max(0.0f, s.rolloffCallback(v.channel, distance));
    }
    if (outChannels == 1)
    {
        for (int32_t c = 0; c < channels; ++c)
            gains[c] = volume / static_cast<float>(channels);
        return;
    }
    if (channels == 1)
    {
        float left, right;
        PanGains(pan, &left, &right);
        gains[0] = volume * left;
        gains[1] = volume * right;
        return;
    }
    // Several channels: balance on the first two, the others to their own outputs.
    const float clamped = std::clamp(pan, -1.0f, 1.0f);
    gains[0 * outChannels + 0] = volume * std::min(1.0f, 1.0f - clamped);
    gains[1 * outChannels + 1] = volume * std::min(1.0f, 1.0f + clamped);
    for (int32_t c = 2; c < channels && c < outChannels; ++c)
        gains[c * outChannels + c] = volume;
}

// Mixes one voice's part of the block; answers false when it ended.
bool MixVoice(SystemImpl& s, Voice& v, float* target, uint32_t from, uint32_t to, float pitch)
{
    const int32_t outChannels = s.activeChannels;
    if (v.dsp != nullptr)
    {
        if (target == nullptr || !v.dsp->m_MixActive || v.dsp->m_Description.read == nullptr)
            return true;
        const size_t samples = static_cast<size_t>(to - from) * outChannels;
        std::vector<float> in(samples, 0.0f);
        v.scratch.assign(samples, 0.0f);
        for (DSP* input : v.dsp->m_MixInputs)
            RenderInput(s, input, in.data(), to - from, outChannels, 1);
        if (!v.dsp->m_MixBypass)
            v.dsp->m_Description.read(&v.dsp->m_State, in.data(), v.scratch.data(), to - from, outChannels, outChannels);
        else
            v.scratch = in;
        RunChain(s, v.dsps, v.scratch, to - from, outChannels);
        for (size_t i = 0; i < samples; ++i)
            target[static_cast<size_t>(from) * outChannels + i] += v.scratch[i] * v.volume;
        if (const float send = s.ReverbSendOf(v); send > 0.0f)
            s.SendToReverbs(v.scratch.data(), from, to - from, outChannels, send * v.volume);
        return true;
    }
    const double ratio = static_cast<double>(v.frequency) * pitch / s.sampleRate;
    const uint64_t step = ratio <= 0.0 ? 0 : static_cast<uint64_t>(std::llround(ratio * 4294967296.0));
    float gains[kMaxVoiceChannels * 8];
    if (target != nullptr)
        VoiceGains(s, v, outChannels, gains);
    float* into = target;
    // A voice with units of its own, or one the reverbs hear, renders apart before it joins its group.
    // (The send is asked again after the render rather than kept across it: held in a register through
    // the render loops it costs the common mix, with no zone heard, a tenth of its speed.)
    if (target != nullptr && (!v.dsps.empty() || s.ReverbSendOf(v) > 0.0f))
    {
        v.scratch.assign(static_cast<size_t>(s.dspBufferLength) * outChannels, 0.0f);
        into = v.scratch.data();
    }
    const Sound* sound = v.sound;
    bool alive = true;
    if (sound->m_Kind == Sound::Kind::Sample && sound->m_Format == kSoundFormatPCMFloat && v.channels == 1 &&
        outChannels == 2 && into != nullptr)
        alive = RenderMonoFloatToStereo(v, static_cast<const float*>(sound->m_Sample), into, from, to, step, gains[0], gains[1]);
    else if (sound->m_Kind == Sound::Kind::Sample)
    {
        const uint8_t* data = static_cast<const uint8_t*>(sound->m_Sample);
        switch (sound->m_Format)
        {
        case kSoundFormatPCM8: alive = Render(v, MemoryFetch<kSoundFormatPCM8>{data, v.length, v.channels}, into, outChannels, from, to, step, gains); break;
        case kSoundFormatPCM16: alive = Render(v, MemoryFetch<kSoundFormatPCM16>{data, v.length, v.channels}, into, outChannels, from, to, step, gains); break;
        case kSoundFormatPCM24: alive = Render(v, MemoryFetch<kSoundFormatPCM24>{data, v.length, v.channels}, into, outChannels, from, to, step, gains); break;
        case kSoundFormatPCM32: alive = Render(v, MemoryFetch<kSoundFormatPCM32>{data, v.length, v.channels}, into, outChannels, from, to, step, gains); break;
        default: alive = Render(v, MemoryFetch<kSoundFormatPCMFloat>{data, v.length, v.channels}, into, outChannels, from, to, step, gains); break;
        }
    }
    else
        alive = Render(v, WindowFetch{}, into, outChannels, from, to, step, gains);
    if (into != target)
    {
        RunChain(s, v.dsps, v.scratch, s.dspBufferLength, outChannels);
        into = v.scratch.data();
        const size_t samples = static_cast<size_t>(s.dspBufferLength) * outChannels;
        for (size_t i = 0; i < samples; ++i)
            target[i] += into[i];
        if (const float send = s.ReverbSendOf(v); send > 0.0f)
            s.SendToReverbs(into, 0, s.dspBufferLength, outChannels, send);
    }
    return alive;
}
} // namespace

float* MixTarget(ChannelGroup& group)
{
    if (group.m_MixSilent)
    {
        std::fill(group.m_MixBuffer.begin(), group.m_MixBuffer.end(), 0.0f);
        group.m_MixSilent = false;
    }
    return group.m_MixBuffer.data();
}

uint32_t FlushDenormalsOnThisThread()
{
#if defined(__SSE__) || defined(__x86_64__)
    const uint32_t mode = _mm_getcsr();
    _mm_setcsr(mode | kFlushDenormalsBits);
    return mode;
#else
    return 0;
#endif
}

void RestoreFloatMode(uint32_t mode)
{
#if defined(__SSE__) || defined(__x86_64__)
    _mm_setcsr(mode);
#else
    (void)mode;
#endif
}

void SystemImpl::MixBlock()
{
    ApplyCommands();
    const uint32_t frames = dspBufferLength;
    const int32_t channels = activeChannels;
    const uint64_t t0 = dspClock.load(std::memory_order_relaxed);
    for (ChannelGroup* group : mixGroups)
        group->m_MixSilent = true;
    PrepareGroups(master, 1.0f, false, false);
    WeighReverbs();

    // Which voices sound: those that would play in this block, the most important first (lower
    // priority numbers, then earlier plays); the rest advance silently.
    mixCandidates.clear();
    for (Voice* v : mixVoices)
    {
        const bool started = v->delay[kDelayTypeDSPClockStart] < t0 + frames;
        if (!v->ended && !v->paused && started && !v->group->m_MixEffectivePaused)
            mixCandidates.push_back(v);
        else
            v->publishedVirtual.store(false, std::memory_order_relaxed);
    }
    const size_t real = std::min<size_t>(mixCandidates.size(), static_cast<size_t>(softwareChannels));
    if (real < mixCandidates.size())
    {
        std::stable_sort(mixCandidates.begin(), mixCandidates.end(),
                         [](const Voice* a, const Voice* b) { return a->priority < b->priority; });
        for (size_t i = 0; i < mixCandidates.size(); ++i)
            mixCandidates[i]->publishedVirtual.store(i >= real, std::memory_order_relaxed);
    }
    else
        for (Voice* v : mixCandidates)
            v->publishedVirtual.store(false, std::memory_order_relaxed);

    for (Voice* v : mixVoices)
    {
        if (v->ended || v->paused || v->group->m_MixEffectivePaused)
            continue;
        const uint64_t start = v->delay[kDelayTypeDSPClockStart];
        if (start >= t0 + frames)
            continue;
        const uint32_t from = start > t0 ? static_cast<uint32_t>(start - t0) : 0;
        uint32_t to = frames;
        bool pauseAfter = false, endAfter = false;
        const uint64_t pauseAt = v->delay[kDelayTypeDSPClockPause];
        if (pauseAt != 0 && pauseAt < t0 + frames)
        {
            to = std::max(from, pauseAt > t0 ? static_cast<uint32_t>(pauseAt - t0) : 0u);
            pauseAfter = true;
        }
        const uint64_t endAt = v->delay[kDelayTypeDSPClockEnd];
        if (endAt != 0 && endAt < t0 + frames)
        {
            const uint32_t endFrame = std::max(from, endAt > t0 ? static_cast<uint32_t>(endAt - t0) : 0u);
            if (endFrame <= to)
            {
                to = endFrame;
                endAfter = true;
                pauseAfter = false;
            }
        }
        const bool heard = !v->mute && !v->group->m_MixEffectiveMute && !v->publishedVirtual.load(std::memory_order_relaxed);
        const bool alive = MixVoice(*this, *v, heard ? MixTarget(*v->group) : nullptr, from, to,
                                    v->group->m_MixEffectivePitch);
        if (pauseAfter)
        {
            v->paused = true;
            v->delay[kDelayTypeDSPClockPause] = 0;
            v->publishedPausedByDelay.store(true, std::memory_order_relaxed);
        }
        if (!alive || endAfter)
        {
            v->ended = true;
            v->publishedVirtual.store(false, std::memory_order_relaxed);
        }
        v->publishedPosition.store(v->position >> 32, std::memory_order_relaxed);
        if (v->ended)
            v->publishedEnded.store(true, std::memory_order_release);
    }

    // The reverbs' tails join the master's input, where its units and volume apply to them.
    MixReverbs(*master, frames, channels);
    FinishGroup(*this, master, frames, channels);
    MixTarget(*master);
#if !defined(__SSE__) && !defined(__x86_64__)
    // Without the processor's flush-to-zero mode the output's denormals are flushed here.
    for (float& sample : master->m_MixBuffer)
        sample = std::fabs(sample) < 1e-30f ? 0.0f : sample;
#endif
    // The master's block becomes the output; the old output's memory is the next block's master.
    mixOutput.swap(master->m_MixBuffer);
    WriteOutput(mixOutput.data(), frames);
    dspClock.store(t0 + frames, std::memory_order_release);
}
} // namespace AudioKit
