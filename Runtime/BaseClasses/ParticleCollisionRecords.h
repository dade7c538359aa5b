#pragma once
// What the particle system hands the 3D and the 2D physics modules to collide its particles with the
// world (IRaycast.h, IPhysics2D.h), and the records they give back. The 2D world reads only x and y of
// a segment and keeps its start's z; its records carry z 0 in directions, normals and forces.
#include "Runtime/Math/Vector3f.h"

#include <algorithm>
#include <cstdint>

namespace Quarn
{
class Component;
}

// Four particle segments, one lane each, as rows of four: the particle index, start, end, radius.
struct alignas(16) ParticleSegmentBlock
{
    int32_t m_Index[4];
    float m_StartX[4];
    float m_StartY[4];
    float m_StartZ[4];
    float m_EndX[4];
    float m_EndY[4];
    float m_EndZ[4];
    float m_Radius[4];
};
static_assert(sizeof(ParticleSegmentBlock) == 128, "four lanes of eight rows");

// A block whose lanes are tested against colliders: 1 in a lane's result when its segment hits one.
struct alignas(16) ParticleTestBlock
{
    ParticleSegmentBlock m_Segments;
    int32_t m_Result[4];
};
static_assert(sizeof(ParticleTestBlock) == 144, "four lanes of nine rows");

// How particles collide: the layers they meet, the most candidate shapes one call looks at, the force
// they give bodies (times size, speed and the impact's angle as asked), whether bodies' colliders count.
struct ParticleCollisionSettings
{
    int32_t m_LayerMask = -1;
    int32_t m_MaxCandidates = 0;
    float m_ColliderForce = 0.0f;
    bool m_CollideWithDynamic = true;
    bool m_MultiplyBySize = false;
    bool m_MultiplyBySpeed = false;
    bool m_MultiplyByAngle = false;
};
static_assert(sizeof(ParticleCollisionSettings) == 16, "the particle system writes the settings as read");

// One particle's collision: its segment's start and direction, the surface normal, the particle's
// centre at contact, the hit collider and its body (the collider when it has none), by instance ID.
struct ParticleCollisionRecord
{
    int32_t m_ParticleIndex = 0;
    Vector3f m_Start;
    Vector3f m_Direction;
    Vector3f m_Normal;
    Vector3f m_Position;
    int32_t m_Collider = 0;
    int32_t m_BodyOrCollider = 0;
};
static_assert(sizeof(ParticleCollisionRecord) == 60, "the particle system reads the record as written");

// A push a particle gives a body (a "Rigidbody" or "Rigidbody2D" component) at a world point.
struct ParticleForceRecord
{
    Vector3f m_Force;
    Vector3f m_Position;
    Quarn::Component* m_Body = nullptr;
};

// The collider force one impact gives: the settings' force times, as they ask, the impact's angle
// (how straight the particle moves into the surface), its speed and its size (a volume in 3D, an
// area in 2D).
inline float ParticleImpactForce(const ParticleCollisionSettings& settings, const Vector3f& direction,
                                 const Vector3f& normal, float speed, float size)
{
    float magnitude = settings.m_ColliderForce;
    if (settings.m_MultiplyByAngle)
        magnitude *= std::max(0.0f, -Dot(direction, normal));
    if (settings.m_MultiplyBySpeed)
        magnitude *= speed;
    if (settings.m_MultiplyBySize)
        magnitude *= size;
    return magnitude;
}
