/*
 * Ties a collider component to one kit shape, either on the actor of the nearest usable rigid body
 * or on a static actor of its own. Create, supplied by the concrete type, ends in
 * CreateWithGeometry, and Cleanup undoes it; enabling, waking and reattaching are built from these
 * two. An actor's user data tells the two kinds apart, being null for the collider's own actor.
 * The shape's filter words carry the layer, report requests, detection bits and collider address,
 * so later setters rewrite just their own bits. Bounds, raycasts and the recording of character
 * controller hits follow at the end.
 */
#include "Modules/Physics/Public/Collider.h"

#include "Modules/Physics/KitConversions.h"
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/PhysicMaterial.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Scripting/GameObjectQueries.h"

#include <algorithm>
#include <limits>

QUARN_IMPLEMENT_OBJECT(Collider, 56, "", TypeFlags::Abstract)

namespace ColliderCpp
{
// The collider's source as its log entries name it.
constexpr const char* kSourceFile = "Modules/Physics/Public/Collider.cpp";
constexpr int kActorLine = 200;
constexpr int kShapeLine = 201;
constexpr int kMatrixLine = 202;
constexpr int kMaterialLine = 203;
constexpr FieldMetaFlags kEnabledMetaFlags = 0x101;
// Stay reporting is the enter and exit set plus the bit 0x800, so a collider that asks for stay
// gets enter and exit reports as well.
constexpr uint32_t kStayReportBits = 0x21C00;
constexpr uint32_t kEnterExitReportBits = 0x21400;
// Position, normal, distance and UV; both sides of meshes on request.
constexpr uint16_t kRaycastHitFlags = 15;
constexpr uint16_t kMeshBothSidesFlag = 0x80;
constexpr physx::PxU8 kCreatedShapeFlags = physx::PxShapeFlag::eSIMULATION_SHAPE |
                                           physx::PxShapeFlag::eSCENE_QUERY_SHAPE | physx::PxShapeFlag::eVISUALIZATION;

void LogError(const Collider& collider, const char* message, int line)
{
    LogWithMode(kModeError, message, kSourceFile, line, collider.GetInstanceID());
}

bool Supports(uint32_t mask, const MessageIdentifier& message)
{
    return MessageSupported(mask, message);
}

bool IsMeshGeometry(physx::PxGeometryType::Enum type)
{
    return type == physx::PxGeometryType::eTRIANGLEMESH || type == physx::PxGeometryType::eHEIGHTFIELD;
}

bool IsDynamicNonKinematic(const physx::PxRigidActor* actor)
{
    // A static or missing actor counts as not dynamic, and the cast below relies on this type
    // test.
    if (actor == nullptr || actor->getConcreteType() != physx::PxConcreteType::eRIGID_DYNAMIC)
        return false;
    const physx::PxRigidDynamic* body = static_cast<const physx::PxRigidDynamic*>(actor);
    return !body->getRigidBodyFlags().isSet(physx::PxRigidBodyFlag::eKINEMATIC);
}

Rigidbody* BodyOf(const physx::PxRigidActor* actor)
{
    // Relies on the user data being either null or a Rigidbody; CreateWithGeometry clears it on
    // the static actors it makes.
    return actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr;
}

// A rigid body on the game object that is alive in an active hierarchy and not the one to skip.
Rigidbody* UsableBody(const GameObject& gameObject, const Rigidbody* ignore)
{
    Rigidbody* body = gameObject.QueryComponent<Rigidbody>();
    if (body == nullptr || body == ignore || body->GetGameObjectPtr() == nullptr || !body->GetGameObject().IsActive())
        return nullptr;
    return body;
}

void OnLayersChangedMessage(Object* receiver, int32_t, MessageData*)
{
    static_cast<Collider*>(receiver)->OnLayersChanged();
}

void OnForceRecreateMessage(Object* receiver, int32_t, MessageData*)
{
    static_cast<Collider*>(receiver)->OnForceRecreate();
}

bool IsFiniteTransform(const Matrix4x4f& matrix)
{
    // Checks rotation and translation, the first three rows; the bottom row is not examined.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            if (!IsFinite(matrix.Get(row, column)))
                return false;
    return true;
}
} // namespace ColliderCpp

