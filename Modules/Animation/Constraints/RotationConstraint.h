#pragma once
// RotationConstraint (class ID 2202): turns its transform to the weighted rotation of its sources.
// Angles are Euler degrees. Main thread.
#include "Modules/Animation/Constraints/ConstraintComponent.h"

class RotationConstraint final : public ConstraintComponent
{
    QUARN_DECLARE_OBJECT(RotationConstraint, ConstraintComponent)
    // ConstraintComponent's fields, then "m_AtRestRotation", "m_RotationOffset", "m_AffectAxes".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    RotationConstraint(MemLabelId label, ObjectCreationMode mode) : ConstraintComponent(label, mode) {}

    Vector3f GetAtRestRotation() const { return m_AtRestRotation; }
    void SetAtRestRotation(const Vector3f& degrees) { m_AtRestRotation = degrees; }
    Vector3f GetRotationOffset() const { return m_RotationOffset; }
    void SetRotationOffset(const Vector3f& degrees) { m_RotationOffset = degrees; }
    int32_t GetAffectAxes() const { return m_AffectAxes & 7; }
    void SetAffectAxes(int32_t axes) { m_AffectAxes = axes; }

protected:
    ~RotationConstraint() override = default;

private:
    Vector3f m_AtRestRotation{0, 0, 0};
    Vector3f m_RotationOffset{0, 0, 0};
    int32_t m_AffectAxes = 7;
};
