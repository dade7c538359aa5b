// One camera's frame: the guarded render sequence with its script messages, the render set-up and
// the camera's shader constants, the clear, command-buffer events, custom renders from script with
// the device state saved around them, and the hand-off of the cull results to the render loop.
//
// The skybox step draws the sky through the sky's hook (SkyboxHook.h), the halo-and-flare step the
// lens flares through the lens effects' hook (LensEffectHooks.h). Not drawn here: depth textures, halos
// (a render-loop phase), image effects and the GUI layer (their steps run their events only), stereo.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Shadows/PersistentShadowMaps.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/CameraScriptDelegates.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CameraXRModule.h"
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecute.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"
#include "Runtime/Camera/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/SkyboxHook.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LightData/LensEffectHooks.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace CameraRenderCpp
{
// The render loop's entry points. Code here tests an entry for null before calling it, so cameras
// work without a loop and then only clear.
RenderLoopFunctions s_RenderLoop;
// Called by CustomRender before it draws, and changed in place through GetPlayerRenderHooks.
PlayerRenderHooks s_PlayerHooks;
// Runs as the last drawing step of Render, for cameras that ask for the debug view.
CameraGIDebugViewHook s_GIDebugViewHook = nullptr;

// Indexed by the event's number, so the order must follow the event values. A missing name would
// leave a null pointer at the end, and the marker names are built from these strings.
const char* const kEventNames[kCameraEventCount] = {
    "BeforeDepthTexture", "AfterDepthTexture", "BeforeDepthNormalsTexture", "AfterDepthNormalsTexture",
    "BeforeGBuffer", "AfterGBuffer", "BeforeLighting", "AfterLighting", "BeforeFinalPass", "AfterFinalPass",
    "BeforeForwardOpaque", "AfterForwardOpaque", "BeforeImageEffectsOpaque", "AfterImageEffectsOpaque",
    "BeforeSkybox", "AfterSkybox", "BeforeForwardAlpha", "AfterForwardAlpha", "BeforeImageEffects",
    "AfterImageEffects", "AfterEverything", "BeforeReflections", "AfterReflections", "BeforeHaloAndLensFlares",
    "AfterHaloAndLensFlares"};

struct Markers
{
    ProfilerMarker customRender;
    ProfilerMarker clear;
    ProfilerMarker drawing;
    ProfilerMarker guiLayer;
    // One marker per event, handed on as a whole array to the command-buffer execution.
    ProfilerMarker events[kCameraEventCount];
    Markers()
    {
        ProfilerMarker::Create(customRender, kProfilerCategoryRender, "Camera.CustomRender", 0);
        ProfilerMarker::Create(clear, kProfilerCategoryRender, "Clear", 0);
        ProfilerMarker::Create(drawing, kProfilerCategoryRender, "Drawing", 0);
        ProfilerMarker::Create(guiLayer, kProfilerCategoryRender, "Camera.GUILayer", 0);
        for (int32_t i = 0; i < kCameraEventCount; ++i)
        {
            // The marker keeps the pointer: the names live as long as the process.
            static std::string names[kCameraEventCount];
            // The string is finished before its pointer is taken and must not be assigned again,
            // since that could move the characters the marker refers to.
            names[i] = std::string("CommandBuffer.") + kEventNames[i];
            ProfilerMarker::Create(events[i], kProfilerCategoryRender, names[i].c_str(), 0);
        }
    }
};

// Built on first use, not at program start, so no marker is created during static initialization.
Markers& GetMarkers()
{
    static Markers markers;
    return markers;
}

// Set on the camera while its pre-render scripts run; see Render.
constexpr uint32_t kHideFlagRendering = 0x40;

// Every renderer type's pending updates and transform changes, then the light-probe proxy volumes.
void PrepareSceneForRendering()
{
    // Renderer updates go first, so the probe volumes see the scene's new state. Render calls this
    // after the pre-render scripts, which picks up what they changed.
    if (RendererUpdateManager* manager = GetRendererUpdateManagerPtr())
        if (RendererScene* scene = GetRendererScenePtr())
            manager->UpdateAll(*scene);
    if (s_RenderLoop.updateProbeVolumes != nullptr)
        s_RenderLoop.updateProbeVolumes();
}

void SendToGameObject(Camera& camera, const MessageIdentifier& message)
{
    if (GameObject* gameObject = camera.GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessageAny(message, data);
    }
}

// The device state a custom render saves and writes back.
struct SavedDeviceState
{
    // Reads everything at construction, so it has to be made before anything changes the target,
    // the matrices or the current camera. Without a render manager the camera and stack state stay
    // null.
    explicit SavedDeviceState(GfxDevice& device)
        : activeTexture(RenderTexture::GetActive()), viewport(device.GetViewport()),
          scissor(device.GetScissorRect()), scissorEnabled(device.IsScissorEnabled()),
          srgbWrite(device.GetSRGBWrite()), view(device.GetViewMatrix()), world(device.GetWorldMatrix()),
          projection(device.GetProjectionMatrix())
    {
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            camera = manager->GetCurrentCamera();
            stackState = manager->GetCurrentStackState();
        }
    }
    // Writes the state back in a fixed order: first the manager's current camera, then that
    // camera's set-up, then the single device values. SetupRender also writes sRGB, view and
    // projection, so the saved values must follow it or they would be lost.
    void Restore(GfxDevice& device, ShaderPassContext* passContext) const
    {
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            manager->SetCurrentCamera(camera);
            manager->SetCurrentStackState(stackState);
        }
        // Brings back the keywords and shader constants, which are not saved one by one. With
        // flags of 0 the viewport is left alone; the saved one is set below.
        if (camera != nullptr)
            camera->SetupRender(passContext, camera->GetRenderMatrices(), 0);
        // The target comes before the viewport and scissor, which are meant for that target's
        // pixels.
        RenderTexture::SetActive(activeTexture);
        device.SetViewport(viewport);
        if (scissorEnabled)
            device.SetScissorRect(scissor);
        else
            device.DisableScissor();
        device.SetSRGBWrite(srgbWrite);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
        // The view-projection matrix and frustum planes are derived from the matrices just set, so
        // this comes last.
        UpdateViewProjectionAndFrustumPlanes(device);
    }

    RenderTexture* activeTexture;
    RectInt viewport;
    RectInt scissor;
    bool scissorEnabled;
    bool srgbWrite;
    Matrix4x4f view;
    Matrix4x4f world;
    Matrix4x4f projection;
    // Not owned: the camera and the stack state must still exist when Restore runs.
    Camera* camera = nullptr;
    CameraStackRenderingState* stackState = nullptr;
};
} // namespace CameraRenderCpp

