/*
 * Turns the settings held by the script-side joints into Box2D joints. The constructors only store
 * bodies, anchors and axes; nothing reaches Box2D until CreateNative runs. It checks the bodies
 * and anchors, lets the kind's CreateKind check its own settings, fill a definition through
 * Prepare and make the joint, then links the Box2D joint back to its wrapper and sets the spring.
 * The queries share m_Native: null means not made, removed or broken, and m_Broken tells the last
 * case from the others. Bad values are refused with a report instead of reaching Box2D.
 */
#include "StandIns/GamePhysics2D/Joint.h"

#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/Box2DConversions.h"
#include "StandIns/GamePhysics2D/FiniteValues.h"
#include "StandIns/GamePhysics2D/SpringMass.h"
#include "StandIns/GamePhysics2D/World.h"

#include <box2d/b2_body.h>
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_weld_joint.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>

#include <cmath>

namespace GamePhysics
{
namespace
{
constexpr const char* kCreating = "World.AddJoint";

// The world direction as a unit axis in the body's frame; false (after one error) for a zero or
// non-finite direction, which Box2D cannot normalise.
bool LocalAxis(const b2Body& body, Vector2 worldDirection, b2Vec2& axis)
{
    // Must come before the length test: a NaN length compares false with b2_epsilon and would pass
    // as a good axis.
    if (RefuseNonFinite(kCreating, {worldDirection.x, worldDirection.y}))
        return false;
    // Only the body's rotation counts here, not its position. With the body turned by 90 degrees,
    // the world direction (0, 1) becomes the local axis (1, 0).
    axis = body.GetLocalVector(ToLibrary(worldDirection));
    // Normalize returns the length from before the scaling: (3, 4) gives 5 and becomes (0.6, 0.8).
    // A vector that is too short is left unscaled and gives 0.
    if (axis.Normalize() < b2_epsilon)
    {
        ReportRefusal(kCreating, "the joint's axis is zero");
        return false;
    }
    return true;
}
} // namespace

void Joint::SetBodies(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, bool useWorldCoordinates)
{
    // Both tests come before the first assignment, so a refused call changes no field. Later code
    // calls through m_BodyA and m_BodyB without a null test and relies on this.
    if (bodyA.IsNull())
        ScriptRuntime::ThrowArgumentNull("bodyA");
    if (bodyB.IsNull())
        ScriptRuntime::ThrowArgumentNull("bodyB");
    m_BodyA = bodyA;
    m_BodyB = bodyB;
    m_AnchorA = anchorA;
    m_AnchorB = anchorB;
    // The anchors are stored as given. World anchors are turned into body frames only in Prepare,
    // so they refer to the bodies' poses when the Box2D joint is made, not when the wrapper was
    // constructed.
    m_UseWorldCoordinates = useWorldCoordinates;
}

b2Joint* Joint::CreateNative(World& world)
{
    // A disposed body is never asked for its Box2D body. It counts as null, the same as a body not
    // made yet, and both end in the refusal below.
    b2Body* bodyA = m_BodyA->get_IsDisposed() ? nullptr : m_BodyA->GetNative();
    b2Body* bodyB = m_BodyB->get_IsDisposed() ? nullptr : m_BodyB->GetNative();
    if (bodyA == nullptr || bodyB == nullptr || bodyA->GetWorld() != world.GetNative() ||
        bodyB->GetWorld() != world.GetNative())
    {
        ReportRefusal(kCreating, "a body of the joint is gone or not in this world");
        return nullptr;
    }
    // Checked once here for every kind, so each CreateKind tests only the settings it adds.
    if (RefuseNonFinite(kCreating, {m_AnchorA.x, m_AnchorA.y, m_AnchorB.x, m_AnchorB.y}))
        return nullptr;
    // A kind that refuses its settings returns null, which leaves the joint uncreated; the kind
    // has reported the reason by then.
    m_Native = CreateKind(*world.GetNative(), bodyA, bodyB);
    if (m_Native != nullptr)
    {
        // Lets code that is handed a b2Joint find its wrapper. This is a plain pointer and does
        // not keep the wrapper alive.
        m_Native->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
        // Comes after the null test because the overrides dereference m_Native and work out the
        // spring from the finished joint. For kinds without a spring it does nothing.
        UpdateSpring();
    }
    return m_Native;
}

// The anchors are separate output parameters because b2JointDef has no anchor fields; each kind's
// definition declares its own. With body A unrotated at (2, 0), the world anchor (3, 1) is stored
// as (1, 1).
void Joint::Prepare(b2JointDef& definition, b2Body* bodyA, b2Body* bodyB, b2Vec2& localAnchorA,
                    b2Vec2& localAnchorB) const
{
    definition.bodyA = bodyA;
    definition.bodyB = bodyB;
    localAnchorA = m_UseWorldCoordinates ? bodyA->GetLocalPoint(ToLibrary(m_AnchorA)) : ToLibrary(m_AnchorA);
    localAnchorB = m_UseWorldCoordinates ? bodyB->GetLocalPoint(ToLibrary(m_AnchorB)) : ToLibrary(m_AnchorB);
}

// Has three outcomes: the live joint, null for a broken one, or an exception for a joint not made
// yet or already removed. Callers therefore still have to test for null and answer zero.
b2Joint* Joint::RequireNative()
{
    if (m_Native == nullptr && !m_Broken)
        ScriptRuntime::ThrowNullReference();
    return m_Native;
}

void Joint::set_BreakForce(float value)
{
    // Zero is accepted and makes the joint break at the first measurable reaction. Positive
    // infinity is accepted too and acts like NeverBreaks.
    if (!(value >= 0.0f)) // NaN included
    {
        ReportRefusal("Joint.set_BreakForce", "the force is negative or NaN");
        return;
    }
    m_BreakForce = value;
}

bool Joint::ExceedsBreakForce(float invDt, float& force) const
{
    // On this early exit force is left unwritten, so the caller may read it only after a true
    // result.
    if (m_Native == nullptr || m_BreakForce >= NeverBreaks)
        return false;
    // The comparison is strict. A reaction of (3, 4) gives 25 and a force of 5: a break force of 5
    // holds, while 4.9 (24.01 squared) breaks.
    const float squared = m_Native->GetReactionForce(invDt).LengthSquared();
    force = std::sqrt(squared);
    return squared > m_BreakForce * m_BreakForce;
}

Vector2 Joint::GetReactionForce(float invDt)
{
    b2Joint* native = RequireNative();
    return native != nullptr ? ToVector2(native->GetReactionForce(invDt)) : Vector2{0.0f, 0.0f};
}

float Joint::GetReactionTorque(float invDt)
{
    b2Joint* native = RequireNative();
    return native != nullptr ? native->GetReactionTorque(invDt) : 0.0f;
}

float AngularJoint::get_ReferenceAngle()
{
    // Once the joint exists its own angle wins, because the bodies may have turned since it was
    // made.
    if (m_Native != nullptr)
        return NativeReferenceAngle();
    if (m_ReferenceAngleGiven)
        return m_ReferenceAngle;
    // With no angle given, the answer follows the bodies until the joint is made: A at 0.5 and B
    // at 2.0 give 1.5. If either body is disposed or unmade the answer is 0.
    b2Body* bodyA = m_BodyA->get_IsDisposed() ? nullptr : m_BodyA->GetNative();
    b2Body* bodyB = m_BodyB->get_IsDisposed() ? nullptr : m_BodyB->GetNative();
    return bodyA != nullptr && bodyB != nullptr ? bodyB->GetAngle() - bodyA->GetAngle() : 0.0f;
}

void AngularJoint::set_ReferenceAngle(float radians)
{
    if (RefuseNonFinite("Joint.set_ReferenceAngle", {radians}))
        return;
    if (m_Native != nullptr)
    {
        ReportRefusal("Joint.set_ReferenceAngle", "the joint is in the world already");
        return;
    }
    m_ReferenceAngle = radians;
    // A separate flag is needed because 0 is itself a valid angle to ask for.
    m_ReferenceAngleGiven = true;
}

// Needs two live bodies. CreateNative has checked them before any CreateKind gets here, so unlike
// the getter this has no fallback.
float AngularJoint::ReferenceAngleFor(b2Body* bodyA, b2Body* bodyB) const
{
    return m_ReferenceAngleGiven ? m_ReferenceAngle : bodyB->GetAngle() - bodyA->GetAngle();
}

void DistanceJoint::Ctor(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, bool useWorldCoordinates)
{
    Joint::Ctor();
    SetBodies(bodyA, bodyB, anchorA, anchorB, useWorldCoordinates);
}

b2Joint* DistanceJoint::CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB)
{
    if (RefuseNonFinite(kCreating, {m_Length, m_Frequency, m_DampingRatio}))
        return nullptr;
    b2DistanceJointDef definition;
    Prepare(definition, bodyA, bodyB, definition.localAnchorA, definition.localAnchorB);
    definition.length = m_Length;
    // Box2D's spring acts only between a smaller and a larger limit; without one the joint is rigid.
    const bool spring = m_Frequency > 0.0f;
    // With m_Length 3, a frequency of 0 sets both limits to 3, while a frequency of 2 sets them to
    // 0 and b2_maxFloat around a rest length of 3. The choice is made only here: UpdateSpring sets
    // stiffness and damping but leaves the limits alone.
    definition.minLength = spring ? 0.0f : m_Length;
    definition.maxLength = spring ? b2_maxFloat : m_Length;
    return world.CreateJoint(&definition);
}

