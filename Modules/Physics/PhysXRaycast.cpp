/*
 * Sweeps blocks of four particle segments as spheres against collider shapes, and forwards ray
 * casts to the physics manager's query object. CollideParticles goes from cheap to exact: one box
 * round all segments, an overlap query whose pre-filter gathers candidate shapes, a box test per
 * lane, then a kit sweep for the pairs left. It pushes no body itself; the pushes come back as
 * force records, which ApplyParticleForces carries out in a separate call.
 * TestParticlesAgainstColliders shares the boxes but takes its shapes from the caller's colliders
 * and answers yes or no per lane. Candidate lists hold borrowed actor and shape pointers and live
 * for one call. The one piece of lasting state is the published instance, made and ended by the
 * two functions at the bottom.
 */
#include "Modules/Physics/PhysXRaycast.h"

#include "Modules/Physics/KitConversions.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PhysXRaycastCpp
{
using physx::PxQueryFlag;
using physx::PxQueryHitType;

// Added to the half size of shape boxes and of the box round all segments. A flat mesh or a
// resting particle of zero radius would otherwise give a box with no thickness, and the kit's box
// geometry needs positive extents.
constexpr float kBoundsGrowth = 1e-5f;
// Lanes with a shorter step are not swept: the segment is divided by the step to get a velocity.
constexpr float kMinLaneTimeStep = 1e-6f;
// At or below this length a segment is not normalised, and a fixed direction is used instead.
constexpr float kMinSegmentLength = 1e-6f;
// Floor for the shrunk sphere, so that a particle of zero radius still gives the kit a positive
// one.
constexpr float kMinSweptRadius = 1e-6f;
constexpr float kMinNormalLength = 1e-5f;
constexpr float kSphereVolumePerCube = 4.1887903f; // 4/3 pi
// Normal, distance and the depth of a start inside.
constexpr physx::PxU16 kParticleSweepFlags =
    physx::PxHitFlag::eNORMAL | physx::PxHitFlag::eDISTANCE | physx::PxHitFlag::eMTD;

// Owned by RegisterPhysXRaycast and UnregisterPhysXRaycast; null means not registered, which is
// what both test to ignore a repeated call.
PhysXRaycast* s_Instance = nullptr;

// An axis-aligned box by centre and extents.
struct Box
{
    Vector3f centre;
    // Half the size on each axis: the box runs from centre - extents to centre + extents.
    Vector3f extents;
};

// Boxes meet when, on all three axes, the centres are no further apart than the two half sizes
// together. Faces that just touch count: centres 3 apart with extents 1 and 2 overlap here, but
// not in OverlapStrictly.
bool Overlap(const Box& a, const Box& b)
{
    return std::fabs(a.centre.x - b.centre.x) <= a.extents.x + b.extents.x &&
           std::fabs(a.centre.y - b.centre.y) <= a.extents.y + b.extents.y &&
           std::fabs(a.centre.z - b.centre.z) <= a.extents.z + b.extents.z;
}

bool OverlapStrictly(const Box& a, const Box& b)
{
    return std::fabs(a.centre.x - b.centre.x) < a.extents.x + b.extents.x &&
           std::fabs(a.centre.y - b.centre.y) < a.extents.y + b.extents.y &&
           std::fabs(a.centre.z - b.centre.z) < a.extents.z + b.extents.z;
}

// A shape that the sweeps may have to test. The overlap filter stores it with an empty box, and
// CollideParticles fills the box in once the list is final; TestParticlesAgainstColliders fills it
// at once.
struct Candidate
{
    const physx::PxRigidActor* actor = nullptr;
    const physx::PxShape* shape = nullptr;
    Box bounds;
};

// The shape's world box (its geometry at the actor's pose times its own), grown a little.
Box WorldBox(const physx::PxShape& shape, const physx::PxTransform& pose)
{
    const physx::PxGeometryHolder geometry = shape.getGeometry();
    // The factor 1 turns off the kit's own relative inflation, leaving the fixed growth below as
    // the sole margin, the same for small and large shapes.
    const physx::PxBounds3 bounds = physx::PxGeometryQuery::getWorldBounds(geometry.any(), pose, 1.0f);
    const Vector3f lo = FromKit(bounds.minimum);
    const Vector3f hi = FromKit(bounds.maximum);
    const Vector3f grow(kBoundsGrowth, kBoundsGrowth, kBoundsGrowth);
    return Box{(lo + hi) * 0.5f, (hi - lo) * 0.5f + grow};
}

// The shape's local pose is applied first, then the actor's. The shape must be attached to an
// actor, since getActor is dereferenced unchecked; TestParticlesAgainstColliders tests for that
// before it calls.
physx::PxTransform ShapePose(const physx::PxShape& shape)
{
    return shape.getActor()->getGlobalPose() * shape.getLocalPose();
}

// A block stores its four particles by component, so one lane's point is gathered from three
// arrays; lane runs from 0 to 3.
Vector3f Start(const ParticleSegmentBlock& block, int lane)
{
    return Vector3f(block.m_StartX[lane], block.m_StartY[lane], block.m_StartZ[lane]);
}

Vector3f End(const ParticleSegmentBlock& block, int lane)
{
    return Vector3f(block.m_EndX[lane], block.m_EndY[lane], block.m_EndZ[lane]);
}

float Length(const Vector3f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The box of every lane's start and end, grown by the largest radius.
Box SegmentsBounds(const ParticleSegmentBlock* blocks, size_t blockCount, size_t stride)
{
    // Inverted start values, so the first point replaces both corners. With no blocks they would
    // stay inverted, which is why both callers return early on a count of zero.
    Vector3f lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                std::numeric_limits<float>::max());
    Vector3f hi = -lo;
    float radius = 0.0f;
    const char* bytes = reinterpret_cast<const char*>(blocks);
    for (size_t b = 0; b < blockCount; ++b)
    {
        // The stride lets one loop walk plain segment blocks as well as the segments embedded in
        // test blocks: the caller passes the address of the first segments and the size of the
        // enclosing element.
        const ParticleSegmentBlock& block = *reinterpret_cast<const ParticleSegmentBlock*>(bytes + b * stride);
        for (int lane = 0; lane < 4; ++lane)
        {
            for (const Vector3f& p : {Start(block, lane), End(block, lane)})
            {
                lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            }
            // One radius serves the whole box. Points from x = 0 to 4 with radii 0.1 and 0.5 give
            // centre 2 and extent 2.5 plus the growth: wider than needed for the small particle,
            // but no lane sticks out.
            radius = std::max(radius, block.m_Radius[lane]);
        }
    }
    const float grow = radius + kBoundsGrowth;
    return Box{(lo + hi) * 0.5f, (hi - lo) * 0.5f + Vector3f(grow, grow, grow)};
}

// A lane's box: its segment's midpoint, half its extent plus the radius.
Box LaneBox(const ParticleSegmentBlock& block, int lane)
{
    const Vector3f start = Start(block, lane);
    const Vector3f end = End(block, lane);
    const float r = block.m_Radius[lane];
    // A start at x = 1, an end at x = 4 and a radius of 0.5 give centre 2.5 and half size 2, so
    // the box spans 0.5 to 4.5, all that the sphere covers on its way.
    const Vector3f half(std::fabs(end.x - start.x) * 0.5f + r, std::fabs(end.y - start.y) * 0.5f + r,
                        std::fabs(end.z - start.z) * 0.5f + r);
    return Box{(start + end) * 0.5f, half};
}

// Lets a whole block be skipped before any sweep. With no candidates the answer is false, so an
// empty list ends the work for each block here.
bool AnyLaneMeets(const Box (&lanes)[4], const dynamic_array<Candidate>& candidates)
{
    for (const Box& lane : lanes)
        for (const Candidate& candidate : candidates)
            if (Overlap(lane, candidate.bounds))
                return true;
    return false;
}

// Collects the shapes of a box overlap as candidates (height fields apart) and keeps no hit.
class CollectBroadphaseTerrain final : public CastFilter
{
public:
    // The list is the caller's and must outlive the filter. Whether triggers are admitted follows
    // the global setting; SweepParticle drops them later in any case.
    CollectBroadphaseTerrain(int32_t layerMask, size_t capacity, dynamic_array<Candidate>& shapes)
        : CastFilter(PxQueryHitType::eTOUCH, layerMask, QueryTriggerInteraction::UseGlobal), m_Capacity(capacity),
          m_Shapes(shapes), m_HeightFields(kMemTempAlloc)
    {
    }
    // The collecting is a side effect of filtering. Answering "none" for each shape keeps the kit
    // from testing its exact geometry and from recording a hit, so the query runs on over all
    // shapes its bounds test lets through.
    PxQueryHitType::Enum preFilter(const physx::PxFilterData&, const physx::PxShape* shape,
                                   const physx::PxRigidActor* actor, physx::PxHitFlags&) override
    {
        if (shape == nullptr || actor == nullptr || !Admits(*shape, *actor))
            return PxQueryHitType::eNONE;
        dynamic_array<Candidate>& list =
            shape->getGeometryType() == physx::PxGeometryType::eHEIGHTFIELD ? m_HeightFields : m_Shapes;
        // Each list is capped on its own, so up to twice the capacity can be held until Finish
        // merges them.
        if (list.size() < m_Capacity)
            list.push_back(Candidate{actor, shape, Box()});
        return PxQueryHitType::eNONE;
    }
    // The ordinary shapes, then the height fields from the end of the used range backwards: height
    // fields take the places of the last ordinary shapes when there is no room for all.
    void Finish()
    {
        // With capacity 4, shapes S0 to S3 and height fields H0 and H1, the total is 4 and the
        // result is S0, S1, H1, H0. With capacity 10 and three shapes the total is 5, and H1 and
        // H0 land in the two new slots. The resize leaves new slots unset, but there are never
        // more of them than height fields, so the loop fills them all.
        const size_t total = std::min(m_Capacity, m_Shapes.size() + m_HeightFields.size());
        m_Shapes.resize_uninitialized(total);
        for (size_t i = 0; i < m_HeightFields.size() && i < total; ++i)
            m_Shapes[total - 1 - i] = m_HeightFields[i];
    }

private:
    size_t m_Capacity;
    dynamic_array<Candidate>& m_Shapes;
    dynamic_array<Candidate> m_HeightFields;
};

// What a particle's sweep found: the closest collider (null when none, or when it only touched one
// at its start), with the record's fields.
struct ParticleHit
{
    // The other two fields mean something just when this is set.
    const Collider* collider = nullptr;
    Vector3f normal;
    Vector3f position;
};

ParticleHit SweepParticle(const Vector3f& start, const Vector3f& direction, const Box& laneBox,
                          const dynamic_array<Candidate>& candidates, float length, float radius)
{
    const float skin = PhysXRaycast::kSkinShare * radius;
    const physx::PxSphereGeometry sphere(std::max(radius - skin, kMinSweptRadius));
    const physx::PxTransform pose(ToKit(start));
    // Infinity rather than the segment length, so the first accepted hit wins whatever its
    // distance, negative ones included.
    float best = std::numeric_limits<float>::infinity();
    ParticleHit found;
    for (const Candidate& candidate : candidates)
    {
        if (candidate.shape == nullptr || !Overlap(laneBox, candidate.bounds))
            continue;
        const physx::PxGeometryHolder geometry = candidate.shape->getGeometry();
        physx::PxSweepHit hit;
        // Without the extra skin in the length, a full-size sphere that touches right at the
        // segment's end would be missed, as the shrunk one is still a skin away.
        if (!physx::PxGeometryQuery::sweep(ToKit(direction), length + skin, sphere, pose, geometry.any(),
                                           ShapePose(*candidate.shape), hit, physx::PxHitFlags(kParticleSweepFlags)))
            continue;
        Vector3f normal = FromKit(hit.normal);
        // A normal that is not finite would spread into the record and the impact force, so a unit
        // vector replaces it, +Z when no usable direction is left.
        if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
        {
            const Vector3f away = FromKit(hit.position) - candidate.bounds.centre;
            const float awayLength = Length(away);
            normal = awayLength > kMinNormalLength ? away / awayLength : Vector3f(0.0f, 0.0f, 1.0f);
        }
        // Can be negative: a start less than a skin deep has a small positive hit distance, and
        // the position then lies behind the start.
        const float t = hit.distance - skin;
        // The negated test also turns away a distance that is not a number. On a tie the earlier
        // candidate stays.
        if (!(t < best))
            continue;
        const Collider* collider = static_cast<const Collider*>(candidate.shape->userData);
        // Must come before best is updated, or a trigger in front would hide the solid collider
        // behind it.
        if (collider == nullptr || (collider->SupportsIsTrigger() && collider->GetIsTrigger()))
            continue;
        // A positive distance competes for nearest; zero or less means contact at the start and
        // returns at once. Such a hit gets past the distance test above, as its distance less the
        // skin is below that of any positive hit. Started inside, with distance -0.2 and radius 1,
        // t is -0.351 and the position lies 0.351 along the kit's normal from the start.
        if (hit.distance > 0.0f)
        {
            best = t;
            // The position is the particle's centre at contact, not the point on the surface.
            found = ParticleHit{collider, normal, start + direction * t};
            continue;
        }
        // Touching at the start: no collision in this call, whatever was met before.
        if (hit.distance == 0.0f)
            return ParticleHit();
        // Inside at the start: out along the normal at once.
        return ParticleHit{collider, -normal, start - normal * t};
    }
    return found;
}

// No query finds more candidates than the scene has shapes, however large the asked-for maximum.
size_t SceneShapeCount(const physx::PxScene& scene)
{
    // Kinematic bodies are dynamic actors to the kit, so these two kinds cover all rigid actors.
    const physx::PxActorTypeFlags kinds =
        physx::PxActorTypeFlags(physx::PxActorTypeFlag::eRIGID_STATIC) | physx::PxActorTypeFlag::eRIGID_DYNAMIC;
    const physx::PxU32 actorCount = scene.getNbActors(kinds);
    dynamic_array<physx::PxRigidActor*> actors(kMemTempAlloc);
    actors.resize_uninitialized(actorCount);
    scene.getActors(kinds, actors.data(), actorCount);
    size_t shapes = 0;
    for (const physx::PxRigidActor* actor : actors)
        shapes += actor->getNbShapes();
    return shapes;
}

// Colliders that share a body report the same ID, so a caller can treat them as one thing hit; a
// collider without a body stands for itself.
int32_t BodyOrColliderID(const Collider& collider)
{
    const Rigidbody* body = collider.GetAttachedRigidbody();
    return body != nullptr ? body->GetInstanceID() : collider.GetInstanceID();
}
} // namespace PhysXRaycastCpp

