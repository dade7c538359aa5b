/*
 * Ties a Box2D body to a game object: it makes the body from the stored fields, hands field
 * changes on to it and takes it down together with its shapes and joints. AwakeFromLoad creates
 * the body or replays the fields into an existing one, and DestroyBody undoes the work of
 * CreateBody in a fixed order. The fields stay valid while m_Body is null, so methods test it
 * before touching Box2D. Changes of mass, body type and fixed rotation meet in
 * RecalculateMassData, which also renews the joint that holds frozen axes. Box2D accepts no
 * structural change while its world is locked, so these paths check for that first.
 */
#include "Modules/Physics2D/Public/Rigidbody2D.h"

#include "Modules/Physics2D/FixtureMass2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DRanges.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/MessageParameterTypes.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <limits>

QUARN_IMPLEMENT_OBJECT(Rigidbody2D, 50, "", TypeFlags::None)

namespace Rigidbody2DCpp
{
// The Collider2D components of the game object and of every game object below it, depth first.
void CollectColliders(GameObject& top, dynamic_array<Collider2D*>& colliders)
{
    auto collect = [&colliders](GameObject& gameObject)
    {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
            if (Collider2D* collider = DynamicObjectCast<Collider2D>(gameObject.GetComponentPtrAtIndex(i)))
                colliders.push_back(collider);
    };
    collect(top);
    if (Transform* transform = top.QueryTransform())
        WalkDescendants(*transform,
                        [&collect](Transform& child)
                        {
                            GameObject* gameObject = child.GetGameObjectPtr();
                            // A transform without a game object cuts off its whole subtree, so
                            // colliders below it are not gathered.
                            if (gameObject == nullptr)
                                return HierarchyWalkStep::kSkipChildren;
                            collect(*gameObject);
                            return HierarchyWalkStep::kDescend;
                        });
}

// The component's source as its log entries name it.
constexpr const char* kSourceFile = "Modules/Physics2D/Public/Rigidbody2D";
constexpr FieldMetaFlags kBodyTypeMetaFlags = 0x800000;
constexpr FieldMetaFlags kConstraintsMetaFlags = 0xC00000;
// The gap between 1 and the next float. ApplyMassData uses it as the floor of the central inertia,
// which rounding could otherwise bring to zero or below.
constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr float kDefaultMass = 1.0f;
constexpr float kDefaultLinearDrag = 0.0f;
constexpr float kDefaultAngularDrag = 0.05f;
constexpr float kDefaultGravityScale = 1.0f;
// Raising the inertia by one float step a time reaches a positive remainder within a few steps;
// this many means the centre is too far off for floats, and the centre moves to the origin instead.
constexpr int kMaximumInertiaRaises = 64;

void OnLayersChanged(Object* receiver, int32_t, MessageData*)
{
    // Box2D does not update a contact while neither of its bodies is awake, so a resting body
    // would not look at its contacts again after the layer change.
    static_cast<Rigidbody2D*>(receiver)->WakeUp();
}

void OnAnimatorMoveBuiltin(Object* receiver, int32_t, MessageData* data)
{
    if (data != nullptr)
        if (RootMotionData* motion = data->GetData<RootMotionData*>())
            static_cast<Rigidbody2D*>(receiver)->ApplyRootMotion(*motion);
}

// The 2.4.1 body subtracts mass * |centre|^2 from the inertia about the origin (in floats) and needs a
// positive remainder; the inertia is raised one float step at a time until it is.
bool RaiseInertiaAboutOrigin(b2MassData& data)
{
    const float offset = data.mass * (data.center.x * data.center.x + data.center.y * data.center.y);
    // A centre at 1e20 overflows to infinity when squared, and no finite inertia can exceed that;
    // the caller then gives up the centre.
    if (!std::isfinite(offset))
        return false;
    float inertia = data.I;
    // Near 1e8 floats lie 8 apart, so a central inertia of 1 added to an offset of 1e8 is rounded
    // away and the remainder is 0. One raise makes the remainder 8 and ends the loop.
    for (int i = 0; i < kMaximumInertiaRaises && !(inertia - offset > 0.0f); ++i)
        inertia = std::nextafter(inertia, std::numeric_limits<float>::infinity());
    if (!(inertia - offset > 0.0f))
        return false;
    data.I = inertia;
    return true;
}
} // namespace Rigidbody2DCpp

Rigidbody2D::Rigidbody2D(MemLabelId label, ObjectCreationMode mode) : Component(label, mode)
{
    SetDefaults();
    // The scene's pose list points at this record and not at the component, so the record carries
    // its own way back.
    m_Poses.body = this;
}

