/*
 * Turns the engine's ray casts, sweeps and overlaps into kit scene queries, and the kit's hits
 * back into engine hits or colliders. A query finds the kit scene by its handle, has pending
 * transforms synced, builds a filter on the stack and makes one kit call, during which the kit
 * calls back into the filter and, for gathering queries, into a collector that takes touches in
 * batches. Single-answer ray casts ask for blocking hits; gathering ones ask for touches, so that
 * no hit hides another. The box overlap differs: its filter itself hands out the colliders.
 * Settings and scenes are read from the manager anew for each query.
 */
#include "Modules/Physics/PhysicsQuery.h"

#include "Modules/Physics/KitConversions.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Modules/Physics/Public/Rigidbody.h"

#include <cmath>
#include <limits>

namespace PhysicsQueryCpp
{
using physx::PxQueryFlag;
using physx::PxQueryHitType;

// The kit's buffer of touches handed to a collector at a time.
constexpr physx::PxU32 kTouchBatch = 128;

// The kit fills only the parts of a hit that are asked for, so each field the conversions read
// needs its flag here; eUV is what makes u and v usable for m_UV.
constexpr physx::PxU16 kRayHitFlags = physx::PxHitFlag::ePOSITION | physx::PxHitFlag::eNORMAL |
                                      physx::PxHitFlag::eDISTANCE | physx::PxHitFlag::eUV;

// Built per query, so a change of the backface setting takes effect at the next one. Without a
// manager backfaces are not hit.
physx::PxHitFlags RayHitFlags()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    physx::PxU16 flags = kRayHitFlags;
    if (manager != nullptr && manager->GetQueriesHitBackfaces())
        flags |= physx::PxHitFlag::eMESH_BOTH_SIDES;
    return physx::PxHitFlags(flags);
}

physx::PxQueryFilterData QueryFlags(physx::PxU16 flags)
{
    // With all words of the filter data zero the kit's own word-based filtering is off, which
    // leaves layers to CastFilter alone.
    return physx::PxQueryFilterData(physx::PxFilterData(), physx::PxQueryFlags(flags));
}

// Explicit flags replace the kit's defaults, so a query that left these out would visit no shapes;
// every QueryFlags call has to include them.
constexpr physx::PxU16 kSceneKinds = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC;

// The kit scene of a handle, or null.
physx::PxScene* KitSceneOf(int32_t handle)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    PhysicsScene* scene = manager != nullptr ? manager->GetPhysicsScene(handle) : nullptr;
    return scene != nullptr ? scene->GetKitScene() : nullptr;
}

// Has to run before the kit call, or the query would meet shapes at their old poses.
// RaycastAllInto does not call it, so its callers do.
void AutoSync()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AutoSyncTransforms();
}

// For ray casts only; SweepAll hands its distance on as it is. Only positive infinity is replaced,
// any other value passes through.
float RayDistance(float maxDistance)
{
    return maxDistance == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max() : maxDistance;
}

