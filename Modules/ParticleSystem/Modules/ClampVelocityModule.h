#pragma once
// ClampVelocityModule: limit velocity over lifetime. It pulls particles faster than a limit (on the
// velocity's length, or on each axis in world or local space) back toward it by a dampen share, then
// slows every particle by drag, optionally scaled by its size and squared speed. One instance in every
// system's module block; read by the system's update job while no transfer or script writes it.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"

struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

namespace ClampVelocityModuleRandom
{
constexpr uint32_t kLimit = 0x13371337u; // draws one to three: x (or the magnitude), y, z
constexpr uint32_t kDrag = 0xA6790296u;
} // namespace ClampVelocityModuleRandom

class ClampVelocityModule final : public ParticleSystemModule
{
public:
    explicit ClampVelocityModule(MemLabelId label);

    // Disabled; drag constant 0, dampen 0, limits in local space on the magnitude, drag scaled by size
    // and speed. The four limit curves keep their values (constant 1 when built).
    void Reset() override;

    // No version: "enabled", "x", "y", "z", "magnitude", "separateAxis", "inWorldSpace",
    // "multiplyDragByParticleSize", "multiplyDragByParticleVelocity", alignment, "dampen", "drag".
    // Limits stay at or above 0, dampen within [0, 1], drag within [0, 100000].
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        TransferClamped(transfer, x, "x", MinMaxCurveClamp::NonNegative);
        TransferClamped(transfer, y, "y", MinMaxCurveClamp::NonNegative);
        TransferClamped(transfer, z, "z", MinMaxCurveClamp::NonNegative);
        TransferClamped(transfer, magnitude, "magnitude", MinMaxCurveClamp::NonNegative);
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(multiplyDragByParticleSize, "multiplyDragByParticleSize");
        transfer.Transfer(multiplyDragByParticleVelocity, "multiplyDragByParticleVelocity");
        transfer.Align();
        TransferUnitInterval(transfer, dampen, "dampen");
        TransferClamped(transfer, drag, "drag", MinMaxCurveClamp::Magnitude);
    }
    static const char* GetTypeString() { return "ClampVelocityModule"; }

    // Drag reads each particle's size: the system keeps current sizes every step while this holds.
    bool DragNeedsSize() const;

    // The limit stage (when dampen > 0), then the drag stage (when drag's scalar is not 0), over
    // [fromIndex, toIndex); deltaTimes[k] is particle fromIndex + k's step. Velocity + animated velocity
    // is limited; only the velocity is written.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, const float* deltaTimes) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    MinMaxCurve drag;
    bool inWorldSpace = false;
    bool separateAxis = false;
    bool multiplyDragByParticleSize = true;
    bool multiplyDragByParticleVelocity = true;
    float dampen = 0.0f; // share of the excess speed removed per 1/30 s

private:
    void LimitMagnitude(ParticleSystemParticles& particles, size_t from, size_t n, const float* times,
                        const float* damping) const;
    void LimitAxes(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                   ParticleSystemParticles& particles, size_t from, size_t n, const float* times,
                   const float* damping) const;
    void ApplyDrag(ParticleSystemParticles& particles, size_t from, size_t n, const float* times,
                   const float* deltaTimes) const;
};
