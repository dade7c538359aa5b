// The rigid body's motion: velocities, forces and torques, its pose, teleports and moves, kinematic
// targets, and the body kept in step with its transform.
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/RigidbodyInternal.h"

#include "Modules/Physics/KitConversions.h"
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatMath.h"

#include <algorithm>
#include <cmath>

namespace RigidbodyCpp
{
// Compared with squared distances, so two positions count as equal up to about 1e-5 units apart,
// the square root of 1e-10.
constexpr float kPoseEpsilon = 9.9999994e-11f;
constexpr const char* kUnitQuaternionError = "Rotation quaternions must be unit length.";

// Compares rotations up to sign, since q and -q turn a vector the same way. For (0, 0, 0, 1)
// against (0, 0, 0, -1) the difference sums to 4 but the sum to 0, so the poses are equal. A plain
// componentwise test would report a change there and cause a needless write.
bool PoseEquals(const physx::PxTransform& a, const physx::PxTransform& b)
{
    const physx::PxVec3 d = a.p - b.p;
    if (d.magnitudeSquared() > kPoseEpsilon)
        return false;
    const physx::PxQuat& p = a.q;
    const physx::PxQuat& q = b.q;
    const float difference = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z) +
                             (p.w - q.w) * (p.w - q.w);
    const float sum = (p.x + q.x) * (p.x + q.x) + (p.y + q.y) * (p.y + q.y) + (p.z + q.z) * (p.z + q.z) +
                      (p.w + q.w) * (p.w + q.w);
    return difference <= kPoseEpsilon || sum <= kPoseEpsilon;
}
} // namespace RigidbodyCpp

// The limit goes straight to the actor and is not kept here, so a call made while there is no
// actor has no effect.
void Rigidbody::SetMaxAngularVelocity(float velocity)
{
    WaitForPendingJobs();
    if (m_Actor != nullptr)
        m_Actor->setMaxAngularVelocity(velocity);
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Frozen position axes are cleared before the write: with Y frozen, (3, 4, 5) reaches the actor as
// (3, 0, 5). The final true wakes a sleeping body, which would otherwise hold the velocity without
// moving.
void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    using namespace RigidbodyConstraints;
    WaitForPendingJobs();
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(
            RigidbodyCpp::ZeroFrozen(ToKit(velocity), m_Constraints, kFreezePositionX, kFreezePositionY, kFreezePositionZ),
            true);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Works like SetVelocity but tests the rotation bits. The axes cleared are world axes, as PhysX
// keeps angular velocity in world space.
void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    using namespace RigidbodyConstraints;
    WaitForPendingJobs();
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(
            RigidbodyCpp::ZeroFrozen(ToKit(velocity), m_Constraints, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ),
            true);
}

// Reduces the force modes to the two that PxRigidBodyExt::addForceAtPos accepts, eFORCE and
// eIMPULSE, so AddForce and AddForceAtPosition can share it. The mass-independent modes are
// multiplied by m_Mass here, and PhysX divides by the actor's mass again. A mode not listed is
// applied as a plain force.
physx::PxVec3 Rigidbody::KitForce(const Vector3f& force, ForceMode mode, physx::PxForceMode::Enum& kitMode) const
{
    physx::PxVec3 value = ToKit(force);
    kitMode = physx::PxForceMode::eFORCE;
    switch (mode)
    {
    case ForceMode::Impulse:
        kitMode = physx::PxForceMode::eIMPULSE;
        break;
    case ForceMode::VelocityChange:
        // A velocity change of 3 on a mass of 2 becomes an impulse of 6, which the solver turns
        // back into 3.
        value = value * m_Mass;
        kitMode = physx::PxForceMode::eIMPULSE;
        break;
    case ForceMode::Acceleration:
        // kitMode stays eFORCE from above, so mass times acceleration is applied over the step.
        value = value * m_Mass;
        break;
    default:
        break;
    }
    return value;
}

