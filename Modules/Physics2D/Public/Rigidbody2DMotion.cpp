// Rigidbody2D's script-facing pose, velocities, moves and forces, and the setters of its stored
// settings (Rigidbody2D.h).
#include "Modules/Physics2D/Public/Rigidbody2D.h"

#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DRanges.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

namespace Rigidbody2DMotionCpp
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr float kGravityScaleTolerance = 0.000001f;
constexpr float kDefaultFixedStep = 0.02f; // without a time manager, the fixed step's default

// An infinity comes out as plus or minus kMaximumValue, but std::clamp hands a NaN straight
// through, so the callers reject NaN before they get here.
float Clamped(float value)
{
    return std::clamp(value, -Rigidbody2D::kMaximumValue, Rigidbody2D::kMaximumValue);
}

// Called at the start of the pose getters and MoveRotation, ahead of their first look at m_Body,
// so a pose the manager changes here is the one they see. Without a manager it does nothing.
void AutoSync()
{
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->AutoSyncTransforms();
}

core::string NonFiniteMessage(const char* property)
{
    return Format("Cannot use a value that is not a number (or infinite) for '%s' on a rigid-body; it was ignored.",
                  property);
}
} // namespace Rigidbody2DMotionCpp

// --- pose ---

Vector2f Rigidbody2D::GetPosition()
{
    Rigidbody2DMotionCpp::AutoSync();
    if (m_Body != nullptr)
        return Vector2f(m_Body->GetPosition().x, m_Body->GetPosition().y);
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (transform == nullptr)
        return Vector2f();
    const Vector3f position = const_cast<Transform*>(transform)->GetPosition();
    return Vector2f(position.x, position.y);
}

// Teleports the body: the angle stays, a pending linear move is ended and a pending rotation move
// goes on. Without a body the call does nothing; the transform is not written here.
void Rigidbody2D::SetPosition(const Vector2f& position)
{
    using namespace Rigidbody2DMotionCpp;
    if (std::isnan(position.x) || std::isnan(position.y))
    {
        WarnMisuse(NonFiniteMessage("position").c_str());
        return;
    }
    // Box2D does not accept SetTransform while its world is locked in a step, so CanChangeWorld is
    // asked first. The velocity setters below need no such check.
    if (m_Body == nullptr || !CanChangeWorld("position"))
        return;
    m_Body->SetTransform(b2Vec2(Clamped(position.x), Clamped(position.y)), m_Body->GetAngle());
    m_Body->SetAwake(true);
    UpdateFreezeJoint();
    EndLinearMove();
    // BlendPose skips an unprimed record, so frames drawn before the next step do not slide from
    // the old position to the new one. StorePreviousPose primes the record again ahead of that
    // step.
    m_Poses.primed = false;
}

float Rigidbody2D::GetRotation()
{
    using namespace Rigidbody2DMotionCpp;
    AutoSync();
    if (m_Body != nullptr)
        return m_Body->GetAngle() * kRadiansToDegrees;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    return transform != nullptr ? AngleOfRotation(transform->GetRotation()) * kRadiansToDegrees : 0.0f;
}

// The counterpart of SetPosition: the position stays and only the angular move ends. The angle is
// clamped but not wrapped into one turn.
void Rigidbody2D::SetRotation(float degrees)
{
    using namespace Rigidbody2DMotionCpp;
    if (std::isnan(degrees))
    {
        WarnMisuse(NonFiniteMessage("rotation").c_str());
        return;
    }
    if (m_Body == nullptr || !CanChangeWorld("rotation"))
        return;
    m_Body->SetTransform(m_Body->GetPosition(), Clamped(degrees) * kDegreesToRadians);
    m_Body->SetAwake(true);
    UpdateFreezeJoint();
    EndAngularMove();
    m_Poses.primed = false;
}

// --- velocities ---

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr || GetBodyType() == RigidbodyType2D::Static)
        return Vector2f();
    // While a linear move is pending the body's own velocity belongs to the move, so scripts see
    // the velocity put aside for afterwards. SetVelocity writes to the same place.
    if (m_LinearMovePending)
        return m_SavedLinearVelocity;
    return Vector2f(m_Body->GetLinearVelocity().x, m_Body->GetLinearVelocity().y);
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (GetBodyType() == RigidbodyType2D::Static)
    {
        WarnMisuse("Cannot use 'velocity' on a static body.");
        return;
    }
    if (!AllFinite(velocity))
    {
        WarnMisuse(Rigidbody2DMotionCpp::NonFiniteMessage("velocity").c_str());
        return;
    }
    if (m_Body == nullptr)
        return;
    if (m_LinearMovePending)
    {
        m_SavedLinearVelocity = velocity;
        return;
    }
    if (m_Body->GetType() == b2_staticBody)
        return;
    m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    if (velocity.x != 0.0f || velocity.y != 0.0f)
        m_Body->SetAwake(true);
}

