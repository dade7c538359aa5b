/*
 * Keeps a PhysX dynamic actor in line with the component's serialized fields. Transfer loads the
 * fields, then AwakeFromLoad lets Create build the actor and pushes the values through the
 * setters; many setters also work without an actor and then just store the value. An inactive body
 * has its actor outside the scene, and a change between the two states makes Create build a new
 * actor, carry the old one's state over and release the old one. Mass, inertia and frozen axes
 * meet in UpdateMassDistribution, which recomputes from the shapes and then calls
 * ApplyConstraints. Many of the methods wait for pending jobs before they touch the actor.
 */
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/RigidbodyInternal.h"

#include "Modules/Physics/KitConversions.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatMath.h"

#include <algorithm>
#include <cmath>

QUARN_IMPLEMENT_OBJECT(Rigidbody, 54, "", TypeFlags::None)

namespace RigidbodyCpp
{
constexpr FieldMetaFlags kConstraintsMetaFlags = 0xC00001;
constexpr FieldMetaFlags kDetectionMetaFlags = 0x800000;
constexpr float kMinInertia = 1.1920929e-7f; // 2^-23
constexpr int32_t kMinSolverIterations = 1;
constexpr int32_t kMaxSolverIterations = 255;
// These four bits are tested on the mode given to AwakeFromLoad and can be combined: a mode of 12
// (8 + 4) rebuilds the colliders and also has the child bodies look up their parent again.
constexpr int32_t kAwakeSkipFieldsBit = 1;
constexpr int32_t kAwakeChildBodiesBit = 4;
constexpr int32_t kAwakeRecreateCollidersBit = 8;
constexpr int32_t kAwakeSkipParentBit = 0x20;
constexpr const char* kKinematicDetectionWarning =
    "Kinematic body only supports Speculative Continuous collision detection";

void Log(const Rigidbody& body, int32_t mode, const char* message, int line)
{
    LogWithMode(mode, message, kSourceFile, line, body.GetInstanceID());
}

// True for the two swept modes. The speculative mode is left out because a kinematic body may use
// it.
bool IsContinuous(int32_t mode)
{
    return mode == static_cast<int32_t>(CollisionDetectionMode::Continuous) ||
           mode == static_cast<int32_t>(CollisionDetectionMode::ContinuousDynamic);
}

// Registered for this type in InitializeClass, which makes the downcast of the receiver valid.
// didApply goes on by reference, so the sender can see whether the body took the motion.
void OnAnimatorMoveMessage(Object* receiver, int32_t, MessageData* data)
{
    RootMotionData* motion = data != nullptr ? data->GetData<RootMotionData*>() : nullptr;
    if (motion != nullptr)
        static_cast<Rigidbody*>(receiver)->OnAnimatorMove(motion->deltaPosition, motion->targetRotation,
                                                          motion->gravityWeight, motion->didApply);
}

// The result can be null, and the callers skip such shapes.
Collider* ColliderOf(const physx::PxShape& shape)
{
    return static_cast<Collider*>(shape.userData);
}

physx::PxVec3 ZeroFrozen(physx::PxVec3 v, int32_t constraints, int32_t xBit, int32_t yBit, int32_t zBit)
{
    if ((constraints & xBit) != 0)
        v.x = 0.0f;
    if ((constraints & yBit) != 0)
        v.y = 0.0f;
    if ((constraints & zBit) != 0)
        v.z = 0.0f;
    return v;
}

// Sends to a transform's own object before those below it, depth first.
void SendToHierarchy(Transform& transform, const MessageIdentifier& message)
{
    if (transform.GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        transform.GetGameObject().SendMessageAny(message, data);
    }
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        SendToHierarchy(transform.GetChild(i), message);
}
} // namespace RigidbodyCpp

bool IsUnitQuaternion(const Quaternionf& q)
{
    // A NaN or infinite component is refused before the length is looked at. The length may then
    // differ from 1 by less than 0.01: (0, 0, 0, 1.005) passes, while (0, 0, 0, 1.02) and the zero
    // quaternion fail.
    for (int i = 0; i < 4; ++i)
        if (!IsFinite(q[i]))
            return false;
    return std::fabs(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) - 1.0f) < 0.01f;
}

Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

Rigidbody::~Rigidbody() = default;

void Rigidbody::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kOnAnimatorMoveBuiltin,
                                                &RigidbodyCpp::OnAnimatorMoveMessage,
                                                kOnAnimatorMoveBuiltin.parameterType);
}