bool MessageSupported(uint32_t supportedMessages, const MessageIdentifier& message)
{
    // The range tests come before the shift, because shifting by a negative or too large count is
    // undefined. Message ID 5 is looked up as bit 0x20; a message that is not an early one has no
    // bit and gives false.
    return message.HasOption(MessageIdentifier::kEarlyMessage) && message.messageID >= 0 &&
           message.messageID < MessageIdentifier::kMaxEarlyMessages &&
           (supportedMessages & (1u << static_cast<uint32_t>(message.messageID))) != 0;
}

// Computes the complete flag set in one go, because the kit refuses a shape that is both
// simulation and trigger shape. Flags other than simulation, query and trigger pass through
// unchanged, so visualization survives a switch in either direction.
physx::PxShapeFlags ColliderShapeFlags(physx::PxShapeFlags flags, bool isTrigger, bool onDynamicNonKinematic,
                                       physx::PxGeometryType::Enum geometry)
{
    using namespace physx;
    constexpr PxU8 kSimulation = PxShapeFlag::eSIMULATION_SHAPE;
    constexpr PxU8 kQuery = PxShapeFlag::eSCENE_QUERY_SHAPE;
    constexpr PxU8 kTrigger = PxShapeFlag::eTRIGGER_SHAPE;
    PxU8 bits = flags.bits();
    if (isTrigger)
        return PxShapeFlags(static_cast<PxU8>((bits & ~(kSimulation | kQuery | kTrigger)) | kQuery | kTrigger));
    // The kit does not simulate triangle meshes or height fields on a dynamic body that is not
    // kinematic. Such a shape stays visible to scene queries but takes no part in collisions.
    if (onDynamicNonKinematic && ColliderCpp::IsMeshGeometry(geometry))
        bits &= static_cast<PxU8>(~kSimulation);
    else
        bits |= kSimulation;
    return PxShapeFlags(static_cast<PxU8>((bits & ~(kQuery | kTrigger)) | kQuery));
}

uint32_t CollisionReportBits(uint32_t supportedMessages)
{
    using namespace ColliderCpp;
    // Tested first because its bits include those for enter and exit.
    if (Supports(supportedMessages, kOnCollisionStay))
        return kStayReportBits;
    if (Supports(supportedMessages, kOnCollisionEnter) || Supports(supportedMessages, kOnCollisionExit))
        return kEnterExitReportBits;
    return 0;
}

// Modes 2 and 3 share 0xC, which contains the 0x4 of mode 1; an unknown mode gives no bits, like
// mode 0. SetCollisionDetectionBits puts the result into word 2 of the filter data.
uint32_t CollisionDetectionBits(int32_t mode)
{
    switch (mode)
    {
    case 1:
        return 0x4;
    case 2:
    case 3:
        return 0xC;
    default:
        return 0;
    }
}

Collider* HitWordsToCollider(uint32_t word1, uint32_t word3)
{
    // Reverses the split made in CreateShape: words 0x23456780 and 0x1 give the address
    // 0x123456780. The high word is widened before the shift, as shifting a 32-bit value by 32 is
    // undefined.
    const uintptr_t address = static_cast<uintptr_t>(word1) | (static_cast<uintptr_t>(word3) << 32);
    return reinterpret_cast<Collider*>(address);
}

Collider::Collider(MemLabelId label, ObjectCreationMode mode) : Component(label, mode), m_IgnoredColliders(kMemPhysics)
{
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
        m_ContactOffset = manager->GetDefaultContactOffset();
}

Collider::~Collider() = default;

void Collider::InitializeClass()
{
    // The trigger messages hand over the other collider: from now on their parameter is this class.
    for (MessageIdentifier* message : {&kOnTriggerEnter, &kOnTriggerStay, &kOnTriggerExit})
        message->parameterType = GetTypeStatic();
    // The callbacks are plain functions that cast the receiver back to Collider, so they may be
    // registered for this class and its descendants alone.
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), kOnLayersChanged, &ColliderCpp::OnLayersChangedMessage, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), kForceRecreateCollider, &ColliderCpp::OnForceRecreateMessage,
                                    nullptr);
}

template <class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remapping pass needs just the object reference and visits it without asking whether the
    // type supports a material.
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Material, "m_Material");
        return;
    }
    // A type without a material or trigger setting leaves that field out, so the data layout
    // depends on the concrete type and its two Supports answers.
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material");
    if (SupportsIsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_Enabled, "m_Enabled", ColliderCpp::kEnabledMetaFlags);
    transfer.Align();
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Collider)

void Collider::WaitForPendingJobs()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->WaitForPendingJobs();
}