// Returns null for a number outside the events, so the result needs a test before it is printed.
const char* GetCameraEventName(int32_t event)
{
    return event >= 0 && event < kCameraEventCount ? CameraRenderCpp::kEventNames[event] : nullptr;
}

// Returns the old table so that a caller can put it back. Loops that cameras have already created
// keep the delete function they were created with; see Render.
RenderLoopFunctions SetRenderLoopFunctions(const RenderLoopFunctions& functions)
{
    const RenderLoopFunctions previous = CameraRenderCpp::s_RenderLoop;
    CameraRenderCpp::s_RenderLoop = functions;
    return previous;
}

const RenderLoopFunctions& GetRenderLoopFunctions()
{
    return CameraRenderCpp::s_RenderLoop;
}

// A static inside the function is built on first use, so code that registers during static
// initialization finds it ready.
CameraRenderCallbacks& GetCameraRenderCallbacks()
{
    static CameraRenderCallbacks callbacks;
    return callbacks;
}

// A reference to the live hooks: an assignment through it takes effect with the next custom
// render.
PlayerRenderHooks& GetPlayerRenderHooks()
{
    return CameraRenderCpp::s_PlayerHooks;
}

// Passing null turns the debug view off.
void SetCameraGIDebugViewHook(CameraGIDebugViewHook hook)
{
    CameraRenderCpp::s_GIDebugViewHook = hook;
}

const Camera::DefaultPerformRenderFunction& Camera::DefaultPerformRenderFunction::Instance()
{
    static const DefaultPerformRenderFunction instance;
    return instance;
}

// The draw step that DoRender calls when no special one is given. It needs both the function table
// and the camera's own loop, which Render creates before it gets here.
void Camera::DefaultPerformRenderFunction::operator()(Camera* camera, int32_t renderingPath, CullResults* results) const
{
    if (camera == nullptr || results == nullptr)
        return;
    const RenderLoopFunctions& loop = CameraRenderCpp::s_RenderLoop;
    if (loop.doRenderLoop != nullptr && camera->m_RenderLoop != nullptr)
    {
        loop.doRenderLoop(*camera->m_RenderLoop, renderingPath, *results, camera->m_PersistentShadowMaps);
        return;
    }
    // Without a render loop nothing is drawn; the target is still cleared as the loop's opaque pass would.
    camera->Clear();
}

// Starts from the camera's choice and falls back to forward where a deferred path cannot be used.
int32_t Camera::CalculateRenderingPath() const
{
    int32_t path = m_State.renderingPath;
    // The value -1 means the camera leaves the choice to the graphics settings of the active tier;
    // without settings it is forward.
    if (path == -1)
    {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        path = settings != nullptr ? settings->GetActiveTierSettings().renderingPath : kRenderingPathForward;
    }
    // The tests below concern the two deferred paths alone, so other paths are returned as they
    // are.
    if (path != kRenderingPathDeferredLighting && path != kRenderingPathDeferredShading)
        return path;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool supported = path == kRenderingPathDeferredLighting ? caps.m_SupportsDeferredLighting
                                                                   : caps.m_SupportsDeferredShading;
    if (!supported || m_State.orthographic)
        return kRenderingPathForward;
    // Terms in row 2's x and y mean an oblique near plane, which rules out deferred here. The
    // projection itself is asked, as a script may have set it.
    const Matrix4x4f& projection = GetProjectionMatrix();
    if (projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f)
        return kRenderingPathForward;
    return path;
}

