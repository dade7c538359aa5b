#pragma once
// 3D physics ray casts as the areas below the physics module reach them (particles, cameras): single
// ray casts against a physics scene, the particle system's batch sweep of particle segments with the
// forces their impacts give bodies, and particle segments tested against a given list of colliders.
// The physics module publishes its implementation when its manager class starts and null when it
// ends; while null, callers skip their 3D physics work. Main thread.
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Collider;
class GameObject;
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

// A push a particle gives a body ("Rigidbody" component) at a world point.
struct ParticleForceRecord
{
    Vector3f m_Force;
    Vector3f m_Position;
    Quarn::Component* m_Body = nullptr;
};

class IRaycast
{
public:
    virtual ~IRaycast();
    // Sweeps each lane (whose time step is at least 1e-6 and whose index is below the particle count)
    // against the scene's shapes on the layers, triggers never; appends the collisions and, while
    // playing, the forces on non-kinematic bodies. Nothing for an unknown scene or no candidates.
    virtual void CollideParticles(int32_t sceneHandle, const float laneTimeSteps[4], const ParticleSegmentBlock* blocks,
                                  size_t blockCount, int32_t particleCount, const ParticleCollisionSettings& settings,
                                  dynamic_array<ParticleCollisionRecord>& collisions,
                                  dynamic_array<ParticleForceRecord>& forces) = 0;
    virtual void ApplyParticleForces(const dynamic_array<ParticleForceRecord>& forces) = 0;
    // Every lane's result: whether its segment's sphere meets one of the active listed colliders.
    virtual void TestParticlesAgainstColliders(ParticleTestBlock* blocks, size_t blockCount,
                                               Collider* const* colliders, size_t colliderCount) = 0;
    // The trigger interaction is 0 (the project's setting), 1 (never triggers) or 2.
    virtual bool Raycast(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, int32_t layerMask,
                         int32_t triggerInteraction, RaycastHit& hit, float maxDistance) = 0;
    // Appends every hit, in the physics kit's order.
    virtual void RaycastAll(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, int32_t layerMask,
                            int32_t triggerInteraction, dynamic_array<RaycastHit>& hits, float maxDistance) = 0;
    // The hit collider's body's game object, else the collider's own; null when the collider is gone.
    virtual GameObject* GetHitGameObject(const RaycastHit& hit) = 0;
};

// Null while the 3D physics module is not started.
IRaycast* GetPhysXRaycast();
// Null unpublishes.
void SetPhysXRaycast(IRaycast* raycast);
