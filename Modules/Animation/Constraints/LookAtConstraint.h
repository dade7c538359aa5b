#pragma once
// LookAtConstraint (class ID 2206): turns its transform's z axis towards the weighted position of
// its sources, rolled towards scene up or towards an up object. Its weight is used as given (not
// clamped). Main thread.
#include "Modules/Animation/Constraints/ConstraintComponent.h"

class LookAtConstraint final : public ConstraintComponent
{
    QUARN_DECLARE_OBJECT(LookAtConstraint, ConstraintComponent)
    // ConstraintComponent's fields, then "m_AtRestRotation", "m_RotationOffset", "m_UpVector",
    // "m_WorldUpObject", "m_UseUpObject".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    LookAtConstraint(MemLabelId label, ObjectCreationMode mode) : ConstraintComponent(label, mode) {}

    Vector3f GetAtRestRotation() const { return m_AtRestRotation; }
    void SetAtRestRotation(const Vector3f& degrees) { m_AtRestRotation = degrees; }
    Vector3f GetRotationOffset() const { return m_RotationOffset; }
    void SetRotationOffset(const Vector3f& degrees) { m_RotationOffset = degrees; }
    Vector3f GetUpVector() const { return m_UpVector; }
    void SetUpVector(const Vector3f& value) { m_UpVector = value; }
    const PPtr<Transform>& GetWorldUpObject() const { return m_WorldUpObject; }
    void SetWorldUpObject(Transform* object);
    bool GetUseUpObject() const { return m_UseUpObject != 0; }
    void SetUseUpObject(bool use) { m_UseUpObject = use ? 1 : 0; }

protected:
    ~LookAtConstraint() override = default;

private:
    Vector3f m_AtRestRotation{0, 0, 0};
    Vector3f m_RotationOffset{0, 0, 0};
    Vector3f m_UpVector{0, 1, 0};
    PPtr<Transform> m_WorldUpObject;
    uint8_t m_UseUpObject = 0;
};