// The first target found decides: the one being rendered to, then the camera's own texture, then
// the texture its first colour buffer came from, then the screen. The pixel rect depends on this,
// so it can change during a render when the stack supplies the target.
Vector2f Camera::GetRenderTargetSize() const
{
    RenderTexture* target = m_CurrentTargetTexture != nullptr ? m_CurrentTargetTexture : GetTargetTexture();
    if (target == nullptr)
        target = m_TargetBuffersOriginatedFrom[0];
    if (target != nullptr)
        return Vector2f(static_cast<float>(target->GetWidth()), static_cast<float>(target->GetHeight()));
    return GetCameraScreenSize();
}

Matrix4x4f Camera::GetNonJitteredProjectionMatrix() const
{
    return m_HasNonJitteredProjection ? m_NonJitteredProjection : GetProjectionMatrix();
}

// The flag makes the given matrix win over the projection, even if the projection changes later.
void Camera::SetNonJitteredProjectionMatrix(const Matrix4x4f& matrix)
{
    m_NonJitteredProjection = matrix;
    m_HasNonJitteredProjection = true;
}

// Must run before the current matrix receives the new frame's value; otherwise both are equal and
// the motion between frames is lost.
void Camera::UpdatePreviousViewProjectionMatrix()
{
    m_PreviousViewProjection = m_CurrentViewProjection;
}

// Kinds 2 and 3 come from the camera and may be null. Kind 4 does so only if the texture exists;
// otherwise it is looked up in the current stack state, like the remaining kinds.
RenderTexture* Camera::GetRenderTexture(int32_t kind) const
{
    if (kind == 2)
        return m_CurrentTargetTexture;
    if (kind == 3)
        return m_DepthTexture;
    if (kind == 4 && m_DepthNormalsTexture != nullptr)
        return m_DepthNormalsTexture;
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* state = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    return state != nullptr ? state->GetBuiltinRenderTexture(kind) : nullptr;
}

void Camera::UpdateVelocity()
{
    const Vector3f position = GetPosition();
    TimeManager* time = GetTimeManagerIfExists();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Units per second: 2 units in 0.5 seconds give 4. Without a time manager or with a zero step
    // the velocity is zero, which avoids a division by zero.
    m_Velocity = delta > 0.0f ? (position - m_LastPosition) * (1.0f / delta) : Vector3f(0.0f, 0.0f, 0.0f);
    // Updated even when the step was zero, so movement during a pause does not show up later as a
    // jump in speed. A second call at the same position gives zero.
    m_LastPosition = position;
}

// --- command buffers ---

void Camera::AddCommandBuffer(int32_t event, RenderingCommandBuffer* buffer)
{
    // A bad event number or a null buffer is refused before anything is stored, as the number is
    // used as an index later.
    QUARN_FAIL_RETURN_VOID_IF(event < 0 || event >= kCameraEventCount || buffer == nullptr,
                              "Camera event out of range, or no command buffer given.", GetInstanceID());
    buffer->SetQueueType(kCommandBufferQueueGraphics);
    m_RenderingEvents.AddCommandBuffer(event, buffer, ~0u);
    // The attached buffers count as input to the camera stack, so adding and removing both report
    // the change.
    NoteStackInputsChanged();
}

void Camera::RemoveCommandBuffer(int32_t event, RenderingCommandBuffer* buffer)
{
    m_RenderingEvents.RemoveCommandBuffer(event, buffer);
    NoteStackInputsChanged();
}

void Camera::RemoveAllCommandBuffers()
{
    m_RenderingEvents.RemoveAllCommandBuffers();
    NoteStackInputsChanged();
}

// Searches all events and stops at the first buffer that reads the camera's target as a texture.
bool Camera::UsesCommandBufferCameraTarget() const
{
    for (int32_t event = 0; event < kCameraEventCount; ++event)
        for (const RenderingCommandBuffer* buffer : m_RenderingEvents.GetCommandBuffers(event))
            if (buffer->GetUsesCameraTargetAsTexture())
                return true;
    return false;
}

// All the conditions must hold: an active XR module, a target eye other than 0, and no target
// texture of the camera's own.
bool Camera::GetStereoEnabled() const
{
    const ICameraXRModule* module = GetCameraXRModule();
    return module != nullptr && module->IsStereoActive() && m_State.targetEye != 0 && GetTargetTexture() == nullptr;
}

// Buffers that are attached but hold no commands do not count here, while GetCommandBufferCount
// includes them.
bool Camera::HasAnyCommandBuffers() const
{
    for (int32_t event = 0; event < kCameraEventCount; ++event)
        for (const RenderingCommandBuffer* buffer : m_RenderingEvents.GetCommandBuffers(event))
            if (!buffer->IsEmpty())
                return true;
    return false;
}

