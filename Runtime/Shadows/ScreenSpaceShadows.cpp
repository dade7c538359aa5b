/*
 * Turns a directional light's cascaded shadow map into a screen-sized mask by drawing one
 * full-viewport quad with a collect material. The material is cached between calls and the pass is
 * picked by its filter tag, from the shadow softness and the camera's projection. The light's
 * command buffers run before and after the quad, and the shadow keywords in the pass context are
 * set for the collect draw first and for the light afterwards. Outside stereo the cascaded map is
 * consumed on every path, including the failures that return null.
 */
#include "Runtime/Shadows/ScreenSpaceShadows.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/GfxDevice/GfxViewProjectionScope.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/LightData/LightKeywords.h"
#include "Runtime/LightData/SharedLightData.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"

#include <algorithm>
#include <cmath>

namespace ScreenSpaceShadowsCpp
{
constexpr int32_t kMaskFormat = 8;
constexpr int32_t kSoftShadows = 2;
constexpr int32_t kStableFit = 1;
constexpr uint16_t kMarkerCategory = 8;
constexpr const char* kDisabledWarning = "Screenspace cascaded shadow map support is disabled in graphics settings";

// The material is held by instance ID, not by pointer, so one destroyed elsewhere resolves to null
// and is made again. Zero means none.
int32_t s_MaterialID = 0;
int32_t s_ShaderID = 0;

struct CollectMarker
{
    ProfilerMarker marker;
    CollectMarker() { ProfilerMarker::Create(marker, kMarkerCategory, "Shadows.CollectShadows", 0); }
};
const ProfilerMarker& GetCollectMarker()
{
    // Built on the first call and only once, as a function-local static.
    static const CollectMarker s_Marker;
    return s_Marker.marker;
}

// The collect material of the graphics settings' shader, made again when the shader changes.
Material* GetCollectMaterial(const ScreenSpaceShadows::CollectView& view)
{
    if (view.collectShaderMode == 0)
        return nullptr;
    Shader* shader = PPtr<Shader>(view.collectShaderID).Resolve();
    // The collect step takes subshader 0 and may fall back to its pass 0, so a shader without that
    // pass is refused here.
    if (shader == nullptr || shader->GetShaderLabShader() == nullptr ||
        shader->GetShaderLabShader()->GetSubShaderCount() == 0 ||
        shader->GetShaderLabShader()->GetSubShader(0).GetPassCount() < 1)
        return nullptr;
    Material* material = PPtr<Material>(s_MaterialID).Resolve();
    if (material != nullptr && s_ShaderID == shader->GetInstanceID())
        return material;
    // The shader has changed. The old material is destroyed before its ID is overwritten, since
    // that ID is the only hold this code has on it.
    if (material != nullptr)
        DestroySingleObject(material);
    material = Material::CreateMaterial("Screenspace shadow collector", shader);
    // A failed creation stores 0, so the next call tries again.
    s_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
    s_ShaderID = shader->GetInstanceID();
    return material;
}

// Finds the first pass whose tag has the wanted value, comparing tag IDs rather than text; -1
// reports that no pass has it.
int32_t FindFilterPass(const SubShader& subShader, const char* value)
{
    const int32_t tag = ShaderTag("ShadowmapFilter").id;
    const int32_t wanted = ShaderTag(value).id;
    for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
        if (subShader.GetPass(p)->FindTag(tag) == wanted)
            return p;
    return -1;
}
} // namespace ScreenSpaceShadowsCpp

int32_t ScreenSpaceShadows::ChooseCollectPass(const CollectPasses& passes, bool soft, bool forceInverseProjection)
{
    // Pass 0 is both the plain hard-shadow choice and the last resort. A soft request with a
    // forced projection tries softForced, then soft: with -1 and 2 it yields 2, with -1 and -1 it
    // yields 0. A missing hardForced also yields 0.
    int32_t pass = 0;
    if (soft && forceInverseProjection)
        pass = passes.softForced >= 0 ? passes.softForced : passes.soft;
    else if (soft)
        pass = passes.soft;
    else if (forceInverseProjection)
        pass = passes.hardForced;
    return pass < 0 ? 0 : pass;
}