// Appends at most one collision per lane and, for some of them, a force; neither output array is
// cleared first. The four time steps go by lane and are shared by all blocks: lane 2 of each block
// uses laneTimeSteps[2].
void PhysXRaycast::CollideParticles(int32_t sceneHandle, const float laneTimeSteps[4],
                                    const ParticleSegmentBlock* blocks, size_t blockCount, int32_t particleCount,
                                    const ParticleCollisionSettings& settings,
                                    dynamic_array<ParticleCollisionRecord>& collisions,
                                    dynamic_array<ParticleForceRecord>& forces)
{
    using namespace PhysXRaycastCpp;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    PhysicsScene* scene = manager != nullptr ? manager->GetPhysicsScene(sceneHandle) : nullptr;
    physx::PxScene* kitScene = scene != nullptr ? scene->GetKitScene() : nullptr;
    // The maximum must be tested before it is cast to an unsigned size below, where -1 would
    // become a huge capacity.
    if (kitScene == nullptr || settings.m_MaxCandidates <= 0 || blockCount == 0 || blocks == nullptr)
        return;

    const Box bounds = SegmentsBounds(blocks, blockCount, sizeof(ParticleSegmentBlock));
    dynamic_array<Candidate> candidates(kMemTempAlloc);
    // The caller's maximum may be far above what the scene holds, so the memory set aside is
    // bounded by the scene's shape count.
    candidates.reserve(std::min(static_cast<size_t>(settings.m_MaxCandidates), SceneShapeCount(*kitScene)));
    CollectBroadphaseTerrain collect(settings.m_LayerMask, static_cast<size_t>(settings.m_MaxCandidates), candidates);
    // Kinematic bodies count as dynamic here, so they too are left out when the setting is off.
    const physx::PxU16 kinds =
        settings.m_CollideWithDynamic ? PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC : PxQueryFlag::eSTATIC;
    physx::PxOverlapBuffer buffer;
    // The box is axis-aligned, hence a pose without rotation. The pre-filter flag is essential:
    // without it the kit would not call the filter and no candidate would be gathered.
    kitScene->overlap(physx::PxBoxGeometry(ToKit(bounds.extents)), physx::PxTransform(ToKit(bounds.centre)), buffer,
                      physx::PxQueryFilterData(physx::PxQueryFlags(static_cast<physx::PxU16>(kinds | PxQueryFlag::ePREFILTER))),
                      &collect);
    // Must precede the loop below: it settles which shapes stay, so those cut by the maximum cost
    // no box and the height fields get theirs.
    collect.Finish();
    for (Candidate& candidate : candidates)
        candidate.bounds = WorldBox(*candidate.shape, ShapePose(*candidate.shape));

    // Outside play, collisions are still recorded but no forces are.
    const bool playing = IsPlaying();
    for (size_t b = 0; b < blockCount; ++b)
    {
        const ParticleSegmentBlock& block = blocks[b];
        Box lanes[4];
        for (int lane = 0; lane < 4; ++lane)
            lanes[lane] = LaneBox(block, lane);
        if (!AnyLaneMeets(lanes, candidates))
            continue;
        for (int lane = 0; lane < 4; ++lane)
        {
            // Written as a negation so that a step that is not a number is skipped too. The index
            // test drops lanes beyond the particles in use: with 10 particles, indices 10 and 11
            // are passed over.
            if (!(laneTimeSteps[lane] >= kMinLaneTimeStep) || block.m_Index[lane] >= particleCount)
                continue;
            const Vector3f start = Start(block, lane);
            const Vector3f segment = End(block, lane) - start;
            const float length = Length(segment);
            const Vector3f direction = length > kMinSegmentLength ? segment / length : Vector3f(0.0f, 0.0f, 0.0f);
            const float radius = block.m_Radius[lane];
            const ParticleHit hit = SweepParticle(start, direction, lanes[lane], candidates, length, radius);
            if (hit.collider == nullptr)
                continue;
            ParticleCollisionRecord record;
            record.m_ParticleIndex = block.m_Index[lane];
            record.m_Start = start;
            record.m_Direction = direction;
            record.m_Normal = hit.normal;
            record.m_Position = hit.position;
            record.m_Collider = hit.collider->GetInstanceID();
            record.m_BodyOrCollider = BodyOrColliderID(*hit.collider);
            collisions.push_back(record);

            Rigidbody* body = hit.collider->GetAttachedRigidbody();
            if (!playing || body == nullptr || body->GetIsKinematic() || !(settings.m_ColliderForce > 0.0f))
                continue;
            // Speed comes from the distance covered, not from a stored velocity: 0.5 units in a
            // step of 0.02 s make 25 units per second.
            const Vector3f velocity = segment / laneTimeSteps[lane];
            const float speed = Length(velocity);
            const Vector3f along = speed > 0.0f ? velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
            // The last argument is the sphere's volume, about 0.52 for a radius of 0.5. The normal
            // feeds the magnitude, while the push itself points along the particle's travel.
            const float magnitude = ParticleImpactForce(settings, along, hit.normal, speed,
                                                        kSphereVolumePerCube * radius * radius * radius);
            forces.push_back(ParticleForceRecord{along * magnitude, hit.position, body});
        }
    }
}