void Rigidbody2D::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), kOnLayersChanged, &Rigidbody2DCpp::OnLayersChanged, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), kOnAnimatorMoveBuiltin, &Rigidbody2DCpp::OnAnimatorMoveBuiltin,
                                    GetMessageParameterType(MessageParameterTypeID::RootMotionData));
}

// Changes fields only. A body that already exists does not hear of the defaults until the fields
// are replayed into it, as AwakeFromLoad does.
void Rigidbody2D::SetDefaults()
{
    m_BodyType = static_cast<int32_t>(RigidbodyType2D::Dynamic);
    m_Simulated = true;
    m_UseFullKinematicContacts = false;
    m_UseAutoMass = false;
    m_Mass = Rigidbody2DCpp::kDefaultMass;
    m_LinearDrag = Rigidbody2DCpp::kDefaultLinearDrag;
    m_AngularDrag = Rigidbody2DCpp::kDefaultAngularDrag;
    m_GravityScale = Rigidbody2DCpp::kDefaultGravityScale;
    m_Material = PPtr<PhysicsMaterial2D>();
    m_Interpolate = static_cast<int32_t>(RigidbodyInterpolation2D::None);
    m_SleepingMode = static_cast<int32_t>(RigidbodySleepMode2D::StartAwake);
    m_CollisionDetection = static_cast<int32_t>(CollisionDetectionMode2D::Discrete);
    m_Constraints = 0;
    // The pose record holds its own copies of the simulated flag and the interpolation mode. Code
    // that writes those two fields directly has to refresh the copies too, as Transfer and
    // CheckConsistency do.
    m_Poses.simulated = true;
    m_Poses.interpolation = RigidbodyInterpolation2D::None;
}

