#pragma once
// The per-particle work of the external forces: the two wind kernels and the four force-field
// kernels (one per field shape over one shared routine). Each walks [from, to) in groups of four
// particles from `from` (the last group may be short), reading the multiplier curve's mode once a group;
// a particle's result does not depend on the group it falls in. Each changes only the velocities of its
// range, reads the parameter block and the multiplier without changing them, and allocates nothing;
// several systems' jobs may run them on one block at once. The multiplier of a particle is the module's
// curve at its normalized age with its own draw.
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>

struct ParticleSystemParticles;
struct ParticleForceFieldParameters;

namespace ExternalForcesRandom
{
constexpr uint32_t kMultiplier = 0xE37A82FBu;
constexpr uint32_t kTiltX = 0xEEF627ABu;
constexpr uint32_t kTiltZ = 0x89375938u;
constexpr uint32_t kDirection = 0x49CA3FC1u; // outputs 1, 2, 3 for x, y, z
constexpr uint32_t kGravity = 0xF04DBBABu;
constexpr uint32_t kOrbitSpeed = 0xBFB09356u;
constexpr uint32_t kOrbitPull = 0xA12A3ABAu;
constexpr uint32_t kVectorFieldSpeed = 0x06539BFFu;
constexpr uint32_t kVectorFieldPull = 0x011BBAF4u;
constexpr uint32_t kDrag = 0x653AECF2u;
} // namespace ExternalForcesRandom

// The spaces a force-field kernel works in: simulation positions into field space, and field
// vectors back into the simulation space.
struct ForceFieldSpaces
{
    Matrix3x3f particleToField;
    Vector3f particleToFieldTranslation{0.0f, 0.0f, 0.0f};
    Matrix3x3f fieldToParticle;
};

// velocity += direction * (strength * deltaTimes[i - from] * multiplier).
void ApplyDirectionalWind(ParticleSystemParticles& particles, size_t from, size_t to, const Vector3f& direction,
                          float strength, const float* deltaTimes, const MinMaxCurve& multiplier);
// Away from centre, fading as 1 - (distance / radius)^2 to nothing at the radius.
void ApplySphericalWind(ParticleSystemParticles& particles, size_t from, size_t to, const Vector3f& centre,
                        float strength, const float* deltaTimes, const MinMaxCurve& multiplier, float radius);

void ApplyForceFieldSphere(ParticleSystemParticles& particles, size_t from, size_t to, const ForceFieldSpaces& spaces,
                           const ParticleForceFieldParameters& field, const float* deltaTimes,
                           const MinMaxCurve& multiplier);
void ApplyForceFieldHemisphere(ParticleSystemParticles& particles, size_t from, size_t to,
                               const ForceFieldSpaces& spaces, const ParticleForceFieldParameters& field,
                               const float* deltaTimes, const MinMaxCurve& multiplier);
void ApplyForceFieldCylinder(ParticleSystemParticles& particles, size_t from, size_t to, const ForceFieldSpaces& spaces,
                             const ParticleForceFieldParameters& field, const float* deltaTimes,
                             const MinMaxCurve& multiplier);
void ApplyForceFieldBox(ParticleSystemParticles& particles, size_t from, size_t to, const ForceFieldSpaces& spaces,
                        const ParticleForceFieldParameters& field, const float* deltaTimes,
                        const MinMaxCurve& multiplier);
