// Scene queries over Bullet: the broad phase names the candidate actors (a ray test for rays, a box
// test for sweeps and overlaps), and each query-shape of a candidate is asked on its own at its world
// pose: rays through the kit's geometry ray casts, sweeps through Bullet's convex cast of one object,
// overlaps (and a sweep's start) through Bullet's closest-point pair algorithms. The host's filters and
// the hit callback's block and touch rules are applied here as each shape is met.
#include "StandIns/PhysicsKit/PxQueries.h"
#include "StandIns/PhysicsKit/PxScene.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>

namespace physx
{
namespace KitQueriesCpp
{
btVector3 BulletOf(const PxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

btTransform BulletOf(const PxTransform& t)
{
    // btQuaternion takes x, y, z, w in that order, with the scalar part last.
    return btTransform(btQuaternion(t.q.x, t.q.y, t.q.z, t.q.w), BulletOf(t.p));
}

PxVec3 KitOf(const btVector3& v)
{
    return PxVec3(v.x(), v.y(), v.z());
}

// The query's own geometry as a Bullet convex shape, built on the stack of the caller.
class QueryShape
{
public:
    // Builds a sphere, capsule or box in m_Storage without touching the heap. Other types leave
    // Get() null: the scene's queries then finish without a hit, and the geometry sweep turns to
    // the mesh makers for its target.
    explicit QueryShape(const PxGeometry& geometry)
    {
        switch (geometry.getType())
        {
        case PxGeometryType::eSPHERE:
            m_Shape = new (m_Storage) btSphereShape(static_cast<const PxSphereGeometry&>(geometry).radius);
            break;
        case PxGeometryType::eCAPSULE:
        {
            const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
            m_Shape = new (m_Storage) btCapsuleShapeX(capsule.radius, 2.0f * capsule.halfHeight);
            break;
        }
        case PxGeometryType::eBOX:
        {
            btBoxShape* box = new (m_Storage) btBoxShape(BulletOf(static_cast<const PxBoxGeometry&>(geometry).halfExtents));
            box->setMargin(0.0f);
            m_Shape = box;
            break;
        }
        default:
            break;
        }
    }
    // The shape was placed in member storage, so its destructor is called by hand and no memory is
    // freed. Destruction is virtual, so the base call reaches the real type.
    ~QueryShape()
    {
        if (m_Shape != nullptr)
            m_Shape->~btConvexShape();
    }
    QueryShape(const QueryShape&) = delete;
    QueryShape& operator=(const QueryShape&) = delete;
    btConvexShape* Get() const { return m_Shape; }

private:
    // Room for the largest of the three shapes; a type added to the constructor has to be added
    // here too. Bullet's vectors are aligned to 16 bytes, hence the alignas.
    static constexpr size_t kStorage =
        std::max(sizeof(btSphereShape), std::max(sizeof(btCapsuleShapeX), sizeof(btBoxShape)));
    alignas(16) unsigned char m_Storage[kStorage];
    btConvexShape* m_Shape = nullptr;
};

// A pair of shapes overlaps when the closest-point algorithm finds a point at or below zero distance.
// The deepest point is kept: its depth (negative inside) and the normal on the second shape, which
// points at the first.
class OverlapResult final : public btManifoldResult
{
public:
    OverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}
    // Replaces the base's contact handling and only records the deepest point. For depths 0.02,
    // -0.01, -0.03 and -0.02 in turn, the first is skipped as apart, the second is taken, the
    // third replaces it and the last is skipped. A depth of exactly 0 counts as an overlap.
    void addContactPoint(const btVector3& normalOnSecond, const btVector3&, btScalar depth) override
    {
        if (depth > 0.0f || (m_Overlaps && depth >= m_Depth))
            return;
        m_Overlaps = true;
        m_Depth = depth;
        m_Normal = normalOnSecond;
    }
    bool m_Overlaps = false;
    btScalar m_Depth = 0.0f;
    btVector3 m_Normal{0.0f, 0.0f, 0.0f};
};

// Runs the closest-point pair algorithm of the two wrapped shapes.
OverlapResult PairTest(btCollisionDispatcher& dispatcher, const btDispatcherInfo& info,
                       const btCollisionObjectWrapper& first, const btCollisionObjectWrapper& second)
{
    // The order of the two matters: the recorded normal points at the first shape, and SweepShape
    // passes the cast first so that the normal moves it out.
    OverlapResult result(&first, &second);
    btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&first, &second, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (algorithm == nullptr)
        return result;
    algorithm->processCollision(&first, &second, info, &result);
    // The algorithm sits in memory handed out by the dispatcher, so it is destroyed by hand and
    // the block returned there. Without the return, repeated queries would use up the pool.
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
    return result;
}

// The closest hit of one convex cast (the triangle for a concave shape).
class CastResult final : public btCollisionWorld::ConvexResultCallback
{
public:
    // The shape's own axes, for normals given in them.
    explicit CastResult(const btMatrix3x3& shapeBasis) : m_ShapeBasis(shapeBasis) {}
    // Bullet may report several hits in one cast; a farther one is refused, and the returned
    // fraction is the limit for the next. Fractions run from 0 at the start to 1 at the end of the
    // cast.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        if (result.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_Point = result.m_hitPointLocal;
        // A local normal is turned by the target's basis, so m_Normal is in world axes either way.
        // It isn't normalised here; SweepShape does that.
        m_Normal = normalInWorldSpace ? result.m_hitNormalLocal : m_ShapeBasis * result.m_hitNormalLocal;
        m_Triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        m_Hit = true;
        return result.m_hitFraction;
    }
    const btMatrix3x3& m_ShapeBasis;
    bool m_Hit = false;
    btVector3 m_Point;
    btVector3 m_Normal;
    int m_Triangle = -1;
};

// A start that goes less deep than this into a shape only touches it.
constexpr btScalar kTouchDepth = 1e-5f;

// What a convex cast meets of one target shape. The cast starts at from and travels length along the
// direction (the query's wrapper sits at from). Overlapping at the start: distance 0 against the
// direction, or with mtd the penetration's negative depth and the normal that moves the cast out.
bool SweepShape(const btCollisionObjectWrapper& cast, const PxVec3& unitDir, PxReal length,
                btCollisionObject& targetObject, const btCollisionShape& target, const btTransform& targetPose,
                btCollisionDispatcher& dispatcher, const btDispatcherInfo& info, bool mtd, PxSweepHit& hit)
{
    // The pose is that of this one shape, which differs from the body's when the shape has a local
    // pose.
    const btCollisionObjectWrapper targetWrapper(nullptr, &target, &targetObject, targetPose, -1, -1);
    const OverlapResult overlap = PairTest(dispatcher, info, cast, targetWrapper);
    if (overlap.m_Overlaps)
    {
        const btScalar normalLength = overlap.m_Normal.length();
        // Depths from 0 to -1e-5 count as touching, so even with mtd they give distance 0. With
        // mtd, a depth of -0.02 gives distance -0.02 and the unit normal; without it, distance 0
        // and -unitDir. A zero normal can't be normalised and is treated as a touch too.
        const bool penetrates = mtd && overlap.m_Depth < -kTouchDepth && normalLength > 0.0f;
        hit.distance = penetrates ? overlap.m_Depth : 0.0f;
        hit.normal = penetrates ? KitOf(overlap.m_Normal / normalLength) : -unitDir;
        return true;
    }
    const btConvexShape* castShape = static_cast<const btConvexShape*>(cast.getCollisionShape());
    const btTransform& from = cast.getWorldTransform();
    const btTransform to(from.getRotation(), from.getOrigin() + BulletOf(unitDir) * length);
    CastResult result(targetPose.getBasis());
    btCollisionWorld::objectQuerySingle(castShape, from, to, &targetObject, &target, targetPose, result, 0.0f);
    if (!result.m_Hit)
        return false;
    // The fraction is of the full length: 0.25 of a length of 8 is a distance of 2.
    hit.distance = result.m_closestHitFraction * length;
    hit.position = KitOf(result.m_Point);
    const btScalar normalLength = result.m_Normal.length();
    hit.normal = normalLength > 0.0f ? KitOf(result.m_Normal / normalLength) : -unitDir;
    // Set for whatever shape Bullet gives an index for; both callers clear it again unless the
    // target is a triangle mesh.
    if (result.m_Triangle >= 0)
        hit.faceIndex = static_cast<PxU32>(result.m_Triangle);
    return true;
}

// The filters, the block and the touch buffer of one query, as its shapes are met.
template <class Hit> class Gatherer
{
public:
    Gatherer(PxHitCallback<Hit>& callback, const PxQueryFilterData& filterData, PxQueryFilterCallback* filter,
             PxReal maxDistance)
        : m_Callback(callback), m_FilterData(filterData), m_Filter(filter), m_MaxDistance(maxDistance)
    {
        // The callback is reset here, before the queries check their input, so a refused query
        // doesn't show the block or touches of an earlier one.
        m_Callback.block = Hit();
        m_Callback.hasBlock = false;
        m_Callback.nbTouches = 0;
    }

    bool Stopped() const { return m_Stopped; }
    PxReal MaxDistance() const { return m_MaxDistance; }

    // What the query makes of the shape before it is asked: eNONE skips it.
    PxQueryHitType::Enum Admit(const PxShape& shape, const PxRigidActor& actor, PxHitFlags& hitFlags) const
    {
        // The shape's own flag and the static or dynamic mask are tested before the host's filter,
        // which therefore sees only shapes that pass both. Without a pre-filter, an admitted shape
        // blocks.
        if (!shape.getFlags().isSet(PxShapeFlag::eSCENE_QUERY_SHAPE))
            return PxQueryHitType::eNONE;
        const PxQueryFlags flags = m_FilterData.flags;
        const bool isStatic = actor.getType() == PxActorType::eRIGID_STATIC;
        if (!flags.isSet(isStatic ? PxQueryFlag::eSTATIC : PxQueryFlag::eDYNAMIC))
            return PxQueryHitType::eNONE;
        if (m_Filter == nullptr || !flags.isSet(PxQueryFlag::ePREFILTER))
            return PxQueryHitType::eBLOCK;
        // The filter may change hitFlags, which is why the callers pass a copy made for each
        // shape.
        return m_Filter->preFilter(m_FilterData.data, &shape, &actor, hitFlags);
    }

    // A hit of an admitted shape, with the type its pre-filter gave.
    void Add(const Hit& hit, PxQueryHitType::Enum type, bool hasDistance)
    {
        // The post-filter's answer replaces the pre-filter's. eNO_BLOCK is applied after it, so a
        // block from either filter becomes a touch.
        if (m_Filter != nullptr && m_FilterData.flags.isSet(PxQueryFlag::ePOSTFILTER))
            type = m_Filter->postFilter(m_FilterData.data, hit);
        if (type == PxQueryHitType::eBLOCK && m_FilterData.flags.isSet(PxQueryFlag::eNO_BLOCK))
            type = PxQueryHitType::eTOUCH;
        if (type == PxQueryHitType::eNONE)
            return;
        if (type == PxQueryHitType::eBLOCK)
        {
            // The nearest block wins, and of two equal ones the first stays. Its distance becomes
            // the new limit: after blocks at 5 and then 3, later hits count only up to 3. Sweep
            // distances can be negative with mtd, so the deepest penetration ranks nearest.
            if (!m_Callback.hasBlock || DistanceOf(hit) < DistanceOf(m_Callback.block))
            {
                m_Callback.block = hit;
                m_Callback.hasBlock = true;
                if (hasDistance)
                    m_MaxDistance = DistanceOf(hit);
            }
            // An overlap has no distance to shorten, so its first block is its answer.
            if (!hasDistance || m_FilterData.flags.isSet(PxQueryFlag::eANY_HIT))
                m_Stopped = true;
            return;
        }
        if (m_Callback.maxNbTouches == 0 || m_Callback.touches == nullptr)
            return;
        if (m_Callback.hasBlock && DistanceOf(hit) > DistanceOf(m_Callback.block))
            return;
        m_Callback.touches[m_Callback.nbTouches++] = hit;
        m_Reported = true;
        if (m_Callback.nbTouches < m_Callback.maxNbTouches)
            return;
        // A full buffer is handed over at once: with maxNbTouches 4, the fourth touch triggers the
        // call, and an answer of false stops the query.
        const bool goOn = m_Callback.processTouches(m_Callback.touches, m_Callback.nbTouches);
        m_Callback.nbTouches = 0;
        if (!goOn)
            m_Stopped = true;
    }

    // Hands over the touches left (those nearer than the block) and ends the query.
    bool Finish()
    {
        if (m_Callback.nbTouches > 0)
        {
            // A block found late can lie nearer than touches stored before it, so the buffer is
            // compacted in place: touches at 1, 6 and 4 with a block at 5 become 1 and 4. Batches
            // handed over earlier were checked only against the block known at the time.
            PxU32 kept = 0;
            for (PxU32 i = 0; i < m_Callback.nbTouches; ++i)
                if (!m_Callback.hasBlock || DistanceOf(m_Callback.touches[i]) <= DistanceOf(m_Callback.block))
                    m_Callback.touches[kept++] = m_Callback.touches[i];
            m_Callback.nbTouches = kept;
            if (kept > 0)
                m_Callback.processTouches(m_Callback.touches, kept);
        }
        m_Callback.finalizeQuery();
        // m_Reported covers touches that were already handed over. If the compaction dropped
        // touches, there is a block, so the answer is true either way.
        return m_Callback.hasBlock || m_Reported;
    }

private:
    static PxReal DistanceOf(const PxLocationHit& hit) { return hit.distance; }
    static PxReal DistanceOf(const PxOverlapHit&) { return 0.0f; }

    PxHitCallback<Hit>& m_Callback;
    const PxQueryFilterData& m_FilterData;
    PxQueryFilterCallback* m_Filter;
    PxReal m_MaxDistance;
    bool m_Stopped = false;
    bool m_Reported = false;
};

// The candidate actors of a ray, in the broad phase's order.
template <class Visit> class RayCandidates final : public btBroadphaseRayCallback
{
public:
    RayCandidates(const btVector3& unitDir, btScalar length, Visit& visit) : m_Visit(visit)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            // The broad phase's box test works with inverse directions, so an axis without
            // movement gets a huge number in place of a division by zero. For (0, 0, -1) the
            // inverses are large, large and -1, and only the third sign is set.
            m_rayDirectionInverse[axis] = unitDir[axis] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / unitDir[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0.0f;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        PxRigidActor* actor = static_cast<PxRigidActor*>(object->getUserPointer());
        // An object without an actor is passed over and the search goes on.
        return actor == nullptr || m_Visit(*actor);
    }

private:
    Visit& m_Visit;
};

template <class Visit> class BoxCandidates final : public btBroadphaseAabbCallback
{
public:
    explicit BoxCandidates(Visit& visit) : m_Visit(visit) {}
    bool process(const btBroadphaseProxy* proxy) override
    {
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        PxRigidActor* actor = static_cast<PxRigidActor*>(object->getUserPointer());
        return actor == nullptr || m_Visit(*actor);
    }

private:
    Visit& m_Visit;
};

// Visits each shape of the actor with its world pose; false once the visit says stop. The broad
// phase goes on visiting after a stop, so a stopped query skips the rest.
template <class Visit> bool ForEachShape(const PxRigidActor& actor, Visit& visit, bool stopped)
{
    if (stopped)
        return false;
    PxShape* shapes[32];
    const PxU32 count = actor.getShapes(shapes, 32);
    const PxTransform actorPose = actor.getGlobalPose();
    // The world pose is the actor's pose times the shape's local one, in that order: the local
    // pose is applied first.
    for (PxU32 i = 0; i < count; ++i)
        if (!visit(*shapes[i], actorPose * shapes[i]->getLocalPose()))
            return false;
    return true;
}

// How far a query from the point can reach anything in the world's boxes: an infinite query stays finite.
PxReal ReachWithin(btBroadphaseInterface& broadphase, const PxVec3& from, PxReal distance, PxReal margin)
{
    btVector3 lo;
    btVector3 hi;
    broadphase.getBroadphaseAabb(lo, hi);
    // Half the diagonal reaches any corner from the centre, and the start's distance to the centre
    // is added. For boxes from (0, 0, 0) to (6, 8, 0), a start at (3, 4, 12) and margin 0, the
    // reach is 5 + 12 + 1 = 18: an infinite query is cut to 18, and one of 10 stays 10.
    const btVector3 centre = (lo + hi) * 0.5f;
    const PxReal reach = (hi - lo).length() * 0.5f + (BulletOf(from) - centre).length() + margin + 1.0f;
    // If the world's boxes give no finite reach, the distance stays as it was given.
    return std::isfinite(reach) ? std::min(distance, reach) : distance;
}

btBroadphaseInterface& BroadphaseOf(btDiscreteDynamicsWorld& world)
{
    return *world.getBroadphase();
}
} // namespace KitQueriesCpp

