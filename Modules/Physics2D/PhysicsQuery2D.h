#pragma once
// The 2D queries of a physics scene: ray casts (the first hit, an array, a list) and the colliders
// under a point, through a ContactFilter, one hit per collider (its nearest). Every query first runs
// the manager's AutoSyncTransforms. An unknown scene handle, an empty world, or a non-finite origin,
// direction or point gives no results; Box2D is never handed a ray it would assert on. Main thread,
// never during a world step.
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class b2Body;
class Collider2D;
class PhysicsScene2D;

// The query filter, laid out as the script struct ContactFilter2D (28 bytes).
struct ContactFilter
{
    static constexpr float kAngleLimit = 359.9999f;

    bool m_UseTriggers = false;
    bool m_UseLayerMask = false;
    bool m_UseDepth = false;
    bool m_UseOutsideDepth = false;
    bool m_UseNormalAngle = false;
    bool m_UseOutsideNormalAngle = false;
    int32_t m_LayerMask = -1;
    float m_MinDepth = 0.0f;
    float m_MaxDepth = 0.0f;
    float m_MinNormalAngle = 0.0f;
    float m_MaxNormalAngle = 0.0f;

    // Infinite depths to the float range, angles into [0, 359.9999], each pair in order.
    void Normalize();
};
static_assert(sizeof(ContactFilter) == 28);

// One ray hit, laid out as the script struct RaycastHit2D (36 bytes).
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    int32_t collider; // the Collider2D's instance ID
};
static_assert(sizeof(RaycastHit2D) == 36);

namespace PhysicsQuery2D
{
// A distance of +infinity is cast this far; fractions are then scaled by it.
constexpr float kInfiniteDistance = 100000.0f;
// Rays no longer than this (squared) are not cast: only the start-point phase answers.
constexpr float kMinimumRaySquaredLength = 1.4210855e-14f; // 2^-46

// The nearest hit; false (and an all-zero hit) when nothing is hit.
bool Raycast(int32_t sceneHandle, const Vector2f& origin, const Vector2f& direction, float distance,
             const ContactFilter& filter, RaycastHit2D& hit);
// At most `capacity` hits, nearest first; the number written.
size_t RaycastArray(int32_t sceneHandle, const Vector2f& origin, const Vector2f& direction, float distance,
                    const ContactFilter& filter, RaycastHit2D* hits, size_t capacity);
// Every hit, nearest first; the number of hits.
size_t RaycastList(int32_t sceneHandle, const Vector2f& origin, const Vector2f& direction, float distance,
                   const ContactFilter& filter, dynamic_array<RaycastHit2D>& hits);
// The colliders a 3D ray crosses at their depths (transform z): nearest depth first along the ray,
// each hit's point where the ray meets the collider's plane and lies inside it, its distance the ray's
// distance there. Nothing for a ray that keeps its depth. Triggers as the settings' "m_QueriesHitTriggers".
size_t GetRayIntersection(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float distance,
                          int32_t layerMask, dynamic_array<RaycastHit2D>& hits);
size_t GetRayIntersectionArray(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float distance,
                               int32_t layerMask, RaycastHit2D* hits, size_t capacity);
// Whether GetRayIntersection finds a collider.
bool TestRayIntersection(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float distance,
                         int32_t layerMask);
// The colliders containing the point, by depth (transform z) ascending, equal depths in the world's
// order; the ignored collider and the ignored body's shapes are passed over.
size_t FindCollidersAtPoint(PhysicsScene2D& scene, const Vector2f& point, const ContactFilter& filter,
                            const Collider2D* ignored, dynamic_array<Collider2D*>& colliders,
                            const b2Body* ignoredBody = nullptr);
} // namespace PhysicsQuery2D
