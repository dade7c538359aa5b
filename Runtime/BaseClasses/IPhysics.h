#pragma once
// The 3D physics module as the layers below it see it: particles, the scripting bridge and the mesh
// reach 3D physics through this interface without linking the module. The module publishes its
// interface when it starts and null when it stops; while null, callers take their own fallbacks
// (particles use the default gravity). Published on the main thread; the reads below may come from
// job workers while the module is published; the collision conversion is main-thread only.
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

// A collision message's report (the module's, Modules/Physics/PhysicsScene.h).
struct ContactReport;
class Mesh;
class Collider;
namespace physx
{
class PxBase;
}

// Receives the colliders a physics query finds, one call per collider.
class PhysicsColliderCollector
{
public:
    virtual void Collect(Collider& collider) = 0;

protected:
    ~PhysicsColliderCollector() = default;
};

class IPhysics
{
public:
    virtual ~IPhysics();
    // The gravity of the default physics scene (the manager's setting).
    virtual Vector3f GetGravity() = 0;
    // A live kit collision mesh of the mesh (a convex hull or its triangles) cooked with the cooking
    // options; the transform flags say whether the vertices go through the matrix first. Null when the
    // mesh cannot be cooked (main thread). The caller holds the one reference and releases it with the
    // release of its kind.
    virtual physx::PxBase* CreateCollisionMesh(Mesh& mesh, bool convex, int32_t cookingOptions,
                                               const Matrix3x3f& matrix, int32_t transformFlags) = 0;
    virtual void ReleaseTriangleMesh(physx::PxBase* mesh) = 0;
    virtual void ReleaseConvexMesh(physx::PxBase* mesh) = 0;
    // The script "Collision" of a collision message's report as the side being told sees it; null
    // while the 3D physics script classes are missing.
    virtual ScriptingObjectPtr CreateScriptCollision(const ContactReport& report) = 0;
};

// Null while the module is not started.
IPhysics* GetPhysicsModule();
// Null unpublishes.
void SetPhysicsModule(IPhysics* physics);