void PxScene::RefreshQueryBounds() const
{
    // Brings the broad phase's boxes up to date once, and not again until the flag is set.
    // Whatever moves an actor has to see to that, or candidates are picked from old boxes.
    if (!m_QueryBoundsStale)
        return;
    m_World->updateAabbs();
    m_QueryBoundsStale = false;
}

bool PxScene::raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxRaycastCallback& hitCall,
                      PxHitFlags hitFlags, const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall,
                      const PxQueryCache*) const
{
    using namespace KitQueriesCpp;
    Gatherer<PxRaycastHit> gatherer(hitCall, filterData, filterCall, distance);
    // Written as a negation so that NaN is refused as well as negative distances. Finish still
    // runs, so the callback gets its finalizeQuery.
    if (!(distance >= 0.0f))
        return gatherer.Finish();
    RefreshQueryBounds();
    auto visitShape = [&](PxShape& shape, const PxTransform& pose) {
        PxRigidActor& actor = *shape.getActor();
        PxHitFlags flags = hitFlags;
        const PxQueryHitType::Enum type = gatherer.Admit(shape, actor, flags);
        if (type == PxQueryHitType::eNONE)
            return true;
        const PxGeometryHolder geometry = shape.getGeometry();
        PxRaycastHit hit;
        // The limit shrinks with each nearer block, so shapes wholly behind it give no hit. One
        // hit is asked for per shape.
        if (PxGeometryQuery::raycast(origin, unitDir, geometry.any(), pose, gatherer.MaxDistance(), flags, 1, &hit) ==
            0)
            return true;
        hit.shape = &shape;
        hit.actor = &actor;
        gatherer.Add(hit, type, true);
        return !gatherer.Stopped();
    };
    auto visitActor = [&](PxRigidActor& actor) { return ForEachShape(actor, visitShape, gatherer.Stopped()); };
    btBroadphaseInterface& broadphase = BroadphaseOf(*m_World);
    // The cut length serves only the broad phase; the shapes are tested against the gatherer's
    // limit, which starts at the full distance.
    const PxReal length = ReachWithin(broadphase, origin, distance, 0.0f);
    const btVector3 from = BulletOf(origin);
    const btVector3 direction = BulletOf(unitDir);
    RayCandidates<decltype(visitActor)> candidates(direction, length, visitActor);
    broadphase.rayTest(from, from + direction * length, candidates);
    return gatherer.Finish();
}

