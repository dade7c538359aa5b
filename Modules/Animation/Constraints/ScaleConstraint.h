#pragma once
// ScaleConstraint (class ID 2203): scales its transform to the weighted geometric mean of its
// sources' world scales. Main thread.
#include "Modules/Animation/Constraints/ConstraintComponent.h"

class ScaleConstraint final : public ConstraintComponent
{
    QUARN_DECLARE_OBJECT(ScaleConstraint, ConstraintComponent)
    // ConstraintComponent's fields, then "m_AtRestScale", "m_ScaleOffset", "m_AffectAxes".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    ScaleConstraint(MemLabelId label, ObjectCreationMode mode) : ConstraintComponent(label, mode) {}

    Vector3f GetAtRestScale() const { return m_AtRestScale; }
    void SetAtRestScale(const Vector3f& value) { m_AtRestScale = value; }
    Vector3f GetScaleOffset() const { return m_ScaleOffset; }
    void SetScaleOffset(const Vector3f& value) { m_ScaleOffset = value; }
    int32_t GetAffectAxes() const { return m_AffectAxes & 7; }
    void SetAffectAxes(int32_t axes) { m_AffectAxes = axes; }

protected:
    ~ScaleConstraint() override = default;

private:
    Vector3f m_AtRestScale{1, 1, 1};
    Vector3f m_ScaleOffset{1, 1, 1};
    int32_t m_AffectAxes = 7;
};
