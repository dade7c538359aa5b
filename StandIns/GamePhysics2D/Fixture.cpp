/*
 * Keeps a fixture's settings in the wrapper and carries them to its one or two Box2D fixtures. The
 * wrapper has three states: gone (no body, so RequireNative raises), queued (a body but no Box2D
 * fixture yet) and made. Setters for friction, restitution, the sensor flag and the filter bits
 * store the value first and then go through ApplyToFaces, so a later CreateNative picks it up as
 * well. World changes wait in the world's queue while it is locked.
 */
#include "StandIns/GamePhysics2D/Fixture.h"

#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/Box2DConversions.h"
#include "StandIns/GamePhysics2D/FiniteValues.h"
#include "StandIns/GamePhysics2D/RaiseInWorld.h"
#include "StandIns/GamePhysics2D/Shapes.h"
#include "StandIns/GamePhysics2D/World.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>

namespace GamePhysics
{
namespace
{
// Runs change on the Box2D fixture now, or queues it in request order while the fixture's creation is
// queued or (for a change Box2D should not see mid-step) while the world is locked.
template <class Change> void ApplyToFixture(Fixture& fixture, bool worldChange, Change change)
{
    // Raises for a fixture that is gone, before its body is dereferenced on the next line; null
    // here means the creation is still queued.
    b2Fixture* native = fixture.RequireNative();
    World& world = fixture.GetBody()->RequireWorld();
    // A fixture's change may wake its body (a sensor flag does).
    const auto noteBody = [](Fixture& changed) {
        // The change may have raised callbacks, so the body is looked up again rather than
        // remembered from before it.
        if (Body* body = changed.GetBody(); body != nullptr && body->GetNative() != nullptr)
            body->RequireWorld().NoteMayMove(*body);
    };
    // Friction, restitution and density take this path even mid-step, as Box2D's setters for them
    // only store a number.
    if (native != nullptr && !worldChange)
    {
        change(*native);
        noteBody(fixture);
        return;
    }
    if (native != nullptr && !world.get_IsLocked())
    {
        WorldCallbackScope scope(world); // contact ends it raises queue their changes until it is done
        change(*native);
        noteBody(fixture);
        return;
    }
    // The counted reference keeps the wrapper alive until the queue runs. The Box2D fixture is
    // read again at that point: it may have been made since the request, or destroyed, in which
    // case the change is dropped.
    Ref<Fixture> self(&fixture);
    world.RunOrQueue([self, change, noteBody]() {
        if (b2Fixture* queued = self->GetNative())
        {
            change(*queued);
            noteBody(*self);
        }
    });
}

// The same for a setting that both Box2D fixtures of a shape with a back face carry.
template <class Change> void ApplyToFaces(Fixture& fixture, bool worldChange, Change change)
{
    Fixture* target = &fixture; // kept alive by ApplyToFixture while queued
    ApplyToFixture(fixture, worldChange, [target, change](b2Fixture& front) {
        change(front);
        // Looked up when the change runs, not when it is asked for, since a queued creation has no
        // back face yet.
        if (b2Fixture* back = target->GetNativeBack())
            change(*back);
    });
}
} // namespace

// Only ties the wrapper to its body and shape; m_Native stays null until CreateNative runs.
void Fixture::Attach(Body* body, int32_t fixtureId, Ref<Shape> shape, Ref<System::Object> userData)
{
    m_Body = body;
    m_FixtureId = fixtureId;
    m_Shape = shape;
    m_UserData = userData;
}

void Fixture::CreateNative(b2Body& body)
{
    // Checked at creation because the shape's values may have changed while the request was
    // queued. On failure both Box2D pointers stay null.
    if (!m_Shape->CheckBuildable("Body.CreateFixture"))
        return;
    b2FixtureDef definition;
    definition.density = m_Shape->get_Density();
    definition.friction = m_Friction;
    definition.restitution = m_Restitution;
    definition.isSensor = m_IsSensor;
    // FromNative reads this pointer back for contacts and queries. It is not a counted reference,
    // so the wrapper must outlive its Box2D fixtures; the back face carries the same one.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Native = m_Shape->CreateNativeFixture(body, definition);
    m_NativeBack = m_Shape->CreateBackFaceFixture(body, definition);
}

void Fixture::DestroyNatives(b2Body& body)
{
    b2Fixture* front = m_Native;
    b2Fixture* back = m_NativeBack;
    // Forgotten before they are destroyed: destroying raises contact ends, and a handler that
    // comes back to this fixture must find null, not a pointer to a freed fixture.
    m_Native = nullptr;
    m_NativeBack = nullptr;
    if (front != nullptr)
        body.DestroyFixture(front);
    if (back != nullptr)
        body.DestroyFixture(back);
}

Fixture* Fixture::FromNative(b2Fixture* native)
{
    return reinterpret_cast<Fixture*>(native->GetUserData().pointer);
}

b2Fixture* Fixture::RequireNative()
{
    if (m_Body == nullptr)
        ScriptRuntime::ThrowNullReference();
    return m_Native;
}

// Destroys nothing in Box2D; it only drops the pointers. The null body is what makes RequireNative
// raise from now on, while the shape, user data and handlers stay. Resetting the idle inputs
// releases the owners and delegates they held.
void Fixture::Clear()
{
    m_Native = nullptr;
    m_NativeBack = nullptr;
    m_Body = nullptr;
    m_IdleInputs.Reset(nullptr);
}

bool Fixture::IdleCheckInputs::Hold(const System::Object* handlers) const
{
    // A check that named nothing, or more fields than fit, can't be verified, so its answer lasts
    // for one handler epoch only.
    if (!m_Named || m_Overflowed || m_Handlers.GetObject() != handlers)
        return false;
    for (int32_t i = 0; i < m_Count; ++i)
        if (m_Fields[i].read(m_Fields[i].field) != m_Fields[i].seen.GetObject())
            return false;
    return true;
}

void Fixture::IdleCheckInputs::Reset(System::Object* handlers)
{
    // Emptying the used entries releases their references; lowering the count alone would keep the
    // objects alive.
    for (int32_t i = 0; i < m_Count; ++i)
        m_Fields[i] = Field{};
    m_Count = 0;
    m_Handlers = Ref<System::Object>(handlers);
    m_Named = false;
    m_Overflowed = false;
}

// Goes from the cheapest test to the dearest. For example, the first contact in epoch 7 runs the
// check, later ones in epoch 7 return the kept answer, and the first in epoch 8 compares the
// inputs and runs the check again only if one differs.
bool Fixture::RaisesAfterCollision() const
{
    if (AfterCollision.IsNull())
        return false;
    if (m_AfterCollisionIdle == nullptr)
        return true;
    const uint64_t epoch = World::HandlerEpoch();
    if (m_IdleCheckEpoch == epoch)
        return m_IdleCheckRaises;
    if (!m_IdleInputs.Hold(AfterCollision.GetObject()))
    {
        // Must come before the check, which writes the fields it reads into these inputs.
        m_IdleInputs.Reset(AfterCollision.GetObject());
        m_IdleCheckRaises = !m_AfterCollisionIdle(*AfterCollision.Get(), m_IdleInputs);
    }
    m_IdleCheckEpoch = epoch;
    return m_IdleCheckRaises;
}

bool Fixture::ShouldCollide(const Fixture& a, const Fixture& b)
{
    // Both directions must match. With categories 2 and mask 1 against categories 1 and mask 4,
    // the second test gives 1 & 1 but the first gives 2 & 4 = 0, so they stay apart. The default
    // mask of -1 has every bit set.
    return (a.m_CollisionCategories & b.m_CollidesWith) != 0 && (b.m_CollisionCategories & a.m_CollidesWith) != 0;
}

Ref<Body> Fixture::get_Body()
{
    RequireNative();
    return Ref<Body>(m_Body);
}

Ref<Shape> Fixture::get_Shape()
{
    RequireNative();
    return m_Shape;
}

float Fixture::get_Friction()
{
    RequireNative();
    return m_Friction;
}

void Fixture::set_Friction(float value)
{
    RequireNative();
    if (RefuseNonFinite("Fixture.set_Friction", {value}))
        return;
    m_Friction = value;
    ApplyToFaces(*this, false, [value](b2Fixture& native) { native.SetFriction(value); });
}

float Fixture::get_Restitution()
{
    RequireNative();
    return m_Restitution;
}

void Fixture::set_Restitution(float value)
{
    RequireNative();
    if (RefuseNonFinite("Fixture.set_Restitution", {value}))
        return;
    m_Restitution = value;
    ApplyToFaces(*this, false, [value](b2Fixture& native) { native.SetRestitution(value); });
}

float Fixture::get_Density()
{
    b2Fixture* native = RequireNative();
    // Density is not kept in the wrapper: the Box2D fixture holds it, and until that exists the
    // shape's value is given.
    return native != nullptr ? native->GetDensity() : m_Shape->get_Density();
}

void Fixture::set_Density(float value)
{
    RequireNative();
    if (RefuseNonFinite("Fixture.set_Density", {value}))
        return;
    if (value < 0.0f)
    {
        ReportRefusal("Fixture.set_Density", "the density is negative");
        return;
    }
    ApplyToFaces(*this, false, [value](b2Fixture& native) { native.SetDensity(value); });
}

bool Fixture::get_IsSensor()
{
    RequireNative();
    return m_IsSensor;
}

void Fixture::set_IsSensor(bool value)
{
    RequireNative();
    m_IsSensor = value;
    // A world change, because a changed sensor flag wakes the body.
    ApplyToFaces(*this, true, [value](b2Fixture& native) { native.SetSensor(value); });
}

int32_t Fixture::get_CollisionCategories()
{
    RequireNative();
    return m_CollisionCategories;
}

void Fixture::set_CollisionCategories(int32_t value)
{
    RequireNative();
    m_CollisionCategories = value;
    // No value is passed on: the world's filter reads the bits from the wrapper, so they are
    // stored first, and Refilter makes Box2D ask again about existing contacts.
    ApplyToFaces(*this, true, [](b2Fixture& native) { native.Refilter(); });
}

int32_t Fixture::get_CollidesWith()
{
    RequireNative();
    return m_CollidesWith;
}

void Fixture::set_CollidesWith(int32_t value)
{
    RequireNative();
    m_CollidesWith = value;
    ApplyToFaces(*this, true, [](b2Fixture& native) { native.Refilter(); });
}

bool Fixture::TestPoint(Vector2 worldPoint)
{
    b2Fixture* native = RequireNative();
    if (native == nullptr || RefuseNonFinite("Fixture.TestPoint", {worldPoint.x, worldPoint.y}))
        return false;
    return native->TestPoint(ToLibrary(worldPoint));
}

bool Fixture::OutlineHoldsPoint(Vector2 point, Vector2 position, float angle) const
{
    // Tests m_Native directly instead of calling RequireNative, so a fixture that is gone answers
    // false here rather than raising.
    if (m_Native == nullptr ||
        RefuseNonFinite("Fixture.OutlineHoldsPoint", {point.x, point.y, position.x, position.y, angle}))
        return false;
    const b2Shape& shape = *m_Native->GetShape();
    // A circle's radius is its outline, where a polygon's or an edge's is a skin about the outline: the
    // distance test counts the radii only for a circle. The probe is then a bare point; otherwise a unit
    // circle at the point, whose radius only widens the box each child is first tested against.
    const bool disc = shape.GetType() == b2Shape::e_circle;
    b2CircleShape probe;
    probe.m_radius = disc ? 0.0f : 1.0f;
    probe.m_p = b2Vec2(0.0f, 0.0f);
    return Shape::OverlapBuilt(probe, shape, disc, b2Transform(ToLibrary(point), b2Rot(0.0f)),
                               b2Transform(ToLibrary(position), b2Rot(angle)));
}

void Fixture::GetAABB(ScriptRuntime::Out<Vector2> lower, ScriptRuntime::Out<Vector2> upper)
{
    b2Fixture* native = RequireNative();
    if (native == nullptr)
    {
        lower = Vector2{0.0f, 0.0f};
        upper = Vector2{0.0f, 0.0f};
        return;
    }
    const b2AABB& box = native->GetAABB(0);
    lower = ToVector2(box.lowerBound);
    upper = ToVector2(box.upperBound);
}

bool Fixture::RayCast(Vector2 from, Vector2 to, ScriptRuntime::Out<Vector2> normal, ScriptRuntime::Out<float> fraction)
{
    b2Fixture* native = RequireNative();
    // Zeroed first so that each return of false below leaves both outputs at zero.
    normal = Vector2{0.0f, 0.0f};
    fraction = 0.0f;
    if (native == nullptr || RefuseNonFinite("Fixture.RayCast", {from.x, from.y, to.x, to.y}))
        return false;
    b2RayCastInput input;
    input.p1 = ToLibrary(from);
    input.p2 = ToLibrary(to);
    // Limits the ray to the segment: from (0, 0) to (10, 0), a hit at x = 4 gives the fraction
    // 0.4.
    input.maxFraction = 1.0f;
    b2RayCastOutput output;
    if (!native->RayCast(&output, input, 0))
        return false;
    normal = ToVector2(output.normal);
    fraction = output.fraction;
    return true;
}

void Fixture::RefreshShape()
{
    RequireNative();
    if (!m_Shape->CheckBuildable("Fixture.RefreshShape"))
        return;
    Ref<Fixture> self(this);
    ApplyToFixture(*this, true, [self](b2Fixture& native) {
        // Taken before the branch below, which may destroy native; the body is still needed after
        // that.
        b2Body& body = *native.GetBody();
        if (self->m_Shape->RefreshNativeShape(*native.GetShape()))
        {
            if (self->m_NativeBack != nullptr)
                self->m_Shape->RefreshBackFaceShape(*self->m_NativeBack->GetShape());
            // The shape's density replaces one set through set_Density.
            native.SetDensity(self->m_Shape->get_Density());
        }
        else
        {
            WorldCallbackScope scope(self->m_Body->RequireWorld()); // contact ends of the old fixture
            self->DestroyNatives(body);
            // Friction, restitution, sensor flag and user data are set again from the wrapper, so
            // they survive the rebuild.
            self->CreateNative(body);
        }
        // Works the mass out from the fixtures again, so a mass, centre or inertia set by hand on
        // the body is lost.
        body.ResetMassData();
        body.SetTransform(body.GetPosition(), body.GetAngle()); // moves the fixtures' broad-phase boxes
    });
}

void Fixture::Dispose()
{
    // Clear leaves the body null, so a repeated call ends here instead of raising.
    if (m_Body == nullptr)
        return;
    m_Body->DestroyFixture(Ref<Fixture>(this));
}
} // namespace GamePhysics
