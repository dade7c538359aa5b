#include "Modules/Physics2D/PhysicsQuery2D.h"

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/SegmentCheck.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace PhysicsQuery2DCpp
{
constexpr float kFloatMax = 3.4028235e38f;
constexpr float kDegreesPerRadian = 57.29578f;
// Past this many hits a map finds a collider's earlier hit.
constexpr size_t kLinearSearchHits = 8;
// Up to this many results are put in order in place: std::stable_sort takes a buffer from the allocator
// at every call with a result, where a query's results are a few.
constexpr size_t kInPlaceSortLimit = 16;

// A stable sort of the results by before, in place for a query's few.
template <class Element, class Before> void StableSortResults(dynamic_array<Element>& results, Before before)
{
    if (results.size() > kInPlaceSortLimit)
    {
        std::stable_sort(results.begin(), results.end(), before);
        return;
    }
    for (size_t i = 1; i < results.size(); ++i)
    {
        if (!before(results[i], results[i - 1]))
            continue;
        Element moved = results[i];
        size_t at = i;
        for (; at > 0 && before(moved, results[at - 1]); --at)
            results[at] = results[at - 1];
        results[at] = moved;
    }
}

bool Finite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Collider2D* ColliderOf(const b2Fixture& fixture)
{
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture&>(fixture).GetUserData().pointer);
}

float DepthOf(const Collider2D& collider)
{
    Transform* transform =
        collider.GetGameObjectPtr() != nullptr ? collider.GetGameObject().QueryTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition().z : 0.0f;
}

bool HitsTriggers(const ContactFilter& filter)
{
    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    return filter.m_UseTriggers && settings != nullptr && settings->GetQueriesHitTriggers();
}

// The filter's layer and depth tests.
bool PassesLayerAndDepth(const ContactFilter& filter, const Collider2D& collider)
{
    if (filter.m_UseLayerMask)
    {
        const uint32_t layer = collider.GetGameObjectPtr() != nullptr ? collider.GetGameObject().GetLayer() : 0;
        if ((static_cast<uint32_t>(filter.m_LayerMask) & (1u << (layer % 32))) == 0)
            return false;
    }
    if (filter.m_UseDepth)
    {
        const float z = DepthOf(collider);
        const bool inside = filter.m_MinDepth <= z && z <= filter.m_MaxDepth;
        if (inside == filter.m_UseOutsideDepth)
            return false;
    }
    return true;
}

bool PassesNormalAngle(const ContactFilter& filter, const b2Vec2& normal)
{
    if (!filter.m_UseNormalAngle)
        return true;
    const float limit = ContactFilter::kAngleLimit;
    float angle = std::atan2(normal.y, normal.x) * kDegreesPerRadian;
    angle -= limit * std::floor(angle / limit);
    const float lo = std::clamp(filter.m_MinNormalAngle, 0.0f, limit);
    const float hi = std::clamp(filter.m_MaxNormalAngle, 0.0f, limit);
    const bool inside = lo <= angle && angle <= hi;
    return inside != filter.m_UseOutsideNormalAngle;
}

// True when the collider of a fixture Box2D reported has that fixture alone and it has one child: every
// shape but a chain has one. The reported fixture's shape was just tested, so its type is a read from the
// cache where the collider's own fixture list and a virtual call would not be; a two-point chain answers
// false, which only costs the search for an earlier hit.
bool HasOneChild(const Collider2D& collider, const b2Fixture& reported)
{
    return collider.GetFixtures().size() == 1 && reported.GetType() != b2Shape::e_chain;
}

PhysicsScene2D* QueryableScene(int32_t handle)
{
    PhysicsManager2D* manager = GetPhysicsManager2D();
    if (manager == nullptr)
        return nullptr;
    manager->AutoSyncTransforms();
    PhysicsScene2D* scene = manager->GetPhysicsSceneFromHandle(handle);
    return scene != nullptr && scene->GetWorld() != nullptr && !scene->IsWorldEmpty() ? scene : nullptr;
}

// The world's box query with the filter of the point and shape overlaps: triggers, the ignored
// collider and body, layers and depth, one entry per collider. A concrete query gives its box and
// the exact test of one shape.
class Overlap2DQueryBase : public b2QueryCallback
{
public:
    bool ReportFixture(b2Fixture* fixture) final
    {
        Collider2D* collider = ColliderOf(*fixture);
        if (collider == nullptr || (fixture->IsSensor() && !m_HitTriggers) || collider == m_Ignored ||
            fixture->GetBody() == m_IgnoredBody || !PassesLayerAndDepth(m_Filter, *collider))
            return true;
        if (!m_Results.empty() && !HasOneChild(*collider, *fixture) &&
            std::find(m_Results.begin(), m_Results.end(), collider) != m_Results.end())
            return true;
        if (TestShape(*fixture))
            m_Results.push_back(collider);
        return true;
    }

