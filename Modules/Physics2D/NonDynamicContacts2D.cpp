/*
 * Each update walks the fixture children of the awake kinematic bodies, gathers nearby fixtures
 * from the world's broad phase and tests child against child. What touches is either a known pair,
 * refreshed in place, or a new one, reported as begun; both get the update's stamp. A sweep over
 * the pair list then ends pairs with an older stamp unless they are held. The pair list owns the
 * pairs and the lookup finds them by key, so the two must change together. Pairs keep plain
 * fixture pointers, so FixtureGoing has to run while the fixture is still alive.
 */
#include "Modules/Physics2D/NonDynamicContacts2D.h"

#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/WorldContactFilter2D.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Core/Containers/hash_functions.h"

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <algorithm>

namespace NonDynamicContacts2DCpp
{
// The user data holds the address of the fixture's Collider2D; the cast is there because
// GetUserData is not a const method.
bool HasCollider(const b2Fixture& fixture)
{
    return const_cast<b2Fixture&>(fixture).GetUserData().pointer != 0;
}

// Box2D's contact registry takes an edge or chain before a polygon or circle, and a polygon before a
// circle; two edges or chains never make a contact.
int32_t Rank(b2Shape::Type type)
{
    switch (type)
    {
    case b2Shape::e_edge:
    case b2Shape::e_chain:
        return 2;
    case b2Shape::e_polygon:
        return 1;
    default:
        return 0;
    }
}

bool IsAwakeKinematic(const b2Body& body)
{
    return body.GetType() == b2_kinematicBody && body.IsAwake();
}

// A joint between the two bodies that does not let them collide.
bool JointForbids(b2Body& bodyA, const b2Body& bodyB)
{
    // Box2D links a joint into the lists of both its bodies, so walking one list is enough. One
    // forbidding joint decides, even beside others that allow the collision.
    for (b2JointEdge* edge = bodyA.GetJointList(); edge != nullptr; edge = edge->next)
        if (edge->other == &bodyB && !edge->joint->GetCollideConnected())
            return true;
    return false;
}

class GatherFixtures final : public b2QueryCallback
{
public:
    explicit GatherFixtures(dynamic_array<b2Fixture*>& fixtures) : m_Fixtures(fixtures) {}
    bool ReportFixture(b2Fixture* fixture) override
    {
        m_Fixtures.push_back(fixture);
        // True lets the query go on; false would stop it at the first fixture.
        return true;
    }

private:
    dynamic_array<b2Fixture*>& m_Fixtures;
};
} // namespace NonDynamicContacts2DCpp

// --- the pair ---

bool NonDynamicPair2D::IsSensorPair() const
{
    return m_FixtureA->IsSensor() || m_FixtureB->IsSensor();
}

// Relies on the order UpdateCandidate gives the fixtures, higher rank as A: the casts below check
// only as much of the types as that order leaves open.
bool NonDynamicPair2D::Evaluate()
{
    const b2Transform& transformA = m_FixtureA->GetBody()->GetTransform();
    const b2Transform& transformB = m_FixtureB->GetBody()->GetTransform();
    const b2Shape* shapeA = m_FixtureA->GetShape();
    const b2Shape* shapeB = m_FixtureB->GetShape();
    // A sensor pair returns before any manifold is made, so its point count stays 0.
    m_Manifold.pointCount = 0;
    if (IsSensorPair())
        return b2TestOverlap(shapeA, m_ChildA, shapeB, m_ChildB, transformA, transformB);
    // Declared outside the switch because `edge` may point to it until the collide calls at the
    // end.
    b2EdgeShape childEdge;
    const b2EdgeShape* edge = nullptr;
    switch (shapeA->GetType())
    {
    case b2Shape::e_chain:
        static_cast<const b2ChainShape*>(shapeA)->GetChildEdge(&childEdge, m_ChildA);
        edge = &childEdge;
        break;
    case b2Shape::e_edge:
        edge = static_cast<const b2EdgeShape*>(shapeA);
        break;
    case b2Shape::e_polygon:
        if (shapeB->GetType() == b2Shape::e_polygon)
            b2CollidePolygons(&m_Manifold, static_cast<const b2PolygonShape*>(shapeA), transformA,
                              static_cast<const b2PolygonShape*>(shapeB), transformB);
        else
            b2CollidePolygonAndCircle(&m_Manifold, static_cast<const b2PolygonShape*>(shapeA), transformA,
                                      static_cast<const b2CircleShape*>(shapeB), transformB);
        return m_Manifold.pointCount > 0;
    // A circle as A has the lowest rank, so B can only be a circle too.
    default:
        b2CollideCircles(&m_Manifold, static_cast<const b2CircleShape*>(shapeA), transformA,
                         static_cast<const b2CircleShape*>(shapeB), transformB);
        return m_Manifold.pointCount > 0;
    }
    if (shapeB->GetType() == b2Shape::e_polygon)
        b2CollideEdgeAndPolygon(&m_Manifold, edge, transformA, static_cast<const b2PolygonShape*>(shapeB), transformB);
    else
        b2CollideEdgeAndCircle(&m_Manifold, edge, transformA, static_cast<const b2CircleShape*>(shapeB), transformB);
    return m_Manifold.pointCount > 0;
}

