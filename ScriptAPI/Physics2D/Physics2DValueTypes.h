#pragma once
// The 2D physics module's value types that script code passes by value and the 2D physics natives fill
// or read byte for byte: the scene handle, the query filter, the ray-cast hit and the options of the
// multithreaded step. The scene's ray casts reach the engine's 2D queries of that scene (main
// thread); every other member works on the fields alone (any thread).
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace QuarnEngine
{
class Collider2D;
struct ContactFilter2D;
struct RaycastHit2D;

// One 2D physics world, by its handle (0 is the default scene).
struct PhysicsScene2D
{
    SCRIPT_STRUCT(PhysicsScene2D)
    int32_t m_Handle;

    int32_t GetHashCode() const { return m_Handle; }
    bool Equals(PhysicsScene2D other) const { return m_Handle == other.m_Handle; }
    // False for null and for anything but a boxed PhysicsScene2D.
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    ScriptRuntime::Ref<System::String> ToString() const; // "(handle)"
    static bool op_Equality(PhysicsScene2D lhs, PhysicsScene2D rhs) { return lhs.m_Handle == rhs.m_Handle; }
    static bool op_Inequality(PhysicsScene2D lhs, PhysicsScene2D rhs) { return lhs.m_Handle != rhs.m_Handle; }

    // The nearest hit (all zero for none) of the layers in the mask, at any depth.
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance);
    // The filter goes to the engine as it is (the engine puts its ranges in order).
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter);
    // Hits nearest first, at most the array's length; the number written. A null array raises
    // ArgumentNullException.
    int32_t Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                    ScriptRuntime::Ref<System::Array<RaycastHit2D>> results);
    // Every hit, nearest first; the list grows as needed and its count becomes the hit count. A null
    // list raises ArgumentNullException.
    int32_t Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                    ScriptRuntime::Ref<System::Collections::Generic::List<RaycastHit2D>> results);
    // The colliders the 3D ray crosses at their depths, in the ray's order, at most the array's length.
    int32_t GetRayIntersection(Ray ray, float distance, ScriptRuntime::Ref<System::Array<RaycastHit2D>> results,
                               int32_t layerMask);
    int32_t GetRayIntersection(Ray ray, float distance, ScriptRuntime::Ref<System::Array<RaycastHit2D>> results);

    static RaycastHit2D Raycast_Internal(PhysicsScene2D physicsScene, Vector2 origin, Vector2 direction,
                                         float distance, ContactFilter2D contactFilter);
    static int32_t RaycastArray_Internal(PhysicsScene2D physicsScene, Vector2 origin, Vector2 direction,
                                         float distance, ContactFilter2D contactFilter,
                                         ScriptRuntime::Ref<System::Array<RaycastHit2D>> results);
    static int32_t RaycastList_Internal(PhysicsScene2D physicsScene, Vector2 origin, Vector2 direction,
                                        float distance, ContactFilter2D contactFilter,
                                        ScriptRuntime::Ref<System::Collections::Generic::List<RaycastHit2D>> results);
    static int32_t GetRayIntersectionArray_Internal(PhysicsScene2D physicsScene, Vector3 origin, Vector3 direction,
                                                    float distance, int32_t layerMask,
                                                    ScriptRuntime::Ref<System::Array<RaycastHit2D>> results);
};
static_assert(sizeof(PhysicsScene2D) == 4);

// Which hits a 2D query keeps. The natives read it as it is; MakeConsistent puts the ranges in order.
struct ContactFilter2D
{
    SCRIPT_STRUCT(ContactFilter2D)
    bool m_UseTriggers;
    bool m_UseLayerMask;
    bool m_UseDepth;
    bool m_UseOutsideDepth;
    bool m_UseNormalAngle;
    bool m_UseOutsideNormalAngle;
    LayerMask m_LayerMask;
    float m_MinDepth;
    float m_MaxDepth;
    float m_MinNormalAngle; // degrees
    float m_MaxNormalAngle; // degrees

    // Infinite or NaN depth bounds become the float range's ends, then the bounds are ordered; the
    // angles are clamped to [0, 359.9999] (NaN: 0 for the minimum, 359.9999 for the maximum), then
    // ordered.
    void MakeConsistent();
    void SetLayerMask(LayerMask layerMask);
    void SetDepth(float minDepth, float maxDepth);
    // A filter of the layer mask and the depth range, made consistent.
    static ContactFilter2D FromLayerMaskAndDepth(int32_t layerMask, float minDepth, float maxDepth);
};
static_assert(sizeof(ContactFilter2D) == 28);
static_assert(offsetof(ContactFilter2D, m_LayerMask) == 8 && offsetof(ContactFilter2D, m_MinDepth) == 12 &&
              offsetof(ContactFilter2D, m_MaxDepth) == 16 && offsetof(ContactFilter2D, m_MinNormalAngle) == 20 &&
              offsetof(ContactFilter2D, m_MaxNormalAngle) == 24);

// One hit of a 2D ray or shape cast; all zero when nothing was hit.
struct RaycastHit2D
{
    SCRIPT_STRUCT(RaycastHit2D)
    Vector2 centroid; // of the cast shape at the hit (the point, for a ray)
    Vector2 point;
    Vector2 normal;
    float distance;
    float fraction;   // of the ray's length
    int32_t collider; // instance ID of the hit collider

    Vector2 get_point() const { return point; }
    Vector2 get_normal() const { return normal; }
    float get_distance() const { return distance; }
    // The hit collider; null for no hit, for a destroyed collider, or for an ID of anything else.
    ScriptRuntime::Ref<Collider2D> get_collider() const;
};
static_assert(sizeof(RaycastHit2D) == 36);

// The options of the multithreaded 2D world step and of the pose jobs, as the 2D physics settings
// store them: two flags, then the work count of each job of each phase.
struct PhysicsJobOptions2D
{
    SCRIPT_STRUCT(PhysicsJobOptions2D)
    bool useMultithreading;
    bool useConsistencySorting;
    int32_t m_InterpolationPosesPerJob;
    int32_t m_NewContactsPerJob;
    int32_t m_CollideContactsPerJob;
    int32_t m_ClearFlagsPerJob;
    int32_t m_ClearBodyForcesPerJob;
    int32_t m_SyncDiscreteFixturesPerJob;
    int32_t m_SyncContinuousFixturesPerJob;
    int32_t m_FindNearestContactsPerJob;
    int32_t m_UpdateTriggerContactsPerJob;
    int32_t m_IslandSolverCostThreshold;
    int32_t m_IslandSolverBodyCostScale;
    int32_t m_IslandSolverContactCostScale;
    int32_t m_IslandSolverJointCostScale;
    int32_t m_IslandSolverBodiesPerJob;
    int32_t m_IslandSolverContactsPerJob;
};
static_assert(sizeof(PhysicsJobOptions2D) == 64);
static_assert(offsetof(PhysicsJobOptions2D, m_InterpolationPosesPerJob) == 4 &&
              offsetof(PhysicsJobOptions2D, m_IslandSolverContactsPerJob) == 60);
static_assert(offsetof(RaycastHit2D, point) == 8 && offsetof(RaycastHit2D, normal) == 16 &&
              offsetof(RaycastHit2D, distance) == 24 && offsetof(RaycastHit2D, fraction) == 28 &&
              offsetof(RaycastHit2D, collider) == 32);
} // namespace QuarnEngine
