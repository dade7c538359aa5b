/*
 * Builds the joint of each kind from the component's settings. Every CreateJoint runs the same
 * way: PrepareBodies supplies bodies and anchors or ends the attempt with null, the joint is made
 * and given its settings, and Finish links it to the component and stores it. Settings are copied
 * at creation, so changing a component's field afterwards does not reach a joint that already
 * exists. Kinds with a single anchor use it for both bodies.
 */
#include "Game/PhysicsComponents/FarseerJointKinds.h"

#include "Game/PhysicsComponents/FarseerRigidbody.h"

#include <algorithm>

namespace Brenvik
{
namespace
{
// Compared with a squared distance, so anchors closer than 0.00001 count as equal.
constexpr float kAnchorsEqualSquared = 1e-10f;

// Two equal anchors give the joint no direction: the connected one is moved up a little for good.
void SeparateEqualAnchors(Vector2 anchor, Vector2& connectedAnchor)
{
    // The reference changes the component's own field. Two anchors at (0, 0) leave the connected
    // one at (0, 0.0001); their squared distance is then 1e-8, above the threshold, so the next
    // creation does not move it again.
    const float dx = anchor.x - connectedAnchor.x;
    const float dy = anchor.y - connectedAnchor.y;
    if (dx * dx + dy * dy < kAnchorsEqualSquared)
        connectedAnchor.y += FarseerDistanceJoint::kLongestRestLength;
}

// The user data leads from the joint back to its component. The field keeps the exact type while
// the caller gets the same object as the base type.
template <class Made> Ref<GamePhysics::Joint> Finish(FarseerJoint& owner, const Ref<Made>& made, Ref<Made>& field)
{
    made->set_UserData(Ref<System::Object>(&owner));
    field = made;
    return made;
}
} // namespace

Ref<GamePhysics::Joint> FarseerDistanceJoint::CreateJoint()
{
    // Has to come before PrepareBodies, which caches the anchors it is given; a later shift would
    // not reach the joint.
    SeparateEqualAnchors(anchor, connectedAnchor);
    JointBodies bodies;
    if (!PrepareBodies(anchor, connectedAnchor, bodies))
        return nullptr;
    auto made = ScriptRuntime::New<GamePhysics::DistanceJoint>(bodies.a, bodies.b, bodies.anchorA, bodies.anchorB,
                                                                useWorldCoordinates);
    // The cap works from above only: a length of 5 becomes 0.0001, while 0 stays 0.
    made->m_Length = std::min(kLongestRestLength, length);
    made->m_Frequency = frequency;
    made->m_DampingRatio = dampingRatio;
    return Finish(*this, made, joint);
}

Ref<GamePhysics::Joint> FarseerRopeJoint::CreateJoint()
{
    SeparateEqualAnchors(anchor, connectedAnchor);
    JointBodies bodies;
    if (!PrepareBodies(anchor, connectedAnchor, bodies))
        return nullptr;
    auto made = ScriptRuntime::New<GamePhysics::RopeJoint>(bodies.a, bodies.b, bodies.anchorA, bodies.anchorB,
                                                            useWorldCoordinates);
    made->m_MaxLength = maxLength;
    return Finish(*this, made, joint);
}

Ref<GamePhysics::Joint> FarseerRevoluteJoint::CreateJoint()
{
    // The one anchor is passed for both sides, so both cached anchors describe the same world
    // point at the moment of caching.
    JointBodies bodies;
    if (!PrepareBodies(anchor, anchor, bodies))
        return nullptr;
    // With a sign of -1, limits of -10 and 45 degrees become -45 and 10, and a motor speed of 90
    // becomes -90. Swapping the ends as well as negating them keeps the lower limit below the
    // upper one.
    const float s = OwnMirrorSign();
    auto made = ScriptRuntime::New<GamePhysics::RevoluteJoint>(bodies.a, bodies.b, bodies.anchorA, bodies.anchorB,
                                                                useWorldCoordinates);
    made->m_LimitEnabled = enableLimit;
    // Mirroring turns the range over: its lower end comes from the upper one.
    made->m_LowerAngle = (s > 0.0f ? lowerAngle : -upperAngle) * FarseerRigidbody::kDegreesToRadians;
    made->m_UpperAngle = (s > 0.0f ? upperAngle : -lowerAngle) * FarseerRigidbody::kDegreesToRadians;
    made->m_MotorEnabled = enableMotor;
    made->m_MaxMotorTorque = maxMotorTorque;
    made->m_MotorSpeed = s * motorSpeed * FarseerRigidbody::kDegreesToRadians;
    // The angle is read from the joint just made, so this can only follow its construction.
    HoldReferenceAngle(*made, referenceAngleStored, referenceAngle, s);
    return Finish(*this, made, joint);
}

Ref<GamePhysics::Joint> FarseerPrismaticJoint::CreateJoint()
{
    JointBodies bodies;
    if (!PrepareBodies(anchor, anchor, bodies))
        return nullptr;
    // Mirroring turns the axis itself over. The translations and the motor speed are measured
    // along that axis, so they are passed on unchanged.
    const float s = OwnMirrorSign();
    auto made = ScriptRuntime::New<GamePhysics::PrismaticJoint>(bodies.a, bodies.b, bodies.anchorA, bodies.anchorB,
                                                                 Mirrored(axis, s), useWorldCoordinates);
    made->m_LimitEnabled = enableLimit;
    made->m_LowerTranslation = lowerTranslation;
    made->m_UpperTranslation = upperTranslation;
    made->m_MotorEnabled = enableMotor;
    made->m_MaxMotorForce = maxMotorForce;
    made->m_MotorSpeed = motorSpeed;
    HoldReferenceAngle(*made, referenceAngleStored, referenceAngle, s);
    return Finish(*this, made, joint);
}

Ref<GamePhysics::Joint> FarseerWeldJoint::CreateJoint()
{
    JointBodies bodies;
    if (!PrepareBodies(anchor, anchor, bodies))
        return nullptr;
    auto made = ScriptRuntime::New<GamePhysics::WeldJoint>(bodies.a, bodies.b, bodies.anchorA, bodies.anchorB,
                                                            useWorldCoordinates);
    made->m_Frequency = frequency;
    made->m_DampingRatio = dampingRatio;
    HoldReferenceAngle(*made, referenceAngleStored, referenceAngle, OwnMirrorSign());
    return Finish(*this, made, joint);
}

Ref<GamePhysics::Joint> FarseerWheelJoint::CreateJoint()
{
    JointBodies bodies;
    if (!PrepareBodies(anchor, anchor, bodies))
        return nullptr;
    // The axis belongs to body A's frame; the world's wheel takes it as a world direction.
    const Vector2 worldAxis = Rotated(Mirrored(axis, OwnMirrorSign()), bodies.a->get_Rotation());
    // The axis was mirrored before it was turned, and the order matters: (1, 0) under a sign of -1
    // with the body at 90 degrees becomes (-1, 0), then (0, -1). Turning first would give (0, 1).
    auto made = ScriptRuntime::New<GamePhysics::WheelJoint>(bodies.a, bodies.b, bodies.anchorA, bodies.anchorB,
                                                             worldAxis, useWorldCoordinates);
    made->m_MotorEnabled = enableMotor;
    made->m_MotorSpeed = motorSpeed;
    made->m_MaxMotorTorque = maxMotorTorque;
    made->m_Frequency = frequency;
    made->m_DampingRatio = dampingRatio;
    return Finish(*this, made, joint);
}
} // namespace Brenvik