// The order of the calls is the order of the stored data, so a field moved or inserted here
// changes the format and needs a new version with a branch for the old one.
template <class TransferFunction> void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The fields below are plain values with no object references, so a remapping pass has nothing
    // to do.
    if constexpr (TransferFunction::IsRemapping())
        return;
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // The three fields before this take one byte each; the padding brings the next field back to
    // its alignment.
    transfer.Align();
    bool versionOne = false;
    // Other transfer kinds use the current layout, so the version is tested for safe reading
    // alone.
    if constexpr (TransferFunction::IsSafeReading())
        versionOne = transfer.IsVersion(1);
    if (versionOne)
    {
        // Version 1 data has a single bool in this place. True becomes the whole rotation mask and
        // false no constraint, so position axes come out free.
        bool freezeRotation = false;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        m_Constraints = freezeRotation ? RigidbodyConstraints::kFreezeRotation : 0;
        transfer.Align();
    }
    else
    {
        transfer.Transfer(m_Constraints, "m_Constraints", RigidbodyCpp::kConstraintsMetaFlags);
    }
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection", RigidbodyCpp::kDetectionMetaFlags);
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Rigidbody)

void Rigidbody::WaitForPendingJobs()
{
    // Called ahead of kit access so that jobs still in flight do not run while the actor is being
    // changed.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->WaitForPendingJobs();
}

physx::PxU32 Rigidbody::GetShapes(physx::PxShape** shapes, physx::PxU32 size) const
{
    // Returns how many pointers were written. Without an actor that is 0 and the array stays
    // unfilled, so callers must loop to the returned count.
    return m_Actor != nullptr ? m_Actor->getShapes(shapes, size, 0) : 0;
}

physx::PxTransform Rigidbody::GetTransformPose() const
{
    // Needs a game object with a transform; ApplyConstraints checks for the game object before
    // calling this.
    Transform& transform = *GetGameObject().QueryTransform();
    return ToKit(transform.GetPosition(), transform.GetRotation());
}

void Rigidbody::ApplyContinuousFlags(physx::PxRigidDynamic& actor) const
{
    // Both flags are cleared first so that a change of mode cannot leave the earlier one on. A
    // continuous mode then gives a dynamic body swept detection and a kinematic one the
    // speculative kind, since PhysX does not sweep kinematic actors.
    actor.setRigidBodyFlag(physx::PxRigidBodyFlag::eENABLE_CCD, false);
    actor.setRigidBodyFlag(physx::PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD, false);
    if (RigidbodyCpp::IsContinuous(m_CollisionDetection))
        actor.setRigidBodyFlag(m_IsKinematic ? physx::PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD
                                             : physx::PxRigidBodyFlag::eENABLE_CCD,
                               true);
    else if (m_CollisionDetection == static_cast<int32_t>(CollisionDetectionMode::ContinuousSpeculative))
        actor.setRigidBodyFlag(physx::PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD, true);
}