RenderTexture* ScreenSpaceShadows::CollectScreenSpaceShadows(const CollectView& view, const SharedLightData& light,
                                                             RenderTexture* cascadedMap, int32_t shadowType,
                                                             int32_t shadowProjection, ShaderPassContext& passContext)
{
    using namespace ScreenSpaceShadowsCpp;
    const bool stereo = view.stereo;
    Material* material = GetCollectMaterial(view);
    if (material == nullptr)
    {
        ReportLogEntryOnce(kDisabledWarning, kModeWarning);
        // In stereo the cascaded map is left to the caller; otherwise this function must release
        // it on each way out.
        if (!stereo)
            ReleaseTemporaryRenderTexture(cascadedMap);
        return nullptr;
    }
    GfxDevice& device = GetGfxDevice();
    ProfilerMarkerScope marker(GetCollectMarker());
    GfxProfileScope gpu(device, GetCollectMarker());

    const bool splitSpheres = shadowProjection == kStableFit && light.m_Shadows.m_Type != kLightShadowsNone;
    // The context may still carry keywords from earlier work, so the whole range is cleared before
    // the collect shader's own are enabled. The loop relies on the shadow keywords being
    // consecutive.
    for (int32_t keyword = kKeywordShadowsDepth; keyword <= kKeywordShadowsSplitSpheres; ++keyword)
        passContext.keywords.Disable(keyword);
    passContext.keywords.Enable(kKeywordShadowsDepth);
    if (splitSpheres)
        passContext.keywords.Enable(kKeywordShadowsSplitSpheres);

    const Rectf rect = view.pixelRect;
    // The cast drops the fraction, so a width of 0.6 would become 0; the lower bound keeps the
    // texture at least one pixel wide and high.
    const int32_t width = std::max(1, static_cast<int32_t>(rect.width));
    const int32_t height = std::max(1, static_cast<int32_t>(rect.height));
    RenderTexture* mask = GetTemporaryRenderTexture(width, height, 1, kRTDepthNone, kMaskFormat, 0, 1, 0);
    if (mask == nullptr)
    {
        if (!stereo)
            ReleaseTemporaryRenderTexture(cascadedMap);
        return nullptr;
    }
    mask->SetName("Screenspace ShadowMap");
    RenderTexture::SetActive(mask);
    device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 1.0f, 0.0f), 1.0f, 0);
    GfxViewProjectionScope savedMatrices(device);
    Matrix4x4f ortho;
    // Maps the unit square to the whole viewport, so quad corners at 0 and 1 cover the mask
    // exactly; their depth of 0.1 lies within the range.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::Identity);
    material->SetTexture(FastPropertyName::ToID("_ShadowMapTexture"),
                         cascadedMap != nullptr ? cascadedMap->GetInstanceID() : 0);
    // Runs with the mask as the active target and the unit-square matrices set.
    view.runLightEvent(light.GetCommandBuffers(), kLightEventBeforeScreenspaceMask, ShadowMapPass::kAll, passContext);

    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings or levels, both the shadow quality and the distance count as 0.
    const int32_t qualityShadows = quality != nullptr && quality->GetLevelCount() > 0 ? quality->GetCurrent().shadows : 0;
    const float distance = quality != nullptr && quality->GetLevelCount() > 0 ? quality->GetCurrent().shadowDistance : 0.0f;
    const bool soft = shadowType == kSoftShadows &&
                      LightKeywords::AreSoftShadowsEnabled(LightKeywords::BuildHasShadows(),
                                                           LightKeywords::BuildHasSoftShadows(),
                                                           GetGraphicsCaps().m_DisablesSoftShadows, qualityShadows, distance);
    const Matrix4x4f& projection = view.projection;
    // True for a script-set projection whose last row is not 0, 0, 0, 1. An orthographic matrix
    // has that row and is not forced; a usual perspective one, with -1 in the third place, is.
    const bool forced = view.scriptProjection && !(projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                                                   projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f);
    const SubShader& subShader = material->GetShader()->GetShaderLabShader()->GetSubShader(0);
    CollectPasses passes;
    passes.softForced = FindFilterPass(subShader, "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS");
    passes.soft = FindFilterPass(subShader, "PCF_SOFT");
    passes.hardForced = FindFilterPass(subShader, "HardShadow_FORCE_INV_PROJECTION_IN_PS");
    material->ApplyPass(device, 0, ChooseCollectPass(passes, soft, forced), passContext);

    // The far-plane corners in view space (z forward), in the viewport's order (0,0), (1,0), (1,1), (0,1).
    const float farDistance = view.projectionFar;
    float halfWidth = 0.0f, halfHeight = 0.0f;
    if (view.orthographic)
    {
        // An orthographic view is equally large at every depth, so the far distance plays no part.
        halfHeight = view.orthographicSize;
        halfWidth = halfHeight * view.aspect;
    }
    else
    {
        // Half the angle, in radians, gives the half height at the far plane: 60 degrees and a far
        // distance of 100 give about 57.7, and an aspect of 2 makes the half width about 115.5.
        halfHeight = std::tan(view.fieldOfView * 0.5f * 3.14159265358979f / 180.0f) * farDistance;
        halfWidth = halfHeight * view.aspect;
    }
    const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    device.ImmediateBegin(GfxPrimitiveType::Quads, (1u << static_cast<int32_t>(ShaderChannel::Vertex)) |
                                                       (1u << static_cast<int32_t>(ShaderChannel::TexCoord0)) |
                                                       (1u << static_cast<int32_t>(ShaderChannel::TexCoord1)));
    for (const auto& corner : corners)
    {
        device.ImmediateTexCoordIndexed(0, corner[0], corner[1], 0.0f);
        // Moves the corner from 0..1 to -1..1 before scaling, so (1, 0) becomes (halfWidth,
        // -halfHeight, farDistance). Interpolated over the quad, this gives each pixel its own
        // point on the far plane.
        device.ImmediateTexCoordIndexed(1, (corner[0] * 2.0f - 1.0f) * halfWidth, (corner[1] * 2.0f - 1.0f) * halfHeight,
                                        farDistance);
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
    // Puts the earlier matrices back before the after-mask commands run.
    savedMatrices.Restore();

    // Only now is the quad that reads the map drawn, so the map can go back.
    if (!stereo)
        ReleaseTemporaryRenderTexture(cascadedMap);
    // Replaces the collect keywords with the light's own. This has to follow ApplyPass, which used
    // the same context for the collect draw.
    LightKeywords::SetShadowKeywords(passContext, LightType::kDirectional, shadowType, splitSpheres ? 1 : 0, true, soft);
    view.runLightEvent(light.GetCommandBuffers(), kLightEventAfterScreenspaceMask, ShadowMapPass::kAll, passContext);
    // The mask is not released here; it passes to the caller.
    return mask;
}

void ScreenSpaceShadows::CleanupScreenSpaceShadows()
{
    using namespace ScreenSpaceShadowsCpp;
    if (Material* material = PPtr<Material>(s_MaterialID).Resolve())
        DestroySingleObject(material);
    // With both IDs cleared, the next collect builds a new material.
    s_MaterialID = 0;
    s_ShaderID = 0;
}
