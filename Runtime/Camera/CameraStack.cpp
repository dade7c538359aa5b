#include "Runtime/Camera/CameraStack.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TemporaryRenderTextures.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/Sink/Format.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CameraStackCpp
{
QualityAntiAliasingSource s_QualityAntiAliasing = nullptr;
TierHDRSource s_TierHDR = nullptr;

constexpr int32_t kIntermediateLDRFormat = 8;  // R8G8B8A8_UNorm
constexpr int32_t kIntermediateHDRFormat = 48; // R16G16B16A16_SFloat
constexpr uint32_t kIntermediateFlags = 0x86;  // the descriptor's defaults and sRGB

// The installed source, else the loaded graphics settings' active tier, else allowed.
bool TierUsesHDR()
{
    if (s_TierHDR != nullptr)
        return s_TierHDR();
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings == nullptr || settings->GetActiveTierSettings().useHDR;
}

bool IsDeferredPath(int32_t path)
{
    return path == kRenderingPathDeferredLighting || path == kRenderingPathDeferredShading;
}

Camera* ResolveCamera(int32_t instanceID)
{
    return instanceID != 0 ? DynamicObjectCast<Camera>(FindLiveObject(instanceID)) : nullptr;
}

// The current camera's pixel size, else the first camera's; 1 x 1 at least.
void CameraSize(const CameraStackRenderingState& state, int32_t& width, int32_t& height)
{
    const Camera* camera = state.currentCamera != nullptr ? state.currentCamera : state.firstCamera;
    width = camera != nullptr ? std::max(camera->GetPixelWidth(), 1) : 1;
    height = camera != nullptr ? std::max(camera->GetPixelHeight(), 1) : 1;
}
constexpr const char* kBlitCopyShaderName = "Hidden/BlitCopy";
constexpr uint32_t kBlitMaterialHideFlags = 61;
int32_t s_BlitCopyMaterial = 0; // instance ID; 0 none
bool s_WarnedNoBlitShader = false;

// The copy material, made on first use from the copy shader found by name and made again when its
// shader is gone; null without the shader.
Material* GetBlitCopyMaterial()
{
    auto* material = static_cast<Material*>(InstanceIDToObject(s_BlitCopyMaterial));
    if (material != nullptr && material->GetShader() != nullptr)
        return material;
    Shader* shader = Shader::FindShaderByName(kBlitCopyShaderName);
    if (shader == nullptr)
    {
        // Every frame of an intermediate stack asks: one warning says it.
        if (!s_WarnedNoBlitShader)
            WarningString("Unable to blit. Shader is not yet initialized!");
        s_WarnedNoBlitShader = true;
        return nullptr;
    }
    if (material != nullptr)
        DestroySingleObject(material);
    material = Material::CreateMaterial(kBlitCopyShaderName, shader);
    material->SetHideFlags(kBlitMaterialHideFlags);
    s_BlitCopyMaterial = material->GetInstanceID();
    return material;
}

bool CanCopyTexture(const RenderTexture& source, const RenderTexture* destination)
{
    return destination != nullptr && destination->IsCreated() && destination->GetWidth() == source.GetWidth() &&
           destination->GetHeight() == source.GetHeight() && destination->GetColorFormat() == source.GetColorFormat() &&
           destination->GetAntiAliasing() <= 1 && source.GetAntiAliasing() <= 1;
}

// The source over the viewport of the active target, in clip space with the source's full range of
// texture coordinates.
void DrawCopyQuad(GfxDevice& device, Material& material, RenderTexture& source, ShaderPassContext& passContext)
{
    material.SetTexture(FastPropertyName::ToID("_MainTex"), source.GetInstanceID());
    if (!material.ApplyPass(device, 0, 0, passContext))
        return;
    const uint32_t channels = 1u << static_cast<int32_t>(ShaderChannel::Vertex) |
                              1u << static_cast<int32_t>(ShaderChannel::TexCoord0);
    device.ImmediateBegin(GfxPrimitiveType::Quads, channels);
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    for (const auto& corner : corners)
    {
        device.ImmediateTexCoord(corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0] * 2.0f - 1.0f, corner[1] * 2.0f - 1.0f, 0.0f);
    }
    device.ImmediateEnd();
}
} // namespace CameraStackCpp

using namespace CameraStackCpp;

