#pragma once
// VelocityModule: velocity over lifetime. Adds a linear velocity (in the system's local space or in
// world space) to each particle's animated velocity and writes a per-particle speed modifier that
// scales the whole velocity when the particle moves. One instance in every system's module block;
// read by the system's update job while no transfer or script writes it.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"

struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

namespace VelocityModuleRandom
{
constexpr uint32_t kLinear = 0xE0FBD834u; // three draws: x, y, z
constexpr uint32_t kSpeedModifier = 0xBA821F34u;
} // namespace VelocityModuleRandom

class VelocityModule final : public ParticleSystemModule
{
public:
    static constexpr const char* kMixedModesError = "Particle Velocity curves must all be in the same mode";

    explicit VelocityModule(MemLabelId label);

    // Disabled; every curve constant 0 but the speed modifier, constant 1; local space.
    void Reset() override;

    // No version: "enabled", "x", "y", "z", "orbitalX", "orbitalY", "orbitalZ", "orbitalOffsetX",
    // "orbitalOffsetY", "orbitalOffsetZ", "radial", "speedModifier", "inWorldSpace", then alignment.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(orbitalX, "orbitalX");
        transfer.Transfer(orbitalY, "orbitalY");
        transfer.Transfer(orbitalZ, "orbitalZ");
        transfer.Transfer(orbitalOffsetX, "orbitalOffsetX");
        transfer.Transfer(orbitalOffsetY, "orbitalOffsetY");
        transfer.Transfer(orbitalOffsetZ, "orbitalOffsetZ");
        transfer.Transfer(radial, "radial");
        transfer.Transfer(speedModifier, "speedModifier");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
    static const char* GetTypeString() { return "VelocityModule"; }

    // Whether the buffer needs its speed-modifier array: a speed modifier other than the constant 1.
    bool NeedsSpeedModifier() const;

    // One step of [first, end): logs kMixedModesError and changes nothing when y or z is in another
    // mode than x; else the speed modifier (when the buffer has the array), then the linear velocity
    // added to the animated velocity. deltaTimes[i - first] is particle i's step.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t first, size_t end, const float* deltaTimes) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve orbitalX;
    MinMaxCurve orbitalY;
    MinMaxCurve orbitalZ;
    MinMaxCurve orbitalOffsetX;
    MinMaxCurve orbitalOffsetY;
    MinMaxCurve orbitalOffsetZ;
    MinMaxCurve radial;
    MinMaxCurve speedModifier;
    bool inWorldSpace = false;

private:
    void UpdateSpeedModifier(ParticleSystemParticles& particles, size_t first, size_t end) const;
    void UpdateLinear(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                      ParticleSystemParticles& particles, size_t first, size_t end) const;
};
