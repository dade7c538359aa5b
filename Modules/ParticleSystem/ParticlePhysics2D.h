#pragma once
// The particle system's way into the physics worlds for world collision: the scene a system's game
// object lives in, the sweep of particle segment blocks (the 2D manager's FindParticleCollisions or
// the 3D ray casts' CollideParticles) and the application of the forces the sweeps recorded. The
// sweeps come from update jobs: neither world is safe for two readers at once, so they take turns
// behind one lock, while the frame waits for those jobs before any world steps again.
#include "Runtime/BaseClasses/ParticleCollisionRecords.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GameObject;

namespace ParticlePhysics
{
// The scene handle naming no scene: the world's service is absent.
constexpr int32_t kNoScene = -1;

// Whether the world of that mode (2D when `twoD`) has its physics service now. Main thread.
bool HasWorld(bool twoD);
// The physics scene of the game object in that world; kNoScene without the service. Main thread.
int32_t GetSceneHandle(bool twoD, GameObject& gameObject);
// Sweeps the blocks in that world's scene, appending collisions and forces as the service says;
// nothing for kNoScene or a service that is gone. Any thread while no world steps.
void CollideSegments(bool twoD, int32_t sceneHandle, const float laneTimeSteps[4], const ParticleSegmentBlock* blocks,
                     size_t blockCount, int32_t particleCount, const ParticleCollisionSettings& settings,
                     dynamic_array<ParticleCollisionRecord>& collisions, dynamic_array<ParticleForceRecord>& forces);
// Tests the blocks against the listed colliders of that world (3D: every lane's result 0 or 1; 2D:
// lanes only ever set to 1). Any thread while no world steps.
void TestSegments(bool twoD, ParticleTestBlock* blocks, size_t blockCount, Quarn::Component* const* colliders,
                  size_t colliderCount);
// Hands the forces to that world's service to push their bodies, then empties the list. Main thread.
void ApplyForces(bool twoD, dynamic_array<ParticleForceRecord>& forces);
} // namespace ParticlePhysics
