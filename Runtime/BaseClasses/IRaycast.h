#pragma once
// 3D physics ray casts as the areas below the physics module reach them (particles, cameras): single
// ray casts against a physics scene, the particle system's batch sweep of particle segments with the
// forces their impacts give bodies, and particle segments tested against a given list of colliders.
// The physics module publishes its implementation when its manager class starts and null when it
// ends; while null, callers skip their 3D physics work. Main thread.
#include "Runtime/BaseClasses/ParticleCollisionRecords.h"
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
