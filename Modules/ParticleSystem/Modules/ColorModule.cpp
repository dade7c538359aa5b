/*
 * Multiplies particle colours by a gradient's colour, in groups of four particles or one record at
 * a time. TintParticleColors picks a kernel from the placement (age or speed) and the gradient
 * modes, then TintAll repeats three steps per group: load times and randoms, look up four tints,
 * multiply the live lanes into the caller's array. The gradients are packed once per call, before
 * the loop. ApplyToParticle skips the packed records and asks the gradient setting directly, and
 * its final multiplication rounds differently.
 */
#include "Modules/ParticleSystem/Modules/ColorModule.h"

#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/Gradient.h"

#include <algorithm>

namespace ColorModuleCpp
{
// The packed lookups read four times and write four colours however few particles are live, so the
// arrays passed to them must hold four entries.
constexpr size_t kLanes = 4;
constexpr ColorRGBA32 kWhite(255, 255, 255, 255);
constexpr int kSeedWord = 25;
constexpr int kRemainingLifetimeWord = 26;
constexpr int kStartLifetimeWord = 27;

// c0 + (((c1 - c0) * f + 128) >> 8) in 16-bit unsigned arithmetic, narrowed to 8 bits: always
// between c0 and c1.
uint8_t LerpByte(uint8_t c0, uint8_t c1, uint32_t f)
{
    // A falling channel wraps modulo 65536 and the final narrowing undoes it. From 200 to 100 at f
    // = 128 the difference is 65436, the product 52864, its high byte 206, and 200 + 206 = 406
    // narrows to 150.
    const uint16_t difference = static_cast<uint16_t>(c1 - c0);
    const uint16_t product = static_cast<uint16_t>(difference * f + 128u);
    return static_cast<uint8_t>(c0 + (product >> 8));
}

ColorRGBA32 LerpColor(ColorRGBA32 c0, ColorRGBA32 c1, uint32_t f)
{
    return ColorRGBA32(LerpByte(c0.r, c1.r, f), LerpByte(c0.g, c1.g, f), LerpByte(c0.b, c1.b, f),
                       LerpByte(c0.a, c1.a, f));
}

ColorRGBA32 Tint(ColorRGBA32 out, ColorRGBA32 g)
{
    return ColorRGBA32(TintByte(out.r, g.r), TintByte(out.g, g.g), TintByte(out.b, g.b), TintByte(out.a, g.a));
}

// A null gradient counts as blended, and a nonzero mode as fixed.
bool IsFixed(const ::Gradient* gradient)
{
    return gradient != nullptr && gradient->m_Mode != 0;
}

// The group's four times, four randoms and four output colours; lanes past the count read age 0
// and write nowhere.
struct Group
{
    float times[kLanes] = {};
    float randoms[kLanes] = {};
    size_t count = 0;
};

// Lanes placed by normalized age, or by speed mapped through (scale, offset).
template <bool BySpeed>
Group LoadGroup(const ParticleSystemParticles& particles, size_t first, size_t end, const ParticleGradientTime& time,
                bool wantsRandom)
{
    Group group;
    group.count = std::min(kLanes, end - first);
    for (size_t lane = 0; lane < group.count; ++lane)
    {
        // Age runs on a scale of 100, so 50 becomes gradient time 0.5.
        if constexpr (BySpeed)
            group.times[lane] = MapSpeedToUnit(ParticleSpeed(particles, first + lane), time.scaleOffset);
        else
            group.times[lane] = particles.age[first + lane] * 0.01f;
        // Without a draw the randoms stay 0, which the single-gradient lookup doesn't read.
        if (wantsRandom)
            group.randoms[lane] = ParticleRandom01(particles.randomSeed[first + lane], time.randomUse);
    }
    return group;
}

template <bool BySpeed, class Lookup>
void TintAll(const ParticleSystemParticles& particles, ColorRGBA32* colors, const ParticleGradientTime& time,
             bool wantsRandom, Lookup lookup)
{
    const size_t count = particles.Count();
    for (size_t first = 0; first < count; first += kLanes)
    {
        const Group group = LoadGroup<BySpeed>(particles, first, count, time, wantsRandom);
        ColorRGBA32 g[kLanes];
        lookup(group, g);
        // The lookup filled four tints, but writing stops at the group's count, because colors
        // need hold no more than Count() entries.
        for (size_t lane = 0; lane < group.count; ++lane)
            colors[first + lane] = Tint(colors[first + lane], g[lane]);
    }
}

template <bool Fixed> void Lookup(const OptimizedGradient& gradient, const float* times, ColorRGBA32* out)
{
    if constexpr (Fixed)
        EvaluatePackedGradientFixed(gradient, times, out);
    else
        EvaluatePackedGradientBlend(gradient, times, out);
}

template <bool MinFixed, bool MaxFixed>
void LookupPair(const OptimizedGradient& maxRecord, const OptimizedGradient& minRecord, const float* times,
                const float* randoms, ColorRGBA32* out)
{
    ColorRGBA32 lo[kLanes];
    ColorRGBA32 hi[kLanes];
    Lookup<MinFixed>(minRecord, times, lo);
    Lookup<MaxFixed>(maxRecord, times, hi);
    // The random is cut to a whole step: 0.5 gives 127, which puts a channel between 0 and 255 at
    // 127.
    for (size_t lane = 0; lane < kLanes; ++lane)
        out[lane] = LerpColor(lo[lane], hi[lane], static_cast<uint32_t>(randoms[lane] * 255.0f));
}
} // namespace ColorModuleCpp

