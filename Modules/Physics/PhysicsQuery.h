#pragma once
// PhysicsQuery: ray casts, sphere and capsule sweeps and sphere and box overlaps against one physics
// scene (by handle), through the kit's scene queries. Which shapes a query may hit: those whose game
// object's layer bit is set in the layer mask, triggers by the trigger rule, none of a body whose
// collision detection is off. Hits come in the kit's order, never sorted by distance. Each query pushes
// pending transform changes first (when automatic sync is on). An unknown handle answers false, 0 or
// nothing without asking the kit. Stateless; main thread, between steps.
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/PhysicsKit/PxQueries.h"

#include <cstddef>
#include <cstdint>

class Collider;

// How a query treats trigger colliders.
enum class QueryTriggerInteraction : int32_t
{
    UseGlobal = 0, // the physics manager's "queries hit triggers" setting
    Ignore = 1,
    Collide = 2,
};

// The engine's hit of a kit ray or sweep hit: point, normal, distance, the owning collider's instance
// ID, and for a triangle mesh the engine mesh's own triangle (the kit's face through the mesh's remap
// table; the kit's face when the mesh kept no table), else -1. The texture coordinate is the caller's.
void RaycastHitFromKit(const physx::PxLocationHit& kitHit, RaycastHit& hit);

// Decides per shape what a query may hit; the post filter drops hits at distance 0 or less.
class CastFilter : public physx::PxQueryFilterCallback
{
public:
    CastFilter(physx::PxQueryHitType::Enum hitType, int32_t layerMask, QueryTriggerInteraction interaction);
    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                          const physx::PxRigidActor* actor, physx::PxHitFlags& queryFlags) override;
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData& filterData,
                                           const physx::PxQueryHit& hit) override;
    // The shape-level rules alone: not a skipped actor, not a refused trigger, not a body with
    // detection off, its layer in the mask.
    bool Admits(const physx::PxShape& shape, const physx::PxRigidActor& actor) const;

private:
    physx::PxQueryHitType::Enum m_HitType;
    const physx::PxRigidActor* m_SkippedActor = nullptr;
    uint32_t m_LayerMask;
    bool m_HitTriggers;
};

class PhysicsQuery
{
public:
    // The radius an overlap sphere is queried with: the kit squares it, so it is capped.
    static constexpr float kMaxOverlapRadius = 1.5811388e16f;

    bool RaycastTest(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                     int32_t layerMask, QueryTriggerInteraction interaction) const;
    // The closest hit, with the kit's barycentric coordinate; the record is untouched without one.
    bool Raycast(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                 RaycastHit& hit, int32_t layerMask, QueryTriggerInteraction interaction) const;
    // Writes at most capacity hits, the first the kit reports, and returns their count; the entries
    // past it are left as they were. Capacity 0 answers 0 without a query.
    int32_t RaycastNonAlloc(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction,
                            RaycastHit* results, size_t capacity, float maxDistance, int32_t layerMask,
                            QueryTriggerInteraction interaction) const;
    dynamic_array<RaycastHit> RaycastAll(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction,
                                         float maxDistance, int32_t layerMask,
                                         QueryTriggerInteraction interaction) const;
    // Sweeps pass the distance unchanged (infinity included); a shape overlapped at the start is hit
    // at distance 0 with point (0, 0, 0).
    dynamic_array<RaycastHit> CapsuleCastAll(int32_t sceneHandle, const Vector3f& point1, const Vector3f& point2,
                                             float radius, const Vector3f& direction, float maxDistance,
                                             int32_t layerMask, QueryTriggerInteraction interaction) const;
    dynamic_array<RaycastHit> SphereCastAll(int32_t sceneHandle, const Vector3f& origin, float radius,
                                            const Vector3f& direction, float maxDistance, int32_t layerMask,
                                            QueryTriggerInteraction interaction) const;
    // One entry per touched shape.
    dynamic_array<Collider*> OverlapSphere(int32_t sceneHandle, const Vector3f& position, float radius,
                                           int32_t layerMask, QueryTriggerInteraction interaction) const;
    // Every shape in the box goes to the collector, whatever its layer, trigger or body (the filter is
    // not asked before the shapes are met); the kit keeps no hit, so the answer is false.
    bool OverlapBoxCollect(int32_t sceneHandle, const Vector3f& centre, const Vector3f& halfExtents,
                           const Quaternionf& rotation, int32_t layerMask, QueryTriggerInteraction interaction,
                           PhysicsColliderCollector& collector) const;
    // The kit call both all-hits ray casts share: every touch that passes both filters reaches the
    // collector in the kit's order. Infinity as the distance becomes the largest finite float.
    void RaycastAllInto(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, int32_t layerMask,
                        QueryTriggerInteraction interaction, physx::PxRaycastCallback& collector,
                        float maxDistance) const;

    // The capsule of a segment: half its length along the kit's x axis turned onto the segment.
    static void CapsuleFromSegment(const Vector3f& point1, const Vector3f& point2, float radius,
                                   physx::PxCapsuleGeometry& geometry, physx::PxTransform& pose);
};