// Records hold plain pointers, so the bodies must still exist when this runs; a null entry fails
// the cast and is passed over. ForceMode::Force is a continuous force, which takes effect over the
// next simulation step.
void PhysXRaycast::ApplyParticleForces(const dynamic_array<ParticleForceRecord>& forces)
{
    for (const ParticleForceRecord& record : forces)
        if (Rigidbody* body = dynamic_cast<Rigidbody*>(record.m_Body))
            body->AddForceAtPosition(record.m_Force, record.m_Position, ForceMode::Force);
}

// Unlike CollideParticles this uses the full radius without a skin, and does not ask whether a
// collider is a trigger. All four lanes are tested, as there is no particle count to compare with.
void PhysXRaycast::TestParticlesAgainstColliders(ParticleTestBlock* blocks, size_t blockCount,
                                                 Collider* const* colliders, size_t colliderCount)
{
    using namespace PhysXRaycastCpp;
    if (blocks == nullptr || blockCount == 0)
        return;
    const Box bounds = SegmentsBounds(&blocks[0].m_Segments, blockCount, sizeof(ParticleTestBlock));
    dynamic_array<Candidate> candidates(kMemTempAlloc);
    for (size_t i = 0; i < colliderCount; ++i)
    {
        const Collider* collider = colliders[i];
        if (collider == nullptr || collider->GetGameObjectPtr() == nullptr || !collider->GetGameObject().IsActive())
            continue;
        const physx::PxShape* shape = collider->GetShape();
        // ShapePose and the candidate both need the actor, so a shape not attached to one is left
        // out here.
        if (shape == nullptr || shape->getActor() == nullptr)
            continue;
        const Candidate candidate{shape->getActor(), shape, WorldBox(*shape, ShapePose(*shape))};
        // Both boxes are already grown, so if they merely touch there is still a small gap between
        // the real bounds, and the shape can be dropped.
        if (OverlapStrictly(candidate.bounds, bounds))
            candidates.push_back(candidate);
    }
    for (size_t b = 0; b < blockCount; ++b)
    {
        ParticleTestBlock& test = blocks[b];
        const ParticleSegmentBlock& block = test.m_Segments;
        Box lanes[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            lanes[lane] = LaneBox(block, lane);
            // Cleared before the early exit below, so a block that meets nothing reports zeros and
            // not results from an earlier call.
            test.m_Result[lane] = 0;
        }
        if (!AnyLaneMeets(lanes, candidates))
            continue;
        for (int lane = 0; lane < 4; ++lane)
        {
            const Vector3f start = Start(block, lane);
            const Vector3f segment = End(block, lane) - start;
            const float length = Length(segment);
            // A particle at rest still needs a unit direction for the sweep. Which one hardly
            // matters, since the length is next to nothing and the sweep amounts to an overlap
            // test at the start.
            const Vector3f direction = length > kMinSegmentLength ? segment / length : Vector3f(0.0f, 1.0f, 0.0f);
            const physx::PxSphereGeometry sphere(block.m_Radius[lane]);
            const physx::PxTransform pose(ToKit(start));
            for (const Candidate& candidate : candidates)
            {
                if (!Overlap(lanes[lane], candidate.bounds))
                    continue;
                const physx::PxGeometryHolder geometry = candidate.shape->getGeometry();
                physx::PxSweepHit hit;
                // No hit details are requested, because the yes or no is all that is kept.
                if (physx::PxGeometryQuery::sweep(ToKit(direction), length, sphere, pose, geometry.any(),
                                                  ShapePose(*candidate.shape), hit, physx::PxHitFlags()))
                {
                    test.m_Result[lane] = 1;
                    break;
                }
            }
        }
    }
}