void DistanceJoint::UpdateSpring()
{
    // The cast holds because m_Native is only ever set from this class's own CreateKind. It must
    // not be null here.
    auto& native = *static_cast<b2DistanceJoint*>(m_Native);
    const SpringCoefficients spring = SpringFor(m_Frequency, m_DampingRatio, DistanceSpringMass(native));
    native.SetStiffness(spring.stiffness);
    native.SetDamping(spring.damping);
}

void RevoluteJoint::Ctor(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, bool useWorldCoordinates)
{
    AngularJoint::Ctor();
    SetBodies(bodyA, bodyB, anchorA, anchorB, useWorldCoordinates);
}

b2Joint* RevoluteJoint::CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB)
{
    if (RefuseNonFinite(kCreating, {m_LowerAngle, m_UpperAngle, m_MaxMotorTorque, m_MotorSpeed}))
        return nullptr;
    b2RevoluteJointDef definition;
    Prepare(definition, bodyA, bodyB, definition.localAnchorA, definition.localAnchorB);
    // Box2D measures the joint's angle from this reference. With A at 0, B at 1.0 and no angle
    // given, the joint starts at 0, so limits of -0.5 and 0.5 let B turn half a radian either way.
    definition.referenceAngle = ReferenceAngleFor(bodyA, bodyB);
    definition.enableLimit = m_LimitEnabled;
    definition.lowerAngle = m_LowerAngle;
    definition.upperAngle = m_UpperAngle;
    definition.enableMotor = m_MotorEnabled;
    definition.maxMotorTorque = m_MaxMotorTorque;
    definition.motorSpeed = m_MotorSpeed;
    return world.CreateJoint(&definition);
}

