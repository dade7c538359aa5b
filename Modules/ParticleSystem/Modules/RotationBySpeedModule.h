#pragma once
// RotationBySpeedModule: angular velocity from a curve over the particle's speed mapped into a range,
// added with each particle's rotation direction after the limit-velocity module. One instance in
// every system's module block; read by the system's update job while no transfer or script writes it.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Math/Vector2f.h"

struct ParticleSystemParticles;

namespace RotationBySpeedModuleRandom
{
constexpr uint32_t kBySpeed = 0xDEC4AEA1u;
} // namespace RotationBySpeedModuleRandom

class RotationBySpeedModule final : public ParticleSystemModule
{
public:
    static constexpr float kDefaultAngularVelocity = 0.7853982f; // pi/4: an eighth of a turn per second

    explicit RotationBySpeedModule(MemLabelId label);

    // Disabled; x and y constant 0, z ("curve") constant pi/4 radians per second; range (0, 1); axes
    // not separate.
    void Reset() override;

    // No version: "enabled", "x", "y", "curve", "separateAxes", alignment, "range". Both range bounds
    // stay at or above 0.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
        transfer.Transfer(range, "range");
        ClampRange();
    }
    static const char* GetTypeString() { return "RotationBySpeedModule"; }

    // angularVelocity += curve(speed in range) * sign for [first, end): z only, or z, x and y with
    // separate axes (on a buffer with three-axis rotations). Nothing without angular-velocity arrays.
    void Update(ParticleSystemParticles& particles, size_t first, size_t end, float randomizeRotationDirection) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve; // about z
    Vector2f range{0.0f, 1.0f}; // x the speed at t = 0, y the speed at t = 1
    bool separateAxes = false;

private:
    void ClampRange();
};