template <class TransferFunction> void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    using namespace Rigidbody2DCpp;
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Material, "m_Material");
    }
    else
    {
        transfer.Transfer(m_BodyType, "m_BodyType", kBodyTypeMetaFlags);
        transfer.Transfer(m_Simulated, "m_Simulated");
        transfer.Transfer(m_UseFullKinematicContacts, "m_UseFullKinematicContacts");
        transfer.Transfer(m_UseAutoMass, "m_UseAutoMass");
        // Three flags come before this, so the padding brings the stream back to a four-byte
        // boundary for m_Mass.
        transfer.Align();
        transfer.Transfer(m_Mass, "m_Mass");
        transfer.Transfer(m_LinearDrag, "m_LinearDrag");
        transfer.Transfer(m_AngularDrag, "m_AngularDrag");
        transfer.Transfer(m_GravityScale, "m_GravityScale");
        transfer.Transfer(m_Material, "m_Material");
        transfer.Transfer(m_Interpolate, "m_Interpolate");
        transfer.Transfer(m_SleepingMode, "m_SleepingMode");
        transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
        // The field is unsigned but stored as a signed number, so the bits pass through a local
        // both ways. When writing, the field gets its own value back.
        int32_t constraints = static_cast<int32_t>(m_Constraints);
        transfer.Transfer(constraints, "m_Constraints", kConstraintsMetaFlags);
        m_Constraints = static_cast<uint32_t>(constraints);
        if constexpr (TransferFunction::IsSafeReading())
        {
            // Old data holds the rotation freeze as a flag of its own. It is read after
            // m_Constraints so that it overrides just that one bit, and when the field is absent
            // the constraints stay as read.
            if (transfer.IsVersionAtMost(1))
            {
                bool fixedAngle = false;
                transfer.Transfer(fixedAngle, "m_FixedAngle");
                if (transfer.DidReadLastField())
                    m_Constraints = fixedAngle ? (m_Constraints | RigidbodyConstraints2D::kFreezeRotation)
                                               : (m_Constraints & ~RigidbodyConstraints2D::kFreezeRotation);
            }
            // The older kinematic flag knows two states, so it yields Kinematic or Dynamic and not
            // Static. Data of version 1 passes through both this block and the one above.
            if (transfer.IsVersionAtMost(3))
            {
                bool isKinematic = false;
                transfer.Transfer(isKinematic, "m_IsKinematic");
                if (transfer.DidReadLastField())
                    m_BodyType = static_cast<int32_t>(isKinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
            }
        }
        if constexpr (TransferFunction::IsReadingAny())
        {
            m_Poses.simulated = m_Simulated;
            m_Poses.interpolation = GetInterpolation();
        }
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Rigidbody2D)

void Rigidbody2D::CheckConsistency()
{
    using namespace Rigidbody2DCpp;
    Super::CheckConsistency();
    // The lower bound is above zero because Box2D replaces a mass of zero or less with 1 on its
    // own, and the field and the body would then disagree.
    m_Mass = RepairedInRange(m_Mass, kMinimumMass, kMaximumValue, kDefaultMass);
    m_LinearDrag = RepairedInRange(m_LinearDrag, 0.0f, kMaximumValue, kDefaultLinearDrag);
    m_AngularDrag = RepairedInRange(m_AngularDrag, 0.0f, kMaximumValue, kDefaultAngularDrag);
    // A negative scale is allowed; it makes the body fall against gravity.
    m_GravityScale = RepairedInRange(m_GravityScale, -kMaximumValue, kMaximumValue, kDefaultGravityScale);
    if (m_Interpolate < 0 || m_Interpolate >= 3)
        m_Interpolate = static_cast<int32_t>(RigidbodyInterpolation2D::None);
    if (m_SleepingMode < 0 || m_SleepingMode >= 3)
        m_SleepingMode = static_cast<int32_t>(RigidbodySleepMode2D::StartAwake);
    if (m_CollisionDetection < 0 || m_CollisionDetection >= 2)
        m_CollisionDetection = static_cast<int32_t>(CollisionDetectionMode2D::Discrete);
    // Three types exist; any other value would build a static world body that no "is it static" test
    // recognises.
    if (m_BodyType < 0 || m_BodyType >= 3)
        m_BodyType = static_cast<int32_t>(RigidbodyType2D::Dynamic);
    // Copied after the repairs, so the record does not take over an interpolation mode that was
    // out of range.
    m_Poses.simulated = m_Simulated;
    m_Poses.interpolation = GetInterpolation();
}

void Rigidbody2D::Reset()
{
    Super::Reset();
    SetDefaults();
}

int32_t Rigidbody2D::GetBox2DType() const
{
    switch (GetBodyType())
    {
    case RigidbodyType2D::Dynamic:
        return b2_dynamicBody;
    case RigidbodyType2D::Kinematic:
        return b2_kinematicBody;
    case RigidbodyType2D::Static:
        break;
    }
    return b2_staticBody;
}

// The turn about z in radians, within [-pi, pi]; any tilt about x or y is dropped. A quaternion
// and its negative are the same rotation, so the signs are flipped until w is not negative. For
// example, z and w of -0.7071 each become 0.7071 and give 2 * pi/4 = pi/2, where the unflipped
// pair would give -3pi/2.
float Rigidbody2D::AngleOfRotation(const Quaternionf& rotation)
{
    float z = rotation.z;
    float w = rotation.w;
    if (w < 0.0f)
    {
        z = -z;
        w = -w;
    }
    return 2.0f * std::atan2(z, w);
}

void Rigidbody2D::WarnMisuse(const char* message) const
{
    LogWithMode(kModeWarning, message, Rigidbody2DCpp::kSourceFile, __LINE__, GetInstanceID());
}

// Box2D keeps its world locked for the whole step, contact callbacks included. Without a scene or
// a world the answer is true, so this does not replace the callers' own test of m_Body.
bool Rigidbody2D::CanChangeWorld(const char* operation) const
{
    const b2World* world = m_PhysicsScene != nullptr ? m_PhysicsScene->GetWorld() : nullptr;
    QUARN_LOG_RETURN_IF(world != nullptr && world->IsLocked(), false, kModeError,
                        Format("Rigidbody2D: '%s' cannot run while the 2D physics world is stepping (from a physics "
                               "callback); nothing was changed.",
                               operation)
                            .c_str(),
                        Rigidbody2DCpp::kSourceFile, __LINE__, GetInstanceID());
    return true;
}

// --- lifetime ---

void Rigidbody2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const int32_t bits = static_cast<int32_t>(mode);
    // The body comes first so that the setters below have something to act on.
    if (IsActive() && m_Body == nullptr)
        CreateBody();
    // A body made just above already took the fields through its definition; one that existed
    // before gets changed fields through this replay.
    if ((bits & (1 | 2 | 4)) == 0)
    {
        SetSimulated(m_Simulated, false);
        SetBodyType(GetBodyType(), true);
        // With automatic mass m_Mass is a result of the shapes, so it is computed again instead of
        // being pushed to the body.
        if (m_UseAutoMass)
            RecalculateMassData();
        else
            SetMass(m_Mass);
        SetLinearDrag(m_LinearDrag);
        SetAngularDrag(m_AngularDrag);
        SetGravityScale(m_GravityScale);
        ResetSmoothing();
        SetCollisionDetection(GetCollisionDetection());
        SetSleepMode(GetSleepMode());
        SetConstraints(m_Constraints);
        if (m_Body != nullptr && CanChangeWorld("AwakeFromLoad"))
        {
            // NeverSleep wakes the body in every mode that gets this far. The other sleep modes
            // set the awake state only when bit 8 is present; otherwise this step leaves it as it
            // is.
            if (GetSleepMode() == RigidbodySleepMode2D::NeverSleep)
                m_Body->SetAwake(true);
            else if ((bits & 8) != 0)
                m_Body->SetAwake(GetSleepMode() != RigidbodySleepMode2D::StartAsleep &&
                                 m_Body->GetType() != b2_staticBody);
        }
    }
    if ((bits & 4) != 0 && GetGameObjectPtr() != nullptr)
    {
        // This body may now be the nearest one above colliders and bodies further down, so both
        // look up their owner again. The null argument excludes no body from the search.
        AttachColliders();
        UpdateChildParentRigidbodies(GetGameObject(), nullptr);
    }
    if (bits == 0 || (bits & 4) != 0 || (bits & 16) != 0)
    {
        // The material does not change here; passing it back in makes the attached colliders
        // refresh theirs.
        SetMaterial(m_Material);
        Refilter();
        UpdateParentRigidbody(nullptr);
    }
}