    // The colliders the query finds, by depth ascending (equal depths in the world's order).
    size_t Run(b2World& world)
    {
        world.QueryAABB(this, ComputeBox());
        StableSortResults(m_Results, [](const Collider2D* a, const Collider2D* b) { return DepthOf(*a) < DepthOf(*b); });
        return m_Results.size();
    }

protected:
    Overlap2DQueryBase(const ContactFilter& filter, const Collider2D* ignored, const b2Body* ignoredBody,
                       dynamic_array<Collider2D*>& results)
        : m_Filter(filter), m_Ignored(ignored), m_IgnoredBody(ignoredBody), m_HitTriggers(HitsTriggers(filter)),
          m_Results(results)
    {
    }

    virtual b2AABB ComputeBox() const = 0;
    virtual bool TestShape(const b2Fixture& fixture) const = 0;

private:
    const ContactFilter& m_Filter;
    const Collider2D* m_Ignored;
    const b2Body* m_IgnoredBody;
    bool m_HitTriggers;
    dynamic_array<Collider2D*>& m_Results;
};

class OverlapPointQuery2D final : public Overlap2DQueryBase
{
public:
    OverlapPointQuery2D(const ContactFilter& filter, const Collider2D* ignored, const b2Body* ignoredBody,
                        const Vector2f& point, dynamic_array<Collider2D*>& results)
        : Overlap2DQueryBase(filter, ignored, ignoredBody, results), m_Point(point.x, point.y)
    {
    }

private:
    b2AABB ComputeBox() const override
    {
        b2AABB box;
        box.lowerBound = box.upperBound = m_Point;
        return box;
    }
    bool TestShape(const b2Fixture& fixture) const override { return fixture.TestPoint(m_Point); }

    b2Vec2 m_Point;
};

class Raycast2DQuery final : public b2RayCastCallback
{
public:
    // colliders, when given, receives each result's collider beside it; measuredFrom, when given, is the
    // point each hit's distance is measured from (none is set for a hit at it), else distances stay 0 for
    // those who measure their own (the 3D ray's intersection).
    Raycast2DQuery(const ContactFilter& filter, dynamic_array<RaycastHit2D>& results,
                   dynamic_array<Collider2D*>* colliders, const Vector2f* measuredFrom)
        : m_Filter(filter), m_HitTriggers(HitsTriggers(filter)), m_AfterStartHits(!results.empty()),
          m_Measured(measuredFrom != nullptr),
          m_From(measuredFrom != nullptr ? b2Vec2(measuredFrom->x, measuredFrom->y) : b2Vec2(0.0f, 0.0f)),
          m_Results(results), m_Colliders(colliders)
    {
    }

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = ColliderOf(*fixture);
        if (collider == nullptr || (fixture->IsSensor() && !m_HitTriggers))
            return -1.0f;
        if (!PassesLayerAndDepth(m_Filter, *collider) || !PassesNormalAngle(m_Filter, normal))
            return -1.0f;
        // Box2D reports each child of each fixture once: a collider of one single-child fixture is
        // reported once, and needs no search for an earlier hit unless the start point found it. Its hit
        // is written in its place, as a copy staged on the stack is read back wider than it was stored.
        if (!m_AfterStartHits && HasOneChild(*collider, *fixture))
        {
            Fill(*m_Results.push_back_uninitialized(), *collider, point, normal, fraction);
            if (m_Colliders != nullptr)
                m_Colliders->push_back(collider);
            return 1.0f;
        }
        RaycastHit2D hit;
        Fill(hit, *collider, point, normal, fraction);
        Record(hit, *collider);
        return 1.0f;
    }

    void Fill(RaycastHit2D& hit, const Collider2D& collider, const b2Vec2& point, const b2Vec2& normal,
              float fraction) const
    {
        hit.centroid = hit.point = Vector2f(point.x, point.y);
        hit.normal = Vector2f(normal.x, normal.y);
        hit.distance = m_Measured && fraction > 0.0f ? (point - m_From).Length() : 0.0f;
        hit.fraction = fraction;
        hit.collider = collider.GetInstanceID();
    }

    void Append(const RaycastHit2D& hit, Collider2D& collider)
    {
        m_Results.push_back(hit);
        if (m_Colliders != nullptr)
            m_Colliders->push_back(&collider);
    }

    // A collider's nearer hit replaces its earlier one.
    void Record(const RaycastHit2D& hit, Collider2D& collider)
    {
        size_t index = m_Results.size();
        if (m_Results.size() <= kLinearSearchHits)
        {
            for (size_t i = 0; i < m_Results.size(); ++i)
                if (m_Results[i].collider == hit.collider)
                    index = i;
        }
        else
        {
            if (m_Index.empty())
                for (size_t i = 0; i < m_Results.size(); ++i)
                    m_Index.emplace(m_Results[i].collider, i);
            const auto found = m_Index.find(hit.collider);
            if (found != m_Index.end())
                index = found->second;
        }
        if (index < m_Results.size())
        {
            if (hit.fraction < m_Results[index].fraction)
                m_Results[index] = hit;
            return;
        }
        if (!m_Index.empty())
            m_Index.emplace(hit.collider, m_Results.size());
        Append(hit, collider);
    }