void Rigidbody::AddForce(const Vector3f& force, ForceMode mode)
{
    // An exactly zero force leaves before the wait, so it neither stalls on running jobs nor wakes
    // a sleeping body.
    if (!m_InScene || (force.x == 0.0f && force.y == 0.0f && force.z == 0.0f))
        return;
    WaitForPendingJobs();
    // PhysX does not accept forces on kinematic actors, so they are dropped without a message.
    if (m_IsKinematic || m_Actor == nullptr)
        return;
    physx::PxForceMode::Enum kitMode;
    const physx::PxVec3 value = KitForce(force, mode, kitMode);
    m_Actor->addForce(value, kitMode, true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, ForceMode mode)
{
    if (!m_InScene || (force.x == 0.0f && force.y == 0.0f && force.z == 0.0f))
        return;
    WaitForPendingJobs();
    // The torque part of the force depends on the arm from the actor's centre of mass to the
    // position, so pending transform edits have to reach the actor first.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AutoSyncTransforms();
    if (m_IsKinematic || m_Actor == nullptr)
        return;
    physx::PxForceMode::Enum kitMode;
    const physx::PxVec3 value = KitForce(force, mode, kitMode);
    physx::PxRigidBodyExt::addForceAtPos(*m_Actor, value, ToKit(position), kitMode, true);
}

// The torque is given in the body's own axes and turned into world space by the actor's rotation,
// which is why transforms are synced first. Unlike KitForce there is no scaling by mass: addTorque
// takes all four PhysX modes itself and applies the inertia.
void Rigidbody::AddRelativeTorque(const Vector3f& torque, ForceMode mode)
{
    if (!m_InScene || (torque.x == 0.0f && torque.y == 0.0f && torque.z == 0.0f))
        return;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AutoSyncTransforms();
    if (m_IsKinematic || m_Actor == nullptr)
        return;
    physx::PxForceMode::Enum kitMode = physx::PxForceMode::eFORCE;
    // Switches on the raw number because script code passes the mode as an integer; a value
    // outside these cases acts as a continuous torque.
    switch (static_cast<int32_t>(mode))
    {
    case 1:
        kitMode = physx::PxForceMode::eIMPULSE;
        break;
    case 2:
        kitMode = physx::PxForceMode::eVELOCITY_CHANGE;
        break;
    case 5:
        kitMode = physx::PxForceMode::eACCELERATION;
        break;
    default:
        break;
    }
    m_Actor->addTorque(m_Actor->getGlobalPose().q.rotate(ToKit(torque)), kitMode, true);
}

// Syncs first, so that a transform edit still waiting to be applied shows in the answer. Without
// an actor the answer is the origin.
Vector3f Rigidbody::GetPosition() const
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AutoSyncTransforms();
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AutoSyncTransforms();
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().q) : Quaternionf::Identity();
}

// Reads the actor as it stands. Unlike GetPosition and GetRotation it does not sync transforms, so
// an edit still pending is not seen here.
void Rigidbody::GetPose(Vector3f& position, Quaternionf& rotation) const
{
    const physx::PxTransform pose = m_Actor != nullptr ? m_Actor->getGlobalPose() : physx::PxTransform();
    position = FromKit(pose.p);
    rotation = FromKit(pose.q);
}

// Shared end of SetPosition and SetRotation, which have already checked that m_Actor exists; this
// method relies on that. For a kinematic body only the half that changed goes into the target, and
// the setter called keeps the other half.
void Rigidbody::Teleport(const physx::PxTransform& pose, bool positionChanged, bool writePose, bool fromTransform)
{
    WaitForPendingJobs();
    if (m_IsKinematic)
    {
        if (positionChanged)
            SetKinematicTargetPosition(FromKit(pose.p));
        else
            SetKinematicTargetRotation(FromKit(pose.q));
        m_KinematicFromTransform = fromTransform ? 1 : 0;
    }
    else if (m_Interpolation != nullptr)
    {
        // Moved by hand: not blended until the next step.
        m_Interpolation->m_Reset = 1;
    }
    // With writePose false a dynamic body stays where it is, and a kinematic one gets its new
    // target only.
    if (writePose)
        m_Actor->setGlobalPose(pose);
}

void Rigidbody::SetPosition(const Vector3f& position, bool writePose, bool fromTransform)
{
    if (m_Actor == nullptr)
        return;
    physx::PxTransform pose = m_Actor->getGlobalPose();
    pose.p = ToKit(position);
    Teleport(pose, true, writePose, fromTransform);
}

