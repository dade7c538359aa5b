#pragma once
// PhysicMaterial (class ID 134): the surface of 3D colliders as a named asset, friction while sliding
// and at rest, bounciness, and how two touching surfaces combine them (the kit's modes: 0 average,
// 1 minimum, 2 multiply, 3 maximum). Each material owns one kit material, made when it wakes and
// filled with its values clamped (frictions at least 0, bounciness within 0..1, combine modes within
// 0..3; the stored fields keep what was set); the physics manager's default material also fills the
// kit's first material, which shapes without a material use. Main thread.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "StandIns/PhysicsKit/PxPhysics.h"

#include <cstdint>

class PhysicMaterial final : public NamedObject
{
    QUARN_DECLARE_OBJECT(PhysicMaterial, NamedObject)
    // The name, then "dynamicFriction", "staticFriction", "bounciness" (stored as "bouncyness" by old
    // data), "frictionCombine", "bounceCombine". The remapping transfer visits the name part only.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr float kDefaultFriction = 0.6f;
    static constexpr float kMaxFriction = 3.4028233e38f; // the float just below the largest finite one
    static constexpr const char* kInstanceSuffix = " (Instance)";

    PhysicMaterial(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    // Makes the kit material when missing, fills it, and fills the kit's first material too when
    // this is the manager's default material.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The default material's name with " (Instance)" and its five values, or 0.6, 0.6, 0 and the
    // average modes without one. The kit material follows at the next wake.
    void Reset() override;
    void PreDestroyCleanup() override;

    // Into the given kit material, or the own one when null; nothing when both are null.
    void UpdateMaterial(physx::PxMaterial* material = nullptr) const;
    // Into the kit's first material.
    void ApplyToKitDefault() const;
    void ReleaseKitMaterial();
    physx::PxMaterial* GetKitMaterial() const { return m_KitMaterial; }

    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    int32_t GetFrictionCombine() const { return m_FrictionCombine; }
    int32_t GetBounceCombine() const { return m_BounceCombine; }
    void SetDynamicFriction(float value) { m_DynamicFriction = value; }
    void SetStaticFriction(float value) { m_StaticFriction = value; }
    void SetBounciness(float value) { m_Bounciness = value; }
    void SetFrictionCombine(int32_t value) { m_FrictionCombine = value; }
    void SetBounceCombine(int32_t value) { m_BounceCombine = value; }

    static float ClampedFriction(float value);
    static float ClampedBounciness(float value);
    // A stored mode outside the kit's four is no value of its enumeration: below 0 gives average,
    // above 3 maximum.
    static physx::PxCombineMode::Enum ClampedCombineMode(int32_t value);

protected:
    ~PhysicMaterial() override = default;

private:
    float m_DynamicFriction = kDefaultFriction;
    float m_StaticFriction = kDefaultFriction;
    float m_Bounciness = 0.0f;
    int32_t m_FrictionCombine = 0;
    int32_t m_BounceCombine = 0;
    physx::PxMaterial* m_KitMaterial = nullptr;
};
