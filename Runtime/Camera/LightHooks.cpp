/*
 * Connects lights to the camera layer through function pointers, so that the light class needs no
 * knowledge of cameras. Install sets them, and from then on the settings call back to refresh the
 * lights and each cull reaches CullLights, which repacks the cull results as a view for the light
 * culling. Uninstall undoes the steps in reverse order.
 */
#include "Runtime/Camera/LightHooks.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightAnimationBinding.h"
#include "Runtime/LightData/LightCulling.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace LightHooksCpp
{
// Every loaded light, enabled or not, takes the new intensity rule.
void RefreshEveryLight(bool linearIntensity)
{
    dynamic_array<Object*> lights(kMemTempAlloc);
    FindObjectsOfType(Light::GetTypeStatic(), lights);
    // No result is used: the call is made for its effect on the light.
    for (Object* object : lights)
        static_cast<Light*>(object)->GetFinalColor(linearIntensity);
}

bool SettingsUseLinearIntensity()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->GetLightsUseLinearIntensity();
}
} // namespace LightHooksCpp

void LightHooks::CullLights(CullResults& results)
{
    // Planes are handed over as a bare pointer and count, so a differing limit or far-plane index
    // would go unnoticed at run time.
    static_assert(LightCulling::kMaxViewPlanes == kMaxCullingPlanes && LightCulling::kFarViewPlane == kCameraFarPlane,
                  "the light culling reads the scene culling's planes");
    const SceneCullingParameters& parameters = results.parameters;
    LightCulling::CullView view;
    view.planes = parameters.cullingPlanes;
    view.planeCount = parameters.cullingPlaneCount;
    view.cullingMask = parameters.cullingMask;
    view.sceneCullingMask = parameters.sceneCullingMask;
    view.worldToClip = parameters.worldToClipMatrix;
    view.position = parameters.position;
    // The view points into the results, which therefore have to outlive the work behind the fence.
    view.records = &results.activeLights;
    view.recordsFence = &results.activeLightsFence;
    LightCulling::CullLights(view);
}

void LightHooks::Install()
{
    Light::SetLinearIntensitySource(&LightHooksCpp::SettingsUseLinearIntensity);
    GraphicsSettings::SetLightsRefresh(&LightHooksCpp::RefreshEveryLight);
    GetCullingHooks().cullLights = &LightHooks::CullLights;
    ShadowCulling::InstallCullingHook();
    LightAnimationBinding::Create();
}

void LightHooks::Uninstall()
{
    LightAnimationBinding::Destroy();
    ShadowCulling::UninstallCullingHook();
    // A hook that someone else has put in place since Install is left alone.
    if (GetCullingHooks().cullLights == &LightHooks::CullLights)
        GetCullingHooks().cullLights = nullptr;
    GraphicsSettings::SetLightsRefresh(nullptr);
    Light::SetLinearIntensitySource(nullptr);
}
