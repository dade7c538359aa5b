#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/Fixture.h"
#include "StandIns/GamePhysics2D/ListSlots.h"
#include "StandIns/GamePhysics2D/RayReceiver.h"
#include "StandIns/GamePhysics2D/Shapes.h"

#include <cmath>

namespace Brenvik
{
namespace FarseerWorldQueriesDetail
{
using Colliders = System::Collections::Generic::List<FarseerCollider>;
constexpr int32_t kEveryFixture = 2147483647;

bool IsUsableRay(Vector2 origin, Vector2 direction, float length)
{
    const float values[] = {origin.x, origin.y, direction.x, direction.y, length};
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    // A direction whose squared length is 0 in float (below about 1e-23) scales to an infinite end.
    return length != 0.0f && direction.x * direction.x + direction.y * direction.y > 0.0f;
}

bool SharesCategory(const GamePhysics::Fixture& fixture, int32_t mask)
{
    return (const_cast<GamePhysics::Fixture&>(fixture).get_CollisionCategories() & mask) != 0;
}

// Every fixture a ray crosses, as its collider (the fixture's user data; null when it has none, an
// invalid-cast failure when it holds something else); the ray is never clipped.
class ColliderCollector final : public GamePhysics::RayReceiver
{
public:
    explicit ColliderCollector(Colliders& found) : m_Found(found) {}
    float ReportFixture(GamePhysics::Fixture& fixture, Vector2, Vector2, float) override
    {
        m_Found.Add(ScriptRuntime::Cast<FarseerCollider>(fixture.PeekUserData()));
        return 1.0f;
    }

private:
    Colliders& m_Found;
};

// The collider's shape placed at its body's pose; false when it has no fixture or body.
bool Placement(FarseerCollider& collider, Vector2& position, float& angle)
{
    Ref<FarseerRigidbody> owner = collider.get_rigidbody();
    if (!collider.get_hasFixture() || !owner)
        return false;
    owner->EnsureBody();
    Ref<GamePhysics::Body> body = owner->get_body();
    if (!body)
        return false;
    position = body->get_Position();
    angle = body->get_Rotation();
    return true;
}
} // namespace FarseerWorldQueriesDetail
using namespace FarseerWorldQueriesDetail;

bool FarseerWorld::RayCast(Vector2 origin, Vector2 direction, float length, int32_t layerMask,
                           Ref<FarseerRaycastFilter> filter, ScriptRuntime::Out<FarseerRaycastHit> hit)
{
    if (!World)
        ScriptRuntime::ThrowNullReference();
    raycaster.layerMask = layerMask;
    // The library asserts on a segment of no length; such a ray simply hits nothing.
    if (IsUsableRay(origin, direction, length))
    {
        const float scale = length / std::sqrt(direction.x * direction.x + direction.y * direction.y);
        const Vector2 end{origin.x + direction.x * scale, origin.y + direction.y * scale};
        using RayCallback = System::Func<float(Ref<GamePhysics::Fixture>, Vector2, Vector2, float)>;
        Ref<FarseerWorld> self(this);
        World->RayCast(RayCallback::FromLambda([self, filter](Ref<GamePhysics::Fixture> fixture, Vector2 point,
                                                               Vector2 normal, float fraction) {
                           return self->OnRayHit(fixture, filter, point, normal, fraction);
                       }),
                       origin, end);
    }
    FarseerRaycastHit result = raycaster.farseerRaycastHit;
    result.distance *= length;
    hit = result;
    raycaster = FarseerRaycaster{};
    return static_cast<bool>(result.fixture);
}

float FarseerWorld::OnRayHit(Ref<GamePhysics::Fixture> fixture, Ref<FarseerRaycastFilter> filter, Vector2 point,
                             Vector2 normal, float fraction)
{
    bool accepted = raycaster.layerMask == kEveryFixture || SharesCategory(*fixture, raycaster.layerMask);
    if (accepted && filter)
        accepted = filter->Invoke(fixture, point, normal);
    if (!accepted)
        return -1.0f; // skip it and keep the ray's length
    raycaster.farseerRaycastHit = FarseerRaycastHit{fixture, point, normal, fraction};
    return fraction; // clips the ray: only nearer fixtures are reported from here on
}

Ref<Colliders> FarseerWorld::RayCastAll(Vector2 from, Vector2 to)
{
    if (!World)
        ScriptRuntime::ThrowNullReference();
    Ref<Colliders> found = ScriptRuntime::New<Colliders>();
    RayCastAll(from, to, *found);
    return found;
}

void FarseerWorld::RayCastAll(Vector2 from, Vector2 to, Colliders& results)
{
    if (!World)
        ScriptRuntime::ThrowNullReference();
    results.Clear();
    ColliderCollector collect(results);
    World->RayCast(collect, from, to);
}

void FarseerWorld::OverlapCircle(Ref<Colliders> results, Vector2 center, float radius)
{
    OverlapCircle(results, -1, center, radius);
}

void FarseerWorld::OverlapCircle(Ref<Colliders> results, int32_t mask, Vector2 center, float radius)
{
    Ref<GamePhysics::CircleShape> circle = ScriptRuntime::New<GamePhysics::CircleShape>(radius, 1.0f);
    circle->set_Position(center);
    CollectOverlaps(results, mask, circle);
}

void FarseerWorld::CollectOverlaps(Ref<Colliders> results, int32_t mask, Ref<GamePhysics::Shape> shape)
{
    for (int32_t i = 0; i < colliders->Count(); ++i)
    {
        Ref<FarseerCollider> collider = (*colliders)[i];
        Vector2 position{};
        float angle = 0.0f;
        if (!collider->get_hasFixture() || !SharesCategory(*collider->get_fixture(), mask) ||
            !Placement(*collider, position, angle))
            continue;
        if (GamePhysics::Shape::Overlap(shape, collider->get_fixture()->get_Shape(), true, Vector2{}, 0.0f, position,
                                        angle))
            results->Add(collider);
    }
}

bool FarseerWorld::OverlapPoint(Vector2 point, int32_t mask, Ref<FarseerRaycastFilter> filter)
{
    // Without a world no collider has a fixture.
    if (!World)
        return false;
    // Only a fixture whose broad-phase box holds the point can hold it (the box takes in the shape and its
    // skin), so the world's tree names the few to test, each on the shape its fixture already holds.
    bool found = false;
    using BoxCallback = System::Func<bool(Ref<GamePhysics::Fixture>)>;
    World->QueryAABB(BoxCallback::FromLambda([this, point, mask, filter, &found](Ref<GamePhysics::Fixture> fixture) {
                         Ref<FarseerCollider> collider = ScriptRuntime::As<FarseerCollider>(fixture->PeekUserData());
                         Vector2 position{};
                         float angle = 0.0f;
                         if (!collider || collider->get_fixture() != fixture || !SharesCategory(*fixture, mask) ||
                             GamePhysics::ListSlots::Find(*colliders, *collider) < 0 ||
                             !Placement(*collider, position, angle) ||
                             !fixture->OutlineHoldsPoint(point, position, angle))
                             return true;
                         found = !filter || filter->Invoke(fixture, point, Vector2{});
                         return !found; // the first accepted one ends the query
                     }),
                     point, point);
    return found;
}

bool FarseerWorld::CollidersOverlap(Ref<FarseerCollider> a, Ref<FarseerCollider> b)
{
    Vector2 positionA{};
    Vector2 positionB{};
    float angleA = 0.0f;
    float angleB = 0.0f;
    if (!Placement(*a, positionA, angleA) || !Placement(*b, positionB, angleB))
        return false;
    return GamePhysics::Shape::Overlap(a->get_fixture()->get_Shape(), b->get_fixture()->get_Shape(), true, positionA,
                                       angleA, positionB, angleB);
}

Ref<System::Collections::Generic::List<GamePhysics::Body>> FarseerWorld::get_BodyList()
{
    if (!World)
        ScriptRuntime::ThrowNullReference();
    return World->get_BodyList();
}
} // namespace Brenvik
