// A camera's depth, depth-normals and ODS world textures, rendered before its main pass when its
// depth-texture mode (or screen-space shadows) asks for them: temporaries of the render-texture pool,
// drawn by the depth and replacement passes and published as global shader textures until the
// render's end.
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

// One depth-type texture: its name, formats, clear colour, events and the global names it is set as.
struct Camera::DepthTypeKind
{
    const char* name;
    int32_t colorFormat;
    ColorRGBAf clearColor;
    CameraEvent before;
    CameraEvent after;
    // Both names are set to the same texture. A null entry is skipped, for a kind that has a
    // single name.
    const char* properties[2];
    // A MarkerIndex value, used by GetMarker as an array index without a range check.
    int32_t marker;
};

namespace CameraDepthTexturesCpp
{
constexpr int32_t kKeywordSoftParticles = 22;
constexpr int32_t kDepthBufferKind = kRTDepth24;
constexpr uint32_t kTempDynamicScale = kTempRTDynamicallyScalable;
constexpr int32_t kDeferredLightPrePass = 2;
// This and the value above are the rendering paths that UpdateDepthTextures treats as deferred;
// they are compared with the path that the cull stored in its parameters.
constexpr int32_t kDeferredShading = 3;
constexpr int32_t kRenderTextureFormatARGBFloat = 11;
constexpr const char* kODSWorldShaderName = "Hidden/Internal-ODSWorldTexture";
constexpr const char* kODSWorldFallbackShaderName = "Diffuse";

// Indexes Markers::markers, with kMarkerCount as its size. A new entry needs its own Create call
// in the Markers constructor.
enum MarkerIndex : int32_t
{
    kMarkerDepth = 0,
    kMarkerDepthNormals,
    kMarkerODSWorld,
    kMarkerCount,
};

const Camera::DepthTypeKind kDepthTexture = {"Camera DepthTexture",
                                             kRTFormatDepthAuto,
                                             ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f),
                                             kCameraEventBeforeDepthTexture,
                                             kCameraEventAfterDepthTexture,
                                             {"_CameraDepthTexture", "_LastCameraDepthTexture"},
                                             kMarkerDepth};
const Camera::DepthTypeKind kDepthNormalsTexture = {"Camera DepthNormalsTexture",
                                                    kRTFormatRGBA8UNorm,
                                                    ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f),
                                                    kCameraEventBeforeDepthNormalsTexture,
                                                    kCameraEventAfterDepthNormalsTexture,
                                                    {"_CameraDepthNormalsTexture", "_LastCameraDepthNormalsTexture"},
                                                    kMarkerDepthNormals};
// The ODS texture's colour format comes from the render-texture format table when it is made.
const Camera::DepthTypeKind kODSWorldTexture = {"Camera ODSWorldTexture",
                                                0,
                                                ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f),
                                                kCameraEventBeforeDepthNormalsTexture,
                                                kCameraEventAfterDepthNormalsTexture,
                                                {"_CameraODSWorldTexture", nullptr},
                                                kMarkerODSWorld};

// Held in one static object, so that the markers keep their addresses once Create has registered
// them.
struct Markers
{
    ProfilerMarker markers[kMarkerCount];
    Markers()
    {
        ProfilerMarker::Create(markers[kMarkerDepth], kProfilerCategoryRender, "UpdateDepthTexture", 0);
        ProfilerMarker::Create(markers[kMarkerDepthNormals], kProfilerCategoryRender, "UpdateDepthNormalsTexture", 0);
        ProfilerMarker::Create(markers[kMarkerODSWorld], kProfilerCategoryRender, "UpdateODSWorldTexture", 0);
    }
};
const ProfilerMarker& GetMarker(int32_t index)
{
    // Built on the first call and then reused, so each marker is created exactly once.
    static const Markers markers;
    return markers.markers[index];
}

void SetGlobalTexture(ShaderPassContext& context, const char* name, const Texture& texture)
{
    ShaderTextureName textureName(FastPropertyName::ToID(name));
    const ShaderTextureFacts facts = GetShaderTextureFacts(texture);
    context.properties.SetTexture(textureName, &facts);
}

// Orthographic cameras never get soft particles. The level count is tested before GetCurrent, so
// an empty quality list gives false instead of reading a level that does not exist.
bool SoftParticlesWanted(const Camera& camera)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return !camera.GetOrthographic() && quality != nullptr && quality->GetLevelCount() > 0 &&
           quality->GetCurrent().softParticles;
}

// The built-in shader of the graphics settings' kind; null when its feature is off or it is missing.
Shader* BuiltinShader(BuiltinShaderType kind)
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(kind);
    if (entry.m_Mode == 0)
        return nullptr;
    // The settings hold an instance ID, not a pointer, so the shader is looked up on each call and
    // a missing one comes back as null.
    return PPtr<Shader>(entry.m_Shader.instanceID).Resolve();
}

