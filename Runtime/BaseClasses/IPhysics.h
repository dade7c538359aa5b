#pragma once
// The 3D physics module as the layers below it see it: particles, the scripting bridge and the mesh
// reach 3D physics through this interface without linking the module. The module publishes its
// interface when it starts and null when it stops; while null, callers take their own fallbacks
// (particles use the default gravity). Published on the main thread; the reads below may come from
// job workers while the module is published; the collision conversion is main-thread only.
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// A collision message's report (the module's, Modules/Physics/PhysicsScene.h).
struct ContactReport;
class Mesh;
class Collider;
class GameObject;
class Object;
namespace Quarn
{
class Component;
}
namespace physx
{
class PxBase;
struct PxHeightFieldDesc;
}

// A rigid body's pose and motion in world space, in this order.
struct PhysicsRigidbodyState
{
    Vector3f m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_Rotation = Quaternionf::Identity();
    Vector3f m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_AngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
};

// What a collider's shape is in world space. A box: its transformed centre, sizes twice the world half
// extents. A sphere: its transformed centre, all three sizes the world diameter. A capsule: its
// transformed centre, the rotation turning local Y onto its axis, sizes (2r, h + 2r, 2r). A mesh: the
// transform's position and rotation, the world scale as sizes, and the mesh.
struct PhysicsColliderGeometry
{
    enum class Kind : int32_t
    {
        Mesh = 0,
        Box = 1,
        Sphere = 2,
        Capsule = 3,
    };
    Collider* m_Collider = nullptr;
    Kind m_Kind = Kind::Box;
    Vector3f m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_Rotation = Quaternionf::Identity();
    Vector3f m_Size = Vector3f(0.0f, 0.0f, 0.0f);
    Mesh* m_Mesh = nullptr;
};

// Receives the colliders a physics query finds, one call per collider.
class PhysicsColliderCollector
{
public:
    virtual void Collect(Collider& collider) = 0;

protected:
    ~PhysicsColliderCollector() = default;
};

// The operations keep the order of the module's interface table: each one is a thin forwarding to the
// module's part that owns it.
class IPhysics
{
public:
    virtual ~IPhysics();

    // Bodies are the "Rigidbody" components callers find by type; any other component (or null) reads
    // as no body. The trigger interaction is 0 (the project's setting), 1 (never triggers) or 2.

    // The collider of every shape in the box goes to the collector, whatever its layer or trigger;
    // false (the query keeps no hit), also for an unknown scene.
    virtual bool OverlapBox(int32_t sceneHandle, const Vector3f& centre, const Vector3f& halfExtents,
                            const Quaternionf& orientation, int32_t layerMask, int32_t triggerInteraction,
                            PhysicsColliderCollector& collector) = 0;
    // False for null, a mesh collider without mesh or another kind of collider.
    virtual bool GetColliderGeometry(Collider* collider, PhysicsColliderGeometry& out) = 0;
    // The colliders of the object and its children; disabled ones are left out (the order then is not
    // the hierarchy's) unless asked for.
    virtual void GetCollidersInChildren(GameObject& gameObject, bool includeInactive, bool includeDisabled,
                                        dynamic_array<Collider*>& out) = 0;
    // Position, then rotation, then velocity, then angular velocity, by the body's own rules.
    virtual void SetRigidbodyState(Quarn::Component* body, const PhysicsRigidbodyState& state) = 0;
    virtual void GetRigidbodyState(Quarn::Component* body, PhysicsRigidbodyState& out) = 0;
    // Zero without a body or while the body has no kit actor.
    virtual Vector3f GetRigidbodyVelocity(const Quarn::Component* body) = 0;
    // The gravity of the default physics scene (the manager's setting).
    virtual Vector3f GetGravity() = 0;
    virtual bool IsRigidbodyKinematic(const Quarn::Component* body) = 0;
    // Nothing for a collider that is not a capsule.
    virtual void SetCapsuleColliderHeight(Collider* capsule, float height) = 0;
    // The script "Collision" of a collision message's report as the side being told sees it; null
    // while the 3D physics script classes are missing.
    virtual ScriptingObjectPtr CreateScriptCollision(const ContactReport& report) = 0;
    // The collider's physic material, or null.
    virtual Object* GetColliderMaterial(Collider* collider) = 0;
    // The mesh of a mesh collider, or null.
    virtual Mesh* GetMeshColliderMesh(Collider* meshCollider) = 0;
    // A live kit collision mesh of the mesh (a convex hull or its triangles) cooked with the cooking
    // options; the transform flags say whether the vertices go through the matrix first. Null when the
    // mesh cannot be cooked (main thread). The caller holds the one reference and releases it with the
    // release of its kind.
    virtual physx::PxBase* CreateCollisionMesh(Mesh& mesh, bool convex, int32_t cookingOptions,
                                               const Matrix3x3f& matrix, int32_t transformFlags) = 0;
    // The mesh cooked with the cooking options into the kit's byte form; the array is emptied when
    // cooking fails.
    virtual bool CookCollisionMesh(Mesh& mesh, bool convex, int32_t cookingOptions, dynamic_array<uint8_t>& out) = 0;
    // Does nothing: the table keeps an empty place here so the operations after it keep theirs.
    virtual void NoOperation() {}
    // Releases a kit mesh or height field (null does nothing).
    virtual void ReleaseKitObject(physx::PxBase* object) = 0;
    // A live kit height field of the description (the caller holds its one reference); null for an
    // invalid description or without the kit.
    virtual physx::PxBase* CreateHeightField(const physx::PxHeightFieldDesc& desc) = 0;
    virtual void ReleaseTriangleMesh(physx::PxBase* mesh) = 0;
    virtual void ReleaseConvexMesh(physx::PxBase* mesh) = 0;
    // A live kit mesh (convex or triangles) from cooked bytes; null for bytes that do not read.
    virtual physx::PxBase* CreateCollisionMeshFromCookedData(bool convex, const void* bytes, size_t size) = 0;
    // Frees a block of cooked data allocated under the physics memory label; nothing for null.
    virtual void FreeCookedData(void* block) = 0;
    // Pushes changed transforms into the kit when automatic sync is on.
    virtual void SyncTransformsIfAuto() = 0;
    virtual bool GetAutoSyncTransforms() = 0;
    virtual void SetAutoSyncTransforms(bool value) = 0;
    // A scene's own physics scene; -1 without the kit.
    virtual int32_t CreatePhysicsScene() = 0;
    virtual void ReleasePhysicsScene(int32_t sceneHandle) = 0;
    virtual bool IsDefaultPhysicsScene(int32_t sceneHandle) = 0;
    virtual int32_t GetDefaultPhysicsScene() = 0;
    // The physics scene of the engine scene the object's root belongs to, else the default one.
    virtual int32_t GetPhysicsSceneHandle(GameObject& gameObject) = 0;
};

// Null while the module is not started.
IPhysics* GetPhysicsModule();
// Null unpublishes.
void SetPhysicsModule(IPhysics* physics);
