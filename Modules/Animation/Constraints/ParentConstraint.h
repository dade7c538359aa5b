#pragma once
// ParentConstraint (class ID 2204): moves and turns its transform as if it were a child of its
// sources, each source with its own translation and rotation offset (one entry per source, in
// source order). Main thread.
#include "Modules/Animation/Constraints/ConstraintComponent.h"

class ParentConstraint final : public ConstraintComponent
{
    QUARN_DECLARE_OBJECT(ParentConstraint, ConstraintComponent)
    // ConstraintComponent's fields, then "m_AtRestPosition", "m_AtRestRotation", "m_AffectAxes",
    // "m_SourcePositionOffsets", "m_SourceRotationOffsets".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    ParentConstraint(MemLabelId label, ObjectCreationMode mode) : ConstraintComponent(label, mode) {}

    Vector3f GetAtRestPosition() const { return m_AtRestPosition; }
    void SetAtRestPosition(const Vector3f& value) { m_AtRestPosition = value; }
    Vector3f GetAtRestRotation() const { return m_AtRestRotation; }
    void SetAtRestRotation(const Vector3f& degrees) { m_AtRestRotation = degrees; }
    // Bits 0-2: translation x, y, z; bits 3-5: rotation x, y, z.
    int32_t GetAffectAxes() const { return m_AffectAxes; }
    void SetAffectAxes(int32_t axes) { m_AffectAxes = axes; }
    int32_t GetTranslationAxes() const { return m_AffectAxes & 7; }
    int32_t GetRotationAxes() const { return (m_AffectAxes >> 3) & 7; }
    dynamic_array<Vector3f>& GetSourcePositionOffsets() { return m_SourcePositionOffsets; }
    const dynamic_array<Vector3f>& GetSourcePositionOffsets() const { return m_SourcePositionOffsets; }
    dynamic_array<Vector3f>& GetSourceRotationOffsets() { return m_SourceRotationOffsets; }
    const dynamic_array<Vector3f>& GetSourceRotationOffsets() const { return m_SourceRotationOffsets; }

protected:
    ~ParentConstraint() override = default;

private:
    Vector3f m_AtRestPosition{0, 0, 0};
    Vector3f m_AtRestRotation{0, 0, 0};
    int32_t m_AffectAxes = 63;
    dynamic_array<Vector3f> m_SourcePositionOffsets{kMemAnimation};
    dynamic_array<Vector3f> m_SourceRotationOffsets{kMemAnimation};
};