float Rigidbody2D::GetAngularVelocityRadians() const
{
    if (m_Body == nullptr || GetBodyType() == RigidbodyType2D::Static)
        return 0.0f;
    return m_AngularMovePending ? m_SavedAngularVelocity : m_Body->GetAngularVelocity();
}

float Rigidbody2D::GetAngularVelocity() const
{
    return GetAngularVelocityRadians() * Rigidbody2DMotionCpp::kRadiansToDegrees;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    using namespace Rigidbody2DMotionCpp;
    if (GetBodyType() == RigidbodyType2D::Static)
    {
        WarnMisuse("Cannot use 'angularVelocity' on a static body.");
        return;
    }
    if (!std::isfinite(degreesPerSecond))
    {
        WarnMisuse(NonFiniteMessage("angularVelocity").c_str());
        return;
    }
    if (m_Body == nullptr)
        return;
    const float radians = degreesPerSecond * kDegreesToRadians;
    if (m_AngularMovePending)
    {
        m_SavedAngularVelocity = radians;
        return;
    }
    // Fixed rotation in Box2D removes the inverse inertia, which stops torques, but a velocity set
    // directly would still turn the body, so it is not passed on.
    if (m_Body->GetType() == b2_staticBody || m_Body->IsFixedRotation())
        return;
    m_Body->SetAngularVelocity(radians);
    if (radians != 0.0f)
        m_Body->SetAwake(true);
}

// Turns the body over the next step rather than at once: it sets the angular velocity that covers
// the shortest way to the target in one fixed step, and puts the body's old velocity aside while
// the move is pending.
void Rigidbody2D::MoveRotation(float degrees)
{
    using namespace Rigidbody2DMotionCpp;
    AutoSync();
    if (GetBodyType() == RigidbodyType2D::Static)
    {
        WarnMisuse("Cannot use 'MoveRotation' on a static body.");
        return;
    }
    if (std::isnan(degrees))
    {
        WarnMisuse(NonFiniteMessage("MoveRotation").c_str());
        return;
    }
    if (m_Body == nullptr)
        return;
    const float target = Clamped(degrees) * kDegreesToRadians;
    const float difference = target - m_Body->GetAngle();
    // Box2D angles are not wrapped, so the difference may hold whole turns; atan2 of its sine and
    // cosine brings it into -180 to 180 degrees. From 350 to 10 degrees the difference is -340 and
    // the turn is 20.
    const float turn = std::atan2(std::sin(difference), std::cos(difference));
    // A second move before the first has ended must not save the first move's speed as if it were
    // the body's own velocity.
    if (!m_AngularMovePending)
        m_SavedAngularVelocity = m_Body->GetAngularVelocity();
    if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
    {
        const TimeManager* time = GetTimeManagerIfExists();
        const float step = time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedStep;
        // Those 20 degrees are 0.349 radians, which over a step of 0.02 seconds makes about 17.45
        // radians per second.
        const float speed = turn / step;
        m_Body->SetAngularVelocity(speed);
        if (speed != 0.0f)
            m_Body->SetAwake(true);
    }
    // Box2D scales the velocity by 1 / (1 + step * damping) in each step, so a damping of 5 would
    // cut a 20-degree turn to about 18.2 degrees. SetAngularDrag leaves the body's damping alone
    // during a pending move for the same reason.
    m_Body->SetAngularDamping(0.0f);
    m_AngularMovePending = true;
}

bool Rigidbody2D::IsSleeping() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

void Rigidbody2D::WakeUp()
{
    if (m_Body != nullptr)
        m_Body->SetAwake(true);
}

void Rigidbody2D::AddForce(const Vector2f& force, ForceMode2D mode)
{
    if (!AllFinite(force))
    {
        WarnMisuse(Rigidbody2DMotionCpp::NonFiniteMessage("AddForce").c_str());
        return;
    }
    if (GetBodyType() != RigidbodyType2D::Dynamic || m_Body == nullptr || m_Body->GetType() != b2_dynamicBody ||
        !m_Body->IsAwake())
        return;
    const b2Vec2 value(force.x, force.y);
    // A force acts over the coming step, while an impulse changes the velocity at once. For a mass
    // of 2 and a value of 10, an impulse adds 5 units per second, a force about 0.1 over a
    // 0.02-second step.
    if (mode == ForceMode2D::Force)
        m_Body->ApplyForceToCenter(value, false);
    else
        m_Body->ApplyLinearImpulseToCenter(value, false);
}

// --- settings ---