// Screen-space shadows of a forward camera read its depth texture: the tier's cascaded shadow maps
// (which collect directional shadows on screen), the screen-space shadow shader, a shadow-casting
// directional light among the cull's lights and shadows on with a distance.
bool ScreenSpaceShadowsNeedDepth(CullResults& results)
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr || !settings->GetActiveTierSettings().useCascadedShadowMaps)
        return false;
    if (BuiltinShader(kBuiltinShaderScreenSpaceShadows) == nullptr)
        return false;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Written as a negated comparison so that a NaN distance is rejected along with zero and
    // negative ones.
    if (quality == nullptr || quality->GetLevelCount() == 0 || quality->GetCurrent().shadows == 0 ||
        !(quality->GetCurrent().shadowDistance > 0.0f))
        return false;
    // The light list is produced behind this fence and must not be read before it completes. The
    // tests that need no waiting come first, so a camera that fails one of them does not stall
    // here.
    SyncFence(results.activeLightsFence);
    return results.activeLights.directionalCastsShadows;
}
} // namespace CameraDepthTexturesCpp

// On success the new texture is left as the active render target, and RenderDepthTypeTexture
// relies on that to clear and draw into it. On failure it returns null and the active target is
// unchanged. Dynamic scaling needs both the camera's permission and the device's support.
RenderTexture* Camera::MakeDepthTypeTexture(const char* name, int32_t colorFormat)
{
    using namespace CameraDepthTexturesCpp;
    const bool dynamicScale = GetAllowDynamicResolution() && GetGraphicsCaps().m_RenderTextures.hasDynamicResolution;
    RenderTexture* texture = GetTemporaryRenderTexture(-1, -1, 1, kDepthBufferKind, colorFormat,
                                                       dynamicScale ? kTempDynamicScale : 0u, 1, 0);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    // Depth and packed normals must be read texel by texel; blending neighbours would produce
    // values that belong to no surface.
    texture->SetFilterMode(kTexFilterNearest);
    RenderTexture::SetActive(texture);
    return texture;
}

// Works out which textures are needed, renders them and binds the camera's own target again. The
// decision uses the rendering path and lights found by the cull, so the results must already be
// culled.
void Camera::UpdateDepthTextures(CullResults& results, uint32_t flags)
{
    using namespace CameraDepthTexturesCpp;
    (void)flags;
    ShaderPassContext* passContext = GetShaderPassContext();
    if (passContext == nullptr)
        return;
    // Starts from off, so that the keyword does not carry over from a camera rendered earlier. It
    // is switched on again below, at once for a deferred path and otherwise only if a depth
    // texture is to be rendered.
    passContext->keywords.Disable(kKeywordSoftParticles);
    const bool softParticles = SoftParticlesWanted(*this);
    const int32_t path = results.parameters.renderingPath;
    const bool deferred = path == kDeferredLightPrePass || path == kDeferredShading;
    if (deferred && softParticles)
        passContext->keywords.Enable(kKeywordSoftParticles);
    // A deferred path whose G-buffer depth can be sampled publishes that as its depth texture.
    const bool deferredSuppliesDepth = GetGraphicsCaps().m_RenderTextures.hasDepthOfColorTexture;
    // Example: a camera that asks for depth and depth-normals on a deferred path ends up with
    // nothing to render here if the G-buffer depth can be sampled, and with depth alone if it
    // can't. A forward camera keeps both bits and may gain depth for screen-space shadows.
    uint32_t needed = GetDepthTextureMode();
    if (deferred && !deferredSuppliesDepth)
        needed |= kCameraDepthTexture;
    // The shadow test stands last in the condition because it can wait for the light jobs;
    // deferred and replacement renders never reach it.
    if (!deferred && results.replacementShader == nullptr && ScreenSpaceShadowsNeedDepth(results))
        needed |= kCameraDepthTexture;
    if (deferred)
    {
        // The depth-normals texture a deferred path builds from its G-buffer.
        if (deferredSuppliesDepth)
            needed &= ~kCameraDepthTexture;
        needed &= ~kCameraDepthNormalsTexture;
    }
    const bool wantDepth = (needed & kCameraDepthTexture) != 0;
    const bool wantDepthNormals = (needed & kCameraDepthNormalsTexture) != 0;
    // Returning here is harmless to the bound target, since nothing has been bound yet.
    if ((!wantDepth && !wantDepthNormals) || !GetGraphicsCaps().m_RenderTextures.hasNativeDepth || !IsValidToRender())
        return;
    SharedRendererScene* shared = results.GetOrCreateSharedRendererScene();
    if (shared == nullptr)
        return;
    // Soft particles alone do not request a depth texture on a forward path. They just use one
    // that is being rendered for another reason.
    if (wantDepth && softParticles)
        passContext->keywords.Enable(kKeywordSoftParticles);
    // A null replacement selects the plain depth pass; the depth-normals call below passes a
    // shader and so gets the replacement pass. Both draw from the same shared scene.
    if (wantDepth)
        RenderDepthTypeTexture(*shared, *passContext, kDepthTexture, nullptr, m_DepthTexture);
    // If the built-in shader is switched off or missing, the depth-normals texture is skipped and
    // the depth texture is unaffected.
    if (Shader* depthNormals = wantDepthNormals ? BuiltinShader(kBuiltinShaderDepthNormals) : nullptr)
        RenderDepthTypeTexture(*shared, *passContext, kDepthNormalsTexture, depthNormals, m_DepthNormalsTexture);
    // The render loops draw into whatever is bound: the camera's target again, on every device.
    SetRenderTargetAndViewport();
}

