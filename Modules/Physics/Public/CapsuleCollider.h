#pragma once
// CapsuleCollider (class ID 136): a capsule of "m_Radius" and "m_Height" along the local axis
// "m_Direction" (0 X, 1 Y, 2 Z) about "m_Center". The height scales with the world scale along the
// axis, the radius with the larger of the two others; both are kept at 1e-5 or more. The kit capsule
// lies along its X axis and is turned onto the chosen one. Main thread.
#include "Modules/Physics/Public/Collider.h"
#include "Runtime/Math/Quaternionf.h"

class CapsuleCollider final : public Collider
{
    QUARN_DECLARE_OBJECT(CapsuleCollider, Collider)
    // Version 1: the collider part, "m_Radius", "m_Height", "m_Direction", "m_Center".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr float kMinDimension = 1e-5f;

    // The kit's radius and (full) cylinder height term.
    struct Dimensions
    {
        float radius;
        float height;
    };

    CapsuleCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Fits the renderer's local bounds, else the defaults; the direction becomes Y either way.
    void ResetFromSurroundings() override;
    void GetBoundsAt(Transform& transform, Vector3f& centre, Vector3f& extents) override;
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    void PoseChanged(bool centerChanged) override;
    void ComputeShapeMatrix(Transform& transform, Matrix4x4f& out) override;
    void UpdateStaticActorPose() override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    // Only the half height of an existing shape is recomputed.
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    // The shape's dimensions follow at the next scale change or re-creation.
    void SetDirection(int32_t direction);
    int32_t GetDirection() const { return m_Direction; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    Dimensions GetScaledDimensions(const Vector3f& factor) const;
    // Turns the kit capsule's X axis onto the direction's axis.
    Quaternionf GetDirectionRotation() const;
    Vector3f GetWorldCenter() const;

protected:
    ~CapsuleCollider() override = default;

private:
    // Direction values outside 0..2 index the scale as 0 does.
    int32_t AxisIndex() const;
    physx::PxCapsuleGeometry MakeGeometry() const;
    void ApplyGeometry(bool radiusToo);

    float m_Radius = 0.5f;
    float m_Height = 1.0f;
    int32_t m_Direction = 1;
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
};