size_t Camera::GetCommandBufferCount(int32_t event) const
{
    return m_RenderingEvents.GetCommandBuffers(event).size();
}

void Camera::ExecuteCommandBuffers(int32_t event)
{
    // The usual case for most events; it returns before any queue is made.
    if (m_RenderingEvents.GetCommandBuffers(event).empty())
        return;
    // The loop's queue exists only while its context does. Each pointer is tested in turn, since
    // this is also called for cameras without a loop and outside the loop's work.
    RenderNodeQueue* loopQueue = m_RenderLoop != nullptr && m_RenderLoop->m_Context != nullptr
                                     ? m_RenderLoop->m_Context->m_CommandBufferNodes
                                     : nullptr;
    if (loopQueue != nullptr)
    {
        ExecuteEventCommandBuffers(m_RenderingEvents, event, ~0u, GetShaderPassContextOrFallback(), *loopQueue,
                                   CameraRenderCpp::GetMarkers().events);
        return;
    }
    // Without a loop context a temporary queue serves for this one call and is freed when it ends.
    RenderNodeQueue queue(kMemTempAlloc);
    ExecuteEventCommandBuffers(m_RenderingEvents, event, ~0u, GetShaderPassContextOrFallback(), queue,
                               CameraRenderCpp::GetMarkers().events);
}

// --- render set-up and constants ---

CameraRenderMatrices Camera::GetRenderMatrices() const
{
    CameraRenderMatrices matrices;
    matrices.worldToCamera = GetWorldToCameraMatrix();
    matrices.projection = GetProjectionMatrix();
    // Taken from the inverse of the view matrix, not from the transform, so the shaders' camera
    // position fits a view matrix set by script.
    matrices.position = GetCameraToWorldMatrix().GetPosition();
    matrices.stereoSeparation = m_State.stereoSeparation;
    return matrices;
}

// Makes this camera the one that shaders see. The matrices come as an argument so that a caller
// can supply saved ones, and a null pass context skips the keywords.
void Camera::SetupRender(ShaderPassContext* passContext, const CameraRenderMatrices& matrices, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    if (passContext != nullptr)
    {
        // Decided by the current target's format, so the target must be chosen before this runs.
        // The keyword is switched both ways because the context may still hold the previous
        // camera's value; without a target texture it is off.
        const bool hdr = m_CurrentTargetTexture != nullptr && IsHDRFormat(m_CurrentTargetTexture->GetGraphicsFormat());
        if (hdr)
            passContext->keywords.Enable(kCameraKeywordHDR);
        else
            passContext->keywords.Disable(kCameraKeywordHDR);
    }
    // In linear colour space, value 1, the shaders' output is encoded on write.
    device.SetSRGBWrite(GetActiveColorSpace() == 1);
    // The back buffer is shared by cameras, so each keeps to its own pixel rect there; otherwise
    // the target's rect is used.
    if ((flags & CameraRenderFlags::kSetViewport) != 0)
        SetViewportFromRect(BoundColorIsBackBuffer() ? GetPixelRect() : GetRenderTargetRect());
    // Both matrices must reach the device before the constants, because some of those are derived
    // from the device's matrices.
    device.SetProjectionMatrix(matrices.projection);
    device.SetViewMatrix(matrices.worldToCamera);
    SetCameraShaderProps(passContext, matrices);
}