bool PxScene::sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, PxReal distance,
                    PxSweepCallback& hitCall, PxHitFlags hitFlags, const PxQueryFilterData& filterData,
                    PxQueryFilterCallback* filterCall, const PxQueryCache*, PxReal) const
{
    using namespace KitQueriesCpp;
    Gatherer<PxSweepHit> gatherer(hitCall, filterData, filterCall, distance);
    const QueryShape cast(geometry);
    if (cast.Get() == nullptr || !(distance >= 0.0f))
        return gatherer.Finish();
    RefreshQueryBounds();
    btBroadphaseInterface& broadphase = BroadphaseOf(*m_World);
    const PxBounds3 start = PxGeometryQuery::getWorldBounds(geometry, pose, 1.0f);
    // The diagonal of the query's box becomes the margin, because the shape extends beyond its
    // position and its reach must be allowed for on top of the point's.
    const PxReal size = (start.maximum - start.minimum).magnitudeSquared();
    const PxReal length = ReachWithin(broadphase, pose.p, distance, std::sqrt(size));
    const PxVec3 travel = unitDir * length;
    const btTransform from = BulletOf(pose);
    // This object exists only for the query and isn't added to the world. cast, from and
    // queryObject must outlive the wrapper, which refers to them.
    btCollisionObject queryObject;
    queryObject.setCollisionShape(cast.Get());
    queryObject.setWorldTransform(from);
    const btCollisionObjectWrapper queryWrapper(nullptr, cast.Get(), &queryObject, from, -1, -1);

    auto visitShape = [&](PxShape& shape, const PxTransform& shapePose) {
        PxRigidActor& actor = *shape.getActor();
        PxHitFlags flags = hitFlags;
        const PxQueryHitType::Enum type = gatherer.Admit(shape, actor, flags);
        if (type == PxQueryHitType::eNONE)
            return true;
        PxSweepHit hit;
        hit.shape = &shape;
        hit.actor = &actor;
        hit.flags = flags & PxHitFlags(static_cast<PxU16>(PxHitFlag::eDEFAULT));
        // Each shape is swept over the full length, and a hit past the nearest block is dropped
        // afterwards by the distance test.
        if (!SweepShape(queryWrapper, unitDir, length, *actor.getBulletBody(), *shape.getBulletShape(),
                        BulletOf(shapePose), *m_Dispatcher, m_World->getDispatchInfo(),
                        flags.isSet(PxHitFlag::eMTD), hit) ||
            hit.distance > gatherer.MaxDistance())
            return true;
        // Bullet can give an index for other shapes too, height fields among them; only triangle
        // meshes keep theirs.
        if (shape.getGeometryType() != PxGeometryType::eTRIANGLEMESH)
            hit.faceIndex = 0xFFFFFFFFu;
        gatherer.Add(hit, type, true);
        return !gatherer.Stopped();
    };
    auto visitActor = [&](PxRigidActor& actor) { return ForEachShape(actor, visitShape, gatherer.Stopped()); };
    // The boxes at the start and the end are merged into one that covers the whole path. A
    // diagonal sweep thus also picks up actors beside the path, which the test of each shape sorts
    // out.
    const PxBounds3 end = PxBounds3(start.minimum + travel, start.maximum + travel);
    const PxVec3 lo(std::min(start.minimum.x, end.minimum.x), std::min(start.minimum.y, end.minimum.y),
                    std::min(start.minimum.z, end.minimum.z));
    const PxVec3 hi(std::max(start.maximum.x, end.maximum.x), std::max(start.maximum.y, end.maximum.y),
                    std::max(start.maximum.z, end.maximum.z));
    BoxCandidates<decltype(visitActor)> candidates(visitActor);
    broadphase.aabbTest(BulletOf(lo), BulletOf(hi), candidates);
    return gatherer.Finish();
}

