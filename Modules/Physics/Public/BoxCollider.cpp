/*
 * Keeps a kit box shape in step with a size, a centre and the game object's world scale. Size and
 * scale changes go through ApplyGeometry, centre changes through the pose path shared with other
 * collider types, and Create turns the scaled half extents into a new shape. The setters push
 * their value to an existing shape even when it has not changed, which loading relies on. The two
 * warnings are list nodes inside the collider, queued at the physics manager, so they must be
 * unlinked before the collider's memory goes.
 */
#include "Modules/Physics/Public/BoxCollider.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RendererBounds.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"

#include <algorithm>
#include <cmath>

QUARN_IMPLEMENT_OBJECT(BoxCollider, 65, "", TypeFlags::None)

BoxCollider::BoxCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode)
{
    m_NegativeScaleMessage.m_Message = kNegativeScaleWarning;
    m_NegativeScaleMessage.m_IsWarning = true;
    m_RuntimeMessage.m_Message = kRuntimeWarning;
    m_RuntimeMessage.m_IsWarning = true;
}

BoxCollider::~BoxCollider()
{
    UnlinkMessages();
}

template <class TransferFunction> void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // A remapping pass stops here, since the size and centre hold no object references.
    if constexpr (TransferFunction::IsRemapping())
        return;
    bool versionOne = false;
    if constexpr (TransferFunction::IsSafeReading())
        versionOne = !transfer.IsVersion(2);
    if (versionOne)
    {
        // Version 1 data holds half extents: a stored (0.5, 1, 2) becomes the size (1, 2, 4).
        Vector3f extents = m_Size * 0.5f;
        transfer.Transfer(extents, "m_Extents");
        m_Size = extents * 2.0f;
    }
    else
    {
        transfer.Transfer(m_Size, "m_Size");
    }
    transfer.Transfer(m_Center, "m_Center");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(BoxCollider)

void BoxCollider::UnlinkMessages()
{
    m_NegativeScaleMessage.m_Node.RemoveFromList();
    m_RuntimeMessage.m_Node.RemoveFromList();
}

void BoxCollider::PreDestroyCleanup()
{
    WaitForPendingJobs();
    UnlinkMessages();
    Super::PreDestroyCleanup();
}

void BoxCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    WaitForPendingJobs();
    if (m_Shape != nullptr)
    {
        // Loading wrote the fields directly, so the setters receive the fields' own values just to
        // bring the existing shape up to date.
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

void BoxCollider::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void BoxCollider::ResetFromSurroundings()
{
    WaitForPendingJobs();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && GetRendererLocalBounds(GetGameObject(), bounds))
    {
        // The bounds hold half extents, so an extent of (0.5, 1, 0.5) gives the size (1, 2, 1).
        SetSize(bounds.m_Extent * 2.0f);
        SetCenter(bounds.m_Center);
        m_RuntimeMessage.m_Node.RemoveFromList();
        const Renderer* renderer = GetGameObject().QueryComponent<Renderer>();
        PhysicsManager* manager = GetPhysicsManagerPtr();
        if (renderer != nullptr && m_Shape != nullptr && renderer->IsPartOfStaticBatch() && manager != nullptr)
        {
            m_RuntimeMessage.m_ColliderInstanceID = GetInstanceID();
            manager->QueueColliderMessage(m_RuntimeMessage);
        }
        return;
    }
    SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

// Works per axis and clamps last. With size (2, 2, 2) and world scale (-1, 1, 0), the halves are
// (-1, 1, 0): X differs from its absolute value and asks for the warning, and the result is (1, 1,
// 2^-23), so a flat axis still has some thickness.
Vector3f BoxCollider::GetScaledHalfExtents(const Vector3f& factor)
{
    const Vector3f scale = GetWorldScale(factor);
    const Vector3f half(scale.x * m_Size.x * 0.5f, scale.y * m_Size.y * 0.5f, scale.z * m_Size.z * 0.5f);
    const Vector3f magnitude(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z));
    // Unlinked first, so a scale that has turned positive again cancels a warning still waiting in
    // the queue.
    m_NegativeScaleMessage.m_Node.RemoveFromList();
    // A NaN component differs from its absolute value too.
    const bool negative = !(half.x == magnitude.x) || !(half.y == magnitude.y) || !(half.z == magnitude.z);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Create calls this with no shape in place, so building a shape queues no warning; a later
    // size or scale change can.
    if (m_Shape != nullptr && negative && manager != nullptr)
    {
        m_NegativeScaleMessage.m_ColliderInstanceID = GetInstanceID();
        manager->QueueColliderMessage(m_NegativeScaleMessage);
    }
    return Vector3f(std::max(magnitude.x, kMinHalfExtent), std::max(magnitude.y, kMinHalfExtent),
                    std::max(magnitude.z, kMinHalfExtent));
}

void BoxCollider::ApplyGeometry()
{
    physx::PxBoxGeometry box;
    // The kit box is fetched to confirm that the shape really is a box before its extents are
    // replaced.
    if (m_Shape == nullptr || !m_Shape->getBoxGeometry(box))
        return;
    const Vector3f half = GetScaledHalfExtents(Vector3f(1.0f, 1.0f, 1.0f));
    box.halfExtents = physx::PxVec3(half.x, half.y, half.z);
    m_Shape->setGeometry(box);
    UpdateAttachedBodyMass();
}

void BoxCollider::SetSize(const Vector3f& size)
{
    WaitForPendingJobs();
    if (!(size == m_Size))
        m_Size = size;
    ApplyGeometry();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    WaitForPendingJobs();
    if (!(center == m_Center))
        m_Center = center;
    // True reports a moved centre, which makes the mass update run even when the body sits on this
    // same game object.
    if (m_Shape != nullptr)
        PoseChanged(true);
}

void BoxCollider::Create(const Rigidbody* ignore)
{
    WaitForPendingJobs();
    // CreateWithGeometry overwrites the shape pointer, so the old shape has to be released first.
    if (m_Shape != nullptr)
        Cleanup();
    const Vector3f half = GetScaledHalfExtents(Vector3f(1.0f, 1.0f, 1.0f));
    CreateWithGeometry(physx::PxBoxGeometry(physx::PxVec3(half.x, half.y, half.z)), ignore);
}

void BoxCollider::Cleanup()
{
    UnlinkMessages();
    Super::Cleanup();
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    WaitForPendingJobs();
    ApplyGeometry();
}

void BoxCollider::PoseChanged(bool centerChanged)
{
    ApplyPoseChange(centerChanged);
}

void BoxCollider::ComputeShapeMatrix(Transform& transform, Matrix4x4f& out)
{
    ComputeCenteredShapeMatrix(transform, m_Center, Quaternionf::Identity(), out);
}

void BoxCollider::UpdateStaticActorPose()
{
    WaitForPendingJobs();
    UpdateCenteredStaticActorPose(m_Center, Quaternionf::Identity());
}

void BoxCollider::GetBoundsAt(Transform& transform, Vector3f& centre, Vector3f& extents)
{
    GetCenteredBoundsAt(transform, m_Center, Quaternionf::Identity(), centre, extents);
}