float RevoluteJoint::NativeReferenceAngle() const
{
    // Called by get_ReferenceAngle only after its null test, so the pointer is used unchecked.
    return static_cast<const b2RevoluteJoint*>(m_Native)->GetReferenceAngle();
}

void PrismaticJoint::Ctor(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, Vector2 axis,
                          bool useWorldCoordinates)
{
    AngularJoint::Ctor();
    SetBodies(bodyA, bodyB, anchorA, anchorB, useWorldCoordinates);
    // Kept as given, even when zero. The axis is tested and turned into body A's frame only when
    // the Box2D joint is made, so a bad one is reported then and not by the constructor.
    m_Axis = axis;
}

b2Joint* PrismaticJoint::CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB)
{
    if (RefuseNonFinite(kCreating, {m_LowerTranslation, m_UpperTranslation, m_MaxMotorForce, m_MotorSpeed}))
        return nullptr;
    // Applies even when the limit is disabled. It relies on the finite check above, since a NaN
    // would compare false and slip through. Equal limits are accepted.
    if (m_LowerTranslation > m_UpperTranslation) // Box2D asserts on it
    {
        ReportRefusal(kCreating, "the lower translation is above the upper one");
        return nullptr;
    }
    b2PrismaticJointDef definition;
    // Uses body A because the definition keeps the axis in that body's frame. A failure returns
    // before CreateJoint, so nothing is left in the world.
    if (!LocalAxis(*bodyA, m_Axis, definition.localAxisA))
        return nullptr;
    Prepare(definition, bodyA, bodyB, definition.localAnchorA, definition.localAnchorB);
    definition.referenceAngle = ReferenceAngleFor(bodyA, bodyB);
    definition.enableLimit = m_LimitEnabled;
    definition.lowerTranslation = m_LowerTranslation;
    definition.upperTranslation = m_UpperTranslation;
    definition.enableMotor = m_MotorEnabled;
    definition.maxMotorForce = m_MaxMotorForce;
    definition.motorSpeed = m_MotorSpeed;
    return world.CreateJoint(&definition);
}

