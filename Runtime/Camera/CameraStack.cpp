/*
 * Groups consecutive cameras that draw to the same place into stacks, decides which surface a
 * stack renders into, and holds the temporary textures needed on the way. FindCameraStacks
 * compares neighbours by key and merges their features into one record; InitForStack loads that
 * record into the rendering state, and CalculateTargetType reduces it to a target type the target
 * getters switch on. The intermediate is made on first request and kept until ReleaseTextures. A
 * mono stack's intermediate reaches its final target through CopyIntermediateToFinalTarget; a
 * stereo stack is handed to the XR module by FinishStereoStack.
 */
#include "Runtime/Camera/CameraStack.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraXRModule.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace CameraStackCpp
{
// These three are process-wide and may be null. Without them the sample count falls back to 1, HDR
// to the graphics settings' active tier, and eye textures to none.
QualityAntiAliasingSource s_QualityAntiAliasing = nullptr;
TierHDRSource s_TierHDR = nullptr;
ICameraXRModule* s_XRModule = nullptr;

constexpr int32_t kFormatHalfFloatRGBA = 48;      // R16G16B16A16_SFloat
constexpr int32_t kFormatPackedFloatRGB = 74;     // B10G11R11_UFloatPack32
constexpr int32_t kFormatWideColorABGR = 75;      // A2B10G10R10_UNormPack32
constexpr int32_t kFormatWideColorARGB = 78;      // A2R10G10B10_UNormPack32
constexpr int32_t kTierHDRModePackedFloat = 2;
constexpr uint32_t kIntermediateFlags = 0x86;     // the descriptor's defaults and sRGB
constexpr uint32_t kMSAAIntermediateFlags = 0x186; // and no resolved colour surface
constexpr uint32_t kXRFormatFlag = 0x1000;
constexpr int32_t kLeftEye = 1;
constexpr int32_t kRightEye = 2;

// These are the types CalculateTargetType returns for a key with stereo enabled, and it returns
// none of them for other keys.
bool IsStereoType(int32_t type)
{
    return type == kCameraStackTargetEyeThroughIntermediate || type == kCameraStackTargetEyeDirect ||
           type == kCameraStackTargetEyeThroughMSAAIntermediate;
}

RenderTexture* EyeTexture(uint32_t eye)
{
    return s_XRModule != nullptr ? s_XRModule->GetEyeTexture(eye) : nullptr;
}

// The stack viewport's share of an eye texture's extent, rounded half up (floor, so a negative
// value rounds away from zero).
int32_t EyeShare(float viewportExtent, int32_t eyeExtent)
{
    // For example, half of an eye 1001 pixels wide is 500.5, plus 0.5 is 501, so the share is 501.
    return static_cast<int32_t>(std::floor(viewportExtent * static_cast<float>(eyeExtent) + 0.5f));
}

bool FullViewport(const Rectf& viewport)
{
    // The tolerance absorbs float error from a computed viewport: a width of 0.9999995 still
    // counts as full, 0.999 does not and sends a stereo stack through an intermediate.
    constexpr float kEpsilon = 1e-6f;
    return std::fabs(viewport.x) <= kEpsilon && std::fabs(viewport.y) <= kEpsilon &&
           std::fabs(viewport.width - 1.0f) <= kEpsilon && std::fabs(viewport.height - 1.0f) <= kEpsilon;
}

// The sum of the camera's per-event command-buffer lists.
size_t CommandBufferCount(const Camera& camera)
{
    return camera.GetRenderingEvents().GetCommandBufferCount();
}

// The installed source, else the loaded graphics settings' active tier, else allowed.
bool TierUsesHDR()
{
    // The installed source wins outright: the graphics settings are not consulted at all while one
    // is set.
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
    // Stacks name their cameras by instance ID, so one destroyed after the stacks were found
    // resolves to null here and not to a dangling pointer. ID 0 and objects that are not cameras
    // give null too, and callers must test for it.
    return instanceID != 0 ? DynamicObjectCast<Camera>(FindLiveObject(instanceID)) : nullptr;
}

// The current camera's pixel size, else the first camera's; 1 x 1 at least.
void CameraSize(const CameraStackRenderingState& state, int32_t& width, int32_t& height)
{
    // The first camera stands in before any camera is current, for instance when a target is
    // requested right after InitForStack.
    const Camera* camera = state.currentCamera != nullptr ? state.currentCamera : state.firstCamera;
    width = height = 1;
    if (camera == nullptr)
        return;
    // One rect for both: each of GetPixelWidth and GetPixelHeight works it out whole.
    const Rectf rect = camera->GetRoundedPixelRect();
    width = std::max(static_cast<int32_t>(rect.width), 1);
    height = std::max(static_cast<int32_t>(rect.height), 1);
}
// Set at the first failed blit and not cleared in this code, so the warning is given once per
// process and not once per stack.
bool s_WarnedNoBlitShader = false;

bool CanCopyTexture(const RenderTexture& source, const RenderTexture* destination)
{
    // A texture copy neither scales, converts nor resolves, so size, format and single sampling
    // must all agree. A null destination means the back buffer, which has no RenderTexture to copy
    // into and so takes the blit.
    return destination != nullptr && destination->IsCreated() && destination->GetWidth() == source.GetWidth() &&
           destination->GetHeight() == source.GetHeight() && destination->GetColorFormat() == source.GetColorFormat() &&
           destination->GetAntiAliasing() <= 1 && source.GetAntiAliasing() <= 1;
}

} // namespace CameraStackCpp