void Collider::PreDestroyCleanup()
{
    // Each removal edits this set too: work from a copy.
    dynamic_array<Collider*> ignored(m_IgnoredColliders, kMemTempAlloc);
    // Has the listed colliders drop their entry for this one; a pointer to a destroyed collider
    // would otherwise stay in their sets.
    for (Collider* other : ignored)
        other->IgnoreCollision(*this, false);
    m_IgnoredColliders.clear_dealloc();
    Super::PreDestroyCleanup();
}

void Collider::RegisterTransformInterest()
{
    // The flag makes repeated calls harmless, so the manager sees one registration and one removal
    // per collider.
    if (m_TransformInterestRegistered != 0)
        return;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetColliderTransformInterest(GetGameObject(), true);
    m_TransformInterestRegistered = 1;
}

void Collider::UnregisterTransformInterest()
{
    if (m_TransformInterestRegistered == 0)
        return;
    if (GetGameObjectPtr() != nullptr)
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->SetColliderTransformInterest(GetGameObject(), false);
    // Cleared even without a game object or manager, so a later awake registers again.
    m_TransformInterestRegistered = 0;
}

// An active, enabled collider refreshes the shape it has or gets a new one; otherwise whatever it
// has is removed. Box and capsule colliders push their loaded dimensions into the shape before
// calling this.
void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && GetEnabled())
    {
        RegisterTransformInterest();
        if (m_Shape != nullptr)
        {
            if (SupportsMaterial())
                SetMaterial(m_Material);
            SetIsTrigger(m_IsTrigger);
        }
        CreateIfNeeded();
        UpdateAttachedBodyMass();
        return;
    }
    Cleanup();
}

void Collider::Reset()
{
    Super::Reset();
    m_IsTrigger = false;
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    WaitForPendingJobs();
    // Must change before the rebuild below, because CreateIfNeeded reads it: when disabling,
    // Cleanup removes the shape and CreateIfNeeded then does nothing.
    m_Enabled = enabled;
    const bool active = GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
    if (enabled && active)
        RegisterTransformInterest();
    else if (!enabled)
        UnregisterTransformInterest();
    if (!enabled && m_PhysicsScene != nullptr)
        m_PhysicsScene->EndTriggerPairsOfCollider(*this);
    Cleanup();
    CreateIfNeeded();
}

void Collider::Deactivate(DeactivateOperation operation)
{
    // The enabled flag is left alone, so the collider can be built again when its game object next
    // wakes.
    UnregisterTransformInterest();
    if (m_PhysicsScene != nullptr)
        m_PhysicsScene->EndTriggerPairsOfCollider(*this);
    Cleanup();
    Super::Deactivate(operation);
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    return m_Shape != nullptr ? ColliderCpp::BodyOf(m_Shape->getActor()) : nullptr;
}

// Finds the nearest usable body, starting with the collider's own game object and then going up
// through the parents. With bodies on A and on its child B, a collider under B gets B; when B is
// the one to ignore, it gets A. Bodies on inactive game objects are passed over, and null means
// the collider needs its own static actor.
Rigidbody* Collider::FindAttachedRigidbody(const Rigidbody* ignore) const
{
    if (GetGameObjectPtr() == nullptr)
        return nullptr;
    if (Rigidbody* own = ColliderCpp::UsableBody(GetGameObject(), ignore))
        return own;
    Transform* transform = GetGameObject().QueryTransform();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
        if (parent->GetGameObjectPtr() != nullptr)
            if (Rigidbody* body = ColliderCpp::UsableBody(parent->GetGameObject(), ignore))
                return body;
    return nullptr;
}

physx::PxMaterial* Collider::ResolveKitMaterial() const
{
    const PhysicMaterial* material = m_Material;
    if (material != nullptr && material->GetKitMaterial() != nullptr)
        return material->GetKitMaterial();
    // The physics manager keeps its default material as the kit's first one.
    physx::PxMaterial* first = nullptr;
    // Fetches one material from index 0. The result stays null without a kit physics object or
    // without materials, and the callers test for that.
    if (physx::PxPhysics* physics = GetPhysXContext().m_Physics)
        physics->getMaterials(&first, 1, 0);
    return first;
}

