#pragma once
// ColorModule: colour over lifetime, a tint from a gradient at each particle's normalized age. It
// never changes the stored colours: it tints a caller's copy (the colours handed to rendering, or
// one particle's visible colour). One instance in every system's module block; read by the
// system's update job while no transfer or script writes it.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/OptimizedGradient.h"

#include <utility>

struct ParticleSystemParticles;
struct ParticleExplicitRecord;

namespace ColorModuleRandom
{
constexpr uint32_t kOverLifetime = 0x591BC05Cu;
} // namespace ColorModuleRandom

// --- the packed-gradient lookups the colour kernels share (four lanes each) ---

// Blend: white below two keys; else the 8-bit blend of the first key after t with the key before it.
void EvaluatePackedGradientBlend(const OptimizedGradient& gradient, const float* times, ColorRGBA32* out);
// Fixed: white without keys; else the colour of the first key after t, or of the last key.
void EvaluatePackedGradientFixed(const OptimizedGradient& gradient, const float* times, ColorRGBA32* out);

// How a two-gradient pair is looked up: which of the two records are in fixed mode.
enum class PackedGradientPairKind : int32_t
{
    BlendBlend = 0,
    BlendMaxFixed = 1, // min blend, max fixed
    MinFixedBlend = 2, // min fixed, max blend
    FixedFixed = 3,
};

// The pair at four times: gMax from maxRecord, gMin from minRecord, each by its own kind, blended
// per channel by trunc(random * 255) in 255ths (so random 1 gives 254 between 0 and 255).
void EvaluatePackedGradientPair(const OptimizedGradient& maxRecord, const OptimizedGradient& minRecord,
                                PackedGradientPairKind kind, const float* times, const float* randoms,
                                ColorRGBA32* out);

// out * tint / 255 per channel, rounded to nearest: the per-frame tint.
inline uint8_t TintByte(uint8_t out, uint8_t tint)
{
    const uint32_t x = static_cast<uint32_t>(out) * tint + 128u;
    return static_cast<uint8_t>((x + (x >> 8)) >> 8);
}

// Where the colour kernels place a particle on a gradient, and the random use of its draw: the
// normalized age by default, else the speed mapped through (scale, offset).
struct ParticleGradientTime
{
    bool bySpeed = false;
    std::pair<float, float> scaleOffset{1.0f, 0.0f};
    uint32_t randomUse = ColorModuleRandom::kOverLifetime;
};

// Tints colors[i] (holding particle i's colour before this tint) for every live particle by gradient at the
// particle's time, through one kernel chosen by the setting's mode and its gradients' modes; the
// particles' own colours are not touched.
void TintParticleColors(const MinMaxGradient& gradient, const ParticleSystemParticles& particles, ColorRGBA32* colors,
                        const ParticleGradientTime& time);

// c * (g + 1) / 256 per channel, truncated: the tint of one particle's queried colour.
inline ColorRGBA32 TintQueriedColor(ColorRGBA32 c, ColorRGBA32 g)
{
    const auto scale = [](uint8_t value, uint8_t by) { return static_cast<uint8_t>((value * (by + 1u)) >> 8); };
    return ColorRGBA32(scale(c.r, g.r), scale(c.g, g.g), scale(c.b, g.b), scale(c.a, g.a));
}

class ColorModule final : public ParticleSystemModule
{
public:
    explicit ColorModule(MemLabelId label);

    // Disabled; a gradient setting holding the default (white) gradient.
    void Reset() override;

    // "enabled", then "gradient".
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
    }
    static const char* GetTypeString() { return "ColorModule"; }

    // One particle's visible colour: each channel c becomes c * (g + 1) / 256, truncated, with g the
    // setting's colour at the record's normalized age (0 for a start lifetime of 0).
    void ApplyToParticle(const ParticleExplicitRecord& record, ColorRGBA32& color) const;
    // Tints colors[i] (holding particle i's own colour) for every live particle, through one kernel
    // chosen by the setting's mode and its gradients' modes.
    void ApplyToColors(const ParticleSystemParticles& particles, ColorRGBA32* colors) const;

    MinMaxGradient gradient;
};