using namespace CameraStackCpp;

// Viewports are compared exactly, so cameras whose rectangles differ by the smallest float step
// land in separate stacks. The explicit buffer count is left out because it follows from the
// colour buffers, which are compared slot by slot.
bool operator==(const CameraStackKey& a, const CameraStackKey& b)
{
    return a.stereoEnabled == b.stereoEnabled && a.viewport.x == b.viewport.x && a.viewport.y == b.viewport.y &&
           a.viewport.width == b.viewport.width && a.viewport.height == b.viewport.height &&
           a.targetTexture == b.targetTexture && std::equal(std::begin(a.colorBuffers), std::end(a.colorBuffers),
                                                            std::begin(b.colorBuffers)) &&
           a.depthBuffer == b.depthBuffer;
}

// The back buffer's surfaces are kept as none: a camera never given buffers and one given the back
// buffer again draw alike and share a stack.
void CalculateCameraStackKey(const Camera& camera, CameraStackKey& key)
{
    // Every field written in place (camera stacks key each camera every frame): a cleared
    // temporary copied in cost more than the rest of the key.
    key.viewport = camera.GetNormalizedViewportRect();
    // The texture is held as a plain pointer. DropDestroyedStackTarget clears it from the current
    // state's key when the texture is destroyed.
    key.targetTexture = camera.GetTargetTexture();
    key.stereoEnabled = camera.GetStereoEnabled();
    key.explicitColorBufferCount = 0;
    GfxDevice* device = GetUncheckedGfxDevice();
    // Without a device both back buffer pointers are null, so any surface a camera names is then
    // kept as explicit.
    const RenderSurfaceBase* backColor = device != nullptr ? device->GetBackBufferColorSurface().object : nullptr;
    const RenderSurfaceBase* backDepth = device != nullptr ? device->GetBackBufferDepthSurface().object : nullptr;
    // A camera's slots past its count are empty.
    const int32_t count = camera.GetTargetColorBufferCount();
    // The loop runs over all the slots and not just the used ones: the key may be uninitialized or
    // hold another camera's buffers, and the comparison reads the whole array. With one explicit
    // buffer in slot 0, the remaining slots become null and the count is 1.
    for (int32_t i = 0; i < Camera::kMaxTargetColorBuffers; ++i)
    {
        RenderSurfaceBase* color = i < count ? camera.GetTargetColorBuffer(i).object : nullptr;
        const bool explicitBuffer = color != nullptr && color != backColor;
        key.colorBuffers[i] = explicitBuffer ? color : nullptr;
        key.explicitColorBufferCount += explicitBuffer ? 1 : 0;
    }
    RenderSurfaceBase* depth = camera.GetTargetDepthBuffer().object;
    key.depthBuffer = depth != backDepth ? depth : nullptr;
}

ICameraXRModule* GetCameraXRModule()
{
    return s_XRModule;
}

void SetCameraXRModule(ICameraXRModule* module)
{
    s_XRModule = module;
}

// Picks the colour format by trying candidates in falling order of preference: HDR if the caller
// and the tier both allow it, then the 10-bit formats unless forceLDR is set, then the eye
// texture's own format, then the device default. A failed HDR attempt falls through to the later
// steps, so hdrAllowed does not promise an HDR result.
int32_t GetIntermediateColorFormat(bool hdrAllowed, bool stereo, bool forceLDR)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool stereoOnES2 = stereo && caps.m_RendererType == kGfxRendererOpenGLES2;
    if (hdrAllowed && TierUsesHDR() && !stereoOnES2)
    {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        // Without graphics settings the mode is 1, which selects the half-float format.
        const int32_t mode = settings != nullptr ? settings->GetActiveTierSettings().hdrMode : 1;
        const int32_t preferred = mode == kTierHDRModePackedFloat ? kFormatPackedFloatRGB : kFormatHalfFloatRGBA;
        // The preferred format must support blending. If it does not, half float is tried again
        // with the weaker demand of being renderable, so a device that renders to it without
        // blending still gets HDR.
        if (caps.IsFormatSupported(preferred, kFormatUsageBlend, kFormatNoFallback))
            return preferred;
        if (caps.IsFormatSupported(kFormatHalfFloatRGBA, kFormatUsageRender, kFormatNoFallback))
            return kFormatHalfFloatRGBA;
    }
    if (!forceLDR)
    {
        for (int32_t format : {kFormatWideColorABGR, kFormatWideColorARGB})
            if (caps.IsFormatSupported(format, kFormatUsageRender, kFormatNoFallback))
                return format;
    }
    // An eye texture must exist before its descriptor is asked for; a module that has none yet
    // leaves the choice to the device default.
    if (s_XRModule != nullptr && s_XRModule->GetEyeTexture(0) != nullptr)
        return s_XRModule->GetEyeTextureDesc().colorFormat;
    return caps.GetDefaultFormat(kDefaultFormatColor);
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
    // Without multisampled render textures the answer is 1 whatever the quality setting says.
    // Callers treat 1 as no MSAA.
    if (!GetGraphicsCaps().m_RenderTextures.hasMultisampled)
        return 1;
    const int32_t samples = s_QualityAntiAliasing != nullptr ? s_QualityAntiAliasing() : 1;
    // A source that answers 0 is read as 1 sample, and one that answers 16 is held to 8.
    return std::clamp(samples, 1, 8);
}