void Camera::SetCameraShaderProps(ShaderPassContext* passContext, const CameraRenderMatrices& matrices)
{
    GfxDevice& device = GetGfxDevice();
    // Near and far come from the projection where possible, so the depth constants match what an
    // explicit matrix really draws.
    const float n = GetProjectionNear();
    const float f = GetProjectionFar();
    const Rectf rect = GetPixelRect();
    const float w = rect.width;
    const float h = rect.height;

    device.SetBuiltinParamVector(kShaderVecWorldSpaceCameraPos,
                                 Vector4f(matrices.position.x, matrices.position.y, matrices.position.z, 0.0f));
    // Comes before the block below, which reads the world-to-camera matrix back from the device.
    SetCameraSpaceBuiltins(device, matrices.worldToCamera);
    if (passContext != nullptr)
    {
        const Matrix4x4f& worldToCamera = device.GetBuiltinParamMatrix(kShaderMatWorldToCamera);
        // The view matrix with y flipped and the translation column cleared, so only directions
        // are transformed and the camera's position has no effect.
        Matrix4x4f flipY;
        flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        Matrix4x4f reflection;
        MultiplyMatrices4x4(flipY, worldToCamera, &reflection);
        reflection.SetColumn(3, Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
        // The name is looked up once and the number is kept for later calls.
        static const int32_t kReflection = FastPropertyName::ToID("_Reflection");
        passContext->properties.SetMatrix(kReflection, reflection, 0);
    }
    UpdateViewProjectionAndFrustumPlanes(device);

    // x is -1 when the device flips the projection, so shaders can undo it. A far distance of 0
    // gives 1 in place of a division by zero.
    device.SetBuiltinParamVector(kShaderVecProjectionParams,
                                 Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, n, f, f != 0.0f ? 1.0f / f : 1.0f));
    // z and w hold 1 plus the size of one pixel: a width of 200 gives 1.005. Both sizes are
    // divisors, so the rect must not be empty.
    device.SetBuiltinParamVector(kShaderVecScreenParams, Vector4f(w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h));
    // These terms turn a depth-buffer value d into eye depth as 1 / (z * d + w). With n = 1 and f
    // = 4 they are -0.75 and 1: d = 0 gives 1 and d = 1 gives 4.
    const float r = n != 0.0f ? f / n : f;
    const float x = 1.0f - r;
    const float z = x / f;
    const float wz = r / f;
    // With reversed depth the near plane is at d = 1, so the terms are rearranged. For n = 1 and f
    // = 4, z and w become 0.75 and 0.25: d = 1 gives 1 and d = 0 gives 4.
    if (GetGraphicsCaps().m_UsesReverseZ)
        device.SetBuiltinParamVector(kShaderVecZBufferParams, Vector4f(-x, r + x, -z, wz + z));
    else
        device.SetBuiltinParamVector(kShaderVecZBufferParams, Vector4f(x, r, z, wz));
    const Matrix4x4f& projection = matrices.projection;
    // Read from the matrix in use, whose bottom row leaves w at 1 in the orthographic case, so the
    // shader flag stays right for matrices set by script.
    const bool orthographicProjection = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                                        projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    device.SetBuiltinParamVector(kShaderVecOrthoParams,
                                 Vector4f(m_State.orthographicSize * m_State.aspect, m_State.orthographicSize, 0.0f,
                                          orthographicProjection ? 1.0f : 0.0f));
    device.SetBuiltinParamMatrix(kShaderMatCameraProjection, projection);
    device.SetBuiltinParamMatrix(kShaderMatCameraInvProjection, m_InverseProjection.Get(projection, FullInverse));
    if (passContext != nullptr && passContext->keywords.IsEnabled(kCameraKeywordStereoCubemap))
    {
        // Each eye moves half the separation, eye 0 to the negative side: 0.06 gives -0.03 and
        // 0.03.
        const float eye = device.GetBuiltinParamVector(kShaderVecStereoEyeIndex).x;
        const float half = matrices.stereoSeparation * 0.5f;
        device.SetBuiltinParamVector(kShaderVecHalfStereoSeparation, Vector4f(eye == 0.0f ? -half : half, 0, 0, 0));
    }
}

// --- the clear ---

void Camera::Clear(bool colorOnly)
{
    GfxDevice& device = GetGfxDevice();
    const uint32_t clearFlags = m_State.clearFlags;
    if (clearFlags == kCameraClearNothing)
        return;
    // The sky covers every pixel, so a skybox clear keeps only depth and stencil; without a skybox
    // material the camera clears to its background colour.
    const bool skybox = clearFlags == kCameraClearSkybox && GetSkyboxMaterial() != nullptr;
    // Depth-only and skybox clears leave the colour alone; any other mode that gets this far
    // clears everything.
    uint32_t mask = clearFlags == kCameraClearDepthOnly || skybox ? (kGfxClearDepth | kGfxClearStencil) : kGfxClearAll;
    // With a depth-only or skybox clear no bit is left after this, and the method returns without
    // touching the target.
    if (colorOnly)
        mask &= kGfxClearColor;
    if (mask == 0)
        return;
    ColorRGBAf color = skybox ? ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f) : m_State.backgroundColor;
    const int32_t renderer = device.GetRenderer();
    // Decides whether the colour must be converted before it is handed over. For renderers 11 and
    // 16 the project's colour space answers; for the others it is the device's present sRGB write
    // state, so SetupRender has to run first.
    const bool linear = renderer == 11 || renderer == 16 ? GetActiveColorSpace() == 1 : device.GetSRGBWrite();
    if (linear)
    {
        // The background colour is stored in gamma space. Alpha is not a colour channel and stays
        // unconverted.
        color.r = GammaToLinearSpace(color.r);
        color.g = GammaToLinearSpace(color.g);
        color.b = GammaToLinearSpace(color.b);
    }
    ProfilerMarkerScope marker(CameraRenderCpp::GetMarkers().clear);
    // The scissor confines the clear to the camera's target rect. It is switched off again
    // afterwards so that it does not cut later draws.
    device.SetScissorRect(RectToPixelRect(GetRenderTargetRect()));
    device.Clear(mask, color, 1.0f, 0);
    device.DisableScissor();
}

Material* Camera::GetSkyboxMaterial() const
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

