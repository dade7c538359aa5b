#pragma once
// RotationModule: angular velocity over lifetime, added with each particle's rotation direction to
// the angular velocities the initial module cleared in the same step. One instance in every system's
// module block; read by the system's update job while no transfer or script writes it.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"

struct ParticleSystemParticles;

namespace RotationModuleRandom
{
constexpr uint32_t kOverLifetime = 0x6AED452Eu;
} // namespace RotationModuleRandom

class RotationModule final : public ParticleSystemModule
{
public:
    static constexpr float kDefaultAngularVelocity = 0.7853982f; // pi/4: an eighth of a turn per second

    explicit RotationModule(MemLabelId label);

    // Disabled; x and y constant 0, z ("curve") constant pi/4 radians per second; axes not separate.
    void Reset() override;

    // No version: "enabled", "x", "y", "curve", "separateAxes", then alignment. Nothing is clamped.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
    }
    static const char* GetTypeString() { return "RotationModule"; }

    // angularVelocity += curve(age) * sign for [first, end): z only, or z, x and y with separate axes
    // (on a buffer with three-axis rotations). Nothing without angular-velocity arrays.
    void Update(ParticleSystemParticles& particles, float randomizeRotationDirection, size_t first, size_t end) const;
    // For particles started with an age behind them: rotation += start lifetime * (integral of the
    // curve over the age) * sign, over every particle of the buffer.
    void UpdateProcedural(ParticleSystemParticles& particles, float randomizeRotationDirection) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve; // about z
    bool separateAxes = false;

private:
    template <bool Integrated>
    void Apply(ParticleSystemParticles& particles, float randomizeRotationDirection, size_t first, size_t end) const;
};
