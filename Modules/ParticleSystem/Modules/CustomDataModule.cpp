/*
 * Writes per-particle custom values from curves or colour settings. Update looks at each stream's
 * mode: a vector stream is evaluated one component at a time over a range of particles, using
 * temporary arrays, while a colour stream is worked out particle by particle over the whole
 * buffer. Both place a particle by its age and draw from its seed, so the same seed and age give
 * the same values again. Gradients are evaluated here in floats, not through the packed 8-bit
 * lookups.
 */
#include "Modules/ParticleSystem/Modules/CustomDataModule.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/Gradient.h"

namespace CustomDataModuleCpp
{
// The channel of one kind of key: colour keys carry r, g, b; alpha keys a.
float EvaluateKeys(const ::Gradient& gradient, const uint16_t* times, int count, int channel, float t)
{
    auto value = [&](int k) {
        const ColorRGBAf& key = gradient.m_Keys[k];
        return channel == 0 ? key.r : channel == 1 ? key.g : channel == 2 ? key.b : key.a;
    };
    auto time = [&](int k) { return static_cast<float>(times[k]) / ::Gradient::kTimeScale; };
    if (count <= 0)
        return value(0);
    if (gradient.m_Mode == static_cast<int32_t>(GradientMode::Fixed))
    {
        // A fixed key holds up to and including its own time: with keys at 0.3 and 1.0, t = 0.3
        // gives the first and 0.31 the second.
        for (int k = 0; k < count; ++k)
            if (t <= time(k))
                return value(k);
        return value(count - 1);
    }
    if (t <= time(0))
        return value(0);
    for (int k = 1; k < count; ++k)
    {
        if (t <= time(k))
        {
            const float span = time(k) - time(k - 1);
            // Reaching key k means t lies after key k - 1, so f is above 0 and at most 1. Keys of
            // 1 at 0.2 and 3 at 0.6 give f = 0.25 and the value 1.5 for t = 0.3.
            const float f = span > 0.0f ? (t - time(k - 1)) / span : 1.0f;
            return value(k - 1) + (value(k) - value(k - 1)) * f;
        }
    }
    return value(count - 1);
}

ColorRGBAf Lerp(const ColorRGBAf& a, const ColorRGBAf& b, float r)
{
    return ColorRGBAf(a.r + (b.r - a.r) * r, a.g + (b.g - a.g) * r, a.b + (b.b - a.b) * r, a.a + (b.a - a.a) * r);
}
} // namespace CustomDataModuleCpp

ColorRGBAf EvaluateGradientFloat(const ::Gradient& gradient, float t)
{
    using namespace CustomDataModuleCpp;
    t = std::clamp(t, 0.0f, 1.0f);
    ColorRGBAf out;
    // Colour and alpha keys share the key array but have their own times and counts, so key k's
    // alpha may belong to a different time than its colour.
    out.r = EvaluateKeys(gradient, gradient.m_ColorKeyTimes, gradient.m_NumColorKeys, 0, t);
    out.g = EvaluateKeys(gradient, gradient.m_ColorKeyTimes, gradient.m_NumColorKeys, 1, t);
    out.b = EvaluateKeys(gradient, gradient.m_ColorKeyTimes, gradient.m_NumColorKeys, 2, t);
    out.a = EvaluateKeys(gradient, gradient.m_AlphaKeyTimes, gradient.m_NumAlphaKeys, 3, t);
    return out;
}

CustomDataModule::CustomDataModule(MemLabelId label)
    : vector{{MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label)},
             {MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label)}},
      color{MinMaxGradient(label), MinMaxGradient(label)}
{
    Reset();
}

void CustomDataModule::Reset()
{
    SetEnabled(false);
    for (int s = 0; s < kStreamCount; ++s)
    {
        mode[s] = static_cast<int32_t>(CustomDataMode::Disabled);
        vectorComponentCount[s] = kComponentCount;
        color[s].Reset(MinMaxGradientState::Color);
        for (MinMaxCurve& curve : vector[s])
            curve.Reset(MinMaxCurveState::Constant, 0.0f);
    }
}

void CustomDataModule::ClampSettings(int stream)
{
    // The mode is a plain integer that a transfer may fill with any number; this keeps the cast in
    // GetMode on a declared mode.
    mode[stream] = std::clamp(mode[stream], 0, static_cast<int32_t>(CustomDataMode::Color));
    vectorComponentCount[stream] = vectorComponentCount[stream] < 2 ? 1 : std::min(vectorComponentCount[stream], 4);
}

