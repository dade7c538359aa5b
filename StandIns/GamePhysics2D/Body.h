#pragma once
// GamePhysics.Body: one Box2D body of a World, with its id (creation order) and its fixtures in
// creation order. Values in and out are engine 2D vectors and radians. Every value is checked before it
// reaches Box2D (a non-finite one is refused with one error); world changes asked for while the world
// is locked are queued (World.h). Once its body is destroyed, or its world dropped, every member but
// get_IsDisposed, get_BodyId and the user data raises NullReferenceException. Main thread only.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

class b2Body;

namespace GamePhysics
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class Fixture;
class Shape;
class World;

// The body types by name, as Box2D numbers them and FarseerRigidbody stores them.
namespace BodyTypes
{
constexpr int32_t kStatic = 0;
constexpr int32_t kKinematic = 1;
constexpr int32_t kDynamic = 2;
} // namespace BodyTypes

class Body final : public System::Object
{
    SCRIPT_CLASS(Body, System::Object)

public:
    int32_t get_BodyId() const { return m_BodyId; }
    bool get_IsDisposed() const { return m_World == nullptr; }
    Ref<World> get_World();
    Ref<System::Object> get_UserData() { return m_UserData; }
    void set_UserData(Ref<System::Object> value) { m_UserData = value; }
    // The user data without a counted reference, for loops over every body at every step.
    SCRIPT_HIDDEN System::Object* PeekUserData() const { return m_UserData.Get(); }

    int32_t get_BodyType();
    // One of BodyTypes; anything else is refused.
    void set_BodyType(int32_t value);
    Vector2 get_Position();
    // Keeps the angle; the body is not woken.
    void set_Position(Vector2 value);
    float get_Rotation();
    // Keeps the position; the body is not woken.
    void set_Rotation(float radians);
    void SetTransform(Vector2 position, float radians);
    Vector2 get_LinearVelocity();
    void set_LinearVelocity(Vector2 value);
    float get_AngularVelocity();
    void set_AngularVelocity(float value);
    float get_LinearDamping();
    void set_LinearDamping(float value);
    float get_AngularDamping();
    void set_AngularDamping(float value);
    // Box2D's gravity scale 0 (ignored) or 1.
    bool get_IgnoreGravity();
    void set_IgnoreGravity(bool value);
    bool get_SleepingAllowed();
    void set_SleepingAllowed(bool value);
    bool get_Awake();
    void set_Awake(bool value);
    bool get_Enabled();
    void set_Enabled(bool value);

    float get_Mass();
    // Dynamic bodies only (others ignore it); 0 or less becomes 1. The rotational inertia about the
    // centre of mass is kept.
    void set_Mass(float value);
    // About the body origin. Dynamic bodies only; a value not above mass x |local centre|^2 (0 or less
    // included) is ignored.
    float get_Inertia();
    void set_Inertia(float value);
    Vector2 get_LocalCenter();
    // Dynamic bodies only; the rotational inertia about the centre of mass is kept.
    void set_LocalCenter(Vector2 value);
    Vector2 get_WorldCenter();
    // Mass, centre and inertia from the fixtures again.
    void ResetMassData();

    // At the body origin (an offset centre of mass gives a torque), or at a world point.
    void ApplyForce(Vector2 force);
    void ApplyForce(Vector2 force, Vector2 worldPoint);
    void ApplyTorque(float torque);
    void ApplyLinearImpulse(Vector2 impulse);
    void ApplyLinearImpulse(Vector2 impulse, Vector2 worldPoint);
    void ApplyAngularImpulse(float impulse);

    Vector2 GetWorldPoint(Vector2 localPoint);
    Vector2 GetLocalPoint(Vector2 worldPoint);

    // A fixture of the shape (its values copied); null, after one error, when the shape cannot be built.
    Ref<Fixture> CreateFixture(Ref<Shape> shape);
    Ref<Fixture> CreateFixture(Ref<Shape> shape, Ref<System::Object> userData);
    void DestroyFixture(Ref<Fixture> fixture);
    // The fixtures in creation order (the body's own list, not a copy).
    Ref<System::Collections::Generic::List<Fixture>> get_FixtureList();

    // Destroys the body with its fixtures and joints; nothing when already gone.
    void Dispose();

    // The layer's own: created by World, cleared by World.
    SCRIPT_HIDDEN void Attach(World* world, int32_t bodyId, b2Body* native);
    SCRIPT_HIDDEN void SetNative(b2Body* native) { m_Native = native; }
    // The Box2D body; raises NullReferenceException once the body is gone. Null while its creation is
    // still queued.
    SCRIPT_HIDDEN b2Body* RequireNative();
    SCRIPT_HIDDEN b2Body* GetNative() const { return m_Native; }
    SCRIPT_HIDDEN World& RequireWorld();
    // Forgets the Box2D body and every fixture's; the wrapper reads as gone from now on.
    SCRIPT_HIDDEN void Clear();
    SCRIPT_HIDDEN void ForgetFixture(Fixture& fixture);
    // Index in its world's body list, -1 when unlisted (ListSlots.h).
    SCRIPT_HIDDEN int32_t m_ListedAt = -1;
    // The world's record of poses (World.MovedBodies): the body's index in the list of bodies that may
    // move and in the last step's moved bodies (-1 when in none), and the pose it had at the last step
    // that looked at it.
    SCRIPT_HIDDEN int32_t m_MayMoveAt = -1;
    SCRIPT_HIDDEN int32_t m_MovedAt = -1;
    SCRIPT_HIDDEN bool m_PoseSeen = false;
    // Counted among its world's bodies that Box2D may move (World::CountMovable).
    SCRIPT_HIDDEN bool m_CountedMovable = false;
    SCRIPT_HIDDEN Vector2 m_SeenPosition{};
    SCRIPT_HIDDEN float m_SeenAngle = 0.0f;

    // Where a body whose creation is queued stands (the values reads give until it exists).
    Vector2 m_QueuedPosition{};
    float m_QueuedAngle = 0.0f;
    int32_t m_QueuedType = 0;

private:
    void SetMassProperties(float mass, Vector2 center, float centralInertia);

    Ref<System::Collections::Generic::List<Fixture>> m_Fixtures;
    Ref<System::Object> m_UserData;
    int32_t m_BodyId = -1;
    SCRIPT_HIDDEN World* m_World = nullptr;
    SCRIPT_HIDDEN b2Body* m_Native = nullptr;
};
} // namespace GamePhysics