// With a body, the shape joins the body's actor at a pose relative to it. Without one, it gets a
// static actor placed directly in the world. The shape pointer is overwritten here, so callers
// clean up an existing shape beforehand.
void Collider::CreateWithGeometry(const physx::PxGeometry& geometry, const Rigidbody* ignore)
{
    using namespace ColliderCpp;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    physx::PxPhysics* physics = GetPhysXContext().m_Physics;
    if (manager == nullptr || physics == nullptr || GetGameObjectPtr() == nullptr)
        return;
    m_PhysicsScene = manager->GetPhysicsSceneFromGameObject(GetGameObject());
    Rigidbody* body = FindAttachedRigidbody(ignore);
    if (body != nullptr)
    {
        body->Create(true);
        physx::PxRigidDynamic* actor = body->GetActor();
        if (actor == nullptr)
        {
            LogError(*this, "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
                     kActorLine);
            return;
        }
        CreateShape(geometry, *actor, body->GetCollisionDetectionMode(), !body->GetDetectCollisions());
        if (m_Shape == nullptr)
            return;
        Matrix4x4f local;
        // When the pose is not finite the error has been logged, and the shape keeps the kit's
        // identity pose at the body's origin.
        if (ComputeLocalPoseInBody(*body->GetGameObject().QueryTransform(), local))
            m_Shape->setLocalPose(ToKit(local));
        // Comes after the local pose, so the mass distribution sees the shape where it belongs.
        body->UpdateMassDistribution();
        return;
    }
    physx::PxRigidStatic* actor = physics->createRigidStatic(physx::PxTransform());
    if (actor == nullptr)
    {
        LogError(*this, "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
                 kActorLine);
        return;
    }
    // A null user data tells the collider's own static actor from a body's.
    actor->userData = nullptr;
    CreateShape(geometry, *actor, 0, false);
    if (m_Shape == nullptr)
    {
        // Without a shape the new actor has no further use, and it is in no scene yet, so it is
        // released here.
        actor->release();
        return;
    }
    // Placed before it joins the scene, so it does not appear at the origin first. Without a kit
    // scene the actor exists but takes part in nothing.
    UpdateStaticActorPose();
    if (m_PhysicsScene != nullptr && m_PhysicsScene->GetKitScene() != nullptr)
        m_PhysicsScene->GetKitScene()->addActor(*actor);
    SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
}

void Collider::CreateShape(const physx::PxGeometry& geometry, physx::PxRigidActor& actor, int32_t detectionMode,
                           bool detectCollisionsOff)
{
    using namespace ColliderCpp;
    // The kit needs a material for a shape, so a missing default ends in the same error as a
    // failed creation.
    physx::PxMaterial* material = ResolveKitMaterial();
    physx::PxShape* shape =
        material != nullptr ? actor.createShape(geometry, &material, 1, physx::PxShapeFlags(kCreatedShapeFlags)) : nullptr;
    if (shape == nullptr)
    {
        LogError(*this, "Could not create shape for collider. Maybe you are attaching too many shapes to rigidbody?",
                 kShapeLine);
        return;
    }
    m_Shape = shape;
    // Lets a kit hit lead back to its collider; ControllerHitReport reads it.
    shape->userData = this;
    const physx::PxShapeFlags flags =
        ColliderShapeFlags(shape->getFlags(), m_IsTrigger, IsDynamicNonKinematic(&actor), geometry.getType());

    Rigidbody* body = BodyOf(&actor);
    // Both the collider's and the body's game object can receive collision messages, so a handler
    // on either one is enough to request reports.
    uint32_t messages = GetGameObject().GetSupportedMessages();
    if (body != nullptr && body->GetGameObjectPtr() != nullptr)
        messages |= body->GetGameObject().GetSupportedMessages();
    // Layer and report requests share word 0: a collider on layer 8 with a stay handler gets 8 |
    // 0x21C00 = 0x21C08.
    const uint32_t word0 = (GetGameObject().GetLayer() & kLayerMask) | CollisionReportBits(messages);
    const uintptr_t address = reinterpret_cast<uintptr_t>(this);
    // The address is split over words 1 and 3, from which HitWordsToCollider rebuilds it.
    const uint32_t low = static_cast<uint32_t>(address);
    const uint32_t high = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
    uint32_t word2 = body != nullptr ? kBodyActor : kOwnStaticActor;
    if (IsMeshGeometry(geometry.getType()))
        word2 |= kMeshGeometryBit;
    shape->setSimulationFilterData(physx::PxFilterData(word0, low, word2, high));
    // Scene queries get the same layer and address, but a zero in word 2, whose bits concern
    // simulation.
    shape->setQueryFilterData(physx::PxFilterData(word0, low, 0, high));
    shape->setFlags(flags);
    shape->setRestOffset(0.0f);
    shape->setContactOffset(m_ContactOffset);
    // These two read word 2 back from the shape and change their bits in it, so they must follow
    // both the assignment of m_Shape and the filter data written above, which would wipe them.
    SetDetectCollisionsBit(detectCollisionsOff);
    SetCollisionDetectionBits(detectionMode);
}