void CustomDataModule::Update(ParticleSystemParticles& particles, size_t from, size_t to) const
{
    for (int s = 0; s < kStreamCount; ++s)
    {
        if (!particles.usesCustomData[s])
            continue;
        if (GetMode(s) == CustomDataMode::Vector)
            UpdateVector(particles, s, from, std::min(to, particles.Count()));
        else if (GetMode(s) == CustomDataMode::Color)
            UpdateColor(particles, s);
    }
}

void CustomDataModule::UpdateVector(ParticleSystemParticles& particles, int stream, size_t from, size_t to) const
{
    // An empty or reversed range ends here, before the unsigned subtraction could wrap.
    if (from >= to)
        return;
    const size_t n = to - from;
    // Six particles take arrays of 8, in whole groups of four; the padding is never copied out.
    const size_t padded = RoundUpParticles(n, 4);
    dynamic_array<float> times(kMemTempJobAlloc);
    dynamic_array<float> randoms(kMemTempJobAlloc);
    dynamic_array<float> values(kMemTempJobAlloc);
    times.resize_initialized(padded, 0.0f);
    randoms.resize_initialized(padded, 0.0f);
    values.resize_initialized(padded, 0.0f);
    for (size_t k = 0; k < n; ++k)
        times[k] = particles.age[from + k] * 0.01f;
    const int components = std::clamp(vectorComponentCount[stream], 1, kComponentCount);
    for (int j = 0; j < components; ++j)
    {
        // Stream 1, component 2 draws with kVector + 6. Vector uses rise from kVector and colour
        // uses fall from kColor, one below it, so none coincide.
        const uint32_t use = CustomDataModuleRandom::kVector + 4u * static_cast<uint32_t>(stream) + static_cast<uint32_t>(j);
        for (size_t k = 0; k < n; ++k)
            randoms[k] = ParticleRandom01(particles.randomSeed[from + k], use);
        EvaluateMinMaxCurve4(vector[stream][j], times.data(), randoms.data(), values.data(), n);
        // Components past the count keep the values they had.
        std::copy(values.begin(), values.begin() + n, particles.customData[stream][j].begin() + from);
    }
}

void CustomDataModule::UpdateColor(ParticleSystemParticles& particles, int stream) const
{
    using namespace CustomDataModuleCpp;
    const MinMaxGradient& value = color[stream];
    const uint32_t use = CustomDataModuleRandom::kColor - static_cast<uint32_t>(stream);
    // Used where the setting has no gradient; it must outlive the two references that may bind to
    // it.
    const ::Gradient white;
    const ::Gradient& maxGradient = value.GetMaxGradient() != nullptr ? *value.GetMaxGradient() : white;
    const ::Gradient& minGradient = value.GetMinGradient() != nullptr ? *value.GetMinGradient() : white;
    dynamic_array<float>* out = particles.customData[stream];
    const size_t count = particles.Count();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = particles.age[i] * 0.01f;
        ColorRGBAf c;
        switch (value.GetMode())
        {
        case MinMaxGradientState::Color:
            c = value.GetMaxColor();
            break;
        case MinMaxGradientState::Gradient:
            c = EvaluateGradientFloat(maxGradient, t);
            break;
        case MinMaxGradientState::TwoColors:
            // One draw serves all four channels, so the result lies on the line between the two
            // colours.
            c = Lerp(value.GetMinColor(), value.GetMaxColor(), ParticleRandom01(particles.randomSeed[i], use));
            break;
        case MinMaxGradientState::TwoGradients:
            c = Lerp(EvaluateGradientFloat(minGradient, t), EvaluateGradientFloat(maxGradient, t),
                     ParticleRandom01(particles.randomSeed[i], use));
            break;
        case MinMaxGradientState::RandomColor:
            // The draw replaces age as the gradient time, so the colour doesn't follow the
            // particle's age.
            c = EvaluateGradientFloat(maxGradient, ParticleRandom01(particles.randomSeed[i], use));
            break;
        }
        out[0][i] = c.r;
        out[1][i] = c.g;
        out[2][i] = c.b;
        out[3][i] = c.a;
    }
}