// The skybox events run only if a sky is really drawn: without a material or an installed draw
// function, buffers attached to them are skipped too.
void Camera::RenderSkybox()
{
    if (m_State.clearFlags != kCameraClearSkybox)
        return;
    Material* material = GetSkyboxMaterial();
    const SkyboxDraw draw = GetSkyboxDraw();
    if (material == nullptr || draw == nullptr)
        return;
    ExecuteCommandBuffers(kCameraEventBeforeSkybox);
    draw(material, *this);
    ExecuteCommandBuffers(kCameraEventAfterSkybox);
}

// --- the render sequence ---

void Camera::Render(CullResults& results, ShaderPassContext* passContext, const CameraRenderMatrices* savedMatrices,
                    uint32_t flags, const PerformRenderFunction& performRender,
                    CameraImageEffectsCallback beforeImageEffects, CameraImageEffectsCallback afterImageEffects)
{
    using namespace CameraRenderCpp;
    // Returns quietly for a camera that cannot draw or for results that were never culled. Culling
    // has to be done before this call.
    if (!IsValidToRender() || !results.culled)
        return;
    // Catches a callback that renders the same camera again. The shared members, such as the
    // current target, would otherwise be overwritten halfway.
    QUARN_WARN_RETURN_VOID_IF(m_IsRendering,
                              Format("Attempting to render from camera '%s' that is currently being used to render. "
                                     "Create a copy of the camera (Camera.CopyFrom) if you wish to do this.",
                                     GetName())
                                  .c_str(),
                              GetInstanceID());
    GfxDevice& device = GetGfxDevice();
    // The frame is left open at the end of this method; whoever opens one around it, as
    // CustomRender does, closes it.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    m_IsRendering = true;
    // Created on the first render and kept for later frames. The matching delete function is
    // stored with it, so a later change of the table cannot free the loop with another one's
    // function.
    if (m_RenderLoop == nullptr && s_RenderLoop.createRenderLoop != nullptr)
    {
        m_RenderLoop = s_RenderLoop.createRenderLoop(*this);
        m_DeleteRenderLoop = s_RenderLoop.deleteRenderLoop;
    }
    // These callbacks run even when script messages are switched off.
    GetCameraRenderCallbacks().preRender.Invoke(*this);

    if ((flags & CameraRenderFlags::kNoScriptMessages) == 0)
    {
        RendererScene* scene = GetRendererScenePtr();
        // Culling is already done, so renderers must not enter or leave the scene while scripts
        // run. The lock is lifted again at the end of this block.
        if (scene != nullptr)
            scene->SetPreventAddRemove(true);
        const uint32_t hideFlags = GetHideFlags();
        // Remembered so that a flag which was already set before is not cleared below.
        const bool wasHidden = (hideFlags & kHideFlagRendering) != 0;
        SetHideFlags(hideFlags | kHideFlagRendering);
        // Compared after the message to see whether the script gave the camera another target; if
        // so, the viewport and target are brought up to date before drawing.
        const int32_t target = m_State.targetTexture.m_InstanceID;
        SendToGameObject(*this, kOnPreRender);
        if (target != m_State.targetTexture.m_InstanceID)
        {
            SetViewportFromRect(GetRoundedPixelRect());
            FollowTargetSetBeforeRender();
        }
        FireScriptCameraDelegate(*this, CameraScriptDelegate::PreRender);
        // The flags are read again here, because a script may have changed other bits that must be
        // kept.
        if (!wasHidden)
            SetHideFlags(GetHideFlags() & ~kHideFlagRendering);
        if (scene != nullptr)
            scene->SetPreventAddRemove(false);
    }

    // The scripts may have changed the clip planes, viewport or field of view. Leaving here is
    // simple, as no depth texture has been made yet.
    if (!IsValidToRender())
    {
        // The render ends here, so the camera may render again.
        m_IsRendering = false;
        QUARN_WARN_RETURN_VOID_IF(
            true,
            Format("After executing OnPreRender callback, Camera '%s' is no longer valid to use for rendering.", GetName())
                .c_str(),
            GetInstanceID());
    }

    // Filled after the scripts have run, so the callbacks see the final matrices and clip planes.
    RendererTypeVisibilityView view;
    view.cameraType = m_State.cameraType;
    view.worldToCameraMatrix = GetWorldToCameraMatrix();
    view.viewMatrix = view.worldToCameraMatrix;
    view.cullingMatrix = GetWorldToClipMatrix();
    view.orthographic = m_State.orthographic ? 1 : 0;
    view.nearClip = m_State.nearClip;
    view.farClip = m_State.farClip;
    view.farPlaneWidth = GetFrustumSizeAtDistance(m_State.farClip).x;
    view.velocity = m_Velocity;
    if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr)
        view.rotation = transform->GetRotation();
    InvokeRendererTypeVisibilityCallbacks(results.renderersByType, view);
    // Follows the visibility callbacks, so changes they make to renderers are applied before
    // drawing.
    PrepareSceneForRendering();

    // Read after the pre-render scripts so that a target they set counts. It is put back once the
    // steps are done.
    RenderTexture* const rememberedTarget = GetTargetTexture();
    m_CurrentTargetTexture = rememberedTarget;

    RenderManager* manager = GetRenderManagerPtr();
    // In a stack the camera draws to the stack's target, which replaces its own until the image
    // effects have run.
    if (CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr)
        m_CurrentTargetTexture = stack->GetOrCreateStackTarget();
    // Needs the current target chosen above. The set-up that follows reads the same target for the
    // HDR keyword.
    SetRenderTargetAndViewport();
    SetupRender(passContext, savedMatrices != nullptr ? *savedMatrices : GetRenderMatrices(), flags);
    UpdateDepthTextures(results, flags);

    DoRender(results, flags, performRender);

    // Asked only after drawing, since a post-render script may have disabled the camera.
    // CustomRender sets the flag because scripts may render cameras that are disabled.
    const bool postSteps = (flags & CameraRenderFlags::kPostStepsWhenDisabled) != 0 || GetEnabled();
    if (postSteps)
    {
        // Halos and lens flares: their events, then the render-object callbacks.
        ExecuteCommandBuffers(kCameraEventBeforeHaloAndLensFlares);
        // With a replacement shader the flares are left out, while the buffers of both events
        // still run.
        if (results.replacementShader == nullptr)
            if (const LensEffectHooks* lensEffects = GetLensEffectHooks())
                lensEffects->renderFlares(*this);
        if (beforeImageEffects != nullptr)
            beforeImageEffects(*this);
        ExecuteCommandBuffers(kCameraEventAfterHaloAndLensFlares);
        if (manager != nullptr)
            manager->InvokeRenderObjectCallbacks();
        ExecuteCommandBuffers(kCameraEventBeforeImageEffects);
        // Without final image effects the final step is the copy of the stack's intermediate. Either way
        // the step's output is the current target from here on: the last camera's is the stack's final
        // target, so the after-image-effects buffers, the GUI layer and the after-everything buffers
        // (their camera target) draw there, not into the intermediate already copied out.
        if (CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr)
        {
            if (!m_ImageFilters.GetFinalFilters().empty())
                m_CurrentTargetTexture = RenderFinalImageFilters(m_ImageFilters);
            else
            {
                stack->CopyIntermediateToFinalTarget(passContext != nullptr ? passContext : GetShaderPassContext());
                // For a camera that is not the last, the intermediate stays the target, since the
                // next one continues from it.
                if (stack->IsLastCameraOfStack())
                    m_CurrentTargetTexture = stack->GetEffectsFinalTarget();
            }
        }
        ExecuteCommandBuffers(kCameraEventAfterImageEffects);
        if (afterImageEffects != nullptr)
            afterImageEffects(*this);
    }
    // A custom render keeps the target that the steps above arrived at; a normal render returns to
    // the camera's own.
    if (!m_IsCustomRendering)
        m_CurrentTargetTexture = rememberedTarget;
    // Cleared before the GUI layer and the last buffers, so they do not run under the guard
    // against nested renders.
    m_IsRendering = false;
    if (postSteps)
    {
        // The GUI layer counts as script output and is left out when script messages are off.
        if ((flags & CameraRenderFlags::kNoScriptMessages) == 0)
            if (GUILayer* layer = FindEnabledGUILayer(*this))
            {
                ProfilerMarkerScope marker(GetMarkers().guiLayer);
                GfxProfileScope gpu(device, GetMarkers().guiLayer);
                layer->Render(*this, GetCullingMask(), GetPixelRect());
            }
        ExecuteCommandBuffers(kCameraEventAfterEverything);
        if (m_DrawsGIDebugView && CameraRenderCpp::s_GIDebugViewHook != nullptr)
            CameraRenderCpp::s_GIDebugViewHook(*this);
    }
    // Released only after the last command buffers and the debug view, which may still read these
    // textures.
    ReleaseDepthTextures();
    ReleasePersistentShadowMaps(m_PersistentShadowMaps);

    // Only this frame's context goes; the loop itself stays with the camera for the next render.
    if (m_RenderLoop != nullptr && s_RenderLoop.releaseRenderLoopContext != nullptr)
        s_RenderLoop.releaseRenderLoopContext(*m_RenderLoop);
}