// Expresses the shape's world pose in the body's space. The body's scale is left out because kit
// poses carry none and the scale is already in the geometry. With an unrotated body at (10, 0, 0)
// and the shape at (12, 0, 0), the result is (2, 0, 0). On false the output must not be used.
bool Collider::ComputeLocalPoseInBody(Transform& bodyTransform, Matrix4x4f& out)
{
    Matrix4x4f shape;
    ComputeShapeMatrix(*GetGameObject().QueryTransform(), shape);
    MultiplyMatrices4x4(bodyTransform.GetWorldToLocalMatrixNoScale(), shape, &out);
    if (ColliderCpp::IsFiniteTransform(out))
        return true;
    const core::string message =
        core::string("Infinity or NaN floating point numbers appear when calculating the transform matrix for a "
                     "Collider. ") +
        GetHierarchyPathMessage(this);
    ColliderCpp::LogError(*this, message.c_str(), ColliderCpp::kMatrixLine);
    return false;
}

void Collider::SetShapeLocalPose(physx::PxShape& shape, physx::PxRigidActor& actor, const Matrix4x4f& matrix)
{
    shape.setLocalPose(ToKit(matrix));
    // A sleeping body would not react to its moved shape. The kit accepts a wake-up just for a
    // dynamic actor that is in a scene and not kinematic, hence both tests.
    if (actor.getScene() != nullptr && ColliderCpp::IsDynamicNonKinematic(&actor))
        static_cast<physx::PxRigidDynamic&>(actor).wakeUp();
}

void Collider::UpdateAttachedBodyMass()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassDistribution();
}

void Collider::Cleanup()
{
    // Needs the scene pointer, so it comes before that is cleared below, and it runs even when
    // there is no shape.
    if (m_PhysicsScene != nullptr)
        m_PhysicsScene->EndTriggerPairsOfCollider(*this);
    if (m_Shape != nullptr)
    {
        WaitForPendingJobs();
        physx::PxRigidActor* actor = m_Shape->getActor();
        physx::PxShape* shape = m_Shape;
        // Cleared before the kit objects go, so nothing called from here on finds a shape that is
        // being removed.
        m_Shape = nullptr;
        // A body's actor belongs to the body and may carry other shapes, so just this shape is
        // detached; true asks the kit to wake what was touching it. A static actor was made for
        // this collider alone and takes the shape with it when released.
        if (ColliderCpp::BodyOf(actor) != nullptr)
            actor->detachShape(*shape, true);
        else if (actor != nullptr)
            actor->release();
    }
    m_PhysicsScene = nullptr;
}

void Collider::Recreate()
{
    if (m_Shape == nullptr)
        return;
    Cleanup();
    // Looks up the body afresh, so the new shape may land on a different actor from the old one.
    Create(nullptr);
}

void Collider::CreateIfNeeded()
{
    if (m_Shape == nullptr && GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && GetEnabled())
        Create(nullptr);
}

void Collider::RecreateSkipping(const Rigidbody& body)
{
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && GetEnabled())
        Create(&body);
}

bool Collider::ReattachIfBodyChanged()
{
    if (m_Shape == nullptr)
        return false;
    // Compares the body the shape is on with the one a search finds now. Both are null for a
    // collider that remains static, which counts as unchanged.
    if (ColliderCpp::BodyOf(m_Shape->getActor()) == FindAttachedRigidbody(nullptr))
        return false;
    Recreate();
    return true;
}

void Collider::TransformChanged(bool positionOrRotationChanged, bool scaleChanged, int flag)
{
    if (scaleChanged)
    {
        // A scale change moves the shape too, because the centre is scaled with the transform: a
        // centre at (1, 0, 0) lies 2 units out once the X scale is 2.
        PoseChanged(flag != 0);
        ScaleChanged();
    }
    else if (positionOrRotationChanged)
    {
        PoseChanged(flag != 0);
    }
}