bool operator==(const CameraStackKey& a, const CameraStackKey& b)
{
    return a.stereoEnabled == b.stereoEnabled && a.viewport.x == b.viewport.x && a.viewport.y == b.viewport.y &&
           a.viewport.width == b.viewport.width && a.viewport.height == b.viewport.height &&
           a.targetTexture == b.targetTexture && std::equal(std::begin(a.colorBuffers), std::end(a.colorBuffers),
                                                            std::begin(b.colorBuffers)) &&
           a.depthBuffer == b.depthBuffer;
}

// Cameras keep no explicit target buffers here, so only the viewport and the target texture vary.
void CalculateCameraStackKey(const Camera& camera, CameraStackKey& key)
{
    key = CameraStackKey();
    key.viewport = camera.GetNormalizedViewportRect();
    key.targetTexture = camera.GetTargetTexture();
    key.stereoEnabled = false;
}

void SetQualityAntiAliasingSource(QualityAntiAliasingSource source)
{
    s_QualityAntiAliasing = source;
}

void SetTierHDRSource(TierHDRSource source)
{
    s_TierHDR = source;
}

int32_t GetQualityMSAASampleCount()
{
    if (!GetGraphicsCaps().m_RenderTextures.hasMultisampled)
        return 1;
    const int32_t samples = s_QualityAntiAliasing != nullptr ? s_QualityAntiAliasing() : 1;
    return std::clamp(samples, 1, 8);
}

void FindCameraStacks(const dynamic_array<int32_t>& cameras, dynamic_array<CameraStack>& stacks)
{
    // Main thread only: the scratch lists are kept between frames.
    static dynamic_array<Camera*> s_Kept(kMemRenderer);
    static dynamic_array<CameraStackKey> s_Keys(kMemRenderer);
    s_Kept.clear();
    for (int32_t id : cameras)
    {
        Camera* camera = ResolveCamera(id);
        if (camera != nullptr && camera->IsActive() && camera->GetEnabled())
            s_Kept.push_back(camera);
    }
    s_Keys.resize_uninitialized(s_Kept.size());
    size_t count = s_Kept.empty() ? 0 : 1;
    for (size_t i = 0; i < s_Kept.size(); ++i)
    {
        CalculateCameraStackKey(*s_Kept[i], s_Keys[i]);
        if (i > 0 && !(s_Keys[i] == s_Keys[i - 1]))
            ++count;
    }
    // The records are reused, keeping their camera lists' storage.
    stacks.resize(count);
    for (CameraStack& stack : stacks)
    {
        stack.cameras.clear();
        stack.hasImageEffects = stack.hasCommandBufferImageEffects = stack.hdr = stack.deferred = false;
        stack.msaa = stack.dynamicResolution = stack.hasCommandBuffers = false;
    }
    if (count == 0)
        return;

    const bool dynamicResolutionSupported = GetGraphicsCaps().m_RenderTextures.hasDynamicResolution;
    size_t stackIndex = 0;
    for (size_t i = 0; i < s_Kept.size(); ++i)
    {
        if (i > 0 && !(s_Keys[i] == s_Keys[i - 1]))
            ++stackIndex;
        const Camera& camera = *s_Kept[i];
        CameraStack& stack = stacks[stackIndex];
        stack.cameras.push_back(camera.GetInstanceID());
        stack.hasImageEffects |= camera.GetForceIntoRenderTexture();
        stack.hdr |= camera.GetAllowHDR();
        stack.deferred |= IsDeferredPath(camera.CalculateRenderingPath());
        stack.msaa |= camera.GetAllowMSAA();
        stack.dynamicResolution |= camera.GetAllowDynamicResolution() && dynamicResolutionSupported;
        stack.key = s_Keys[i];
    }
    const int32_t samples = GetQualityMSAASampleCount();
    const bool tierHDR = TierUsesHDR();
    for (CameraStack& stack : stacks)
    {
        if (stack.deferred || samples <= 1)
            stack.msaa = false;
        stack.hdr = stack.hdr && tierHDR;
    }
}

void DropDestroyedStackTarget(RenderTexture* texture)
{
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* state = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    if (state != nullptr && state->key.targetTexture == texture)
        state->SetTargetTexture(nullptr);
}

int32_t CalculateTargetType(const CameraStackRenderingState& state)
{
    if (const RenderTexture* target = state.key.targetTexture)
    {
        if (state.hasCommandBufferImageEffects)
            return kCameraStackTargetIntermediate;
        const int32_t format = target->GetColorFormat();
        if (state.hdr && !IsHDRFormat(format) && !IsDepthFormat(format))
            return kCameraStackTargetIntermediate;
        if (state.deferred && target->GetAntiAliasing() > 1)
            return kCameraStackTargetIntermediate;
        return kCameraStackTargetCamera;
    }
    if (!state.deferred && state.key.explicitColorBufferCount > 0)
        return kCameraStackTargetCamera;
    if (state.hasImageEffects || state.hdr || state.deferred || state.dynamicResolution)
        return kCameraStackTargetIntermediate;
    if (state.msaa || GetQualityMSAASampleCount() == 1)
        return kCameraStackTargetBackBuffer;
    return kCameraStackTargetIntermediate;
}