// Gathers in one record the global inputs that stack keys, flags and target types are worked out
// from. No camera is looked at, and the pointers are borrowed from their owners.
CameraStackSettings CameraStackSettings::Current()
{
    CameraStackSettings current;
    current.device = GetUncheckedGfxDevice();
    // With no device the back buffer fields keep the values the record was constructed with.
    if (current.device != nullptr)
    {
        current.backColor = current.device->GetBackBufferColorSurface().object;
        current.backDepth = current.device->GetBackBufferDepthSurface().object;
    }
    current.settings = GetGraphicsSettingsPtr();
    // Without graphics settings the tier counts as forward, which IsDeferredPath does not take for
    // a deferred path.
    current.tierRenderingPath =
        current.settings != nullptr ? current.settings->GetActiveTierSettings().renderingPath : kRenderingPathForward;
    current.msaaSamples = GetQualityMSAASampleCount();
    current.tierHDR = TierUsesHDR();
    current.xrModule = s_XRModule;
    current.stereoActive = s_XRModule != nullptr && s_XRModule->IsStereoActive();
    const GraphicsCaps& caps = GetGraphicsCaps();
    current.dynamicResolution = caps.m_RenderTextures.hasDynamicResolution;
    current.deferredLighting = caps.m_SupportsDeferredLighting;
    current.deferredShading = caps.m_SupportsDeferredShading;
    return current;
}

// Works in two passes over the live, active and enabled cameras: the first computes keys and
// counts the stacks, the second fills them. Only neighbours are compared, so camera order is kept:
// keys A, A, B, A give three stacks and not two, since merging the last A into the first stack
// would draw it before B.
void FindCameraStacks(const dynamic_array<int32_t>& cameras, dynamic_array<CameraStack>& stacks)
{
    // Main thread only: the scratch lists are kept between frames, and never destroyed: destroyed at
    // process exit, they would give their storage back after the memory manager shut down (which
    // ignores it), leaving it unreachable.
    static dynamic_array<Camera*>& s_Kept = *QUARN_NEW_ARGS(dynamic_array<Camera*>, kMemRenderer, kMemRenderer);
    static dynamic_array<CameraStackKey>& s_Keys =
        *QUARN_NEW_ARGS(dynamic_array<CameraStackKey>, kMemRenderer, kMemRenderer);
    s_Kept.clear();
    for (int32_t id : cameras)
    {
        Camera* camera = ResolveCamera(id);
        if (camera != nullptr && camera->IsActive() && camera->GetEnabled())
            s_Kept.push_back(camera);
    }
    // The entries start uninitialized, which is fine because CalculateCameraStackKey writes each
    // key before the comparison with its predecessor reads it.
    s_Keys.resize_uninitialized(s_Kept.size());
    // The first kept camera opens a stack by itself; after that each change of key adds one.
    size_t count = s_Kept.empty() ? 0 : 1;
    for (size_t i = 0; i < s_Kept.size(); ++i)
    {
        CalculateCameraStackKey(*s_Kept[i], s_Keys[i]);
        if (i > 0 && !(s_Keys[i] == s_Keys[i - 1]))
            ++count;
    }
    // The records are reused, keeping their camera lists' storage.
    stacks.resize(count);
    // Reused records still hold the last call's values. The second pass appends cameras and ORs
    // flags, so stale ones would leak into the new stacks.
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
        // This test must match the counting pass exactly, or stackIndex could run past the records
        // made for it.
        if (i > 0 && !(s_Keys[i] == s_Keys[i - 1]))
            ++stackIndex;
        const Camera& camera = *s_Kept[i];
        CameraStack& stack = stacks[stackIndex];
        // The stack's key is its last camera's (copied once, not at every camera).
        if (i + 1 == s_Kept.size() || !(s_Keys[i + 1] == s_Keys[i]))
            stack.key = s_Keys[i];
        stack.cameras.push_back(camera.GetInstanceID());
        // The flags are ORed: a feature wanted by one camera applies to the whole stack, because
        // its cameras share a target.
        stack.hasImageEffects |= camera.GetForceIntoRenderTexture() || camera.HasImageFilters();
        stack.hasCommandBufferImageEffects |= camera.HasCommandBufferImageFilters();
        stack.hasCommandBuffers |= CommandBufferCount(camera) > 0;
        stack.hdr |= camera.GetAllowHDR();
        stack.deferred |= IsDeferredPath(camera.CalculateRenderingPath());
        stack.msaa |= camera.GetAllowMSAA();
        stack.dynamicResolution |= camera.GetAllowDynamicResolution() && dynamicResolutionSupported;
    }
    const int32_t samples = GetQualityMSAASampleCount();
    const bool tierHDR = TierUsesHDR();
    // These rules need the merged flags, so they wait until all cameras are in. With one forward
    // camera that allows MSAA and one deferred camera in the same stack, msaa is first set and
    // then dropped here for both.
    for (CameraStack& stack : stacks)
    {
        if (stack.deferred || samples <= 1)
            stack.msaa = false;
        stack.hdr = stack.hdr && tierHDR;
    }
}

