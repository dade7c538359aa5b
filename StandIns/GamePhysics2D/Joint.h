#pragma once
// GamePhysics joints: a joint is made with its two bodies and anchors, added to the world with World.AddJoint and
// created in Box2D at the world's next ProcessChanges or Step. It leaves the world with either body, with the world, or
// by World.RemoveJoint; its wrapper then reads as gone (get_IsCreated false) and the queries raise
// NullReferenceException.
//
// A joint whose reaction force exceeds its break force at a step breaks: it is disabled for good (Box2D has no switch
// for a joint, so its Box2D joint is destroyed, while the wrapper stays readable with get_IsBroken true and get_Enabled
// false) and Broke is raised with the force. Settings are read when the Box2D joint is made. Main thread only.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

class b2Body;
class b2Joint;
class b2World;
struct b2JointDef;
struct b2Vec2;

namespace GamePhysics
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class Body;
class World;

class Joint : public System::Object
{
    SCRIPT_CLASS(Joint, System::Object)

public:
    // The break force of a joint that never breaks: the largest 32-bit float.
    static constexpr float NeverBreaks = 3.40282347e+38f;

    Ref<Body> get_BodyA() { return m_BodyA; }
    Ref<Body> get_BodyB() { return m_BodyB; }
    Ref<System::Object> get_UserData() { return m_UserData; }
    void set_UserData(Ref<System::Object> value) { m_UserData = value; }
    bool get_IsCreated() const { return m_Native != nullptr; }
    bool get_IsBroken() const { return m_Broken; }
    bool get_Enabled() const { return m_Native != nullptr && !m_Broken; }
    // NeverBreaks until set; a NaN or negative value is refused.
    float get_BreakForce() const { return m_BreakForce; }
    void set_BreakForce(float value);
    // The reaction at body B's anchor for the inverse time step; zero once broken.
    Vector2 GetReactionForce(float invDt);
    float GetReactionTorque(float invDt);

    // Raised with the joint and the reaction force's length when it breaks (inside the step).
    Ref<System::Action<Ref<Joint>, float>> Broke;

    // Builds the Box2D joint in the world; null, after one error, when a body is gone or unmade.
    SCRIPT_HIDDEN b2Joint* CreateNative(World& world);
    SCRIPT_HIDDEN b2Joint* GetNative() const { return m_Native; }
    SCRIPT_HIDDEN void Clear() { m_Native = nullptr; }
    // Whether the reaction force for the inverse time step exceeds the break force (compared as squares),
    // and that force's length.
    SCRIPT_HIDDEN bool ExceedsBreakForce(float invDt, float& force) const;
    SCRIPT_HIDDEN void MarkBroken() { m_Broken = true; }
    // Sets a spring's stiffness and damping from its frequency and damping ratio with the joint's
    // effective mass along the spring at the bodies' current poses (the world calls it before each step).
    SCRIPT_HIDDEN virtual void UpdateSpring() {}

protected:
    // Fills the kind's Box2D definition and creates the joint with the bodies' Box2D bodies.
    SCRIPT_HIDDEN virtual b2Joint* CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB) = 0;
    void SetBodies(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, bool useWorldCoordinates);
    // Sets the definition's bodies and the anchors in each body's frame (world points turned into them
    // when asked).
    SCRIPT_HIDDEN void Prepare(b2JointDef& definition, b2Body* bodyA, b2Body* bodyB, b2Vec2& localAnchorA,
                               b2Vec2& localAnchorB) const;
    SCRIPT_HIDDEN b2Joint* RequireNative();

    Ref<Body> m_BodyA;
    Ref<Body> m_BodyB;
    Ref<System::Object> m_UserData;
    Vector2 m_AnchorA{};
    Vector2 m_AnchorB{};
    bool m_UseWorldCoordinates = false;
    bool m_Broken = false;
    float m_BreakForce = NeverBreaks;
    SCRIPT_HIDDEN b2Joint* m_Native = nullptr;
};