// Makes sure that an actor exists and is in or out of the scene as asked. The replacement is
// created before the old actor is released, so a failure to create it leaves the body as it was.
void Rigidbody::Create(bool addToScene)
{
    WaitForPendingJobs();
    // A call that changes nothing ends here, so repeated calls do not rebuild the actor.
    if (m_Actor != nullptr && m_InScene == addToScene)
        return;
    physx::PxPhysics* physics = GetPhysXContext().m_Physics;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (physics == nullptr || manager == nullptr)
        return;
    physx::PxRigidDynamic* actor = physics->createRigidDynamic(physx::PxTransform());
    if (actor == nullptr)
        return;
    actor->setSolverIterationCounts(static_cast<physx::PxU32>(manager->GetDefaultSolverIterations()),
                                    static_cast<physx::PxU32>(manager->GetDefaultSolverVelocityIterations()));
    actor->setSleepThreshold(manager->GetSleepThreshold());
    actor->userData = this;
    // Reads the fields and not an old actor, so it serves the first actor and a replacement alike.
    ApplyContinuousFlags(*actor);

    if (physx::PxRigidDynamic* old = m_Actor)
    {
        // State that lives in the actor and not in a field has to be read now, because
        // ReleaseActor destroys the old actor further down.
        const physx::PxTransform massFrame = old->getCMassLocalPose();
        const physx::PxVec3 tensor = old->getMassSpaceInertiaTensor();
        const physx::PxVec3 velocity = old->getLinearVelocity();
        const physx::PxVec3 angularVelocity = old->getAngularVelocity();
        physx::PxU32 positionIterations = 0;
        physx::PxU32 velocityIterations = 0;
        old->getSolverIterationCounts(positionIterations, velocityIterations);
        const float sleepThreshold = old->getSleepThreshold();
        const float maxAngularVelocity = old->getMaxAngularVelocity();
        const float maxDepenetration = old->getMaxDepenetrationVelocity();
        // The pose goes along too: the colliders rebuilding on the new actor place themselves in it.
        const physx::PxTransform pose = old->getGlobalPose();

        ReleaseActor(true);
        m_InScene = addToScene;
        m_Actor = actor;
        m_Actor->setGlobalPose(pose);
        // Just values set by hand are copied. Implicit ones are derived again from the shapes, and
        // calling these setters for them would turn them into explicit values.
        if (!m_ImplicitTensor)
        {
            SetInertiaTensorRotation(FromKit(massFrame.q));
            SetInertiaTensor(FromKit(tensor));
        }
        if (!m_ImplicitCom)
            SetCenterOfMass(FromKit(massFrame.p));
        // Velocities go in while the new actor is still dynamic, before SetIsKinematic below may
        // change that; PhysX does not accept them on a kinematic actor.
        SetVelocity(FromKit(velocity));
        SetAngularVelocity(FromKit(angularVelocity));
        SetSolverIterations(static_cast<int32_t>(positionIterations));
        SetSolverVelocityIterations(static_cast<int32_t>(velocityIterations));
        m_Actor->setSleepThreshold(sleepThreshold);
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        // ReleaseActor has made the applied mode equal to the stored one, so this goes on just
        // when a continuous mode on a kinematic body is replaced by the speculative one.
        SetCollisionDetectionMode(m_CollisionDetection);
        SetDetectCollisions(m_DetectCollisions);
        m_Actor->setMaxAngularVelocity(maxAngularVelocity);
        m_Actor->setMaxDepenetrationVelocity(maxDepenetration);
    }
    else
    {
        m_InScene = addToScene;
        m_Actor = actor;
        m_Actor->setMassSpaceInertiaTensor(physx::PxVec3(1.0f, 1.0f, 1.0f));
        m_Actor->setMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        m_Actor->setActorFlag(physx::PxActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
        m_Actor->setRigidBodyFlag(physx::PxRigidBodyFlag::eKINEMATIC, m_IsKinematic);
        m_Actor->setMaxAngularVelocity(manager->GetDefaultMaxAngularSpeed());
        // ApplyContinuousFlags has already put this mode on the actor, so it is recorded as
        // applied.
        m_AppliedCollisionDetection = m_CollisionDetection;
    }

    if (!addToScene)
        return;
    if (GetGameObjectPtr() == nullptr)
        return;
    // ReleaseActor leaves m_Scene null, so it is looked up again here. It has to be set before
    // UpdateInterpolation, which makes no record without a scene.
    m_Scene = manager->GetPhysicsSceneFromGameObject(GetGameObject());
    if (m_Scene != nullptr && m_Scene->GetKitScene() != nullptr)
        m_Scene->GetKitScene()->addActor(*m_Actor);
    SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
    UpdateInterpolation();
}

// Detaches the colliders, destroys the actor and forgets the scene. With recreateColliders the
// colliders are rebuilt afterwards; PreDestroyCleanup passes false because the body itself is
// going away.
void Rigidbody::ReleaseActor(bool recreateColliders)
{
    WaitForPendingJobs();
    if (m_Actor != nullptr)
    {
        physx::PxShape* shapes[32];
        const physx::PxU32 count = GetShapes(shapes, 32);
        // The colliders are noted first, because the last pass needs them after the actor and its
        // shape list are gone.
        Collider* colliders[32];
        physx::PxU32 colliderCount = 0;
        for (physx::PxU32 i = 0; i < count; ++i)
            if (Collider* collider = RigidbodyCpp::ColliderOf(*shapes[i]))
                colliders[colliderCount++] = collider;
        for (physx::PxU32 i = 0; i < colliderCount; ++i)
            colliders[i]->Cleanup();
        if (m_InScene && m_Actor->getScene() != nullptr)
            m_Actor->getScene()->removeActor(*m_Actor);
        m_Actor->release();
        // Cleared before the colliders rebuild, so that nothing they call on this body reaches the
        // released actor.
        m_Actor = nullptr;
        if (recreateColliders)
            for (physx::PxU32 i = 0; i < colliderCount; ++i)
                colliders[i]->RecreateSkipping(*this);
        FreeInterpolation();
        // The next actor starts with no difference between wanted and applied settings.
        m_AppliedCollisionDetection = m_CollisionDetection;
        m_AppliedDetectCollisions = m_DetectCollisions;
    }
    m_SceneListNode.RemoveFromList();
    m_Scene = nullptr;
}

void Rigidbody::PreDestroyCleanup()
{
    ReleaseActor(false);
    m_ConcaveMeshColliders.Clear();
    Super::PreDestroyCleanup();
}

void Rigidbody::RecreateConcaveMeshColliders()
{
    // Recreation relinks each collider's node: work from a copy.
    dynamic_array<MeshCollider*> colliders(kMemTempAlloc);
    for (ListNode<MeshCollider>* node = m_ConcaveMeshColliders.Front(); node != nullptr;
         node = m_ConcaveMeshColliders.Next(*node))
        colliders.push_back(node->GetData());
    for (MeshCollider* collider : colliders)
        collider->OnForceRecreate();
}

// Brings the actor in line with freshly loaded fields and the current activation. The actor has to
// exist before the setters run, and the scene has to be known before the interpolation record and
// the depth list entry are made.
void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    using namespace RigidbodyCpp;
    WaitForPendingJobs();
    Super::AwakeFromLoad(mode);
    const int32_t bits = static_cast<int32_t>(mode);
    const bool active = GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
    if (PhysicsManager* manager = GetPhysicsManagerPtr(); manager != nullptr && GetGameObjectPtr() != nullptr)
        manager->SetBodyTransformInterest(GetGameObject(), active);
    // An inactive body gets an actor too, outside the scene, so its settings and mass data have a
    // place to live.
    Create(active);
    if (m_Actor != nullptr && (bits & kAwakeSkipFieldsBit) == 0)
    {
        // Loading writes the members directly, so the values are sent through the setters, which
        // also apply the limits, such as the mass range.
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetDetectCollisions(m_DetectCollisions);
    }
    UpdateInterpolation();
    // Starts the body from its transform's pose and not from whatever pose the actor had.
    if (active)
        TeleportToTransform();
    if (!m_IsKinematic)
        m_KinematicFromTransform = 0;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if ((bits & kAwakeRecreateCollidersBit) != 0 && transform != nullptr)
        SendToHierarchy(*transform, kForceRecreateCollider);
    if ((bits & kAwakeSkipParentBit) == 0 && active && m_ParentBody == nullptr)
        FindParentBody(nullptr);
    // Bodies below may now have this one as their nearest parent body, so they search again.
    if ((bits & kAwakeChildBodiesBit) != 0 && transform != nullptr)
    {
        dynamic_array<Rigidbody*> children(kMemTempAlloc);
        CollectChildBodies(*transform, children);
        for (Rigidbody* child : children)
            child->FindParentBody(nullptr);
    }
    AddToSceneBodyList();
}