float PrismaticJoint::NativeReferenceAngle() const
{
    return static_cast<const b2PrismaticJoint*>(m_Native)->GetReferenceAngle();
}

void WeldJoint::Ctor(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, bool useWorldCoordinates)
{
    AngularJoint::Ctor();
    SetBodies(bodyA, bodyB, anchorA, anchorB, useWorldCoordinates);
}

b2Joint* WeldJoint::CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB)
{
    if (RefuseNonFinite(kCreating, {m_Frequency, m_DampingRatio}))
        return nullptr;
    b2WeldJointDef definition;
    Prepare(definition, bodyA, bodyB, definition.localAnchorA, definition.localAnchorB);
    // Stiffness and damping keep the definition's zero defaults here; CreateNative sets them
    // through UpdateSpring straight after creation.
    definition.referenceAngle = ReferenceAngleFor(bodyA, bodyB);
    return world.CreateJoint(&definition);
}

void WeldJoint::UpdateSpring()
{
    auto& native = *static_cast<b2WeldJoint*>(m_Native);
    // The weld's spring softens only the angle, so its mass comes from the two bodies alone, not
    // from anchors or an axis.
    const SpringCoefficients spring =
        SpringFor(m_Frequency, m_DampingRatio, AngularSpringMass(*native.GetBodyA(), *native.GetBodyB()));
    native.SetStiffness(spring.stiffness);
    native.SetDamping(spring.damping);
}

float WeldJoint::NativeReferenceAngle() const
{
    return static_cast<const b2WeldJoint*>(m_Native)->GetReferenceAngle();
}

void WheelJoint::Ctor(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, Vector2 axis,
                      bool useWorldCoordinates)
{
    Joint::Ctor();
    SetBodies(bodyA, bodyB, anchorA, anchorB, useWorldCoordinates);
    m_Axis = axis;
}

b2Joint* WheelJoint::CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB)
{
    if (RefuseNonFinite(kCreating, {m_MotorSpeed, m_MaxMotorTorque, m_Frequency, m_DampingRatio}))
        return nullptr;
    // No reference angle is set, as body B may turn freely, and the definition's limit stays off,
    // so only the spring holds B along the axis.
    b2WheelJointDef definition;
    if (!LocalAxis(*bodyA, m_Axis, definition.localAxisA))
        return nullptr;
    Prepare(definition, bodyA, bodyB, definition.localAnchorA, definition.localAnchorB);
    definition.enableMotor = m_MotorEnabled;
    definition.motorSpeed = m_MotorSpeed;
    definition.maxMotorTorque = m_MaxMotorTorque;
    return world.CreateJoint(&definition);
}

void WheelJoint::UpdateSpring()
{
    auto& native = *static_cast<b2WheelJoint*>(m_Native);
    // Takes the joint itself, not just the bodies, because the effective mass along the axis
    // depends on the anchors and the axis.
    const SpringCoefficients spring = SpringFor(m_Frequency, m_DampingRatio, WheelSpringMass(native));
    native.SetStiffness(spring.stiffness);
    native.SetDamping(spring.damping);
}

void RopeJoint::Ctor(Ref<Body> bodyA, Ref<Body> bodyB, Vector2 anchorA, Vector2 anchorB, bool useWorldCoordinates)
{
    Joint::Ctor();
    SetBodies(bodyA, bodyB, anchorA, anchorB, useWorldCoordinates);
}

b2Joint* RopeJoint::CreateKind(b2World& world, b2Body* bodyA, b2Body* bodyB)
{
    if (RefuseNonFinite(kCreating, {m_MaxLength}))
        return nullptr;
    // Box2D 2.4 has no rope joint: a distance joint with no spring, free below its largest length.
    b2DistanceJointDef definition;
    Prepare(definition, bodyA, bodyB, definition.localAnchorA, definition.localAnchorB);
    // With m_MaxLength 5, anchors 3 apart are left alone and the upper limit acts at 5. The rest
    // length exerts no pull because the stiffness stays 0: this class does not override
    // UpdateSpring.
    definition.length = m_MaxLength;
    definition.minLength = 0.0f;
    definition.maxLength = m_MaxLength;
    return world.CreateJoint(&definition);
}
} // namespace GamePhysics
