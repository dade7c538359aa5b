/*
 * Ties a camera's flare fades to the time its flare layer is enabled: adding the layer registers
 * the Camera on the same game object with the flare manager, and removal drops that camera through
 * the remembered pointer. Class start-up and shutdown install and uninstall the lens effects.
 */
#include "Runtime/LensEffects/FlareLayer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/LensEffects/FlareManager.h"
#include "Runtime/LensEffects/LensEffectInstall.h"

QUARN_IMPLEMENT_OBJECT(FlareLayer, 124, "", TypeFlags::None)

FlareLayer::FlareLayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

FlareLayer::~FlareLayer() = default;

void FlareLayer::InitializeClass()
{
    InstallLensEffects();
}

void FlareLayer::CleanupClass()
{
    UninstallLensEffects();
}

void FlareLayer::AddToManager()
{
    FlareManager* manager = GetFlareManagerPtr();
    Camera* camera = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Camera>() : nullptr;
    // When either is missing nothing is remembered, so the later removal has no camera to take
    // out.
    if (manager == nullptr || camera == nullptr)
        return;
    manager->AddCamera(*camera);
    m_Camera = camera;
}

void FlareLayer::RemoveFromManager()
{
    if (FlareManager* manager = GetFlareManagerPtr(); manager != nullptr && m_Camera != nullptr)
        manager->RemoveCamera(*m_Camera);
    m_Camera = nullptr;
}

bool HasEnabledFlareLayer(const Camera& camera)
{
    GameObject* object = camera.GetGameObjectPtr();
    const FlareLayer* layer = object != nullptr ? object->QueryComponent<FlareLayer>() : nullptr;
    return layer != nullptr && layer->GetEnabled() && layer->IsActive();
}
