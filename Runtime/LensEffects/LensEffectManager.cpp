/*
 * Supplies the parts that the halo and flare managers have in common. A manager registers its
 * transform-replacement systems with the hierarchy dispatch, and each entry marks its Transform as
 * interesting to one of them, so the callback hears when that Transform is replaced. Handles of -1
 * stand for systems not registered yet, and the interest calls skip those. A separate scope object
 * swaps the device matrices for a draw and restores them afterwards.
 */
#include "Runtime/LensEffects/LensEffectManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Shaders/Material.h"

// The format is kept as a pointer and read again by later RegisterSystems calls, so the string
// must outlive the manager.
LensEffectManager::LensEffectManager(const char* systemNameFormat, TransformHierarchyChangeDispatch::Callback onReplaced)
    : m_SystemNameFormat(systemNameFormat), m_OnReplaced(onReplaced)
{
    RegisterSystems();
}

LensEffectManager::~LensEffectManager()
{
    // The dispatch may already be gone, in which case there is nothing left to unregister from.
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        for (TransformHierarchySystemHandle& system : m_Systems)
            if (system >= 0)
                dispatch->UnregisterSystem(system);
    if (Material* material = m_Material.Resolve())
        DestroySingleObject(material);
}

// The dispatch may start after the lens effects; the first entry registers then.
void LensEffectManager::RegisterSystems()
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    if (dispatch == nullptr)
        return;
    // Slots that already hold a handle are skipped, so repeated calls register a system once.
    for (int32_t i = 0; i < kTransformReplacementSystemCount; ++i)
        if (m_Systems[i] < 0)
            m_Systems[i] = dispatch->RegisterSystem(Format(m_SystemNameFormat, i).c_str(),
                                                    TransformHierarchyChangeKind::kHierarchyTransformReplaced, m_OnReplaced);
}

TransformHierarchySystemHandle LensEffectManager::GetTransformSystem(int32_t systemIndex) const
{
    return systemIndex >= 0 && systemIndex < kTransformReplacementSystemCount ? m_Systems[systemIndex] : -1;
}

namespace LensEffectManagerCpp
{
// Does nothing without a dispatch, a registered system or a hierarchy slot, so callers need no
// checks of their own.
void SetInterest(Transform& transform, TransformHierarchySystemHandle system, bool interested)
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    const TransformAccess access = transform.GetTransformAccess();
    if (dispatch != nullptr && system >= 0 && !access.IsNull())
        dispatch->SetSystemInterested(*access.hierarchy, access.index, system, interested);
}
} // namespace LensEffectManagerCpp

void LensEffectManager::SetEntryTransform(Transform*& entryTransform, int32_t systemIndex, Transform* transform)
{
    if (entryTransform == transform)
        return;
    const TransformHierarchySystemHandle system = GetTransformSystem(systemIndex);
    // The old Transform is told first, while the field still points at it; the field is written
    // last.
    if (entryTransform != nullptr)
        LensEffectManagerCpp::SetInterest(*entryTransform, system, false);
    if (transform != nullptr)
        LensEffectManagerCpp::SetInterest(*transform, system, true);
    entryTransform = transform;
}

// The old pointer is overwritten without being dereferenced.
void LensEffectManager::ReplaceEntryTransform(Transform*& entryTransform, int32_t systemIndex, Transform& transform)
{
    LensEffectManagerCpp::SetInterest(transform, GetTransformSystem(systemIndex), true);
    entryTransform = &transform;
}

Material* LensEffectManager::GetMaterial() const
{
    return m_Material.Resolve();
}

Material* LensEffectManager::UpdateMaterial(const BuiltinShaderSettings& shader, int32_t minimumPasses)
{
    UpdateBuiltinShaderMaterial(shader, m_Material, minimumPasses);
    return m_Material.Resolve();
}

Light* LensEffectManager::ReplacedLight(const TransformAccess& access, Transform*& transform)
{
    // The slot is read after the replacement, so it yields the new Transform. A returned light
    // implies a non-null transform, which ForEachReplacedLight relies on when it dereferences it.
    transform = access.hierarchy->slotTransform[access.index];
    GameObject* object = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return object != nullptr ? object->QueryComponent<Light>() : nullptr;
}

// Both matrices are copied in the initializer list, before the body overwrites them on the device.
LensEffectDrawMatrices::LensEffectDrawMatrices(GfxDevice& device, bool stereo)
    : m_Device(device), m_Stereo(stereo), m_SavedView(device.GetViewMatrix()), m_SavedWorld(device.GetWorldMatrix())
{
    Matrix4x4f identity;
    identity.SetIdentity();
    m_Device.SetWorldMatrix(identity);
    if (!m_Stereo)
        m_Device.SetViewMatrix(identity);
}

LensEffectDrawMatrices::~LensEffectDrawMatrices()
{
    // Tests the same flag as the constructor, so a stereo draw leaves the view matrix alone at
    // both ends.
    if (!m_Stereo)
        m_Device.SetViewMatrix(m_SavedView);
    m_Device.SetWorldMatrix(m_SavedWorld);
}
