#pragma once
// FarseerRigidbody: gives its game object a rigid body in the game's physics world. It keeps its settings
// while no world exists, makes its body on demand when FarseerWorld has a world (EnsureBody), destroys it
// when the world goes and then puts the object back to the local pose it had when that world's first body
// was made. Angles are degrees here and radians in the world; every angle crossing between transform and
// body is multiplied by the transform's mirror sign. FarseerWorld writes the body's pose to the transform
// after every step. Main thread only.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/GamePhysics2D/Fixture.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class FarseerWorld;

class FarseerRigidbody final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FarseerRigidbody, QuarnEngine::MonoBehaviour)

public:
    static constexpr float kDegreesToRadians = 0.017453292f;
    static constexpr float kRadiansToDegrees = 57.29578f;

    // Makes the body when none exists, a world owner exists and no body was destroyed in this world.
    void EnsureBody();
    void OnEnable() { EnsureBody(); }
    void OnDisable();
    void Unregister();
    // Makes the body in the world (FarseerWorld calls this), saving the initial pose first.
    void CreateBody(Ref<GamePhysics::World> world);
    // Destroys the body (recording the world version) and restores the saved initial pose.
    void DestroyBody();

    Ref<GamePhysics::Body> get_body() { return m_Body; }
    void set_body(Ref<GamePhysics::Body> value);
    bool get_hasBody() { return static_cast<bool>(m_Body); }

    Vector2 get_velocity();
    void set_velocity(Vector2 value);
    float get_angularVelocity();
    void set_angularVelocity(float degreesPerSecond);
    Vector2 get_position();
    void set_position(Vector2 value);
    float get_rotation();
    void set_rotation(float degrees);
    void SetPositionAndRotation(Vector2 position, float degrees, bool makeInitial);
    void SyncBodyFromTransform();
    void SaveInitialPose();
    // The body moved to where its transform stands, as one made there would be: awake, that pose its
    // initial one. A pooled element shown again in place is moved so rather than made again.
    SCRIPT_HIDDEN void RestartAtTransform();
    float get_appliedAngle() { return m_AppliedAngle; }
    // Turns the transform about its own z axis by the difference to the angle applied before.
    void ApplyAngle(float degrees);

    float get_mass();
    void set_mass(float value);
    float get_linearDamping();
    void set_linearDamping(float value);
    float get_angularDamping();
    void set_angularDamping(float value);
    bool get_ignoreGravity();
    void set_ignoreGravity(bool value);
    bool get_sleepingAllowed();
    void set_sleepingAllowed(bool value);
    int32_t get_bodyType();
    void set_bodyType(int32_t value);
    Vector2 get_worldCenterOfMass();
    Vector2 get_localCenterOfMass();
    void set_localCenterOfMass(Vector2 value);
    void SetWorldCenterOfMass(Vector2 worldPoint);

    void AddForce(Vector2 force);
    void AddForceAtPosition(Vector2 force, Vector2 worldPoint);
    void AddTorque(float torque);
    void AddAngularImpulse(float impulse);
    void AddLinearImpulse(Vector2 impulse);
    void AddLinearImpulseAtPosition(Vector2 impulse, Vector2 worldPoint);
    void ResetMassData();
    // Applies the mass override and the custom centre of mass; colliders call it after fixture changes.
    void ApplyMassData();

    // The point of the world in the body frame: the transform's position and z angle (mirrored), unit
    // scale, so a collider's shape carries the transform's scale and the body only its pose.
    Vector2 WorldToBodyFrame(QuarnEngine::Vector3 worldPoint);

    // Relays of the colliders' events on this body (each collider subscribes them while it has a fixture).
    void RaiseCollisionEnter(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                             Ref<GamePhysics::Contact> contact, bool& enabled);
    void RaiseCollisionResolved(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                                Ref<GamePhysics::Contact> contact, GamePhysics::ContactImpulse impulse);
    void RaiseCollisionExit(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other);
    void RaiseTriggerEnter(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                           Ref<GamePhysics::Contact> contact, bool& accept);
    void RaiseTriggerExit(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other);

    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>>
        CollisionEnter;
    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>,
                       GamePhysics::ContactImpulse>>
        CollisionResolved;
    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>>> CollisionExit;
    // Raised with the other fixture when a contact begins, after CollisionEnter.
    Ref<System::Action<Ref<GamePhysics::Fixture>>> Impact;
    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>>
        TriggerEnter;
    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>>> TriggerExit;

    QuarnEngine::Vector3 m_InitialLocalPosition{};
    bool m_HasInitialLocalPosition = false;
    QuarnEngine::Quaternion m_InitialLocalRotation{};
    bool m_HasInitialLocalRotation = false;
    bool useCenterOfMass = false;
    Vector2 centerOfMass{};
    int32_t bodyType = 0; // 0 static, 1 kinematic, 2 dynamic
    float mass = 0.0f;    // 0 or less keeps the mass the world computes from the fixtures
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool ignoreGravity = false;
    bool sleepingAllowed = true;
    Ref<FarseerWorld> m_WorldOwner;
    Ref<GamePhysics::Body> m_Body;
    float m_AppliedAngle = 0.0f; // degrees last written to the transform's z angle
    int32_t m_DestroyedInVersion = -1;
    Ref<QuarnEngine::Transform> m_Transform; // null until first needed, and after its object is gone
    // The last position written to the transform (the world owner's write-back after every step, and the
    // moves below), which lets an unchanged write be left out (Transform.WriteBackPosition2D).
    SCRIPT_HIDDEN QuarnEngine::TransformWriteBack m_WriteBack{};
    // Index in the world owner's body list, -1 when unlisted (GamePhysics2D/ListSlots.h).
    SCRIPT_HIDDEN int32_t m_ListedAt = -1;

    // The component's transform, looked up once: the world owner reads it for every body at every step.
    SCRIPT_HIDDEN QuarnEngine::Transform& CachedTransform();
    // The transform's world position becomes (x, y, its z); answers the transform's mirror sign after it.
    SCRIPT_HIDDEN float WriteBackPosition(Vector2 position);
    // WriteBackPosition, then ApplyAngle(degrees / the mirror sign after it), in one call on the transform.
    SCRIPT_HIDDEN void WriteBackPose(Vector2 position, float degrees);

private:
    // EnsureBody, then the body; a null-reference failure when none could be made.
    SCRIPT_HIDDEN GamePhysics::Body& RequireBody();
    float MirrorSign();
    // After a write of the body's pose to the transform outside the world owner's write-back (the engine's
    // count of changes to written transforms read before it).
    SCRIPT_HIDDEN void KeepOwnWrite(uint32_t before);
    float TransformZAngle();
    void MoveTransformTo(Vector2 position);
};
} // namespace Brenvik
