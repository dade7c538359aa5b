#include "Runtime/Camera/RenderSettingsHooks.h"

#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/ReflectionProbes/ReflectionProbes.h"

namespace RenderSettingsHooksCpp
{
// The probes' manager, while there is one, takes the default reflection.
void SetProbesDefaultReflection(int32_t textureID, float intensity)
{
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->SetDefaultReflection(textureID, intensity);
}
} // namespace RenderSettingsHooksCpp

void RenderSettingsHooks::Install()
{
    RenderSettings::SetDefaultReflectionSink(&RenderSettingsHooksCpp::SetProbesDefaultReflection);
}

void RenderSettingsHooks::Uninstall()
{
    RenderSettings::SetDefaultReflectionSink(nullptr);
}
