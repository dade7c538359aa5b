#pragma once
// PhysicsManager2D: the engine's 2D physics at run time, the module interface's only implementation.
// It owns every physics scene (one Box2D world each) by handle, the default one first. After each step
// the scene's contact reports send their callbacks, and the manager makes the script Collision2D objects
// they hand over (one reused object and contact array with "m_ReuseCollisionCallbacks"). The world steps
// on the main thread, whatever the settings' job options say; only the pose records and the contact
// processing run in jobs. Main thread.
#include "Modules/Physics2D/RigidbodyPoses2D.h"
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/BaseClasses/Transform/TransformAccess.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Collider2D;
class PhysicsScene2D;
class Rigidbody2D;
class Transform;
class TransformChangeDispatch;
struct Physics2DSolverTunables;

class PhysicsManager2D final : public IPhysics2D
{
public:
    // The smallest length of the reusable contact array handed to scripts.
    static constexpr int32_t kContactArrayStartCapacity = 128;

    explicit PhysicsManager2D(MemLabelId label);
    // Cleans up first when Initialize ran without Cleanup; every scene goes.
    ~PhysicsManager2D() override;
    PhysicsManager2D(const PhysicsManager2D&) = delete;
    PhysicsManager2D& operator=(const PhysicsManager2D&) = delete;

    // --- IPhysics2D ---
    // "FixedUpdate/Physics2DFixedUpdate": steps the default scene.
    void FixedUpdate() override;
    // "PreUpdate/Physics2DUpdate": blends the interpolated bodies' poses each frame.
    void Update() override;
    ScriptingObjectPtr GetCollision2D(const ContactPairRecord2D& record) override;
    GameObject* GetColliderGameObject(int32_t colliderInstanceID) override;
    void ApplyForcesAtPositions(const Physics2DForceAtPosition* forces, size_t count) override;
    Vector2f GetRigidbodyVelocity(const Quarn::Component& rigidbody) override;
    bool IsRigidbodyKinematic(const Quarn::Component& rigidbody) override;
    bool RefusesRigidbody(const Quarn::Component& rigidbody) override;
    void AutoSyncTransforms() override;
    void SetAutoSyncTransforms(bool value) override;
    bool GetAutoSyncTransforms() override;
    int32_t CreatePhysicsScene() override;
    void DestroyPhysicsScene(int32_t handle) override;
    bool IsDefaultPhysicsScene(int32_t handle) override { return handle == m_DefaultSceneHandle; }
    int32_t GetDefaultPhysicsScene() override { return m_DefaultSceneHandle; }
    int32_t GetPhysicsSceneHandle(GameObject& gameObject) override;
    bool TestRayIntersection(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float distance,
                             int32_t layerMask) override;
    int32_t GetRayIntersectionCollider(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction,
                                       float distance, int32_t layerMask) override;
    void FindParticleCollisions(int32_t sceneHandle, const float laneTimeSteps[4], const ParticleSegmentBlock* blocks,
                                size_t blockCount, int32_t particleCount, const ParticleCollisionSettings& settings,
                                dynamic_array<ParticleCollisionRecord>& collisions,
                                dynamic_array<ParticleForceRecord>& forces) override;
    void TestParticlesInColliders(ParticleTestBlock* blocks, size_t blockCount, Quarn::Component* const* colliders,
                                  size_t colliderCount) override;

    // With the settings' class: the player-loop steps, the engine-wide callbacks, the transform
    // systems and the default scene; Cleanup undoes them in reverse (the step slots stay, they ask
    // for the manager each time).
    void Initialize();
    void Cleanup();
    bool IsInitialized() const { return m_DefaultSceneHandle != -1; }

    // One step of the scene: false, after a warning, for a negative or non-finite step or one asked
    // for from inside the scene's own step; true without stepping for a scene without bodies. Transform
    // edits go into bodies before and poses back to transforms after, parents before children.
    bool Simulate(PhysicsScene2D* scene, float timeStep);
    // Pushes the transform edits since the last call into bodies. They are found through the transform
    // change dispatch, in transforms the manager marked itself interested in one by one, so transforms
    // without a rigid body or collider (the game's own physics objects) are never reported to it; a
    // collider whose pose relative to its body changed builds its shapes again.
    void SyncTransforms();
    // Drops the pending transform changes (those physics wrote itself).
    void ClearTransformChanges();
    // Blends and writes the scene's interpolated poses (Update does it for the default scene).
    void Interpolate(PhysicsScene2D& scene);

    PhysicsScene2D* GetPhysicsScene(GameObject& gameObject);
    // Null for an unknown handle.
    PhysicsScene2D* GetPhysicsSceneFromHandle(int32_t handle) const;
    PhysicsScene2D* GetDefaultScene() const { return GetPhysicsSceneFromHandle(m_DefaultSceneHandle); }
    size_t GetSceneCount() const { return m_Scenes.size(); }

