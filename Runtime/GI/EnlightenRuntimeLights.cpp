// The runtime manager's lights and environment: the scene's realtime GI lights kept equal in the kit
// with as few commands as possible, each changed light one removal and one addition; the scene's
// environment cube sent whenever its hash changes.
#include "Runtime/GI/EnlightenRuntimeManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GI/GIChangeHashes.h"
#include "Runtime/GI/GIEnvironment.h"
#include "Runtime/GI/SceneLights.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/LightData/RenderSettings.h"

#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* kSceneLightsPrefix = "EnlightenRuntime";

void CopyVector(const float (&from)[3], float (&to)[3])
{
    std::copy(from, from + 3, to);
}

// Shared by point lights and the point part of spotlights. The falloff samples are copied into the
// result, so the table only has to live through the call.
Enlighten::PointLight PointLightOf(const KitLight& light, const QuarnInputLightFalloffTable& table)
{
    Enlighten::PointLight point;
    CopyVector(light.position, point.m_Position);
    std::copy(light.colour, light.colour + 3, point.m_Colour);
    point.m_Range = light.range;
    std::copy(table.GetValues(), table.GetValues() + Enlighten::kFalloffTableSize, point.m_Falloff);
    return point;
}
} // namespace

bool AreRealtimeLightmapsEnabled()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps;
}

SceneLights& EnlightenRuntimeManager::GetSceneLightSource()
{
    if (m_SceneLightSource == nullptr)
    {
        m_SceneLightSource = std::make_unique<SceneLights>(kSceneLightsPrefix, true);
        if (LightManager* lights = GetLightManagerPtr())
            lights->AddListener(*m_SceneLightSource);
    }
    return *m_SceneLightSource;
}

void EnlightenRuntimeManager::ReleaseSceneLightSource()
{
    if (m_SceneLightSource == nullptr)
        return;
    // The light manager was handed a reference to the source, so the source leaves its listeners
    // before it is destroyed.
    if (LightManager* lights = GetLightManagerPtr())
        lights->RemoveListener(*m_SceneLightSource);
    m_SceneLightSource.reset();
}

// Turns one wanted light into a kit command; false means its kind is not sent and the caller must
// not record it as being in the kit. Uses m_UpdateManager unchecked, so UpdateLights makes sure of
// it first.
bool EnlightenRuntimeManager::IssueLight(const GILightItem& item)
{
    const KitLight& light = item.light;
    const Geo::GeoGuid key = ToGuid(item.key);
    switch (light.kind)
    {
    case KitLightKind::Directional:
    {
        Enlighten::DirectionalLight directional;
        CopyVector(light.direction, directional.m_Direction);
        std::copy(light.colour, light.colour + 3, directional.m_Colour);
        m_UpdateManager->EnqueueCommand(
            Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>(key, directional));
        return true;
    }
    case KitLightKind::Point:
        m_UpdateManager->EnqueueCommand(Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>(
            key, PointLightOf(light, *m_FalloffTables.GetFalloffTable(light.falloffModel, light.range))));
        return true;
    case KitLightKind::Spot:
    {
        Enlighten::Spotlight spot;
        spot.m_Point = PointLightOf(light, *m_FalloffTables.GetFalloffTable(light.falloffModel, light.range));
        CopyVector(light.direction, spot.m_Direction);
        // The kit takes the cosine of the half angle, while spotAngle is the full cone in radians:
        // 60 degrees is 1.047, halved 0.524, giving 0.866.
        spot.m_CosOuter = std::cos(light.spotAngle * 0.5f);
        m_UpdateManager->EnqueueCommand(Enlighten::UpdateLightCommandGeneric<Enlighten::Spotlight>(key, spot));
        return true;
    }
    default:
        return false;
    }
}

