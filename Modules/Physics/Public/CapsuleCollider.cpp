/*
 * Turns a radius, a full height, an axis and a centre into a kit capsule and keeps an existing
 * shape up to date with them. Radius, height and scale changes recompute the geometry, while
 * direction and centre changes go through the pose path. The kit capsule lies along X, so the
 * chosen axis enters twice: as an index that picks the scale components, and as a rotation added
 * to the shape's pose. Both treat an axis value outside 0 to 2 as X.
 */
#include "Modules/Physics/Public/CapsuleCollider.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RendererBounds.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <algorithm>
#include <cmath>

QUARN_IMPLEMENT_OBJECT(CapsuleCollider, 136, "", TypeFlags::None)

namespace CapsuleColliderCpp
{
// The sine and cosine of 45 degrees, the half angle of the quarter turns below.
constexpr float kHalfSqrt2 = 0.70710677f;
} // namespace CapsuleColliderCpp

template <class TransferFunction> void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    if constexpr (TransferFunction::IsRemapping())
        return;
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(CapsuleCollider)

void CapsuleCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    WaitForPendingJobs();
    if (m_Shape != nullptr)
    {
        // Pushes the freshly loaded fields into a shape that outlived the load; the setters apply
        // them although the values are equal.
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        SetDirection(m_Direction);
    }
    Super::AwakeFromLoad(mode);
}

void CapsuleCollider::Reset()
{
    WaitForPendingJobs();
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CapsuleCollider::ResetFromSurroundings()
{
    WaitForPendingJobs();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && GetRendererLocalBounds(GetGameObject(), bounds))
    {
        // Fits an upright capsule: half extents (0.5, 1, 0.3) give a radius of 0.5 and a height of
        // 2, end caps included.
        SetRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.z));
        SetHeight(2.0f * bounds.m_Extent.y);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1.0f);
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    }
    SetDirection(1);
}

int32_t CapsuleCollider::AxisIndex() const
{
    return m_Direction >= 0 && m_Direction <= 2 ? m_Direction : 0;
}

// The height returned is that of the cylinder between the caps. Radius 0.5, height 2, direction 1
// and scale (1, 2, 3) give h = 4, r0 = 0.5 * 3 = 1.5 and a cylinder of 4 - 3 = 1. A capsule no
// taller than its two caps ends with a cylinder of 1e-5, nearly a sphere.
CapsuleCollider::Dimensions CapsuleCollider::GetScaledDimensions(const Vector3f& factor) const
{
    const Vector3f scale = GetWorldScale(factor);
    const float s[3] = {scale.x, scale.y, scale.z};
    const int32_t a = AxisIndex();
    const float h = std::max(std::fabs(m_Height * s[a]), kMinDimension);
    // Not made absolute: a negative radius ends at the floor while the height keeps all of itself.
    const float r0 = m_Radius * std::max(std::fabs(s[(a + 1) % 3]), std::fabs(s[(a + 2) % 3]));
    return Dimensions{std::max(r0, kMinDimension), std::max(h - 2.0f * r0, kMinDimension)};
}

physx::PxCapsuleGeometry CapsuleCollider::MakeGeometry() const
{
    const Dimensions dimensions = GetScaledDimensions(Vector3f(1.0f, 1.0f, 1.0f));
    // The kit takes half of the cylinder's length, so the 1 of the example above is passed as 0.5.
    return physx::PxCapsuleGeometry(dimensions.radius, dimensions.height * 0.5f);
}

Quaternionf CapsuleCollider::GetDirectionRotation() const
{
    using CapsuleColliderCpp::kHalfSqrt2;
    // A quarter turn about Y puts X on the Z axis, one about Z puts it on the Y axis. Both land on
    // the negative side, which makes no difference to a capsule, as its two ends are alike.
    switch (m_Direction)
    {
    case 2:
        return Quaternionf(0.0f, kHalfSqrt2, 0.0f, kHalfSqrt2);
    case 1:
        return Quaternionf(0.0f, 0.0f, -kHalfSqrt2, kHalfSqrt2);
    default:
        return Quaternionf::Identity();
    }
}

Vector3f CapsuleCollider::GetWorldCenter() const
{
    return GetGameObject().QueryTransform()->TransformPoint(m_Center);
}

void CapsuleCollider::ApplyGeometry(bool radiusToo)
{
    physx::PxCapsuleGeometry capsule;
    if (m_Shape == nullptr || !m_Shape->getCapsuleGeometry(capsule))
        return;
    // Starting from the shape's present geometry lets a height change leave the kit radius as it
    // was.
    const physx::PxCapsuleGeometry made = MakeGeometry();
    if (radiusToo)
        capsule.radius = made.radius;
    capsule.halfHeight = made.halfHeight;
    m_Shape->setGeometry(capsule);
    UpdateAttachedBodyMass();
}

void CapsuleCollider::SetRadius(float radius)
{
    WaitForPendingJobs();
    if (radius != m_Radius)
        m_Radius = radius;
    ApplyGeometry(true);
}

void CapsuleCollider::SetHeight(float height)
{
    WaitForPendingJobs();
    if (height != m_Height)
        m_Height = height;
    ApplyGeometry(false);
}

void CapsuleCollider::SetDirection(int32_t direction)
{
    WaitForPendingJobs();
    if (direction != m_Direction)
        m_Direction = direction;
    // Reaches the pose code, not the geometry. True has the attached body's mass distribution
    // updated too.
    PoseChanged(true);
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    WaitForPendingJobs();
    if (!(center == m_Center))
        m_Center = center;
    if (m_Shape != nullptr)
        PoseChanged(true);
}

void CapsuleCollider::Create(const Rigidbody* ignore)
{
    WaitForPendingJobs();
    if (m_Shape != nullptr)
        Cleanup();
    CreateWithGeometry(MakeGeometry(), ignore);
}

void CapsuleCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    WaitForPendingJobs();
    // One scale component drives the height and the other two the radius, so both are applied
    // again.
    ApplyGeometry(true);
}

void CapsuleCollider::PoseChanged(bool centerChanged)
{
    ApplyPoseChange(centerChanged);
}

void CapsuleCollider::ComputeShapeMatrix(Transform& transform, Matrix4x4f& out)
{
    ComputeCenteredShapeMatrix(transform, m_Center, GetDirectionRotation(), out);
}

void CapsuleCollider::UpdateStaticActorPose()
{
    WaitForPendingJobs();
    UpdateCenteredStaticActorPose(m_Center, GetDirectionRotation());
}

void CapsuleCollider::GetBoundsAt(Transform& transform, Vector3f& centre, Vector3f& extents)
{
    GetCenteredBoundsAt(transform, m_Center, GetDirectionRotation(), centre, extents);
}