// Relies on a shape's userData holding either null or a Collider pointer; the cast checks nothing.
// Callers must expect null.
Collider* ColliderOf(const physx::PxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// Appends every touch, converted, to a growable array.
template <class KitHit> class HitArrayCallback final : public physx::PxHitCallback<KitHit>
{
public:
    // The base class gets the address of m_Buffer before that member is constructed, which is fine
    // as only the address is kept. The output array is held by reference and must outlive the
    // callback.
    explicit HitArrayCallback(dynamic_array<RaycastHit>& out)
        : physx::PxHitCallback<KitHit>(m_Buffer, kTouchBatch), m_Out(out)
    {
        m_Out.reserve(kTouchBatch);
    }
    bool processTouches(const KitHit* hits, physx::PxU32 count) override
    {
        // Runs once per batch, so it must append and never restart: 300 touches come as 128, 128
        // and 44.
        for (physx::PxU32 i = 0; i < count; ++i)
            m_Out.push_back(Convert(hits[i]));
        // True asks the kit to go on; false would end the query after this batch.
        return true;
    }

private:
    // The two overloads let the template pick by hit type: only ray hits carry u and v, so sweeps
    // get a zero coordinate.
    static RaycastHit Convert(const physx::PxRaycastHit& kitHit)
    {
        RaycastHit hit;
        RaycastHitFromKit(kitHit, hit);
        hit.m_UV = Vector2f(kitHit.u, kitHit.v);
        return hit;
    }
    // A shape overlapped at the sweep's start has no place of contact.
    static RaycastHit Convert(const physx::PxSweepHit& kitHit)
    {
        RaycastHit hit;
        RaycastHitFromKit(kitHit, hit);
        // Written as a negation so that a distance that is not a number also gets the zero point.
        if (!(kitHit.distance > 0.0f))
            hit.m_Point = Vector3f(0.0f, 0.0f, 0.0f);
        hit.m_UV = Vector2f(0.0f, 0.0f);
        return hit;
    }

    KitHit m_Buffer[kTouchBatch];
    dynamic_array<RaycastHit>& m_Out;
};

// Writes touches into a caller's array of fixed capacity; stops the kit when it is full.
class RaycastCallbackNonAlloc final : public physx::PxRaycastCallback
{
public:
    RaycastCallbackNonAlloc(RaycastHit* out, size_t capacity)
        : physx::PxRaycastCallback(m_Buffer, kTouchBatch), m_Out(out), m_Capacity(capacity)
    {
    }
    bool processTouches(const physx::PxRaycastHit* hits, physx::PxU32 count) override
    {
        // Both bounds matter, as a batch can be larger than the room left. With capacity 130 the
        // first batch writes 128 and the query goes on; the second writes 2 and stops it.
        for (physx::PxU32 i = 0; i < count && m_Count < m_Capacity; ++i)
        {
            RaycastHit& hit = m_Out[m_Count++];
            RaycastHitFromKit(hits[i], hit);
            hit.m_UV = Vector2f(hits[i].u, hits[i].v);
        }
        // Tested after writing, so an array filled exactly by a batch ends the query at once
        // instead of fetching another batch to throw away.
        return m_Count < m_Capacity;
    }
    size_t GetCount() const { return m_Count; }

private:
    physx::PxRaycastHit m_Buffer[kTouchBatch];
    RaycastHit* m_Out;
    size_t m_Capacity;
    size_t m_Count = 0;
};

// Appends the collider of every touched shape.
class OverlapCallback final : public physx::PxOverlapCallback
{
public:
    explicit OverlapCallback(dynamic_array<Collider*>& out) : physx::PxOverlapCallback(m_Buffer, kTouchBatch), m_Out(out)
    {
        m_Out.reserve(kTouchBatch);
    }
    bool processTouches(const physx::PxOverlapHit* hits, physx::PxU32 count) override
    {
        // A collider with several touched shapes is appended once for each; nothing removes
        // duplicates. Shapes without a collider are left out.
        for (physx::PxU32 i = 0; i < count; ++i)
            if (Collider* collider = ColliderOf(hits[i].shape))
                m_Out.push_back(collider);
        return true;
    }

private:
    physx::PxOverlapHit m_Buffer[kTouchBatch];
    dynamic_array<Collider*>& m_Out;
};

// Hands each shape to the caller's collector from its post filter and keeps no hit.
class PostFilteredUserCollector final : public CastFilter
{
public:
    PostFilteredUserCollector(int32_t layerMask, QueryTriggerInteraction interaction, PhysicsColliderCollector& collector)
        : CastFilter(PxQueryHitType::eTOUCH, layerMask, interaction), m_Collector(collector)
    {
    }
    // Replaces the base version, which reads a distance that overlap hits do not have. Collect
    // runs inside the kit's query, so a collector must not change the scene from there.
    PxQueryHitType::Enum postFilter(const physx::PxFilterData&, const physx::PxQueryHit& hit) override
    {
        if (Collider* collider = ColliderOf(hit.shape))
            m_Collector.Collect(*collider);
        // Refusing every shape keeps the kit's touch buffer empty, so the overlap runs on through
        // all shapes however many there are.
        return PxQueryHitType::eNONE;
    }

private:
    PhysicsColliderCollector& m_Collector;
};

// The kit call behind both the capsule and the sphere sweep. The sync comes before the scene
// lookup, so it happens even when the handle is unknown and the result is empty.
dynamic_array<RaycastHit> SweepAll(int32_t sceneHandle, const physx::PxGeometry& geometry,
                                   const physx::PxTransform& pose, const Vector3f& direction, float maxDistance,
                                   int32_t layerMask, QueryTriggerInteraction interaction)
{
    dynamic_array<RaycastHit> hits(kMemPhysics);
    AutoSync();
    physx::PxScene* scene = KitSceneOf(sceneHandle);
    if (scene == nullptr)
        return hits;
    CastFilter filter(PxQueryHitType::eTOUCH, layerMask, interaction);
    HitArrayCallback<physx::PxSweepHit> callback(hits);
    // No post filter: shapes overlapped at the start stay in, at distance 0.
    scene->sweep(geometry, pose, ToKit(direction), maxDistance, callback, RayHitFlags(),
                 QueryFlags(kSceneKinds | PxQueryFlag::ePREFILTER), &filter);
    return hits;
}
} // namespace PhysicsQueryCpp