void CameraStackRenderingState::InitForStack(const CameraStack& stack, bool firstStack)
{
    hasImageEffects = stack.hasImageEffects;
    hasCommandBufferImageEffects = stack.hasCommandBufferImageEffects;
    hdr = stack.hdr;
    deferred = stack.deferred;
    msaa = stack.msaa;
    dynamicResolution = stack.dynamicResolution;
    key = stack.key;
    hasCommandBuffers = stack.hasCommandBuffers;
    isFirstStack = firstStack;
    // Eye cameras need stereo, which nothing enables here.
    leftEyeCamera = rightEyeCamera = nullptr;
    firstCamera = stack.cameras.empty() ? nullptr : ResolveCamera(stack.cameras.front());
    lastCamera = stack.cameras.empty() ? nullptr : ResolveCamera(stack.cameras.back());
    targetType = CalculateTargetType(*this);
}

void CameraStackRenderingState::InitForSingleCamera(Camera& camera)
{
    isFirstStack = true;
    hasImageEffects = camera.GetForceIntoRenderTexture();
    hasCommandBufferImageEffects = false;
    hdr = camera.GetAllowHDR() && TierUsesHDR();
    deferred = IsDeferredPath(camera.CalculateRenderingPath());
    msaa = !deferred && camera.GetAllowMSAA() && GetQualityMSAASampleCount() > 1;
    dynamicResolution = camera.GetAllowDynamicResolution() && GetGraphicsCaps().m_RenderTextures.hasDynamicResolution;
    hasCommandBuffers = false;
    CalculateCameraStackKey(camera, key);
    currentCamera = firstCamera = lastCamera = &camera;
    leftEyeCamera = rightEyeCamera = nullptr;
    targetType = CalculateTargetType(*this);
}

bool CameraStackRenderingState::NeedsCopyOfPreviousImage() const
{
    if (targetType == kCameraStackTargetCamera || targetType == kCameraStackTargetBackBuffer)
        return false;
    if (currentCamera == nullptr || currentCamera != firstCamera)
        return false;
    const uint32_t clear = currentCamera->GetClearFlags();
    return clear == kCameraClearDepthOnly || clear == kCameraClearNothing;
}

RenderTexture* CameraStackRenderingState::GetTarget(bool forSource) const
{
    switch (targetType)
    {
        case kCameraStackTargetBackBuffer:
            return nullptr;
        case kCameraStackTargetCamera:
            return key.targetTexture;
        case kCameraStackTargetIntermediate:
            if (!forSource && IsLastCameraOfStack())
                return key.targetTexture;
            return intermediate;
        default:
            ErrorString(Format("Unknown camera stack stereo target type: %d.", targetType).c_str());
            return nullptr;
    }
}

RenderTexture* CameraStackRenderingState::GetEffectsFinalTarget() const
{
    if (targetType == kCameraStackTargetBackBuffer)
        return nullptr;
    return currentCamera != nullptr ? currentCamera->GetTargetTexture() : nullptr;
}

RenderTexture* CameraStackRenderingState::GetOrCreateStackTarget()
{
    if (targetType == kCameraStackTargetCamera)
        return key.targetTexture;
    if (targetType != kCameraStackTargetIntermediate)
        return nullptr;
    if (intermediate == nullptr)
    {
        RenderTextureDescriptor desc;
        CameraSize(*this, desc.width, desc.height);
        desc.antiAliasing = msaa ? GetQualityMSAASampleCount() : 1;
        desc.volumeDepth = 1;
        desc.mipCount = -1;
        desc.colorFormat = hdr ? kIntermediateHDRFormat : kIntermediateLDRFormat;
        desc.depthFormat = kRTDepth24;
        desc.dimension = kTexDim2D;
        desc.shadowSamplingMode = 2;
        desc.stereoUsage = 0;
        desc.memorylessMode = 0;
        desc.flags = kIntermediateFlags | (dynamicResolution ? kRTFlagDynamicallyScalable : 0u);
        intermediate = GetTemporaryRenderTexture(desc);
    }
    return intermediate;
}