void Rigidbody::AddToSceneBodyList()
{
    // Unlinked first, so a repeated call moves the node instead of linking it twice. A body
    // outside the scene ends up in no depth list, and WriteBack does not visit it.
    m_SceneListNode.RemoveFromList();
    if (m_InScene && m_Scene != nullptr && GetGameObjectPtr() != nullptr)
        m_Scene->UpdateBodyDepth(m_SceneListNode, *GetGameObject().QueryTransform());
}

void Rigidbody::Deactivate(DeactivateOperation operation)
{
    WaitForPendingJobs();
    // Has to come before Create(false), which releases the actor and clears m_Scene.
    if (m_Scene != nullptr)
        m_Scene->EndTriggerPairsOfRigidbody(*this);
    if (PhysicsManager* manager = GetPhysicsManagerPtr(); manager != nullptr && GetGameObjectPtr() != nullptr)
        manager->SetBodyTransformInterest(GetGameObject(), false);
    m_ParentBody = nullptr;
    if (operation != DeactivateOperation::DestroyGameObject)
    {
        if (GetGameObjectPtr() != nullptr)
        {
            dynamic_array<Rigidbody*> children(kMemTempAlloc);
            CollectChildBodies(*GetGameObject().QueryTransform(), children);
            // The component can still be found on its object at this point, so the children are
            // told to pass over it and settle on the next body further up.
            for (Rigidbody* child : children)
                child->FindParentBody(this);
        }
        // Takes the body out of the scene but keeps an outside actor carrying its state for the
        // next activation. This is skipped when the whole game object is being destroyed.
        Create(false);
    }
    m_SceneListNode.RemoveFromList();
    Super::Deactivate(operation);
}

// With an actor the defaults go through the setters or straight to the kit, so that it follows;
// without one the fields and their applied copies are written directly.
void Rigidbody::Reset()
{
    Super::Reset();
    if (m_Actor != nullptr)
    {
        SetMass(1.0f);
        m_AngularDrag = kDefaultAngularDrag;
        m_Actor->setAngularDamping(m_AngularDrag);
        m_Drag = 0.0f;
        m_Actor->setLinearDamping(m_Drag);
        SetConstraints(0);
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_Mass = 1.0f;
        m_Drag = 0.0f;
        m_AngularDrag = kDefaultAngularDrag;
        m_UseGravity = true;
        m_IsKinematic = false;
        m_Constraints = 0;
        m_CollisionDetection = 0;
        m_AppliedCollisionDetection = 0;
        m_DetectCollisions = true;
        m_AppliedDetectCollisions = true;
    }
    m_Interpolate = 0;
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // The comparison is false for NaN, so NaN becomes kMinMass as well. The upper limit is applied
    // in SetMass.
    m_Mass = m_Mass > kMinMass ? m_Mass : kMinMass;
}

