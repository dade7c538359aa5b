#pragma once
// The 2D physics module as the layers below it see it: the player loop, scenes, the script runtime's
// bindings and particles reach 2D physics through this interface without linking the module. The
// module publishes its manager when it starts and null when it stops; while null, nothing that needs
// 2D physics runs (scenes keep no local 2D scene, the player loop's 2D steps do nothing). Published
// and used on the main thread.
#include "Runtime/BaseClasses/ParticleCollisionRecords.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GameObject;
// A collision message's copy of a pair's contact record (the module's, Modules/Physics2D/PhysicsContacts2D.h).
struct ContactPairRecord2D;
namespace Quarn
{
class Component;
}

// One force applied at a world position to a rigid body (a Rigidbody2D; other components are
// skipped).
struct Physics2DForceAtPosition
{
    Vector2f force;
    Vector2f position;
    Quarn::Component* rigidbody = nullptr;
};

class IPhysics2D
{
public:
    virtual ~IPhysics2D();
    // "FixedUpdate/Physics2DFixedUpdate": one step of the default scene (when auto-simulation is on).
    virtual void FixedUpdate() = 0;
    // "PreUpdate/Physics2DUpdate": the default scene's interpolated poses reach their transforms.
    virtual void Update() = 0;
    // The script Collision2D of a collision message's record as its receiving collider sees it; null
    // while the 2D physics script classes are missing.
    virtual ScriptingObjectPtr GetCollision2D(const ContactPairRecord2D& record) = 0;
    // The game object of the collider's rigid body when its shapes are on one, else the collider's
    // own; null for 0 and for an ID that names no collider.
    virtual GameObject* GetColliderGameObject(int32_t colliderInstanceID) = 0;
    // Wakes each dynamic body and adds its force at its position (force and torque about the centre
    // of mass).
    virtual void ApplyForcesAtPositions(const Physics2DForceAtPosition* forces, size_t count) = 0;
    // A Rigidbody2D's script-facing velocity (zero for anything else).
    virtual Vector2f GetRigidbodyVelocity(const Quarn::Component& rigidbody) = 0;
    virtual bool IsRigidbodyKinematic(const Quarn::Component& rigidbody) = 0;
    // True when the body is not one the world simulates (no Rigidbody2D, switched out of the simulation
    // or without its body in the world): nothing may take its velocity.
    virtual bool RefusesRigidbody(const Quarn::Component& rigidbody) = 0;
    // Pushes transform edits into the bodies when the settings ask for automatic synchronisation.
    virtual void AutoSyncTransforms() = 0;
    virtual void SetAutoSyncTransforms(bool value) = 0;
    virtual bool GetAutoSyncTransforms() = 0;
    // A new physics scene with its own world; handles are never reused.
    virtual int32_t CreatePhysicsScene() = 0;
    // Nothing for an unknown handle.
    virtual void DestroyPhysicsScene(int32_t handle) = 0;
    virtual bool IsDefaultPhysicsScene(int32_t handle) = 0;
    virtual int32_t GetDefaultPhysicsScene() = 0;
    // The physics scene of the scene holding the game object's root; the default scene when that
    // scene has none of its own.
    virtual int32_t GetPhysicsSceneHandle(GameObject& gameObject) = 0;
    // Whether a 3D ray (origin, direction, distance) meets a collider of the scene at its depth on a
    // layer of the mask.
    virtual bool TestRayIntersection(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction,
                                     float distance, int32_t layerMask) = 0;
    // The instance ID of the first collider that ray meets (the nearest depth along it); 0 for none.
    virtual int32_t GetRayIntersectionCollider(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction,
                                               float distance, int32_t layerMask) = 0;
    // Sweeps each lane's circle (radius) from its start to its end (x and y) against the scene's
    // shapes and appends one collision, at the earliest impact, per colliding lane; while playing, with
    // a positive collider force, also a force record for each impact on a dynamic rigid body. Lanes
    // with a time step below 1e-6, an index not below the particle count, a radius of 1e-4 or less or
    // a value that is not finite are passed over. Nothing for an unknown or empty scene or a maximum
    // of candidates of 0 or less. Never during a world step.
    virtual void FindParticleCollisions(int32_t sceneHandle, const float laneTimeSteps[4],
                                        const ParticleSegmentBlock* blocks, size_t blockCount, int32_t particleCount,
                                        const ParticleCollisionSettings& settings,
                                        dynamic_array<ParticleCollisionRecord>& collisions,
                                        dynamic_array<ParticleForceRecord>& forces) = 0;
    // Sets a lane's result to 1 when its start lies in, or its segment (x and y) crosses, a shape of
    // a listed Collider2D that is not a trigger; other lanes keep their result. Anything else listed
    // is passed over.
    virtual void TestParticlesInColliders(ParticleTestBlock* blocks, size_t blockCount,
                                          Quarn::Component* const* colliders, size_t colliderCount) = 0;
};

// Null while the module is not started.
IPhysics2D* GetPhysicsManager2DModule();
// Null unpublishes.
void SetPhysicsManager2DModule(IPhysics2D* physics);
