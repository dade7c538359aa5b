/*
 * Puts a script-facing body in front of a Box2D body that may not exist yet. Two pointers hold its
 * state: with a world but no Box2D body its creation is still queued, and with neither it is
 * destroyed or was never attached, so members that need the world raise a null reference. Getters
 * read Box2D directly, or answer a queued value or a default while the creation waits. Changes go
 * through ApplyToBody, which runs them now or queues them; float arguments are checked for
 * finiteness first, at the time of the call. Fixtures are listed here from the moment they are
 * requested, and destroying the body clears them with it.
 */
#include "StandIns/GamePhysics2D/Body.h"

#include "StandIns/GamePhysics2D/Box2DConversions.h"
#include "StandIns/GamePhysics2D/FiniteValues.h"
#include "StandIns/GamePhysics2D/Fixture.h"
#include "StandIns/GamePhysics2D/RaiseInWorld.h"
#include "StandIns/GamePhysics2D/Shapes.h"
#include "StandIns/GamePhysics2D/World.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

namespace GamePhysics
{
using System::Collections::Generic::List;

namespace
{
// A changed body may move (or was moved): the world looks at it after the next step. Not a destroyed one.
void NoteChanged(Body& body)
{
    // Dispose's change clears the body before this runs; without the test RequireWorld would raise
    // a null reference at the end of each successful destroy.
    if (body.GetNative() != nullptr)
        body.RequireWorld().NoteMayMove(body);
}

// Runs change on the Box2D body now, or queues it in request order: always while the body's creation is
// still queued, and for a world change (one Box2D refuses while locked) while the world is locked.
template <class Change> void ApplyToBody(Body& body, bool worldChange, Change change)
{
    b2Body* native = body.RequireNative();
    World& world = body.RequireWorld();
    // Velocities, damping, forces and flags take this path even while the world is locked, so a
    // contact handler sees its change at once.
    if (native != nullptr && !worldChange)
    {
        change(*native);
        NoteChanged(body);
        return;
    }
    if (native != nullptr && !world.get_IsLocked())
    {
        // A world change may raise contact ends (a type change or a disable drops contacts): what their
        // handlers ask for waits until it is done.
        WorldCallbackScope scope(world);
        change(*native);
        NoteChanged(body);
        return;
    }
    // The queued change holds a reference because it can run long after this call returned. That
    // also covers changes that capture a plain this.
    Ref<Body> self(&body);
    world.RunOrQueue([self, change]() {
        // Looked up again when the change runs: the body was perhaps still waiting for its
        // creation at the request, or an earlier queued change has destroyed it since, and then
        // this one is dropped.
        if (b2Body* queued = self->GetNative())
        {
            change(*queued);
            NoteChanged(*self);
        }
    });
}

float LengthSquared(Vector2 value)
{
    return value.x * value.x + value.y * value.y;
}
} // namespace

// The native pointer is null when the creation is queued. The fixture list exists from here on, so
// fixtures can be added before there is a Box2D body.
void Body::Attach(World* world, int32_t bodyId, b2Body* native)
{
    m_World = world;
    m_BodyId = bodyId;
    m_Native = native;
    m_Fixtures = ScriptRuntime::New<List<Fixture>>();
}

// Raises for a destroyed body, but returns null for one whose creation waits, so callers must
// still test the result.
b2Body* Body::RequireNative()
{
    if (m_World == nullptr)
        ScriptRuntime::ThrowNullReference();
    return m_Native;
}

World& Body::RequireWorld()
{
    if (m_World == nullptr)
        ScriptRuntime::ThrowNullReference();
    return *m_World;
}

Ref<World> Body::get_World()
{
    return Ref<World>(&RequireWorld());
}

void Body::Clear()
{
    // A body that was never attached has no list. This only drops pointers; destroying the Box2D
    // body is Dispose's work and comes before it.
    if (!m_Fixtures.IsNull())
    {
        for (int32_t index = 0; index < m_Fixtures->Count(); ++index)
            (*m_Fixtures)[index]->Clear();
        m_Fixtures->Clear();
    }
    m_Native = nullptr;
    m_World = nullptr;
}

void Body::ForgetFixture(Fixture& fixture)
{
    // Callers hold their own reference to the fixture, as the list gives up its entry here.
    fixture.Clear();
    m_Fixtures->Remove(Ref<Fixture>(&fixture));
}

int32_t Body::get_BodyType()
{
    b2Body* native = RequireNative();
    return native != nullptr ? static_cast<int32_t>(native->GetType()) : m_QueuedType;
}

void Body::set_BodyType(int32_t value)
{
    if (value < World::StaticBody || value > World::DynamicBody)
    {
        // Called only for its check: a destroyed body raises a null reference instead of reporting
        // a bad type.
        RequireNative();
        ReportRefusal("Body.set_BodyType", "the body type is not 0, 1 or 2");
        return;
    }
    ApplyToBody(*this, true, [this, value](b2Body& native) {
        // The range test above makes the cast valid, since Box2D numbers its types 0 static, 1
        // kinematic and 2 dynamic.
        native.SetType(static_cast<b2BodyType>(value));
        // Done with the type change, not at the request, so the world's count matches the type
        // Box2D has. A kinematic body counts as movable.
        RequireWorld().CountMovable(*this, value != World::StaticBody);
    });
}

Vector2 Body::get_Position()
{
    b2Body* native = RequireNative();
    return native != nullptr ? ToVector2(native->GetPosition()) : m_QueuedPosition;
}

void Body::set_Position(Vector2 value)
{
    RequireNative();
    if (RefuseNonFinite("Body.set_Position", {value.x, value.y}))
        return;
    // The angle is read when the change runs. With position (1, 2) and then rotation 0.5 queued,
    // each keeps what the other set and the body ends with both.
    ApplyToBody(*this, true, [value](b2Body& native) { native.SetTransform(ToLibrary(value), native.GetAngle()); });
}

float Body::get_Rotation()
{
    b2Body* native = RequireNative();
    return native != nullptr ? native->GetAngle() : m_QueuedAngle;
}

void Body::set_Rotation(float radians)
{
    RequireNative();
    if (RefuseNonFinite("Body.set_Rotation", {radians}))
        return;
    ApplyToBody(*this, true, [radians](b2Body& native) { native.SetTransform(native.GetPosition(), radians); });
}

void Body::SetTransform(Vector2 position, float radians)
{
    RequireNative();
    if (RefuseNonFinite("Body.SetTransform", {position.x, position.y, radians}))
        return;
    ApplyToBody(*this, true,
                [position, radians](b2Body& native) { native.SetTransform(ToLibrary(position), radians); });
}

Vector2 Body::get_LinearVelocity()
{
    b2Body* native = RequireNative();
    return native != nullptr ? ToVector2(native->GetLinearVelocity()) : Vector2{0.0f, 0.0f};
}

void Body::set_LinearVelocity(Vector2 value)
{
    RequireNative();
    if (RefuseNonFinite("Body.set_LinearVelocity", {value.x, value.y}))
        return;
    ApplyToBody(*this, false, [value](b2Body& native) { native.SetLinearVelocity(ToLibrary(value)); });
}

float Body::get_AngularVelocity()
{
    b2Body* native = RequireNative();
    return native != nullptr ? native->GetAngularVelocity() : 0.0f;
}

void Body::set_AngularVelocity(float value)
{
    RequireNative();
    if (RefuseNonFinite("Body.set_AngularVelocity", {value}))
        return;
    ApplyToBody(*this, false, [value](b2Body& native) { native.SetAngularVelocity(value); });
}

float Body::get_LinearDamping()
{
    b2Body* native = RequireNative();
    return native != nullptr ? native->GetLinearDamping() : 0.0f;
}

void Body::set_LinearDamping(float value)
{
    RequireNative();
    if (RefuseNonFinite("Body.set_LinearDamping", {value}))
        return;
    ApplyToBody(*this, false, [value](b2Body& native) { native.SetLinearDamping(value); });
}

float Body::get_AngularDamping()
{
    b2Body* native = RequireNative();
    return native != nullptr ? native->GetAngularDamping() : 0.0f;
}

void Body::set_AngularDamping(float value)
{
    RequireNative();
    if (RefuseNonFinite("Body.set_AngularDamping", {value}))
        return;
    ApplyToBody(*this, false, [value](b2Body& native) { native.SetAngularDamping(value); });
}

bool Body::get_IgnoreGravity()
{
    b2Body* native = RequireNative();
    // The flag is stored as the gravity scale, so only a scale of exactly 0 reads as ignoring
    // gravity, and setting false writes 1 whatever the scale was before.
    return native != nullptr && native->GetGravityScale() == 0.0f;
}

void Body::set_IgnoreGravity(bool value)
{
    ApplyToBody(*this, false, [value](b2Body& native) { native.SetGravityScale(value ? 0.0f : 1.0f); });
}

bool Body::get_SleepingAllowed()
{
    b2Body* native = RequireNative();
    // While the creation waits this answers true, as do Awake and Enabled: Box2D's defaults for a
    // new body.
    return native == nullptr || native->IsSleepingAllowed();
}

void Body::set_SleepingAllowed(bool value)
{
    ApplyToBody(*this, false, [value](b2Body& native) { native.SetSleepingAllowed(value); });
}

bool Body::get_Awake()
{
    b2Body* native = RequireNative();
    return native == nullptr || native->IsAwake();
}

void Body::set_Awake(bool value)
{
    ApplyToBody(*this, false, [value](b2Body& native) { native.SetAwake(value); });
}

bool Body::get_Enabled()
{
    b2Body* native = RequireNative();
    return native == nullptr || native->IsEnabled();
}

void Body::set_Enabled(bool value)
{
    // A world change, because enabling or disabling adds or removes the body's collision proxies,
    // which Box2D refuses during a step.
    ApplyToBody(*this, true, [value](b2Body& native) { native.SetEnabled(value); });
}

float Body::get_Mass()
{
    b2Body* native = RequireNative();
    return native != nullptr ? native->GetMass() : 0.0f;
}

// Box2D takes the inertia about the body origin and asserts unless it exceeds mass x |centre|^2; the
// layer keeps the inertia about the centre of mass, so it passes that plus mass x |centre|^2, or 0 (no
// rotational inertia) when Box2D's own subtraction would not come out above 0.
void Body::SetMassProperties(float mass, Vector2 center, float centralInertia)
{
    b2MassData data;
    // Box2D also turns a mass of 0 or less into 1. Doing it here first keeps the inertia sum below
    // on the same mass that Box2D will subtract with.
    data.mass = mass > 0.0f ? mass : 1.0f;
    data.center = ToLibrary(center);
    data.I = 0.0f;
    if (centralInertia > 0.0f)
    {
        // Example: mass 3, centre (1, 0) and central inertia 2 pass 5, and Box2D subtracts 3 to
        // get 2 back.
        const float aboutOrigin = centralInertia + data.mass * b2Dot(data.center, data.center);
        // Repeats Box2D's subtraction because rounding can swallow a small inertia: 0.000001 with
        // mass 1 and centre (100, 0) sums to 10000 in a float, which leaves 0.
        if (aboutOrigin - data.mass * b2Dot(data.center, data.center) > 0.0f)
            data.I = aboutOrigin;
    }
    // Uses the pointer without a test, so call it only from inside a change that ApplyToBody runs.
    m_Native->SetMassData(&data);
}

void Body::set_Mass(float value)
{
    RequireNative();
    if (RefuseNonFinite("Body.set_Mass", {value}))
        return;
    ApplyToBody(*this, true, [this, value](b2Body& native) {
        if (native.GetType() != b2_dynamicBody)
            return;
        const Vector2 center = ToVector2(native.GetLocalCenter());
        // GetInertia is about the body origin, so the centre's share comes off with the old mass.
        // Example: mass 2, centre (1, 0) and inertia 5 give 3 about the centre; a new mass of 4
        // then makes the inertia read 7.
        const float central = native.GetInertia() - native.GetMass() * LengthSquared(center);
        SetMassProperties(value, center, central);
    });
}

float Body::get_Inertia()
{
    b2Body* native = RequireNative();
    return native != nullptr ? native->GetInertia() : 0.0f;
}

void Body::set_Inertia(float value)
{
    RequireNative();
    if (RefuseNonFinite("Body.set_Inertia", {value}))
        return;
    ApplyToBody(*this, true, [this, value](b2Body& native) {
        if (native.GetType() != b2_dynamicBody || !(value > 0.0f))
            return;
        const Vector2 center = ToVector2(native.GetLocalCenter());
        // The value is about the body origin, like the one get_Inertia returns. With mass 2 and
        // centre (3, 0) the centre's share is 18: 20 is taken and leaves 2 about the centre, while
        // 18 or less changes nothing and reports nothing.
        const float central = value - native.GetMass() * LengthSquared(center);
        if (central > 0.0f)
            SetMassProperties(native.GetMass(), center, central);
    });
}

Vector2 Body::get_LocalCenter()
{
    b2Body* native = RequireNative();
    return native != nullptr ? ToVector2(native->GetLocalCenter()) : Vector2{0.0f, 0.0f};
}

void Body::set_LocalCenter(Vector2 value)
{
    RequireNative();
    if (RefuseNonFinite("Body.set_LocalCenter", {value.x, value.y}))
        return;
    ApplyToBody(*this, true, [this, value](b2Body& native) {
        if (native.GetType() != b2_dynamicBody)
            return;
        // Worked out with the old centre, so the inertia about the centre of mass survives the
        // move while the one about the origin changes: mass 2 and central inertia 3, moved from
        // (0, 0) to (2, 0), go from 3 to 11.
        const float central =
            native.GetInertia() - native.GetMass() * LengthSquared(ToVector2(native.GetLocalCenter()));
        SetMassProperties(native.GetMass(), value, central);
    });
}

Vector2 Body::get_WorldCenter()
{
    b2Body* native = RequireNative();
    // The local centre reads as zero while the creation waits, so the world centre is then the
    // queued position.
    return native != nullptr ? ToVector2(native->GetWorldCenter()) : m_QueuedPosition;
}

void Body::ResetMassData()
{
    // Replaces what the mass, inertia and centre setters stored with values computed from the
    // fixtures. Being a world change like them, it keeps its place among them in the queue.
    ApplyToBody(*this, true, [](b2Body& native) { native.ResetMassData(); });
}

void Body::ApplyForce(Vector2 force)
{
    RequireNative();
    if (RefuseNonFinite("Body.ApplyForce", {force.x, force.y}))
        return;
    // Acts at the body's origin, not its centre of mass, so a body with an off-centre mass also
    // turns. The origin is read when the change runs, and the last argument wakes a sleeping body.
    ApplyToBody(*this, false,
                [force](b2Body& native) { native.ApplyForce(ToLibrary(force), native.GetPosition(), true); });
}

void Body::ApplyForce(Vector2 force, Vector2 worldPoint)
{
    RequireNative();
    if (RefuseNonFinite("Body.ApplyForce", {force.x, force.y, worldPoint.x, worldPoint.y}))
        return;
    ApplyToBody(*this, false, [force, worldPoint](b2Body& native) {
        native.ApplyForce(ToLibrary(force), ToLibrary(worldPoint), true);
    });
}

void Body::ApplyTorque(float torque)
{
    RequireNative();
    if (RefuseNonFinite("Body.ApplyTorque", {torque}))
        return;
    ApplyToBody(*this, false, [torque](b2Body& native) { native.ApplyTorque(torque, true); });
}

void Body::ApplyLinearImpulse(Vector2 impulse)
{
    RequireNative();
    if (RefuseNonFinite("Body.ApplyLinearImpulse", {impulse.x, impulse.y}))
        return;
    ApplyToBody(*this, false, [impulse](b2Body& native) {
        // At the origin as in ApplyForce, but an impulse changes the velocity at once instead of
        // over the next step.
        native.ApplyLinearImpulse(ToLibrary(impulse), native.GetPosition(), true);
    });
}

void Body::ApplyLinearImpulse(Vector2 impulse, Vector2 worldPoint)
{
    RequireNative();
    if (RefuseNonFinite("Body.ApplyLinearImpulse", {impulse.x, impulse.y, worldPoint.x, worldPoint.y}))
        return;
    ApplyToBody(*this, false, [impulse, worldPoint](b2Body& native) {
        native.ApplyLinearImpulse(ToLibrary(impulse), ToLibrary(worldPoint), true);
    });
}

void Body::ApplyAngularImpulse(float impulse)
{
    RequireNative();
    if (RefuseNonFinite("Body.ApplyAngularImpulse", {impulse}))
        return;
    ApplyToBody(*this, false, [impulse](b2Body& native) { native.ApplyAngularImpulse(impulse, true); });
}

Vector2 Body::GetWorldPoint(Vector2 localPoint)
{
    b2Body* native = RequireNative();
    // Before the creation has run, both conversions return the point unchanged; the queued
    // position and angle are not applied.
    if (native == nullptr)
        return localPoint;
    return ToVector2(native->GetWorldPoint(ToLibrary(localPoint)));
}

Vector2 Body::GetLocalPoint(Vector2 worldPoint)
{
    b2Body* native = RequireNative();
    if (native == nullptr)
        return worldPoint;
    return ToVector2(native->GetLocalPoint(ToLibrary(worldPoint)));
}

Ref<Fixture> Body::CreateFixture(Ref<Shape> shape)
{
    return CreateFixture(shape, Ref<System::Object>());
}

Ref<Fixture> Body::CreateFixture(Ref<Shape> shape, Ref<System::Object> userData)
{
    World& world = RequireWorld();
    if (shape.IsNull())
        ScriptRuntime::ThrowArgumentNull("shape");
    // An unbuildable shape gives a null fixture, and neither an id nor a list entry is used up.
    if (!shape->CheckBuildable("Body.CreateFixture"))
        return Ref<Fixture>();
    Ref<Fixture> fixture = ScriptRuntime::New<Fixture>();
    fixture->Attach(this, world.TakeFixtureId(), shape, userData);
    // Listed at the request, so the list can hold fixtures that have no Box2D fixture yet.
    m_Fixtures->Add(fixture);
    Ref<Body> self(this);
    ApplyToBody(*this, true, [self, fixture](b2Body& native) {
        // The fixture may have been disposed of while its creation waited; creating it now would
        // bring it back.
        if (fixture->get_IsDisposed())
            return;
        fixture->CreateNative(native);
        if (fixture->GetNative() == nullptr)
            self->ForgetFixture(*fixture); // its shape became unbuildable while the creation waited
    });
    return fixture;
}

void Body::DestroyFixture(Ref<Fixture> fixture)
{
    RequireNative();
    if (fixture.IsNull())
        ScriptRuntime::ThrowArgumentNull("fixture");
    if (fixture->GetBody() != this)
        return; // gone already, or another body's
    Ref<Body> self(this);
    ApplyToBody(*this, true, [self, fixture](b2Body& native) {
        // Two destroys requested while the world is locked both pass the owner test above, as the
        // fixture is let go only when the first one runs. The second finds no Box2D fixture and
        // stops here.
        if (fixture->GetNative() == nullptr)
            return;
        World& world = self->RequireWorld();
        // Needed here as well as in ApplyToBody, whose scope covers only a change that runs
        // immediately and not one from the queue.
        world.EnterCallback(); // contact ends raised by the destroy queue their changes
        fixture->DestroyNatives(native);
        // After the destroy, so handlers of the contact ends still find the fixture attached to
        // its body.
        self->ForgetFixture(*fixture);
        world.LeaveCallback();
    });
}

Ref<List<Fixture>> Body::get_FixtureList()
{
    RequireNative();
    // The body's own list, not a copy: later creations and destroys show in it, and it is emptied
    // when the body goes.
    return m_Fixtures;
}

void Body::Dispose()
{
    // A second Dispose does nothing. While a first one waits in the queue the body still answers,
    // and a repeat queued behind it is dropped because the Box2D body is gone by then.
    if (m_World == nullptr)
        return;
    Ref<Body> self(this);
    ApplyToBody(*this, true, [self](b2Body& native) {
        // Fetched before Clear, which drops the world pointer that LeaveCallback still needs.
        World& world = self->RequireWorld();
        world.EnterCallback(); // joint goodbyes and contact ends raised by the destroy
        world.GetNative()->DestroyBody(&native);
        world.ForgetBody(*self);
        // Last of the three, so handlers raised by the destroy can still read this body and its
        // fixtures.
        self->Clear();
        world.LeaveCallback();
    });
}
} // namespace GamePhysics