void Rigidbody::SetMass(float mass)
{
    // Not above the floor, NaN included, gives the floor (as CheckConsistency does).
    m_Mass = mass > kMinMass ? std::min(mass, kMaxMass) : kMinMass;
    WaitForPendingJobs();
    if (m_Actor == nullptr)
        return;
    // A derived tensor depends on the mass and has to be computed again, while a tensor set by
    // hand stays and just the mass changes.
    if (m_ImplicitTensor)
        UpdateMassDistribution();
    else
        m_Actor->setMass(m_Mass);
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    WaitForPendingJobs();
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(m_Drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    WaitForPendingJobs();
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(m_AngularDrag);
}

// Recomputes the centre of mass and the inertia from the shapes, leaving alone whichever of the
// two was set by hand. It is called after a change to the mass, the centre, the constraints or the
// kinematic state.
void Rigidbody::UpdateMassDistribution()
{
    WaitForPendingJobs();
    if (m_Actor == nullptr)
        return;
    // Forces do not move a kinematic body, so its inertia is not worked out here. SetIsKinematic
    // calls this again once the body is dynamic.
    if (m_IsKinematic)
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (!m_ImplicitTensor && !m_ImplicitCom)
        return;
    physx::PxShape* shapes[32];
    const physx::PxU32 count = GetShapes(shapes, 32);
    // Trigger shapes carry no mass. With triggers alone, or with no shapes, the result is false
    // and the fallback values below are used.
    const bool anySolid = std::any_of(shapes, shapes + count, [](const physx::PxShape* shape) {
        return !shape->getFlags().isSet(physx::PxShapeFlag::eTRIGGER_SHAPE);
    });
    if (anySolid)
    {
        const physx::PxTransform kept = m_Actor->getCMassLocalPose();
        const physx::PxVec3 keptTensor = m_Actor->getMassSpaceInertiaTensor();
        // An explicit centre is passed in so that the inertia is computed about it; a null pointer
        // lets PhysX derive the centre from the shapes.
        physx::PxRigidBodyExt::setMassAndUpdateInertia(*m_Actor, m_Mass, m_ImplicitCom ? nullptr : &kept.p, false);
        // The call above has overwritten the tensor and its frame, so the values set by hand are
        // put back. The position part of the frame keeps the new centre.
        if (!m_ImplicitTensor)
        {
            physx::PxTransform frame = m_Actor->getCMassLocalPose();
            frame.q = kept.q;
            m_Actor->setCMassLocalPose(frame);
            m_Actor->setMassSpaceInertiaTensor(keptTensor);
        }
        // The recomputed tensor has lost the zeros that lock rotation axes, so they are applied
        // again.
        if (m_Constraints != 0)
            ApplyConstraints();
        return;
    }
    if (m_ImplicitCom)
    {
        physx::PxTransform frame = m_Actor->getCMassLocalPose();
        frame.p = physx::PxVec3();
        m_Actor->setCMassLocalPose(frame);
    }
    // There is no volume to derive inertia from, so each axis gets a unit value.
    if (m_ImplicitTensor)
    {
        m_Actor->setMass(m_Mass);
        m_Actor->setMassSpaceInertiaTensor(physx::PxVec3(1.0f, 1.0f, 1.0f));
        if (m_Constraints != 0)
            ApplyConstraints();
    }
}

void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
    WaitForPendingJobs();
    // Cleared before UpdateMassDistribution runs, which would otherwise replace the given centre
    // with the one derived from the shapes.
    m_ImplicitCom = false;
    if (m_Actor == nullptr)
        return;
    physx::PxTransform frame = m_Actor->getCMassLocalPose();
    frame.p = ToKit(centre);
    m_Actor->setCMassLocalPose(frame);
    UpdateMassDistribution();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getCMassLocalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    WaitForPendingJobs();
    m_ImplicitTensor = false;
    // The negated test refuses NaN too, and a single bad axis refuses the whole tensor.
    if (!(tensor.x > RigidbodyCpp::kMinInertia && tensor.y > RigidbodyCpp::kMinInertia &&
          tensor.z > RigidbodyCpp::kMinInertia))
    {
        RigidbodyCpp::Log(*this, kModeError, "Inertia tensor must be larger then zero in all coordinates.",
                          RigidbodyCpp::kErrorLine);
        return;
    }
    if (m_Actor != nullptr)
        m_Actor->setMassSpaceInertiaTensor(ToKit(tensor));
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getMassSpaceInertiaTensor()) : Vector3f(1.0f, 1.0f, 1.0f);
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    WaitForPendingJobs();
    m_ImplicitTensor = false;
    if (m_Actor == nullptr)
        return;
    physx::PxTransform frame = m_Actor->getCMassLocalPose();
    // Replaces just the rotation of the mass frame; the centre of mass in the same frame stays.
    frame.q = ToKit(rotation);
    m_Actor->setCMassLocalPose(frame);
}

void Rigidbody::SetConstraints(int32_t flags)
{
    WaitForPendingJobs();
    if (flags == m_Constraints)
        return;
    // Nonzero when at least one axis is released. Going from 6 to 4 gives 6 & ~4 = 2 and wakes the
    // body, so that it can react to its new freedom; going from 4 to 6 gives 0 and lets it sleep.
    if ((m_Constraints & ~flags) != 0)
        WakeUp();
    m_Constraints = flags;
    UpdateMassDistribution();
}

void Rigidbody::SetFreezeRotation(bool freeze)
{
    // Changes the rotation bits together and leaves the position bits as they are.
    SetConstraints(freeze ? (m_Constraints | RigidbodyConstraints::kFreezeRotation)
                          : (m_Constraints & ~RigidbodyConstraints::kFreezeRotation));
}

