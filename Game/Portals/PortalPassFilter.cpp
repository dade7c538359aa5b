/*
 * Decides for each contact whether a vehicle part collides while its vehicle is in a portal.
 * Decide first settles the cases that need no geometry, then fills the points list, either through
 * CollectOutlineCrossings and the segment tests or, with a circle, from the contact itself.
 * InsideOpening then tests the points in the portal's local space, and a single point outside
 * keeps the contact. The list is reused between decisions, so its contents hold only until the
 * next one.
 */
#include "Game/Portals/PortalPassFilter.h"

#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/Portals/Portal.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/Shapes.h"

#include <cmath>
#include <utility>
#include <vector>

namespace Brenvik
{
using QuarnEngine::Object;
using QuarnEngine::Vector3;
using Points = System::Collections::Generic::List<Vector2>;

namespace PortalPassFilterDetail
{
constexpr int32_t kPointCapacity = 2;

// Positive when b lies counterclockwise of a, negative when clockwise, zero when parallel: (1,0)
// with (0,1) gives 1, swapped it gives -1.
float Cross(Vector2 a, Vector2 b)
{
    return a.x * b.y - a.y * b.x;
}

// A shape's outline in world space: its vertices through its body's transform, and whether the last
// vertex closes to the first.
struct Outline
{
    std::vector<Vector2> vertices;
    bool closed = false;
    bool valid = false;
};

Outline OutlineOf(const Ref<GamePhysics::Fixture>& fixture)
{
    Outline outline;
    Ref<GamePhysics::Shape> shape = fixture->get_Shape();
    Ref<GamePhysics::Body> body = fixture->get_Body();
    Ref<Points> local;
    if (Ref<GamePhysics::PolygonShape> polygon = ScriptRuntime::As<GamePhysics::PolygonShape>(shape))
    {
        local = polygon->get_Vertices();
        outline.closed = true;
    }
    else if (Ref<GamePhysics::ChainShape> chain = ScriptRuntime::As<GamePhysics::ChainShape>(shape))
        local = chain->get_Vertices();
    // Circles and other shapes leave local null, so their outline stays invalid; without a body
    // there is no transform to world space.
    if (!local || !body)
        return outline;
    outline.valid = true;
    for (int32_t i = 0; i < local->Count(); ++i)
        outline.vertices.push_back(body->GetWorldPoint((*local)[i]));
    return outline;
}

// Four vertices give 4 edges when closed and 3 when open. An open outline without vertices gives
// -1, which simply ends a counting loop at once.
int32_t EdgeCount(const Outline& outline)
{
    const int32_t count = static_cast<int32_t>(outline.vertices.size());
    return outline.closed ? count : count - 1;
}

// The modulo closes a polygon: with four vertices, edge 3 ends at vertex 0. Within EdgeCount an
// open outline never wraps.
Vector2 EdgeEnd(const Outline& outline, int32_t edge)
{
    return outline.vertices[static_cast<size_t>((edge + 1) % static_cast<int32_t>(outline.vertices.size()))];
}
} // namespace PortalPassFilterDetail
using namespace PortalPassFilterDetail;

// The cross product equals the distance from the line times the length of a-b, so the tolerance
// shrinks as the segment grows: at length 10, p must be nearer than about 0.00001. The line is
// taken as endless.
bool SegmentMath::IsPointOnLine(Vector2 a, Vector2 b, Vector2 p)
{
    return std::fabs(Cross(b - a, p - a)) < kSegmentEpsilon;
}

bool SegmentMath::IsPointRightOfLine(Vector2 a, Vector2 b, Vector2 p)
{
    return Cross(b - a, p - a) < 0.0f;
}

// Tests c-d against the endless line through a and b, not the segment, which is why
// SegmentsIntersect calls it both ways round.
bool SegmentMath::SegmentTouchesOrCrossesLine(Vector2 a, Vector2 b, Vector2 c, Vector2 d)
{
    return IsPointOnLine(a, b, c) || IsPointOnLine(a, b, d) || (IsPointRightOfLine(a, b, c) != IsPointRightOfLine(a, b, d));
}

bool SegmentMath::BoundsOverlap(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2)
{
    QuarnEngine::Bounds first{Vector3{p1.x, p1.y, 0.0f}, Vector3{}};
    first.Encapsulate(Vector3{p2.x, p2.y, 0.0f});
    QuarnEngine::Bounds second{Vector3{q1.x, q1.y, 0.0f}, Vector3{}};
    second.Encapsulate(Vector3{q2.x, q2.y, 0.0f});
    return first.Intersects(second);
}

bool SegmentMath::SegmentsIntersect(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2)
{
    // The line tests alone would accept two separate segments on one line, such as (0,0)-(1,0) and
    // (2,0)-(3,0); the bounds test rejects those.
    return BoundsOverlap(p1, p2, q1, q2) && SegmentTouchesOrCrossesLine(p1, p2, q1, q2) &&
           SegmentTouchesOrCrossesLine(q1, q2, p1, p2);
}

bool SegmentMath::LineIntersection(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2, Vector2& point)
{
    // Each line is written as a*x + b*y = c and the pair solved by determinants. For (0,0)-(2,2)
    // and (0,2)-(2,0): c1 = 0, c2 = -4, det = -8, and the point is (1,1).
    const float a1 = p2.y - p1.y;
    const float b1 = p1.x - p2.x;
    const float c1 = a1 * p1.x + b1 * p1.y;
    const float a2 = q2.y - q1.y;
    const float b2 = q1.x - q2.x;
    const float c2 = a2 * q1.x + b2 * q1.y;
    const float det = a1 * b2 - a2 * b1;
    // Also zero when either segment has no length; point is then left as the caller set it.
    if (det == 0.0f)
        return false;
    point = Vector2{(b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det};
    return true;
}

void PortalPassFilter::Ctor()
{
    points = ScriptRuntime::New<Points>(kPointCapacity);
}

void PortalPassFilter::Start()
{
    if (!m_Initialized)
        Initialize();
}

void PortalPassFilter::Initialize()
{
    vehicle = GetComponentInParent<Vehicle>();
    bodySet = GetComponentInParent<VehicleBodySet>();
    m_Initialized = true;
}

void PortalPassFilter::CollectOutlineCrossings(Ref<GamePhysics::Fixture> first, Ref<GamePhysics::Fixture> second)
{
    Outline a = OutlineOf(first);
    Outline b = OutlineOf(second);
    // At least one outline must be closed, so two chains give no points.
    if (!a.valid || !b.valid || (!a.closed && !b.closed))
        return;
    // A chain's edges run outside, the polygon's inside.
    if (!a.closed)
        std::swap(a, b);
    const Outline& outer = b.closed ? a : b;
    const Outline& inner = b.closed ? b : a;
    for (int32_t i = 0; i < EdgeCount(outer); ++i)
        for (int32_t j = 0; j < EdgeCount(inner); ++j)
        {
            const Vector2 p1 = outer.vertices[static_cast<size_t>(i)];
            const Vector2 p2 = EdgeEnd(outer, i);
            const Vector2 q1 = inner.vertices[static_cast<size_t>(j)];
            const Vector2 q2 = EdgeEnd(inner, j);
            if (!SegmentMath::SegmentsIntersect(p1, p2, q1, q2))
                continue;
            Vector2 crossing{};
            // A crossing at a vertex can be added once for each edge meeting there. Duplicates do
            // not alter the decision, since Decide asks whether all points are inside.
            if (SegmentMath::LineIntersection(p1, p2, q1, q2, crossing))
                points->Add(crossing);
            else
                QuarnEngine::Debug::LogError(
                    System::String::FromUtf8("Parallel outline edges were reported as crossing; no point is taken"),
                    Ref<QuarnEngine::Object>(this));
        }
}

bool PortalPassFilter::InsideOpening(Ref<Portal> portal, Vector2 point)
{
    const Vector3 local = portal->get_transform()->InverseTransformPoint(Vector3{point.x, point.y, 0.0f});
    // The far side is local +x; a point on the plane or within the tolerance past it still counts
    // as outside.
    if (local.x <= pointTolerance)
        return false;
    // Without markers the opening is the whole far side of the portal plane.
    if (!portal->openingTop || !portal->openingBottom)
        return true;
    const Vector3 top = portal->openingTop->get_localPosition();
    const Vector3 bottom = portal->openingBottom->get_localPosition();
    // Past the top marker's depth the height no longer matters. With markers at (0.5, 1) and (0.5,
    // -1), local (0.3, 2) is outside but (0.6, 2) is inside.
    if (local.x > top.x)
        return true;
    return local.y > bottom.y && local.y < top.y;
}

int32_t PortalPassFilter::Decide(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                                 Ref<GamePhysics::Contact> contact)
{
    // A contact may be decided before Start has run, so the ancestors are looked up here too.
    if (!m_Initialized)
        Initialize();
    if (!vehicle)
        ScriptRuntime::ThrowNullReference();
    if (!vehicle->IsInPortal())
        return kPass;
    points->Clear();

    Ref<FarseerCollider> ownCollider = FarseerCollider::OfFixture(own);
    Ref<FarseerCollider> otherCollider = FarseerCollider::OfFixture(other);
    Ref<FarseerCollider> taken;
    if (ownCollider && ownCollider->get_gameObject()->get_layer() == portalLayer)
        taken = ownCollider;
    else if (otherCollider && otherCollider->get_gameObject()->get_layer() == portalLayer)
        taken = otherCollider;
    // Both conditions are needed: a portal collider met by an inactive set, or belonging to
    // another portal, goes on to the geometric test like any other contact.
    if (taken && vehicle->IsActiveBodies(bodySet) &&
        taken->GetComponentInParent<Portal>().Get() == vehicle->GetPortalFor(bodySet).Get())
        return kPass;

    Ref<GamePhysics::Fixture> first = contact ? contact->get_FixtureA() : own;
    Ref<GamePhysics::Fixture> second = contact ? contact->get_FixtureB() : other;
    const bool circles = ScriptRuntime::As<GamePhysics::CircleShape>(first->get_Shape()) ||
                         ScriptRuntime::As<GamePhysics::CircleShape>(second->get_Shape());
    if (circles)
    {
        // The contact's own points stand for the manifold's with a circle.
        const int32_t count = contact ? contact->get_PointCount() : 0;
        for (int32_t i = 0; i < count; ++i)
            points->Add(contact->GetWorldPoint(i));
    }
    else
    {
        CollectOutlineCrossings(first, second);
        // Outlines that do not cross, for example one wholly within the other, cancel the contact
        // before the set's portal is even looked up.
        if (points->Count() == 0)
            return kIgnore;
    }

    Ref<Portal> portal = vehicle->GetPortalFor(bodySet);
    // Only the circle branch can arrive here without points, for instance when no contact was
    // given; the contact then stands, as it does when the set has no portal.
    if (points->Count() == 0 || !portal)
        return kPass;
    for (int32_t i = 0; i < points->Count(); ++i)
        if (!InsideOpening(portal, (*points)[i]))
            return kPass;
    return kIgnore;
}
} // namespace Brenvik
