#pragma once
// What the collision module reads of one particle: its position and velocity channels, the speed
// modifier and the size its collision radius comes from. Shared by the plane and the world paths.
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/Vector3f.h"

#include <algorithm>
#include <cstddef>

namespace CollisionParticleValues
{
inline Vector3f Channel(const dynamic_array<float> (&channel)[3], size_t i)
{
    return Vector3f(channel[0][i], channel[1][i], channel[2][i]);
}

inline float SpeedModifier(const ParticleSystemParticles& particles, size_t i)
{
    return particles.usesVelocityScale ? particles.velocityScale[i] : 1.0f;
}

// The velocity the particle moves with in its step: its own plus the animated one, times the modifier.
inline Vector3f MovingVelocity(const ParticleSystemParticles& particles, size_t i)
{
    return (Channel(particles.velocity, i) + Channel(particles.animatedVelocity, i)) * SpeedModifier(particles, i);
}

// The largest of the current (else start) size's axes.
inline float CollisionSize(const ParticleSystemParticles& particles, size_t i)
{
    const auto& size = particles.usesCurrentSize ? particles.currentSize : particles.startSize;
    if (!particles.usesSize3D)
        return size[0][i];
    return std::max({size[0][i], size[1][i], size[2][i]});
}
} // namespace CollisionParticleValues