RenderTexture* CameraStackRenderingState::GetOrCreateBuiltinRenderTexture(int32_t type, int32_t width, int32_t height,
                                                                          int32_t depthFormat, int32_t colorFormat,
                                                                          uint32_t flags, int32_t antiAliasing)
{
    if (type == kBuiltinTextureCurrentActive)
        return RenderTexture::GetActive(0);
    if (type < 0 || type >= kCameraBuiltinTextureSlots)
        return nullptr;
    if (builtinTextures[type] != nullptr)
        return builtinTextures[type];
    RenderTextureDescriptor desc;
    int32_t cameraWidth = 1;
    int32_t cameraHeight = 1;
    CameraSize(*this, cameraWidth, cameraHeight);
    desc.width = width == -1 ? cameraWidth : width;
    desc.height = height == -1 ? cameraHeight : height;
    desc.volumeDepth = 1;
    desc.depthFormat = depthFormat;
    desc.colorFormat = colorFormat;
    desc.antiAliasing = std::max(antiAliasing, 1);
    desc.flags |= flags;
    if (dynamicResolution)
        desc.flags |= kRTFlagDynamicallyScalable;
    RenderTexture* texture = GetTemporaryRenderTexture(desc);
    if (texture == nullptr)
        WarningString(Format("Failed to create temporary builtin render texture (type %i size %ix%i color format %i "
                             "depth format %i)",
                             type, width, height, colorFormat, depthFormat)
                          .c_str());
    builtinTextures[type] = texture;
    return texture;
}

RenderTexture* CameraStackRenderingState::GetBuiltinRenderTexture(int32_t type) const
{
    if (type == kBuiltinTextureCurrentActive)
        return RenderTexture::GetActive(0);
    return type >= 0 && type < kCameraBuiltinTextureSlots ? builtinTextures[type] : nullptr;
}

void CameraStackRenderingState::CopyIntermediateToFinalTarget(ShaderPassContext* passContext)
{
    if (targetType != kCameraStackTargetIntermediate || intermediate == nullptr || !IsLastCameraOfStack())
        return;
    RenderTexture* destination = GetCurrentFinalTarget();
    if (destination != nullptr && !destination->IsCreated())
        destination->Create();
    GfxDevice& device = GetGfxDevice();
    // The destination is bound first: binding may act on its contents (load actions).
    RenderTexture::SetActive(destination);
    if (CanCopyTexture(*intermediate, destination))
    {
        device.CopyTexture(intermediate->GetTextureID(), destination->GetTextureID());
        return;
    }
    Material* material = GetBlitCopyMaterial();
    if (material == nullptr)
        return;
    const RectInt savedViewport = device.GetViewport();
    const Rectf area = currentCamera->GetNormalizedViewportRect();
    const float width = static_cast<float>(device.GetActiveRenderSurfaceWidth());
    const float height = static_cast<float>(device.GetActiveRenderSurfaceHeight());
    const int32_t x0 = static_cast<int32_t>(std::lround(std::clamp(area.x, 0.0f, 1.0f) * width));
    const int32_t y0 = static_cast<int32_t>(std::lround(std::clamp(area.y, 0.0f, 1.0f) * height));
    const int32_t x1 = static_cast<int32_t>(std::lround(std::clamp(area.x + area.width, 0.0f, 1.0f) * width));
    const int32_t y1 = static_cast<int32_t>(std::lround(std::clamp(area.y + area.height, 0.0f, 1.0f) * height));
    device.SetViewport(RectInt{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)});
    if (passContext != nullptr)
        DrawCopyQuad(device, *material, *intermediate, *passContext);
    else
    {
        ShaderPassContext none;
        DrawCopyQuad(device, *material, *intermediate, none);
    }
    device.SetViewport(savedViewport);
}

void CameraStackRenderingState::ReleaseTextures()
{
    for (RenderTexture*& texture : builtinTextures)
    {
        ReleaseTemporaryRenderTexture(texture);
        texture = nullptr;
    }
    ReleaseTemporaryRenderTexture(intermediate);
    intermediate = nullptr;
}

CameraRenderingScope::CameraRenderingScope(Camera& camera)
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager != nullptr)
    {
        m_PreviousCamera = manager->GetCurrentCamera();
        m_PreviousState = manager->GetCurrentStackState();
        manager->SetCurrentCamera(&camera);
        manager->SetCurrentStackState(&m_State);
    }
    m_State.InitForSingleCamera(camera);
}

CameraRenderingScope::~CameraRenderingScope()
{
    m_State.ReleaseTextures();
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->SetCurrentCamera(m_PreviousCamera);
        manager->SetCurrentStackState(m_PreviousState);
    }
}
