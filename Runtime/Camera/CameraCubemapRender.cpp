// Camera::RenderToCubemap: one camera render per face of a cube, looking along the face's axis with a
// square 90-degree projection, into a temporary texture that is then copied into the face.
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CubeFaceViews.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>

namespace CameraCubemapRenderCpp
{
constexpr int32_t kCubeFaceCount = 6;
constexpr int32_t kForwardPath = 1;
constexpr int32_t kDeferredPath = 3;
constexpr int32_t kTemporaryDepthBits = 2;
constexpr uint32_t kFaceRenderFlags = CameraRenderFlags::kPostStepsWhenDisabled | CameraRenderFlags::kSetViewport;

// Rows of each face's rotation: the camera looks down -z of its view along the face's axis.
constexpr float kFaceRotations[kCubeFaceCount][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

const ProfilerMarker& GetMarker()
{
    static ProfilerMarker marker;
    // The static initialiser runs Create once, on the first call; the comma expression only
    // supplies a value to store. marker has to be declared before it.
    static const bool made = (ProfilerMarker::Create(marker, kProfilerCategoryRender, "Camera.RenderToCubemap", 0), true);
    static_cast<void>(made);
    return marker;
}

// What a cube render changes on the device and writes back.
struct SavedDevice
{
    // Reads the device at construction, so an instance must be made before the first change it is
    // meant to undo.
    explicit SavedDevice(GfxDevice& device)
        : active(RenderTexture::GetActive()), viewport(device.GetViewport()), view(device.GetViewMatrix()),
          world(device.GetWorldMatrix()), projection(device.GetProjectionMatrix()),
          backface(device.GetUserBackfaceFlag())
    {
    }
    // The target goes back before the viewport, so the saved rectangle stands whatever the target
    // switch did to it.
    void Restore(GfxDevice& device) const
    {
        RenderTexture::SetActive(active);
        device.SetViewport(viewport);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
        device.SetUserBackfaceMode(backface);
    }
    RenderTexture* active;
    RectInt viewport;
    Matrix4x4f view;
    Matrix4x4f world;
    Matrix4x4f projection;
    bool backface;
};
} // namespace CameraCubemapRenderCpp

// Builds rotation times translation, so a world point is first made relative to the camera and
// then turned. For face 0 and a camera at (2, 0, 0), the point (5, 0, 0) becomes (3, 0, 0) and
// then (0, 0, -3): three units ahead, down -z. face indexes the table directly and must be 0 to 5.
Matrix4x4f GetCubeFaceWorldToView(int32_t face, const Vector3f& position)
{
    using namespace CameraCubemapRenderCpp;
    Matrix4x4f rotation;
    rotation.SetIdentity();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation.Get(row, column) = kFaceRotations[face][row][column];
    Matrix4x4f translation;
    translation.SetIdentity();
    translation.Get(0, 3) = -position.x;
    translation.Get(1, 3) = -position.y;
    translation.Get(2, 3) = -position.z;
    Matrix4x4f out;
    MultiplyMatrices4x4(rotation, translation, &out);
    return out;
}

// Bit n of faceMask selects face n, so a mask of 5 renders faces 0 and 2. The checks and the
// temporary texture come before any camera state is touched, which lets the early exits return
// false with nothing to restore but the frame.
bool Camera::RenderToCubemap(Texture* target, int32_t faceMask, float resolutionScale, int32_t eye)
{
    using namespace CameraCubemapRenderCpp;
    ProfilerMarkerScope marker(GetMarker());
    // Past the next check one of these two is set, and the rest of the function picks its path by
    // testing which.
    Cubemap* cubemap = DynamicObjectCast<Cubemap>(target);
    RenderTexture* cubeTexture = DynamicObjectCast<RenderTexture>(target);
    QUARN_FAIL_RETURN_IF(
        cubemap == nullptr && cubeTexture == nullptr, false,
        Format("A valid cubemap texture or render texture must be provided for camera with name '%s'.", GetName())
            .c_str(),
        GetInstanceID());
    // A Cubemap is filled through ReadPixels, so it needs readable pixel data and a format that
    // supports that readback. A render texture is filled by a blit and only has to be a cube.
    if (cubemap != nullptr)
    {
        QUARN_FAIL_RETURN_IF(!cubemap->GetIsReadable(), false,
                             Format("Unable to render to cubemap for camera with name '%s'. Make sure it's marked as "
                                    "'Readable'.",
                                    GetName())
                                 .c_str(),
                             GetInstanceID());
        const int32_t format = GetGraphicsFormatOfTextureFormat(cubemap->GetTextureFormat(),
                                                                cubemap->GetActiveTextureColorSpace() == 1);
        QUARN_FAIL_RETURN_IF(!GetGraphicsCaps().IsFormatSupported(format, kFormatUsageReadPixels, kFormatNoFallback),
                             false,
                             Format("Camera (%s): Unsupported texture format for ReadPixels (%s, %d). Use "
                                    "SystemInfo.IsFormatSupported(format, FormatUsage.ReadPixels) to check supported "
                                    "formats",
                                    GetName(), GetFormatString(format), cubemap->GetTextureFormat())
                                 .c_str(),
                             GetInstanceID());
    }
    else
    {
        QUARN_FAIL_RETURN_IF(cubeTexture->GetDimension() != kTexDimCube, false,
                             Format("Render texture must be a cubemap for camera with name '%s'", GetName()).c_str(),
                             GetInstanceID());
    }

    GfxDevice& device = GetGfxDevice();
    // Remembers whether this call opened the frame, so that a frame already begun by the caller is
    // left open on exit.
    const bool openedFrame = !device.IsInsideFrame();
    if (openedFrame)
        device.BeginFrame();
    // Reached only when the BeginFrame above did not take effect, because otherwise the device was
    // already inside a frame.
    if (!device.IsInsideFrame())
    {
        device.EndFrame();
        return false;
    }
    // Renderer updates run once ahead of the loop, so every face is culled against the same
    // updated scene.
    if (RendererUpdateManager* manager = GetRendererUpdateManagerPtr())
        if (RendererScene* scene = GetRendererScenePtr())
            manager->UpdateAll(*scene);
    if (const auto updateProbeVolumes = GetRenderLoopFunctions().updateProbeVolumes)
        updateProbeVolumes();

    const int32_t faceSize = target->GetDataWidth();
    // The product is truncated and kept at one pixel or more: a face of 256 at scale 0.5 gives
    // 128, and at 0.001 gives 0, raised to 1.
    const int32_t size = std::max(1, static_cast<int32_t>(static_cast<float>(faceSize) * resolutionScale));
    RenderBufferManager* buffers = GetRenderBufferManager();
    // A missing buffer manager ends in the same null check as a failed request, so buffers can be
    // used unguarded after it. For a render texture the temporary takes over its colour format and
    // antialiasing.
    RenderTexture* temporary =
        buffers == nullptr ? nullptr
                           : buffers->GetTempBuffer(size, size, kTemporaryDepthBits,
                                                    cubemap != nullptr ? kRenderTextureFormatDefault
                                                                       : cubeTexture->GetColorFormat(),
                                                    0, cubemap != nullptr ? 1 : cubeTexture->GetAntiAliasing(), 0);
    const char* temporaryError =
        "Error while rendering to cubemap for camera with name '%s'. Failed to get temporary render texture.";
    if (temporary == nullptr)
    {
        ErrorStringObject(Format(temporaryError, GetName()).c_str(), GetInstanceID());
        if (openedFrame)
            device.EndFrame();
        return false;
    }

    // Device and camera state are both captured here, before SetTargetTexture makes the first
    // change.
    const SavedDevice saved(device);
    RenderTexture* const savedTarget = GetTargetTexture();
    const int32_t savedPath = m_State.renderingPath;
    const float savedFieldOfView = m_State.fieldOfView;
    const float savedAspect = m_State.aspect;
    const bool savedImplicitAspect = m_State.implicitAspect;
    const int32_t savedType = m_State.cameraType;
    const bool savedStereo = m_IsStereoRendering;
    const bool savedImplicitView = m_State.implicitWorldToCamera;
    const Matrix4x4f savedView = m_State.worldToCamera;
    SetTargetTexture(temporary);
    {
        // Lives in the inner block, so it ends before the camera fields are put back below.
        CameraRenderingScope scope(*this);
        // Half of 90 degrees has a tangent of 1, so each face's view is as wide as its axis
        // demands and six of them meet at the edges without gap or overlap.
        m_State.fieldOfView = 90.0f;
        m_State.aspect = 1.0f;
        m_State.implicitAspect = false;
        m_State.projectionDirty = true;
        // Forward and deferred are kept; a camera on any other path renders its faces forward.
        if (savedPath != kForwardPath && savedPath != kDeferredPath)
            m_State.renderingPath = kForwardPath;
        // The face rotations turn the image upside down: face 4 maps (x, y, z) to (x, -y, -z).
        // That mirrors triangle winding, so the backface setting is inverted for the whole loop.
        device.SetUserBackfaceMode(!saved.backface);
        if (cubeTexture != nullptr)
            cubeTexture->DiscardContents(true, true);
        if (m_IsStereoRendering)
        {
            m_State.cameraType = 1;
            m_IsStereoRendering = false;
        }
        ShaderPassContext* passContext = GetShaderPassContext();
        // Stands in for the blits when there is no shared context; Render still receives the
        // shared pointer, null or not.
        ShaderPassContext ownContext;
        // Read once, so all faces share one centre.
        const Vector3f position = GetPosition();
        for (int32_t face = 0; face < kCubeFaceCount; ++face)
        {
            if ((faceMask & (1 << face)) == 0)
                continue;
            m_CurrentTargetTexture = temporary;
            // eye only decides this keyword and does not shift the view. Values other than 0 and
            // 1, such as -1, render without it.
            const bool eyeRender = eye == 0 || eye == 1;
            if (eyeRender && passContext != nullptr)
                passContext->keywords.Enable(kCameraKeywordStereoCubemap);
            // The view must be in place before culling, and the implicit flag cleared so that this
            // matrix is used instead of one derived from the transform.
            m_State.worldToCamera = GetCubeFaceWorldToView(face, position);
            m_State.implicitWorldToCamera = false;
            // Forced: a disabled camera (a probe's) renders its cube too.
            CullResults results;
            CullWithReplacement(nullptr, 0, results);
            UpdateVelocity();
            Render(results, passContext, nullptr, kFaceRenderFlags, DefaultPerformRenderFunction::Instance());
            // Emptied after each face, so this camera's entries do not carry over into the next
            // one.
            GetIntermediateRendererManager().ClearList(GetInstanceID(), 0);
            // Depth is finished with, but colour is kept because the copy below reads it.
            temporary->DiscardContents(false, true);
            // Switched off before the copy, so the keyword affects neither the blit nor later
            // users of the shared context.
            if (eyeRender && passContext != nullptr)
                passContext->keywords.Disable(kCameraKeywordStereoCubemap);
            ShaderPassContext& context = passContext != nullptr ? *passContext : ownContext;
            // A render texture takes the blit at any scale. ReadPixels copies a full faceSize
            // square, so it can read the temporary directly only when the sizes match; a 128
            // render for a 256 face is first stretched into a second buffer.
            if (cubeTexture != nullptr)
                ImageFilters::BlitToCubeFace(context, temporary, cubeTexture, face);
            else if (size == faceSize)
            {
                // ReadPixels reads from the active render texture, so the source has to be made
                // active first.
                RenderTexture::SetActive(temporary);
                cubemap->ReadPixels(face, 0, 0, faceSize, faceSize, 0, 0, 0);
            }
            else if (RenderTexture* scaled = buffers->GetTempBuffer(faceSize, faceSize, 0, kRenderTextureFormatDefault,
                                                                    0, 1, 0))
            {
                // A scaled render is read back at the face's own size.
                ImageFilters::BlitTexture(context, temporary, scaled, -1, -1, Vector2f(1.0f, 1.0f),
                                          Vector2f(0.0f, 0.0f),
                                          BlitFlags::kBindDestination | BlitFlags::kSetMainTexture);
                RenderTexture::SetActive(scaled);
                cubemap->ReadPixels(face, 0, 0, faceSize, faceSize, 0, 0, 0);
                buffers->ReleaseTempBuffer(scaled);
            }
            else
                ErrorStringObject(Format(temporaryError, GetName()).c_str(), GetInstanceID());
        }
    }
    m_State.cameraType = savedType;
    m_IsStereoRendering = savedStereo;
    m_State.implicitWorldToCamera = savedImplicitView;
    m_State.worldToCamera = savedView;
    m_State.renderingPath = savedPath;
    m_State.fieldOfView = savedFieldOfView;
    m_State.aspect = savedAspect;
    m_State.implicitAspect = savedImplicitAspect;
    // Without this the square 90-degree projection could outlive the restored field of view and
    // aspect.
    m_State.projectionDirty = true;
    SetTargetTexture(savedTarget);
    m_CurrentTargetTexture = savedTarget;
    // Comes after SetTargetTexture, so the caller's active target and viewport are the last ones
    // written.
    saved.Restore(device);
    // Released only once neither the camera nor the device is set to render into it.
    buffers->ReleaseTempBuffer(temporary);
    // ReadPixels fills the texture's CPU copy, so a single Apply uploads all the rendered faces
    // together. An empty mask changed nothing and skips it.
    if (cubemap != nullptr && faceMask != 0)
        cubemap->Apply(false, false);
    if (openedFrame)
        device.EndFrame();
    return true;
}
