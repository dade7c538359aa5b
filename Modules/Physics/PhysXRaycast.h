#pragma once
// PhysXRaycast: the module's IRaycast (Runtime/BaseClasses/IRaycast.h), published from the physics
// manager's class start to its end. Ray casts go to the scene queries (PhysicsQuery.h). Particles are
// swept four lanes at a time: one box overlap over all segments names the candidate shapes (at most the
// caller's count, height fields always among them), and each lane is swept as a sphere against the
// candidates its box meets, one geometry at a time. Stateless; main thread.
#include "Runtime/BaseClasses/IRaycast.h"

class PhysXRaycast final : public IRaycast
{
public:
    void CollideParticles(int32_t sceneHandle, const float laneTimeSteps[4], const ParticleSegmentBlock* blocks,
                          size_t blockCount, int32_t particleCount, const ParticleCollisionSettings& settings,
                          dynamic_array<ParticleCollisionRecord>& collisions,
                          dynamic_array<ParticleForceRecord>& forces) override;
    void ApplyParticleForces(const dynamic_array<ParticleForceRecord>& forces) override;
    void TestParticlesAgainstColliders(ParticleTestBlock* blocks, size_t blockCount, Collider* const* colliders,
                                       size_t colliderCount) override;
    bool Raycast(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, int32_t layerMask,
                 int32_t triggerInteraction, RaycastHit& hit, float maxDistance) override;
    void RaycastAll(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, int32_t layerMask,
                    int32_t triggerInteraction, dynamic_array<RaycastHit>& hits, float maxDistance) override;
    GameObject* GetHitGameObject(const RaycastHit& hit) override;

    // The share of a particle's radius its swept sphere gives up as skin.
    static constexpr float kSkinShare = 0.151f;
};

// The manager's class start and end make and publish, then withdraw and end, the one instance.
void RegisterPhysXRaycast();
void UnregisterPhysXRaycast();
