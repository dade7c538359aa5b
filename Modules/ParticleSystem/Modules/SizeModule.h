#pragma once
// SizeModule: particle size over lifetime, the start size scaled by a curve over the particle's
// normalized age. One instance in every system's module block; read by the system's update job
// while no transfer or script writes it.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"

struct ParticleSystemParticles;
struct ParticleExplicitRecord;

// The per-use constants of the size modules' particle random numbers.
namespace SizeModuleRandom
{
constexpr uint32_t kOverLifetime = 0x8D2C8431u;
constexpr uint32_t kBySpeed = 0xF3857F6Fu;
} // namespace SizeModuleRandom

// The size step's shared loop: size[axis] = source[axis] * max(curve(t), 0) for [first, end), every
// axis the buffer has (x only without three-axis sizes), the x curve for every axis unless
// separateAxes. One kernel per axis is chosen before the loop.
void ScaleParticleSizes(const MinMaxCurve* const curves[3], bool separateAxes, ParticleSystemParticles& particles,
                        size_t first, size_t end, const float* times, const float* randoms, bool fromStartSize);

// values[axis] *= max(curve(t, random), 0) for one axis or three.
void ScaleOneParticleSize(const MinMaxCurve* const curves[3], bool separateAxes, float t, float random, bool threeAxes,
                          float* values);

class SizeModule final : public ParticleSystemModule
{
public:
    explicit SizeModule(MemLabelId label);

    // Disabled, three curves of scalar 1 on the ramp from 0 to 1, axes not separate.
    void Reset() override;

    // No version: "enabled", "curve", "y", "z", "separateAxes", then alignment.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
    }
    static const char* GetTypeString() { return "SizeModule"; }

    // size = start size * max(curve(age), 0) for [first, end).
    void Update(ParticleSystemParticles& particles, size_t first, size_t end) const;
    // The same for one record: values (one or three) are multiplied in place; start lifetime 0 is age 0.
    void EvaluateForParticle(const ParticleExplicitRecord& record, bool threeAxes, float* values) const;

    MinMaxCurve curve;
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes = false;

private:
    void Curves(const MinMaxCurve* out[3]) const;
};
