/*
 * Reports the load a joint's kit constraint carries and ties the kit joint back to its component
 * through userData, so code holding only the kit joint can reach the component.
 */
#include "Modules/Physics/Public/Joint.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

namespace Quarn
{
QUARN_IMPLEMENT_OBJECT(Joint, 57, "Quarn", TypeFlags::Abstract)

void Joint::GetConstraintForce(Vector3f& linear, Vector3f& angular) const
{
    // Both outputs are cleared before the null test, so a caller reads zeros rather than stale
    // values.
    linear = Vector3f(0.0f, 0.0f, 0.0f);
    angular = Vector3f(0.0f, 0.0f, 0.0f);
    if (m_KitJoint == nullptr)
        return;
    physx::PxVec3 force;
    physx::PxVec3 torque;
    m_KitJoint->getConstraint()->getForce(force, torque);
    linear = Vector3f(force.x, force.y, force.z);
    angular = Vector3f(torque.x, torque.y, torque.z);
}

void Joint::SetKitJoint(physx::PxJoint* joint)
{
    m_KitJoint = joint;
    if (joint != nullptr)
        joint->userData = this;
}
} // namespace Quarn