void Collider::ComputeShapeMatrix(Transform& transform, Matrix4x4f& out)
{
    out.SetTR(transform.GetPosition(), transform.GetRotation());
}

void Collider::SetStaticActorPose(const Vector3f& position, const Quaternionf& rotation)
{
    if (m_Shape != nullptr && m_Shape->getActor() != nullptr)
        m_Shape->getActor()->setGlobalPose(ToKit(position, rotation));
}

void Collider::UpdateStaticActorPose()
{
    Transform& transform = *GetGameObject().QueryTransform();
    SetStaticActorPose(transform.GetPosition(), transform.GetRotation());
}

Vector3f Collider::GetWorldScale(const Vector3f& factor) const
{
    const Vector3f lossy = GetGameObject().QueryTransform()->GetWorldScaleLossy();
    return Vector3f(lossy.x * factor.x, lossy.y * factor.y, lossy.z * factor.z);
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
        ColliderCpp::LogError(*this,
                              Format("Setting the Material property is not supported for Colliders of type %s.",
                                     GetClassName())
                                  .c_str(),
                              ColliderCpp::kMaterialLine);
    if (m_Material != material)
        m_Material = material;
    if (m_Shape == nullptr)
        return;
    // An empty material resolves to the default one, so clearing the property resets the shape's
    // material as well.
    physx::PxMaterial* kit = ResolveKitMaterial();
    if (kit != nullptr)
        m_Shape->setMaterials(&kit, 1);
}

void Collider::SetIsTrigger(bool trigger)
{
    // Kept even without a shape; CreateShape reads it when one is built.
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    m_Shape->setFlags(ColliderShapeFlags(m_Shape->getFlags(), trigger,
                                         ColliderCpp::IsDynamicNonKinematic(m_Shape->getActor()),
                                         m_Shape->getGeometryType()));
    UpdateAttachedBodyMass();
}

void Collider::SupportedMessagesDidChange(uint32_t mask)
{
    // Handles just colliders on their own static actor. On a body, the report bits come from two
    // game objects' messages, as gathered in CreateShape.
    if (m_Shape == nullptr || ColliderCpp::BodyOf(m_Shape->getActor()) != nullptr)
        return;
    const uint32_t bits = CollisionReportBits(mask);
    if (ColliderCpp::Supports(mask, kOnTriggerStay) && m_PhysicsScene != nullptr)
        m_PhysicsScene->PromoteTriggerPairsOfCollider(*this);
    physx::PxFilterData data = m_Shape->getSimulationFilterData();
    // Replaces the report bits and keeps the layer: 0x21C08 becomes 0x21408 when the stay handler
    // goes and an enter handler remains.
    data.word0 = (data.word0 & kLayerMask) | bits;
    m_Shape->setSimulationFilterData(data);
}

void Collider::OnLayersChanged()
{
    if (m_Shape == nullptr)
        return;
    physx::PxFilterData simulation = m_Shape->getSimulationFilterData();
    physx::PxFilterData query = m_Shape->getQueryFilterData();
    // The reverse of the message update: the report bits stay and the layer changes, so 0x21408
    // moved to layer 9 becomes 0x21409. Word 2 is not touched, which preserves the detection bits.
    const uint32_t word0 = (simulation.word0 & ~kLayerMask) | (GetGameObject().GetLayer() & kLayerMask);
    const uintptr_t address = reinterpret_cast<uintptr_t>(this);
    for (physx::PxFilterData* data : {&simulation, &query})
    {
        data->word0 = word0;
        data->word1 = static_cast<uint32_t>(address);
        data->word3 = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
    }
    m_Shape->setSimulationFilterData(simulation);
    m_Shape->setQueryFilterData(query);
}

void Collider::OnForceRecreate()
{
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && GetEnabled())
        Create(nullptr);
}

void Collider::SetDetectCollisionsBit(bool off)
{
    if (m_Shape == nullptr)
        return;
    physx::PxFilterData data = m_Shape->getSimulationFilterData();
    // The bit means detection is off, so true sets it.
    data.word2 = off ? (data.word2 | kDetectCollisionsOffBit) : (data.word2 & ~kDetectCollisionsOffBit);
    m_Shape->setSimulationFilterData(data);
}

