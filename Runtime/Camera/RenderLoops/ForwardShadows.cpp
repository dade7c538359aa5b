/*
 * Carries the shadows of one forward run from receiver boxes to bound shader state, with one
 * record per shadowed light held in a ForwardShadowState. Receivers first widen a light's box;
 * preparation then looks up a cached map or readies shadow data fitted to that box; rendering
 * turns the data into textures and may store them in the camera's cache. Applying a record binds
 * its texture, matrix and keywords for a draw, and releasing hands back what the records still
 * own. The steps have to run in that order, since each one reads what the previous one left in the
 * record. Rendering also fills the state's fade values, which binding needs.
 */
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecute.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/LightCulling.h"
#include "Runtime/LightData/LightKeywords.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shadows/PersistentShadowMaps.h"
#include "Runtime/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Shadows/ShadowCullData.h"
#include "Runtime/Shadows/ShadowMapSetup.h"

#include <algorithm>
#include <limits>

namespace
{
// The comparisons sit inside the negation so that a NaN corner counts as empty too. A flat box,
// with min equal to max on an axis, is not empty.
bool IsEmptyBounds(const MinMaxAABB& box)
{
    return !(box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y && box.m_Min.z <= box.m_Max.z);
}
} // namespace

// Merges the receiver into the light's existing record, or starts a record when the light has
// none. The distance test applies only to a new record, so a light that is already listed takes
// further receivers without being tested again.
void ForwardShadows::AddShadowReceiver(const AABB& bounds, const ActiveLight& light, const Matrix4x4f& worldToCamera,
                                       dynamic_array<ShadowedLightRecord>& shadowLights, float shadowDistance)
{
    const Vector3f low = bounds.m_Center - bounds.m_Extent, high = bounds.m_Center + bounds.m_Extent;
    for (ShadowedLightRecord& record : shadowLights)
    {
        // A light matches by its ActiveLight address or by the light it refers to, so two
        // ActiveLight entries for one light share a single record and a single map.
        if (record.m_Light != &light && record.m_Light->light != light.light)
            continue;
        MinMaxAABB& box = record.m_ReceiverBounds;
        box.m_Min = Vector3f(std::min(box.m_Min.x, low.x), std::min(box.m_Min.y, low.y), std::min(box.m_Min.z, low.z));
        box.m_Max = Vector3f(std::max(box.m_Max.x, high.x), std::max(box.m_Max.y, high.y), std::max(box.m_Max.z, high.z));
        return;
    }
    // The depth test needs a position and a range that bound the light's reach, so directional
    // lights skip it and are always recorded.
    if (light.type != LightType::kDirectional)
    {
        // View space looks down negative z, so the sign is flipped to get a depth that grows away
        // from the camera. With a shadow distance of 40, a light at view z -60 with range 10
        // begins at depth 50 and is dropped; with range 25 it begins at 35 and is kept.
        const float viewDepth = -worldToCamera.MultiplyPoint3(light.position).z;
        if (shadowDistance < viewDepth - light.range)
            return;
    }
    ShadowedLightRecord record;
    // The record keeps the address, not a copy, so the ActiveLight has to stay in place for as
    // long as the shadow state is used.
    record.m_Light = &light;
    record.m_ReceiverBounds.m_Min = low;
    record.m_ReceiverBounds.m_Max = high;
    shadowLights.push_back(record);
}

// The margin is added on both sides, so each axis gets longer by twice its value: 0 to 1 with a
// margin of 0.01 becomes -0.01 to 1.01.
MinMaxAABB ForwardShadows::GrowReceiverBounds(const MinMaxAABB& bounds, float margin)
{
    MinMaxAABB out = bounds;
    const Vector3f grow(margin, margin, margin);
    out.m_Min = bounds.m_Min - grow;
    out.m_Max = bounds.m_Max + grow;
    return out;
}

// The main light's box starts inverted, from plus to minus infinity. Taking the min and max with a
// first receiver then yields exactly that receiver's box, and until then IsEmptyBounds reports
// that nothing receives the main shadow.
ForwardShadowState::ForwardShadowState() : m_ShadowLights(kMemTempJobAlloc)
{
    const float infinity = std::numeric_limits<float>::infinity();
    m_MainShadow.m_ReceiverBounds.m_Min = Vector3f(infinity, infinity, infinity);
    m_MainShadow.m_ReceiverBounds.m_Max = Vector3f(-infinity, -infinity, -infinity);
}