void Rigidbody2D::SetBodyType(RigidbodyType2D type, bool force)
{
    const RigidbodyType2D previous = GetBodyType();
    // Stored before the checks so that a component without a body still keeps the type; a refused
    // change puts the old one back, so the field does not run ahead of the body.
    m_BodyType = static_cast<int32_t>(type);
    if ((type == previous && !force) || m_Body == nullptr)
        return;
    if (!CanChangeWorld("bodyType"))
    {
        m_BodyType = static_cast<int32_t>(previous);
        return;
    }
    // The shapes are built again for the new type (their densities follow it); the pairs go on with
    // stays, neither exit nor enter.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    // This loop finishes before any shape is rebuilt, because Box2D drops a fixture's contacts
    // along with the fixture.
    if (PhysicsContacts2D* contacts = m_PhysicsScene->GetContacts())
        for (Collider2D* collider : colliders)
            contacts->CarryOverContacts(*collider);
    for (Collider2D* collider : colliders)
        collider->RecreateShapes(nullptr);
    SetBox2DType(GetBox2DType());
    ResetSmoothing();
    EndLinearMove();
    EndAngularMove();
    m_PhysicsScene->SetPoseListDirty(true);
    Refilter();
    UpdateParentRigidbody(nullptr);
}

void Rigidbody2D::SetSimulated(bool simulated, bool resync)
{
    m_Simulated = simulated;
    // The pose jobs read the record alone, so the flag is mirrored there; StorePreviousPose and
    // BlendPose skip a record that is not simulated.
    m_Poses.simulated = simulated;
    if (m_Body == nullptr || !CanChangeWorld("simulated"))
        return;
    if (simulated && resync)
    {
        // The body is placed before it is enabled: Box2D enters its shapes in the broad phase at
        // the pose the body has at that moment.
        PlaceBodyAtTransform();
        ResetSmoothing();
        EndLinearMove();
        EndAngularMove();
    }
    m_Body->SetEnabled(simulated);
}

void Rigidbody2D::SetMass(float mass)
{
    if (m_UseAutoMass)
    {
        WarnMisuse("Mass cannot be set on the rigid-body when it is using auto-mass.");
        return;
    }
    if (!std::isfinite(mass))
    {
        WarnMisuse(Rigidbody2DMotionCpp::NonFiniteMessage("mass").c_str());
        return;
    }
    m_Mass = std::clamp(mass, kMinimumMass, kMaximumValue);
    RecalculateMassData();
}

void Rigidbody2D::SetUseAutoMass(bool useAutoMass)
{
    m_UseAutoMass = useAutoMass;
    RecalculateMassData();
}

void Rigidbody2D::SetLinearDrag(float drag)
{
    if (std::isnan(drag))
    {
        WarnMisuse(Rigidbody2DMotionCpp::NonFiniteMessage("drag").c_str());
        return;
    }
    m_LinearDrag = std::clamp(drag, 0.0f, kMaximumValue);
    if (m_Body != nullptr && !m_LinearMovePending)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    if (std::isnan(drag))
    {
        WarnMisuse(Rigidbody2DMotionCpp::NonFiniteMessage("angularDrag").c_str());
        return;
    }
    m_AngularDrag = std::clamp(drag, 0.0f, kMaximumValue);
    if (m_Body != nullptr && !m_AngularMovePending)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    if (std::isnan(scale))
    {
        WarnMisuse(Rigidbody2DMotionCpp::NonFiniteMessage("gravityScale").c_str());
        return;
    }
    m_GravityScale = Rigidbody2DMotionCpp::Clamped(scale);
    // Setting the same scale again stops here, so a script that does it every frame does not keep
    // the body awake.
    if (m_Body == nullptr || std::fabs(m_Body->GetGravityScale() - m_GravityScale) <=
                                 Rigidbody2DMotionCpp::kGravityScaleTolerance)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    if (m_GravityScale != 0.0f)
        m_Body->SetAwake(true);
}

void Rigidbody2D::SetInterpolation(RigidbodyInterpolation2D interpolation)
{
    m_Interpolate = static_cast<int32_t>(interpolation);
    m_Poses.interpolation = interpolation;
    if (m_PhysicsScene != nullptr)
        m_PhysicsScene->SetPoseListDirty(true);
}

void Rigidbody2D::SetSleepMode(RigidbodySleepMode2D mode)
{
    using Rigidbody2DMotionCpp::kFloatEpsilon;
    m_SleepingMode = static_cast<int32_t>(mode);
    m_StartAsleepMark = mode == RigidbodySleepMode2D::StartAsleep;
    if (m_Body == nullptr)
        return;
    switch (mode)
    {
    case RigidbodySleepMode2D::NeverSleep:
        m_Body->SetSleepingAllowed(false);
        m_Body->SetAwake(true);
        break;
    case RigidbodySleepMode2D::StartAwake:
        m_Body->SetSleepingAllowed(true);
        break;
    case RigidbodySleepMode2D::StartAsleep:
    {
        m_Body->SetSleepingAllowed(true);
        const b2Vec2 velocity = m_Body->GetLinearVelocity();
        // Box2D clears the velocities of a body put to sleep, so one that is still moving is left
        // awake. The linear test compares the squared speed, which makes its limit about 0.000345
        // units per second; the angular one compares the plain speed.
        if (b2Dot(velocity, velocity) < kFloatEpsilon && std::fabs(m_Body->GetAngularVelocity()) < kFloatEpsilon)
            m_Body->SetAwake(false);
        break;
    }
    }
}

