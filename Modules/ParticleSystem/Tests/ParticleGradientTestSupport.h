/*
 * Builds gradients from key lists and works out the colour a MinMaxGradient gives at time t with
 * random value r. RuleColor is the way in: it packs the setting's gradients, looks them up with
 * RuleBlend or RuleFixed, and mixes a pair by r through RuleLerp. RuleTint stands apart and
 * multiplies two finished colours.
 */
#pragma once
// Gradient settings for the colour kernel tests, and the per-frame colour rule one particle at a time
// as plain integer arithmetic: the reference the four-particle kernels are held to.
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/OptimizedGradient.h"

#include <algorithm>
#include <random>
#include <vector>

namespace ParticleGradientTestSupport
{
inline void SetGradient(::Gradient& gradient, std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas,
                 GradientMode mode = GradientMode::Blend)
{
    gradient.SetColorKeys(colors.data(), static_cast<int>(colors.size()));
    gradient.SetAlphaKeys(alphas.data(), static_cast<int>(alphas.size()));
    gradient.m_Mode = static_cast<int32_t>(mode);
}

// Flat gradient of one colour.
inline void SetFlat(::Gradient& gradient, ColorRGBAf c)
{
    SetGradient(gradient, {{c, 0.0f}, {c, 1.0f}}, {{c.a, 0.0f}, {c.a, 1.0f}});
}

// --- the per-frame rule, one particle at a time, as plain integer arithmetic ---

inline uint8_t RuleLerp(int c0, int c1, int f)
{
    // The weight runs to 255 but the shift divides by 256, so full weight stops one short: 0 to
    // 255 at f = 255 gives 65153 >> 8 = 254.
    return static_cast<uint8_t>(c0 + (((c1 - c0) * f + 128) >> 8)); // >> floors negative products
}

inline ColorRGBA32 RuleLerp(ColorRGBA32 a, ColorRGBA32 b, int f)
{
    return ColorRGBA32(RuleLerp(a.r, b.r, f), RuleLerp(a.g, b.g, f), RuleLerp(a.b, b.b, f), RuleLerp(a.a, b.a, f));
}

inline ColorRGBA32 RuleBlend(const OptimizedGradient& g, float t)
{
    if (g.count < 2)
        return ColorRGBA32(255, 255, 255, 255);
    // Finds the upper key of the segment holding t. A time exactly on an inner key starts the next
    // segment, and the search stops at the last key.
    int k = 1;
    while (k < g.count - 1 && g.times[k] <= t)
        ++k;
    // Times before the first key clamp to weight 0 and times past the last to 255. For keys at
    // 0.25 and 0.75, t = 0.5 gives 0.25 * 2 * 255 = 127.
    const int f = std::min(static_cast<int>(std::clamp(t - g.times[k - 1], 0.0f, 1.0f) * g.invDeltas[k] * 255.0f), 255);
    return RuleLerp(g.colors[k - 1], g.colors[k], f);
}

inline ColorRGBA32 RuleFixed(const OptimizedGradient& g, float t)
{
    // Unlike blending, one key is enough here.
    if (g.count == 0)
        return ColorRGBA32(255, 255, 255, 255);
    int k = 0;
    while (k < g.count - 1 && g.times[k] <= t)
        ++k;
    return g.colors[k];
}

inline ColorRGBA32 RuleTint(ColorRGBA32 out, ColorRGBA32 g)
{
    // Rounded division by 255 without dividing: 255 * 255 gives 255, and 128 * 255 gives 128, so
    // white leaves a colour unchanged.
    const auto tint = [](int o, int c) {
        const int x = o * c + 128;
        return static_cast<uint8_t>((x + (x >> 8)) >> 8);
    };
    return ColorRGBA32(tint(out.r, g.r), tint(out.g, g.g), tint(out.b, g.b), tint(out.a, g.a));
}

inline ColorRGBA32 RuleColor(const MinMaxGradient& setting, float t, float r)
{
    OptimizedGradient first{};
    OptimizedGradient second{};
    setting.BuildPrecomputed(&first, &second);
    // The mode comes from each gradient, so a pair may mix a fixed one with a blended one.
    const auto look = [t](const ::Gradient* g, const OptimizedGradient& packed) {
        return g->m_Mode != 0 ? RuleFixed(packed, t) : RuleBlend(packed, t);
    };
    switch (setting.GetMode())
    {
    case MinMaxGradientState::Gradient:
        return look(setting.GetMaxGradient(), first);
    case MinMaxGradientState::TwoGradients:
        return RuleLerp(look(setting.GetMinGradient(), second), look(setting.GetMaxGradient(), first),
                        static_cast<int>(r * 255.0f));
    case MinMaxGradientState::Color:
        return ToColorRGBA32(setting.GetMaxColor());
    case MinMaxGradientState::TwoColors:
    {
        const ColorRGBAf& a = setting.GetMinColor();
        const ColorRGBAf& b = setting.GetMaxColor();
        return ToColorRGBA32(ColorRGBAf(a.r + r * (b.r - a.r), a.g + r * (b.g - a.g), a.b + r * (b.b - a.b),
                                        a.a + r * (b.a - a.a)));
    }
    case MinMaxGradientState::RandomColor:
        // Here r serves as the gradient time and t is ignored.
        return EvaluateGradient(*setting.GetMaxGradient(), r);
    }
    return ColorRGBA32();
}

// A gradient of a few random keys, in the given mode.
inline void SetRandomGradient(::Gradient& gradient, std::mt19937& random, GradientMode mode)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    const int colorCount = 2 + static_cast<int>(random() % 4);
    for (int i = 0; i < colorCount; ++i)
        colors.push_back({ColorRGBAf(unit(random), unit(random), unit(random), 1.0f), i == 0 ? 0.1f : unit(random)});
    // Random times arrive unordered; the alpha keys, at 0, 0.45 and 0.9, are already in order.
    std::sort(colors.begin(), colors.end(), [](auto& a, auto& b) { return a.time < b.time; });
    for (int i = 0; i < 3; ++i)
        alphas.push_back({unit(random), 0.45f * static_cast<float>(i)});
    SetGradient(gradient, colors, alphas, mode);
}
} // namespace ParticleGradientTestSupport
