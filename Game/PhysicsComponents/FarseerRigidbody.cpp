/*
 * Ties an object's transform to one body of the physics world and keeps the two poses in step.
 * Bodies are made on demand: EnsureBody registers with the world owner, CreateBody builds the body
 * from the transform and the stored settings, and DestroyBody disposes it and puts the starting
 * pose back. The transform's angle is in degrees without the mirror sign, the body's in radians
 * with it, and m_AppliedAngle remembers the transform side. Code that changes one pose must
 * therefore keep that field and the other pose in line.
 */
#include "Game/PhysicsComponents/FarseerRigidbody.h"

#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/PhysicsComponents/TransformMirror.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace Brenvik
{
using QuarnEngine::Vector3;

// Returning does not promise a body, so callers test m_Body afterwards or go through RequireBody.
void FarseerRigidbody::EnsureBody()
{
    if (m_Body)
        return;
    if (!FarseerWorld::DoesInstanceExist())
        return;
    // -1 means that no destruction is on record. A body destroyed in the present world is not made
    // again by a mere property access; a new world version or OnDisable lifts the block.
    if (m_DestroyedInVersion != -1 && m_DestroyedInVersion == FarseerWorld::get_WorldVersion())
        return;
    m_WorldOwner = FarseerWorld::get_Instance();
    m_WorldOwner->AddBody(Ref<FarseerRigidbody>(this));
}

void FarseerRigidbody::OnDisable()
{
    Unregister();
    // Must follow Unregister, because DestroyBody records the current world version. The other way
    // round, EnsureBody would refuse a body after the component is enabled again in the same
    // world.
    m_DestroyedInVersion = -1;
}

void FarseerRigidbody::Unregister()
{
    if (m_WorldOwner)
        m_WorldOwner->RemoveBody(Ref<FarseerRigidbody>(this));
    DestroyBody();
}

void FarseerRigidbody::CreateBody(Ref<GamePhysics::World> world)
{
    // Dropping a former body also returns the transform to its saved pose, so the new body starts
    // from there, and that pose is then saved afresh.
    DestroyBody();
    if (!m_HasInitialLocalPosition)
        SaveInitialPose();
    Ref<QuarnEngine::Transform> transform = get_transform();
    // A transform angle of 30 degrees on a mirrored object gives the body -30 degrees, about
    // -0.524 radians, while m_AppliedAngle stays 30.
    m_AppliedAngle = TransformZAngle();
    const Vector3 position = transform->get_position();
    set_body(world->CreateBody(Vector2{position.x, position.y}, m_AppliedAngle * MirrorSign() * kDegreesToRadians,
                               bodyType));
    m_Body->set_UserData(Ref<System::Object>(this));
    m_Body->set_LinearDamping(linearDamping);
    m_Body->set_AngularDamping(angularDamping);
    m_Body->set_IgnoreGravity(ignoreGravity);
    m_Body->set_SleepingAllowed(sleepingAllowed);
    // Needs m_Body to be set already, since set_mass and SetWorldCenterOfMass both ask for the
    // body.
    ApplyMassData();
}

void FarseerRigidbody::DestroyBody()
{
    if (m_Body)
    {
        m_Body->Dispose();
        m_Body = nullptr;
        m_DestroyedInVersion = FarseerWorld::get_WorldVersion();
    }
    // Runs even without a body, and clearing the flags makes a second call harmless. The pose is
    // local, so an object whose parent has moved returns to its place relative to that parent.
    if (m_HasInitialLocalPosition)
    {
        Ref<QuarnEngine::Transform> transform = get_transform();
        transform->set_localPosition(m_InitialLocalPosition);
        transform->set_localRotation(m_InitialLocalRotation);
        m_HasInitialLocalPosition = false;
        m_HasInitialLocalRotation = false;
    }
}

// The former body is disposed before it is replaced, unless that has already happened elsewhere.
void FarseerRigidbody::set_body(Ref<GamePhysics::Body> value)
{
    if (m_Body && !m_Body->get_IsDisposed())
        m_Body->Dispose();
    m_Body = value;
}

QuarnEngine::Transform& FarseerRigidbody::CachedTransform()
{
    if (!m_Transform)
        m_Transform = get_transform();
    return *m_Transform;
}

// For calls that have no meaning without a body: they raise NullReferenceException, whereas the
// setters of stored settings keep the value and wait for a body.
GamePhysics::Body& FarseerRigidbody::RequireBody()
{
    EnsureBody();
    if (!m_Body)
        ScriptRuntime::ThrowNullReference();
    return *m_Body;
}

float FarseerRigidbody::MirrorSign()
{
    return TransformMirror::SignOf(Ref<QuarnEngine::Transform>(&CachedTransform()));
}

float FarseerRigidbody::TransformZAngle()
{
    return get_transform()->get_eulerAngles().z;
}

void FarseerRigidbody::MoveTransformTo(Vector2 position)
{
    WriteBackPosition(position);
}

// Returns the mirror sign taken from the rotation this write has just filled in, which spares the
// caller a separate MirrorSign call.
float FarseerRigidbody::WriteBackPosition(Vector2 position)
{
    CachedTransform().WriteBackPosition2D(position, m_WriteBack);
    return TransformMirror::SignOf(m_WriteBack.rotation);
}

// The former applied angle goes in and the new one comes back, so ApplyAngle later measures its
// difference from the pose written here.
void FarseerRigidbody::WriteBackPose(Vector2 position, float degrees)
{
    m_AppliedAngle = CachedTransform().WriteBackPose2D(position, degrees, m_AppliedAngle, m_WriteBack);
}

// Reads as zero while there is no body, unlike get_angularVelocity, which raises.
Vector2 FarseerRigidbody::get_velocity()
{
    EnsureBody();
    return m_Body ? m_Body->get_LinearVelocity() : Vector2{};
}

void FarseerRigidbody::set_velocity(Vector2 value)
{
    RequireBody().set_LinearVelocity(value);
}

float FarseerRigidbody::get_angularVelocity()
{
    return RequireBody().get_AngularVelocity() * kRadiansToDegrees * MirrorSign();
}

void FarseerRigidbody::set_angularVelocity(float degreesPerSecond)
{
    GamePhysics::Body& body = RequireBody();
    body.set_AngularVelocity(degreesPerSecond * kDegreesToRadians * MirrorSign());
}

Vector2 FarseerRigidbody::get_position()
{
    return RequireBody().get_Position();
}

// The transform moves even when no body can be made; a body created later then takes its position
// from the transform.
void FarseerRigidbody::set_position(Vector2 value)
{
    EnsureBody();
    // The counter is read before any write, so that KeepOwnWrite can hand over the exact span of
    // changes made here.
    const uint32_t before = QuarnEngine::Transform::GetWriteBackWatchedChanges();
    if (m_Body)
    {
        m_Body->set_Position(value);
        m_Body->set_Awake(true);
    }
    MoveTransformTo(value);
    KeepOwnWrite(before);
}

float FarseerRigidbody::get_rotation()
{
    EnsureBody();
    if (m_Body)
        return m_Body->get_Rotation() * kRadiansToDegrees;
    // The sign brings the transform's angle to the body's convention, so callers get the same kind
    // of value with or without a body.
    return TransformZAngle() * MirrorSign();
}

// Without a body nothing happens, and none is made. For a mirrored object 30 degrees goes to the
// body as it is and to the transform as -30.
void FarseerRigidbody::set_rotation(float degrees)
{
    if (!m_Body)
        return;
    const uint32_t before = QuarnEngine::Transform::GetWriteBackWatchedChanges();
    m_Body->set_Rotation(degrees * kDegreesToRadians);
    m_Body->set_Awake(true);
    ApplyAngle(degrees / MirrorSign());
    KeepOwnWrite(before);
}

void FarseerRigidbody::SetPositionAndRotation(Vector2 position, float degrees, bool makeInitial)
{
    if (!m_Body)
        return;
    const uint32_t before = QuarnEngine::Transform::GetWriteBackWatchedChanges();
    m_Body->SetTransform(position, degrees * kDegreesToRadians);
    m_Body->set_Awake(true);
    // The argument is evaluated first, so the position is written and the sign known before the
    // transform turns.
    ApplyAngle(degrees / WriteBackPosition(position));
    KeepOwnWrite(before);
    // Saved only after the move, so that DestroyBody will return the object to the new pose.
    if (makeInitial)
        SaveInitialPose();
}

void FarseerRigidbody::KeepOwnWrite(uint32_t before)
{
    // The transform now holds its body's pose and moved no other: the world owner's next write-back need
    // not visit every body for it. A transform with children may have moved other bodies' transforms.
    if (m_Body && m_WorldOwner && CachedTransform().get_childCount() == 0)
        m_WorldOwner->KeepOwnWrite(before, QuarnEngine::Transform::GetWriteBackWatchedChanges());
}

// Copies the other way from the setters: the transform is the source and the body follows. It has
// no wake call of its own.
void FarseerRigidbody::SyncBodyFromTransform()
{
    if (!m_Body)
        return;
    m_AppliedAngle = TransformZAngle();
    const Vector3 position = get_transform()->get_position();
    m_Body->SetTransform(Vector2{position.x, position.y}, m_AppliedAngle * MirrorSign() * kDegreesToRadians);
}

void FarseerRigidbody::RestartAtTransform()
{
    if (!m_Body)
        return;
    // The present pose replaces the saved one, so a later DestroyBody leaves the object here and
    // not at its earlier start.
    SaveInitialPose();
    SyncBodyFromTransform();
    m_Body->set_Awake(true);
}

void FarseerRigidbody::SaveInitialPose()
{
    Ref<QuarnEngine::Transform> transform = get_transform();
    m_InitialLocalPosition = transform->get_localPosition();
    m_HasInitialLocalPosition = true;
    m_InitialLocalRotation = transform->get_localRotation();
    m_HasInitialLocalRotation = true;
}

// Turns the transform by the difference alone: from an applied 30 to a wanted 45 it rotates by 15,
// leaving any tilt about other axes in place. An equal angle leaves the transform untouched.
void FarseerRigidbody::ApplyAngle(float degrees)
{
    if (degrees == m_AppliedAngle)
        return;
    CachedTransform().Rotate(0.0f, 0.0f, degrees - m_AppliedAngle);
    m_AppliedAngle = degrees;
}

float FarseerRigidbody::get_mass()
{
    return RequireBody().get_Mass();
}

void FarseerRigidbody::set_mass(float value)
{
    EnsureBody();
    // The value waits in the field until CreateBody applies it through ApplyMassData.
    if (!m_Body)
    {
        mass = value;
        return;
    }
    // The inertia keeps its ratio to the mass; the world then sets the mass keeping that central inertia.
    // A body without fixtures has no mass, so no ratio to keep (a division by it would give NaN).
    if (const float current = m_Body->get_Mass(); current > 0.0f)
        m_Body->set_Inertia(value / current * m_Body->get_Inertia());
    // For a body of mass 2 and inertia 3, a value of 4 has by now set the inertia to 6. That step
    // needs the old mass, so it cannot come after set_Mass.
    mass = value;
    m_Body->set_Mass(value);
}

float FarseerRigidbody::get_linearDamping()
{
    return RequireBody().get_LinearDamping();
}

void FarseerRigidbody::set_linearDamping(float value)
{
    // Stored before EnsureBody, so a body made by that call, or by a later CreateBody, already
    // starts with the new value.
    linearDamping = value;
    EnsureBody();
    if (m_Body)
        m_Body->set_LinearDamping(value);
}

float FarseerRigidbody::get_angularDamping()
{
    return RequireBody().get_AngularDamping();
}

void FarseerRigidbody::set_angularDamping(float value)
{
    angularDamping = value;
    EnsureBody();
    if (m_Body)
        m_Body->set_AngularDamping(value);
}

bool FarseerRigidbody::get_ignoreGravity()
{
    return RequireBody().get_IgnoreGravity();
}

void FarseerRigidbody::set_ignoreGravity(bool value)
{
    ignoreGravity = value;
    EnsureBody();
    if (m_Body)
        m_Body->set_IgnoreGravity(value);
}

bool FarseerRigidbody::get_sleepingAllowed()
{
    return RequireBody().get_SleepingAllowed();
}

void FarseerRigidbody::set_sleepingAllowed(bool value)
{
    GamePhysics::Body& body = RequireBody();
    // Only the body changes here, not the sleepingAllowed field, so a newly created body starts
    // with the field's value again.
    if (body.get_SleepingAllowed() != value)
        body.set_SleepingAllowed(value);
    // The body's setting stays sleepingAllowed: its colliders' next trigger-exit pass puts that back.
    if (value != sleepingAllowed && m_WorldOwner)
        m_WorldOwner->JoinTriggerPassOf(*this);
}

int32_t FarseerRigidbody::get_bodyType()
{
    return RequireBody().get_BodyType();
}

void FarseerRigidbody::set_bodyType(int32_t value)
{
    bodyType = value;
    EnsureBody();
    if (!m_Body)
        return;
    m_Body->set_BodyType(value);
    // Applied after the type change, so the body ends up with the configured mass and centre
    // whatever the change did to them.
    ApplyMassData();
}

Vector2 FarseerRigidbody::get_worldCenterOfMass()
{
    return RequireBody().get_WorldCenter();
}

Vector2 FarseerRigidbody::get_localCenterOfMass()
{
    return RequireBody().get_LocalCenter();
}

void FarseerRigidbody::set_localCenterOfMass(Vector2 value)
{
    RequireBody().set_LocalCenter(value);
}

void FarseerRigidbody::SetWorldCenterOfMass(Vector2 worldPoint)
{
    // Called for its side effect: it makes the body if need be, and CreateBody sets the
    // m_AppliedAngle used below.
    RequireBody();
    // The body frame: the transform's world position, turned by the applied angle times the mirror sign.
    const Vector3 origin = get_transform()->get_position();
    const float radians = m_AppliedAngle * MirrorSign() * kDegreesToRadians;
    const float dx = worldPoint.x - origin.x;
    const float dy = worldPoint.y - origin.y;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // This is the inverse rotation. With the origin at (1, 0) and an angle of 90 degrees, the
    // world point (1, 2) has the offset (0, 2) and becomes (2, 0).
    set_localCenterOfMass(Vector2{c * dx + s * dy, -s * dx + c * dy});
}

void FarseerRigidbody::AddForce(Vector2 force)
{
    RequireBody().ApplyForce(force);
}

void FarseerRigidbody::AddForceAtPosition(Vector2 force, Vector2 worldPoint)
{
    RequireBody().ApplyForce(force, worldPoint);
}

void FarseerRigidbody::AddTorque(float torque)
{
    RequireBody().ApplyTorque(torque);
}

void FarseerRigidbody::AddAngularImpulse(float impulse)
{
    RequireBody().ApplyAngularImpulse(impulse);
}

void FarseerRigidbody::AddLinearImpulse(Vector2 impulse)
{
    RequireBody().ApplyLinearImpulse(impulse);
}

void FarseerRigidbody::AddLinearImpulseAtPosition(Vector2 impulse, Vector2 worldPoint)
{
    RequireBody().ApplyLinearImpulse(impulse, worldPoint);
}

// The mass field keeps its value, so a body created later gets the configured mass again.
void FarseerRigidbody::ResetMassData()
{
    RequireBody().ResetMassData();
}

void FarseerRigidbody::ApplyMassData()
{
    // A mass of 0 or less means none is configured, and the body keeps the mass it has.
    if (mass > 0.0f)
        set_mass(mass);
    if (useCenterOfMass)
    {
        const Vector3 point = get_transform()->TransformPoint(Vector3{centerOfMass.x, centerOfMass.y, 0.0f});
        SetWorldCenterOfMass(Vector2{point.x, point.y});
    }
}

// Works from the transform alone and so needs no body, which lets joints place their anchors
// early. Scale is not divided out, so distances stay in world units.
Vector2 FarseerRigidbody::WorldToBodyFrame(Vector3 worldPoint)
{
    const Vector3 origin = get_transform()->get_position();
    const float angle = TransformZAngle() * MirrorSign() * kDegreesToRadians;
    const float dx = worldPoint.x - origin.x;
    const float dy = worldPoint.y - origin.y;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Vector2{c * dx + s * dy, -s * dx + c * dy};
}

void FarseerRigidbody::RaiseCollisionEnter(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                                           Ref<GamePhysics::Contact> contact, bool& enabled)
{
    // Handlers get enabled by reference and may change it. Impact follows whatever they decided,
    // and receives just the other fixture.
    if (CollisionEnter)
        CollisionEnter->Invoke(own, other, contact, enabled);
    if (Impact)
        Impact->Invoke(other);
}

void FarseerRigidbody::RaiseCollisionResolved(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                                              Ref<GamePhysics::Contact> contact, GamePhysics::ContactImpulse impulse)
{
    if (CollisionResolved)
        CollisionResolved->Invoke(own, other, contact, impulse);
}

void FarseerRigidbody::RaiseCollisionExit(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other)
{
    if (CollisionExit)
        CollisionExit->Invoke(own, other);
}

void FarseerRigidbody::RaiseTriggerEnter(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                                         Ref<GamePhysics::Contact> contact, bool& accept)
{
    // With no handler attached, accept keeps the value the caller passed in.
    if (TriggerEnter)
        TriggerEnter->Invoke(own, other, contact, accept);
}

void FarseerRigidbody::RaiseTriggerExit(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other)
{
    if (TriggerExit)
        TriggerExit->Invoke(own, other);
}
} // namespace Brenvik