// The distance is last in this interface but fourth in the query call, so keep the order in mind
// when changing either. Without a manager the answer is false and the hit is left alone.
bool PhysXRaycast::Raycast(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, int32_t layerMask,
                           int32_t triggerInteraction, RaycastHit& hit, float maxDistance)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr &&
           manager->GetPhysicsQuery().Raycast(sceneHandle, origin, direction, maxDistance, hit, layerMask,
                                              static_cast<QueryTriggerInteraction>(triggerInteraction));
}

// Adds to the caller's list without clearing it, so several casts can be gathered in one array.
void PhysXRaycast::RaycastAll(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction,
                              int32_t layerMask, int32_t triggerInteraction, dynamic_array<RaycastHit>& hits,
                              float maxDistance)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    const dynamic_array<RaycastHit> found = manager->GetPhysicsQuery().RaycastAll(
        sceneHandle, origin, direction, maxDistance, layerMask, static_cast<QueryTriggerInteraction>(triggerInteraction));
    for (const RaycastHit& hit : found)
        hits.push_back(hit);
}

// The hit stores an instance ID, not a pointer, so a collider destroyed since the cast gives null.
// The body's object is preferred: a hit on a wheel collider beneath a car's body returns the car.
GameObject* PhysXRaycast::GetHitGameObject(const RaycastHit& hit)
{
    const Collider* collider = dynamic_cast<const Collider*>(InstanceIDToObject(hit.m_Collider));
    if (collider == nullptr)
        return nullptr;
    const Rigidbody* body = collider->GetAttachedRigidbody();
    return body != nullptr ? body->GetGameObjectPtr() : collider->GetGameObjectPtr();
}

void RegisterPhysXRaycast()
{
    using PhysXRaycastCpp::s_Instance;
    if (s_Instance != nullptr)
        return;
    s_Instance = QUARN_NEW(PhysXRaycast, kMemPhysics);
    SetPhysXRaycast(s_Instance);
}

void UnregisterPhysXRaycast()
{
    using PhysXRaycastCpp::s_Instance;
    if (s_Instance == nullptr)
        return;
    // Withdrawn before it is deleted, so the published pointer never refers to freed memory.
    // Clearing the static afterwards lets a later register call make a new instance.
    SetPhysXRaycast(nullptr);
    QUARN_DELETE(s_Instance, kMemPhysics);
    s_Instance = nullptr;
}
