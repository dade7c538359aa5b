#pragma once
// SphereCollider (class ID 135): a sphere of "m_Radius" about "m_Center", its radius scaled by the
// largest of the three world scales (at least 1e-5). Main thread.
#include "Modules/Physics/Public/Collider.h"

class SphereCollider final : public Collider
{
    QUARN_DECLARE_OBJECT(SphereCollider, Collider)
    // Version 2: the collider part, "m_Radius", "m_Center".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr float kMinRadius = 1e-5f;

    SphereCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Fits the renderer's local bounds, else the defaults (the Reset that looks at the game object).
    void ResetFromSurroundings() override;
    void GetBoundsAt(Transform& transform, Vector3f& centre, Vector3f& extents) override;
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    void PoseChanged(bool centerChanged) override;
    void ComputeShapeMatrix(Transform& transform, Matrix4x4f& out) override;
    void UpdateStaticActorPose() override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    float GetScaledRadius(const Vector3f& factor) const;

protected:
    ~SphereCollider() override = default;

private:
    void ApplyGeometry();

    float m_Radius = 0.5f;
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
};