namespace ForwardShadowsCpp
{
constexpr float kReceiverMargin = 0.01f;
constexpr int32_t kShadowsSoft = 2;

// The record's map from the camera's cache, else prepared shadow data; false with neither.
bool PrepareRecord(ForwardShadowState& state, ShadowedLightRecord& record)
{
    const ActiveLight& light = *record.m_Light;
    // The cache is keyed by the light's owner ID and is asked first; a hit needs neither cull
    // results nor shadow data. Only the texture and the first matrix are copied at this point, and
    // RenderLightShadowMap takes the rest of the entry.
    record.m_CachedShadow = FindPersistentShadowMap(state.m_Cache, light.light->m_OwnerID);
    if (record.m_CachedShadow != nullptr)
    {
        record.m_ShadowMap = record.m_CachedShadow->texture;
        record.m_ShadowMatrix = record.m_CachedShadow->worldToShadow[0];
        return true;
    }
    if (state.m_CullResults == nullptr)
        return false;
    // The grown box gives even a flat receiver some thickness, 0.02 along its flat axis, before
    // the shadow map is fitted to it.
    const MinMaxAABB grown = ForwardShadows::GrowReceiverBounds(record.m_ReceiverBounds, kReceiverMargin);
    record.m_ShadowData = ShadowMaps::PrepareShadowMap(*state.m_CullResults, light, grown);
    return record.m_ShadowData != nullptr;
}

// A persistent entry of a drawn map (from the draw's result or the light's record).
PersistentShadowMapEntry MakeEntry(RenderTexture* texture, const Matrix4x4f (&worldToShadow)[4],
                                   const Vector4f (&splitSpheres)[4], const float (&splitDistances)[5],
                                   int32_t cascadeCount)
{
    // All four matrices and spheres and all five distances are copied whatever cascadeCount says,
    // so a reader has to use the count to know which are meaningful. The screenSpace member is not
    // set here; the caller fills it in before storing the entry.
    PersistentShadowMapEntry entry;
    entry.texture = texture;
    for (int32_t k = 0; k < 4; ++k)
    {
        entry.worldToShadow[k] = worldToShadow[k];
        entry.splitSpheres[k] = splitSpheres[k];
    }
    for (int32_t k = 0; k < 5; ++k)
        entry.splitDistances[k] = splitDistances[k];
    entry.cascadeCount = cascadeCount;
    return entry;
}

// Serves both a cache hit and a freshly drawn map, so later code finds the record in the same
// shape either way. It leaves m_ScreenSpace and m_ShadowMatrix alone; RenderLightShadowMap sets
// them itself.
void TakeCached(ShadowedLightRecord& record, const PersistentShadowMapEntry& entry)
{
    record.m_ShadowMap = entry.texture;
    for (int32_t k = 0; k < 4; ++k)
    {
        record.m_WorldToShadow[k] = entry.worldToShadow[k];
        record.m_SplitSpheres[k] = entry.splitSpheres[k];
    }
    for (int32_t k = 0; k < 5; ++k)
        record.m_SplitDistances[k] = entry.splitDistances[k];
    record.m_CascadeCount = entry.cascadeCount;
}

// Ends with the record holding the texture that draws will sample: the light's own map, or for a
// cascaded directional light the screen-space mask collected from it. A failed draw is not
// reported; the light then goes without a newly drawn map.
void RenderLightShadowMap(ForwardShadowState& state, ShadowedLightRecord& record, ShaderPassContext& passContext)
{
    const ActiveLight& light = *record.m_Light;
    LightKeywords::SetShadowKeywords(passContext, light.type, light.light->m_Shadows.m_Type, state.m_ShadowProjection,
                                     false, state.m_SoftShadows);
    bool drawn = false;
    if (record.m_CachedShadow != nullptr)
    {
        TakeCached(record, *record.m_CachedShadow);
        record.m_ScreenSpace = record.m_CachedShadow->screenSpace;
    }
    else if (record.m_ShadowData != nullptr)
    {
        ShadowMapResult result;
        if (ShadowMaps::RenderShadowMap(*record.m_ShadowData, passContext, result))
        {
            TakeCached(record, MakeEntry(result.texture, result.worldToShadow, result.splitSpheres,
                                         result.splitDistances, result.cascadeCount));
            drawn = true;
        }
    }
    record.m_ShadowMatrix = record.m_WorldToShadow[0];
    record.m_ScreenSpaceMask = nullptr;
    record.m_OwnsScreenSpaceMask = false;
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    const bool cascaded = graphics != nullptr && graphics->GetActiveTierSettings().useCascadedShadowMaps;
    const bool stereo = state.m_Camera != nullptr && state.m_Camera->GetStereoEnabled();
    // Three outcomes: without cascades, without a map or for a light that is not directional, the
    // map is used as it is. A cascaded directional light is collected into a mask when it was just
    // drawn or when the camera is stereo. A cached one on a non-stereo camera keeps the cached
    // texture and its screenSpace flag.
    if (!cascaded || record.m_ShadowMap == nullptr || light.type != LightType::kDirectional)
        ShadowMapSetup::ClearShadowKeywords(passContext);
    else if (stereo || record.m_CachedShadow == nullptr)
    {
        LightKeywords::SetShadowKeywords(passContext, LightType::kDirectional, light.light->m_Shadows.m_Type,
                                         state.m_ShadowProjection, false, state.m_SoftShadows);
        // The collection reads the cascaded map from record.m_ShadowMap, so the record may be
        // overwritten only after this call.
        RenderTexture* mask = ForwardShadows::CollectMainLightShadows(state, record, passContext);
        // The cascaded map went back to the manager: the mask (or nothing) stands for it.
        record.m_ShadowMap = mask;
        // With no mask the record has no map either, so SetupLightShadowParams later refuses it
        // and the light is drawn unshadowed.
        record.m_ScreenSpace = mask != nullptr;
        if (stereo)
        {
            // A stereo mask belongs to this run: the ownership flag keeps it out of the cache
            // below and makes ReleaseForwardShadows give it back.
            record.m_ScreenSpaceMask = mask;
            record.m_OwnsScreenSpaceMask = mask != nullptr;
        }
    }
    // Only a map drawn in this call is stored, and never an owned mask, because the cache would
    // keep pointing at a texture that the release step returns. The entry is built after the
    // collection, so for a cascaded directional light it holds the mask.
    if (drawn && record.m_ShadowMap != nullptr && !record.m_OwnsScreenSpaceMask)
    {
        PersistentShadowMapEntry entry = MakeEntry(record.m_ShadowMap, record.m_WorldToShadow, record.m_SplitSpheres,
                                                   record.m_SplitDistances, record.m_CascadeCount);
        entry.screenSpace = record.m_ScreenSpace;
        if (state.m_Cache != nullptr)
        {
            StorePersistentShadowMap(state.m_Cache, entry, light.light->m_OwnerID);
            // Looking the entry up again points the record at the cache's own entry instead of the
            // local one, which dies at the end of this block.
            record.m_CachedShadow = FindPersistentShadowMap(state.m_Cache, light.light->m_OwnerID);
        }
    }
}

// The camera and the graphics settings as the screen-space collect pass reads them.
ScreenSpaceShadows::CollectView MakeCollectView(const Camera& camera)
{
    ScreenSpaceShadows::CollectView view;
    view.pixelRect = camera.GetPixelRect();
    view.projection = camera.GetProjectionMatrix();
    view.stereo = camera.GetStereoEnabled();
    view.scriptProjection = camera.GetProjectionMatrixMode() != 0;
    view.orthographic = camera.GetOrthographic();
    view.orthographicSize = camera.GetOrthographicSize();
    view.fieldOfView = camera.GetFieldOfView();
    view.aspect = camera.GetAspect();
    view.projectionFar = camera.GetProjectionFar();
    // Without graphics settings the collect shader fields keep the defaults of CollectView.
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
    {
        const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
        view.collectShaderMode = entry.m_Mode;
        view.collectShaderID = entry.m_Shader.instanceID;
    }
    // Passed as a function pointer so that the collect pass can run the light's command buffers at
    // its own events.
    view.runLightEvent = &ExecuteLightEventCommandBuffers;
    return view;
}
} // namespace ForwardShadowsCpp