// Forgets a destroyed texture where the current stack's key still points at it. The state's target
// getters return that pointer directly, so it must not outlive the texture. With the key cleared,
// an intermediate stack's last camera resolves to the back buffer.
void DropDestroyedStackTarget(RenderTexture* texture)
{
    // A camera naming the texture by its ID finds no target from now on.
    Camera::NoteStackInputsChanged();
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* state = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    if (state != nullptr && state->key.targetTexture == texture)
        state->SetTargetTexture(nullptr);
}

int32_t CalculateTargetType(const CameraStackRenderingState& state)
{
    // With an empty camera list the command buffer check finds nothing, so a stereo MSAA stack may
    // be typed differently here than with its real cameras.
    return CalculateTargetType(state, dynamic_array<int32_t>(kMemTempAlloc));
}

// Chooses how a stack reaches its final surface, from state fields that must already be set. The
// tests are ordered: stereo first, then a target texture, then explicit buffers, then the back
// buffer. The direct types are chosen when nothing in the stack needs an intermediate surface.
int32_t CalculateTargetType(const CameraStackRenderingState& state, const dynamic_array<int32_t>& cameras)
{
    if (state.key.stereoEnabled)
    {
        // Set when MSAA is on and a camera has a command buffer naming a builtin target. Without
        // MSAA the question does not arise and the cameras are not searched.
        bool needsResolve = false;
        if (state.msaa)
        {
            for (int32_t id : cameras)
            {
                const Camera* camera = ResolveCamera(id);
                if (camera != nullptr && camera->HasCommandBufferNamingBuiltinTarget())
                {
                    needsResolve = true;
                    break;
                }
            }
        }
        const RenderTexture* eyeTexture = EyeTexture(0);
        // Rendering straight into the eye texture needs the whole viewport, an existing eye
        // texture, no effects, HDR or deferred shading, and the first stack. One miss is enough: a
        // second stereo stack goes through an intermediate even if it is otherwise plain.
        if (!FullViewport(state.key.viewport) || eyeTexture == nullptr || state.hasImageEffects || state.hdr ||
            state.deferred || needsResolve || !state.isFirstStack)
            return kCameraStackTargetEyeThroughIntermediate;
        if (!state.msaa)
            return kCameraStackTargetEyeDirect;
        const RenderTextureCaps& rt = GetGraphicsCaps().m_RenderTextures;
        // The module is known to exist here, because EyeTexture returned a texture and it returns
        // null without one. What decides is whether the device can multisample that kind of eye
        // texture; if not, a multisampled intermediate takes its place.
        switch (s_XRModule->GetEyeTextureKind())
        {
            case kXREyeTextureArray:
                return rt.hasMultisampled2DArray ? kCameraStackTargetEyeDirect
                                                 : kCameraStackTargetEyeThroughMSAAIntermediate;
            case kXREyeTexture2D:
                return rt.hasMultisampledEyeTexture ? kCameraStackTargetEyeDirect
                                                    : kCameraStackTargetEyeThroughMSAAIntermediate;
            default:
                return kCameraStackTargetEyeDirect;
        }
    }
    if (const RenderTexture* target = state.key.targetTexture)
    {
        if (state.hasCommandBufferImageEffects)
            return kCameraStackTargetIntermediate;
        const int32_t format = target->GetColorFormat();
        // An HDR stack cannot keep its range in an LDR texture, so it renders to an intermediate
        // first. Depth formats are exempt, as they hold no colour to lose.
        if (state.hdr && !IsHDRFormat(format) && !IsDepthFormat(format))
            return kCameraStackTargetIntermediate;
        // A deferred stack has msaa off, so its intermediate is made with one sample, whatever the
        // target's own sample count is.
        if (state.deferred && target->GetAntiAliasing() > 1)
            return kCameraStackTargetIntermediate;
        return kCameraStackTargetCamera;
    }
    // The camera binds explicit buffers itself, so they count as its own target. A deferred stack
    // is excluded and goes on to the intermediate.
    if (!state.deferred && state.key.explicitColorBufferCount > 0)
        return kCameraStackTargetCamera;
    if (state.hasImageEffects || state.hdr || state.deferred || state.dynamicResolution)
        return kCameraStackTargetIntermediate;
    // A stack without MSAA uses the back buffer only when the quality level asks for one sample.
    // At a quality of 4 samples with msaa off, the result is an intermediate, which
    // MakeIntermediateDesc gives a single sample.
    if (state.msaa || GetQualityMSAASampleCount() == 1)
        return kCameraStackTargetBackBuffer;
    return kCameraStackTargetIntermediate;
}

