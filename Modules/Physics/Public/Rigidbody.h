#pragma once
// Rigidbody (class ID 54): a simulated body. It owns one kit dynamic actor (user data: the body) that
// carries the shapes of the colliders on its game object and on descendants without a body of their
// own; it keeps mass, damping, gravity, kinematic state, collision detection mode, freeze constraints
// and interpolation, applies forces and reads and writes velocities and poses. Centre of mass,
// inertia, velocities and solver settings live in the kit actor only; deactivation moves them to an
// actor outside any scene, so they survive it. Main thread.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/PhysicsKit/PxPhysics.h"

#include <cstdint>

class Collider;
class MeshCollider;
class PhysicsScene;
class Transform;
struct RigidbodyInterpolation;

// The script's force modes.
enum class ForceMode : int32_t
{
    Force = 0,
    Impulse = 1,
    VelocityChange = 2,
    Acceleration = 5,
};

enum class RigidbodyInterpolationMode : uint8_t
{
    None = 0,
    Interpolate = 1,
    Extrapolate = 2,
};

enum class CollisionDetectionMode : int32_t
{
    Discrete = 0,
    Continuous = 1,
    ContinuousDynamic = 2,
    ContinuousSpeculative = 3,
};

// Freeze flags of "m_Constraints".
namespace RigidbodyConstraints
{
constexpr int32_t kFreezePositionX = 2;
constexpr int32_t kFreezePositionY = 4;
constexpr int32_t kFreezePositionZ = 8;
constexpr int32_t kFreezeRotationX = 16;
constexpr int32_t kFreezeRotationY = 32;
constexpr int32_t kFreezeRotationZ = 64;
constexpr int32_t kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ;
constexpr int32_t kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ;
} // namespace RigidbodyConstraints

// Finite and of length 1 within 0.01.
bool IsUnitQuaternion(const Quaternionf& q);

class Rigidbody final : public Quarn::Component
{
    QUARN_DECLARE_OBJECT(Rigidbody, Quarn::Component)
    // Version 2: "m_Mass", "m_Drag", "m_AngularDrag", "m_UseGravity", "m_IsKinematic", "m_Interpolate",
    // padding to 4, "m_Constraints" (meta flags 0xC00001), "m_CollisionDetection" (0x800000). Version 1
    // data holds the bool "m_FreezeRotation" in place of the constraints (true gives 112).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr float kMinMass = 1e-7f;
    static constexpr float kMaxMass = 1e9f;
    static constexpr float kDefaultAngularDrag = 0.05f;

    Rigidbody(MemLabelId label, ObjectCreationMode mode);
    // The "OnAnimatorMoveBuiltin" handler.
    static void InitializeClass();

    void PreDestroyCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(DeactivateOperation operation) override;

    // Makes sure an actor exists, in the game object's scene or outside any; a new actor takes over
    // the old one's state.
    void Create(bool addToScene);
    // The colliders' shapes go; with recreate they build again, skipping this body.
    void ReleaseActor(bool recreateColliders);
    physx::PxRigidDynamic* GetActor() const { return m_Actor; }
    bool IsInScene() const { return m_InScene; }
    PhysicsScene* GetScene() const { return m_Scene; }

    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    float GetDrag() const { return m_Drag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    void SetCenterOfMass(const Vector3f& centre);
    Vector3f GetCenterOfMass() const;
    void SetInertiaTensor(const Vector3f& tensor);
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    void UpdateMassDistribution();

    void SetConstraints(int32_t flags);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetFreezeRotation(bool freeze);
    void ApplyConstraints();
    void SetUseGravity(bool useGravity);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetCollisionDetectionMode(int32_t mode);
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetInterpolation(RigidbodyInterpolationMode mode);
    RigidbodyInterpolationMode GetInterpolation() const { return static_cast<RigidbodyInterpolationMode>(m_Interpolate); }
    void SetSolverIterations(int32_t count);
    void SetSolverVelocityIterations(int32_t count);
    int32_t GetSolverIterations() const;
    int32_t GetSolverVelocityIterations() const;
    void SetMaxAngularVelocity(float velocity);

    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    void AddForce(const Vector3f& force, ForceMode mode);
    // A world-space force at a world-space point (a torque about the centre of mass besides); nothing
    // outside a scene, for a zero force or on a kinematic body.
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, ForceMode mode);
    void AddRelativeTorque(const Vector3f& torque, ForceMode mode);

    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    // The kit pose without the transform synchronisation.
    void GetPose(Vector3f& position, Quaternionf& rotation) const;
    void SetPosition(const Vector3f& position, bool writePose = true, bool fromTransform = false);
    void SetRotation(const Quaternionf& rotation, bool writePose = true, bool fromTransform = false);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    void SetKinematicTargetPosition(const Vector3f& position);
    void SetKinematicTargetRotation(const Quaternionf& rotation);
    void SetKinematicTarget(const physx::PxTransform& pose);
    void TransformChanged(bool writePose);
    void TeleportToTransform();

