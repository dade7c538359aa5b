#pragma once
// Rigidbody2D (class ID 50): the component that makes a game object move under 2D physics. It owns one
// body of the Box2D world of its game object's physics scene, keeps that body in step with its stored
// settings and its transform, gives scripts its position, rotation and velocities, answers
// "OnLayersChanged" and "OnAnimatorMoveBuiltin", and carries the pose record the manager smooths
// rendering with (Modules/Physics2D/RigidbodyPoses2D.h). Its mass, collision detection and the
// settings Box2D lacks: at the class. Main thread.
#include "Modules/Physics2D/RigidbodyPoses2D.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class b2Body;
class b2Joint;
class Collider2D;
class GameObject;
class PhysicsJoint2D;
class PhysicsMaterial2D;
class PhysicsScene2D;
class Transform;
struct RootMotionData;

enum class RigidbodyType2D : int32_t
{
    Dynamic = 0,
    Kinematic = 1,
    Static = 2,
};

enum class RigidbodySleepMode2D : int32_t
{
    NeverSleep = 0,
    StartAwake = 1,
    StartAsleep = 2,
};

enum class CollisionDetectionMode2D : int32_t
{
    Discrete = 0,
    Continuous = 1,
};

enum class ForceMode2D : int32_t
{
    Force = 0,
    Impulse = 1,
};

// Bits of "m_Constraints".
namespace RigidbodyConstraints2D
{
constexpr uint32_t kFreezePositionX = 1;
constexpr uint32_t kFreezePositionY = 2;
constexpr uint32_t kFreezeRotation = 4;
} // namespace RigidbodyConstraints2D

// Its mass is its own ("m_Mass", or the shapes' with auto-mass): it replaces what Box2D computes from
// the fixtures' densities after every Box2D call that recomputes it. Continuous collision is Box2D
// 2.4.1's: every dynamic body is swept against static ones, and "m_CollisionDetection" makes a
// bullet, swept against dynamic ones too. Box2D 2.4.1's bodies cannot freeze a position axis: a
// dynamic body with freeze position X or Y has a joint to the scene's ground body at its centre of
// mass (a wheel joint along the free axis for one, a revolute joint for both; colliding with the
// ground body's shapes, and outside the scene's joint list), anchored again after every placement,
// type change and mass change. A joint is soft: the body drifts by about Box2D's linear slop, taken
// back each step. The start-asleep mark (set by the StartAsleep mode) keeps the contacts that begin
// in the body's first step from waking it (PhysicsContacts2D); the step clears it. The
// colliders on its game object and below it put their shapes on its body: a new type builds them again
// with their contacts carried over, and when the body goes they move to the next rigid body above or
// the ground body.
class Rigidbody2D final : public Component
{
    QUARN_DECLARE_OBJECT(Rigidbody2D, Component)
    // Version 4: "m_BodyType" (meta flag 0x800000), "m_Simulated", "m_UseFullKinematicContacts",
    // "m_UseAutoMass", padding, "m_Mass", "m_LinearDrag", "m_AngularDrag", "m_GravityScale",
    // "m_Material", "m_Interpolate", "m_SleepingMode", "m_CollisionDetection", "m_Constraints" (meta
    // flag 0xC00000). The converting reader also takes version 1's "m_FixedAngle" and version 3's
    // "m_IsKinematic"; the remapping transfer visits the material only.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr float kMinimumMass = 0.0001f;
    static constexpr float kMaximumValue = 1000000.0f; // mass, drags, gravity scale, positions, degrees

    Rigidbody2D(MemLabelId label, ObjectCreationMode mode);

    // Registers the two message handlers.
    static void InitializeClass();

    // Makes the body when the game object is active and has none; then, as the mode asks, applies the
    // stored state, settles whether it sleeps and refreshes the parent links of the bodies below.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Clamps the mass, drags and gravity scale (a NaN takes the default) and puts unknown modes back to
    // their defaults.
    void CheckConsistency() override;
    // Dynamic, simulated, mass 1, linear drag 0, angular drag 0.05, gravity scale 1, StartAwake.
    void Reset() override;
    // Destroys the body (the component goes, or its game object becomes inactive).
    void Deactivate(DeactivateOperation operation) override;
    // A component destroyed without deactivation still takes its body with it.
    void PreDestroyCleanup() override;

