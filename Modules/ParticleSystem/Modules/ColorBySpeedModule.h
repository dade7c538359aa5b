#pragma once
// ColorBySpeedModule: colour by speed, a tint from a gradient at each particle's speed mapped into a
// range, applied after the colour over lifetime tint so the two multiply. It never changes the stored
// colours: it tints a caller's copy (the colours handed to rendering, or one particle's visible
// colour). One instance in every system's module block; read by the system's update job while no
// transfer or script writes it.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector2f.h"

struct ParticleSystemParticles;
struct ParticleExplicitRecord;

namespace ColorBySpeedModuleRandom
{
constexpr uint32_t kBySpeed = 0x40EB95E4u;
} // namespace ColorBySpeedModuleRandom

class ColorBySpeedModule final : public ParticleSystemModule
{
public:
    explicit ColorBySpeedModule(MemLabelId label);

    // Disabled; a gradient setting holding the default (white) gradient; range (0, 1).
    void Reset() override;

    // No version: "enabled", "gradient", "range". Both range bounds stay at or above 0; they are not
    // ordered (a larger "x" reverses the mapping).
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range", kMetaCompactValue);
        ClampRange();
    }
    static const char* GetTypeString() { return "ColorBySpeedModule"; }

    // Tints colors[i] (particle i's colour before this tint) for every live particle by the gradient at its
    // speed, through one kernel chosen by the setting's mode and its gradients' modes.
    void Update(const ParticleSystemParticles& particles, ColorRGBA32* colors) const;
    // One particle's visible colour, tinted in place as the colour over lifetime query does (c * (g +
    // 1) / 256, truncated), with g the gradient at the record's speed (a true square root); returns g.
    ColorRGBA32 ApplyToParticle(const ParticleExplicitRecord& record, ColorRGBA32& color) const;

    MinMaxGradient gradient;
    Vector2f range{0.0f, 1.0f}; // x the speed at gradient time 0, y the speed at time 1

private:
    void ClampRange();
};