void EnlightenRuntimeManager::UpdateLights()
{
    // GetUpdateManager creates the manager when there is none, so this test also guarantees
    // m_UpdateManager for the removals below and for IssueLight.
    if (GetUpdateManager() == nullptr)
        return;
    SceneLights& source = GetSceneLightSource();
    source.UpdateChangedLights();
    Hash128 setHash;
    const dynamic_array<LightDataGI>& records = source.GetLights(setHash, AreRealtimeLightmapsEnabled());
    SortedHashArray<GILightItem> wanted(kMemTempAlloc);
    for (const LightDataGI& record : records)
    {
        GILightItem item;
        if (ConvertSceneLightRecord(record, item))
            wanted.Add(item);
    }
    // Additional lights share the wanted set with the scene's, so one that SetAdditionalLights has
    // dropped is removed from the kit by the same comparison.
    for (const GILightItem& item : m_AdditionalLights)
        wanted.Add(item);
    dynamic_array<GILightItem> added(kMemTempAlloc);
    dynamic_array<GILightItem> removed(kMemTempAlloc);
    // m_SceneLights mirrors what the kit holds. With A and B in it and B and C wanted, A is
    // removed, C is added and B costs no command.
    if (m_SceneLights.Diff(wanted, added, removed) != 0)
    {
        dynamic_array<Hash128> removedKeys(kMemTempAlloc);
        for (const GILightItem& item : removed)
        {
            m_UpdateManager->RemoveLight(ToGuid(item.key));
            removedKeys.push_back(item.key);
        }
        m_SceneLights.RemoveMany(removedKeys.data(), removedKeys.size());
        // Only lights that were sent enter the mirror. One of an unsent kind turns up in added
        // again on the next pass, but the kit is never told to remove a light it did not get.
        for (const GILightItem& item : added)
            if (IssueLight(item))
                m_SceneLights.Add(item);
    }
    m_FalloffTables.Prune(wanted.begin(), wanted.size());
}

namespace
{
// The scene's environment hash while realtime environment lighting is on, else zero.
Hash128 SceneEnvironmentHash()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr || !AreRealtimeLightmapsEnabled())
        return Hash128();
    const GISettings& gi = settings->GetGISettings();
    // False only when the mode is not Realtime and baked lightmaps are on; with baked lightmaps
    // off, the environment counts as realtime whatever the mode.
    const bool realtimeEnvironment =
        gi.m_EnvironmentLightingMode == static_cast<uint32_t>(EnvironmentLightingMode::Realtime) ||
        !gi.m_EnableBakedLightmaps;
    return realtimeEnvironment ? GetEnvironmentHash() : Hash128();
}
} // namespace

void EnlightenRuntimeManager::UpdateEnvironmentFromScene()
{
    const Hash128 hash = SceneEnvironmentHash();
    if (hash == m_EnvironmentHash || GetUpdateManager() == nullptr)
        return;
    const RenderSettings* render = GetRenderSettingsPtr();
    bool sent = false;
    // A zero hash, missing render settings or a failed ProcessSkybox all leave sent false, and the
    // kit's environment is then cleared rather than left at its former values.
    if (hash != Hash128() && render != nullptr)
    {
        // Sized before ProcessSkybox writes through the raw pointer: 24 floats times the squared
        // resolution, so 1536 at the default resolution of 8.
        m_EnvironmentBuffer.resize_uninitialized(GetEnvironmentFloatCount(m_EnvironmentResolution));
        if (ProcessSkybox(*render, m_EnvironmentResolution, m_EnvironmentBuffer.data()))
        {
            m_UpdateManager->SetEnvironmentLightValues(GetEnvironmentGuid(), m_EnvironmentResolution,
                                                       m_EnvironmentBuffer.data());
            sent = true;
        }
    }
    if (!sent)
        m_UpdateManager->ClearEnvironment(GetEnvironmentGuid());
    m_UpdateManager->MarkForUpdate();
    // Stored after a clear as well, so a sky that could not be processed is not tried again on
    // each step, only once the hash changes or is reset.
    m_EnvironmentHash = hash;
}

bool EnlightenRuntimeManager::SetEnvironmentData(const float* values, size_t count)
{
    if (count == 0)
    {
        m_EnvironmentHash = Hash128();
        return true;
    }
    // The cube must match the current resolution exactly, 1536 floats at resolution 8; a wrong
    // size is refused before the buffer or the kit is touched.
    if (count != GetEnvironmentFloatCount(m_EnvironmentResolution) || GetUpdateManager() == nullptr)
        return false;
    m_EnvironmentBuffer.assign(values, values + count);
    m_UpdateManager->SetEnvironmentLightValues(GetEnvironmentGuid(), m_EnvironmentResolution,
                                               m_EnvironmentBuffer.data());
    m_UpdateManager->MarkForUpdate();
    // The scene's cube replaces the caller's only once the scene's environment changes.
    m_EnvironmentHash = SceneEnvironmentHash();
    return true;
}