// Holds the frozen axes by correcting the actor. Position is frozen along world axes at the centre
// of mass, rotation about the axes of the mass frame. The transform supplies the pose to hold, so
// this has to run before the actor's pose is written to it.
void Rigidbody::ApplyConstraints()
{
    using namespace RigidbodyConstraints;
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const physx::PxTransform t = GetTransformPose();
    const physx::PxTransform a = m_Actor->getGlobalPose();
    const physx::PxTransform c = m_Actor->getCMassLocalPose();
    // The same local centre seen from both poses. If the step moved it from (1, 2, 0) to (1.1,
    // 1.9, 0) and X is frozen, the result is (1, 1.9, 0): X comes from the transform, the rest
    // from the actor.
    const physx::PxVec3 fromActor = a.transform(c.p);
    const physx::PxVec3 fromTransform = t.transform(c.p);
    physx::PxVec3 velocity = m_Actor->getLinearVelocity();
    physx::PxVec3 centre = fromActor;
    if ((m_Constraints & kFreezePositionX) != 0)
        centre.x = fromTransform.x;
    if ((m_Constraints & kFreezePositionY) != 0)
        centre.y = fromTransform.y;
    if ((m_Constraints & kFreezePositionZ) != 0)
        centre.z = fromTransform.z;
    velocity = RigidbodyCpp::ZeroFrozen(velocity, m_Constraints, kFreezePositionX, kFreezePositionY, kFreezePositionZ);
    // Velocity on the frozen axes is removed as well, or the body would push against them again in
    // the next step. Passing false keeps this from waking the body.
    if (!m_IsKinematic)
        m_Actor->setLinearVelocity(velocity, false);

    const physx::PxQuat massFrame = a.q * c.q;
    if ((m_Constraints & kFreezeRotation) != 0)
    {
        // Turned into the mass frame, because the inertia components belong to that frame's axes.
        physx::PxVec3 angular = massFrame.rotateInv(m_Actor->getAngularVelocity());
        physx::PxVec3 tensor = m_Actor->getMassSpaceInertiaTensor();
        bool changed = false;
        float* components[3] = {&tensor.x, &tensor.y, &tensor.z};
        float* angularComponents[3] = {&angular.x, &angular.y, &angular.z};
        const int32_t bits[3] = {kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ};
        for (int axis = 0; axis < 3; ++axis)
        {
            // An axis that is already zero is skipped, so a repeated call does not write the
            // tensor again or wake the body through the velocity below.
            if ((m_Constraints & bits[axis]) == 0 || !(*components[axis] > 0.0f))
                continue;
            // A zero inertia component locks the axis in the kit.
            *components[axis] = 0.0f;
            *angularComponents[axis] = 0.0f;
            changed = true;
        }
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(tensor);
            if (!m_IsKinematic)
                m_Actor->setAngularVelocity(massFrame.rotate(angular), true);
        }
    }
    // Taking the mass frame's own rotation off again gives the actor's rotation.
    const physx::PxQuat rotation = massFrame * c.q.getConjugate();
    // Goes back from the centre of mass to the actor's origin: with the centre at (1, 5, 0), a
    // local centre of (0, 1, 0) and no rotation, the origin is (1, 4, 0).
    m_Actor->setGlobalPose(physx::PxTransform(centre - rotation.rotate(c.p), rotation));
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    using namespace RigidbodyCpp;
    m_IsKinematic = kinematic;
    // Compared with the actor's flag and not with m_IsKinematic, because after loading the field
    // holds the new value before the actor has seen it.
    if (m_Actor == nullptr || m_Actor->getRigidBodyFlags().isSet(physx::PxRigidBodyFlag::eKINEMATIC) == kinematic)
        return;
    WaitForPendingJobs();
    if (kinematic && IsContinuous(m_CollisionDetection))
    {
        Log(*this, kModeWarning, kKinematicDetectionWarning, kWarningLine);
        // The swept flag has to be off before the actor becomes kinematic, and speculative
        // detection takes its place.
        m_Actor->setRigidBodyFlag(physx::PxRigidBodyFlag::eENABLE_CCD, false);
        m_Actor->setRigidBodyFlag(physx::PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD, false);
        m_Actor->setRigidBodyFlag(physx::PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD, true);
    }
    // A concave collider's triangle shape goes before the body stops being kinematic and comes only
    // after it has become kinematic: the colliders read m_IsKinematic, set already.
    if (!kinematic && m_InScene)
        RecreateConcaveMeshColliders();
    m_Actor->setRigidBodyFlag(physx::PxRigidBodyFlag::eKINEMATIC, kinematic);
    if (kinematic && m_InScene)
        RecreateConcaveMeshColliders();
    UpdateInterpolation();
    SetConstraints(m_Constraints);
    UpdateMassDistribution();
    // Read back from the actor, so the field shows the state that really took effect.
    m_IsKinematic = m_Actor->getRigidBodyFlags().isSet(physx::PxRigidBodyFlag::eKINEMATIC);
    m_KinematicFromTransform = kinematic ? 1 : 0;
    // Has to come after the flag has changed, since WakeUp ignores an actor that is still
    // kinematic.
    if (!m_IsKinematic)
        WakeUp();
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    using namespace RigidbodyCpp;
    WaitForPendingJobs();
    if (IsContinuous(mode) && m_IsKinematic)
    {
        Log(*this, kModeWarning, kKinematicDetectionWarning, kWarningLine);
        mode = static_cast<int32_t>(CollisionDetectionMode::ContinuousSpeculative);
    }
    // Compared with the applied mode, because AwakeFromLoad passes m_CollisionDetection itself: if
    // loading has changed it from 0 to 1, the applied copy is still 0 and the change gets through.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    ApplyContinuousFlags(*m_Actor);
    physx::PxShape* shapes[32];
    const physx::PxU32 count = GetShapes(shapes, 32);
    // The mode is also held in the colliders' shapes, so a change on the actor alone would be
    // incomplete.
    for (physx::PxU32 i = 0; i < count; ++i)
        if (Collider* collider = ColliderOf(*shapes[i]))
            collider->SetCollisionDetectionBits(mode);
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (detect == m_AppliedDetectCollisions)
        return;
    m_DetectCollisions = detect;
    m_AppliedDetectCollisions = detect;
    physx::PxShape* shapes[32];
    const physx::PxU32 count = GetShapes(shapes, 32);
    for (physx::PxU32 i = 0; i < count; ++i)
        if (Collider* collider = RigidbodyCpp::ColliderOf(*shapes[i]))
            collider->SetDetectCollisionsBit(!detect);
}