void CameraStackRenderingState::InitForStack(const CameraStack& stack, bool firstStack)
{
    // Must come first: GetOrCreateStackTarget keeps an intermediate that is already allocated, so
    // the previous stack's texture would be reused here with the wrong size or format.
    ReleaseTextures();
    currentCamera = nullptr;
    hasImageEffects = stack.hasImageEffects;
    hasCommandBufferImageEffects = stack.hasCommandBufferImageEffects;
    hdr = stack.hdr;
    deferred = stack.deferred;
    msaa = stack.msaa;
    dynamicResolution = stack.dynamicResolution;
    key = stack.key;
    hasCommandBuffers = stack.hasCommandBuffers;
    isFirstStack = firstStack;
    eyeIndex = 0;
    firstCamera = stack.cameras.empty() ? nullptr : ResolveCamera(stack.cameras.front());
    lastCamera = stack.cameras.empty() ? nullptr : ResolveCamera(stack.cameras.back());
    // The eye cameras: a last camera that targets one eye, and a stereo camera before it then
    // renders the other eye.
    leftEyeCamera = rightEyeCamera = nullptr;
    if (lastCamera != nullptr)
    {
        // Example: in a stack that ends with stereo camera A and then B targeting the right eye, B
        // becomes the right eye camera and A the left. If A is not stereo, the left one stays
        // null.
        if (lastCamera->GetTargetEye() == kRightEye)
            rightEyeCamera = lastCamera;
        else if (lastCamera->GetTargetEye() == kLeftEye)
            leftEyeCamera = lastCamera;
        const bool eyeCamera = leftEyeCamera != nullptr || rightEyeCamera != nullptr;
        Camera* previous = eyeCamera && stack.cameras.size() >= 2
                               ? ResolveCamera(stack.cameras[stack.cameras.size() - 2])
                               : nullptr;
        if (previous != nullptr && previous->GetStereoEnabled())
        {
            if (leftEyeCamera == lastCamera)
                rightEyeCamera = previous;
            else if (rightEyeCamera == lastCamera)
                leftEyeCamera = previous;
        }
    }
    // Comes after the other fields because the calculation reads the key, the feature flags and
    // isFirstStack from this state.
    targetType = CalculateTargetType(*this, stack.cameras);
    if (s_XRModule != nullptr)
        s_XRModule->SetStackRendersForward(!deferred);
}

// Builds the state from one camera, as if it were a stack of its own that comes first. Nothing is
// released beforehand, so the state should hold no textures; CameraRenderingScope calls it on its
// own member state.
void CameraStackRenderingState::InitForSingleCamera(Camera& camera)
{
    isFirstStack = true;
    hasImageEffects = camera.GetForceIntoRenderTexture() || camera.HasImageFilters();
    hasCommandBufferImageEffects = camera.HasCommandBufferImageFilters();
    hasCommandBufferImageEffects = false;
    hdr = camera.GetAllowHDR() && TierUsesHDR();
    deferred = IsDeferredPath(camera.CalculateRenderingPath());
    // The same rule FindCameraStacks applies to a merged stack: deferred rendering or a quality of
    // one sample turns MSAA off.
    msaa = !deferred && camera.GetAllowMSAA() && GetQualityMSAASampleCount() > 1;
    dynamicResolution = camera.GetAllowDynamicResolution() && GetGraphicsCaps().m_RenderTextures.hasDynamicResolution;
    hasCommandBuffers = CommandBufferCount(camera) > 0;
    CalculateCameraStackKey(camera, key);
    currentCamera = firstCamera = lastCamera = &camera;
    leftEyeCamera = rightEyeCamera = nullptr;
    eyeIndex = 0;
    dynamic_array<int32_t> cameras(kMemTempAlloc);
    cameras.push_back(camera.GetInstanceID());
    // The key and flags must be in place by now, and the next line needs the type to know whether
    // an intermediate has to be allocated.
    targetType = CalculateTargetType(*this, cameras);
    camera.SetCurrentTargetTexture(GetOrCreateStackTarget());
}

// Tells whether what was drawn earlier must be brought into the stack's target before rendering. A
// camera that clears only depth, or nothing, expects to draw over that image. Later cameras of the
// stack already find the earlier ones' output in the shared target, so only the first can need it.
bool CameraStackRenderingState::NeedsCopyOfPreviousImage() const
{
    if (targetType == kCameraStackTargetCamera || targetType == kCameraStackTargetBackBuffer)
        return false;
    if (currentCamera == nullptr || currentCamera != firstCamera)
        return false;
    const uint32_t clear = currentCamera->GetClearFlags();
    return clear == kCameraClearDepthOnly || clear == kCameraClearNothing;
}