void Rigidbody2D::AttachColliders()
{
    // Colliders under a rigid body of their own below this one keep theirs.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    Rigidbody2DCpp::CollectColliders(GetGameObject(), colliders);
    for (Collider2D* collider : colliders)
        if (collider->GetEnabled() && FindAttachedRigidbody(collider->GetGameObject(), nullptr) == this)
            collider->AttachToRigidbody(*this);
}

// Makes the Box2D body and enters it in the scene and manager lists that LeaveScene later takes it
// out of. Without a manager, scene or world, or while the world is locked, it returns with m_Body
// still null; the fields are untouched, and a later AwakeFromLoad on an active object tries again.
void Rigidbody2D::CreateBody()
{
    using namespace Rigidbody2DCpp;
    PhysicsManager2D* manager = GetPhysicsManager2D();
    if (manager == nullptr)
        return;
    PhysicsScene2D* scene = manager->GetPhysicsScene(GetGameObject());
    if (scene == nullptr || scene->GetWorld() == nullptr)
        return;
    QUARN_LOG_RETURN_VOID_IF(
        scene->GetWorld()->IsLocked(), kModeError,
        "Rigidbody2D: a body cannot be made while the 2D physics world is stepping (from a physics "
        "callback); the rigid body has none.",
        kSourceFile, __LINE__, GetInstanceID());
    Transform* transform = GetGameObject().QueryTransform();
    Vector3f position;
    Quaternionf rotation = Quaternionf::Identity();
    if (transform != nullptr)
        transform->GetPositionAndRotation(position, rotation);
    const bool active = IsActive();
    const bool finite = AllFinite(position) && AllFinite(rotation);
    if (!finite)
        LogWithMode(kModeError,
                    "Rigidbody2D: the transform's position or rotation is not finite; the body starts at the origin.",
                    kSourceFile, __LINE__, GetInstanceID());
    const bool isStatic = GetBodyType() == RigidbodyType2D::Static;
    b2BodyDef definition;
    definition.type = static_cast<b2BodyType>(GetBox2DType());
    if (active && finite)
    {
        definition.position.Set(position.x, position.y);
        definition.angle = AngleOfRotation(rotation);
    }
    definition.linearDamping = m_LinearDrag;
    definition.angularDamping = m_AngularDrag;
    definition.gravityScale = m_GravityScale;
    // A static body ignores the sleep mode: it may sleep and starts asleep, since Box2D does not
    // simulate it. For the other types NeverSleep forbids sleeping, and StartAsleep only decides
    // the first state.
    definition.allowSleep = isStatic || GetSleepMode() != RigidbodySleepMode2D::NeverSleep;
    definition.awake = !isStatic && GetSleepMode() != RigidbodySleepMode2D::StartAsleep;
    definition.fixedRotation = (m_Constraints & RigidbodyConstraints2D::kFreezeRotation) != 0;
    definition.bullet = GetCollisionDetection() == CollisionDetectionMode2D::Continuous;
    definition.enabled = m_Simulated;
    // This is the way from a Box2D body back to its component. DestroyBody sets it to 0 on a body
    // it has to leave behind, so readers must expect 0.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // Set before the mass step below, because UpdateFreezeJoint returns early without a scene and
    // frozen axes would then go without their joint.
    m_PhysicsScene = scene;
    m_Body = scene->GetWorld()->CreateBody(&definition);
    m_StartAsleepMark = GetSleepMode() == RigidbodySleepMode2D::StartAsleep;
    // The new body has no fixtures yet. Unless explicit values are set, a dynamic body that can
    // turn gets its centre at the origin and a central inertia of 1 until its shapes arrive and
    // the mass is computed again.
    RecalculateMassData();
    // The output pose must be in place before ResetSmoothing copies it into both ends of the
    // interpolation; the other way round, smoothing could start from a stale pose.
    m_Poses.output = finite ? PhysicsPose2D{position, rotation} : PhysicsPose2D{};
    ResetSmoothing();
    scene->SetRigidbodyDepth(*this);
    manager->RegisterRigidbodyTransform(*this);
    UpdateParentRigidbody(nullptr);
}