void EvaluatePackedGradientBlend(const OptimizedGradient& gradient, const float* times, ColorRGBA32* out)
{
    using namespace ColorModuleCpp;
    const int n = gradient.count;
    if (n < 2)
    {
        std::fill(out, out + kLanes, kWhite);
        return;
    }
    // One key search for the four lanes: start at the first key not below every lane's time.
    const float earliest = std::min(std::min(times[0], times[1]), std::min(times[2], times[3]));
    // Key k is blended with key k - 1, so the search can't start at 0. Keys below the earliest
    // time can't be the first key after any lane's time, so the lanes share this skip and then
    // search on separately. Stopping at n - 1 leaves late times on the last pair.
    int start = 1;
    while (start < n - 1 && gradient.times[start] < earliest)
        ++start;
    for (size_t lane = 0; lane < kLanes; ++lane)
    {
        const float t = times[lane];
        int k = start;
        while (k < n - 1 && !(gradient.times[k] > t))
            ++k;
        // The lower clamp matters before the first key, where it yields the first key's colour.
        // With keys at 0.2 and 0.6, an inverse delta of 2.5 and t = 0.3, this is 0.1 * 2.5 * 255 =
        // 63.75, cut to 63.
        const float along = std::clamp(t - gradient.times[k - 1], 0.0f, 1.0f) * gradient.invDeltas[k] * 255.0f;
        // Past the last key of 1.0 the factor could exceed 255: it stays at the last key.
        const uint32_t f = std::min(static_cast<uint32_t>(along), 255u);
        out[lane] = LerpColor(gradient.colors[k - 1], gradient.colors[k], f);
    }
}

void EvaluatePackedGradientFixed(const OptimizedGradient& gradient, const float* times, ColorRGBA32* out)
{
    using namespace ColorModuleCpp;
    const int n = gradient.count;
    for (size_t lane = 0; lane < kLanes; ++lane)
    {
        if (n == 0)
        {
            out[lane] = kWhite;
            continue;
        }
        int k = 0;
        // A key's colour holds up to but not including its time: with keys at 0.3 and 1.0, t = 0.3
        // already takes the second.
        while (k < n - 1 && !(gradient.times[k] > times[lane]))
            ++k;
        out[lane] = gradient.colors[k];
    }
}

void EvaluatePackedGradientPair(const OptimizedGradient& maxRecord, const OptimizedGradient& minRecord,
                                PackedGradientPairKind kind, const float* times, const float* randoms,
                                ColorRGBA32* out)
{
    using namespace ColorModuleCpp;
    // LookupPair names min before max in its template arguments but takes the max record before
    // the min record, so the two orders must not be mixed up here.
    switch (kind)
    {
    case PackedGradientPairKind::BlendBlend:
        return LookupPair<false, false>(maxRecord, minRecord, times, randoms, out);
    case PackedGradientPairKind::BlendMaxFixed:
        return LookupPair<false, true>(maxRecord, minRecord, times, randoms, out);
    case PackedGradientPairKind::MinFixedBlend:
        return LookupPair<true, false>(maxRecord, minRecord, times, randoms, out);
    case PackedGradientPairKind::FixedFixed:
        return LookupPair<true, true>(maxRecord, minRecord, times, randoms, out);
    }
}

ColorModule::ColorModule(MemLabelId label) : gradient(label)
{
    Reset();
}

