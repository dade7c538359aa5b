#pragma once
// Collider (class ID 56, abstract): the base of the 3D collider components. A collider owns one kit
// shape while it is enabled in an active hierarchy: on the dynamic actor of the nearest active
// Rigidbody on its game object or an ancestor, else on a static actor of its own (user data null) in
// its game object's physics scene. The base writes the shape's flags and its two filter records
// (layer and report bits, the collider's address halves, actor kind, detection bits), follows
// transform, layer, message-support and hierarchy changes, and answers bounds and ray casts; the
// subclasses build the geometry from their fields and the world scale. Main thread.
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/PhysicsKit/PxController.h"
#include "StandIns/PhysicsKit/PxPhysics.h"

#include <cstdint>

class MessageIdentifier;
class PhysicMaterial;
class PhysicsScene;
class Rigidbody;
class Transform;

// Kit shape flag rewrite by the trigger rule: a trigger has scene query and trigger (visualization
// kept), never simulation; another shape simulates unless it is a triangle mesh or height field on a
// dynamic body that is not kinematic (the kit cannot simulate those).
physx::PxShapeFlags ColliderShapeFlags(physx::PxShapeFlags flags, bool isTrigger, bool onDynamicNonKinematic,
                                       physx::PxGeometryType::Enum geometry);

// The message is an early one and the game object's supported-messages mask has its bit.
bool MessageSupported(uint32_t supportedMessages, const MessageIdentifier& message);

// The collision-report bits of word0 for a supported-messages mask: 0x21C00 with "OnCollisionStay",
// else 0x21400 with "OnCollisionEnter" or "OnCollisionExit", else 0.
uint32_t CollisionReportBits(uint32_t supportedMessages);

// The bits of the simulation record's word2 for a body's collision detection mode.
uint32_t CollisionDetectionBits(int32_t mode);

class Collider : public Quarn::Component
{
    QUARN_DECLARE_OBJECT(Collider, Quarn::Component)
    // The component part, "m_Material" ("PPtr<PhysicMaterial>"), "m_IsTrigger", "m_Enabled" (meta
    // flags 0x101), padding to 4. The remapping transfer visits the material only.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    // word2 of the simulation record.
    static constexpr uint32_t kOwnStaticActor = 1;
    static constexpr uint32_t kBodyActor = 2;
    static constexpr uint32_t kDetectCollisionsOffBit = 0x10;
    static constexpr uint32_t kDetectionModeBits = 0xC;
    static constexpr uint32_t kMeshGeometryBit = 0x20;
    static constexpr uint32_t kLayerMask = 0xFF;

    Collider(MemLabelId label, ObjectCreationMode mode);
    // Handlers for "OnLayersChanged" and "ForceRecreateCollider".
    static void InitializeClass();

    void PreDestroyCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(DeactivateOperation operation) override;
    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    // Every change releases the shape and builds it again when the collider should have one.
    void SetEnabled(bool enabled) override;

    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsIsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    // The body whose actor holds the shape; null for the own static actor or without a shape.
    Rigidbody* GetAttachedRigidbody() const;
    // Centre and extents of the shape's world box; the transform position and zero extents without one.
    virtual void GetBounds(Vector3f& centre, Vector3f& extents);
    virtual void GetBoundsAt(Transform& transform, Vector3f& centre, Vector3f& extents);
    // Builds the geometry and calls CreateWithGeometry, skipping the body (or none).
    virtual void Create(const Rigidbody* ignore) = 0;
    virtual void Cleanup();
    void Recreate();
    void CreateIfNeeded();
    // Rebuilds on the body FindAttachedRigidbody finds now when it is another than the shape's.
    bool ReattachIfBodyChanged();
    virtual void ScaleChanged() {}
    virtual void PoseChanged(bool centerChanged) {}
    // From the transform synchronisation.
    void TransformChanged(bool positionOrRotationChanged, bool scaleChanged, int flag);
    // The shape's world matrix without scale.
    virtual void ComputeShapeMatrix(Transform& transform, Matrix4x4f& out);
    virtual void UpdateStaticActorPose();

