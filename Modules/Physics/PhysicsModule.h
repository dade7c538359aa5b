#pragma once
// The 3D physics module: the physics manager with the kit's start-up and shutdown and the project's
// settings (Public/PhysicsManager.h), physic materials (Public/PhysicMaterial.h), physics scenes
// (PhysicsScene.h) and the kit adapters (PhysXContext.h), over the kit stand-in (StandIns/PhysicsKit).
// The kit starts with the manager's class initialiser, not with the module; the module's start
// publishes its IPhysics interface (Runtime/BaseClasses/IPhysics.h) and its stop withdraws it. Main
// thread, start-up and shutdown.
#include "Runtime/BaseClasses/IPhysics.h"

// The module's IPhysics: each operation forwards to the manager, the scene queries, the bodies and
// colliders, the mesh cooking or the scene reports. Without a manager, the operations that need one
// answer as with no kit (nothing done, -1, false, zero).
class PhysicsModule : public IPhysics
{
public:
    bool OverlapBox(int32_t sceneHandle, const Vector3f& centre, const Vector3f& halfExtents,
                    const Quaternionf& orientation, int32_t layerMask, int32_t triggerInteraction,
                    PhysicsColliderCollector& collector) override;
    bool GetColliderGeometry(Collider* collider, PhysicsColliderGeometry& out) override;
    void GetCollidersInChildren(GameObject& gameObject, bool includeInactive, bool includeDisabled,
                                dynamic_array<Collider*>& out) override;
    void SetRigidbodyState(Quarn::Component* body, const PhysicsRigidbodyState& state) override;
    void GetRigidbodyState(Quarn::Component* body, PhysicsRigidbodyState& out) override;
    Vector3f GetRigidbodyVelocity(const Quarn::Component* body) override;
    // The manager's gravity; the default gravity without a manager.
    Vector3f GetGravity() override;
    bool IsRigidbodyKinematic(const Quarn::Component* body) override;
    void SetCapsuleColliderHeight(Collider* capsule, float height) override;
    // Seen from the report's side being told: the other side's body and collider, the other side's
    // velocity minus the receiver's, points whose normals point at the receiver. With the manager's
    // "m_ReuseCollisionCallbacks" one object and one array (at least 64 points, grown to a larger
    // report's count) serve every message; otherwise each call makes new ones.
    ScriptingObjectPtr CreateScriptCollision(const ContactReport& report) override;
    Object* GetColliderMaterial(Collider* collider) override;
    Mesh* GetMeshColliderMesh(Collider* meshCollider) override;
    // The mesh's shared kit meshes, cooked and released by the module's cooking (CollisionMeshCreation.h).
    physx::PxBase* CreateCollisionMesh(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix3x3f& matrix,
                                       int32_t transformFlags) override;
    bool CookCollisionMesh(Mesh& mesh, bool convex, int32_t cookingOptions, dynamic_array<uint8_t>& out) override;
    void NoOperation() override;
    void ReleaseKitObject(physx::PxBase* object) override;
    physx::PxBase* CreateHeightField(const physx::PxHeightFieldDesc& desc) override;
    void ReleaseTriangleMesh(physx::PxBase* mesh) override;
    void ReleaseConvexMesh(physx::PxBase* mesh) override;
    physx::PxBase* CreateCollisionMeshFromCookedData(bool convex, const void* bytes, size_t size) override;
    void FreeCookedData(void* block) override;
    void SyncTransformsIfAuto() override;
    bool GetAutoSyncTransforms() override;
    void SetAutoSyncTransforms(bool value) override;
    int32_t CreatePhysicsScene() override;
    void ReleasePhysicsScene(int32_t sceneHandle) override;
    bool IsDefaultPhysicsScene(int32_t sceneHandle) override;
    int32_t GetDefaultPhysicsScene() override;
    int32_t GetPhysicsSceneHandle(GameObject& gameObject) override;
};

// Adds the module to the module registry and enters its runtime statics into the init/clean-up
// registry; called by the generated module list.
void RegisterModule_Physics();

// The registry's two callbacks; a repeated start or stop does nothing.
void StartPhysicsModule();
void StopPhysicsModule();
bool IsPhysicsModuleLoaded();