bool PxScene::overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                      const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    using namespace KitQueriesCpp;
    Gatherer<PxOverlapHit> gatherer(hitCall, filterData, filterCall, 0.0f);
    const QueryShape query(geometry);
    // Meshes and height fields can't be the query's own shape, so such a query ends here with no
    // hit.
    if (query.Get() == nullptr)
        return gatherer.Finish();
    RefreshQueryBounds();
    const btTransform transform = BulletOf(pose);
    btCollisionObject queryObject;
    queryObject.setCollisionShape(query.Get());
    queryObject.setWorldTransform(transform);
    const btCollisionObjectWrapper queryWrapper(nullptr, query.Get(), &queryObject, transform, -1, -1);
    auto visitShape = [&](PxShape& shape, const PxTransform& shapePose) {
        PxRigidActor& actor = *shape.getActor();
        PxHitFlags flags;
        const PxQueryHitType::Enum type = gatherer.Admit(shape, actor, flags);
        if (type == PxQueryHitType::eNONE)
            return true;
        const btCollisionObjectWrapper shapeWrapper(nullptr, shape.getBulletShape(), actor.getBulletBody(),
                                                    BulletOf(shapePose), -1, -1);
        if (!PairTest(*m_Dispatcher, m_World->getDispatchInfo(), queryWrapper, shapeWrapper).m_Overlaps)
            return true;
        PxOverlapHit hit;
        hit.shape = &shape;
        hit.actor = &actor;
        gatherer.Add(hit, type, false);
        return !gatherer.Stopped();
    };
    auto visitActor = [&](PxRigidActor& actor) { return ForEachShape(actor, visitShape, gatherer.Stopped()); };
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(geometry, pose, 1.0f);
    BoxCandidates<decltype(visitActor)> candidates(visitActor);
    BroadphaseOf(*m_World).aabbTest(BulletOf(bounds.minimum), BulletOf(bounds.maximum), candidates);
    return gatherer.Finish();
}
bool PxGeometryQuery::sweep(const PxVec3& unitDir, PxReal maxDist, const PxGeometry& geom0, const PxTransform& pose0,
                            const PxGeometry& geom1, const PxTransform& pose1, PxSweepHit& sweepHit,
                            PxHitFlags hitFlags, PxReal)
{
    using namespace KitQueriesCpp;
    // No scene is needed, but the physics object is: its query dispatcher runs the pair test at
    // the start of the sweep.
    PxPhysics* physics = PxGetPhysics();
    const QueryShape cast(geom0);
    if (physics == nullptr || cast.Get() == nullptr || !(maxDist >= 0.0f))
        return false;
    // The target: a primitive made here, or the mesh's Bullet shape made for the call.
    const QueryShape primitive(geom1);
    // Holds a shape only when one was made for this call, so the delete below leaves a primitive
    // target alone; deleting null does nothing.
    btCollisionShape* mesh = nullptr;
    if (primitive.Get() == nullptr)
        mesh = geom1.getType() == PxGeometryType::eHEIGHTFIELD
                   ? PxMakeBulletHeightFieldShape(static_cast<const PxHeightFieldGeometry&>(geom1))
                   : PxMakeBulletMeshShape(geom1);
    const btCollisionShape* target = primitive.Get() != nullptr ? primitive.Get() : mesh;
    if (target == nullptr)
        return false;
    const btTransform from = BulletOf(pose0);
    btCollisionObject castObject;
    castObject.setCollisionShape(cast.Get());
    castObject.setWorldTransform(from);
    const btCollisionObjectWrapper castWrapper(nullptr, cast.Get(), &castObject, from, -1, -1);
    btCollisionObject targetObject;
    const btTransform targetPose = BulletOf(pose1);
    targetObject.setCollisionShape(const_cast<btCollisionShape*>(target));
    targetObject.setWorldTransform(targetPose);
    PxSweepHit hit;
    hit.flags = hitFlags & PxHitFlags(static_cast<PxU16>(PxHitFlag::eDEFAULT));
    const btDispatcherInfo info;
    const bool found = SweepShape(castWrapper, unitDir, maxDist, targetObject, *target, targetPose,
                                  physics->getQueryDispatcher(), info, hitFlags.isSet(PxHitFlag::eMTD), hit) &&
                       hit.distance <= maxDist;
    if (geom1.getType() != PxGeometryType::eTRIANGLEMESH)
        hit.faceIndex = 0xFFFFFFFFu;
    delete mesh;
    // The hit is built in a local and copied out only on success, so a miss leaves sweepHit
    // unchanged. Its shape and actor aren't filled in here, as there is no scene.
    if (found)
        sweepHit = hit;
    return found;
}
} // namespace physx
