#pragma once
// GamePhysics joints: a joint is made with its two bodies and anchors, added to the world with
// World.AddJoint and created in Box2D at the world's next ProcessChanges or Step. It leaves the world
// with either body, with the world, or by World.RemoveJoint; its wrapper then reads as gone
// (get_IsCreated false) and the queries raise NullReferenceException. Main thread only.
#include "ScriptAPI/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

class b2Body;
class b2Joint;
class b2World;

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
    Ref<Body> get_BodyA() { return m_BodyA; }
    Ref<Body> get_BodyB() { return m_BodyB; }
    Ref<System::Object> get_UserData() { return m_UserData; }
    void set_UserData(Ref<System::Object> value) { m_UserData = value; }
    bool get_IsCreated() const { return m_Native != nullptr; }
    // The reaction at body B's anchor for the inverse time step.
    Vector2 GetReactionForce(float invDt);
    float GetReactionTorque(float invDt);

    // Builds the Box2D joint in the world; null, after one error, when a body is gone or not yet made.
    SCRIPT_HIDDEN b2Joint* CreateNative(World& world);
    SCRIPT_HIDDEN b2Joint* GetNative() const { return m_Native; }
    SCRIPT_HIDDEN void Clear() { m_Native = nullptr; }

protected:
    // Fills the kind's Box2D definition and creates the joint with the bodies' Box2D bodies.
    SCRIPT_HIDDEN virtual b2Joint* CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB) = 0;
    void SetBodies(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, bool useWorldCoordinates);
    // The anchors in each body's frame (world points turned into them when asked).
    SCRIPT_HIDDEN void LocalAnchors(b2Body* bodyA, b2Body* bodyB, Vector2& localA, Vector2& localB) const;
    SCRIPT_HIDDEN b2Joint* RequireNative();

    Ref<Body> m_BodyA;
    Ref<Body> m_BodyB;
    Ref<System::Object> m_UserData;
    Vector2 m_AnchorA{};
    Vector2 m_AnchorB{};
    bool m_UseWorldCoordinates = false;
    SCRIPT_HIDDEN b2Joint* m_Native = nullptr;
};

// Keeps the two anchors at a rest length, as a spring when frequency > 0.
class DistanceJoint final : public Joint
{
    SCRIPT_CLASS(DistanceJoint, Joint)

public:
    void Ctor(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, bool useWorldCoordinates);
    float m_Length = 1.0f;
    float m_Frequency = 0.0f; // Hz
    float m_DampingRatio = 0.0f;

protected:
    SCRIPT_HIDDEN b2Joint* CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB) override;
};

// Lets the two bodies turn about a shared anchor.
class RevoluteJoint final : public Joint
{
    SCRIPT_CLASS(RevoluteJoint, Joint)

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
};
} // namespace GamePhysics