private:
    const ContactFilter& m_Filter;
    bool m_HitTriggers;
    bool m_AfterStartHits; // hits of the start-point phase may meet their collider again
    bool m_Measured;
    b2Vec2 m_From;
    dynamic_array<RaycastHit2D>& m_Results;
    dynamic_array<Collider2D*>* m_Colliders;
    std::unordered_map<int32_t, size_t> m_Index;
};

// What a ray query collects beside its hits.
struct RayCollection
{
    bool forceStartPoint = false; // the start-point phase whatever the settings say
    bool measureDistances = false; // each hit's distance from the start (else 0)
    dynamic_array<Collider2D*>* colliders = nullptr; // when given, each hit's collider beside it
};

// The ray query's hits from start to end in the order found (the start point's first), the start-point
// phase forced or as the settings say.
void CollectRayHits(PhysicsScene2D& scene, const Vector2f& start, const Vector2f& end, const ContactFilter& filter,
                    const RayCollection& collection, dynamic_array<RaycastHit2D>& results)
{
    const Vector2f ray = end - start;
    const float squaredLength = ray.x * ray.x + ray.y * ray.y;
    const bool castable = squaredLength > PhysicsQuery2D::kMinimumRaySquaredLength;
    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    dynamic_array<Collider2D*>* const colliders = collection.colliders;
    if (collection.forceStartPoint || (settings != nullptr && settings->GetQueriesStartInColliders()))
    {
        dynamic_array<Collider2D*> inside(kMemTempAlloc);
        PhysicsQuery2D::FindCollidersAtPoint(scene, start, filter, nullptr, inside);
        const float length = castable ? std::sqrt(squaredLength) : 0.0f;
        const Vector2f against = castable ? Vector2f(-ray.x / length, -ray.y / length) : Vector2f(0.0f, 0.0f);
        for (Collider2D* collider : inside)
        {
            results.push_back(RaycastHit2D{start, start, against, 0.0f, 0.0f, collider->GetInstanceID()});
            if (colliders != nullptr)
                colliders->push_back(collider);
        }
    }
    // Box2D asserts on a ray whose squared length it computes as zero.
    if (!castable || !Geometry::IsSegmentCastable(start, end))
        return;
    // The query records into the same results: a collider hit at the start keeps that hit.
    Raycast2DQuery query(filter, results, colliders, collection.measureDistances ? &start : nullptr);
    scene.GetWorld()->RayCast(&query, b2Vec2(start.x, start.y), b2Vec2(end.x, end.y));
}

// The place of a hit among the sort keys' low bits.
constexpr uint64_t kHitPlaceMask = 0xffffffffu;