void Rigidbody2D::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    DestroyBody(operation);
}

void Rigidbody2D::PreDestroyCleanup()
{
    // Goes before the base cleanup because DestroyBody still asks for the game object. If
    // Deactivate has already destroyed the body, the call returns at once.
    DestroyBody(DeactivateOperation::DestroyComponent);
    Super::PreDestroyCleanup();
}

// Lets go in order: child bodies, shapes, joints, the Box2D body, then the scene lists. Box2D
// frees a body's fixtures and joints along with it, so the colliders and joint components have to
// release theirs first or be left with dangling pointers.
void Rigidbody2D::DestroyBody(DeactivateOperation operation)
{
    if (m_Body == nullptr)
        return;
    // The component is still on its game object at this point, so the bodies below would find it
    // again as their parent unless it is excluded by name.
    if (operation != DeactivateOperation::DestroyGameObject && GetGameObjectPtr() != nullptr)
        UpdateChildParentRigidbodies(GetGameObject(), this);
    // The shapes move to the rigid body or ground body they attach to now, or go with the body.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    // Gathered into an array first, because the calls below remove fixtures and would pull the
    // body's fixture list away from under a direct walk.
    GetAttachedColliders(colliders);
    const bool stays = GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
    for (Collider2D* collider : colliders)
    {
        if (stays)
            collider->RecreateShapes(this);
        else
            collider->DestroyShapes(operation == DeactivateOperation::Normal ? ShapeDestroyMode2D::Disable
                                                                             : ShapeDestroyMode2D::Remove,
                                    operation != DeactivateOperation::DestroyGameObject);
    }
    dynamic_array<PhysicsJoint2D*> owners(kMemTempAlloc);
    CollectJointOwners(owners);
    for (PhysicsJoint2D* owner : owners)
        owner->BodyDestroyed(operation != DeactivateOperation::Normal);
    b2World* world = m_PhysicsScene->GetWorld();
    if (world->IsLocked())
    {
        // Box2D refuses to free a body inside its step: the body stays behind, disowned, until its
        // world goes.
        LogWithMode(kModeError,
                    "Rigidbody2D: its body cannot be destroyed while the 2D physics world is stepping (from a physics "
                    "callback); the body is left behind without its component.",
                    Rigidbody2DCpp::kSourceFile, __LINE__, GetInstanceID());
        m_Body->GetUserData().pointer = 0;
    }
    else
    {
        world->DestroyBody(m_Body);
    }
    m_Body = nullptr;
    m_FreezeJoint = nullptr; // freed with the body, or left with it
    // Read now because LeaveScene clears m_PhysicsScene.
    const int32_t handle = m_PhysicsScene->GetHandle();
    LeaveScene();
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->InvalidateWorldContacts(handle);
}

void Rigidbody2D::LeaveScene()
{
    m_DepthNode.RemoveFromList();
    if (m_PhysicsScene != nullptr)
    {
        dynamic_array<RigidbodyPoseRecord2D*>& poses = m_PhysicsScene->GetPoseList();
        // The slot is set to null and not erased, since erasing would shift the records behind it
        // and make their poseIndex wrong. The comparison with this record's address protects a
        // slot that meanwhile belongs to another body.
        if (m_Poses.poseIndex >= 0 && static_cast<size_t>(m_Poses.poseIndex) < poses.size() &&
            poses[m_Poses.poseIndex] == &m_Poses)
            poses[m_Poses.poseIndex] = nullptr;
        m_PhysicsScene->SetPoseListDirty(true);
    }
    m_Poses.poseIndex = -1;
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->UnregisterRigidbodyTransform(*this);
    m_PhysicsScene = nullptr;
    m_ParentRigidbody = nullptr;
}

// For a world that has already freed its bodies and joints: the pointers are dropped without a
// call through them, unlike in DestroyBody. The scene object itself must still exist, as
// LeaveScene reads its pose list.
void Rigidbody2D::DetachFromDestroyedWorld()
{
    m_Body = nullptr;
    m_FreezeJoint = nullptr;
    LeaveScene();
}

// --- mass ---

void Rigidbody2D::RecalculateMassData()
{
    using namespace Rigidbody2DCpp;
    if (m_Body == nullptr || !CanChangeWorld("mass"))
        return;
    // Box2D keeps no mass for kinematic and static bodies.
    if (m_Body->GetType() == b2_dynamicBody)
        ApplyMassData();
    // Runs for every body type. The joint is anchored at the centre of mass, which may just have
    // moved, and a body that is no longer dynamic has to lose its joint.
    UpdateFreezeJoint();
}