// Returns the main light only if it has a receiver and either a cached map or prepared data;
// otherwise null, which is also stored so that later steps treat the main light as unshadowed.
const ActiveLight* ForwardShadows::PrepareForwardShadows(ForwardShadowState& state, const ActiveLight* mainLight)
{
    using namespace ForwardShadowsCpp;
    const ActiveLight* main = nullptr;
    if (mainLight != nullptr && !IsEmptyBounds(state.m_MainShadow.m_ReceiverBounds))
    {
        // PrepareRecord dereferences the record's light, so it is assigned before the call.
        state.m_MainShadow.m_Light = mainLight;
        if (PrepareRecord(state, state.m_MainShadow))
            main = mainLight;
    }
    state.m_MainShadowLight = main;
    // The main light can be in this list as well; it is skipped because m_MainShadow stands for
    // it. The results are ignored, since a record left with neither a cached map nor data is
    // passed over when rendering.
    for (ShadowedLightRecord& record : state.m_ShadowLights)
        if (record.m_Light != mainLight)
            PrepareRecord(state, record);
    return main;
}

void ForwardShadows::RenderForwardShadows(ForwardShadowState& state, ShaderPassContext& passContext)
{
    using namespace ForwardShadowsCpp;
    ShadowMapSetup::ClearShadowKeywords(passContext);
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Missing quality settings, or settings without levels, count as shadows 0 and distance 0.
    const int32_t shadows = quality != nullptr && quality->GetLevelCount() > 0 ? quality->GetCurrent().shadows : 0;
    const float distance = quality != nullptr && quality->GetLevelCount() > 0 ? quality->GetCurrent().shadowDistance : 0.0f;
    state.m_SoftShadows = LightKeywords::AreSoftShadowsEnabled(LightKeywords::BuildHasShadows(),
                                                               LightKeywords::BuildHasSoftShadows(),
                                                               GetGraphicsCaps().m_DisablesSoftShadows, shadows, distance);
    // Tells only that some shadowed light is recorded, not that a map exists for it: a list record
    // whose preparation failed still counts.
    state.m_Any = state.m_MainShadowLight != nullptr || !state.m_ShadowLights.empty();
    if (state.m_CullResults != nullptr && state.m_CullResults->shadowCullData.has_value())
    {
        Vector4f centre;
        float shadowDistance = 0.0f, radius = 0.0f;
        ShadowCulling::GetShadowCullingSphere(*state.m_CullResults->shadowCullData, centre, shadowDistance, radius);
        // These members feed CalculateLightShadowData each time a light is bound, including during
        // the collection below, so they are filled before the first map is rendered. Without cull
        // data they keep their previous values.
        state.m_FadeCenterAndType =
            GetShadowFadeCenterAndType(centre, state.m_CullResults->shadowCullData->cameraPosition);
        state.m_CameraFar = state.m_CullResults->shadowCullData->farClip;
        state.m_ShadowDistance = shadowDistance;
        state.m_FadeDistance = radius;
        GetGfxDevice().SetBuiltinParamVector(kShaderVecShadowFadeCenterAndType, state.m_FadeCenterAndType);
    }
    bool drewAny = false;
    if (state.m_MainShadowLight != nullptr &&
        (state.m_MainShadow.m_CachedShadow != nullptr || state.m_MainShadow.m_ShadowData != nullptr))
    {
        // Has to be read before the call below, because RenderLightShadowMap sets m_CachedShadow
        // once it stores a new map and the draw would then look like a cache hit. The loop over
        // the other lights keeps the same order.
        drewAny = drewAny || state.m_MainShadow.m_CachedShadow == nullptr;
        RenderLightShadowMap(state, state.m_MainShadow, passContext);
    }
    for (ShadowedLightRecord& record : state.m_ShadowLights)
        if (record.m_Light != state.m_MainShadowLight &&
            (record.m_CachedShadow != nullptr || record.m_ShadowData != nullptr))
        {
            drewAny = drewAny || record.m_CachedShadow == nullptr;
            RenderLightShadowMap(state, record, passContext);
        }
    if (drewAny && state.m_Camera != nullptr)
    {
        // Drawing shadow maps redirects the device to their targets and matrices, so the camera's
        // target, viewport and matrices are set again before the scene is drawn.
        state.m_Camera->SetRenderTargetAndViewport();
        state.m_Camera->SetupRender(&passContext, state.m_Camera->GetRenderMatrices(), CameraRenderFlags::kSetViewport);
    }
    // The last light's keywords would otherwise leak into the first draw that follows;
    // ApplyLightShadows sets them again for each light it binds.
    ShadowMapSetup::ClearShadowKeywords(passContext);
}