// Gives the texture the current camera reads from or writes to, where null as a destination stands
// for the back buffer. Creates nothing: GetOrCreateStackTarget has to allocate the intermediate
// first.
RenderTexture* CameraStackRenderingState::GetTarget(bool forSource) const
{
    switch (targetType)
    {
        case kCameraStackTargetBackBuffer:
            return nullptr;
        case kCameraStackTargetCamera:
            // Without a target texture the camera binds its explicit target buffers itself
            // (Camera::SetRenderTargetAndViewport), or the back buffer.
            return key.targetTexture;
        case kCameraStackTargetIntermediate:
            // The last camera reads the intermediate but writes to the final target, so the two
            // answers differ for it. For earlier cameras both are the intermediate.
            if (!forSource && IsLastCameraOfStack())
                return key.targetTexture;
            return intermediate.GetEye(eyeIndex);
        default:
            return GetStereoTarget(forSource);
    }
}

RenderTexture* CameraStackRenderingState::GetStereoTarget(bool forSource) const
{
    switch (targetType)
    {
        case kCameraStackTargetEyeThroughMSAAIntermediate:
            return intermediate.GetEye(eyeIndex);
        case kCameraStackTargetEyeDirect:
            return EyeTexture(eyeIndex);
        case kCameraStackTargetEyeThroughIntermediate:
        {
            // In a pair of eye cameras each one finishes its own eye, so the first must write to
            // the eye texture too, although it is not the stack's last camera.
            const bool eyeCamera = currentCamera != nullptr &&
                                   (currentCamera == leftEyeCamera || currentCamera == rightEyeCamera);
            if (forSource || (!eyeCamera && !IsLastCameraOfStack()))
                return intermediate.GetEye(eyeIndex);
            return EyeTexture(eyeIndex);
        }
        default:
            ErrorString(Format("Unknown camera stack stereo target type: %d.", targetType).c_str());
            return nullptr;
    }
}

// Names where image effects leave their result, past any intermediate. It depends on the target
// type and the current camera, not on whether that camera is the stack's last.
RenderTexture* CameraStackRenderingState::GetEffectsFinalTarget() const
{
    if (targetType == kCameraStackTargetBackBuffer)
        return nullptr;
    if (IsStereoType(targetType))
        return EyeTexture(eyeIndex);
    return currentCamera != nullptr ? currentCamera->GetTargetTexture() : nullptr;
}

bool CameraStackRenderingState::UsesDynamicScaling() const
{
    const bool supported = GetGraphicsCaps().m_RenderTextures.hasDynamicResolution;
    // A target texture's own flag decides and the cameras' wishes are ignored, since a texture
    // made without scaling cannot follow a scaled stack.
    if (key.targetTexture != nullptr)
        return supported && (key.targetTexture->GetRenderTextureDesc().flags & kRTFlagDynamicallyScalable) != 0;
    // Cameras keep no explicit target buffers here, so the stack's own flag decides.
    return dynamicResolution;
}

// Describes the stack's intermediate from the target type, key and flags, so those must be final
// before it is called. The size comes from the eye texture for stereo stacks and from the camera's
// pixel rect otherwise.
RenderTextureDescriptor CameraStackRenderingState::MakeIntermediateDesc() const
{
    RenderTextureDescriptor desc;
    const bool stereo = IsStereoType(targetType);
    if (stereo && s_XRModule != nullptr)
    {
        const RenderTextureDescriptor eye = s_XRModule->GetEyeTextureDesc();
        // An eye 2000 pixels wide and a viewport width of 0.5 give a width of 1000. Depth and
        // dimension are taken over unchanged, so an array eye texture gets an array intermediate.
        desc.width = EyeShare(key.viewport.width, eye.width);
        desc.height = EyeShare(key.viewport.height, eye.height);
        desc.volumeDepth = eye.volumeDepth;
        desc.dimension = eye.dimension;
        desc.stereoUsage = eye.stereoUsage;
    }
    else
    {
        CameraSize(*this, desc.width, desc.height);
        desc.volumeDepth = 1;
        desc.dimension = kTexDim2D;
        desc.stereoUsage = 0;
    }
    // The msaa flag already accounts for deferred rendering and the device's limits, so the
    // quality count can be used as it is.
    desc.antiAliasing = msaa ? GetQualityMSAASampleCount() : 1;
    desc.mipCount = -1;
    desc.colorFormat = GetIntermediateColorFormat(hdr, key.stereoEnabled, deferred);
    desc.depthFormat = kRTDepth24;
    desc.shadowSamplingMode = 2;
    desc.memorylessMode = 0;
    desc.flags = kIntermediateFlags;
    if (targetType == kCameraStackTargetEyeThroughMSAAIntermediate)
    {
        // A top-left texture origin takes no vertical flip.
        desc.flags = kMSAAIntermediateFlags;
        if (!GetGraphicsCaps().m_RenderTextures.usesOpenGLTextureCoords)
            desc.flags &= ~static_cast<uint32_t>(kRTFlagAllowVerticalFlip);
    }
    // Asked after the colour format is settled, because the module's answer depends on it.
    if (stereo && s_XRModule != nullptr && s_XRModule->ColorFormatNeedsDepthTextureFlag(desc.colorFormat))
        desc.flags |= kXRFormatFlag;
    if (UsesDynamicScaling())
        desc.flags |= kRTFlagDynamicallyScalable;
    return desc;
}