void Collider::SetCollisionDetectionBits(int32_t mode)
{
    if (m_Shape == nullptr)
        return;
    physx::PxFilterData data = m_Shape->getSimulationFilterData();
    // The old mode bits are cleared first; otherwise going from 0xC to 0x4 would leave 0x8 behind.
    data.word2 = (data.word2 & ~kDetectionModeBits) | CollisionDetectionBits(mode);
    m_Shape->setSimulationFilterData(data);
}

// Edits this collider's set alone; the other collider holds its own. A collider cannot ignore
// itself, and repeating a call leaves the set as it is.
void Collider::IgnoreCollision(Collider& other, bool ignore)
{
    if (&other == this)
        return;
    if (m_Shape != nullptr)
        // Writing the record again makes the kit run the filter shader for the shape's pairs again.
        m_Shape->setSimulationFilterData(m_Shape->getSimulationFilterData());
    Collider* key = &other;
    // The set is kept sorted by address without duplicates. Inserting at the lower bound preserves
    // that order, on which the binary search in IsIgnoring depends.
    auto it = std::lower_bound(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), key);
    const bool present = it != m_IgnoredColliders.end() && *it == key;
    if (ignore && !present)
        m_IgnoredColliders.insert(it, key);
    else if (!ignore && present)
        m_IgnoredColliders.erase(it);
}

bool Collider::IsIgnoring(const Collider& other) const
{
    Collider* key = const_cast<Collider*>(&other);
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), key);
}

namespace ColliderCpp
{
physx::PxTransform ShapeWorldPose(const physx::PxShape& shape)
{
    // The local pose applies first, then the actor's. The shape must be attached to an actor,
    // which the callers check.
    return shape.getActor()->getGlobalPose() * shape.getLocalPose();
}

void BoundsToCentreExtents(const physx::PxBounds3& bounds, Vector3f& centre, Vector3f& extents)
{
    // Corners (0, 0, 0) and (2, 4, 8) give centre and extents of (1, 2, 4).
    centre = FromKit((bounds.minimum + bounds.maximum) * 0.5f);
    extents = FromKit((bounds.maximum - bounds.minimum) * 0.5f);
}
} // namespace ColliderCpp

void Collider::GetBounds(Vector3f& centre, Vector3f& extents)
{
    if (m_Shape != nullptr)
    {
        // Brings pending transform changes into the kit first, since the bounds are read from the
        // actor's pose.
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->AutoSyncTransforms();
    }
    const physx::PxGeometryHolder geometry =
        m_Shape != nullptr && m_Shape->getActor() != nullptr ? m_Shape->getGeometry() : physx::PxGeometryHolder();
    // Without usable geometry the answer is an empty box at the transform's position.
    if (geometry.getType() == physx::PxGeometryType::eINVALID)
    {
        centre = GetGameObject().QueryTransform()->GetPosition();
        extents = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    // The factor 1.0 asks for bounds without the kit's default inflation.
    ColliderCpp::BoundsToCentreExtents(
        physx::PxGeometryQuery::getWorldBounds(geometry.any(), ColliderCpp::ShapeWorldPose(*m_Shape), 1.0f), centre,
        extents);
}

void Collider::GetBoundsAt(Transform& transform, Vector3f& centre, Vector3f& extents)
{
    // The shape's local pose is not applied: the geometry sits at the transform's own pose.
    GetCenteredBoundsAt(transform, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::Identity(), centre, extents);
}

bool Collider::Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit)
{
    using namespace ColliderCpp;
    if (m_Shape == nullptr)
        return false;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr)
        manager->AutoSyncTransforms();
    // Tested again because syncing the transforms can rebuild or remove the shape.
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return false;
    uint16_t flags = kRaycastHitFlags;
    if (manager != nullptr && manager->GetQueriesHitBackfaces())
        flags |= kMeshBothSidesFlag;
    // The kit expects a finite distance, so infinity becomes the largest float.
    const float distance =
        maxDistance == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max() : maxDistance;
    const physx::PxGeometryHolder geometry = m_Shape->getGeometry();
    if (geometry.getType() == physx::PxGeometryType::eINVALID)
        return false;
    physx::PxRaycastHit kitHit;
    const physx::PxU32 count = physx::PxGeometryQuery::raycast(ToKit(origin), ToKit(direction), geometry.any(),
                                                               ShapeWorldPose(*m_Shape), distance,
                                                               physx::PxHitFlags(flags), 1, &kitHit);
    // A distance of zero means the ray began in or on the shape and counts as a miss. The negated
    // comparison turns away NaN too.
    if (count == 0 || !(kitHit.distance > 0.0f))
        return false;
    // A query against bare geometry knows no shape or actor, so both are filled in before the
    // conversion.
    kitHit.shape = m_Shape;
    kitHit.actor = m_Shape->getActor();
    RaycastHitFromKit(kitHit, hit);
    hit.m_UV = Vector2f(kitHit.u, kitHit.v);
    return true;
}

