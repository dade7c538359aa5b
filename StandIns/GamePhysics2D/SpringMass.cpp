#include "StandIns/GamePhysics2D/SpringMass.h"

#include <box2d/b2_body.h>
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_wheel_joint.h>

namespace GamePhysics
{
namespace
{
// What the solver uses: zero for bodies that do not move.
float InverseMass(const b2Body& body)
{
    return body.GetType() == b2_dynamicBody && body.GetMass() > 0.0f ? 1.0f / body.GetMass() : 0.0f;
}

float InverseCentralInertia(const b2Body& body)
{
    if (body.GetType() != b2_dynamicBody)
        return 0.0f;
    const b2Vec2 centre = body.GetLocalCenter();
    const float central = body.GetInertia() - body.GetMass() * b2Dot(centre, centre);
    return central > 0.0f ? 1.0f / central : 0.0f;
}

float Inverted(float inverseMass)
{
    return inverseMass > 0.0f ? 1.0f / inverseMass : 0.0f;
}

// The part of a body's inverse mass that a unit push along the direction at the arm meets.
float InverseMassAlong(const b2Body& body, b2Vec2 arm, b2Vec2 direction)
{
    const float turn = b2Cross(arm, direction);
    return InverseMass(body) + InverseCentralInertia(body) * turn * turn;
}
} // namespace

SpringCoefficients SpringFor(float frequency, float dampingRatio, float mass)
{
    if (!(frequency > 0.0f))
        return {};
    const float omega = 2.0f * b2_pi * frequency;
    return {mass * omega * omega, 2.0f * mass * dampingRatio * omega};
}

float DistanceSpringMass(b2DistanceJoint& joint)
{
    const b2Body& bodyA = *joint.GetBodyA();
    const b2Body& bodyB = *joint.GetBodyB();
    const b2Vec2 anchorA = joint.GetAnchorA();
    const b2Vec2 anchorB = joint.GetAnchorB();
    b2Vec2 direction = anchorB - anchorA;
    if (direction.Normalize() < b2_linearSlop)
        return 0.0f;
    return Inverted(InverseMassAlong(bodyA, anchorA - bodyA.GetWorldCenter(), direction) +
                    InverseMassAlong(bodyB, anchorB - bodyB.GetWorldCenter(), direction));
}

float AngularSpringMass(const b2Body& bodyA, const b2Body& bodyB)
{
    return Inverted(InverseCentralInertia(bodyA) + InverseCentralInertia(bodyB));
}

float WheelSpringMass(b2WheelJoint& joint)
{
    const b2Body& bodyA = *joint.GetBodyA();
    const b2Body& bodyB = *joint.GetBodyB();
    const b2Vec2 axis = bodyA.GetWorldVector(joint.GetLocalAxisA());
    const b2Vec2 anchorB = joint.GetAnchorB();
    // Body A is pushed at body B's anchor (its arm reaches across the joint's opening), body B at its own.
    return Inverted(InverseMassAlong(bodyA, anchorB - bodyA.GetWorldCenter(), axis) +
                    InverseMassAlong(bodyB, anchorB - bodyB.GetWorldCenter(), axis));
}
} // namespace GamePhysics
