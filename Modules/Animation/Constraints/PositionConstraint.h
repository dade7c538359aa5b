#pragma once
// PositionConstraint (class ID 2201): moves its transform to the weighted position of its sources.
// Main thread.
#include "Modules/Animation/Constraints/ConstraintComponent.h"

class PositionConstraint final : public ConstraintComponent
{
    QUARN_DECLARE_OBJECT(PositionConstraint, ConstraintComponent)
    // ConstraintComponent's fields, then "m_AtRestPosition", "m_PositionOffset", "m_AffectAxes".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    PositionConstraint(MemLabelId label, ObjectCreationMode mode) : ConstraintComponent(label, mode) {}

    Vector3f GetAtRestPosition() const { return m_AtRestPosition; }
    void SetAtRestPosition(const Vector3f& value) { m_AtRestPosition = value; }
    Vector3f GetPositionOffset() const { return m_PositionOffset; }
    void SetPositionOffset(const Vector3f& value) { m_PositionOffset = value; }
    // Bits 0-2: x, y, z.
    int32_t GetAffectAxes() const { return m_AffectAxes & 7; }
    void SetAffectAxes(int32_t axes) { m_AffectAxes = axes; }

protected:
    ~PositionConstraint() override = default;

private:
    Vector3f m_AtRestPosition{0, 0, 0};
    Vector3f m_PositionOffset{0, 0, 0};
    int32_t m_AffectAxes = 7;
};