// Returns null before changing any state when there is no camera or no map. Past that check, the
// stereo mode and keyword that it switches off are put back before it returns.
RenderTexture* ForwardShadows::CollectMainLightShadows(ForwardShadowState& state, ShadowedLightRecord& record,
                                                       ShaderPassContext& passContext)
{
    if (state.m_Camera == nullptr || record.m_ShadowMap == nullptr)
        return nullptr;
    Camera& camera = *state.m_Camera;
    GfxDevice& device = GetGfxDevice();
    camera.SetupRender(&passContext, camera.GetRenderMatrices(), 0);
    // The collection draws one full-screen view: single-pass stereo and its keyword are off for it.
    const int32_t stereoMode = device.GetStereoRenderMode();
    // A negative value means that the mode has no keyword, hence the check before the keyword set
    // is queried. Whether it was enabled is remembered so that the end does not turn on a keyword
    // that was off.
    const int32_t stereoKeyword = SinglePassStereoKeyword(stereoMode);
    const bool keywordWasOn = stereoKeyword >= 0 && passContext.keywords.IsEnabled(stereoKeyword);
    if (stereoMode != kStereoRenderModeOff)
        device.SetStereoRenderMode(kStereoRenderModeOff);
    if (keywordWasOn)
        passContext.keywords.Disable(stereoKeyword);
    // Binds the cascaded map with the first cascade's matrix; the next call then supplies all the
    // cascades' matrices, split distances and spheres that the collect pass selects from.
    SetupLightShadowParams(device, state, *record.m_Light, record.m_ShadowMap, record.m_WorldToShadow[0], passContext);
    ShadowMapSetup::SetCascadedShadowReceiverParams(device, record.m_WorldToShadow, record.m_SplitDistances,
                                                    record.m_SplitSpheres, record.m_CascadeCount, passContext);
    RenderTexture* mask = ScreenSpaceShadows::CollectScreenSpaceShadows(
        ForwardShadowsCpp::MakeCollectView(camera), *record.m_Light->light, record.m_ShadowMap,
        record.m_Light->light->m_Shadows.m_Type, state.m_ShadowProjection, passContext);
    if (stereoMode != kStereoRenderModeOff)
        device.SetStereoRenderMode(stereoMode);
    if (keywordWasOn)
        passContext.keywords.Enable(stereoKeyword);
    return mask;
}

