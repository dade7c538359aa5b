/*
 * Owns the light records that reach a camera and holds the rules by which a light is classed,
 * culled and ranked. The list stores raw pointers, so each record stands for one reference: Append
 * takes it, AppendHeld inherits it, and Clear gives it back, on destruction too. The rules build
 * on one another: GetBakeClass feeds IsLightCullable, LuminanceIntensity feeds MainLightWeight,
 * and FindBrightestDirectionalLight draws on both to pick a light from the manager's list.
 */
#include "Runtime/LightData/ActiveLights.h"

#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightManager.h"

namespace ActiveLightsCpp
{
constexpr float kMinimumIntensity = 0.001f;
constexpr float kMinimumPointRange = 1e-8f;
constexpr float kMinimumSpotRange = 0.001f;
constexpr float kMinimumSpotAngle = 0.001f;
constexpr float kShadowLightWeight = 16.0f;
} // namespace ActiveLightsCpp

ActiveLights::ActiveLights() : lights(kMemTempJobAlloc) {}

ActiveLights::ActiveLights(MemLabelId label) : lights(label) {}

ActiveLights::~ActiveLights()
{
    Clear();
}

void ActiveLights::Clear()
{
    // References go back before the list is emptied, as the release needs the pointers held in the
    // records.
    for (const ActiveLight& record : lights)
        record.light->Release();
    lights.clear();
    hasMainLight = false;
    directionalCount = 0;
    for (int kind = 0; kind < kActiveLightKindCount; ++kind)
        onScreenCounts[kind] = offScreenCounts[kind] = 0;
    directionalCastsShadows = directionalUsesShadowmask = onScreenUsesShadowmask = false;
}

void ActiveLights::Append(const ActiveLight& light)
{
    light.light->AddRef();
    lights.push_back(light);
}

void ActiveLights::AppendHeld(const ActiveLight& light)
{
    // No AddRef here: the caller's reference passes to the list, so the caller must not release it
    // afterwards.
    lights.push_back(light);
}

void ActiveLights::CopyFrom(const ActiveLights& other)
{
    Clear();
    lights.reserve(other.lights.size());
    for (const ActiveLight& light : other.lights)
        Append(light);
    // Append touches only the list, so the flags and counts have to be copied on their own.
    hasMainLight = other.hasMainLight;
    directionalCount = other.directionalCount;
    for (int kind = 0; kind < kActiveLightKindCount; ++kind)
    {
        onScreenCounts[kind] = other.onScreenCounts[kind];
        offScreenCounts[kind] = other.offScreenCounts[kind];
    }
    directionalCastsShadows = other.directionalCastsShadows;
    directionalUsesShadowmask = other.directionalUsesShadowmask;
    onScreenUsesShadowmask = other.onScreenUsesShadowmask;
}

LightBakeClass LightCulling::GetBakeClass(const SharedLightData& light)
{
    if (light.GetType() == LightType::kDisc)
        return LightBakeClass::kBakedOnly;
    const LightmapBakeMode& mode = light.m_BakingOutput.lightmapBakeMode;
    // The stored bake type counts only once the light is baked: a mixed subtractive light with
    // isBaked false ends as kRealtime, as do baked mixed lights of the other modes.
    int32_t bakeType = light.m_BakingOutput.isBaked ? mode.lightmapBakeType : LightBakeType::kRealtime;
    // Area lights are baked only: this build renders no realtime area lights.
    if (light.GetType() == LightType::kRectangle)
        bakeType = LightBakeType::kBaked;
    if (bakeType == LightBakeType::kBaked)
        return LightBakeClass::kBakedOnly;
    if (bakeType == LightBakeType::kMixed && mode.mixedLightingMode == MixedLightingMode::kSubtractive)
        return LightBakeClass::kSubtractive;
    return LightBakeClass::kRealtime;
}

bool LightCulling::IsLightCullable(const SharedLightData& light, uint32_t mask)
{
    // The negated >= also turns away a NaN intensity, which a plain < test would let through.
    if (GetBakeClass(light) == LightBakeClass::kBakedOnly || (light.m_CullingMask & mask) == 0 ||
        !(light.m_Intensity >= ActiveLightsCpp::kMinimumIntensity))
        return false;
    switch (light.GetType())
    {
        case LightType::kPoint:
            return light.m_Range >= ActiveLightsCpp::kMinimumPointRange;
        case LightType::kSpot:
            return light.m_Range >= ActiveLightsCpp::kMinimumSpotRange &&
                   light.m_SpotAngle >= ActiveLightsCpp::kMinimumSpotAngle;
        default:
            return true;
    }
}

float LightCulling::LuminanceIntensity(const SharedLightData& light)
{
    const ColorRGBAf& c = light.m_Color;
    // The weights add up to 1, so a white light keeps its intensity: 2 stays 2, while pure green
    // at 2 gives 1.18.
    return light.m_Intensity * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
}

float LightCulling::MainLightWeight(const SharedLightData& light)
{
    const float weight = LuminanceIntensity(light);
    // A shadowed white light of intensity 1 weighs 16 and so beats an unshadowed one of 10.
    return light.m_Shadows.m_Type != kLightShadowsNone ? weight * ActiveLightsCpp::kShadowLightWeight : weight;
}

Light* LightCulling::FindBrightestDirectionalLight(bool onlyCullable, uint64_t sceneMask)
{
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr || (kLightSceneCullingMask & sceneMask) == 0)
        return nullptr;
    Light* brightest = nullptr;
    float best = 0.0f;
    const List<Light>& lights = manager->GetLights();
    for (ListNode<Light>* node = lights.Front(); node != nullptr; node = lights.Next(*node))
    {
        Light& light = *node->GetData();
        if (onlyCullable)
        {
            manager->EnsureLightUpToDate(light);
            if (!IsLightCullable(light.GetLightData(), 0xFFFFFFFFu))
                continue;
        }
        // Read after the refresh above, since a light can swap its record for a copy when it is
        // written to.
        const SharedLightData& data = light.GetLightData();
        if (data.GetType() != LightType::kDirectional ||
            data.m_RenderMode == static_cast<int32_t>(LightRenderMode::kNotImportant))
            continue;
        const float weight = MainLightWeight(data);
        // The null test lets a light of weight 0 be chosen while nothing has been found yet.
        if (brightest == nullptr || weight > best)
        {
            brightest = &light;
            best = weight;
        }
    }
    return brightest;
}
