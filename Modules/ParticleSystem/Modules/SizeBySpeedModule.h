#pragma once
// SizeBySpeedModule: particle size scaled by a curve over the particle's speed mapped into a range,
// applied after the size module. One instance in every system's module block; read by the system's
// update job while no transfer or script writes it.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Math/Vector2f.h"

struct ParticleSystemParticles;
struct ParticleExplicitRecord;

class SizeBySpeedModule final : public ParticleSystemModule
{
public:
    explicit SizeBySpeedModule(MemLabelId label);

    // Disabled, three curves of scalar 1 on the ramp from 0 to 1, range (0, 1), axes not separate.
    void Reset() override;

    // No version: "enabled", "curve", "y", "z", "range", "separateAxes", then alignment. Both range
    // bounds stay at or above 0.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(range, "range");
        ClampRange();
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
    }
    static const char* GetTypeString() { return "SizeBySpeedModule"; }

    // size = source * max(curve(speed in range), 0) for [first, end); the source is the current size
    // when the size module wrote it in this step, else the start size.
    void Update(ParticleSystemParticles& particles, size_t first, size_t end, bool sizeModuleWrote) const;
    // The same for one record from its velocity and animated velocity; values are multiplied in place.
    void EvaluateForParticle(const ParticleExplicitRecord& record, bool threeAxes, float* values) const;

    MinMaxCurve curve;
    MinMaxCurve y;
    MinMaxCurve z;
    Vector2f range{0.0f, 1.0f}; // x the speed at t = 0, y the speed at t = 1
    bool separateAxes = false;

private:
    void ClampRange();
    void Curves(const MinMaxCurve* out[3]) const;
};