// Returns false without touching the device when there is no map or no light, which
// ApplyLightShadows takes as the sign to clear the keywords. RenderForwardShadows has to run
// first, as the fade values come from the state.
bool ForwardShadows::SetupLightShadowParams(GfxDevice& device, const ForwardShadowState& state, const ActiveLight& light,
                                            RenderTexture* shadowMap, const Matrix4x4f& worldToShadow,
                                            ShaderPassContext& passContext)
{
    if (shadowMap == nullptr || light.light == nullptr)
        return false;
    device.SetBuiltinParamMatrix(kShaderMatWorldToShadow0, worldToShadow);
    const ShaderTextureFacts facts = GetShaderTextureFacts(*shadowMap);
    ShaderTextureName name(FastPropertyName::ToID("_ShadowMapTexture"));
    passContext.properties.SetTexture(name, &facts);
    const ShadowSettings& shadows = light.light->m_Shadows;
    if (light.type == LightType::kPoint)
    {
        const Vector3f position = light.light->GetPosition();
        const float range = light.light->GetRange();
        // The reciprocal of the range goes into w, so a range of 10 is passed as 0.1.
        device.SetBuiltinParamVector(kShaderVecLightPositionRange,
                                     Vector4f(position.x, position.y, position.z, 1.0f / range));
        device.SetBuiltinParamVector(kShaderVecLightProjectionParams,
                                     ShadowMapSetup::CalculatePointLightProjectionParams(range, shadows.m_NearPlane,
                                                                                         shadows.m_Bias));
    }
    const Vector4f fade = ShadowMapSetup::CalculateLightShadowData(state.m_CameraFar, shadows.m_Strength,
                                                                  state.m_ShadowDistance, state.m_FadeDistance);
    device.SetBuiltinParamVector(kShaderVecLightmapFade, fade);
    device.SetBuiltinParamVector(kShaderVecLightShadowData, fade);
    // Half a texel in texture coordinates, about 0.000488 for a width of 1024. The four vectors
    // below are the four sign combinations, one for each diagonal around the sampled point.
    // Clamping the size to 1 avoids a division by zero.
    const float u = 0.5f / static_cast<float>(std::max(shadowMap->GetWidth(), 1));
    const float v = 0.5f / static_cast<float>(std::max(shadowMap->GetHeight(), 1));
    device.SetBuiltinParamVector(kShaderVecShadowOffsets0 + 0, Vector4f(-u, -v, 0.0f, 0.0f));
    device.SetBuiltinParamVector(kShaderVecShadowOffsets0 + 1, Vector4f(u, -v, 0.0f, 0.0f));
    device.SetBuiltinParamVector(kShaderVecShadowOffsets0 + 2, Vector4f(-u, v, 0.0f, 0.0f));
    device.SetBuiltinParamVector(kShaderVecShadowOffsets0 + 3, Vector4f(u, v, 0.0f, 0.0f));
    return true;
}

