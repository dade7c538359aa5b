#include "Modules/Physics2D/ParticleCollisions2D.h"

#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact_manager.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_time_of_impact.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ParticleCollisions2DCpp
{
using namespace ParticleCollisions2D;
constexpr int kLanes = 4;
// What the query box and the lanes' boxes grow by beyond the largest radius.
constexpr float kBoxMargin = 0.00001f;
// Up to this many candidates every block tests them all; beyond it each block queries the broad phase.
constexpr size_t kCandidatesScannedWhole = 16;
// Separations below this push the particle out of the shape.
constexpr float kPenetrationLimit = 1.1920929e-6f;
// The penetration the push leaves, as the solver's position correction leaves it.
constexpr float kContactSlop = 0.005f;
constexpr float kPi = 3.14159265f;
constexpr float kFloatMax = std::numeric_limits<float>::max();

// A shape child the query found.
struct Candidate
{
    b2AABB box;
    const b2Fixture* fixture;
    int32 child;
    Collider2D* collider;
};

// The candidates each lane of the current block is swept against: those whose boxes meet its box.
struct LaneCandidates
{
    explicit LaneCandidates(size_t capacity)
    {
        for (dynamic_array<uint32_t>& lane : lanes)
            lane.reserve(capacity);
    }
    dynamic_array<uint32_t> lanes[4] = {dynamic_array<uint32_t>(kMemTempAlloc), dynamic_array<uint32_t>(kMemTempAlloc),
                                        dynamic_array<uint32_t>(kMemTempAlloc), dynamic_array<uint32_t>(kMemTempAlloc)};
};

Collider2D* ColliderOf(const b2Fixture& fixture)
{
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture&>(fixture).GetUserData().pointer);
}

// std::isfinite as one compare of the magnitude, as FiniteLanesOf below tests four lanes at once.
inline bool IsFinite(float value)
{
    return std::fabs(value) <= kFloatMax;
}

inline bool IsFiniteSegment(const ParticleSegmentBlock& block, int lane)
{
    return IsFinite(block.m_StartX[lane]) && IsFinite(block.m_StartY[lane]) && IsFinite(block.m_EndX[lane]) &&
           IsFinite(block.m_EndY[lane]);
}

// Box2D's sweeps and manifolds are only ever handed finite values.
inline bool IsFiniteLane(const ParticleSegmentBlock& block, int lane)
{
    return IsFiniteSegment(block, lane) && IsFinite(block.m_Radius[lane]);
}

b2AABB EmptyBox()
{
    b2AABB box;
    box.lowerBound.Set(kFloatMax, kFloatMax);
    box.upperBound.Set(-kFloatMax, -kFloatMax);
    return box;
}

void Grow(b2AABB& box, float by)
{
    box.lowerBound -= b2Vec2(by, by);
    box.upperBound += b2Vec2(by, by);
}

// A block's row of four lanes, and a mask of lanes (all bits set for a lane that holds).
typedef float LaneRow __attribute__((vector_size(16)));
typedef int32_t LaneMask __attribute__((vector_size(16)));

LaneRow RowOf(const float (&row)[kLanes])
{
    LaneRow lanes;
    std::memcpy(&lanes, row, sizeof(lanes));
    return lanes;
}

// The lanes where IsFinite holds: their magnitude (the sign bit cleared) within the largest float.
LaneMask FiniteLanesOf(LaneRow row)
{
    const LaneRow magnitude = reinterpret_cast<LaneRow>(reinterpret_cast<LaneMask>(row) & 0x7fffffff);
    return magnitude <= kFloatMax;
}

LaneRow Select(LaneMask mask, LaneRow yes, LaneRow no)
{
    return reinterpret_cast<LaneRow>((mask & reinterpret_cast<LaneMask>(yes)) | (~mask & reinterpret_cast<LaneMask>(no)));
}

// The block's lanes where IsFiniteLane holds.
LaneMask FiniteLanesOf(const ParticleSegmentBlock& block)
{
    return FiniteLanesOf(RowOf(block.m_StartX)) & FiniteLanesOf(RowOf(block.m_StartY)) &
           FiniteLanesOf(RowOf(block.m_EndX)) & FiniteLanesOf(RowOf(block.m_EndY)) &
           FiniteLanesOf(RowOf(block.m_Radius));
}