void NonDynamicPair2D::GetWorldManifold(b2WorldManifold& manifold) const
{
    // Initialize returns at once for a manifold without points and would leave the normal unset; a
    // sensor pair thus gives a zero normal.
    manifold.normal.SetZero();
    manifold.Initialize(&m_Manifold, m_FixtureA->GetBody()->GetTransform(), m_FixtureA->GetShape()->m_radius,
                        m_FixtureB->GetBody()->GetTransform(), m_FixtureB->GetShape()->m_radius);
}

// --- the scene's pairs ---

uint32_t NonDynamicContacts2D::PairKeyHash::operator()(const PairKey& key) const
{
    // Hashing the raw bytes agrees with operator== only while the key has no padding: two pointers
    // and two 32-bit integers leave none.
    return core::HashBytes(&key, sizeof(key));
}

// Makes the key independent of argument order, each child staying with its fixture. With fixtures
// at 0x10 (child 3) and 0x20 (child 0), both orders give {0x10, 0x20, 3, 0}.
NonDynamicContacts2D::PairKey NonDynamicContacts2D::MakeKey(const b2Fixture& a, int32_t childA, const b2Fixture& b,
                                                            int32_t childB)
{
    return &a < &b ? PairKey{&a, &b, childA, childB} : PairKey{&b, &a, childB, childA};
}

NonDynamicContacts2D::NonDynamicContacts2D(PhysicsScene2D& scene, MemLabelId label)
    : m_Scene(scene), m_Label(label), m_Pairs(label), m_Lookup(label), m_Candidates(label)
{
}

NonDynamicContacts2D::~NonDynamicContacts2D()
{
    for (NonDynamicPair2D* pair : m_Pairs)
        QUARN_DELETE(pair, m_Label);
}

void NonDynamicContacts2D::Update()
{
    using namespace NonDynamicContacts2DCpp;
    b2World* world = m_Scene.GetWorld();
    if (world == nullptr || m_Scene.GetContacts() == nullptr)
        return;
    ++m_Stamp;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        // A disabled body's fixtures have no broad-phase proxies, so there would be no box to ask
        // for in UpdateChild.
        if (!IsAwakeKinematic(*body) || !body->IsEnabled())
            continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            if (!HasCollider(*fixture))
                continue;
            for (int32_t child = 0, count = fixture->GetShape()->GetChildCount(); child < count; ++child)
                UpdateChild(*fixture, child);
        }
    }
    // With the stamp now at 7, a pair still at 6 was not found touching. It ends if one of its
    // kinematic bodies is awake; if they sleep it stays at 6, and on waking it is found through
    // the lookup without a second begin.
    for (size_t i = 0; i < m_Pairs.size();)
    {
        NonDynamicPair2D& pair = *m_Pairs[i];
        if (pair.m_Stamp == m_Stamp || IsHeld(pair))
            ++i;
        else
            EndPair(pair); // the last pair takes slot i
    }
}

void NonDynamicContacts2D::UpdateChild(b2Fixture& fixture, int32_t child)
{
    using namespace NonDynamicContacts2DCpp;
    const b2AABB box = fixture.GetAABB(child);
    m_Candidates.clear();
    GatherFixtures gather(m_Candidates);
    m_Scene.GetWorld()->QueryAABB(&gather, box);
    // A chain's children each report their fixture.
    std::sort(m_Candidates.begin(), m_Candidates.end());
    b2Fixture** last = std::unique(m_Candidates.begin(), m_Candidates.end());
    const b2Body* body = fixture.GetBody();
    for (b2Fixture** it = m_Candidates.begin(); it != last; ++it)
    {
        b2Fixture& other = **it;
        const b2Body* otherBody = other.GetBody();
        if (otherBody == body || otherBody->GetType() == b2_dynamicBody || !otherBody->IsEnabled() ||
            !HasCollider(other))
            continue;
        // The query names only the fixture, and the tree's boxes are fattened, so each child's own
        // box is tested before the costlier shape tests.
        for (int32_t otherChild = 0, count = other.GetShape()->GetChildCount(); otherChild < count; ++otherChild)
            if (b2TestOverlap(box, other.GetAABB(otherChild)))
                UpdateCandidate(fixture, child, other, otherChild);
    }
}