// Returns the surface the whole stack renders into. The direct types have one already; the others
// allocate the intermediate on the first call, and later calls return that same texture. A change
// of size or flags therefore has no effect until ReleaseTextures has run.
RenderTexture* CameraStackRenderingState::GetOrCreateStackTarget()
{
    switch (targetType)
    {
        case kCameraStackTargetCamera:
            return key.targetTexture;
        case kCameraStackTargetBackBuffer:
            return nullptr;
        case kCameraStackTargetEyeDirect:
            return EyeTexture(eyeIndex);
        default:
            break;
    }
    if (!intermediate.IsAllocated())
        intermediate.Allocate(MakeIntermediateDesc(),
                              s_XRModule != nullptr && s_XRModule->UsesOneTextureForBothEyes());
    return intermediate.GetEye(eyeIndex);
}

RenderTexture* CameraStackRenderingState::GetOrCreateBuiltinRenderTexture(int32_t type, int32_t width, int32_t height,
                                                                          int32_t depthFormat, int32_t colorFormat,
                                                                          uint32_t flags, int32_t antiAliasing)
{
    // The currently active texture is a lookup and not a slot, so it is handled before the range
    // test and is not recorded for release.
    if (type == kBuiltinTextureCurrentActive)
        return RenderTexture::GetActive(0);
    if (type < 0 || type >= kCameraBuiltinTextureSlots)
        return nullptr;
    // A slot already filled is returned as it is, even if this request names another size or
    // format. The first request in a stack decides.
    if (builtinTextures[type] != nullptr)
        return builtinTextures[type];
    uint32_t poolFlags = flags;
    if (UsesDynamicScaling())
        poolFlags |= kTempRTDynamicallyScalable;
    int32_t requestWidth = width;
    int32_t requestHeight = height;
    int32_t volumeDepth = 1;
    if (targetType == kCameraStackTargetEyeThroughIntermediate && s_XRModule != nullptr)
    {
        // Here -1 means the stack viewport's share of the eye texture, so effects match the
        // intermediate's size. Explicit sizes pass through.
        const RenderTextureDescriptor eye = s_XRModule->GetEyeTextureDesc();
        if (requestWidth == -1)
            requestWidth = EyeShare(key.viewport.width, eye.width);
        if (requestHeight == -1)
            requestHeight = EyeShare(key.viewport.height, eye.height);
        if (eye.dimension == kTexDim2DArray)
        {
            // An array eye texture needs both the slice count and the flag, so that the temporary
            // holds one slice per eye.
            volumeDepth = 2;
            poolFlags |= kTempRTTwoSliceArray;
        }
    }
    // The pool takes -1 as the current camera's size.
    int32_t cameraWidth = 1;
    int32_t cameraHeight = 1;
    CameraSize(*this, cameraWidth, cameraHeight);
    // Each dimension is resolved separately: -1 by 256 with a 1920 by 1080 camera gives 1920 by
    // 256. A stereo request was already resolved above and no longer holds -1.
    RenderTexture* texture = GetTemporaryRenderTexture(requestWidth == -1 ? cameraWidth : requestWidth,
                                                       requestHeight == -1 ? cameraHeight : requestHeight, volumeDepth,
                                                       depthFormat, colorFormat, poolFlags, antiAliasing, 0);
    // Failure is reported and null is returned. The message prints the size as requested, so it
    // can show -1.
    if (texture == nullptr)
        WarningString(Format("Failed to create temporary builtin render texture (type %i size %ix%i color format %i "
                             "depth format %i)",
                             type, width, height, colorFormat, depthFormat)
                          .c_str());
    // A failed creation leaves the slot null and its bit clear, so the next request tries again.
    builtinTextures[type] = texture;
    // One bit per slot lets ReleaseTextures skip empty slots: type 3 sets the value 8. The mask is
    // handled as 32 bits, so the slot count must not exceed 32.
    if (texture != nullptr)
        heldBuiltinTextures |= 1u << type;
    return texture;
}

// Looks up without creating: null means the slot has not been requested since the last release, or
// the type is out of range.
RenderTexture* CameraStackRenderingState::GetBuiltinRenderTexture(int32_t type) const
{
    if (type == kBuiltinTextureCurrentActive)
        return RenderTexture::GetActive(0);
    return type >= 0 && type < kCameraBuiltinTextureSlots ? builtinTextures[type] : nullptr;
}