// The main record is tried first because PrepareForwardShadows leaves a list record of that same
// light unprepared. The returned pointer may point into the list, so it holds only while the list
// is not changed. Null means that the light has no record.
const ShadowedLightRecord* ForwardShadows::FindShadowRecord(const ForwardShadowState& state, const ActiveLight& light)
{
    if (state.m_MainShadowLight != nullptr &&
        (state.m_MainShadowLight == &light || state.m_MainShadowLight->light == light.light))
        return &state.m_MainShadow;
    for (const ShadowedLightRecord& record : state.m_ShadowLights)
        if (record.m_Light == &light || (record.m_Light != nullptr && record.m_Light->light == light.light))
            return &record;
    return nullptr;
}

// A null record or one without a map clears the shadow keywords, so the draw does not inherit
// those of the light bound before it. The record's m_ScreenSpace decides whether the shader treats
// the texture as a screen-space mask.
bool ForwardShadows::ApplyLightShadows(GfxDevice& device, const ForwardShadowState& state, const ActiveLight& light,
                                       const ShadowedLightRecord* record, ShaderPassContext& passContext)
{
    if (record != nullptr &&
        SetupLightShadowParams(device, state, light, record->m_ShadowMap, record->m_ShadowMatrix, passContext))
    {
        LightKeywords::SetShadowKeywords(passContext, light.type, light.light->m_Shadows.m_Type,
                                         state.m_ShadowProjection, record->m_ScreenSpace, state.m_SoftShadows);
        return true;
    }
    ShadowMapSetup::ClearShadowKeywords(passContext);
    return false;
}

void ForwardShadows::ReleaseForwardShadows(ForwardShadowState& state)
{
    auto release = [&state](ShadowedLightRecord& record) {
        // An owned mask is also the record's m_ShadowMap, so the two branches exclude each other
        // and it is given back once. Otherwise the map is returned only when there is no cache and
        // it did not come from one; with a cache, the texture is left to it.
        if (record.m_OwnsScreenSpaceMask)
            ReleaseTemporaryRenderTexture(record.m_ScreenSpaceMask);
        else if (state.m_Cache == nullptr && record.m_CachedShadow == nullptr && record.m_ShadowMap != nullptr)
            ReleaseTemporaryRenderTexture(record.m_ShadowMap);
        record.m_ScreenSpaceMask = nullptr;
        record.m_OwnsScreenSpaceMask = false;
        // The fitting job's own reference goes first: the last one frees the caster queue here.
        if (record.m_ShadowData != nullptr)
            SyncFence(record.m_ShadowData->m_FitFence);
        ShadowMaps::ReleaseShadowMapHeader(record.m_ShadowData);
        record.m_ShadowData = nullptr;
    };
    release(state.m_MainShadow);
    for (ShadowedLightRecord& record : state.m_ShadowLights)
        release(record);
}

// The w of the first argument is a flag: (1, 2, 3, 0.5) gives (1, 2, 3, 1), the sphere's centre
// with type 1. Zero or less gives the camera position with type 0.
Vector4f ForwardShadows::GetShadowFadeCenterAndType(const Vector4f& sphereCentreAndFlag, const Vector3f& cameraPosition)
{
    if (sphereCentreAndFlag.w > 0.0f)
        return Vector4f(sphereCentreAndFlag.x, sphereCentreAndFlag.y, sphereCentreAndFlag.z, 1.0f);
    return Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, 0.0f);
}
