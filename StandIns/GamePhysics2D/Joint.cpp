#include "StandIns/GamePhysics2D/Joint.h"

#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/Box2DConversions.h"
#include "StandIns/GamePhysics2D/FiniteValues.h"
#include "StandIns/GamePhysics2D/World.h"

#include <box2d/b2_body.h>
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>

namespace GamePhysics
{
void Joint::SetBodies(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, bool useWorldCoordinates)
{
    if (bodyA.IsNull())
        ScriptRuntime::ThrowArgumentNull("bodyA");
    if (bodyB.IsNull())
        ScriptRuntime::ThrowArgumentNull("bodyB");
    m_BodyA = bodyA;
    m_BodyB = bodyB;
    m_AnchorA = anchorA;
    m_AnchorB = anchorB;
    m_UseWorldCoordinates = useWorldCoordinates;
}

b2Joint* Joint::CreateNative(World& world)
{
    b2Body* bodyA = m_BodyA->get_IsDisposed() ? nullptr : m_BodyA->GetNative();
    b2Body* bodyB = m_BodyB->get_IsDisposed() ? nullptr : m_BodyB->GetNative();
    if (bodyA == nullptr || bodyB == nullptr || bodyA->GetWorld() != world.GetNative() ||
        bodyB->GetWorld() != world.GetNative())
    {
        ReportRefusal("World.AddJoint", "a body of the joint is gone or not in this world");
        return nullptr;
    }
    if (RefuseNonFinite("World.AddJoint", {m_AnchorA.x, m_AnchorA.y, m_AnchorB.x, m_AnchorB.y}))
        return nullptr;
    m_Native = CreateKind(*world.GetNative(), bodyA, bodyB);
    if (m_Native != nullptr)
        m_Native->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    return m_Native;
}

void Joint::LocalAnchors(b2Body* bodyA, b2Body* bodyB, Vector2& localA, Vector2& localB) const
{
    localA = m_UseWorldCoordinates ? ToVector2(bodyA->GetLocalPoint(ToLibrary(m_AnchorA))) : m_AnchorA;
    localB = m_UseWorldCoordinates ? ToVector2(bodyB->GetLocalPoint(ToLibrary(m_AnchorB))) : m_AnchorB;
}

b2Joint* Joint::RequireNative()
{
    if (m_Native == nullptr)
        ScriptRuntime::ThrowNullReference();
    return m_Native;
}

Vector2 Joint::GetReactionForce(float invDt)
{
    return ToVector2(RequireNative()->GetReactionForce(invDt));
}

float Joint::GetReactionTorque(float invDt)
{
    return RequireNative()->GetReactionTorque(invDt);
}

void DistanceJoint::Ctor(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, bool useWorldCoordinates)
{
    Joint::Ctor();
    SetBodies(bodyA, bodyB, anchorA, anchorB, useWorldCoordinates);
}

b2Joint* DistanceJoint::CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB)
{
    if (RefuseNonFinite("World.AddJoint", {m_Length, m_Frequency, m_DampingRatio}))
        return nullptr;
    b2DistanceJointDef definition;
    definition.bodyA = bodyA;
    definition.bodyB = bodyB;
    Vector2 localA;
    Vector2 localB;
    LocalAnchors(bodyA, bodyB, localA, localB);
    definition.localAnchorA = ToLibrary(localA);
    definition.localAnchorB = ToLibrary(localB);
    definition.length = m_Length;
    definition.minLength = m_Length;
    definition.maxLength = m_Length;
    b2LinearStiffness(definition.stiffness, definition.damping, m_Frequency, m_DampingRatio, bodyA, bodyB);
    return world.CreateJoint(&definition);
}

void RevoluteJoint::Ctor(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, bool useWorldCoordinates)
{
    Joint::Ctor();
    SetBodies(bodyA, bodyB, anchorA, anchorB, useWorldCoordinates);
}

b2Joint* RevoluteJoint::CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB)
{
    if (RefuseNonFinite("World.AddJoint", {m_LowerAngle, m_UpperAngle, m_MaxMotorTorque, m_MotorSpeed}))
        return nullptr;
    b2RevoluteJointDef definition;
    definition.bodyA = bodyA;
    definition.bodyB = bodyB;
    Vector2 localA;
    Vector2 localB;
    LocalAnchors(bodyA, bodyB, localA, localB);
    definition.localAnchorA = ToLibrary(localA);
    definition.localAnchorB = ToLibrary(localB);
    definition.referenceAngle = bodyB->GetAngle() - bodyA->GetAngle();
    definition.enableLimit = m_LimitEnabled;
    definition.lowerAngle = m_LowerAngle;
    definition.upperAngle = m_UpperAngle;
    definition.enableMotor = m_MotorEnabled;
    definition.maxMotorTorque = m_MaxMotorTorque;
    definition.motorSpeed = m_MotorSpeed;
    return world.CreateJoint(&definition);
}
} // namespace GamePhysics
