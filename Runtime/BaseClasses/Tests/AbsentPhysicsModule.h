#pragma once
// A published physics interface with no physics behind it, for tests of the layers above the module
// that need one answer of it (gravity, a body's velocity): every operation answers as the module does
// without a kit (nothing found, zero, null, scene -1). Tests derive and override what they need.
#include "Runtime/BaseClasses/IPhysics.h"

class AbsentPhysicsModule : public IPhysics
{
public:
    Vector3f GetGravity() override { return Vector3f(0.0f, -9.81f, 0.0f); }
    physx::PxBase* CreateCollisionMesh(Mesh&, bool, int32_t, const Matrix3x3f&, int32_t) override { return nullptr; }
    void ReleaseTriangleMesh(physx::PxBase*) override {}
    void ReleaseConvexMesh(physx::PxBase*) override {}
    ScriptingObjectPtr CreateScriptCollision(const ContactReport&) override { return nullptr; }
    bool OverlapBox(int32_t, const Vector3f&, const Vector3f&, const Quaternionf&, int32_t, int32_t,
                    PhysicsColliderCollector&) override
    {
        return false;
    }
    bool GetColliderGeometry(Collider*, PhysicsColliderGeometry&) override { return false; }
    void GetCollidersInChildren(GameObject&, bool, bool, dynamic_array<Collider*>&) override {}
    void SetRigidbodyState(Quarn::Component*, const PhysicsRigidbodyState&) override {}
    void GetRigidbodyState(Quarn::Component*, PhysicsRigidbodyState&) override {}
    Vector3f GetRigidbodyVelocity(const Quarn::Component*) override { return Vector3f(0.0f, 0.0f, 0.0f); }
    bool IsRigidbodyKinematic(const Quarn::Component*) override { return false; }
    void SetCapsuleColliderHeight(Collider*, float) override {}
    Object* GetColliderMaterial(Collider*) override { return nullptr; }
    Mesh* GetMeshColliderMesh(Collider*) override { return nullptr; }
    bool CookCollisionMesh(Mesh&, bool, int32_t, dynamic_array<uint8_t>& out) override
    {
        out.clear();
        return false;
    }
    void ReleaseKitObject(physx::PxBase*) override {}
    physx::PxBase* CreateHeightField(const physx::PxHeightFieldDesc&) override { return nullptr; }
    physx::PxBase* CreateCollisionMeshFromCookedData(bool, const void*, size_t) override { return nullptr; }
    void FreeCookedData(void*) override {}
    void SyncTransformsIfAuto() override {}
    bool GetAutoSyncTransforms() override { return false; }
    void SetAutoSyncTransforms(bool) override {}
    int32_t CreatePhysicsScene() override { return -1; }
    void ReleasePhysicsScene(int32_t) override {}
    bool IsDefaultPhysicsScene(int32_t) override { return false; }
    int32_t GetDefaultPhysicsScene() override { return -1; }
    int32_t GetPhysicsSceneHandle(GameObject&) override { return -1; }
};