// Adds up the fixtures' mass data and scales it to the body's mass. For example, one shape of mass
// 2 centred at (1, 0) with inertia 3 about the body's origin has 3 - 2 * 1 = 1 about its own
// centre. With m_Mass 4 that becomes 1 * 4 / 2 = 2, and the value handed to Box2D is 2 + 4 * 1 =
// 6.
void Rigidbody2D::ApplyMassData()
{
    using namespace Rigidbody2DCpp;
    float shapeMass = 0.0f;
    b2Vec2 shapeCenter(0.0f, 0.0f);
    float shapeInertia = 0.0f;
    for (const b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        b2MassData data;
        fixture->GetMassData(&data);
        shapeMass += data.mass;
        shapeCenter += data.mass * data.center;
        shapeInertia += data.I;
    }
    if (shapeMass > 0.0f)
    {
        shapeCenter *= 1.0f / shapeMass;
    }
    else
    {
        // Reached without fixtures or when none has mass. It avoids a division by zero and means
        // that automatic mass gives such a body a mass of 1.
        shapeMass = 1.0f;
        shapeCenter.SetZero();
    }
    // The result goes into the field itself, so a mass read back from the component matches the
    // one in the body.
    if (m_UseAutoMass)
        m_Mass = std::clamp(shapeMass, kMinimumMass, kMaximumValue);

    b2MassData data;
    data.mass = m_Mass;
    data.center = m_UseExplicitCenterOfMass ? b2Vec2(m_ExplicitCenterOfMass.x, m_ExplicitCenterOfMass.y) : shapeCenter;
    data.I = 0.0f;
    // With fixed rotation the inertia stays 0, as Box2D then gives the body no rotational
    // response.
    if (!m_Body->IsFixedRotation())
    {
        float centralInertia = 1.0f;
        if (shapeInertia > 0.0f)
        {
            // The parallel axis theorem takes the inertia from the body's origin to the centre of
            // mass. For a small shape far from the origin this subtracts two nearly equal numbers,
            // hence the floor on the next line.
            const float moved = shapeInertia - shapeMass * b2Dot(shapeCenter, shapeCenter);
            centralInertia = std::max(moved, kFloatEpsilon) * m_Mass / shapeMass;
        }
        if (m_UseExplicitInertia)
            centralInertia = m_ExplicitInertia;
        // SetMassData expects the inertia about the body's origin and subtracts this same term
        // again, so it is added for an explicit inertia too.
        data.I = centralInertia + data.mass * b2Dot(data.center, data.center);
        if (!RaiseInertiaAboutOrigin(data))
        {
            // Giving up the offset keeps the wanted inertia: the body turns about its origin
            // instead of a centre too far away for float precision.
            data.center.SetZero();
            data.I = centralInertia;
        }
    }
    m_Body->SetMassData(&data);
}

void Rigidbody2D::SetBox2DType(int32_t type)
{
    RunWithoutFixtureDensities(
        *m_Body,
        [](b2Body& body, void* value) { body.SetType(static_cast<b2BodyType>(*static_cast<int32_t*>(value))); }, &type);
    // Box2D's SetType resets the mass from the fixture densities and knows nothing of m_Mass or of
    // an explicit centre or inertia, so these are applied again.
    RecalculateMassData();
}

void Rigidbody2D::SetBox2DFixedRotation(bool fixedRotation)
{
    RunWithoutFixtureDensities(
        *m_Body, [](b2Body& body, void* value) { body.SetFixedRotation(*static_cast<bool*>(value)); }, &fixedRotation);
    // Needed in both directions: a body released from fixed rotation still has the zero inertia
    // that ApplyMassData gave it.
    RecalculateMassData();
}

// --- smoothing and moves ---

void Rigidbody2D::ResetSmoothing()
{
    m_Poses.primed = false;
    // With both ends at the output pose, blending between them gives that same pose, so a jump is
    // not smeared over several frames. Callers that move the body have to update the output first.
    m_Poses.previous = m_Poses.output;
    m_Poses.current = m_Poses.output;
}