// A float's bits as an unsigned key in the floats' order, -0 as +0 (they compare equal).
uint32_t OrderedBits(float value)
{
    uint32_t bits;
    const float unsignedZero = value + 0.0f;
    std::memcpy(&bits, &unsignedZero, sizeof(bits));
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Up to this many hits, their sort keys live on the stack.
constexpr size_t kStackSortKeys = 64;

// The hits by fraction, equal fractions in the order found: one sort of flat keys (the fraction's
// ordered bits above the hit's place, so equal fractions keep their places' order), then each hit moved
// once along the order's cycles, where a stable sort of the hits themselves merges 36-byte records
// through a buffer taken from the allocator at each call.
void SortHitsByFraction(dynamic_array<RaycastHit2D>& hits)
{
    const size_t count = hits.size();
    if (count < 2)
        return;
    uint64_t onStack[kStackSortKeys];
    dynamic_array<uint64_t> onHeap(kMemTempAlloc);
    uint64_t* keys = onStack;
    if (count > kStackSortKeys)
    {
        onHeap.resize_uninitialized(count);
        keys = onHeap.data();
    }
    bool ordered = true;
    for (size_t i = 0; i < count; ++i)
    {
        keys[i] = static_cast<uint64_t>(OrderedBits(hits[i].fraction)) << 32 | i;
        ordered = ordered && (i == 0 || keys[i - 1] < keys[i]);
    }
    if (ordered)
        return;
    std::sort(keys, keys + count);
    // keys[i]'s place is the hit that goes to i; a place that holds its own hit is marked by its own index.
    for (size_t i = 0; i < count; ++i)
    {
        size_t from = static_cast<size_t>(keys[i] & kHitPlaceMask);
        if (from == i)
            continue;
        const RaycastHit2D held = hits[i];
        size_t at = i;
        while (from != i)
        {
            hits[at] = hits[from];
            keys[at] = at;
            at = from;
            from = static_cast<size_t>(keys[at] & kHitPlaceMask);
        }
        hits[at] = held;
        keys[at] = at;
    }
}

// The ray query's hits, nearest first (equal fractions in the order found), each with its distance from
// the start (none for a hit at the start).
void RunRayQuery(PhysicsScene2D& scene, const Vector2f& start, const Vector2f& end, const ContactFilter& filter,
                 dynamic_array<RaycastHit2D>& results)
{
    RayCollection collection;
    collection.measureDistances = true;
    CollectRayHits(scene, start, end, filter, collection, results);
    SortHitsByFraction(results);
}

// Below this many hits wanted, GetRayIntersection picks them one by one rather than sorting.
constexpr size_t kPickedHitsLimit = 4;
// A ray through a field of colliders crosses a few dozen: room for them on the stack spares each cast
// the arrays' allocations (a longer list moves to the heap).
constexpr size_t kCrossingsInPlace = 64;

// GetRayIntersection's hits, stopping once `limit` are found.
size_t IntersectRay(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float distance,
                    int32_t layerMask, size_t limit, dynamic_array<RaycastHit2D>& hits)
{
    hits.clear();
    const bool finite = std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z) &&
                        std::isfinite(direction.x) && std::isfinite(direction.y) && std::isfinite(direction.z);
    if (!finite || std::isnan(distance) || limit == 0)
        return 0;
    PhysicsScene2D* scene = QueryableScene(sceneHandle);
    if (scene == nullptr)
        return 0;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (!(length > 0.0f))
        return 0;
    const Vector3f unit(direction.x / length, direction.y / length, direction.z / length);
    const bool infinite = distance == INFINITY;
    const float cast = infinite ? PhysicsQuery2D::kInfiniteDistance : distance;
    const Vector3f end(origin.x + unit.x * cast, origin.y + unit.y * cast, origin.z + unit.z * cast);
    if (!std::isfinite(end.x) || !std::isfinite(end.y) || !(std::fabs(origin.z - end.z) > 0.000001f))
        return 0;
    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    ContactFilter filter;
    filter.m_UseTriggers = settings != nullptr && settings->GetQueriesHitTriggers();
    filter.m_UseLayerMask = true;
    filter.m_LayerMask = layerMask;
    filter.m_UseDepth = true;
    filter.m_MinDepth = origin.z;
    filter.m_MaxDepth = end.z;
    filter.Normalize();
    // The depth range is tested below, where each crossed collider's depth is read once for the test
    // and the order alike; the query itself filters by everything else.
    ContactFilter withoutDepth = filter;
    withoutDepth.m_UseDepth = false;
    RaycastHit2D crossedInPlace[kCrossingsInPlace];
    dynamic_array<RaycastHit2D> crossed(kMemTempAlloc);
    crossed.wrap_external(crossedInPlace, crossedInPlace + kCrossingsInPlace);
    crossed.clear();
    // Each crossing's collider as the query met it, so that none is looked up again by its id.
    Collider2D* collidersInPlace[kCrossingsInPlace];
    dynamic_array<Collider2D*> crossedColliders(kMemTempAlloc);
    crossedColliders.wrap_external(collidersInPlace, collidersInPlace + kCrossingsInPlace);
    crossedColliders.clear();
    RayCollection collection;
    collection.forceStartPoint = true;
    collection.colliders = &crossedColliders;
    CollectRayHits(*scene, Vector2f(origin.x, origin.y), Vector2f(end.x, end.y), withoutDepth, collection, crossed);
    // The order's keys beside the hit's place, so that ordering moves no hit.
    struct Crossing
    {
        Collider2D* collider;
        float depth;
        float fraction;
        size_t hit;
    };
    Crossing orderedInPlace[kCrossingsInPlace];
    dynamic_array<Crossing> ordered(kMemTempAlloc);
    ordered.wrap_external(orderedInPlace, orderedInPlace + kCrossingsInPlace);
    ordered.clear();
    ordered.reserve(crossed.size());
    // The depths kept from earlier casts, unless a collider's transform moved since (a queryable scene
    // has its manager).
    PhysicsManager2D& manager = *GetPhysicsManager2D();
    const uint64_t depthEpoch = manager.GetColliderDepthEpoch();
    const int32_t depthSystem = manager.GetColliderDepthSystem();
    for (size_t i = 0; i < crossed.size(); ++i)
    {
        Collider2D* collider = crossedColliders[i];
        const float depth = collider->GetKeptDepth(depthEpoch, depthSystem);
        if (filter.m_MinDepth <= depth && depth <= filter.m_MaxDepth)
            ordered.push_back(Crossing{collider, depth, crossed[i].fraction, i});
    }
    // One order, by depth along the ray, then by fraction, then as found: the order of a sort by fraction
    // followed by a stable sort by depth.
    const bool towardsPositive = end.z > origin.z;
    auto before = [towardsPositive](const Crossing& a, const Crossing& b)
    {
        if (a.depth != b.depth)
            return towardsPositive ? a.depth < b.depth : a.depth > b.depth;
        return a.fraction < b.fraction;
    };
    // A few hits wanted (the mouse wants one): each next one is picked from the rest, which keep their
    // order, instead of sorting every crossing.
    const bool picked = limit < kPickedHitsLimit;
    if (!picked)
        std::stable_sort(ordered.begin(), ordered.end(), before);
    const Vector3f normal(0.0f, 0.0f, towardsPositive ? 1.0f : -1.0f);
    for (size_t next = 0; next < ordered.size(); ++next)
    {
        if (picked)
        {
            // The leading crossing is kept as a value: reading it back through its index would make
            // each comparison wait on the last one's choice.
            size_t best = next;
            Crossing bestCrossing = ordered[next];
            for (size_t i = next + 1; i < ordered.size(); ++i)
                if (before(ordered[i], bestCrossing))
                {
                    best = i;
                    bestCrossing = ordered[i];
                }
            std::rotate(ordered.begin() + next, ordered.begin() + best, ordered.begin() + best + 1);
        }
        const Crossing& crossing = ordered[next];
        float t = 0.0f;
        if (!Geometry::IntersectRayPlane(Geometry::Ray{origin, unit},
                                         Geometry::Plane(normal.x, normal.y, normal.z, -normal.z * crossing.depth), t))
            continue;
        const Vector2f at(origin.x + unit.x * t, origin.y + unit.y * t);
        if (!crossing.collider->OverlapPoint(at))
            continue;
        RaycastHit2D hit = crossed[crossing.hit];
        hit.point = at;
        hit.distance = t;
        hit.fraction = infinite ? t : t / distance;
        hits.push_back(hit);
        if (hits.size() == limit)
            break;
    }
    return hits.size();
}

