/*
 * Keeps a light's halo and flare entries in step with the light and draws both kinds for a camera,
 * reached through a table of function pointers. UpdateHalo and UpdateFlare share one shape: decide
 * whether the light wants an entry, drop it if not, otherwise add one on first need and push the
 * current values into it. The light stores the handles, with 0 for no halo and -1 for no flare.
 * The managers are fetched on each call and may be null.
 */
#include "Runtime/LensEffects/LensEffectInstall.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/LensEffects/Flare.h"
#include "Runtime/LensEffects/FlareLayer.h"
#include "Runtime/LensEffects/FlareManager.h"
#include "Runtime/LensEffects/HaloManager.h"
#include "Runtime/LightData/LensEffectHooks.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>

namespace LensEffectInstallCpp
{
// Light flares follow transform-replacement system 1 and are never occluded by layers 1 and 2.
constexpr int32_t kLightFlareSystem = 1;
// A layer mask: (1 << 1) | (1 << 2) is 6.
constexpr uint32_t kLightFlareIgnoreLayers = 6;

// The game object check is what lets both updates call GetGameObject() for the Transform
// afterwards.
bool WantsEntry(const Light& light, bool asked)
{
    return asked && light.GetGameObjectPtr() != nullptr && light.IsActive() && light.GetEnabled();
}

void UpdateHalo(Light& light)
{
    HaloManager* halos = GetHaloManagerPtr();
    const SharedLightData& data = light.GetLightData();
    // A missing manager takes the same path, so the handle is cleared too. A stale one would skip
    // AddHalo once a new manager exists.
    if (!WantsEntry(light, data.m_DrawHalo) || halos == nullptr)
    {
        if (light.GetHaloHandle() != 0 && halos != nullptr)
            halos->RemoveHalo(light.GetHaloHandle(), &light);
        light.SetHaloHandle(0);
        return;
    }
    if (light.GetHaloHandle() == 0)
        light.SetHaloHandle(halos->AddHalo(kLightHaloSystem));
    const RenderSettings* settings = GetRenderSettingsPtr();
    const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.0f;
    // The colour is in gamma space, so it takes the converted strength, while the size takes the
    // linear one: range 6 at strength 0.5 gives size 3.
    const float gammaStrength = LinearToGammaSpace(strength);
    ColorRGBAf color = light.DisplayColorInGamma();
    color = ColorRGBAf(color.r * gammaStrength, color.g * gammaStrength, color.b * gammaStrength,
                       color.a * gammaStrength);
    const LightType type = light.GetType();
    // Area lights are sized by their longer side: 2 by 3 gives 3.
    const float extent = type == LightType::kRectangle || type == LightType::kDisc
                             ? std::max(data.m_AreaSize.x, data.m_AreaSize.y)
                             : data.m_Range;
    halos->UpdateHalo(light.GetHaloHandle(), light.GetGameObject().QueryTransform(), ToColorRGBA32(color),
                      light.LayerBit(), &light, strength * extent);
}

void UpdateFlare(Light& light)
{
    FlareManager* flares = GetFlareManagerPtr();
    Flare* flare = PPtr<Flare>(light.GetFlare().GetInstanceID()).Resolve();
    if (!WantsEntry(light, flare != nullptr) || flares == nullptr)
    {
        if (light.GetFlareHandle() != -1 && flares != nullptr)
            flares->RemoveFlare(light.GetFlareHandle());
        light.SetFlareHandle(-1);
        return;
    }
    if (light.GetFlareHandle() == -1)
        light.SetFlareHandle(flares->AddFlare(kLightFlareSystem));
    const RenderSettings* settings = GetRenderSettingsPtr();
    // Without render settings a flare keeps full strength, whereas a halo falls to strength 0.
    flares->UpdateFlare(light.GetFlareHandle(), flare, light.GetGameObject().QueryTransform(),
                        light.GetType() == LightType::kDirectional, light.DisplayColorInGamma(), light.LayerBit(),
                        kLightFlareIgnoreLayers, settings != nullptr ? settings->GetFlareStrength() : 1.0f,
                        settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f);
}

void RemoveLight(Light& light)
{
    if (light.GetHaloHandle() != 0)
        if (HaloManager* halos = GetHaloManagerPtr())
            halos->RemoveHalo(light.GetHaloHandle(), &light);
    light.SetHaloHandle(0);
    if (light.GetFlareHandle() != -1)
        if (FlareManager* flares = GetFlareManagerPtr())
            flares->RemoveFlare(light.GetFlareHandle());
    light.SetFlareHandle(-1);
}

void RenderHalos(CullResults& cullResults, const Matrix4x4f& worldToCamera)
{
    HaloManager* halos = GetHaloManagerPtr();
    if (halos != nullptr && halos->HasHalos(&cullResults))
        halos->RenderHalos(&cullResults, GetShaderPassContextOrFallback(), worldToCamera);
}

void RenderFlares(Camera& camera)
{
    if (HasEnabledFlareLayer(camera))
        if (FlareManager* flares = GetFlareManagerPtr())
            flares->RenderFlares(camera.GetWorldToCameraMatrix());
}

// The initializers are positional, and the first three functions share a signature, so swapping
// them would still compile.
const LensEffectHooks kHooks = {&UpdateHalo, &UpdateFlare, &RemoveLight, &RenderHalos, &RenderFlares};
} // namespace LensEffectInstallCpp

// The hooks go in last, so a call through them finds both managers made.
void InstallLensEffects()
{
    InitializeHaloManager();
    InitializeFlareManager();
    SetLensEffectHooks(&LensEffectInstallCpp::kHooks);
}

// Unhooking first keeps lights from reaching a manager during its clean-up.
void UninstallLensEffects()
{
    SetLensEffectHooks(nullptr);
    CleanupFlareManager();
    CleanupHaloManager();
}
