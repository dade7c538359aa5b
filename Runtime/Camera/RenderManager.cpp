#include "Runtime/Camera/RenderManager.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"

#include <algorithm>

namespace RenderManagerCpp
{
RenderManager* s_Instance = nullptr;

Camera* Resolve(int32_t instanceID)
{
    return DynamicObjectCast<Camera>(InstanceIDToObject(instanceID));
}

void EraseAll(dynamic_array<int32_t>& list, int32_t instanceID)
{
    list.erase(std::remove(list.begin(), list.end(), instanceID), list.end());
}
} // namespace RenderManagerCpp

RenderManager::RenderManager()
    : m_OnScreen(kMemRenderer), m_OffScreen(kMemRenderer), m_PendingAdditions(kMemRenderer),
      m_PendingRemovals(kMemRenderer)
{
}

void RenderManager::AddCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    if (m_InsideCameraLoop)
    {
        RenderManagerCpp::EraseAll(m_PendingRemovals, id);
        m_PendingAdditions.push_back(id);
        return;
    }
    AddNow(camera);
}

void RenderManager::AddNow(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    RenderManagerCpp::EraseAll(m_OnScreen, id);
    RenderManagerCpp::EraseAll(m_OffScreen, id);
    RenderManagerCpp::EraseAll(m_PendingAdditions, id);
    RenderManagerCpp::EraseAll(m_PendingRemovals, id);
    // Render textures do not exist, so a target texture never resolves: every camera is on-screen.
    dynamic_array<int32_t>& list = m_OnScreen;
    // After every camera of the same depth: ties keep the order of addition.
    size_t at = list.size();
    for (size_t i = 0; i < list.size(); ++i)
    {
        Camera* listed = RenderManagerCpp::Resolve(list[i]);
        if (listed != nullptr && listed->GetDepth() > camera.GetDepth())
        {
            at = i;
            break;
        }
    }
    list.insert(list.begin() + at, id);
}

void RenderManager::RemoveCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    RenderManagerCpp::EraseAll(m_PendingAdditions, id);
    RenderManagerCpp::EraseAll(m_PendingRemovals, id);
    if (m_InsideCameraLoop)
    {
        m_PendingRemovals.push_back(id);
        return;
    }
    RemoveNow(id);
}

void RenderManager::RemoveNow(int32_t instanceID)
{
    RenderManagerCpp::EraseAll(m_OnScreen, instanceID);
    RenderManagerCpp::EraseAll(m_OffScreen, instanceID);
    if (m_CurrentCamera == instanceID && !m_InsideCameraLoop)
        m_CurrentCamera = m_OnScreen.empty() ? 0 : m_OnScreen[0];
}

Camera* RenderManager::GetCurrentCamera() const
{
    return m_CurrentCamera != 0 ? RenderManagerCpp::Resolve(m_CurrentCamera) : nullptr;
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

size_t RenderManager::GetAllCameras(dynamic_array<Camera*>& out) const
{
    out.clear();
    for (int32_t id : m_OnScreen)
        out.push_back(RenderManagerCpp::Resolve(id));
    for (int32_t id : m_OffScreen)
        out.push_back(RenderManagerCpp::Resolve(id));
    return out.size();
}

void RenderManager::ResetAspectOfOnScreenCameras()
{
    for (int32_t id : m_OnScreen)
        if (Camera* camera = RenderManagerCpp::Resolve(id); camera != nullptr && camera->IsAspectImplicit())
            camera->ResetAspect();
}

void RenderManager::EndCameraLoop()
{
    m_InsideCameraLoop = false;
    dynamic_array<int32_t> removals(kMemTempAlloc);
    removals.swap(m_PendingRemovals);
    for (int32_t id : removals)
        RemoveNow(id);
    dynamic_array<int32_t> additions(kMemTempAlloc);
    additions.swap(m_PendingAdditions);
    for (int32_t id : additions)
        if (Camera* camera = RenderManagerCpp::Resolve(id))
            AddNow(*camera);
}

RenderManager* GetRenderManagerPtr()
{
    return RenderManagerCpp::s_Instance;
}

void CreateRenderManager()
{
    if (RenderManagerCpp::s_Instance == nullptr)
        RenderManagerCpp::s_Instance = QUARN_NEW(RenderManager, kMemRenderer);
}

void DestroyRenderManager()
{
    QUARN_DELETE(RenderManagerCpp::s_Instance, kMemRenderer);
    RenderManagerCpp::s_Instance = nullptr;
}

void ResetAspectOfOnScreenCameras()
{
    if (RenderManager* manager = RenderManagerCpp::s_Instance)
        manager->ResetAspectOfOnScreenCameras();
}