namespace
{
// The kit light of an additional light: the point light's direction is fixed, only spot lights have
// cone angles, and area lights take their area's width as their range.
KitLight KitLightOf(Light& light)
{
    KitLight kit;
    const LightType type = light.GetType();
    kit.kind = type == LightType::kSpot          ? KitLightKind::Spot
               : type == LightType::kDirectional ? KitLightKind::Directional
               : type == LightType::kPoint       ? KitLightKind::Point
                                                 : KitLightKind::Unsent;
    // Without a game object or transform, position and direction keep the values KitLight starts
    // with.
    if (Transform* transform = light.GetGameObjectPtr() != nullptr ? light.GetGameObject().QueryTransform() : nullptr)
    {
        const Vector3f position = transform->GetPosition();
        const Vector3f forward = RotateVectorByQuaternion(transform->GetRotation(), Vector3f(0.0f, 0.0f, 1.0f));
        kit.position[0] = position.x;
        kit.position[1] = position.y;
        kit.position[2] = position.z;
        if (type != LightType::kPoint)
        {
            kit.direction[0] = forward.x;
            kit.direction[1] = forward.y;
            kit.direction[2] = forward.z;
        }
    }
    const ColorRGBAf colour = light.GetColor();
    const float intensity = light.GetIntensity();
    const float bounce = light.GetBounceIntensity();
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    // With linear intensity a channel is gamma-decoded first and then scaled; otherwise, or
    // without graphics settings, the product is decoded. Channel 0.5 at intensity 2 and bounce 1
    // gives about 0.214 * 2 = 0.428 the first way and 1.0 the second.
    const float channels[3] = {colour.r, colour.g, colour.b};
    for (int32_t c = 0; c < 3; ++c)
        kit.colour[c] = graphics != nullptr && graphics->GetLightsUseLinearIntensity()
                            ? GammaToLinearSpace(channels[c]) * intensity * bounce
                            : GammaToLinearSpace(intensity * channels[c] * bounce);
    kit.colour[3] = intensity * colour.a * bounce;
    const bool area = type == LightType::kRectangle || type == LightType::kDisc;
    kit.range = area ? light.GetAreaSize().x : light.GetRange();
    if (type == LightType::kSpot)
    {
        kit.spotAngle = Deg2Rad(light.GetSpotAngle());
        kit.innerSpotAngle = Deg2Rad(light.GetInnerSpotAngle());
    }
    kit.extra = 0;
    kit.falloffModel = 3;
    return kit;
}
} // namespace

// Replaces the whole list, so a count of zero empties it. Light values are copied now and reach
// the kit at the next UpdateLights; later edits to a Light are not seen until this is called
// again.
void EnlightenRuntimeManager::SetAdditionalLights(Light* const* lights, size_t count)
{
    m_AdditionalLights.Clear();
    const GIHashContext context = GIHashContext::FromScene();
    for (size_t i = 0; i < count; ++i)
    {
        if (lights[i] == nullptr || lights[i]->GetBounceIntensity() == 0.0f)
            continue;
        Light& light = *lights[i];
        Hash128 key = GetLightHash(light, context);
        const LightmapBakeMode& bake = light.GetBakingOutput().lightmapBakeMode;
        const int32_t bakeValues[2] = {bake.lightmapBakeType, bake.mixedLightingMode};
        // Seeds the hash with the key so far and writes the result back into it, so two lights
        // alike except for their bake mode get different keys.
        ComputeSpookyHash128(bakeValues, sizeof(bakeValues), key.halves[0], key.halves[1]);
        // A light listed twice, or two lights with equal keys, is kept once.
        if (m_AdditionalLights.Find(key) != m_AdditionalLights.end())
            continue;
        m_AdditionalLights.Add(GILightItem{key, KitLightOf(light)});
    }
}