// The ray's hits as the script-facing forms set it up; false when the ray is not queried.
bool CastRay(int32_t handle, const Vector2f& origin, const Vector2f& direction, float distance,
             const ContactFilter& given, dynamic_array<RaycastHit2D>& results)
{
    results.clear();
    if (!Finite(origin) || !Finite(direction) || std::isnan(distance))
        return false;
    PhysicsScene2D* scene = QueryableScene(handle);
    if (scene == nullptr)
        return false;
    ContactFilter filter = given;
    filter.Normalize();
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    const Vector2f unit = length > 0.0f ? Vector2f(direction.x / length, direction.y / length) : Vector2f(0, 0);
    const bool infinite = distance == INFINITY;
    const float cast = infinite ? PhysicsQuery2D::kInfiniteDistance : distance;
    Vector2f end = origin + unit * cast;
    const Vector2f span = end - origin;
    if (!std::isfinite(std::sqrt(span.x * span.x + span.y * span.y)))
        end = origin + unit * PhysicsQuery2D::kInfiniteDistance;
    if (!Finite(end))
        return false;
    RunRayQuery(*scene, origin, end, filter, results);
    if (infinite)
        for (RaycastHit2D& hit : results)
            hit.fraction *= PhysicsQuery2D::kInfiniteDistance;
    return true;
}
} // namespace PhysicsQuery2DCpp

