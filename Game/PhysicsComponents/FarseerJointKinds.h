#pragma once
// The six joint components: each builds its kind of the game's physics joint from its settings (angles
// in degrees here, radians in the world) and holds it until FarseerWorld clears it. Mirrored objects
// mirror revolute limits and motor speed, and prismatic and wheel axes. Main thread only.
#include "Game/PhysicsComponents/FarseerJoint.h"

namespace Brenvik
{
// Keeps the two anchors a short rest length apart, as a spring of the frequency and damping ratio.
class FarseerDistanceJoint final : public FarseerJoint
{
    SCRIPT_CLASS(FarseerDistanceJoint, FarseerJoint)

public:
    // The rest length never exceeds this (the world raises anything shorter to its linear slop).
    static constexpr float kLongestRestLength = 0.0001f;

    Vector2 anchor{};
    Vector2 connectedAnchor{};
    bool useWorldCoordinates = false;
    float length = 0.0f;
    float dampingRatio = 0.5f;
    float frequency = 3.0f;
    FARSEER_JOINT_KIND(GamePhysics::DistanceJoint)
};

// Lets the connected body slide along an axis; the relative angle of the first creation holds.
class FarseerPrismaticJoint final : public FarseerJoint
{
    SCRIPT_CLASS(FarseerPrismaticJoint, FarseerJoint)

public:
    Vector2 anchor{};
    Vector2 axis{1.0f, 0.0f};
    bool useWorldCoordinates = false;
    bool referenceAngleStored = false;
    float referenceAngle = 0.0f; // radians, divided by the mirror sign
    bool enableLimit = false;
    float lowerTranslation = 0.0f;
    float upperTranslation = 0.0f;
    bool enableMotor = false;
    float maxMotorForce = 0.0f;
    float motorImpulse = 0.0f; // kept for the scene; the world's joints take no motor impulse
    float motorSpeed = 0.0f;
    FARSEER_JOINT_KIND(GamePhysics::PrismaticJoint)
};

// Lets the bodies turn about the anchor within mirrored limits.
class FarseerRevoluteJoint final : public FarseerJoint
{
    SCRIPT_CLASS(FarseerRevoluteJoint, FarseerJoint)

public:
    Vector2 anchor{};
    bool useWorldCoordinates = false;
    bool referenceAngleStored = false;
    float referenceAngle = 0.0f; // radians, divided by the mirror sign
    bool enableLimit = false;
    float lowerAngle = 0.0f; // degrees
    float upperAngle = 0.0f;
    bool enableMotor = false;
    float maxMotorTorque = 0.0f;
    float motorImpulse = 0.0f; // kept for the scene; the world's joints take no motor impulse
    float motorSpeed = 0.0f;   // degrees per second
    FARSEER_JOINT_KIND(GamePhysics::RevoluteJoint)
};

// Keeps the anchors at most maxLength apart.
class FarseerRopeJoint final : public FarseerJoint
{
    SCRIPT_CLASS(FarseerRopeJoint, FarseerJoint)

public:
    Vector2 anchor{};
    Vector2 connectedAnchor{};
    bool useWorldCoordinates = false;
    float maxLength = 0.0f;
    FARSEER_JOINT_KIND(GamePhysics::RopeJoint)
};

// Glues the bodies at the relative angle of the first creation, softly with a frequency above 0.
class FarseerWeldJoint final : public FarseerJoint
{
    SCRIPT_CLASS(FarseerWeldJoint, FarseerJoint)

public:
    Vector2 anchor{};
    bool useWorldCoordinates = false;
    bool referenceAngleStored = false;
    float referenceAngle = 0.0f; // radians, divided by the mirror sign
    float dampingRatio = 0.5f;
    float frequency = 3.0f;
    FARSEER_JOINT_KIND(GamePhysics::WeldJoint)
};

// A wheel: the connected body turns freely and is sprung along an axis of this body's frame.
class FarseerWheelJoint final : public FarseerJoint
{
    SCRIPT_CLASS(FarseerWheelJoint, FarseerJoint)

public:
    Vector2 anchor{};
    Vector2 axis{1.0f, 0.0f};
    bool useWorldCoordinates = false;
    bool enableMotor = false;
    float motorSpeed = 0.0f;
    float maxMotorTorque = 0.0f;
    float dampingRatio = 0.5f;
    float frequency = 3.0f;
    FARSEER_JOINT_KIND(GamePhysics::WheelJoint)
};
} // namespace Brenvik