void Camera::UpdateODSWorldTexture(CullResults& results)
{
    using namespace CameraDepthTexturesCpp;
    ShaderPassContext* passContext = GetShaderPassContext();
    if (passContext == nullptr)
        return;
    if (!m_ODSWorldShaderLookedUp)
    {
        // Set before the search, so a failed lookup is remembered as well: the search and its
        // error message are not repeated for each render.
        m_ODSWorldShaderLookedUp = true;
        Shader* shader = Shader::FindShaderByName(kODSWorldShaderName);
        if (shader == nullptr)
        {
            ErrorString("Unable to find ODSWorldTexture shader");
            shader = Shader::FindShaderByName(kODSWorldFallbackShaderName);
        }
        // Stored as an ID and resolved on each call, so no pointer to the shader is kept between
        // renders. 0 stands for no shader found, and the method then returns without drawing.
        m_ODSWorldShader = shader != nullptr ? shader->GetInstanceID() : 0;
    }
    Shader* shader = PPtr<Shader>(m_ODSWorldShader).Resolve();
    SharedRendererScene* shared = shader != nullptr ? results.GetOrCreateSharedRendererScene() : nullptr;
    if (shared == nullptr)
        return;
    // A copy, because the shared constant has no colour format and this one is filled in from the
    // table.
    DepthTypeKind kind = kODSWorldTexture;
    kind.colorFormat = GetGraphicsFormatOfRenderTextureFormatTable(kRenderTextureFormatARGBFloat, false);
    RenderDepthTypeTexture(*shared, *passContext, kind, shader, m_ODSWorldTexture);
}

// The common path of all three textures: get a temporary, clear it, draw, publish it under its
// global names. The slot refers to the camera's member, so the texture stays owned by the camera
// until ReleaseDepthTextures or the next render into the same slot.
void Camera::RenderDepthTypeTexture(SharedRendererScene& shared, ShaderPassContext& passContext,
                                    const DepthTypeKind& kind, Shader* replacement, RenderTexture*& slot)
{
    using namespace CameraDepthTexturesCpp;
    GfxDevice& device = GetGfxDevice();
    const ProfilerMarker& profilerMarker = GetMarker(kind.marker);
    ProfilerMarkerScope marker(profilerMarker);
    GfxProfileScope gpu(device, profilerMarker);
    // Given back before the new request, so the pool can hand the same texture out again and two
    // are not held at once.
    ReleaseTemporaryRenderTexture(slot);
    slot = MakeDepthTypeTexture(kind.name, kind.colorFormat);
    // A failed request leaves the slot null: no command buffers run and the global names keep what
    // they had.
    if (slot == nullptr)
        return;
    // Clears the texture that MakeDepthTypeTexture has just made active, with depth 1 and stencil
    // 0.
    device.Clear(kGfxClearAll, kind.clearColor, 1.0f, 0);
    // The camera's matrices are set before the command buffers, so buffers attached to the earlier
    // event already draw with them.
    SetupRender(&passContext, GetRenderMatrices(), 0);
    ExecuteCommandBuffers(kind.before);
    // The replacement pass matches subshaders by their RenderType tag, so objects whose shader has
    // no matching value are not drawn into the texture.
    if (replacement != nullptr)
        RenderCameraReplacementPass(shared, *replacement, "RenderType", passContext);
    else
        RenderCameraDepthPass(shared, ShaderReplacement(), 0, passContext);
    // Puts the flip into a known state after the pass, so the command buffers below do not inherit
    // what the last draw left.
    device.SetNegativeScaleFlip(false);
    for (const char* property : kind.properties)
        if (property != nullptr)
            SetGlobalTexture(passContext, property, *slot);
    // Runs after the names are set, so a buffer attached to the later event can already sample the
    // new texture by name.
    ExecuteCommandBuffers(kind.after);
}

void Camera::ReleaseDepthTextures()
{
    ReleaseTemporaryRenderTexture(m_DepthTexture);
    ReleaseTemporaryRenderTexture(m_DepthNormalsTexture);
    ReleaseTemporaryRenderTexture(m_ODSWorldTexture);
    // The slots are cleared because RenderDepthTypeTexture releases whatever its slot holds; a
    // pointer left here would be handed back to the pool a second time.
    m_DepthTexture = nullptr;
    m_DepthNormalsTexture = nullptr;
    m_ODSWorldTexture = nullptr;
}
