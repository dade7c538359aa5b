#pragma once
// PhysicsMaterial2D (class ID 62): the surface of 2D shapes, friction and bounciness, as a named
// asset. Colliders resolve one material for their shapes; the world mixes two touching shapes'
// values as Box2D does (friction: the square root of the product; bounciness: the larger). Nothing
// writes the values after load. Main thread.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"

class PhysicsMaterial2D final : public NamedObject
{
    QUARN_DECLARE_OBJECT(PhysicsMaterial2D, NamedObject)
    // The name, then "friction" and "bounciness" ("float"). A field missing from stored data keeps
    // its value; the remapping transfer visits the name part only (no references).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr float kDefaultFriction = 0.4f;
    static constexpr float kDefaultBounciness = 0.0f;
    static constexpr float kMaximumValue = 100000.0f;

    PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode);

    // Both values into [0, 100000]; a NaN takes the value's default.
    void CheckConsistency() override;
    // Friction 0.4, bounciness 0.
    void Reset() override;

    float GetFriction() const { return m_Friction; }
    float GetBounciness() const { return m_Bounciness; }
    void SetFriction(float friction) { m_Friction = friction; }
    void SetBounciness(float bounciness) { m_Bounciness = bounciness; }

protected:
    ~PhysicsMaterial2D() override = default;

private:
    float m_Friction = kDefaultFriction;
    float m_Bounciness = kDefaultBounciness;
};