// Draws the scene between set-up and image effects: it makes the loop's context, fills the
// intermediate if needed, runs the draw step and then tells the scripts.
void Camera::DoRender(CullResults& results, uint32_t flags, const PerformRenderFunction& performRender)
{
    if (!IsValidToRender())
        return;
    ProfilerMarkerScope marker(CameraRenderCpp::GetMarkers().drawing);
    const RenderLoopFunctions& loop = CameraRenderCpp::s_RenderLoop;
    // The context is built on the shared scene of these cull results, so none is made when that
    // scene is not available.
    if (m_RenderLoop != nullptr && loop.createRenderLoopContext != nullptr)
        if (SharedRendererScene* shared = results.GetOrCreateSharedRendererScene())
            loop.createRenderLoopContext(*this, *shared, *m_RenderLoop);
    RenderManager* manager = GetRenderManagerPtr();
    // Has to come before drawing: the earlier cameras' picture must already be in the intermediate
    // for this camera to draw over it.
    if (CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr)
        if (stack->NeedsCopyOfPreviousImage())
            CopyPreviousImageIntoIntermediate();
    // The path was fixed when culling ran and is taken from the results, so drawing matches what
    // was culled.
    performRender(this, results.parameters.renderingPath, &results);
    if ((flags & CameraRenderFlags::kNoScriptMessages) == 0)
    {
        // Sent before the image effects, so what scripts draw here is still processed by them.
        CameraRenderCpp::SendToGameObject(*this, kOnPostRender);
        FireScriptCameraDelegate(*this, CameraScriptDelegate::PostRender);
    }
    // Returns the flip to its default, so a value left over from the last draw does not reach
    // later ones.
    GetGfxDevice().SetNegativeScaleFlip(false);
}

