#pragma once
// Quarn::Joint (class ID 57, abstract): the base of the 3D joint components, each owning one kit joint
// between bodies. What the physics module needs of every joint is the force its kit constraint
// carries: a broken joint's "OnJointBreak" reports its length. Main thread.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector3f.h"
#include "StandIns/PhysicsKit/PxJoint.h"

namespace Quarn
{
class Joint : public Component
{
    QUARN_DECLARE_OBJECT(Joint, Component)
public:
    Joint(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    // The constraint's linear force and torque of the last step; zero without a kit joint.
    void GetConstraintForce(Vector3f& linear, Vector3f& angular) const;
    physx::PxJoint* GetKitJoint() const { return m_KitJoint; }

protected:
    ~Joint() override = default;
    // The subclass's kit joint, whose user data is this component.
    void SetKitJoint(physx::PxJoint* joint);

    physx::PxJoint* m_KitJoint = nullptr;
};
} // namespace Quarn
using Quarn::Joint;
