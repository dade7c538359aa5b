#pragma once
// The 3D physics module's value types that script code passes by value and the 3D physics natives
// fill byte for byte: the scene handle with its ray casts, the ray-cast hit, and the trigger rule of
// a query. Plain values; the casts run on the main thread.
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace QuarnEngine
{
class Collider;
class Rigidbody;

// How a query treats trigger colliders.
enum class QueryTriggerInteraction : int32_t
{
    UseGlobal = 0, // the physics settings' "queries hit triggers"
    Ignore = 1,
    Collide = 2,
};

// One hit of a 3D ray or shape cast; all zero means nothing was hit.
struct RaycastHit
{
    SCRIPT_STRUCT(RaycastHit)
    Vector3 point;
    Vector3 normal;
    uint32_t faceID;          // the hit triangle of a mesh collider, all bits set for other shapes
    float distance;
    Vector2 uv;               // the kit's barycentric coordinate of a ray hit
    int32_t collider;         // instance ID of the hit collider

    Vector3 get_point() const { return point; }
    Vector3 get_normal() const { return normal; }
    float get_distance() const { return distance; }
    // Null when no object has the ID or it is not a collider.
    ScriptRuntime::Ref<Collider> get_collider() const;
    // The collider's body; null without a collider.
    ScriptRuntime::Ref<Rigidbody> get_rigidbody() const;
    // The body's transform, else the collider's; null for neither.
    ScriptRuntime::Ref<Transform> get_transform() const;
};
static_assert(sizeof(RaycastHit) == 44);
static_assert(offsetof(RaycastHit, normal) == 12 && offsetof(RaycastHit, faceID) == 24 &&
              offsetof(RaycastHit, distance) == 28 && offsetof(RaycastHit, uv) == 32 &&
              offsetof(RaycastHit, collider) == 40);

// One 3D physics world, by its handle.
struct PhysicsScene
{
    SCRIPT_STRUCT(PhysicsScene)
    int32_t m_Handle;

    int32_t GetHashCode() const { return m_Handle; }
    bool Equals(PhysicsScene other) const { return m_Handle == other.m_Handle; }
    // False for null and for anything but a boxed PhysicsScene.
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    ScriptRuntime::Ref<System::String> ToString() const; // "(handle)"
    static bool op_Equality(PhysicsScene lhs, PhysicsScene rhs) { return lhs.m_Handle == rhs.m_Handle; }
    static bool op_Inequality(PhysicsScene lhs, PhysicsScene rhs) { return lhs.m_Handle != rhs.m_Handle; }

    // A direction no longer than the smallest float answers false (the hit all zero) or 0 without
    // asking the engine; hits come in the engine's order, the results array filled from index 0.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                 QueryTriggerInteraction queryTriggerInteraction);
    bool Raycast(Vector3 origin, Vector3 direction, ScriptRuntime::Out<RaycastHit> hitInfo, float maxDistance,
                 int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    int32_t Raycast(Vector3 origin, Vector3 direction, ScriptRuntime::Ref<System::Array<RaycastHit>> raycastHits,
                    float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);

    static bool Internal_RaycastTest(PhysicsScene physicsScene, Ray ray, float maxDistance, int32_t layerMask,
                                     QueryTriggerInteraction queryTriggerInteraction);
    static bool Internal_Raycast(PhysicsScene physicsScene, Ray ray, float maxDistance, RaycastHit& hit,
                                 int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static int32_t Internal_RaycastNonAlloc(PhysicsScene physicsScene, Ray ray,
                                            ScriptRuntime::Ref<System::Array<RaycastHit>> raycastHits,
                                            float maxDistance, int32_t mask,
                                            QueryTriggerInteraction queryTriggerInteraction);
};
static_assert(sizeof(PhysicsScene) == 4);
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::QueryTriggerInteraction)