void Rigidbody2D::EndLinearMove()
{
    if (!m_LinearMovePending)
        return;
    // Cleared before the test for a body, so a move whose body is gone cannot put its old velocity
    // onto a later one.
    m_LinearMovePending = false;
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2(m_SavedLinearVelocity.x, m_SavedLinearVelocity.y));
        if (m_SavedLinearVelocity.x != 0.0f || m_SavedLinearVelocity.y != 0.0f)
            m_Body->SetAwake(true);
    }
    // The configured drag goes back even on a static body, which skips the velocity above.
    m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::EndAngularMove()
{
    if (!m_AngularMovePending)
        return;
    m_AngularMovePending = false;
    if (m_Body == nullptr)
        return;
    // A body with fixed rotation gets no spin back but still gets its angular drag.
    if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
    {
        m_Body->SetAngularVelocity(m_SavedAngularVelocity);
        if (m_SavedAngularVelocity != 0.0f)
            m_Body->SetAwake(true);
    }
    m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::PlaceBodyAtTransform()
{
    Transform* transform = GetGameObject().QueryTransform();
    if (transform == nullptr || m_Body == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    // Checked before Box2D sees the pose, because a NaN position would spread into the fixtures'
    // bounds and from there into the contacts.
    QUARN_LOG_RETURN_VOID_IF(!AllFinite(position) || !AllFinite(rotation), kModeError,
                             "Rigidbody2D: the transform's position or rotation is not finite; the body stays.",
                             Rigidbody2DCpp::kSourceFile, __LINE__, GetInstanceID());
    m_Body->SetTransform(b2Vec2(position.x, position.y), AngleOfRotation(rotation));
    // Box2D takes x, y and the turn about z; the record keeps the full 3D pose, so depth and tilt
    // are not lost.
    m_Poses.output = PhysicsPose2D{position, rotation};
    // The freeze joint is tied to the world point where it was made. Without a new one it would
    // pull the body back to its old place.
    UpdateFreezeJoint();
}

void Rigidbody2D::ResetInvalidPose()
{
    if (m_Body == nullptr || !CanChangeWorld("ResetInvalidPose"))
        return;
    m_Body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    if (!m_Body->IsFixedRotation())
        m_Body->SetAngularVelocity(0.0f);
    UpdateFreezeJoint();
    // Existing joints keep solver state from before the reset, such as the impulses used for warm
    // starting, so their owners make new ones.
    RecreateJoints();
}

// Replaces the joint that ties frozen axes to the ground body; it is rebuilt and not edited, as
// its anchor is fixed when it is made. While the world is locked it returns without a message and
// the old joint stays.
void Rigidbody2D::UpdateFreezeJoint()
{
    using namespace RigidbodyConstraints2D;
    if (m_Body == nullptr || m_PhysicsScene == nullptr || m_PhysicsScene->GetWorld() == nullptr)
        return;
    b2World& world = *m_PhysicsScene->GetWorld();
    b2Body* ground = m_PhysicsScene->GetGroundBody();
    if (world.IsLocked() || ground == nullptr)
        return;
    // Box2D wakes a joint's bodies as it frees the joint; a new anchor leaves a sleeping body asleep.
    const bool awake = m_Body->IsAwake();
    if (m_FreezeJoint != nullptr)
    {
        world.DestroyJoint(m_FreezeJoint);
        m_FreezeJoint = nullptr;
    }
    const uint32_t frozen = m_Constraints & (kFreezePositionX | kFreezePositionY);
    // A joint has no hold on kinematic and static bodies, which Box2D treats as having infinite
    // mass, so they get none.
    if (frozen == 0 || m_Body->GetType() != b2_dynamicBody)
    {
        if (!awake)
            m_Body->SetAwake(false);
        return;
    }
    const b2Vec2 center = m_Body->GetWorldCenter();
    if (frozen == (kFreezePositionX | kFreezePositionY))
    {
        b2RevoluteJointDef definition;
        // A revolute joint pins the centre but leaves the turn free; freezing rotation is the work
        // of the body's fixed-rotation flag.
        definition.Initialize(ground, m_Body, center);
        // By default Box2D stops the two bodies of a joint from colliding. The ground body can
        // carry the shapes of colliders without a rigid body, and a frozen body still has to hit
        // those.
        definition.collideConnected = true;
        m_FreezeJoint = world.CreateJoint(&definition);
    }
    else
    {
        // The wheel joint keeps the body on a line along its axis: the free one.
        const b2Vec2 axis = frozen == kFreezePositionX ? b2Vec2(0.0f, 1.0f) : b2Vec2(1.0f, 0.0f);
        b2WheelJointDef definition;
        definition.Initialize(ground, m_Body, center, axis);
        // Zero stiffness and damping switch off the wheel joint's suspension spring, so movement
        // along the free axis meets no force.
        definition.stiffness = 0.0f;
        definition.damping = 0.0f;
        definition.enableMotor = false;
        definition.enableLimit = false;
        definition.collideConnected = true;
        m_FreezeJoint = world.CreateJoint(&definition);
    }
    if (!awake)
        m_Body->SetAwake(false);
}

// Joints for which no owner is found are left out. It reads m_Body without a test, so callers must
// know that it is set.
void Rigidbody2D::CollectJointOwners(dynamic_array<PhysicsJoint2D*>& owners) const
{
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr; edge = edge->next)
        if (PhysicsJoint2D* owner = GetJointOwner(*edge->joint))
            owners.push_back(owner);
}

void Rigidbody2D::RecreateJoints()
{
    if (m_Body == nullptr)
        return;
    // Two passes are needed because making a joint anew frees the old one together with the edge
    // that a direct walk would be standing on.
    dynamic_array<PhysicsJoint2D*> owners(kMemTempAlloc);
    CollectJointOwners(owners);
    for (PhysicsJoint2D* owner : owners)
        owner->RecreateBox2DJoint();
}

// Takes the body out of the depth list and the pose list and lets SetRigidbodyDepth place it
// again. Unlike LeaveScene, it keeps the scene, the parent and the transform registration.
void Rigidbody2D::ReinsertInSceneOrder()
{
    if (m_PhysicsScene == nullptr)
        return;
    m_DepthNode.RemoveFromList();
    dynamic_array<RigidbodyPoseRecord2D*>& poses = m_PhysicsScene->GetPoseList();
    if (m_Poses.poseIndex >= 0 && static_cast<size_t>(m_Poses.poseIndex) < poses.size())
        poses[m_Poses.poseIndex] = nullptr;
    m_Poses.poseIndex = -1;
    m_PhysicsScene->SetPoseListDirty(true);
    m_PhysicsScene->SetRigidbodyDepth(*this);
}

// --- colliders ---

size_t Rigidbody2D::GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const
{
    if (m_Body == nullptr)
        return 0;
    // Entries already in the array stay in front, unsorted, and are not counted in the result.
    const size_t first = colliders.size();
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer))
            colliders.push_back(collider);
    // By instance ID rather than address, so that every run rebuilds them in one order.
    std::sort(colliders.begin() + first, colliders.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    // A collider appears once per fixture, so fixtures of A, B, A are sorted to A, A, B and cut to
    // A, B. std::unique drops only neighbouring duplicates, which is why the sort must come first.
    colliders.resize_uninitialized(
        static_cast<size_t>(std::unique(colliders.begin() + first, colliders.end()) - colliders.begin()));
    return colliders.size() - first;
}