// The largest radius of the lanes in the mask, 0 for none.
float LargestRadius(const ParticleSegmentBlock& block, LaneMask lanes)
{
    const LaneRow radii = RowOf(block.m_Radius);
    const LaneRow kept = Select(lanes & (radii > LaneRow{}), radii, LaneRow{});
    return std::max({0.0f, kept[0], kept[1], kept[2], kept[3]});
}

float LargestRadius(const ParticleSegmentBlock& block)
{
    return LargestRadius(block, FiniteLanesOf(block));
}

// A finite lane's swept box grown by `grow`. In line: every lane of every block asks for its own.
inline b2AABB LaneBox(const ParticleSegmentBlock& block, int lane, float grow)
{
    b2AABB box;
    box.lowerBound.Set(std::min(block.m_StartX[lane], block.m_EndX[lane]) - grow,
                       std::min(block.m_StartY[lane], block.m_EndY[lane]) - grow);
    box.upperBound.Set(std::max(block.m_StartX[lane], block.m_EndX[lane]) + grow,
                       std::max(block.m_StartY[lane], block.m_EndY[lane]) + grow);
    return box;
}

// Every finite segment of every block, grown by the largest radius; false when no lane is finite.
// Gathered a block's four lanes at a time, a lane that is not finite leaving its bounds as they are.
bool QueryBox(const ParticleSegmentBlock* blocks, size_t blockCount, b2AABB& box)
{
    LaneRow lowX = LaneRow{} + kFloatMax, lowY = lowX, highX = LaneRow{} - kFloatMax, highY = highX;
    LaneRow radius = LaneRow{};
    for (size_t b = 0; b < blockCount; ++b)
    {
        const ParticleSegmentBlock& block = blocks[b];
        const LaneRow startX = RowOf(block.m_StartX), startY = RowOf(block.m_StartY);
        const LaneRow endX = RowOf(block.m_EndX), endY = RowOf(block.m_EndY), radii = RowOf(block.m_Radius);
        const LaneMask finite = FiniteLanesOf(block);
        const LaneRow minX = Select(startX < endX, startX, endX), maxX = Select(startX < endX, endX, startX);
        const LaneRow minY = Select(startY < endY, startY, endY), maxY = Select(startY < endY, endY, startY);
        lowX = Select(finite & (minX < lowX), minX, lowX);
        lowY = Select(finite & (minY < lowY), minY, lowY);
        highX = Select(finite & (maxX > highX), maxX, highX);
        highY = Select(finite & (maxY > highY), maxY, highY);
        radius = Select(finite & (radii > radius), radii, radius);
    }
    box = EmptyBox();
    float largest = 0.0f;
    for (int lane = 0; lane < kLanes; ++lane)
    {
        box.lowerBound.x = std::min(box.lowerBound.x, lowX[lane]);
        box.lowerBound.y = std::min(box.lowerBound.y, lowY[lane]);
        box.upperBound.x = std::max(box.upperBound.x, highX[lane]);
        box.upperBound.y = std::max(box.upperBound.y, highY[lane]);
        largest = std::max(largest, radius[lane]);
    }
    if (box.lowerBound.x > box.upperBound.x)
        return false;
    Grow(box, largest + kBoxMargin);
    return true;
}

// The broad phase's query rather than the world's: the world's callback is told the fixture but not
// which of its children (an edge collider's segments) the box met.
class CandidateQuery
{
public:
    CandidateQuery(const b2BroadPhase& broadPhase, const ParticleCollisionSettings& settings,
                   dynamic_array<Candidate>& candidates)
        : m_BroadPhase(broadPhase), m_Settings(settings), m_Candidates(candidates)
    {
    }