void Collider::ComputeCenteredShapeMatrix(Transform& transform, const Vector3f& center, const Quaternionf& extra,
                                          Matrix4x4f& out)
{
    // The centre goes through the full transform, scale included, while the extra rotation is
    // applied in local space before the transform's own.
    out.SetTR(transform.TransformPoint(center), transform.GetRotation() * extra);
}

void Collider::UpdateCenteredStaticActorPose(const Vector3f& center, const Quaternionf& extra)
{
    Transform& transform = *GetGameObject().QueryTransform();
    SetStaticActorPose(transform.TransformPoint(center), transform.GetRotation() * extra);
}

void Collider::GetCenteredBoundsAt(Transform& transform, const Vector3f& center, const Quaternionf& extra,
                                   Vector3f& centre, Vector3f& extents)
{
    const physx::PxGeometryHolder geometry = m_Shape != nullptr ? m_Shape->getGeometry() : physx::PxGeometryHolder();
    if (geometry.getType() == physx::PxGeometryType::eINVALID)
    {
        centre = transform.GetPosition();
        extents = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    // The bounds are taken without the centre offset, which is enough for the extents, as moving a
    // shape does not change its size. The centre is then computed from the matrix. The size is
    // that of the current geometry, whatever the scale of the given transform.
    const physx::PxBounds3 bounds = physx::PxGeometryQuery::getWorldBounds(
        geometry.any(), ToKit(transform.GetPosition(), transform.GetRotation() * extra), 1.0f);
    extents = FromKit((bounds.maximum - bounds.minimum) * 0.5f);
    centre = transform.GetLocalToWorldMatrix().MultiplyPoint3(center);
}

void Collider::ApplyPoseChange(bool centerChanged)
{
    WaitForPendingJobs();
    if (m_Shape == nullptr)
        return;
    Rigidbody* body = ColliderCpp::BodyOf(m_Shape->getActor());
    if (body == nullptr)
    {
        UpdateStaticActorPose();
        return;
    }
    Matrix4x4f local;
    if (ComputeLocalPoseInBody(*body->GetGameObject().QueryTransform(), local))
        SetShapeLocalPose(*m_Shape, *m_Shape->getActor(), local);
    // When the body is on this game object, shape and body move together and the mass distribution
    // stays valid. A collider on another object, or a shifted centre, changes the shape's place
    // within the body.
    if (body->GetGameObjectPtr() != GetGameObjectPtr() || centerChanged)
        UpdateAttachedBodyMass();
}

void ControllerHitReport::Record(const physx::PxControllerHit& hit, Collider* collider)
{
    Quarn::Component* own = hit.controller != nullptr ? static_cast<Quarn::Component*>(hit.controller->getUserData())
                                                       : nullptr;
    // Hits are stored just for a controller whose game object handles the hit message, so the
    // others add no records.
    if (own == nullptr || own->GetGameObjectPtr() == nullptr ||
        !own->GetGameObject().WillHandleMessage(kOnControllerColliderHit))
        return;
    ControllerHitRecord record;
    record.m_Collider = collider;
    // The kit gives controller positions in double precision; the record keeps them as floats.
    record.m_Point = Vector3f(static_cast<float>(hit.worldPos.x), static_cast<float>(hit.worldPos.y),
                              static_cast<float>(hit.worldPos.z));
    record.m_Normal = FromKit(hit.worldNormal);
    record.m_MotionDirection = FromKit(hit.dir);
    record.m_MotionLength = hit.length;
    m_Records.push_back(record);
}

void ControllerHitReport::onShapeHit(const physx::PxControllerShapeHit& hit)
{
    // The shape's user data was set in CreateShape; without a shape the record's collider is null.
    Record(hit, hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr);
}

void ControllerHitReport::onControllerHit(const physx::PxControllersHit& hit)
{
    Record(hit, hit.other != nullptr ? static_cast<Collider*>(hit.other->getUserData()) : nullptr);
}

ControllerHitReport& GetControllerHitReport()
{
    return GetPhysicsStatics().m_ControllerHitReport;
}