// The unit-length test comes before the actor test, so a bad quaternion is logged even for a body
// without an actor, and nothing is changed.
void Rigidbody::SetRotation(const Quaternionf& rotation, bool writePose, bool fromTransform)
{
    if (!IsUnitQuaternion(rotation))
    {
        RigidbodyCpp::Log(*this, kModeError, RigidbodyCpp::kUnitQuaternionError, RigidbodyCpp::kErrorLine);
        return;
    }
    if (m_Actor == nullptr)
        return;
    physx::PxTransform pose = m_Actor->getGlobalPose();
    pose.q = ToKit(rotation);
    Teleport(pose, false, writePose, fromTransform);
}

// A kinematic body gets a target that the next step moves it to, pushing what lies in between. A
// dynamic body is placed at once with its rotation kept, then woken so that contacts at the new
// place are worked out.
void Rigidbody::MovePosition(const Vector3f& position)
{
    WaitForPendingJobs();
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        SetKinematicTargetPosition(position);
        // The target now comes from a call and not from the transform, so the mark that
        // TransformChanged sets is cleared.
        m_KinematicFromTransform = 0;
        return;
    }
    const physx::PxTransform pose = m_Actor->getGlobalPose();
    m_Actor->setGlobalPose(physx::PxTransform(ToKit(position), pose.q));
    m_Actor->wakeUp();
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (!IsUnitQuaternion(rotation))
    {
        RigidbodyCpp::Log(*this, kModeError, RigidbodyCpp::kUnitQuaternionError, RigidbodyCpp::kErrorLine);
        return;
    }
    WaitForPendingJobs();
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        SetKinematicTargetRotation(rotation);
        m_KinematicFromTransform = 0;
        return;
    }
    const physx::PxTransform pose = m_Actor->getGlobalPose();
    m_Actor->setGlobalPose(physx::PxTransform(pose.p, ToKit(rotation)));
    m_Actor->wakeUp();
}

// Starts from the target already pending, so a MovePosition and a MoveRotation made before the
// same step combine into one target instead of the later one undoing the earlier. With none
// pending, the rotation comes from the current pose.
void Rigidbody::SetKinematicTargetPosition(const Vector3f& position)
{
    WaitForPendingJobs();
    if (!m_InScene || m_Actor == nullptr)
        return;
    physx::PxTransform target;
    if (!m_Actor->getKinematicTarget(target))
        target.q = ToKit(GetRotation());
    target.p = ToKit(position);
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::SetKinematicTargetRotation(const Quaternionf& rotation)
{
    WaitForPendingJobs();
    // PhysX takes kinematic targets only for actors that are in a scene.
    if (!m_InScene || m_Actor == nullptr)
        return;
    physx::PxTransform target;
    if (!m_Actor->getKinematicTarget(target))
        target.p = ToKit(GetPosition());
    target.q = ToKit(rotation);
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::SetKinematicTarget(const physx::PxTransform& pose)
{
    if (m_InScene && m_Actor != nullptr)
        m_Actor->setKinematicTarget(pose);
}

// Brings the actor in line with the transform after an edit. A kinematic body gets the pose as its
// target, a dynamic one has its interpolation restarted so that it is not blended across the jump.
void Rigidbody::TransformChanged(bool writePose)
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const physx::PxTransform pose = GetTransformPose();
    if (m_IsKinematic)
    {
        physx::PxTransform current;
        // The pending target is compared before the current pose, because the target is where the
        // next step will put the body.
        if (!m_Actor->getKinematicTarget(current))
            current = m_Actor->getGlobalPose();
        if (!RigidbodyCpp::PoseEquals(pose, current))
            SetKinematicTarget(pose);
        m_KinematicFromTransform = 1;
    }
    else if (m_Interpolation != nullptr)
    {
        m_Interpolation->m_Reset = 1;
    }
    // An equal pose is not written, since setGlobalPose wakes a sleeping actor by default.
    if (writePose && !RigidbodyCpp::PoseEquals(pose, m_Actor->getGlobalPose()))
        m_Actor->setGlobalPose(pose);
}

// Writes the pose without comparing it first, unlike TransformChanged. A kinematic body also gets
// it as its target, so an older target cannot pull it away in the next step.
void Rigidbody::TeleportToTransform()
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const physx::PxTransform pose = GetTransformPose();
    if (m_IsKinematic)
    {
        SetKinematicTarget(pose);
        m_KinematicFromTransform = 1;
    }
    m_Actor->setGlobalPose(pose);
}