// Fills every field but m_UV, which callers must set afterwards. Instance ID 0 stands for a shape
// without a collider.
void RaycastHitFromKit(const physx::PxLocationHit& kitHit, RaycastHit& hit)
{
    const Collider* collider = PhysicsQueryCpp::ColliderOf(kitHit.shape);
    hit.m_Collider = collider != nullptr ? collider->GetInstanceID() : 0;
    hit.m_Point = FromKit(kitHit.position);
    hit.m_Normal = FromKit(kitHit.normal);
    hit.m_FaceID = -1;
    physx::PxTriangleMeshGeometry mesh;
    // The face index 0xFFFFFFFF means no face. The geometry getter succeeds only for triangle
    // meshes, so convex meshes and primitive shapes keep -1.
    if (kitHit.shape != nullptr && kitHit.faceIndex != 0xFFFFFFFFu && kitHit.shape->getTriangleMeshGeometry(mesh) &&
        mesh.triangleMesh != nullptr)
    {
        // Cooking may reorder triangles, and this table leads back to the source order: if the kit
        // reports face 5 and remap[5] is 2, m_FaceID is 2.
        const physx::PxU32* remap = mesh.triangleMesh->getTrianglesRemap();
        hit.m_FaceID = static_cast<int32_t>(remap != nullptr ? remap[kitHit.faceIndex] : kitHit.faceIndex);
    }
    hit.m_Distance = kitHit.distance;
}

CastFilter::CastFilter(physx::PxQueryHitType::Enum hitType, int32_t layerMask, QueryTriggerInteraction interaction)
    : m_HitType(hitType), m_LayerMask(static_cast<uint32_t>(layerMask))
{
    // The trigger rule is settled once here and holds for the filter's lifetime. A value outside
    // the enum counts as UseGlobal, and without a manager that means triggers are not hit.
    switch (interaction)
    {
    case QueryTriggerInteraction::Collide:
        m_HitTriggers = true;
        break;
    case QueryTriggerInteraction::Ignore:
        m_HitTriggers = false;
        break;
    case QueryTriggerInteraction::UseGlobal:
    default:
    {
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        m_HitTriggers = manager != nullptr && manager->GetQueriesHitTriggers();
        break;
    }
    }
}

bool CastFilter::Admits(const physx::PxShape& shape, const physx::PxRigidActor& actor) const
{
    if (&actor == m_SkippedActor)
        return false;
    if (shape.getFlags().isSet(physx::PxShapeFlag::eTRIGGER_SHAPE) && !m_HitTriggers)
        return false;
    // The actor's userData is taken to be its Rigidbody or null; an actor without a body passes
    // this test.
    const Rigidbody* body = static_cast<const Rigidbody*>(actor.userData);
    if (body != nullptr && !body->GetDetectCollisions())
        return false;
    // The layer sits in the low bits of word0. With mask 5 (layers 0 and 2), layer 2 gives 5 & 4,
    // which is not zero, and is admitted; layer 1 gives 5 & 2 and is refused. The test against 32
    // comes first because shifting a 32-bit value that far is undefined.
    const uint32_t layer = shape.getQueryFilterData().word0 & Collider::kLayerMask;
    return layer < 32 && (m_LayerMask & (1u << layer)) != 0;
}

// Called by the kit before the exact shape test when ePREFILTER is set, so refused shapes cost no
// intersection work. The returned hit type decides whether an admitted shape blocks the query or
// is only touched.
physx::PxQueryHitType::Enum CastFilter::preFilter(const physx::PxFilterData&, const physx::PxShape* shape,
                                                  const physx::PxRigidActor* actor, physx::PxHitFlags&)
{
    if (shape == nullptr || actor == nullptr || !Admits(*shape, *actor))
        return physx::PxQueryHitType::eNONE;
    return m_HitType;
}

physx::PxQueryHitType::Enum CastFilter::postFilter(const physx::PxFilterData&, const physx::PxQueryHit& hit)
{
    // The cast holds only for ray and sweep hits, so an overlap must not ask for ePOSTFILTER with
    // this class unless it overrides the method, as PostFilteredUserCollector does.
    return static_cast<const physx::PxLocationHit&>(hit).distance > 0.0f ? m_HitType : physx::PxQueryHitType::eNONE;
}