void Rigidbody2D::SetCollisionDetection(CollisionDetectionMode2D mode)
{
    m_CollisionDetection = static_cast<int32_t>(mode);
    // Box2D already sweeps ordinary dynamic bodies against static ones; the bullet flag adds the
    // sweep against other dynamic bodies.
    if (m_Body != nullptr)
        m_Body->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

void Rigidbody2D::SetConstraints(uint32_t constraints)
{
    m_Constraints = constraints;
    if (m_Body == nullptr || !CanChangeWorld("constraints"))
        return;
    const bool fixedRotation = (constraints & RigidbodyConstraints2D::kFreezeRotation) != 0;
    if (m_Body->IsFixedRotation() != fixedRotation)
        SetBox2DFixedRotation(fixedRotation); // its mass data makes the freeze joint again
    else
        UpdateFreezeJoint();
}

// --- root motion ---

void Rigidbody2D::ApplyRootMotion(RootMotionData& motion)
{
    using namespace Rigidbody2DMotionCpp;
    if (m_Body == nullptr || GetBodyType() == RigidbodyType2D::Static || motion.didApply)
        return;
    Quaternionf target = motion.targetRotation;
    // A quaternion and its negative are the same rotation; a non-negative w keeps the angle within
    // -180 to 180 degrees. For z and w both -0.7071 the flip gives 90 degrees, where the plain
    // formula would give -270.
    if (target.w < 0.0f)
    {
        target.z = -target.z;
        target.w = -target.w;
    }
    const float angle = 2.0f * std::atan2(target.z, target.w);
    if (GetBodyType() == RigidbodyType2D::Kinematic)
    {
        // A kinematic body goes to the new pose at once: the movement is added to its position,
        // while the target rotation replaces its angle.
        if (CanChangeWorld("OnAnimatorMove"))
            m_Body->SetTransform(m_Body->GetPosition() + b2Vec2(motion.deltaPosition.x, motion.deltaPosition.y), angle);
    }
    else
    {
        const float weight = motion.gravityWeight;
        if (m_GravityScale > 0.0f)
        {
            const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
            const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f();
            // Cancels the part of gravity that the animation takes over: all of it at weight 0,
            // none at weight 1. With mass 2, scale 1, gravity -9.81 and weight 0 the share is -2
            // and the force 19.62 upwards.
            const float share = m_GravityScale * m_Mass * -(1.0f - weight);
            AddForce(Vector2f(gravity.x * share, gravity.y * share), ForceMode2D::Force);
        }
        const TimeManager* time = GetTimeManagerIfExists();
        const float inverseStep = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        Vector3f velocity = motion.deltaPosition * inverseStep;
        Transform* transform = GetGameObject().QueryTransform();
        const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::Identity();
        const Quaternionf inverse(-rotation.x, -rotation.y, -rotation.z, rotation.w);
        auto rotate = [](const Quaternionf& q, const Vector3f& v)
        {
            const Quaternionf result = q * Quaternionf(v.x, v.y, v.z, 0.0f) * Quaternionf(-q.x, -q.y, -q.z, q.w);
            return Vector3f(result.x, result.y, result.z);
        };
        const Vector2f bodyVelocity = m_LinearMovePending
                                          ? m_SavedLinearVelocity
                                          : Vector2f(m_Body->GetLinearVelocity().x, m_Body->GetLinearVelocity().y);
        Vector3f local = rotate(inverse, velocity);
        const Vector3f localBody = rotate(inverse, Vector3f(bodyVelocity.x, bodyVelocity.y, 0.0f));
        // Along the transform's own up axis the weight mixes in the body's velocity, so a fall can
        // carry on; the other axes follow the animation. With weight 0.25, body -4 and animation 2
        // the result is -1 + 1.5 = 0.5.
        local.y = weight * localBody.y + (1.0f - weight) * local.y;
        velocity = rotate(rotation, local);
        if (AllFinite(Vector2f(velocity.x, velocity.y)))
        {
            m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
            if (velocity.x != 0.0f || velocity.y != 0.0f)
                m_Body->SetAwake(true);
        }
        MoveRotation(angle * kRadiansToDegrees);
    }
    m_Body->SetAwake(true);
    motion.didApply = true;
}
