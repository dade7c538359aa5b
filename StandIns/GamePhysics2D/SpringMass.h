#pragma once
// The effective masses a soft joint's spring acts on, at the bodies' current poses, as Box2D's solver
// forms them (inverse masses, and inverse inertias about the centres of mass), and the stiffness and
// damping that give the spring a frequency and damping ratio with that mass. Box2D's own helpers use
// the reduced body masses and the inertia about the body origin, which miss a spring's frequency.
class b2Body;
class b2DistanceJoint;
class b2WheelJoint;

namespace GamePhysics
{
struct SpringCoefficients
{
    float stiffness = 0.0f;
    float damping = 0.0f;
};

// Stiffness m(2 pi f)^2 and damping 2 m z (2 pi f); none for a frequency not above 0.
SpringCoefficients SpringFor(float frequency, float dampingRatio, float mass);
// (Box2D reads a joint's bodies through non-const members.) Along the line between the anchors (0 when they meet: the spring has no direction).
float DistanceSpringMass(b2DistanceJoint& joint);
// About the anchor: one over the sum of the inverse central inertias.
float AngularSpringMass(const b2Body& bodyA, const b2Body& bodyB);
// Along the wheel's axis.
float WheelSpringMass(b2WheelJoint& joint);
} // namespace GamePhysics