// A joint that holds its bodies at a relative angle: by default their angles' difference when the Box2D
// joint is made; ReferenceAngle set before that replaces it.
class AngularJoint : public Joint
{
    SCRIPT_CLASS(AngularJoint, Joint)

public:
    // Radians: the Box2D joint's once made, else the given one, else angle(B) - angle(A) now.
    float get_ReferenceAngle();
    // Taken when the Box2D joint is made; refused (one error) once it exists, which Box2D cannot change.
    void set_ReferenceAngle(float radians);

protected:
    SCRIPT_HIDDEN float ReferenceAngleFor(b2Body* bodyA, b2Body* bodyB) const;
    SCRIPT_HIDDEN virtual float NativeReferenceAngle() const = 0;

    float m_ReferenceAngle = 0.0f;
    bool m_ReferenceAngleGiven = false;
};

// Keeps the two anchors at a rest length: rigid, or as a spring when frequency > 0.
class DistanceJoint final : public Joint
{
    SCRIPT_CLASS(DistanceJoint, Joint)

public:
    void Ctor(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, bool useWorldCoordinates);
    float m_Length = 1.0f;
    float m_Frequency = 0.0f; // Hz
    float m_DampingRatio = 0.0f;

    SCRIPT_HIDDEN void UpdateSpring() override;

protected:
    SCRIPT_HIDDEN b2Joint* CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB) override;
};

// Lets the two bodies turn about a shared anchor.
class RevoluteJoint final : public AngularJoint
{
    SCRIPT_CLASS(RevoluteJoint, AngularJoint)

public:
    void Ctor(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, bool useWorldCoordinates);
    bool m_LimitEnabled = false;
    float m_LowerAngle = 0.0f; // radians
    float m_UpperAngle = 0.0f;
    bool m_MotorEnabled = false;
    float m_MaxMotorTorque = 0.0f;
    float m_MotorSpeed = 0.0f; // radians per second

protected:
    SCRIPT_HIDDEN b2Joint* CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB) override;
    SCRIPT_HIDDEN float NativeReferenceAngle() const override;
};

// Lets body B slide along an axis fixed in body A.
class PrismaticJoint final : public AngularJoint
{
    SCRIPT_CLASS(PrismaticJoint, AngularJoint)

public:
    // axis: a world direction when the joint is made (not zero).
    void Ctor(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, Vector2 axis,
              bool useWorldCoordinates);
    Vector2 m_Axis{1.0f, 0.0f};
    bool m_LimitEnabled = false;
    float m_LowerTranslation = 0.0f; // not above the upper one
    float m_UpperTranslation = 0.0f;
    bool m_MotorEnabled = false;
    float m_MaxMotorForce = 0.0f;
    float m_MotorSpeed = 0.0f;

protected:
    SCRIPT_HIDDEN b2Joint* CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB) override;
    SCRIPT_HIDDEN float NativeReferenceAngle() const override;
};

// Glues the bodies together: rigid, or with a soft angle when frequency > 0.
class WeldJoint final : public AngularJoint
{
    SCRIPT_CLASS(WeldJoint, AngularJoint)

public:
    void Ctor(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, bool useWorldCoordinates);
    float m_Frequency = 0.0f; // Hz
    float m_DampingRatio = 0.0f;

    SCRIPT_HIDDEN void UpdateSpring() override;

protected:
    SCRIPT_HIDDEN b2Joint* CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB) override;
    SCRIPT_HIDDEN float NativeReferenceAngle() const override;
};

// A wheel: body B turns freely about its anchor, which a spring holds along an axis of body A.
class WheelJoint final : public Joint
{
    SCRIPT_CLASS(WheelJoint, Joint)

public:
    // axis: a world direction when the joint is made (not zero).
    void Ctor(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, Vector2 axis,
              bool useWorldCoordinates);
    Vector2 m_Axis{1.0f, 0.0f};
    bool m_MotorEnabled = false;
    float m_MotorSpeed = 0.0f; // radians per second
    float m_MaxMotorTorque = 0.0f;
    float m_Frequency = 0.0f; // Hz
    float m_DampingRatio = 0.0f;

    SCRIPT_HIDDEN void UpdateSpring() override;

protected:
    SCRIPT_HIDDEN b2Joint* CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB) override;
};

// Keeps the anchors at most a length apart.
class RopeJoint final : public Joint
{
    SCRIPT_CLASS(RopeJoint, Joint)

public:
    void Ctor(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, bool useWorldCoordinates);
    float m_MaxLength = 1.0f;

protected:
    SCRIPT_HIDDEN b2Joint* CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB) override;
};
} // namespace GamePhysics