    void RegisterRigidbodyTransform(Rigidbody2D& body);
    void UnregisterRigidbodyTransform(Rigidbody2D& body);
    // Counted per game object: its first collider makes the collider systems follow its transform,
    // the removal of its last one stops them.
    void RegisterColliderTransform(Quarn::Component& collider);
    void UnregisterColliderTransform(Quarn::Component& collider);
    int32_t GetColliderCount(const GameObject& gameObject) const;
    // The epoch of the colliders' kept depths (Collider2D::GetKeptDepth): moved on first when a transform
    // with a collider moved (or was reparented) since the last call, or a game object's colliders started
    // or stopped being followed. The ray intersections read each crossed collider's depth through it.
    uint64_t GetColliderDepthEpoch();
    int32_t GetColliderDepthSystem() const { return m_ColliderDepthChangeSystemHandle; }

    // Into every world; a non-zero gravity wakes the dynamic bodies it reaches.
    void SetGravity(const Vector2f& gravity);
    // A new velocity threshold reaches every fixture and touching contact of every world.
    void ApplySolverTunables(const Physics2DSolverTunables& tunables);
    // Outside play mode and with auto-simulation: the scene's contacts are found again.
    void InvalidateWorldContacts(int32_t handle);
    // Every scene whose world holds nothing gets a fresh world.
    void ResetEmptyWorlds();
    // Lets go of the script objects reused for collision callbacks.
    void ReleaseScriptObjects();
    // The reused Collision2D and contact array (null until the first collision callback with reuse).
    ScriptingObjectPtr GetReusableCollision() const { return m_ReusableCollision.Resolve(); }
    ScriptingArrayPtr GetReusableContactArray() const;
    // The ContactPoint2D array a collision with that many points fills: with reuse the shared one
    // (made at least kContactArrayStartCapacity long, replaced by one of exactly the count when too
    // short), else a new one of exactly the count. Null without the 2D physics script classes.
    ScriptingArrayPtr GetContactArray(int32_t count, bool reuse);

    // Transforms the rigid-body systems reported since the manager was made (tests and diagnostics).
    size_t GetCollectedTransformCount() const { return m_CollectedTransformCount; }

private:
    // Step 9 of Simulate: parents before children, then the pose list rebuilt when dirty.
    void WriteBack(PhysicsScene2D& scene);
    void WriteBackBody(Rigidbody2D& body, int32_t depth, bool rebuildPoses, PhysicsScene2D& scene);
    void SyncTransform(Rigidbody2D& body, Transform& transform, uint64_t mask);
    // Step 4.6 of the transform sync: colliders whose pose in their body's space changed rebuild.
    void SyncColliderTransforms(TransformChangeDispatch& dispatch);
    void SetRigidbodyInterest(Rigidbody2D& body, bool interested);
    void SetColliderInterest(GameObject& gameObject, bool interested);
    uint64_t GetRigidbodySystems() const;

    MemLabelId m_Label;
    int32_t m_RigidbodyTransformChangeSystemHandle_T = -1;
    int32_t m_RigidbodyTransformChangeSystemHandle_R = -1;
    int32_t m_RigidbodyTransformChangeSystemHandle_S = -1;
    int32_t m_RigidbodyTransformChangeSystemHandle_Anim = -1;
    int32_t m_ColliderTransformChangeSystemHandle_TRS = -1;
    // Collected only for the kept depths, never by the transform sync (which is lazy).
    int32_t m_ColliderDepthChangeSystemHandle = -1;
    uint64_t m_ColliderDepthEpoch = 1;
    int32_t m_RigidbodyTransformChangeParentHierarchy = -1;
    int32_t m_ColliderTransformChangeParentHierarchy = -1;
    core::hash_map<int32_t, int32_t> m_ColliderCounts;
    core::hash_map<int32_t, PhysicsScene2D*> m_Scenes;
    int32_t m_DefaultSceneHandle = -1;
    int32_t m_NextSceneHandle = 0;
    ScriptingGCHandle m_ReusableCollision;
    ScriptingGCHandle m_ReusableContactArray;
    PoseJobs2D m_PoseJobs;
    // Filled by the transform collections, kept to spare their allocations.
    struct ChangedBody
    {
        Rigidbody2D* rigidbody;
        Transform* transform;
        uint64_t mask;
    };
    dynamic_array<TransformAccess> m_ChangedTransforms;
    dynamic_array<uint64_t> m_ChangedMasks;
    dynamic_array<ChangedBody> m_ChangedBodies;
    dynamic_array<Collider2D*> m_ChangedColliders;
    size_t m_CollectedTransformCount = 0;
};

// The published manager, or null while the module is not started.
PhysicsManager2D* GetPhysicsManager2D();
