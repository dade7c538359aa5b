#pragma once
// The particle system's way into a 2D physics scene (the manager's FindParticleCollisions and
// TestParticlesInColliders, IPhysics2D.h). Collisions: one box query over every segment finds the
// candidate shape children (at most the settings' maximum, in the order the world reports them); each
// lane's circle then sweeps, without turning, against the candidates whose boxes its own swept box
// meets, and the earliest impact gives the record, its normal and the push out of the shape from
// Box2D's own circle manifolds. Box2D is not safe to call from two threads at once: main thread (or
// one waiting for it), never during a world step.
#include "Runtime/BaseClasses/ParticleCollisionRecords.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class PhysicsScene2D;
namespace Quarn
{
class Component;
}

namespace ParticleCollisions2D
{
// Time steps below this skip their lane.
constexpr float kMinLaneTimeStep = 0.000001f;
// Radii no larger than this skip their lane.
constexpr float kMinRadius = 0.0001f;
// Movements no longer than this have no direction.
constexpr float kMinMovement = 0.00001f;

// Appends to the lists as IPhysics2D::FindParticleCollisions says; the scene must have a world.
void FindCollisions(const PhysicsScene2D& scene, const float laneTimeSteps[4], const ParticleSegmentBlock* blocks,
                    size_t blockCount, int32_t particleCount, const ParticleCollisionSettings& settings,
                    dynamic_array<ParticleCollisionRecord>& collisions, dynamic_array<ParticleForceRecord>& forces);
// As IPhysics2D::TestParticlesInColliders says.
void TestInColliders(ParticleTestBlock* blocks, size_t blockCount, Quarn::Component* const* colliders,
                     size_t colliderCount);
} // namespace ParticleCollisions2D