void NonDynamicContacts2D::UpdateCandidate(b2Fixture& fixture, int32_t child, b2Fixture& other, int32_t otherChild)
{
    using namespace NonDynamicContacts2DCpp;
    const PairKey key = MakeKey(fixture, child, other, otherChild);
    NonDynamicPair2D* const* found = m_Lookup.find_value(key);
    NonDynamicPair2D* pair = found != nullptr ? *found : nullptr;
    // Two awake kinematic bodies find each other from both sides; the second visit stops here, so
    // pre-solve is reported once per update.
    if (pair != nullptr && pair->m_Stamp == m_Stamp)
        return;
    const b2Shape::Type type = fixture.GetShape()->GetType();
    const b2Shape::Type otherType = other.GetShape()->GetType();
    if (Rank(type) == 2 && Rank(otherType) == 2)
        return;
    // A pair turned down here is not found: the update ends it.
    if (!m_Scene.GetContactFilter()->ShouldCollide(&fixture, &other) ||
        JointForbids(*fixture.GetBody(), *other.GetBody()))
        return;
    PhysicsContacts2D& contacts = *m_Scene.GetContacts();
    if (pair == nullptr)
    {
        // A circle (0) meeting a polygon (1) gives false, so the polygon becomes A. Equal ranks
        // keep the given order.
        const bool first = Rank(type) >= Rank(otherType);
        // Tested on the stack first, so only a touching pair is allocated; the copy carries the
        // manifold that BeginContact may read.
        NonDynamicPair2D probe = first ? NonDynamicPair2D(fixture, child, other, otherChild)
                                       : NonDynamicPair2D(other, otherChild, fixture, child);
        if (!probe.Evaluate())
            return;
        pair = QUARN_NEW_ARGS(NonDynamicPair2D, m_Label, probe);
        pair->m_Index = m_Pairs.size();
        pair->m_Stamp = m_Stamp;
        m_Pairs.push_back(pair);
        m_Lookup.insert(key, pair);
        contacts.BeginContact(*pair);
    }
    else
    {
        // The old stamp stays, and the sweep ends the pair. Its manifold is already the new one,
        // without points.
        if (!pair->Evaluate())
            return;
        pair->m_Stamp = m_Stamp;
    }
    // Box2D enables a contact again at each update, before its pre-solve.
    pair->SetEnabled(true);
    if (!pair->IsSensorPair())
        contacts.PreSolve(*pair);
}

bool NonDynamicContacts2D::IsHeld(const NonDynamicPair2D& pair) const
{
    using namespace NonDynamicContacts2DCpp;
    const b2Body& bodyA = *pair.GetFixtureA()->GetBody();
    const b2Body& bodyB = *pair.GetFixtureB()->GetBody();
    if (bodyA.GetType() == b2_dynamicBody || bodyB.GetType() == b2_dynamicBody || !bodyA.IsEnabled() ||
        !bodyB.IsEnabled() || !HasCollider(*pair.GetFixtureA()) || !HasCollider(*pair.GetFixtureB()))
        return false;
    // An awake kinematic body has just been searched around, so not being found means the pair no
    // longer counts. A sleeping one was not searched, so absence says nothing.
    return !IsAwakeKinematic(bodyA) && !IsAwakeKinematic(bodyB);
}

// The report comes first, while the pair is still whole, and the deletion last, since the key and
// the slot are read from it.
void NonDynamicContacts2D::EndPair(NonDynamicPair2D& pair)
{
    if (PhysicsContacts2D* contacts = m_Scene.GetContacts())
        contacts->EndContact(pair);
    m_Lookup.erase(MakeKey(*pair.GetFixtureA(), pair.GetChildIndexA(), *pair.GetFixtureB(), pair.GetChildIndexB()));
    NonDynamicPair2D* last = m_Pairs.back();
    m_Pairs.pop_back();
    // Of four pairs, ending the one in slot 1 moves the pair from slot 3 there and sets its index
    // to 1. When the ending pair is itself the last, the pop was enough.
    if (last != &pair)
    {
        m_Pairs[pair.m_Index] = last;
        last->m_Index = pair.m_Index;
    }
    QUARN_DELETE(&pair, m_Label);
}

void NonDynamicContacts2D::FixtureGoing(const b2Fixture& fixture)
{
    // The index stands still after an end, because another pair may have moved into that slot.
    for (size_t i = 0; i < m_Pairs.size();)
    {
        NonDynamicPair2D& pair = *m_Pairs[i];
        if (pair.GetFixtureA() == &fixture || pair.GetFixtureB() == &fixture)
            EndPair(pair);
        else
            ++i;
    }
}