void Rigidbody2D::SetMaterial(PPtr<PhysicsMaterial2D> material)
{
    // Stored before the refresh, so that a collider resolving its material from this body finds
    // the new one.
    m_Material = material;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->RefreshMaterial();
}

void Rigidbody2D::Refilter()
{
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
    {
        if (!collider->GetEnabled() || collider->GetUsedByEffector() || !collider->HasShapes())
            continue;
        collider->Refilter();
        // A static body is not awake in Box2D, so waking it would not get its contacts looked at
        // again; the bodies that touch it are woken instead.
        if (GetBodyType() == RigidbodyType2D::Static)
            collider->WakeTouchingBodies();
    }
    WakeUp();
}

// --- the hierarchy ---

Rigidbody2D* Rigidbody2D::FindAttachedRigidbody(GameObject& gameObject, const Rigidbody2D* excluded)
{
    // The search starts at the game object itself and goes upwards. A body on an inactive game
    // object, or the excluded one, is passed over and the search continues above it; the result is
    // null when none is left.
    for (Transform* transform = gameObject.QueryTransform(); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        Rigidbody2D* body = owner->QueryComponent<Rigidbody2D>();
        if (body != nullptr && body != excluded && owner->IsActive())
            return body;
    }
    return nullptr;
}

void Rigidbody2D::UpdateParentRigidbody(const Rigidbody2D* excluded)
{
    // Cleared first, so a static body, or one with no body above it, ends with no parent.
    m_ParentRigidbody = nullptr;
    if (GetBodyType() == RigidbodyType2D::Static || GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = GetGameObject().QueryTransform();
    // Starts at the parent so that the body does not find itself. Unlike FindAttachedRigidbody, it
    // also accepts a body on an inactive game object.
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        GameObject* owner = parent->GetGameObjectPtr();
        Rigidbody2D* body = owner != nullptr ? owner->QueryComponent<Rigidbody2D>() : nullptr;
        if (body != nullptr && body != excluded)
        {
            m_ParentRigidbody = body;
            return;
        }
    }
}

void Rigidbody2D::UpdateChildParentRigidbodies(GameObject& gameObject, const Rigidbody2D* excluded)
{
    // Depth first down to the first body on each path.
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return;
    WalkDescendants(*transform,
                    [excluded](Transform& child)
                    {
                        GameObject* childObject = child.GetGameObjectPtr();
                        if (childObject == nullptr)
                            return HierarchyWalkStep::kSkipChildren;
                        if (Rigidbody2D* body = childObject->QueryComponent<Rigidbody2D>())
                        {
                            body->UpdateParentRigidbody(excluded);
                            // Stopping here is enough: in a chain with A below this object and B
                            // below A, B's nearest body is A, so a change above A does not affect
                            // B.
                            return HierarchyWalkStep::kSkipChildren;
                        }
                        return HierarchyWalkStep::kDescend;
                    });
}
