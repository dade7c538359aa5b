/*
 * Keeps a PhysX sphere shape in step with a serialized radius and centre. The setters store the
 * value first and then push it to the live shape: radius and scale go through ApplyGeometry, the
 * centre through PoseChanged. Without a shape just the fields change, and Create reads them when
 * it builds one. The base class's centred helpers do the pose and bounds work, given an identity
 * rotation because a sphere has no orientation of its own.
 */
#include "Modules/Physics/Public/SphereCollider.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RendererBounds.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <algorithm>
#include <cmath>

QUARN_IMPLEMENT_OBJECT(SphereCollider, 135, "", TypeFlags::None)

template <class TransferFunction> void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // A remapping pass ends here, as a radius and a centre refer to no objects.
    if constexpr (TransferFunction::IsRemapping())
        return;
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(SphereCollider)

void SphereCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        // The fields already hold the loaded values, so the setters find nothing to store; they
        // are called to push the values to the existing shape.
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void SphereCollider::ResetFromSurroundings()
{
    // The base Reset is called directly, so the fields change through the setters below and the
    // live shape follows.
    Collider::Reset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && GetRendererLocalBounds(GetGameObject(), bounds))
    {
        SetRadius(std::max({bounds.m_Extent.x, bounds.m_Extent.y, bounds.m_Extent.z}));
        SetCenter(bounds.m_Center);
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

// A radius of 0.5 under scale (1, -3, 2) gives 1.5. A zero radius or scale gives kMinRadius,
// because PhysX rejects a sphere without a positive radius.
float SphereCollider::GetScaledRadius(const Vector3f& factor) const
{
    const Vector3f scale = GetWorldScale(factor);
    const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return std::max(std::fabs(m_Radius * largest), kMinRadius);
}

void SphereCollider::ApplyGeometry()
{
    physx::PxSphereGeometry sphere;
    if (m_Shape == nullptr || !m_Shape->getSphereGeometry(sphere))
        return;
    sphere.radius = GetScaledRadius(Vector3f(1.0f, 1.0f, 1.0f));
    m_Shape->setGeometry(sphere);
    UpdateAttachedBodyMass();
}

void SphereCollider::SetRadius(float radius)
{
    WaitForPendingJobs();
    if (radius != m_Radius)
        m_Radius = radius;
    // Runs for an unchanged radius too, which AwakeFromLoad depends on.
    ApplyGeometry();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    WaitForPendingJobs();
    if (!(center == m_Center))
        m_Center = center;
    if (m_Shape != nullptr)
        PoseChanged(true);
}

void SphereCollider::Create(const Rigidbody* ignore)
{
    WaitForPendingJobs();
    // The old shape is released first, so calling this again does not leave two.
    if (m_Shape != nullptr)
        Cleanup();
    CreateWithGeometry(physx::PxSphereGeometry(GetScaledRadius(Vector3f(1.0f, 1.0f, 1.0f))), ignore);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    WaitForPendingJobs();
    ApplyGeometry();
}

void SphereCollider::PoseChanged(bool centerChanged)
{
    ApplyPoseChange(centerChanged);
}

void SphereCollider::ComputeShapeMatrix(Transform& transform, Matrix4x4f& out)
{
    ComputeCenteredShapeMatrix(transform, m_Center, Quaternionf::Identity(), out);
}

void SphereCollider::UpdateStaticActorPose()
{
    UpdateCenteredStaticActorPose(m_Center, Quaternionf::Identity());
}

void SphereCollider::GetBoundsAt(Transform& transform, Vector3f& centre, Vector3f& extents)
{
    GetCenteredBoundsAt(transform, m_Center, Quaternionf::Identity(), centre, extents);
}
