#pragma once
// InheritVelocityModule: the share of the emitter's velocity particles take, at their birth or at every update, over
// their normalized age. One instance in every system's module block; read by the system's update job while no
// transfer or script writes it.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"

struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

namespace InheritVelocityModuleRandom
{
constexpr uint32_t kShare = 3401255u;
} // namespace InheritVelocityModuleRandom

// Which emitter velocity the share applies to.
enum class InheritVelocityMode : int32_t
{
    Initial = 0, // the emitter's velocity at the particle's birth
    Current = 1, // the emitter's velocity now
};

class InheritVelocityModule final : public ParticleSystemModule
{
public:
    explicit InheritVelocityModule(MemLabelId label);

    // Disabled, mode Initial, a constant share of 0.
    void Reset() override;

    // No version: "enabled", "m_Mode", "m_Curve". A mode above 0 reads as Current; the share stays within
    // [-100000, 100000].
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        int32_t storedMode = static_cast<int32_t>(mode);
        transfer.Transfer(storedMode, "m_Mode");
        mode = storedMode > 0 ? InheritVelocityMode::Current : InheritVelocityMode::Initial;
        TransferClamped(transfer, curve, "m_Curve", MinMaxCurveClamp::SignedMagnitude);
    }
    static const char* GetTypeString() { return "InheritVelocityModule"; }

    // The share is a curve over age applied by Update to the emitter velocity each particle keeps from its
    // birth (its initial-velocity channel), rather than once into its velocity at birth.
    bool SharesOverLifetime() const;

    // animatedVelocity += V * share(age) for [fromIndex, toIndex) in a world-space simulation: V the
    // emitter's current velocity (Current), or each particle's birth emitter velocity when the share is
    // a curve (Initial; a constant share was applied at birth). Nothing in local or custom space.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex) const;

    InheritVelocityMode mode = InheritVelocityMode::Initial;
    MinMaxCurve curve;
};
