#pragma once
// The 3D physics module: the physics manager with the kit's start-up and shutdown and the project's
// settings (Public/PhysicsManager.h), physic materials (Public/PhysicMaterial.h), physics scenes
// (PhysicsScene.h) and the kit adapters (PhysXContext.h), over the kit stand-in (StandIns/PhysicsKit).
// The kit starts with the manager's class initialiser, not with the module; the module's start
// publishes its IPhysics interface (Runtime/BaseClasses/IPhysics.h) and its stop withdraws it. Main
// thread, start-up and shutdown.
#include "Runtime/BaseClasses/IPhysics.h"

// The module's IPhysics: each operation forwards to the manager or the scene reports.
class PhysicsModule final : public IPhysics
{
public:
    // The manager's gravity; the default gravity without a manager.
    Vector3f GetGravity() override;
    // Seen from the report's side being told: the other side's body and collider, the other side's
    // velocity minus the receiver's, points whose normals point at the receiver. With the manager's
    // "m_ReuseCollisionCallbacks" one object and one array (at least 64 points, grown to a larger
    // report's count) serve every message; otherwise each call makes new ones.
    ScriptingObjectPtr CreateScriptCollision(const ContactReport& report) override;
    // The mesh's shared kit meshes, cooked and released by the module's cooking (CollisionMeshCreation.h).
    physx::PxBase* CreateCollisionMesh(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix3x3f& matrix,
                                       int32_t transformFlags) override;
    void ReleaseTriangleMesh(physx::PxBase* mesh) override;
    void ReleaseConvexMesh(physx::PxBase* mesh) override;
    // Zero for a component that is no rigid body.
    Vector3f GetRigidbodyVelocity(const Quarn::Component& rigidbody) override;
};

// Adds the module to the module registry and enters its runtime statics into the init/clean-up
// registry; called by the generated module list.
void RegisterModule_Physics();

// The registry's two callbacks; a repeated start or stop does nothing.
void StartPhysicsModule();
void StopPhysicsModule();
bool IsPhysicsModuleLoaded();
