/*
 * Routes particle collision work to the 2D physics manager or to the 3D ray cast service, as a
 * flag on the call decides. A caller first gets a scene handle, sweeps segment blocks with it, and
 * later hands the recorded forces back to be applied. Sweeps and collider tests share one lock;
 * applying forces takes none, so it relies on running apart from them. The service is looked up
 * again at the time of the call, and when it is absent the work is dropped.
 */
#include "Modules/ParticleSystem/ParticlePhysics2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/BaseClasses/IRaycast.h"

#include <mutex>

namespace ParticlePhysicsCpp
{
// One lock serves both worlds, so a 2D sweep also waits for a 3D one.
std::mutex s_QueryLock;
} // namespace ParticlePhysicsCpp

namespace ParticlePhysics
{
bool HasWorld(bool twoD)
{
    return twoD ? GetPhysicsManager2DModule() != nullptr : GetPhysXRaycast() != nullptr;
}

int32_t GetSceneHandle(bool twoD, GameObject& gameObject)
{
    if (twoD)
    {
        IPhysics2D* physics = GetPhysicsManager2DModule();
        return physics != nullptr ? physics->GetPhysicsSceneHandle(gameObject) : kNoScene;
    }
    IPhysics* physics = GetPhysicsModule();
    // Both 3D services are required: IPhysics names the scene, but the sweep goes through
    // IRaycast, so a handle without the latter would be of no use.
    if (physics == nullptr || GetPhysXRaycast() == nullptr)
        return kNoScene;
    return physics->GetPhysicsSceneHandle(gameObject);
}

void CollideSegments(bool twoD, int32_t sceneHandle, const float laneTimeSteps[4], const ParticleSegmentBlock* blocks,
                     size_t blockCount, int32_t particleCount, const ParticleCollisionSettings& settings,
                     dynamic_array<ParticleCollisionRecord>& collisions, dynamic_array<ParticleForceRecord>& forces)
{
    // Checked before locking, so a call with nothing to sweep does not wait for another job.
    if (sceneHandle == kNoScene || blockCount == 0)
        return;
    std::lock_guard<std::mutex> lock(ParticlePhysicsCpp::s_QueryLock);
    if (twoD)
    {
        if (IPhysics2D* physics = GetPhysicsManager2DModule())
            physics->FindParticleCollisions(sceneHandle, laneTimeSteps, blocks, blockCount, particleCount, settings,
                                            collisions, forces);
        return;
    }
    if (IRaycast* raycast = GetPhysXRaycast())
        raycast->CollideParticles(sceneHandle, laneTimeSteps, blocks, blockCount, particleCount, settings, collisions,
                                  forces);
}

void TestSegments(bool twoD, ParticleTestBlock* blocks, size_t blockCount, Quarn::Component* const* colliders,
                  size_t colliderCount)
{
    if (blockCount == 0 || colliderCount == 0)
        return;
    std::lock_guard<std::mutex> lock(ParticlePhysicsCpp::s_QueryLock);
    if (twoD)
    {
        if (IPhysics2D* physics = GetPhysicsManager2DModule())
            physics->TestParticlesInColliders(blocks, blockCount, colliders, colliderCount);
        return;
    }
    // The list holds only 3D colliders (PrepareShapes): a Collider is a component at the same address.
    if (IRaycast* raycast = GetPhysXRaycast())
        raycast->TestParticlesAgainstColliders(blocks, blockCount, reinterpret_cast<Collider* const*>(colliders),
                                               colliderCount);
}

void ApplyForces(bool twoD, dynamic_array<ParticleForceRecord>& forces)
{
    if (forces.empty())
        return;
    if (!twoD)
    {
        if (IRaycast* raycast = GetPhysXRaycast())
            raycast->ApplyParticleForces(forces);
        // Emptied even when the service is absent, so that old forces cannot pile up and be
        // applied in a later frame.
        forces.clear();
        return;
    }
    if (IPhysics2D* physics = GetPhysicsManager2DModule())
    {
        // The 2D service takes 2D vectors, so the z of force and position is dropped: a force (1,
        // 2, 3) is pushed as (1, 2).
        dynamic_array<Physics2DForceAtPosition> pushes(kMemTempAlloc);
        pushes.reserve(forces.size());
        for (const ParticleForceRecord& record : forces)
            pushes.push_back(Physics2DForceAtPosition{Vector2f(record.m_Force.x, record.m_Force.y),
                                                      Vector2f(record.m_Position.x, record.m_Position.y),
                                                      record.m_Body});
        physics->ApplyForcesAtPositions(pushes.data(), pushes.size());
    }
    forces.clear();
}
} // namespace ParticlePhysics