bool PhysicsQuery::RaycastTest(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction,
                               float maxDistance, int32_t layerMask, QueryTriggerInteraction interaction) const
{
    using namespace PhysicsQueryCpp;
    physx::PxScene* scene = KitSceneOf(sceneHandle);
    if (scene == nullptr)
        return false;
    AutoSync();
    // With eBLOCK and eANY_HIT the kit may stop at the first accepted shape, near or far, which is
    // enough for a yes or no.
    CastFilter filter(PxQueryHitType::eBLOCK, layerMask, interaction);
    physx::PxRaycastBuffer buffer;
    scene->raycast(ToKit(origin), ToKit(direction), RayDistance(maxDistance), buffer, physx::PxHitFlags(),
                   QueryFlags(kSceneKinds | PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER | PxQueryFlag::eANY_HIT),
                   &filter);
    return buffer.hasBlock;
}

bool PhysicsQuery::Raycast(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                           RaycastHit& hit, int32_t layerMask, QueryTriggerInteraction interaction) const
{
    using namespace PhysicsQueryCpp;
    physx::PxScene* scene = KitSceneOf(sceneHandle);
    if (scene == nullptr)
        return false;
    AutoSync();
    // Blocking hits let the kit shorten the ray at each accepted hit, so buffer.block ends as the
    // nearest one.
    CastFilter filter(PxQueryHitType::eBLOCK, layerMask, interaction);
    physx::PxRaycastBuffer buffer;
    scene->raycast(ToKit(origin), ToKit(direction), RayDistance(maxDistance), buffer, RayHitFlags(),
                   QueryFlags(kSceneKinds | PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER), &filter);
    if (!buffer.hasBlock)
        return false;
    RaycastHitFromKit(buffer.block, hit);
    hit.m_UV = Vector2f(buffer.block.u, buffer.block.v);
    return true;
}

// Does no sync of its own: a direct caller must push pending transforms first. An unknown handle
// leaves the collector uncalled.
void PhysicsQuery::RaycastAllInto(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction,
                                  int32_t layerMask, QueryTriggerInteraction interaction,
                                  physx::PxRaycastCallback& collector, float maxDistance) const
{
    using namespace PhysicsQueryCpp;
    physx::PxScene* scene = KitSceneOf(sceneHandle);
    if (scene == nullptr)
        return;
    // eTOUCH keeps the ray at full length, so shapes behind others are reported as well.
    CastFilter filter(PxQueryHitType::eTOUCH, layerMask, interaction);
    scene->raycast(ToKit(origin), ToKit(direction), RayDistance(maxDistance), collector, RayHitFlags(),
                   QueryFlags(kSceneKinds | PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER), &filter);
}

dynamic_array<RaycastHit> PhysicsQuery::RaycastAll(int32_t sceneHandle, const Vector3f& origin,
                                                   const Vector3f& direction, float maxDistance, int32_t layerMask,
                                                   QueryTriggerInteraction interaction) const
{
    using namespace PhysicsQueryCpp;
    AutoSync();
    dynamic_array<RaycastHit> hits(kMemPhysics);
    HitArrayCallback<physx::PxRaycastHit> callback(hits);
    RaycastAllInto(sceneHandle, origin, direction, layerMask, interaction, callback, maxDistance);
    return hits;
}

int32_t PhysicsQuery::RaycastNonAlloc(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction,
                                      RaycastHit* results, size_t capacity, float maxDistance, int32_t layerMask,
                                      QueryTriggerInteraction interaction) const
{
    using namespace PhysicsQueryCpp;
    // Returns before the sync, so such a call pushes no transforms either.
    if (capacity == 0 || results == nullptr)
        return 0;
    AutoSync();
    // Hits gather in a temporary array of the full capacity, and only the counted ones are copied,
    // so the caller's array is first written once the query has ended.
    dynamic_array<RaycastHit> written(capacity, kMemTempAlloc);
    RaycastCallbackNonAlloc callback(written.data(), capacity);
    RaycastAllInto(sceneHandle, origin, direction, layerMask, interaction, callback, maxDistance);
    for (size_t i = 0; i < callback.GetCount(); ++i)
        results[i] = written[i];
    return static_cast<int32_t>(callback.GetCount());
}

