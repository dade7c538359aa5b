/*
 * Keeps the list of lights and passes each join, leave and change on to the registered listeners.
 * When a light joins, its transform is marked so that the change dispatch sets a bit for the
 * manager's system once it moves. The two Ensure functions look for pending bits, and
 * UpdateChangedTransforms drains them and has each moved light recompute its matrices and derived
 * data. Code that reads a light's placement therefore has to call one of the Ensure functions
 * first.
 */
#include "Runtime/LightData/LightManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/LightData/Light.h"

#include <algorithm>

namespace LightManagerCpp
{
LightManager* s_Manager = nullptr;
// Position, rotation and scale changes (scale, because a moved parent may rotate the light).
constexpr uint32_t kTRSKinds = TransformChangeKind::kPositionChanged | TransformChangeKind::kRotationChanged |
                               TransformChangeKind::kScaleChanged;

// Null when the light has no game object or the object yields no transform; callers take that as
// nothing to follow.
Transform* TransformOf(Light& light)
{
    return light.GetGameObjectPtr() != nullptr ? light.GetGameObject().QueryTransform() : nullptr;
}
} // namespace LightManagerCpp

LightManager* GetLightManagerPtr()
{
    return LightManagerCpp::s_Manager;
}

void CreateLightManager()
{
    if (LightManagerCpp::s_Manager == nullptr)
        LightManagerCpp::s_Manager = QUARN_NEW(LightManager, kMemRenderer);
}

void DestroyLightManager()
{
    QUARN_DELETE(LightManagerCpp::s_Manager, kMemRenderer);
    // CreateLightManager builds only while the pointer is null, so clearing it lets a manager be
    // made again later.
    LightManagerCpp::s_Manager = nullptr;
}

LightManager::LightManager() : m_Listeners(kMemDynamicArray)
{
    RegisterTransformSystem();
}

// The light class may start before the change dispatch exists; the first listed light registers then.
void LightManager::RegisterTransformSystem()
{
    // A handle of 0 or more means the system is already registered, so AddLight can call this for
    // each light without taking a second handle.
    if (m_TransformSystem >= 0)
        return;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        m_TransformSystem = dispatch->RegisterSystem("LightManager::kSystemTRS", LightManagerCpp::kTRSKinds);
}

LightManager::~LightManager()
{
    m_Lights.Clear();
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->UnregisterSystem(m_TransformSystem);
}

void LightManager::SetTransformInterest(Light& light, bool interested)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    Transform* transform = LightManagerCpp::TransformOf(light);
    // Without a dispatch, a transform or a registered system there is nothing to mark, and the
    // request is dropped.
    if (dispatch == nullptr || transform == nullptr || m_TransformSystem < 0)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    dispatch->SetSystemInterested(*access.hierarchy, access.index, m_TransformSystem, interested);
}

void LightManager::AddLight(Light& light)
{
    // Linked before the listeners are told, so one that walks GetLights from OnLightAdded finds
    // the light. Registration has to come before the interest is set, because SetTransformInterest
    // returns early on a negative handle.
    m_Lights.PushBack(light.GetManagerNode());
    RegisterTransformSystem();
    SetTransformInterest(light, true);
    for (LightListener* listener : m_Listeners)
        listener->OnLightAdded(light);
}

void LightManager::RemoveLight(Light& light)
{
    // Unlinked first, so a listener that counts the lights in OnLightRemoved no longer counts this
    // one.
    light.GetManagerNode().RemoveFromList();
    SetTransformInterest(light, false);
    for (LightListener* listener : m_Listeners)
        listener->OnLightRemoved(light);
}

void LightManager::DirtyLight(Light& light)
{
    for (LightListener* listener : m_Listeners)
        listener->OnLightChanged(light);
}

void LightManager::AddListener(LightListener& listener)
{
    // A listener already registered is ignored and does not get the listed lights a second time.
    if (std::find(m_Listeners.begin(), m_Listeners.end(), &listener) != m_Listeners.end())
        return;
    m_Listeners.push_back(&listener);
    for (ListNode<Light>* node = m_Lights.Front(); node != nullptr; node = m_Lights.Next(*node))
        listener.OnLightAdded(*node->GetData());
}

void LightManager::RemoveListener(LightListener& listener)
{
    auto at = std::find(m_Listeners.begin(), m_Listeners.end(), &listener);
    if (at == m_Listeners.end())
        return;
    // The iterator found above is held across these callbacks, so they must not add or remove
    // listeners.
    for (ListNode<Light>* node = m_Lights.Front(); node != nullptr; node = m_Lights.Next(*node))
        listener.OnLightRemoved(*node->GetData());
    m_Listeners.erase(at);
}

size_t LightManager::CountLights() const
{
    return m_Lights.Count();
}

void LightManager::EnsureLightUpToDate(Light& light)
{
    // Only a listed light with a system can take the early return; otherwise its bit proves
    // nothing and the full update runs.
    if (light.IsInManager() && m_TransformSystem >= 0)
    {
        Transform* transform = LightManagerCpp::TransformOf(light);
        if (transform == nullptr)
            return;
        const TransformAccess access = transform->GetTransformAccess();
        // Each system owns one bit of the slot's 64-bit word: handle 5 tests mask 32. A clear bit
        // means this light has not moved since the last drain.
        if ((access.hierarchy->changedBits[access.index] & (uint64_t{1} << m_TransformSystem)) == 0)
            return;
    }
    UpdateChangedTransforms();
}

void LightManager::EnsureAllLightsUpToDate()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch != nullptr && m_TransformSystem >= 0 && dispatch->HasPendingChanges(uint64_t{1} << m_TransformSystem))
        UpdateChangedTransforms();
}

void LightManager::UpdateChangedTransforms()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || m_TransformSystem < 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    // Fetching also clears the marks, so whatever is returned must be handled in this pass; a
    // skipped light would stay stale until it moves again.
    dispatch->GetAndClearChangedTransforms(m_TransformSystem, changed);
    for (const TransformAccess& access : changed)
    {
        Transform* transform = access.hierarchy->slotTransform[access.index];
        if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
            continue;
        if (Light* light = transform->GetGameObject().QueryComponent<Light>())
        {
            // Matrices first, so that what Precalc derives comes from the new placement.
            light->UpdateMatrices();
            light->Precalc();
        }
    }
}
