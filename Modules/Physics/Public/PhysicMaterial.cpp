/*
 * Keeps a PhysX material filled from the stored surface values. AwakeFromLoad makes the kit
 * material once, and UpdateMaterial writes the values into it through the clamping helpers.
 * Setters and Reset change only the stored fields, so the kit sees them at the next
 * UpdateMaterial. The kit material is released in PreDestroyCleanup, or earlier by the physics
 * manager before the kit itself ends.
 */
#include "Modules/Physics/Public/PhysicMaterial.h"

#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/ErrorMacros.h"

QUARN_IMPLEMENT_OBJECT(PhysicMaterial, 134, "", TypeFlags::None)

PhysicMaterial::PhysicMaterial(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

void PhysicMaterial::InitializeClass()
{
    TransferNameConversions::Register("PhysicMaterial", "bouncyness", "bounciness");
}

template <class TransferFunction> void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A material refers to no other object, so a remapping pass has nothing to visit here.
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_DynamicFriction, "dynamicFriction");
        transfer.Transfer(m_StaticFriction, "staticFriction");
        transfer.Transfer(m_Bounciness, "bounciness");
        transfer.Transfer(m_FrictionCombine, "frictionCombine");
        transfer.Transfer(m_BounceCombine, "bounceCombine");
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(PhysicMaterial)

float PhysicMaterial::ClampedFriction(float value)
{
    // An input of -0.5 gives 0 and infinity gives kMaxFriction. NaN fails both comparisons and
    // also ends at the upper bound, so the kit receives a finite number.
    if (value < 0.0f)
        return 0.0f;
    return value < kMaxFriction ? value : kMaxFriction;
}

float PhysicMaterial::ClampedBounciness(float value)
{
    // An input of 1.7 gives 1, and so does NaN, which fails both comparisons.
    if (value < 0.0f)
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

physx::PxCombineMode::Enum PhysicMaterial::ClampedCombineMode(int32_t value)
{
    if (value < physx::PxCombineMode::eAVERAGE)
        return physx::PxCombineMode::eAVERAGE;
    return value < physx::PxCombineMode::eMAX ? static_cast<physx::PxCombineMode::Enum>(value)
                                              : physx::PxCombineMode::eMAX;
}

void PhysicMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    physx::PxPhysics* physics = GetPhysXContext().m_Physics;
    if (m_KitMaterial == nullptr && physics != nullptr)
    {
        // PhysX takes static friction first, the reverse of the order in which the fields are
        // stored.
        m_KitMaterial = physics->createMaterial(ClampedFriction(m_StaticFriction), ClampedFriction(m_DynamicFriction),
                                                ClampedBounciness(m_Bounciness));
        if (m_KitMaterial == nullptr)
            ErrorStringObject("Could not create Material. Maybe you have too many materials in your scene. Only 65535 "
                              "are allowed.",
                              GetInstanceID());
    }
    // Needed right after creation too, because createMaterial takes no combine modes. If creation
    // failed there is no target and the call does nothing.
    UpdateMaterial();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->GetDefaultMaterialCache() == this)
        ApplyToKitDefault();
}

void PhysicMaterial::UpdateMaterial(physx::PxMaterial* material) const
{
    physx::PxMaterial* target = material != nullptr ? material : m_KitMaterial;
    if (target == nullptr)
        return;
    target->setDynamicFriction(ClampedFriction(m_DynamicFriction));
    target->setStaticFriction(ClampedFriction(m_StaticFriction));
    target->setRestitution(ClampedBounciness(m_Bounciness));
    target->setFrictionCombineMode(ClampedCombineMode(m_FrictionCombine));
    target->setRestitutionCombineMode(ClampedCombineMode(m_BounceCombine));
}

void PhysicMaterial::ApplyToKitDefault() const
{
    physx::PxPhysics* physics = GetPhysXContext().m_Physics;
    physx::PxMaterial* first = nullptr;
    // Asks for one material starting at index 0; the result is the number written, so a kit
    // without materials is left alone.
    if (physics != nullptr && physics->getMaterials(&first, 1, 0) == 1)
        UpdateMaterial(first);
}

void PhysicMaterial::Reset()
{
    Super::Reset();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    PhysicMaterial* defaultMaterial = manager != nullptr ? static_cast<PhysicMaterial*>(manager->GetDefaultMaterial())
                                                         : nullptr;
    // The default material cannot copy from itself, so resetting it falls through to the constants
    // below.
    if (defaultMaterial != nullptr && defaultMaterial != this)
    {
        // A default material named "Stone" yields "Stone (Instance)".
        core::string name(defaultMaterial->GetName());
        name += kInstanceSuffix;
        SetName(name.c_str());
        m_DynamicFriction = defaultMaterial->m_DynamicFriction;
        m_StaticFriction = defaultMaterial->m_StaticFriction;
        m_Bounciness = defaultMaterial->m_Bounciness;
        m_FrictionCombine = defaultMaterial->m_FrictionCombine;
        m_BounceCombine = defaultMaterial->m_BounceCombine;
        return;
    }
    m_DynamicFriction = kDefaultFriction;
    m_StaticFriction = kDefaultFriction;
    m_Bounciness = 0.0f;
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
}

void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterial != nullptr)
        m_KitMaterial->release();
    // Cleared so that the manager's release followed by PreDestroyCleanup does not release the
    // same material twice, and so that a later wake can make a new one.
    m_KitMaterial = nullptr;
}

void PhysicMaterial::PreDestroyCleanup()
{
    ReleaseKitMaterial();
    Super::PreDestroyCleanup();
}