    bool QueryCallback(int32 proxyId)
    {
        const auto& proxy = *static_cast<const b2FixtureProxy*>(m_BroadPhase.GetUserData(proxyId));
        const b2Fixture& fixture = *proxy.fixture;
        Collider2D* collider = ColliderOf(fixture);
        if (fixture.IsSensor() || collider == nullptr || !InMask(*collider) ||
            (!m_Settings.m_CollideWithDynamic && fixture.GetBody()->GetType() == b2_dynamicBody))
            return true;
        // One past the maximum ends the query: the list then holds the maximum, and the query knows
        // that it left some out.
        if (m_Candidates.size() == static_cast<size_t>(m_Settings.m_MaxCandidates))
        {
            m_LeftSomeOut = true;
            return false;
        }
        m_Candidates.push_back(Candidate{proxy.aabb, &fixture, proxy.childIndex, collider});
        return true;
    }
    bool LeftSomeOut() const { return m_LeftSomeOut; }

private:
    bool InMask(const Collider2D& collider) const
    {
        const uint32_t layer = collider.GetGameObjectPtr() != nullptr ? collider.GetGameObject().GetLayer() : 0;
        return (static_cast<uint32_t>(m_Settings.m_LayerMask) & (1u << (layer % 32))) != 0;
    }

    const b2BroadPhase& m_BroadPhase;
    const ParticleCollisionSettings& m_Settings;
    dynamic_array<Candidate>& m_Candidates;
    bool m_LeftSomeOut = false;
};

// Lists, for each lane, the candidates whose boxes meet its swept box (grown by the block's largest
// radius); false when no lane meets any. The four lanes are tested at once, as rows of four.
bool ListLaneCandidates(const ParticleSegmentBlock& block, const dynamic_array<Candidate>& candidates,
                        LaneCandidates& lists)
{
    const float grow = LargestRadius(block) + kBoxMargin;
    float lowX[kLanes], lowY[kLanes], highX[kLanes], highY[kLanes];
    for (int lane = 0; lane < kLanes; ++lane)
    {
        const b2AABB box = IsFiniteLane(block, lane) ? LaneBox(block, lane, grow) : EmptyBox();
        lowX[lane] = box.lowerBound.x;
        lowY[lane] = box.lowerBound.y;
        highX[lane] = box.upperBound.x;
        highY[lane] = box.upperBound.y;
        lists.lanes[lane].clear();
    }
    bool any = false;
    for (uint32_t i = 0; i < candidates.size(); ++i)
    {
        const b2AABB& box = candidates[i].box;
        bool meets[kLanes];
        for (int lane = 0; lane < kLanes; ++lane)
            meets[lane] = (lowX[lane] <= box.upperBound.x) & (box.lowerBound.x <= highX[lane]) &
                          (lowY[lane] <= box.upperBound.y) & (box.lowerBound.y <= highY[lane]);
        for (int lane = 0; lane < kLanes; ++lane)
            if (meets[lane])
            {
                lists.lanes[lane].push_back(i);
                any = true;
            }
    }
    return any;
}

// One lane's circle and its straight move, in world space.
struct LaneMotion
{
    b2Vec2 start;
    b2Vec2 end;
    float radius;
};

// An edge collider is two one-sided chains facing away from each other: only the child whose front
// the particle starts on can give it a contact (the other's manifold is always empty).
bool FacesParticle(const Candidate& candidate, const b2Transform& transform, const b2Vec2& start)
{
    const b2Shape& shape = *candidate.fixture->GetShape();
    if (shape.GetType() != b2Shape::e_chain)
        return true;
    b2EdgeShape edge;
    static_cast<const b2ChainShape&>(shape).GetChildEdge(&edge, candidate.child);
    const b2Vec2 along = edge.m_vertex2 - edge.m_vertex1;
    const b2Vec2 front(along.y, -along.x);
    return b2Dot(front, b2MulT(transform, start) - edge.m_vertex1) >= 0.0f;
}

struct Impact
{
    const Candidate* candidate = nullptr;
    float time = 1.0f;
};

