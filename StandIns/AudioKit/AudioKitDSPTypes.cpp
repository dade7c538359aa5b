// The kit's own DSP types (a pass-through mixer unit, low-pass and high-pass filters) and the
// parameter calls every unit answers through its description's callbacks.
#include "StandIns/AudioKit/AudioKitInternal.h"

#include <atomic>
#include <cmath>

namespace AudioKit
{
namespace AudioKitDSPTypes
{
// Describes the built-in units as tables of callbacks and gives the filters their processing.
// BuiltInDSPDescription hands out one of three constant descriptions, and the DSP methods at the
// end forward to whatever callbacks a unit's description holds. Both filters share one set of
// callbacks and differ only in a flag set at creation. Their state hangs on plugindata, so create
// must run before read, reset or the parameter calls, and release ends its life.
constexpr int32_t kMaxFilterChannels = 8;

// Copies length times inChannels floats and ignores the output channel count, so the output block
// must have room for the input's width.
Result PassThrough(DSPState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    std::copy(in, in + static_cast<size_t>(length) * static_cast<size_t>(inChannels), out);
    return kResultOk;
}

// A second-order filter (the audio cookbook's biquad). The main thread writes the parameters, the
// mixer thread reads them once a block, one float at a time.
struct Biquad
{
    // A plain bool suffices: CreateFilter sets it before the filter is reachable through
    // plugindata, and nothing here writes it later.
    bool highPass = false;
    std::atomic<float> cutoff{5000.0f};
    std::atomic<float> resonance{1.0f};
    // Per-channel history, the newest sample in x1 and y1 and the one before in x2 and y2. It
    // carries the recursion from one block to the next.
    float x1[kMaxFilterChannels] = {}, x2[kMaxFilterChannels] = {};
    float y1[kMaxFilterChannels] = {}, y2[kMaxFilterChannels] = {};
};

// The third number of each row repeats the starting value in Biquad, so a change to one needs the
// other. SetFilterParameter does not apply the limits; ReadFilter has its own.
const DSPParameterDesc kFilterParameters[] = {
    {10.0f, 22000.0f, 5000.0f, "Cutoff freq", "hz", "Filter cutoff frequency in hz."},
    {1.0f, 10.0f, 1.0f, "Resonance", "", "Filter resonance (Q)."},
};

Result CreateFilter(DSPState* state, bool highPass)
{
    Biquad* filter = new Biquad();
    filter->highPass = highPass;
    state->plugindata = filter;
    return kResultOk;
}
Result CreateLowPass(DSPState* state) { return CreateFilter(state, false); }
Result CreateHighPass(DSPState* state) { return CreateFilter(state, true); }

Result ReleaseFilter(DSPState* state)
{
    delete static_cast<Biquad*>(state->plugindata);
    state->plugindata = nullptr;
    return kResultOk;
}

Result ResetFilter(DSPState* state)
{
    // Only the history is cleared; cutoff and resonance keep their values.
    Biquad& f = *static_cast<Biquad*>(state->plugindata);
    std::fill(std::begin(f.x1), std::end(f.x1), 0.0f);
    std::fill(std::begin(f.x2), std::end(f.x2), 0.0f);
    std::fill(std::begin(f.y1), std::end(f.y1), 0.0f);
    std::fill(std::begin(f.y2), std::end(f.y2), 0.0f);
    return kResultOk;
}

Result ReadFilter(DSPState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    Biquad& f = *static_cast<Biquad*>(state->plugindata);
    const SystemImpl& system = *state->instance->m_System;
    const float rate = static_cast<float>(system.sampleRate);
    // The upper bound stays below half the sample rate, where the formulas break down: at 44100 a
    // stored 22000 runs as 21609. The stored value is untouched, so GetFilterParameter still
    // answers 22000.
    const float cutoff = std::clamp(f.cutoff.load(std::memory_order_relaxed), 10.0f, rate * 0.49f);
    // The floor keeps the division for alpha finite when 0 was stored.
    const float q = std::max(f.resonance.load(std::memory_order_relaxed), 0.1f);
    const float w = 6.28318530718f * cutoff / rate;
    const float alpha = std::sin(w) / (2.0f * q);
    const float c = std::cos(w);
    const float a0 = 1.0f + alpha;
    // Everything is divided by a0, so the recursion needs no factor for the current output.
    // Low-pass at 48000 with cutoff 5000 and q 1: w is 0.6545, c 0.793, alpha 0.304, giving b0 and
    // b2 0.079, b1 0.158, a1 -1.217, a2 0.533. A constant input then passes at gain 1.
    const float b1 = (f.highPass ? -(1.0f + c) : 1.0f - c) / a0;
    const float b0 = (f.highPass ? (1.0f + c) * 0.5f : (1.0f - c) * 0.5f) / a0;
    const float b2 = b0;
    const float a1 = -2.0f * c / a0;
    const float a2 = (1.0f - alpha) / a0;
    const size_t channels = static_cast<size_t>(inChannels);
    // With 5 channels the pair loop takes 0 to 3 and the single loop takes 4; with 10, eight are
    // filtered and the last two copied.
    const int32_t filtered = std::min(inChannels, kMaxFilterChannels);
    // The recursion is a chain of dependent operations: its state stays in registers, two channels
    // at a time so that their chains overlap.
    int32_t ch = 0;
    for (; ch + 1 < filtered; ch += 2)
    {
        float ax1 = f.x1[ch], ax2 = f.x2[ch], ay1 = f.y1[ch], ay2 = f.y2[ch];
        float bx1 = f.x1[ch + 1], bx2 = f.x2[ch + 1], by1 = f.y1[ch + 1], by2 = f.y2[ch + 1];
        const float* from = in + ch;
        float* to = out + ch;
        for (uint32_t k = 0; k < length; ++k, from += channels, to += channels)
        {
            const float ax = from[0], bx = from[1];
            const float ay = b0 * ax + b1 * ax1 + b2 * ax2 - a1 * ay1 - a2 * ay2;
            const float by = b0 * bx + b1 * bx1 + b2 * bx2 - a1 * by1 - a2 * by2;
            // The older slot is filled first; the other order would lose the previous sample.
            ax2 = ax1, ax1 = ax, ay2 = ay1, ay1 = ay;
            bx2 = bx1, bx1 = bx, by2 = by1, by1 = by;
            to[0] = ay;
            to[1] = by;
        }
        // Without this write-back the next block would resume from stale history and jump at the
        // boundary.
        f.x1[ch] = ax1, f.x2[ch] = ax2, f.y1[ch] = ay1, f.y2[ch] = ay2;
        f.x1[ch + 1] = bx1, f.x2[ch + 1] = bx2, f.y1[ch + 1] = by1, f.y2[ch + 1] = by2;
    }
    for (; ch < filtered; ++ch)
    {
        float x1 = f.x1[ch], x2 = f.x2[ch], y1 = f.y1[ch], y2 = f.y2[ch];
        for (uint32_t k = 0; k < length; ++k)
        {
            const size_t at = k * channels + static_cast<size_t>(ch);
            const float x = in[at];
            // Must stay the same equation as in the pair loop, or an odd last channel would sound
            // different.
            const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            out[at] = y;
        }
        f.x1[ch] = x1, f.x2[ch] = x2, f.y1[ch] = y1, f.y2[ch] = y2;
    }
    // Channels beyond the filter's state pass unchanged.
    for (size_t c = static_cast<size_t>(filtered); c < channels; ++c)
        for (uint32_t k = 0; k < length; ++k)
            out[k * channels + c] = in[k * channels + c];
    return kResultOk;
}

Result SetFilterParameter(DSPState* state, int32_t index, float value)
{
    // The low-pass cutoff index serves the high-pass too, and every other index reaches resonance;
    // DSP::setParameter checks the range beforehand.
    Biquad& f = *static_cast<Biquad*>(state->plugindata);
    (index == kDSPLowPassCutoff ? f.cutoff : f.resonance).store(value, std::memory_order_relaxed);
    return kResultOk;
}

Result GetFilterParameter(DSPState* state, int32_t index, float* value, char*)
{
    Biquad& f = *static_cast<Biquad*>(state->plugindata);
    *value = (index == kDSPLowPassCutoff ? f.cutoff : f.resonance).load(std::memory_order_relaxed);
    return kResultOk;
}

DSPDescription MakeFilterDescription(const char* name, DSPCreateCallback create)
{
    DSPDescription d;
    std::snprintf(d.name, sizeof(d.name), "%s", name);
    d.create = create;
    d.release = &ReleaseFilter;
    d.read = &ReadFilter;
    d.reset = &ResetFilter;
    // Must equal the number of rows in kFilterParameters.
    d.numparameters = 2;
    d.paramdesc = kFilterParameters;
    d.setparameter = &SetFilterParameter;
    d.getparameter = &GetFilterParameter;
    return d;
}

DSPDescription MakeMixerDescription()
{
    DSPDescription d;
    std::snprintf(d.name, sizeof(d.name), "%s", "Mixer");
    d.read = &PassThrough;
    return d;
}

// Filled by function calls at program start, so static initialisers in other source files may run
// before these are ready.
const DSPDescription kMixer = MakeMixerDescription();
const DSPDescription kLowPass = MakeFilterDescription("Lowpass", &CreateLowPass);
const DSPDescription kHighPass = MakeFilterDescription("Highpass", &CreateHighPass);
} // namespace AudioKitDSPTypes

// The pointer refers to a constant that lasts for the whole program; the caller must not free it.
const DSPDescription* BuiltInDSPDescription(int32_t type)
{
    switch (type)
    {
    case kDSPTypeMixer: return &AudioKitDSPTypes::kMixer;
    case kDSPTypeLowPass: return &AudioKitDSPTypes::kLowPass;
    case kDSPTypeHighPass: return &AudioKitDSPTypes::kHighPass;
    default: return nullptr;
    }
}

Result DSP::setParameter(int32_t index, float value)
{
    // The index is checked first, so a unit without parameters answers invalid rather than
    // unsupported.
    if (index < 0 || index >= static_cast<int32_t>(m_Parameters.size()))
        return kResultInvalidParam;
    if (m_Description.setparameter == nullptr)
        return kResultUnsupported;
    // Runs at once on the calling thread, not through the mixer's command queue.
    return m_Description.setparameter(&m_State, index, value);
}

Result DSP::getParameter(int32_t index, float* value, char* valueText, int32_t valueTextLength)
{
    if (value == nullptr || index < 0 || index >= static_cast<int32_t>(m_Parameters.size()))
        return kResultInvalidParam;
    if (m_Description.getparameter == nullptr)
        return kResultUnsupported;
    // Starts empty because a callback may leave it alone, as GetFilterParameter does; the caller
    // then receives an empty text.
    char text[32] = {};
    const Result r = m_Description.getparameter(&m_State, index, value, text);
    if (valueText != nullptr && valueTextLength > 0)
        std::snprintf(valueText, static_cast<size_t>(valueTextLength), "%s", text);
    return r;
}

Result DSP::getNumParameters(int32_t* count)
{
    if (count == nullptr)
        return kResultInvalidParam;
    *count = static_cast<int32_t>(m_Parameters.size());
    return kResultOk;
}

Result DSP::reset()
{
    // A missing reset callback counts as success, unlike a missing parameter callback.
    return m_Description.reset != nullptr ? m_Description.reset(&m_State) : kResultOk;
}
} // namespace AudioKit
