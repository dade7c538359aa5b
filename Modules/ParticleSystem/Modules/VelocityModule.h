#pragma once
// VelocityModule: velocity over lifetime. Adds a linear velocity (in the system's local space or in
// world space) to each particle's animated velocity and writes a per-particle speed modifier that
// scales the whole velocity when the particle moves. One instance in every system's module block;
// read by the system's update job while no transfer or script writes it.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/MinMaxAABB.h"

struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

namespace VelocityModuleRandom
{
constexpr uint32_t kLinear = 0xE0FBD834u; // three draws: x, y, z
constexpr uint32_t kSpeedModifier = 0xBA821F34u;
constexpr uint32_t kOrbital = 0xD1293BACu; // three draws: about x, y, z
constexpr uint32_t kOffset = 0x348BBBC3u;  // three draws: x, y, z
constexpr uint32_t kRadial = 0xCAB3921Du;
} // namespace VelocityModuleRandom

// How the orbital stage evaluates a group of curves, chosen once per call from the group's first curve.
enum class OrbitalCurveKind : int32_t
{
    Constant = 0,
    TwoConstants = 1,
    TwoCurvesPolynomial = 2,
    CurvePolynomial = 3,
    General = 4, // the keyframe curves times scalar, lerped only for a curve in two-curve mode
};

// The kind of a triple by its first curve's mode and the polynomial forms of all three.
OrbitalCurveKind SelectTripleKind(const MinMaxCurve* const triple[3]);
OrbitalCurveKind SelectRadialKind(const MinMaxCurve& radial);

// In a world simulation positions are brought into the system's local space (point) and the
// displacement turned back (direction); identity otherwise.
void BuildOrbitalMatrices(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                          Matrix4x4f& direction, Matrix4x4f& point);

// The orbit step of the particles [index, index + lanes): each is turned about the offset centre by the
// orbital angles of its step (z first, then x, then y), pushed along the line from the centre by the
// radial speed, and the displacement, as a velocity over the step, is added to its animated velocity.
// A step not above 1e-6 (inverse 0) adds nothing; a speed modifier is divided out again. A turn is kept
// in turn (when given) and used again while the next particles turn by the same angles: constant orbital
// speeds over one step are one turn for the whole system.
struct OrbitalTurn
{
    float angles[3] = {};  // the three angles in turns, as given to the sine and cosine
    float rows[3][3] = {}; // the turn's matrix
    bool valid = false;
};
void ApplyOrbitalVelocity(ParticleSystemParticles& particles, size_t index, size_t lanes, const Matrix4x4f& direction,
                          const Matrix4x4f& point, const float* steps, const float* inverseSteps,
                          const float (&orbital)[3][4], const float (&offsets)[3][4], const float* radial,
                          OrbitalTurn* turn = nullptr);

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
    // mode than x; else the speed modifier (when the buffer has the array), the linear velocity, then
    // the orbital and radial motion, added to the animated velocity. deltaTimes[i - first] is particle
    // i's step. The orbital stage runs only for a non-zero orbital or radial constant or an orbital x in
    // a random mode: the offsets alone never start it.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t first, size_t end, const float* deltaTimes) const;

    // For particles started with an age behind them: position += M * (the linear velocity's integral
    // over the age, in seconds) and animated velocity += M * (its value now), over every particle. The
    // same mode check and error as Update.
    void ApplyClosedForm(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                         ParticleSystemParticles& particles) const;
    // The box the linear velocity can move a particle within over a life of maxLifetime seconds; with
    // world-space values, the box around its corners turned by worldToLocal.
    void DisplacementBounds(MinMaxAABB& box, const Matrix4x4f& worldToLocal, float maxLifetime) const;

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
    bool CheckModes() const;
    Matrix3x3f LinearSpace(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state) const;
    void UpdateSpeedModifier(ParticleSystemParticles& particles, size_t first, size_t end) const;
    void UpdateLinear(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                      ParticleSystemParticles& particles, size_t first, size_t end) const;
    void UpdateOrbital(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                       ParticleSystemParticles& particles, size_t first, size_t end, const float* deltaTimes) const;
};