    // --- script-facing (angles in degrees, angular velocities in degrees per second) ---
    // Misuse (a static body's velocity, mass with auto-mass, a NaN or infinite value) is a warning
    // carrying the instance ID; the old value stays. Coordinates and angles clamp to +-1000000.
    Vector2f GetPosition();
    void SetPosition(const Vector2f& position);
    float GetRotation();
    void SetRotation(float degrees);
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    float GetAngularVelocity() const;
    // The same in radians per second (the saved value while a rotation move is pending).
    float GetAngularVelocityRadians() const;
    void SetAngularVelocity(float degreesPerSecond);
    void MoveRotation(float degrees);
    bool IsSleeping() const;
    void WakeUp();
    // Only for a dynamic body that is awake (it is not woken).
    void AddForce(const Vector2f& force, ForceMode2D mode);

    // --- settings ---
    RigidbodyType2D GetBodyType() const { return static_cast<RigidbodyType2D>(m_BodyType); }
    // The attached colliders' shapes are built again for the new type, their contacts carried over
    // (no exit, no enter).
    void SetBodyType(RigidbodyType2D type, bool force = false);
    bool GetSimulated() const { return m_Simulated; }
    // With resync (and true), the body first goes to the transform's pose with its smoothing reset.
    void SetSimulated(bool simulated, bool resync);
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    bool GetUseAutoMass() const { return m_UseAutoMass; }
    void SetUseAutoMass(bool useAutoMass);
    bool GetUseFullKinematicContacts() const { return m_UseFullKinematicContacts; }
    void SetUseFullKinematicContacts(bool value) { m_UseFullKinematicContacts = value; }
    float GetLinearDrag() const { return m_LinearDrag; }
    void SetLinearDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    RigidbodyInterpolation2D GetInterpolation() const { return static_cast<RigidbodyInterpolation2D>(m_Interpolate); }
    void SetInterpolation(RigidbodyInterpolation2D interpolation);
    RigidbodySleepMode2D GetSleepMode() const { return static_cast<RigidbodySleepMode2D>(m_SleepingMode); }
    void SetSleepMode(RigidbodySleepMode2D mode);
    CollisionDetectionMode2D GetCollisionDetection() const
    {
        return static_cast<CollisionDetectionMode2D>(m_CollisionDetection);
    }
    void SetCollisionDetection(CollisionDetectionMode2D mode);
    uint32_t GetConstraints() const { return m_Constraints; }
    void SetConstraints(uint32_t constraints);
    PPtr<PhysicsMaterial2D> GetMaterial() const { return m_Material; }
    // The attached colliders without a material of their own take it at once.
    void SetMaterial(PPtr<PhysicsMaterial2D> material);
    // The start-asleep mark handed to the body (StartAsleep), cleared by the other modes and by the
    // scene's step (PhysicsScene2D::Step).
    bool HasStartAsleepMark() const { return m_StartAsleepMark; }
    void ClearStartAsleepMark() { m_StartAsleepMark = false; }

    // --- what the manager and the scene use ---
    b2Body* GetBody() const { return m_Body; }
    PhysicsScene2D* GetPhysicsScene() const { return m_PhysicsScene; }
    Rigidbody2D* GetParentRigidbody() const { return m_ParentRigidbody; }
    RigidbodyPoseRecord2D& GetPoseRecord() { return m_Poses; }
    ListNode<Rigidbody2D>& GetDepthNode() { return m_DepthNode; }
    bool IsLinearMovePending() const { return m_LinearMovePending; }
    bool IsAngularMovePending() const { return m_AngularMovePending; }