void Rigidbody::SetUseGravity(bool useGravity)
{
    WaitForPendingJobs();
    // A sleeping body would stay hanging where it is after gravity comes on. AwakeFromLoad passes
    // the field itself, so loading does not wake the body here.
    if (useGravity && !m_UseGravity)
        WakeUp();
    if (m_Actor != nullptr)
        m_Actor->setActorFlag(physx::PxActorFlag::eDISABLE_GRAVITY, !useGravity);
    m_UseGravity = useGravity;
}

void Rigidbody::SetInterpolation(RigidbodyInterpolationMode mode)
{
    // Just the mode is stored here. InterpolateBody asks the body for it in each frame, so a
    // change between the two interpolating modes keeps the existing record.
    m_Interpolate = static_cast<uint8_t>(mode);
    UpdateInterpolation();
}

void Rigidbody::SetSolverIterations(int32_t count)
{
    WaitForPendingJobs();
    if (m_Actor == nullptr)
        return;
    // A request of 0 becomes 1 and one of 300 becomes 255. The kit's setter takes both counts at
    // once, so the velocity count is read back and passed on unchanged.
    const int32_t clamped = std::clamp(count, RigidbodyCpp::kMinSolverIterations, RigidbodyCpp::kMaxSolverIterations);
    m_Actor->setSolverIterationCounts(static_cast<physx::PxU32>(clamped),
                                      static_cast<physx::PxU32>(GetSolverVelocityIterations()));
}

void Rigidbody::SetSolverVelocityIterations(int32_t count)
{
    WaitForPendingJobs();
    if (m_Actor == nullptr)
        return;
    const int32_t clamped = std::clamp(count, RigidbodyCpp::kMinSolverIterations, RigidbodyCpp::kMaxSolverIterations);
    // The counterpart of SetSolverIterations: here the position count is read back and kept.
    m_Actor->setSolverIterationCounts(static_cast<physx::PxU32>(GetSolverIterations()),
                                      static_cast<physx::PxU32>(clamped));
}

int32_t Rigidbody::GetSolverIterations() const
{
    // Stays 0 when there is no actor to ask.
    physx::PxU32 position = 0;
    physx::PxU32 velocity = 0;
    if (m_Actor != nullptr)
        m_Actor->getSolverIterationCounts(position, velocity);
    return static_cast<int32_t>(position);
}

int32_t Rigidbody::GetSolverVelocityIterations() const
{
    physx::PxU32 position = 0;
    physx::PxU32 velocity = 0;
    if (m_Actor != nullptr)
        m_Actor->getSolverIterationCounts(position, velocity);
    return static_cast<int32_t>(velocity);
}

bool Rigidbody::IsSleeping() const
{
    // A body without an actor counts as awake.
    return m_Actor != nullptr && m_Actor->isSleeping();
}

void Rigidbody::WakeUp()
{
    if (m_Actor == nullptr)
        return;
    WaitForPendingJobs();
    // PhysX allows wakeUp just for a dynamic actor that is in a scene, so other actors are left
    // alone.
    if (!m_Actor->getRigidBodyFlags().isSet(physx::PxRigidBodyFlag::eKINEMATIC) && m_Actor->getScene() != nullptr &&
        m_Actor->isSleeping())
        m_Actor->wakeUp();
}

void Rigidbody::FreeInterpolation()
{
    if (m_Interpolation == nullptr)
        return;
    // The list node is part of the record, so it has to be unlinked before the memory is freed.
    m_Interpolation->m_Node.RemoveFromList();
    QUARN_DELETE(m_Interpolation, kMemPhysics);
    m_Interpolation = nullptr;
}