void ContactFilter::Normalize()
{
    using PhysicsQuery2DCpp::kFloatMax;
    if (std::isinf(m_MinDepth))
        m_MinDepth = m_MinDepth < 0.0f ? -kFloatMax : kFloatMax;
    if (std::isinf(m_MaxDepth))
        m_MaxDepth = m_MaxDepth < 0.0f ? -kFloatMax : kFloatMax;
    if (m_MinDepth > m_MaxDepth)
        std::swap(m_MinDepth, m_MaxDepth);
    m_MinNormalAngle =
        !std::isfinite(m_MinNormalAngle) || m_MinNormalAngle < 0.0f ? 0.0f : std::min(kAngleLimit, m_MinNormalAngle);
    m_MaxNormalAngle = !std::isfinite(m_MaxNormalAngle) ? kAngleLimit
                       : m_MaxNormalAngle < 0.0f       ? 0.0f
                                                       : std::min(kAngleLimit, m_MaxNormalAngle);
    if (m_MinNormalAngle > m_MaxNormalAngle)
        std::swap(m_MinNormalAngle, m_MaxNormalAngle);
}

namespace PhysicsQuery2D
{
size_t GetRayIntersection(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float distance,
                          int32_t layerMask, dynamic_array<RaycastHit2D>& hits)
{
    return PhysicsQuery2DCpp::IntersectRay(sceneHandle, origin, direction, distance, layerMask, SIZE_MAX, hits);
}

size_t GetRayIntersectionArray(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float distance,
                               int32_t layerMask, RaycastHit2D* hits, size_t capacity)
{
    // The first `capacity` hits in order are the whole answer, so the walk stops there, and they are
    // written in the caller's array, which they never outgrow.
    dynamic_array<RaycastHit2D> found(kMemTempAlloc);
    found.wrap_external(hits, hits + capacity);
    found.clear();
    return PhysicsQuery2DCpp::IntersectRay(sceneHandle, origin, direction, distance, layerMask, capacity, found);
}

bool TestRayIntersection(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float distance,
                         int32_t layerMask)
{
    RaycastHit2D hit{};
    return GetRayIntersectionArray(sceneHandle, origin, direction, distance, layerMask, &hit, 1) > 0;
}

bool Raycast(int32_t sceneHandle, const Vector2f& origin, const Vector2f& direction, float distance,
             const ContactFilter& filter, RaycastHit2D& hit)
{
    hit = RaycastHit2D{};
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    PhysicsQuery2DCpp::CastRay(sceneHandle, origin, direction, distance, filter, hits);
    if (hits.empty())
        return false;
    hit = hits[0];
    return true;
}

size_t RaycastArray(int32_t sceneHandle, const Vector2f& origin, const Vector2f& direction, float distance,
                    const ContactFilter& filter, RaycastHit2D* hits, size_t capacity)
{
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    PhysicsQuery2DCpp::CastRay(sceneHandle, origin, direction, distance, filter, all);
    const size_t count = std::min(capacity, all.size());
    std::copy(all.begin(), all.begin() + count, hits);
    return count;
}

size_t RaycastList(int32_t sceneHandle, const Vector2f& origin, const Vector2f& direction, float distance,
                   const ContactFilter& filter, dynamic_array<RaycastHit2D>& hits)
{
    PhysicsQuery2DCpp::CastRay(sceneHandle, origin, direction, distance, filter, hits);
    return hits.size();
}

size_t FindCollidersAtPoint(PhysicsScene2D& scene, const Vector2f& point, const ContactFilter& filter,
                            const Collider2D* ignored, dynamic_array<Collider2D*>& colliders, const b2Body* ignoredBody)
{
    using namespace PhysicsQuery2DCpp;
    colliders.clear();
    if (!Finite(point) || scene.GetWorld() == nullptr || scene.IsWorldEmpty())
        return 0;
    OverlapPointQuery2D query(filter, ignored, ignoredBody, point, colliders);
    return query.Run(*scene.GetWorld());
}
} // namespace PhysicsQuery2D