// The earliest impact among the candidates marked for the lane; a later candidate wins a tie.
Impact EarliestImpact(const LaneMotion& motion, const dynamic_array<uint32_t>& listed,
                      const dynamic_array<Candidate>& candidates)
{
    const b2Vec2 centre(0.0f, 0.0f);
    b2TOIInput input;
    input.proxyA.Set(&centre, 1, motion.radius);
    input.sweepA = b2Sweep{b2Vec2(0.0f, 0.0f), motion.start, motion.end, 0.0f, 0.0f, 0.0f};
    input.tMax = 1.0f;
    Impact impact;
    for (uint32_t index : listed)
    {
        const Candidate& candidate = candidates[index];
        const b2Body& body = *candidate.fixture->GetBody();
        if (!FacesParticle(candidate, body.GetTransform(), motion.start))
            continue;
        input.proxyB.Set(candidate.fixture->GetShape(), candidate.child);
        const float angle = body.GetAngle();
        input.sweepB = b2Sweep{b2Vec2(0.0f, 0.0f), body.GetPosition(), body.GetPosition(), angle, angle, 0.0f};
        b2TOIOutput output;
        b2TimeOfImpact(&output, &input);
        const bool hit = output.state == b2TOIOutput::e_overlapped || output.state == b2TOIOutput::e_touching;
        if (hit && output.t <= impact.time)
            impact = Impact{&candidate, output.t};
    }
    return impact;
}

// The contact manifold of the shape child (A) and the circle (B), as the world's contact of the two
// would evaluate it.
void CollideWithCircle(const Candidate& candidate, const b2Transform& shapeTransform, const b2CircleShape& circle,
                       const b2Transform& circleTransform, b2Manifold& manifold)
{
    manifold.pointCount = 0;
    const b2Shape& shape = *candidate.fixture->GetShape();
    switch (shape.GetType())
    {
    case b2Shape::e_circle:
        b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(&shape), shapeTransform, &circle,
                         circleTransform);
        break;
    case b2Shape::e_polygon:
        b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(&shape), shapeTransform, &circle,
                                  circleTransform);
        break;
    case b2Shape::e_edge:
        b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(&shape), shapeTransform, &circle,
                               circleTransform);
        break;
    case b2Shape::e_chain:
    {
        b2EdgeShape edge;
        static_cast<const b2ChainShape&>(shape).GetChildEdge(&edge, candidate.child);
        b2CollideEdgeAndCircle(&manifold, &edge, shapeTransform, &circle, circleTransform);
        break;
    }
    default:
        break;
    }
}

// How far a penetrating particle is pushed out: the position correction the solver would make.
struct PushOut
{
    float baumgarteScale;
    float maxCorrection;

    static PushOut FromSettings()
    {
        const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
        if (settings == nullptr)
            return PushOut{b2_baumgarte, b2_maxLinearCorrection};
        return PushOut{settings->GetBaumgarteScale(), settings->GetMaxLinearCorrection()};
    }
    float Along(float separation) const
    {
        if (!(separation < kPenetrationLimit))
            return 0.0f;
        return -std::clamp((separation + kContactSlop) * baumgarteScale, -maxCorrection, 0.0f);
    }
};

// What one call shares between its lanes.
struct CallState
{
    const float* laneTimeSteps;
    LaneMask steppedLanes;
    int32_t particleCount;
    const ParticleCollisionSettings& settings;
    PushOut pushOut;
    bool playing;
    dynamic_array<ParticleCollisionRecord>& collisions;
    dynamic_array<ParticleForceRecord>& forces;
};