// Static and free of scene access. The end points are the centres of the capsule's round caps, so
// its full length is the segment's plus twice the radius.
void PhysicsQuery::CapsuleFromSegment(const Vector3f& point1, const Vector3f& point2, float radius,
                                      physx::PxCapsuleGeometry& geometry, physx::PxTransform& pose)
{
    const Vector3f d = point2 - point1;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    geometry = physx::PxCapsuleGeometry(radius, length * 0.5f);
    pose.p = ToKit((point1 + point2) * 0.5f);
    // The shortest turn of the x axis onto d; opposite to x (or no d) turns half round z.
    const float w = length + d.x;
    // w is the length plus the x part of d, so it nears zero when d points along negative x or is
    // very short. The quaternion below would then have almost no length to normalise by. The half
    // turn fits d = (-2, 0, 0), where w is 0.
    if (w < 1e-4f)
    {
        pose.q = physx::PxQuat(-0.0f, 0.0f, 1.0f, 0.0f);
        return;
    }
    // The vector part is the cross product of the x axis and d, the scalar part the length plus
    // their dot product; normalised, that is the turn between them. For d = (0, 2, 0), w is 2 and
    // the result is about (0, 0, 0.707, 0.707), a quarter turn round z that takes x onto y.
    physx::PxQuat q(0.0f, -d.z, d.y, w);
    const float norm = std::sqrt(q.y * q.y + q.z * q.z + q.w * q.w);
    if (norm > 0.0f)
        q = physx::PxQuat(0.0f, q.y / norm, q.z / norm, q.w / norm);
    pose.q = q;
}

dynamic_array<RaycastHit> PhysicsQuery::CapsuleCastAll(int32_t sceneHandle, const Vector3f& point1,
                                                       const Vector3f& point2, float radius,
                                                       const Vector3f& direction, float maxDistance,
                                                       int32_t layerMask, QueryTriggerInteraction interaction) const
{
    physx::PxCapsuleGeometry capsule;
    physx::PxTransform pose;
    CapsuleFromSegment(point1, point2, radius, capsule, pose);
    return PhysicsQueryCpp::SweepAll(sceneHandle, capsule, pose, direction, maxDistance, layerMask, interaction);
}

dynamic_array<RaycastHit> PhysicsQuery::SphereCastAll(int32_t sceneHandle, const Vector3f& origin, float radius,
                                                      const Vector3f& direction, float maxDistance, int32_t layerMask,
                                                      QueryTriggerInteraction interaction) const
{
    const physx::PxSphereGeometry sphere(radius);
    return PhysicsQueryCpp::SweepAll(sceneHandle, sphere, physx::PxTransform(ToKit(origin)), direction, maxDistance,
                                     layerMask, interaction);
}

dynamic_array<Collider*> PhysicsQuery::OverlapSphere(int32_t sceneHandle, const Vector3f& position, float radius,
                                                     int32_t layerMask, QueryTriggerInteraction interaction) const
{
    using namespace PhysicsQueryCpp;
    dynamic_array<Collider*> colliders(kMemPhysics);
    AutoSync();
    physx::PxScene* scene = KitSceneOf(sceneHandle);
    if (scene == nullptr)
        return colliders;
    CastFilter filter(PxQueryHitType::eTOUCH, layerMask, interaction);
    OverlapCallback callback(colliders);
    // The cap squared is about 2.5e32, still within a float, so even an infinite radius gives a
    // finite query. Smaller radii pass unchanged.
    const physx::PxSphereGeometry sphere(std::min(radius, kMaxOverlapRadius));
    scene->overlap(sphere, physx::PxTransform(ToKit(position)), callback,
                   QueryFlags(kSceneKinds | PxQueryFlag::ePREFILTER), &filter);
    return colliders;
}

bool PhysicsQuery::OverlapBoxCollect(int32_t sceneHandle, const Vector3f& centre, const Vector3f& halfExtents,
                                     const Quaternionf& rotation, int32_t layerMask,
                                     QueryTriggerInteraction interaction, PhysicsColliderCollector& collector) const
{
    using namespace PhysicsQueryCpp;
    physx::PxScene* scene = KitSceneOf(sceneHandle);
    if (scene == nullptr)
        return false;
    AutoSync();
    PostFilteredUserCollector filter(layerMask, interaction, collector);
    physx::PxOverlapHit touch;
    // One slot is enough, as the filter refuses every shape and nothing is ever stored in it.
    physx::PxOverlapBuffer buffer(&touch, 1);
    return scene->overlap(physx::PxBoxGeometry(ToKit(halfExtents)), ToKit(centre, rotation), buffer,
                          QueryFlags(kSceneKinds | PxQueryFlag::ePOSTFILTER), &filter);
}
