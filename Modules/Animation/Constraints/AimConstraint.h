#pragma once
// AimConstraint (class ID 2205): turns its transform so that its aim axis points at the weighted
// position of its sources, rolled about that axis towards a world-up direction
// (ConstraintWorldUpMode). Main thread.
#include "Modules/Animation/Constraints/ConstraintComponent.h"

class AimConstraint final : public ConstraintComponent
{
    QUARN_DECLARE_OBJECT(AimConstraint, ConstraintComponent)
    // ConstraintComponent's fields, then "m_AtRestRotation", "m_RotationOffset", "m_AimVector",
    // "m_UpVector", "m_WorldUpVector", "m_WorldUpObject", "m_WorldUpMode", "m_AffectAxes".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    AimConstraint(MemLabelId label, ObjectCreationMode mode) : ConstraintComponent(label, mode) {}

    Vector3f GetAtRestRotation() const { return m_AtRestRotation; }
    void SetAtRestRotation(const Vector3f& degrees) { m_AtRestRotation = degrees; }
    Vector3f GetRotationOffset() const { return m_RotationOffset; }
    void SetRotationOffset(const Vector3f& degrees) { m_RotationOffset = degrees; }
    Vector3f GetAimVector() const { return m_AimVector; }
    void SetAimVector(const Vector3f& value) { m_AimVector = value; }
    Vector3f GetUpVector() const { return m_UpVector; }
    void SetUpVector(const Vector3f& value) { m_UpVector = value; }
    Vector3f GetWorldUpVector() const { return m_WorldUpVector; }
    void SetWorldUpVector(const Vector3f& value) { m_WorldUpVector = value; }
    const PPtr<Transform>& GetWorldUpObject() const { return m_WorldUpObject; }
    void SetWorldUpObject(Transform* object);
    int32_t GetWorldUpMode() const { return m_WorldUpMode; }
    void SetWorldUpMode(int32_t mode) { m_WorldUpMode = mode; }
    int32_t GetAffectAxes() const { return m_AffectAxes & 7; }
    void SetAffectAxes(int32_t axes) { m_AffectAxes = axes; }

protected:
    ~AimConstraint() override = default;

private:
    Vector3f m_AtRestRotation{0, 0, 0};
    Vector3f m_RotationOffset{0, 0, 0};
    Vector3f m_AimVector{0, 0, 1};
    Vector3f m_UpVector{0, 1, 0};
    Vector3f m_WorldUpVector{0, 1, 0};
    PPtr<Transform> m_WorldUpObject;
    int32_t m_WorldUpMode = 0;
    int32_t m_AffectAxes = 7;
};