// Makes the record exist exactly when it is wanted: it is created once for an interpolating body
// in a scene and freed when the mode is off or the body has left the scene.
void Rigidbody::UpdateInterpolation()
{
    if (m_Interpolate != 0 && m_InScene)
    {
        if (m_Interpolation == nullptr && m_Scene != nullptr)
        {
            m_Interpolation = QUARN_NEW(RigidbodyInterpolation, kMemPhysics);
            m_Interpolation->m_Body = this;
            // There is no previous pose yet. InterpolateBody skips the record until
            // CaptureInterpolation clears this before a step.
            m_Interpolation->m_Reset = 1;
            m_Scene->AddInterpolation(*m_Interpolation);
        }
        return;
    }
    FreeInterpolation();
}

// Walks up from the parent transform and takes the nearest body. The excluded body does not end
// the search, so the children of a body being deactivated find the one above it.
void Rigidbody::FindParentBody(const Rigidbody* excluded)
{
    m_ParentBody = nullptr;
    if (GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = GetGameObject().QueryTransform();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        if (parent->GetGameObjectPtr() == nullptr)
            continue;
        Rigidbody* body = parent->GetGameObject().QueryComponent<Rigidbody>();
        if (body != nullptr && body != excluded)
        {
            m_ParentBody = body;
            return;
        }
    }
}

// Collects the topmost active bodies below the transform. A branch ends at the first body found,
// because bodies further down have that one as their nearest parent.
void Rigidbody::CollectChildBodies(Transform& transform, dynamic_array<Rigidbody*>& out)
{
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        Rigidbody* body = child.GetGameObjectPtr() != nullptr ? child.GetGameObject().QueryComponent<Rigidbody>() : nullptr;
        if (body == nullptr)
        {
            CollectChildBodies(child, out);
            continue;
        }
        if (child.GetGameObject().IsActive())
            out.push_back(body);
    }
}

void Rigidbody::SupportedMessagesDidChange(uint32_t mask)
{
    if (m_Actor == nullptr)
        return;
    const uint32_t bits = CollisionReportBits(mask);
    if (m_Scene != nullptr && MessageSupported(mask, kOnTriggerStay))
        m_Scene->PromoteTriggerPairsOfRigidbody(*this);
    physx::PxShape* shapes[8];
    // Goes through the shapes in groups of 8, so the count has no upper limit: 10 shapes are read
    // as 8 from index 0 and 2 from index 8.
    for (physx::PxU32 start = 0; start < m_Actor->getNbShapes(); start += 8)
    {
        const physx::PxU32 count = m_Actor->getShapes(shapes, 8, start);
        for (physx::PxU32 i = 0; i < count; ++i)
        {
            physx::PxFilterData data = shapes[i]->getSimulationFilterData();
            // Keeps the layer bits of the word and replaces the rest, so reports that are no
            // longer wanted are switched off too.
            data.word0 = (data.word0 & Collider::kLayerMask) | bits;
            shapes[i]->setSimulationFilterData(data);
        }
    }
}

// Applies an animation's root motion. A kinematic body is placed directly, while a dynamic one
// gets a velocity, so that it still collides on the way. handled stops a second receiver from
// applying the same motion and is set in both cases.
void Rigidbody::OnAnimatorMove(const Vector3f& deltaPosition, const Quaternionf& rotation, float gravityWeight,
                               bool& handled)
{
    if (m_Actor == nullptr || handled)
        return;
    if (m_IsKinematic)
    {
        SetPosition(GetPosition() + deltaPosition, true, false);
        SetRotation(rotation, true, false);
        handled = true;
        return;
    }
    const physx::PxQuat q = ToKit(GetRotation());
    const TimeManager* time = GetTimeManagerIfExists();
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    // The distance of this frame becomes a speed: 0.1 units in 0.02 s, an inverse of 50, give 5
    // units per second. The result is expressed along the body's own axes, where Y can be treated
    // apart.
    const physx::PxVec3 animation = q.rotateInv(ToKit(deltaPosition) * inverseDelta);
    const physx::PxVec3 current = q.rotateInv(m_Actor->getLinearVelocity());
    // X and Z come from the animation, while Y mixes the present speed with it. With a weight of
    // 0.25, a present speed of -4 and an animation speed of 2, Y is 0.25 * -4 + 0.75 * 2 = 0.5; a
    // weight of 1 keeps the body's own fall.
    const physx::PxVec3 local(animation.x, gravityWeight * current.y + (1.0f - gravityWeight) * animation.y,
                              animation.z);
    if (!m_Actor->getActorFlags().isSet(physx::PxActorFlag::eDISABLE_GRAVITY) && m_Actor->getScene() != nullptr)
        AddForce(FromKit(m_Actor->getScene()->getGravity() * -(1.0f - gravityWeight)), ForceMode::Force);
    // Turned back to world axes, undoing the rotation into the body's frame above.
    SetVelocity(FromKit(q.rotate(local)));
    MoveRotation(rotation);
    handled = true;
}
