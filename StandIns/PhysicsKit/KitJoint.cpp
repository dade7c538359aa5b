/*
 * Builds a fixed joint between two actors, or between an actor and the world, on top of a Bullet
 * constraint. PxFixedJointCreate checks the scene, turns both frames into Bullet body space,
 * attaches a feedback record and hands the constraint to the scene. That record is the state the
 * rest shares: getForce reads it, and CheckBreak compares it with the break limits and disables
 * the constraint. release must take the joint out of its scene before the Bullet objects are
 * deleted.
 */
#include "StandIns/PhysicsKit/PxJoint.h"

#include <btBulletDynamicsCommon.h>

#include <new>

namespace physx
{
namespace KitJointCpp
{
btTransform ToBullet(const PxTransform& t)
{
    return btTransform(btQuaternion(t.q.x, t.q.y, t.q.z, t.q.w), btVector3(t.p.x, t.p.y, t.p.z));
}

PxTransform FromBullet(const btTransform& t)
{
    // Bullet stores the rotation as a matrix, so the quaternion is worked out anew and may come
    // back with all signs turned, which is still the same rotation.
    const btQuaternion q = t.getRotation();
    return PxTransform(PxVec3(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()),
                       PxQuat(q.x(), q.y(), q.z(), q.w()));
}

PxVec3 FromBullet(const btVector3& v)
{
    return PxVec3(v.x(), v.y(), v.z());
}

// The frame in the actor's space as Bullet's body (which sits at the actor's centre of mass) sees it.
btTransform InBodySpace(const PxRigidActor& actor, const PxTransform& frame)
{
    // The body's pose in the actor's space. With the centre of mass at (0,1,0) and no rotation, a
    // frame at (0,3,0) becomes (0,2,0) for Bullet.
    const PxTransform massFrame = actor.getGlobalPose().getInverse() * FromBullet(actor.getBulletBody()->getWorldTransform());
    return ToBullet(massFrame.getInverse() * frame);
}

PxReal Length(const btVector3& v)
{
    return v.length();
}
} // namespace KitJointCpp

void PxConstraint::getForce(PxVec3& linear, PxVec3& angular) const
{
    if (m_Feedback == nullptr)
    {
        linear = PxVec3(0.0f, 0.0f, 0.0f);
        angular = PxVec3(0.0f, 0.0f, 0.0f);
        return;
    }
    linear = KitJointCpp::FromBullet(m_Feedback->m_appliedForceBodyA);
    angular = KitJointCpp::FromBullet(m_Feedback->m_appliedTorqueBodyA);
}

void PxConstraint::setBreakForce(PxReal linear, PxReal angular)
{
    m_BreakForce = linear;
    m_BreakTorque = angular;
}

void PxConstraint::getBreakForce(PxReal& linear, PxReal& angular) const
{
    linear = m_BreakForce;
    angular = m_BreakTorque;
}

bool PxConstraint::CheckBreak(PxReal)
{
    if (m_Broken || m_Constraint == nullptr || m_Feedback == nullptr)
        return false;
    // Both limits are inclusive: with a break force of 100, a force of (60,80,0) has length 100
    // and holds, while (60,81,0) breaks the joint.
    if (KitJointCpp::Length(m_Feedback->m_appliedForceBodyA) <= m_BreakForce &&
        KitJointCpp::Length(m_Feedback->m_appliedTorqueBodyA) <= m_BreakTorque)
        return false;
    // The flag makes later calls return false, so a break is reported once. The constraint is
    // disabled but stays allocated until the joint is destroyed.
    m_Broken = true;
    m_Constraint->setEnabled(false);
    return true;
}

void PxJoint::release()
{
    if (m_ConstraintPart.m_Scene != nullptr)
        m_ConstraintPart.m_Scene->RemoveJoint(m_ConstraintPart);
    // Fetched before the destructor runs, because the member can't be read afterwards and the
    // memory must go back to the allocator it came from.
    PxPhysics& physics = m_Physics;
    this->~PxJoint();
    physics.deallocate(this);
}

PxJoint::~PxJoint()
{
    // The constraint holds a plain pointer to the feedback, so it goes first.
    delete m_ConstraintPart.m_Constraint;
    delete m_ConstraintPart.m_Feedback;
}

void PxJoint::getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const
{
    actor0 = m_ConstraintPart.m_Actors[0];
    actor1 = m_ConstraintPart.m_Actors[1];
}

PxJoint* PxFixedJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                            PxRigidActor* actor1, const PxTransform& localFrame1)
{
    // The first actor given decides the scene. With two null actors there is none, and the request
    // is refused below.
    PxScene* scene = actor0 != nullptr ? actor0->getScene() : (actor1 != nullptr ? actor1->getScene() : nullptr);
    const bool sameScene = (actor0 == nullptr || actor0->getScene() == scene) &&
                           (actor1 == nullptr || actor1->getScene() == scene);
    if (scene == nullptr || !sameScene || scene->isSimulating())
    {
        physics.getFoundation().error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                      "PxFixedJointCreate: the actors must be in one scene that is not simulating.");
        return nullptr;
    }
    PxJoint* joint = new (physics.allocate(sizeof(PxJoint), "PxJoint", __LINE__)) PxJoint(physics);
    PxConstraint& constraint = joint->m_ConstraintPart;
    constraint.m_Joint = joint;
    constraint.m_Actors[0] = actor0;
    constraint.m_Actors[1] = actor1;
    // Bullet's shared fixed body stands in for a missing actor, as a constraint needs two bodies.
    btRigidBody& bodyA = actor0 != nullptr ? *actor0->getBulletBody() : btTypedConstraint::getFixedBody();
    btRigidBody& bodyB = actor1 != nullptr ? *actor1->getBulletBody() : btTypedConstraint::getFixedBody();
    // A world side's frame is already in world space.
    const btTransform frameA = actor0 != nullptr ? KitJointCpp::InBodySpace(*actor0, localFrame0) : KitJointCpp::ToBullet(localFrame0);
    const btTransform frameB = actor1 != nullptr ? KitJointCpp::InBodySpace(*actor1, localFrame1) : KitJointCpp::ToBullet(localFrame1);
    constraint.m_Constraint = new btFixedConstraint(bodyA, bodyB, frameA, frameB);
    constraint.m_Feedback = new btJointFeedback();
    // Bullet's vectors start out unset; zeroing them lets getForce and CheckBreak run before the
    // first simulation step.
    constraint.m_Feedback->m_appliedForceBodyA.setZero();
    constraint.m_Feedback->m_appliedTorqueBodyA.setZero();
    constraint.m_Feedback->m_appliedForceBodyB.setZero();
    constraint.m_Feedback->m_appliedTorqueBodyB.setZero();
    constraint.m_Constraint->setJointFeedback(constraint.m_Feedback);
    constraint.m_Constraint->enableFeedback(true);
    // Comes last, so that the scene receives a constraint with its bodies and feedback already in
    // place.
    scene->AddJoint(constraint);
    return joint;
}
} // namespace physx
