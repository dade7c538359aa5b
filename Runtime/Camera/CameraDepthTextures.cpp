// A camera's depth and depth-normals textures, rendered before its main pass when its depth-texture
// mode asks for them: temporaries of the render-texture pool, drawn by the depth and replacement
// passes and published as global shader textures until the render's end.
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

namespace CameraDepthTexturesCpp
{
constexpr int32_t kKeywordSoftParticles = 22;
constexpr int32_t kDepthBufferKind = kRTDepth24;
constexpr uint32_t kTempDynamicScale = kTempRTDynamicallyScalable;
constexpr int32_t kDeferredLightPrePass = 2;
constexpr int32_t kDeferredShading = 3;

// One depth-type texture: its name, formats, clear colour, events and the global names it is set as.
struct DepthTypeKind
{
    const char* name;
    int32_t colorFormat;
    ColorRGBAf clearColor;
    CameraEvent before;
    CameraEvent after;
    const char* properties[2];
    bool depthNormals;
};
const DepthTypeKind kDepthTexture = {"Camera DepthTexture",
                                     kRTFormatDepthAuto,
                                     ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f),
                                     kCameraEventBeforeDepthTexture,
                                     kCameraEventAfterDepthTexture,
                                     {"_CameraDepthTexture", "_LastCameraDepthTexture"},
                                     false};
const DepthTypeKind kDepthNormalsTexture = {"Camera DepthNormalsTexture",
                                            kRTFormatRGBA8UNorm,
                                            ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f),
                                            kCameraEventBeforeDepthNormalsTexture,
                                            kCameraEventAfterDepthNormalsTexture,
                                            {"_CameraDepthNormalsTexture", "_LastCameraDepthNormalsTexture"},
                                            true};

struct Markers
{
    ProfilerMarker depth;
    ProfilerMarker depthNormals;
    Markers()
    {
        ProfilerMarker::Create(depth, kProfilerCategoryRender, "UpdateDepthTexture", 0);
        ProfilerMarker::Create(depthNormals, kProfilerCategoryRender, "UpdateDepthNormalsTexture", 0);
    }
};
const Markers& GetMarkers()
{
    static const Markers markers;
    return markers;
}

void SetGlobalTexture(ShaderPassContext& context, const char* name, const Texture& texture)
{
    ShaderTextureName textureName(FastPropertyName::ToID(name));
    const ShaderTextureFacts facts = GetShaderTextureFacts(texture);
    context.properties.SetTexture(textureName, &facts);
}

bool SoftParticlesWanted(const Camera& camera)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return !camera.GetOrthographic() && quality != nullptr && quality->GetLevelCount() > 0 &&
           quality->GetCurrent().softParticles;
}

// The depth-normals shader of the graphics settings; null when its feature is off or it is missing.
Shader* DepthNormalsShader()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals);
    if (entry.m_Mode == 0)
        return nullptr;
    return PPtr<Shader>(entry.m_Shader.instanceID).Resolve();
}
} // namespace CameraDepthTexturesCpp

RenderTexture* Camera::MakeDepthTypeTexture(const char* name, int32_t colorFormat)
{
    using namespace CameraDepthTexturesCpp;
    const bool dynamicScale = GetAllowDynamicResolution() && GetGraphicsCaps().m_RenderTextures.hasDynamicResolution;
    RenderTexture* texture = GetTemporaryRenderTexture(-1, -1, 1, kDepthBufferKind, colorFormat,
                                                       dynamicScale ? kTempDynamicScale : 0u, 1, 0);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(kTexFilterNearest);
    RenderTexture::SetActive(texture);
    return texture;
}

void Camera::UpdateDepthTextures(CullResults& results, uint32_t flags)
{
    using namespace CameraDepthTexturesCpp;
    (void)flags;
    ShaderPassContext* passContext = GetShaderPassContext();
    if (passContext == nullptr)
        return;
    passContext->keywords.Disable(kKeywordSoftParticles);
    const bool softParticles = SoftParticlesWanted(*this);
    const int32_t path = results.parameters.renderingPath;
    const bool deferred = path == kDeferredLightPrePass || path == kDeferredShading;
    if (deferred && softParticles)
        passContext->keywords.Enable(kKeywordSoftParticles);
    uint32_t needed = GetDepthTextureMode();
    // A deferred path makes its own depth-normals texture from its G-buffer.
    if (deferred)
        needed &= ~kCameraDepthNormalsTexture;
    const bool wantDepth = (needed & kCameraDepthTexture) != 0;
    const bool wantDepthNormals = (needed & kCameraDepthNormalsTexture) != 0;
    if ((!wantDepth && !wantDepthNormals) || !GetGraphicsCaps().m_RenderTextures.hasNativeDepth || !IsValidToRender())
        return;
    SharedRendererScene* shared = results.GetOrCreateSharedRendererScene();
    if (shared == nullptr)
        return;
    if (wantDepth && softParticles)
        passContext->keywords.Enable(kKeywordSoftParticles);
    if (wantDepth)
        RenderDepthTypeTexture(*shared, *passContext, nullptr);
    if (Shader* depthNormals = wantDepthNormals ? DepthNormalsShader() : nullptr)
        RenderDepthTypeTexture(*shared, *passContext, depthNormals);
    // The OpenGL devices bind the camera's target again.
    RenderTexture::SetActive(m_CurrentTargetTexture);
    SetupRender(passContext, GetRenderMatrices(), CameraRenderFlags::kSetViewport);
}

void Camera::RenderDepthTypeTexture(SharedRendererScene& shared, ShaderPassContext& passContext, Shader* replacement)
{
    using namespace CameraDepthTexturesCpp;
    const DepthTypeKind& kind = replacement != nullptr ? kDepthNormalsTexture : kDepthTexture;
    RenderTexture*& slot = replacement != nullptr ? m_DepthNormalsTexture : m_DepthTexture;
    GfxDevice& device = GetGfxDevice();
    const ProfilerMarker& profilerMarker = kind.depthNormals ? GetMarkers().depthNormals : GetMarkers().depth;
    ProfilerMarkerScope marker(profilerMarker);
    GfxProfileScope gpu(device, profilerMarker);
    ReleaseTemporaryRenderTexture(slot);
    slot = MakeDepthTypeTexture(kind.name, kind.colorFormat);
    if (slot == nullptr)
        return;
    device.Clear(kGfxClearAll, kind.clearColor, 1.0f, 0);
    SetupRender(&passContext, GetRenderMatrices(), 0);
    ExecuteCommandBuffers(kind.before);
    if (replacement != nullptr)
        RenderCameraReplacementPass(shared, *replacement, "RenderType", passContext);
    else
        RenderCameraDepthPass(shared, ShaderReplacement(), 0, passContext);
    device.SetNegativeScaleFlip(false);
    for (const char* property : kind.properties)
        SetGlobalTexture(passContext, property, *slot);
    ExecuteCommandBuffers(kind.after);
}

void Camera::ReleaseDepthTextures()
{
    using namespace CameraDepthTexturesCpp;
    ReleaseTemporaryRenderTexture(m_DepthTexture);
    ReleaseTemporaryRenderTexture(m_DepthNormalsTexture);
    m_DepthTexture = nullptr;
    m_DepthNormalsTexture = nullptr;
}