void ColorModule::Reset()
{
    SetEnabled(false);
    gradient.Reset(MinMaxGradientState::Gradient);
}

void ColorModule::ApplyToParticle(const ParticleExplicitRecord& record, ColorRGBA32& color) const
{
    using namespace ColorModuleCpp;
    // A start lifetime of 5 with 2 remaining gives t = 3 / 5 = 0.6; the zero test keeps the
    // division defined.
    const float startLifetime = record.GetFloat(kStartLifetimeWord);
    const float t =
        startLifetime != 0.0f ? (startLifetime - record.GetFloat(kRemainingLifetimeWord)) / startLifetime : 0.0f;
    const ColorRGBA32 g =
        gradient.EvaluateColor32(t, ParticleRandom01(record.words[kSeedWord], ColorModuleRandom::kOverLifetime));
    // Truncation can differ by one from the batch's rounding: 1 tinted by 128 gives 0 here and 1
    // through TintByte.
    color = TintQueriedColor(color, g);
}

namespace ColorModuleCpp
{
// The kernel chosen once by the setting's mode and its gradients' modes, then run over every particle.
template <bool BySpeed>
void TintByKind(const MinMaxGradient& gradient, const ParticleSystemParticles& particles, ColorRGBA32* colors,
                const ParticleGradientTime& time)
{
    // The packed records live on the stack for this call only.
    OptimizedGradient first{};
    OptimizedGradient second{};
    // The lambdas below capture these records by reference, which holds because TintAll has
    // finished before this function returns. The first record belongs to the max gradient, the
    // second to the min.
    gradient.BuildPrecomputed(&first, &second);
    switch (gradient.GetMode())
    {
    case MinMaxGradientState::Gradient:
        if (IsFixed(gradient.GetMaxGradient()))
            return TintAll<BySpeed>(particles, colors, time, false,
                           [&](const Group& g, ColorRGBA32* out) { Lookup<true>(first, g.times, out); });
        return TintAll<BySpeed>(particles, colors, time, false,
                       [&](const Group& g, ColorRGBA32* out) { Lookup<false>(first, g.times, out); });
    case MinMaxGradientState::TwoGradients:
    {
        const bool minFixed = IsFixed(gradient.GetMinGradient());
        const bool maxFixed = IsFixed(gradient.GetMaxGradient());
        // With both fixed handled first, each later single test implies that the other gradient
        // blends.
        if (minFixed && maxFixed)
            return TintAll<BySpeed>(particles, colors, time, true, [&](const Group& g, ColorRGBA32* out) {
                LookupPair<true, true>(first, second, g.times, g.randoms, out);
            });
        if (minFixed)
            return TintAll<BySpeed>(particles, colors, time, true, [&](const Group& g, ColorRGBA32* out) {
                LookupPair<true, false>(first, second, g.times, g.randoms, out);
            });
        if (maxFixed)
            return TintAll<BySpeed>(particles, colors, time, true, [&](const Group& g, ColorRGBA32* out) {
                LookupPair<false, true>(first, second, g.times, g.randoms, out);
            });
        return TintAll<BySpeed>(particles, colors, time, true, [&](const Group& g, ColorRGBA32* out) {
            LookupPair<false, false>(first, second, g.times, g.randoms, out);
        });
    }
    default:
        // Colour, two colours and random colour: the setting itself, at the particle's random.
        return TintAll<BySpeed>(particles, colors, time, true, [&](const Group& g, ColorRGBA32* out) {
            // All four lanes are evaluated, with time 0 and random 0 in the empty ones, and
            // TintAll drops those results.
            for (size_t lane = 0; lane < kLanes; ++lane)
                out[lane] = gradient.EvaluateColor32(g.times[lane], g.randoms[lane]);
        });
    }
}
} // namespace ColorModuleCpp

void TintParticleColors(const MinMaxGradient& gradient, const ParticleSystemParticles& particles, ColorRGBA32* colors,
                        const ParticleGradientTime& time)
{
    // The placement becomes a template argument here, so the particle loop carries no test for it.
    if (time.bySpeed)
        ColorModuleCpp::TintByKind<true>(gradient, particles, colors, time);
    else
        ColorModuleCpp::TintByKind<false>(gradient, particles, colors, time);
}

void ColorModule::ApplyToColors(const ParticleSystemParticles& particles, ColorRGBA32* colors) const
{
    TintParticleColors(gradient, particles, colors, ParticleGradientTime{});
}