    bool IsSleeping() const;
    void WakeUp();

    void UpdateInterpolation();
    RigidbodyInterpolation* GetInterpolationRecord() const { return m_Interpolation; }
    void FindParentBody(const Rigidbody* excluded);
    Rigidbody* GetParentBody() const { return m_ParentBody; }
    // The bodies below the transform that are nearest to it, active ones only.
    static void CollectChildBodies(Transform& transform, dynamic_array<Rigidbody*>& out);
    bool IsKinematicFromTransform() const { return m_KinematicFromTransform != 0; }
    ListNode<Rigidbody>& GetSceneListNode() { return m_SceneListNode; }
    // A concave mesh collider that found this body as its holder links its node here (moved from any
    // list it is in); it unlinks the node itself. A change of kinematic state makes them build again.
    void AddConcaveMeshCollider(ListNode<MeshCollider>& node) { m_ConcaveMeshColliders.PushBack(node); }
    size_t GetConcaveMeshColliderCount() const { return m_ConcaveMeshColliders.Count(); }

    // Root motion from an animator (the "OnAnimatorMoveBuiltin" message).
    void OnAnimatorMove(const Vector3f& deltaPosition, const Quaternionf& rotation, float gravityWeight, bool& handled);

protected:
    ~Rigidbody() override;

private:
    void ApplyContinuousFlags(physx::PxRigidDynamic& actor) const;
    // The force as the kit takes it in the kit's mode (velocity changes and accelerations times the mass).
    physx::PxVec3 KitForce(const Vector3f& force, ForceMode mode, physx::PxForceMode::Enum& kitMode) const;
    void AddToSceneBodyList();
    void RecreateConcaveMeshColliders();
    void FreeInterpolation();
    physx::PxTransform GetTransformPose() const;
    // The common part of a position or rotation write: the kinematic target's half, or the
    // interpolation's reset, then the pose.
    void Teleport(const physx::PxTransform& pose, bool positionChanged, bool writePose, bool fromTransform);
    // The actor's shapes (at most the kit's 32 per actor).
    physx::PxU32 GetShapes(physx::PxShape** shapes, physx::PxU32 size) const;
    static void WaitForPendingJobs();

    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = kDefaultAngularDrag;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = 0;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = 0;

    physx::PxRigidDynamic* m_Actor = nullptr;
    bool m_InScene = false;
    bool m_ImplicitTensor = true;
    bool m_ImplicitCom = true;
    int32_t m_AppliedCollisionDetection = 0;
    bool m_DetectCollisions = true;
    bool m_AppliedDetectCollisions = true;
    uint8_t m_KinematicFromTransform = 0;
    PhysicsScene* m_Scene = nullptr;
    ListNode<Rigidbody> m_SceneListNode{this};
    List<MeshCollider> m_ConcaveMeshColliders;
    Rigidbody* m_ParentBody = nullptr;
    RigidbodyInterpolation* m_Interpolation = nullptr;
};
