#include "Runtime/Camera/LightHooks.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightCameraAnimationBindings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace LightHooksCpp
{
// Every loaded light, enabled or not, takes the new intensity rule.
void RefreshEveryLight(bool linearIntensity)
{
    dynamic_array<Object*> lights(kMemTempAlloc);
    FindObjectsOfType(Light::GetTypeStatic(), lights);
    for (Object* object : lights)
        static_cast<Light*>(object)->GetFinalColor(linearIntensity);
}

bool SettingsUseLinearIntensity()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->GetLightsUseLinearIntensity();
}
} // namespace LightHooksCpp

void LightHooks::Install()
{
    Light::SetLinearIntensitySource(&LightHooksCpp::SettingsUseLinearIntensity);
    GraphicsSettings::SetLightsRefresh(&LightHooksCpp::RefreshEveryLight);
    LightCulling::InstallCullingHook();
    ShadowCulling::InstallCullingHook();
    LightCameraAnimationBindings::CreateLight();
}

void LightHooks::Uninstall()
{
    LightCameraAnimationBindings::DestroyLight();
    ShadowCulling::UninstallCullingHook();
    LightCulling::UninstallCullingHook();
    GraphicsSettings::SetLightsRefresh(nullptr);
    Light::SetLinearIntensitySource(nullptr);
}
