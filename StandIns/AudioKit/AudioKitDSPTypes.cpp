// The kit's own DSP types (a pass-through mixer unit, low-pass and high-pass filters) and the
// parameter calls every unit answers through its description's callbacks.
#include "StandIns/AudioKit/AudioKitInternal.h"

#include <atomic>
#include <cmath>

namespace AudioKit
{
namespace AudioKitDSPTypes
{
constexpr int32_t kMaxFilterChannels = 8;

Result PassThrough(DSPState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    std::copy(in, in + static_cast<size_t>(length) * static_cast<size_t>(inChannels), out);
    return kResultOk;
}

// A second-order filter (the audio cookbook's biquad). The main thread writes the parameters, the
// mixer thread reads them once a block, one float at a time.
struct Biquad
{
    bool highPass = false;
    std::atomic<float> cutoff{5000.0f};
    std::atomic<float> resonance{1.0f};
    float x1[kMaxFilterChannels] = {}, x2[kMaxFilterChannels] = {};
    float y1[kMaxFilterChannels] = {}, y2[kMaxFilterChannels] = {};
};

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
    const float cutoff = std::clamp(f.cutoff.load(std::memory_order_relaxed), 10.0f, rate * 0.49f);
    const float q = std::max(f.resonance.load(std::memory_order_relaxed), 0.1f);
    const float w = 6.28318530718f * cutoff / rate;
    const float alpha = std::sin(w) / (2.0f * q);
    const float c = std::cos(w);
    const float a0 = 1.0f + alpha;
    const float b1 = (f.highPass ? -(1.0f + c) : 1.0f - c) / a0;
    const float b0 = (f.highPass ? (1.0f + c) * 0.5f : (1.0f - c) * 0.5f) / a0;
    const float b2 = b0;
    const float a1 = -2.0f * c / a0;
    const float a2 = (1.0f - alpha) / a0;
    const int32_t filtered = std::min(inChannels, kMaxFilterChannels);
    for (uint32_t i = 0; i < length; ++i)
        for (int32_t ch = 0; ch < inChannels; ++ch)
        {
            const size_t at = static_cast<size_t>(i) * static_cast<size_t>(inChannels) + static_cast<size_t>(ch);
            if (ch >= filtered)
            {
                out[at] = in[at];
                continue;
            }
            const float x = in[at];
            const float y = b0 * x + b1 * f.x1[ch] + b2 * f.x2[ch] - a1 * f.y1[ch] - a2 * f.y2[ch];
            f.x2[ch] = f.x1[ch];
            f.x1[ch] = x;
            f.y2[ch] = f.y1[ch];
            f.y1[ch] = y;
            out[at] = y;
        }
    return kResultOk;
}

Result SetFilterParameter(DSPState* state, int32_t index, float value)
{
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

const DSPDescription kMixer = MakeMixerDescription();
const DSPDescription kLowPass = MakeFilterDescription("Lowpass", &CreateLowPass);
const DSPDescription kHighPass = MakeFilterDescription("Highpass", &CreateHighPass);
} // namespace AudioKitDSPTypes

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
    if (index < 0 || index >= static_cast<int32_t>(m_Parameters.size()))
        return kResultInvalidParam;
    if (m_Description.setparameter == nullptr)
        return kResultUnsupported;
    return m_Description.setparameter(&m_State, index, value);
}

Result DSP::getParameter(int32_t index, float* value, char* valueText, int32_t valueTextLength)
{
    if (value == nullptr || index < 0 || index >= static_cast<int32_t>(m_Parameters.size()))
        return kResultInvalidParam;
    if (m_Description.getparameter == nullptr)
        return kResultUnsupported;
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
    return m_Description.reset != nullptr ? m_Description.reset(&m_State) : kResultOk;
}
} // namespace AudioKit
