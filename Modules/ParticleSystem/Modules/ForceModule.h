#pragma once
// ForceModule: force over lifetime, an acceleration whose three components follow curves over the
// particle's normalized age, given in the simulation space or in world space. One instance in every
// system's module block; read by the system's update job while no transfer or script writes it.
// Its per-step random generator is advanced by that job alone.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Random/RandLanes.h"

struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

namespace ForceModuleRandom
{
constexpr uint32_t kPerParticle = 0x12460F3Bu;
} // namespace ForceModuleRandom

class ForceModule final : public ParticleSystemModule
{
public:
    explicit ForceModule(MemLabelId label);

    // Disabled, three constant-0 components in the simulation space, random factors per particle.
    // The per-step generator is left as it is.
    void Reset() override;

    // No version: "enabled", "x", "y", "z", "inWorldSpace", "randomizePerFrame", then alignment. The
    // per-step generator is not stored.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }
    static const char* GetTypeString() { return "ForceModule"; }

    // Lane k of the per-step generator seeded with randomSeed + 367 k: at awake and restart.
    void SeedFrameRandom(const ParticleSystemReadOnlyState& settings);
    // velocity += M * force(age) * deltaTimes[i - first] for i in [first, end). The x curve's mode
    // decides the rule for all three components.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t first, size_t end, const float* deltaTimes) const;
    // For particles started with an age behind them: what the force gave them over that age, position
    // += M * (double integral) * L^2 and velocity += M * (integral) * L, L the start lifetime.
    void UpdateProcedural(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                          ParticleSystemParticles& particles) const;
    // The box the force can have moved a particle within over time seconds; in world space the box
    // around its corners turned by matrix.
    void GetProceduralBounds(MinMaxAABB& box, const Matrix4x4f& matrix, float time) const;

    const RandLanes& GetFrameRandom() const { return m_FrameRandom; }

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;

private:
    // The kernel all three components use, by the x curve's mode and the validity of all three.
    MinMaxCurveKernel SelectKernel() const;
    Matrix3x3f SpaceMatrix(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state) const;
    void FillRandoms(ParticleSystemParticles& particles, size_t first, size_t count, float* randoms[3]) const;

    // Advanced by the update job (three draws a block of four) while it owns the system.
    mutable RandLanes m_FrameRandom;
};