void Camera::CustomRender(uint32_t flags, const Shader* replacementShader, int32_t replacementTagID,
                          const PerformRenderFunction& performRender)
{
    using namespace CameraRenderCpp;
    // A custom render started from within this camera's own custom render is ignored without a
    // message. The flag must be cleared on every way out, or the camera could never be rendered
    // this way again.
    if (m_IsCustomRendering)
        return;
    ProfilerMarkerScope marker(GetMarkers().customRender);
    m_IsCustomRendering = true;
    PrepareSceneForRendering();
    if (m_State.cameraType != 4)
    {
        if (s_PlayerHooks.beforeCustomRender != nullptr)
            s_PlayerHooks.beforeCustomRender();
        if (s_PlayerHooks.afterBeforeCustomRender != nullptr)
            s_PlayerHooks.afterBeforeCustomRender();
        GetCameraRenderCallbacks().customRender.Invoke(*this);
    }
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext* passContext = GetShaderPassContext();
    const bool saveState = (flags & CameraRenderFlags::kNoDeviceStateSave) == 0;
    // Taken before the rendering scope and the set-up change the current camera. It is read even
    // when it will not be restored.
    const SavedDeviceState saved(device);
    {
        // Ends with this block, after the state has been restored and the frame closed.
        CameraRenderingScope scope(*this);
        // An aspect that was not set by hand follows the target, which may differ from the one of
        // the last render.
        if (m_State.implicitAspect)
            ResetAspect();
        // Only a frame opened here is closed here; a caller's open frame must go on.
        const bool openedFrame = !device.IsInsideFrame();
        if (openedFrame)
            device.BeginFrame();
        // The device may not have entered the frame; then nothing is drawn, and the flag is
        // cleared so that a later attempt can work.
        if (!device.IsInsideFrame())
        {
            device.EndFrame();
            m_IsCustomRendering = false;
            return;
        }
        UpdateVelocity();
        // A replacement shader goes through the built-in path even when a render pipeline is
        // active.
        if (replacementShader == nullptr && ScriptableRenderContext::ShouldUseRenderPipeline())
        {
            // The pipeline's script code renders this camera alone; its last event still runs.
            Camera* cameras[] = {this};
            {
                // The inner block destroys the context before the after-everything buffers run.
                ScriptableRenderContext context;
                context.ExtractAndExecuteRenderPipeline(cameras, 1, nullptr, 0);
            }
            ExecuteCommandBuffers(kCameraEventAfterEverything);
            if (saveState)
                saved.Restore(device, passContext);
            if (openedFrame)
                device.EndFrame();
            m_IsCustomRendering = false;
            return;
        }
        CullResults results;
        // Render refuses results that are not culled. They live until the end of this block, as
        // long as drawing needs them.
        CullWithReplacement(replacementShader, replacementTagID, results);
        // Without this flag a disabled camera would skip its image effects and its last command
        // buffers.
        uint32_t renderFlags = flags | CameraRenderFlags::kPostStepsWhenDisabled;
        // A replacement render also keeps scripts out: no pre-render or post-render messages and
        // no GUI layer.
        if (replacementShader != nullptr)
            renderFlags |= CameraRenderFlags::kPostStepsWhenDisabled | CameraRenderFlags::kNoScriptMessages;
        Render(results, passContext, nullptr, renderFlags, performRender);
        // Drops this camera's intermediate renderers after drawing, so the next render does not
        // show them again.
        GetIntermediateRendererManager().ClearList(GetInstanceID(), 0);
        // The state is written back while the frame is still open.
        if (saveState)
            saved.Restore(device, passContext);
        if (openedFrame)
            device.EndFrame();
    }
    m_IsCustomRendering = false;
}