void CollideLane(const CallState& call, const ParticleSegmentBlock& block, int lane,
                 const dynamic_array<Candidate>& candidates, const dynamic_array<uint32_t>& listed)
{
    const LaneMotion motion{b2Vec2(block.m_StartX[lane], block.m_StartY[lane]),
                            b2Vec2(block.m_EndX[lane], block.m_EndY[lane]), block.m_Radius[lane]};
    const Impact impact = EarliestImpact(motion, listed, candidates);
    if (impact.candidate == nullptr)
        return;
    const b2Vec2 centre = motion.start + impact.time * (motion.end - motion.start);
    b2CircleShape circle;
    circle.m_radius = motion.radius;
    const b2Transform circleTransform(centre, b2Rot(0.0f));
    const b2Transform& shapeTransform = impact.candidate->fixture->GetBody()->GetTransform();
    b2Manifold manifold;
    CollideWithCircle(*impact.candidate, shapeTransform, circle, circleTransform, manifold);
    if (manifold.pointCount == 0)
        return;
    b2WorldManifold world;
    world.Initialize(&manifold, shapeTransform, impact.candidate->fixture->GetShape()->m_radius, circleTransform,
                     circle.m_radius);
    const b2Vec2 pushed = centre + call.pushOut.Along(world.separations[0]) * world.normal;

    const b2Vec2 movement = motion.end - motion.start;
    const float length = movement.Length();
    const Collider2D& collider = *impact.candidate->collider;
    Rigidbody2D* rigidbody = collider.GetAttachedRigidbody(false);
    ParticleCollisionRecord record;
    record.m_ParticleIndex = block.m_Index[lane];
    record.m_Start = Vector3f(motion.start.x, motion.start.y, block.m_StartZ[lane]);
    record.m_Direction =
        length > kMinMovement ? Vector3f(movement.x / length, movement.y / length, 0.0f) : Vector3f(0.0f, 0.0f, 0.0f);
    record.m_Normal = Vector3f(world.normal.x, world.normal.y, 0.0f);
    record.m_Position = Vector3f(pushed.x, pushed.y, block.m_StartZ[lane]);
    record.m_Collider = collider.GetInstanceID();
    record.m_BodyOrCollider = rigidbody != nullptr ? rigidbody->GetInstanceID() : record.m_Collider;
    call.collisions.push_back(record);

    if (!call.playing || rigidbody == nullptr || rigidbody->GetBodyType() != RigidbodyType2D::Dynamic ||
        !(call.settings.m_ColliderForce > 0.0f))
        return;
    const float speed = length / call.laneTimeSteps[lane];
    const float magnitude = ParticleImpactForce(call.settings, record.m_Direction, record.m_Normal, speed,
                                                kPi * motion.radius * motion.radius);
    const b2Vec2 point = centre - motion.radius * world.normal;
    call.forces.push_back(
        ParticleForceRecord{record.m_Direction * magnitude, Vector3f(point.x, point.y, 0.0f), rigidbody});
}

// The lanes a time step long enough is given, from the call's four time steps.
LaneMask SteppedLanesOf(const float laneTimeSteps[kLanes])
{
    LaneRow steps;
    std::memcpy(&steps, laneTimeSteps, sizeof(steps));
    return steps >= kMinLaneTimeStep;
}

// The block's lanes the call collides: stepped, a particle within the count, finite (`finite`, the
// block's FiniteLanesOf) and a radius that is not tiny. Four lanes at once: the blocks' walk asks per block.
LaneMask UsedLanesOf(const CallState& call, const ParticleSegmentBlock& block, LaneMask finite)
{
    LaneMask indices;
    std::memcpy(&indices, block.m_Index, sizeof(indices));
    return call.steppedLanes & finite & (indices < call.particleCount) & (RowOf(block.m_Radius) > kMinRadius);
}

// Whether the shapes of the collider's fixtures hold the point or meet the segment from it to the end.
bool TouchesCollider(const Collider2D& collider, const b2Vec2& point, const b2Vec2& end)
{
    const bool moves = point != end;
    for (const b2Fixture* fixture : collider.GetFixtures())
    {
        const b2Shape& shape = *fixture->GetShape();
        const b2Transform& transform = fixture->GetBody()->GetTransform();
        if (shape.TestPoint(transform, point))
            return true;
        if (!moves)
            continue;
        b2RayCastInput ray;
        ray.p1 = point;
        ray.p2 = end;
        ray.maxFraction = 1.0f;
        b2RayCastOutput output;
        for (int32 child = 0; child < shape.GetChildCount(); ++child)
            if (shape.RayCast(&output, ray, transform, child))
                return true;
    }
    return false;
}
} // namespace ParticleCollisions2DCpp