// Brings a mono stack's finished image to its target once the last camera is done; for other
// target types or earlier cameras it does nothing. It prefers a plain texture copy and otherwise
// draws with the copy material into the camera's part of the target.
void CameraStackRenderingState::CopyIntermediateToFinalTarget(ShaderPassContext* passContext)
{
    RenderTexture* source = intermediate.GetEye(eyeIndex);
    if (targetType != kCameraStackTargetIntermediate || source == nullptr || !IsLastCameraOfStack())
        return;
    RenderTexture* destination = GetCurrentFinalTarget();
    // The target may not have been created on the device yet; it must be before it is bound, and
    // before CanCopyTexture tests for that.
    if (destination != nullptr && !destination->IsCreated())
        destination->Create();
    GfxDevice& device = GetGfxDevice();
    // The destination is bound first: binding may act on its contents (load actions).
    RenderTexture::SetActive(destination);
    if (CanCopyTexture(*source, destination))
    {
        device.CopyTexture(source->GetTextureID(), destination->GetTextureID());
        return;
    }
    Material* material = FindBlitMaterial(BlitMaterialKind::Copy);
    if (material == nullptr)
    {
        // Every frame of an intermediate stack asks: one warning says it.
        if (!s_WarnedNoBlitShader)
            WarningString("Unable to blit. Shader is not yet initialized!");
        s_WarnedNoBlitShader = true;
        return;
    }
    const RectInt savedViewport = device.GetViewport();
    const Rectf area = currentCamera->GetNormalizedViewportRect();
    const float width = static_cast<float>(device.GetActiveRenderSurfaceWidth());
    const float height = static_cast<float>(device.GetActiveRenderSurfaceHeight());
    // The edges are rounded, not the width, so neighbouring viewports meet without gap or overlap.
    // On a surface 1001 wide, the left half ends at 500.5, rounded to 501, and the right half
    // starts at 501, giving widths of 501 and 500.
    const int32_t x0 = static_cast<int32_t>(std::lround(std::clamp(area.x, 0.0f, 1.0f) * width));
    const int32_t y0 = static_cast<int32_t>(std::lround(std::clamp(area.y, 0.0f, 1.0f) * height));
    const int32_t x1 = static_cast<int32_t>(std::lround(std::clamp(area.x + area.width, 0.0f, 1.0f) * width));
    const int32_t y1 = static_cast<int32_t>(std::lround(std::clamp(area.y + area.height, 0.0f, 1.0f) * height));
    // The blit is told to keep the viewport, so this rectangle is what confines the image. An area
    // wholly outside the target clamps to zero size.
    device.SetViewport(RectInt{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)});
    const Vector2f scale(1.0f, 1.0f);
    const Vector2f offset(0.0f, 0.0f);
    if (passContext != nullptr)
        ImageFilters::Blit(*passContext, source, destination, 0, *material, -1, BlitFlags::kKeepViewport, -1, scale,
                           offset);
    else
    {
        // The blit takes its context by reference, so a caller without one gets an empty local
        // context.
        ShaderPassContext none;
        ImageFilters::Blit(none, source, destination, 0, *material, -1, BlitFlags::kKeepViewport, -1, scale, offset);
    }
    device.SetViewport(savedViewport);
}

// Closes a stereo stack after both eyes are drawn. The module gets the intermediates and the
// current camera before it is told that eye rendering is complete, so both are in its hands by
// then. Mono stacks are left to CopyIntermediateToFinalTarget.
void CameraStackRenderingState::FinishStereoStack()
{
    if (s_XRModule == nullptr || !IsStereoType(targetType))
        return;
    s_XRModule->TakeStackIntermediate(intermediate.GetEye(0), intermediate.GetRight(),
                                      targetType == kCameraStackTargetEyeThroughMSAAIntermediate);
    s_XRModule->SetCurrentCamera(currentCamera);
    s_XRModule->StackEyeRenderingComplete();
}

// Gives back everything this state obtained, and may be called repeatedly: with the mask at zero
// and no intermediate allocated it does nothing.
void CameraStackRenderingState::ReleaseTextures()
{
    // Each round handles the lowest set bit and then clears it: a mask of binary 1010 releases
    // slot 1, then slot 3.
    for (uint32_t held = heldBuiltinTextures; held != 0; held &= held - 1)
    {
        RenderTexture*& texture = builtinTextures[std::countr_zero(held)];
        ReleaseTemporaryRenderTexture(texture);
        texture = nullptr;
    }
    heldBuiltinTextures = 0;
    if (intermediate.IsAllocated())
        intermediate.Release();
}

// Makes one camera current for the lifetime of this object and remembers what was current before,
// so scopes can nest. The state is published to the manager before it is initialized, so code
// reached from the initialization already finds this camera and state there.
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
    // Given back, the intermediate is destroyed: the camera must not keep it as its target.
    Camera* camera = m_State.firstCamera;
    // Only a target that is still one of this state's intermediates is replaced; one set by other
    // code in the meantime is kept. The comparison needs the intermediate's pointers, so it comes
    // before the release.
    if (camera != nullptr && m_State.intermediate.IsAllocated() &&
        (camera->GetCurrentTargetTexture() == m_State.intermediate.GetEye(0) ||
         camera->GetCurrentTargetTexture() == m_State.intermediate.GetRight()))
        camera->SetCurrentTargetTexture(camera->GetTargetTexture());
    m_State.ReleaseTextures();
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        // Restored last, so this camera and state stay current while the textures are released.
        manager->SetCurrentCamera(m_PreviousCamera);
        manager->SetCurrentStackState(m_PreviousState);
    }
}