    void CreateWithGeometry(const physx::PxGeometry& geometry, const Rigidbody* ignore);
    void CreateShape(const physx::PxGeometry& geometry, physx::PxRigidActor& actor, int32_t detectionMode,
                     bool detectCollisionsOff);
    Rigidbody* FindAttachedRigidbody(const Rigidbody* ignore) const;
    // False (after the NaN message with the hierarchy path) when the matrix is not finite.
    bool ComputeLocalPoseInBody(Transform& bodyTransform, Matrix4x4f& out);
    static void SetShapeLocalPose(physx::PxShape& shape, physx::PxRigidActor& actor, const Matrix4x4f& matrix);
    void UpdateAttachedBodyMass();
    void SetMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    void SetDetectCollisionsBit(bool off);
    void SetCollisionDetectionBits(int32_t mode);
    void IgnoreCollision(Collider& other, bool ignore);
    bool IsIgnoring(const Collider& other) const;
    void RecreateSkipping(const Rigidbody& body);
    // The origin and direction (unit length) of the ray; false without a hit beyond distance 0.
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit);
    void OnLayersChanged();
    void OnForceRecreate();

    physx::PxShape* GetShape() const { return m_Shape; }
    PhysicsScene* GetPhysicsScene() const { return m_PhysicsScene; }
    float GetContactOffset() const { return m_ContactOffset; }
    bool IsTransformInterestRegistered() const { return m_TransformInterestRegistered != 0; }

protected:
    ~Collider() override;
    // The scale the geometry is built with: the world lossy scale times the factor.
    Vector3f GetWorldScale(const Vector3f& factor) const;
    // The own static actor at the given pose.
    void SetStaticActorPose(const Vector3f& position, const Quaternionf& rotation);
    // The physics manager's step waits for; nothing without a manager.
    static void WaitForPendingJobs();
    // What box, sphere and capsule share: the shape placed at the transform point of the centre,
    // turned by the world rotation times the extra rotation.
    void ComputeCenteredShapeMatrix(Transform& transform, const Vector3f& center, const Quaternionf& extra,
                                    Matrix4x4f& out);
    void UpdateCenteredStaticActorPose(const Vector3f& center, const Quaternionf& extra);
    void GetCenteredBoundsAt(Transform& transform, const Vector3f& center, const Quaternionf& extra, Vector3f& centre,
                             Vector3f& extents);
    // The shape follows a moved transform or centre: the own static actor moves, a body's shape takes
    // its new local pose and the body's mass follows unless the body's own game object moved.
    void ApplyPoseChange(bool centerChanged);

    physx::PxShape* m_Shape = nullptr;

private:
    void RegisterTransformInterest();
    void UnregisterTransformInterest();
    physx::PxMaterial* ResolveKitMaterial() const;

    PPtr<PhysicMaterial> m_Material;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
    PhysicsScene* m_PhysicsScene = nullptr;
    dynamic_array<Collider*> m_IgnoredColliders; // sorted by address
    float m_ContactOffset = 0.0f;
    uint8_t m_TransformInterestRegistered = 0;
};

// One hit of a character controller's move.
struct ControllerHitRecord
{
    Collider* m_Collider = nullptr;
    Vector3f m_Point;
    Vector3f m_Normal;
    Vector3f m_MotionDirection;
    float m_MotionLength = 0.0f;
};

// The hits of character controllers' moves, kept when the moving controller's game object handles
// "OnControllerColliderHit"; obstacle hits are not kept. Nothing in the engine makes controllers or
// reads the records. Main thread.
class ControllerHitReport final : public physx::PxUserControllerHitReport
{
public:
    void onShapeHit(const physx::PxControllerShapeHit& hit) override;
    void onControllerHit(const physx::PxControllersHit& hit) override;
    void onObstacleHit(const physx::PxControllerObstacleHit& hit) override {}
    dynamic_array<ControllerHitRecord>& GetRecords() { return m_Records; }

private:
    void Record(const physx::PxControllerHit& hit, Collider* collider);
    dynamic_array<ControllerHitRecord> m_Records{kMemPhysics};
};

ControllerHitReport& GetControllerHitReport();

// The collider whose address halves the filter words hold.
Collider* HitWordsToCollider(uint32_t word1, uint32_t word3);