void ParticleCollisions2D::FindCollisions(const PhysicsScene2D& scene, const float laneTimeSteps[4],
                                          const ParticleSegmentBlock* blocks, size_t blockCount, int32_t particleCount,
                                          const ParticleCollisionSettings& settings,
                                          dynamic_array<ParticleCollisionRecord>& collisions,
                                          dynamic_array<ParticleForceRecord>& forces)
{
    using namespace ParticleCollisions2DCpp;
    const b2World* world = scene.GetWorld();
    b2AABB box;
    if (world == nullptr || settings.m_MaxCandidates <= 0 || blocks == nullptr || laneTimeSteps == nullptr ||
        !QueryBox(blocks, blockCount, box))
        return;
    dynamic_array<Candidate> candidates(kMemTempAlloc);
    // Never more than the world's shape children, whatever maximum the particle system asks for.
    candidates.reserve(
        std::min(static_cast<size_t>(settings.m_MaxCandidates), static_cast<size_t>(world->GetProxyCount())));
    const b2BroadPhase& broadPhase = world->GetContactManager().m_broadPhase;
    CandidateQuery query(broadPhase, settings, candidates);
    broadPhase.Query(&query, box);
    if (candidates.empty())
        return;

    LaneCandidates lists(candidates.size());
    const CallState call{laneTimeSteps,
                         SteppedLanesOf(laneTimeSteps),
                         particleCount,
                         settings,
                         PushOut::FromSettings(),
                         IsPlaying(),
                         collisions,
                         forces};
    // Among many candidates each lane asks the broad phase for its own, rather than testing every
    // one. While the query above left none out (the maximum not passed), a lane's query finds exactly
    // the candidates its box meets, in the same order (the tree is walked alike, its pruned branches
    // left out), so each lane sees the same list either way.
    if (candidates.size() > kCandidatesScannedWhole && !query.LeftSomeOut())
    {
        dynamic_array<Candidate> laneCandidates(kMemTempAlloc);
        laneCandidates.reserve(candidates.size());
        CandidateQuery laneQuery(broadPhase, settings, laneCandidates);
        dynamic_array<uint32_t>& listed = lists.lanes[0];
        for (size_t b = 0; b < blockCount; ++b)
        {
            const ParticleSegmentBlock& block = blocks[b];
            const LaneMask finite = FiniteLanesOf(block);
            const LaneMask used = UsedLanesOf(call, block, finite);
            const float grow = LargestRadius(block, finite) + kBoxMargin;
            for (int lane = 0; lane < kLanes; ++lane)
            {
                if (!used[lane])
                    continue;
                const b2AABB box = LaneBox(block, lane, grow);
                laneCandidates.clear();
                broadPhase.Query(&laneQuery, box);
                // The tree's boxes are fattened: the lane meets a candidate by the candidate's own box.
                listed.clear();
                for (uint32_t i = 0; i < laneCandidates.size(); ++i)
                    if (b2TestOverlap(box, laneCandidates[i].box))
                        listed.push_back(i);
                if (!listed.empty())
                    CollideLane(call, block, lane, laneCandidates, listed);
            }
        }
        return;
    }
    for (size_t b = 0; b < blockCount; ++b)
    {
        const ParticleSegmentBlock& block = blocks[b];
        if (!ListLaneCandidates(block, candidates, lists))
            continue;
        const LaneMask used = UsedLanesOf(call, block, FiniteLanesOf(block));
        for (int lane = 0; lane < kLanes; ++lane)
            if (!lists.lanes[lane].empty() && used[lane])
                CollideLane(call, block, lane, candidates, lists.lanes[lane]);
    }
}

void ParticleCollisions2D::TestInColliders(ParticleTestBlock* blocks, size_t blockCount,
                                           Quarn::Component* const* colliders, size_t colliderCount)
{
    using namespace ParticleCollisions2DCpp;
    if (blocks == nullptr || colliders == nullptr)
        return;
    for (size_t b = 0; b < blockCount; ++b)
    {
        ParticleTestBlock& test = blocks[b];
        const ParticleSegmentBlock& block = test.m_Segments;
        for (int lane = 0; lane < kLanes; ++lane)
        {
            if (!IsFiniteSegment(block, lane))
                continue;
            const b2Vec2 point(block.m_StartX[lane], block.m_StartY[lane]);
            const b2Vec2 end(block.m_EndX[lane], block.m_EndY[lane]);
            for (size_t i = 0; i < colliderCount; ++i)
            {
                const Collider2D* collider = DynamicObjectCast<Collider2D>(colliders[i]);
                if (collider != nullptr && !collider->GetIsTrigger() && TouchesCollider(*collider, point, end))
                {
                    test.m_Result[lane] = 1;
                    break;
                }
            }
        }
    }
}