    // Box2D's mass data from the shapes and this component's mass rules (auto-mass, fixed rotation).
    void RecalculateMassData();
    // The smoothing state starts again from the output pose (unprimed, previous = current = output).
    void ResetSmoothing();
    void EndLinearMove();
    void EndAngularMove();
    // A pose that is not finite after a step: the origin, angle 0, no velocity; joints made again.
    void ResetInvalidPose();
    // Leaves its depth list and the pose list and joins the list of its depth again.
    void ReinsertInSceneOrder();
    // The nearest Rigidbody2D above this one (none for a static body), skipping excluded.
    void UpdateParentRigidbody(const Rigidbody2D* excluded);
    // The world body's joints' owners make their joints again.
    void RecreateJoints();
    // The freeze joint goes and, for a dynamic body with freeze position X or Y, is made again at the
    // body's centre of mass; the body's sleep is kept. Nothing while the world steps.
    void UpdateFreezeJoint();
    // Null without freeze position X or Y.
    b2Joint* GetFreezeJoint() const { return m_FreezeJoint; }
    // Appends the colliders whose shapes are on the body, each once, by instance ID; returns how many
    // (0 without a body).
    size_t GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const;
    // The attached colliders filter their contacts again (those of a static body wake what touches
    // them), then the body wakes.
    void Refilter();
    // The world is going (its scene is destroyed): the component forgets the body without destroying it.
    void DetachFromDestroyedWorld();

    // The rigid body a collider on the game object attaches to: its own (unless excluded, and when
    // active), else the nearest on an ancestor.
    static Rigidbody2D* FindAttachedRigidbody(GameObject& gameObject, const Rigidbody2D* excluded);
    // Refreshes the parent links of the first rigid body of each branch below the game object.
    static void UpdateChildParentRigidbodies(GameObject& gameObject, const Rigidbody2D* excluded);

    // The angle about z a rotation gives the body: twice atan2(z, w), with w made non-negative.
    static float AngleOfRotation(const Quaternionf& rotation);

    // "OnAnimatorMoveBuiltin": the animator's move for this frame.
    void ApplyRootMotion(RootMotionData& motion);

protected:
    ~Rigidbody2D() override = default;

private:
    void CreateBody();
    // The enabled colliders that attach to this rigid body, on the game object or below it, build their
    // shapes on it.
    void AttachColliders();
    void DestroyBody(DeactivateOperation operation);
    // The body leaves the depth and pose lists and the manager's transform systems.
    void LeaveScene();
    // The owners of the body's joints, gathered before any is told anything: an owner may free another
    // joint of this body, and its edge in the body's list with it.
    void CollectJointOwners(dynamic_array<PhysicsJoint2D*>& owners) const;
    // The warning of a script-facing misuse, carrying this component's instance ID.
    void WarnMisuse(const char* message) const;
    // False, after one error naming the operation, while the world steps (Box2D refuses such calls).
    bool CanChangeWorld(const char* operation) const;
    // Transform pose into the body (position and angle), ends both moves.
    void PlaceBodyAtTransform();
    void SetDefaults();
    // The type Box2D gives a body of this component's type.
    int32_t GetBox2DType() const;
    // Box2D's SetType and SetFixedRotation recompute the body's mass from the fixtures' densities and
    // assert when the result has no positive inertia in floats (a small heavy shape far from the
    // origin); the densities are zero during the call, and the body's own mass follows.
    void SetBox2DType(int32_t type);
    // The component's mass rules into a dynamic body's mass data.
    void ApplyMassData();
    void SetBox2DFixedRotation(bool fixedRotation);

    // Stored fields, in transfer order; the enum fields are stored as their 32-bit values.
    int32_t m_BodyType;
    bool m_Simulated;
    bool m_UseFullKinematicContacts;
    bool m_UseAutoMass;
    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    PPtr<PhysicsMaterial2D> m_Material;
    int32_t m_Interpolate;
    int32_t m_SleepingMode;
    int32_t m_CollisionDetection;
    uint32_t m_Constraints;

    // Runtime state.
    b2Body* m_Body = nullptr;
    b2Joint* m_FreezeJoint = nullptr; // to the scene's ground body
    PhysicsScene2D* m_PhysicsScene = nullptr;
    // Cleared when the parent's body goes: its Deactivate refreshes the links below it.
    Rigidbody2D* m_ParentRigidbody = nullptr;
    ListNode<Rigidbody2D> m_DepthNode{this};
    RigidbodyPoseRecord2D m_Poses;
    Vector2f m_SavedLinearVelocity;
    float m_SavedAngularVelocity = 0.0f; // radians per second
    bool m_LinearMovePending = false;
    bool m_AngularMovePending = false;
    bool m_StartAsleepMark = false;
    bool m_UseExplicitCenterOfMass = false;
    Vector2f m_ExplicitCenterOfMass;
    bool m_UseExplicitInertia = false;
    float m_ExplicitInertia = 1.0f;
};
