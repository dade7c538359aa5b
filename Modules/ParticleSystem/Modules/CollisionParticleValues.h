#pragma once
// What the collision and trigger modules read of one particle: its position and velocity channels,
// the speed modifier and the size its collision radius comes from; and how they write one lane of the
// segment blocks they hand the physics services.
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/BaseClasses/ParticleCollisionRecords.h"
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
inline void SetSegmentLane(ParticleSegmentBlock& block, int lane, int32_t index, const Vector3f& start,
                           const Vector3f& end, float radius)
{
    block.m_Index[lane] = index;
    block.m_StartX[lane] = start.x;
    block.m_StartY[lane] = start.y;
    block.m_StartZ[lane] = start.z;
    block.m_EndX[lane] = end.x;
    block.m_EndY[lane] = end.y;
    block.m_EndZ[lane] = end.z;
    block.m_Radius[lane] = radius;
}

// Lane 0's segment under another index: the lanes past a range's end, which the services pass over.
inline void SetFillerLane(ParticleSegmentBlock& block, int lane, int32_t index)
{
    SetSegmentLane(block, lane, index, Vector3f(block.m_StartX[0], block.m_StartY[0], block.m_StartZ[0]),
                   Vector3f(block.m_EndX[0], block.m_EndY[0], block.m_EndZ[0]), block.m_Radius[0]);
}
} // namespace CollisionParticleValues
