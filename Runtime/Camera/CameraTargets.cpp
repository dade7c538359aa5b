// Where a camera draws: its target texture and explicit target buffers, their binding with the
// viewport, the rect of the current target, and the notifications when a render texture a camera
// draws into is released.
#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>

namespace CameraTargetsCpp
{
// An empty handle answers false, so callers that take "no surface" for the back buffer must test
// validity themselves.
bool IsBackBufferSurface(RenderSurfaceHandle surface)
{
    return surface.IsValid() && surface.object->backBuffer != 0;
}
} // namespace CameraTargetsCpp

// An index out of range gives an empty handle rather than reading past the array.
RenderSurfaceHandle Camera::GetTargetColorBuffer(int32_t index) const
{
    return index >= 0 && index < kMaxTargetColorBuffers ? m_TargetColorBuffer[index] : RenderSurfaceHandle();
}

RenderTexture* Camera::GetTargetBufferOwner(int32_t index) const
{
    return index >= 0 && index < kMaxTargetColorBuffers ? m_TargetBuffersOriginatedFrom[index] : nullptr;
}

// Explicit buffers count through the owner of colour buffer 0; buffers set without owners do not
// make the camera off-screen here.
bool Camera::HasOffScreenTarget() const
{
    return GetTargetTexture() != nullptr || m_TargetBuffersOriginatedFrom[0] != nullptr;
}

// Reduces both cases to one SetTargetBuffers call with a single colour buffer. Null selects the
// device's back buffer surfaces; with no device yet, empty handles are stored, which
// BoundColorIsBackBuffer also reads as the back buffer.
void Camera::SetTargetTexture(RenderTexture* texture)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (texture != nullptr)
    {
        // The texture is created before its surfaces are read, so that the stored handles are
        // those of the created texture.
        if (device != nullptr)
            texture->Create();
        const RenderSurfaceHandle color = texture->GetColorSurface();
        SetTargetBuffers(texture, 1, &color, texture->GetDepthSurface(), &texture);
        return;
    }
    const RenderSurfaceHandle color = device != nullptr ? device->GetBackBufferColorSurface() : RenderSurfaceHandle();
    const RenderSurfaceHandle depth = device != nullptr ? device->GetBackBufferDepthSurface() : RenderSurfaceHandle();
    RenderTexture* const none = nullptr;
    SetTargetBuffers(nullptr, 1, &color, depth, &none);
}

// Stores the new targets, then moves the camera to where they belong: either the running stack is
// redirected or the manager files the camera again. colors must hold colorCount entries up to the
// maximum; owners may be null.
void Camera::SetTargetBuffers(RenderTexture* texture, int32_t colorCount, const RenderSurfaceHandle* colors,
                              RenderSurfaceHandle depth, RenderTexture* const* owners)
{
    const int32_t count = std::clamp(colorCount, 0, static_cast<int32_t>(kMaxTargetColorBuffers));
    RenderTexture* const current = GetTargetTexture();
    // Surfaces are compared by object, and the loop stops at the first difference. Owners take no
    // part in the comparison.
    bool same = texture == current && count == m_TargetColorBufferCount && depth.object == m_TargetDepthBuffer.object;
    for (int32_t i = 0; same && i < count; ++i)
        same = colors[i].object == m_TargetColorBuffer[i].object;
    // A texture that is already the target returns at once, whatever its surfaces. For a null
    // texture the surfaces decide, so going from explicit buffers to the back buffer is not
    // dropped.
    if (same || (texture != nullptr && texture == current))
        return;
    RenderManager* manager = GetRenderManagerPtr();
    const bool isCurrentCamera = manager != nullptr && manager->GetCurrentCamera() == this;
    // Read before the fields are overwritten, because the choice at the end depends on the old
    // targets.
    const bool hadTargets = HasOffScreenTarget();

    m_State.targetTexture.m_InstanceID = texture != nullptr ? texture->GetInstanceID() : 0;
    m_CurrentTargetTexture = texture;
    for (int32_t i = 0; i < kMaxTargetColorBuffers; ++i)
    {
        // Slots past the count are emptied, so a switch from three buffers to one leaves no stale
        // surface in slots 1 and 2.
        m_TargetColorBuffer[i] = i < count ? colors[i] : RenderSurfaceHandle();
        m_TargetBuffersOriginatedFrom[i] = i < count && owners != nullptr ? owners[i] : nullptr;
    }
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depth;
    NoteStackInputsChanged();
    // The rects are measured against the target now.
    if (m_State.implicitAspect)
        ResetAspect();
    if (!IsAddedToManager() || manager == nullptr)
        return;
    const bool ownerGiven = owners != nullptr && count > 0 && owners[0] != nullptr;
    CameraStackRenderingState* stack = manager->GetCurrentStackState();
    // A camera that changes from one off-screen target to another in the middle of its render
    // keeps its place, and the running stack follows. Custom rendering needs no earlier off-screen
    // target.
    if (isCurrentCamera && m_IsRendering && (hadTargets || m_IsCustomRendering) && (texture != nullptr || ownerGiven) &&
        stack != nullptr)
    {
        // Reading owners[0] is covered by the condition: with a null texture it requires
        // ownerGiven.
        stack->SetTargetTexture(texture != nullptr ? texture : owners[0]);
        return;
    }
    manager->RemoveCamera(*this);
    manager->AddCamera(*this);
}

// Judges by what is bound now, not by the target setting: a current texture, even an intermediate
// one, rules the back buffer out.
bool Camera::BoundColorIsBackBuffer() const
{
    if (m_CurrentTargetTexture != nullptr)
        return false;
    return !m_TargetColorBuffer[0].IsValid() || CameraTargetsCpp::IsBackBufferSurface(m_TargetColorBuffer[0]);
}

void Camera::FollowTargetSetBeforeRender()
{
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    // The stack's target is moved just when this camera is both its first and last; otherwise the
    // other cameras would be redirected too.
    if (stack == nullptr || stack->firstCamera != this || stack->lastCamera != this)
        return;
    stack->SetTargetTexture(GetTargetTexture());
    // Computed from the stack, so it comes after the stack's texture is set.
    stack->targetType = CalculateTargetType(*stack);
}

// Binds through the current texture, or the back buffer if there is none. Explicit buffers are
// bound directly while no current texture is set.
void Camera::SetRenderTargetAndViewport()
{
    using namespace CameraTargetsCpp;
    const bool explicitBuffers = m_TargetColorBuffer[0].IsValid() && !IsBackBufferSurface(m_TargetColorBuffer[0]);
    if (m_CurrentTargetTexture != nullptr || !explicitBuffers)
    {
        RenderTexture::SetActive(m_CurrentTargetTexture);
    }
    else
    {
        GfxDevice& device = GetGfxDevice();
        RenderSurfaceBase* colors[kMaxTargetColorBuffers] = {};
        // A stored count of 0 still binds one colour target.
        const int32_t count = std::max(m_TargetColorBufferCount, 1);
        for (int32_t i = 0; i < count; ++i)
            colors[i] = m_TargetColorBuffer[i].object;
        if (colors[0] == nullptr)
            colors[0] = device.GetBackBufferColorSurface().object;
        RenderSurfaceBase* depth =
            m_TargetDepthBuffer.IsValid() ? m_TargetDepthBuffer.object : device.GetBackBufferDepthSurface().object;
        // Recorded before the viewport is chosen, since both BoundColorIsBackBuffer and
        // GetRenderTargetRect read it.
        m_CurrentTargetTexture = m_TargetBuffersOriginatedFrom[0];
        SetActiveRenderTargets(static_cast<uint32_t>(count), colors, depth, m_CurrentTargetTexture, 0, -1, -1, 0);
    }
    SetViewportFromRect(BoundColorIsBackBuffer() ? GetPixelRect() : GetRenderTargetRect());
}

Rectf Camera::GetRenderTargetRect() const
{
    RenderTexture* const target = m_CurrentTargetTexture;
    // The camera's own target, or none, uses the camera's rect within it. For an intermediate of
    // 960 by 540 the result is (0, 0, 960, 540), even if the camera covers the right half of a
    // larger target.
    if (target == nullptr || target == GetTargetTexture() || target == m_TargetBuffersOriginatedFrom[0])
        return GetPixelRect();
    // An intermediate texture of the camera's size: the camera fills all of it.
    return Rectf(0.0f, 0.0f, static_cast<float>(target->GetWidth()), static_cast<float>(target->GetHeight()));
}

// Empties the buffers of cameras that use the surface or the texture. The target texture's ID
// stays, because TargetTextureReleased finds its cameras by it afterwards.
void Camera::RenderTextureReleased(RenderSurfaceHandle surface, RenderTexture* texture)
{
    const dynamic_array<Camera*>* cameras = GetAllCamerasList();
    if (cameras == nullptr)
        return;
    // A copy: a warning's log callback may create or destroy cameras.
    const dynamic_array<Camera*> all(*cameras, kMemTempAlloc);
    for (Camera* camera : all)
    {
        // Validity is tested first, as an empty handle would otherwise match each camera whose
        // buffers are empty.
        bool surfaceMatched = surface.IsValid() && camera->m_TargetDepthBuffer.object == surface.object;
        for (int32_t i = 0; i < camera->m_TargetColorBufferCount && !surfaceMatched; ++i)
            surfaceMatched = surface.IsValid() && camera->m_TargetColorBuffer[i].object == surface.object;
        const bool isTarget = texture != nullptr && camera->GetTargetTextureInstanceID() == texture->GetInstanceID();
        if (surfaceMatched || isTarget)
        {
            for (int32_t i = 0; i < kMaxTargetColorBuffers; ++i)
            {
                camera->m_TargetColorBuffer[i] = RenderSurfaceHandle();
                camera->m_TargetBuffersOriginatedFrom[i] = nullptr;
            }
            camera->m_TargetDepthBuffer = RenderSurfaceHandle();
            // One empty colour slot is the state that reads as the back buffer.
            camera->m_TargetColorBufferCount = 1;
            NoteStackInputsChanged();
        }
        // Checked apart from the buffers, since the released texture may be an intermediate the
        // camera was never set to.
        if (texture != nullptr && camera->m_CurrentTargetTexture == texture)
            camera->m_CurrentTargetTexture = nullptr;
        // Cameras with a target texture are left to the message in TargetTextureReleased. The
        // buffers are cleared by now, so the second call for the same texture does not match and
        // warn again.
        if (surfaceMatched && camera->GetTargetTexture() == nullptr && camera->GetEnabled())
            WarningStringObject(Format("Releasing a render texture which is being used as a camera target (via "
                                       "Camera.SetTargetBuffers) for camera with name '%s'.",
                                       camera->GetName())
                                    .c_str(),
                                camera->GetInstanceID());
    }
}

void Camera::TargetTextureReleased(RenderTexture* texture)
{
    const dynamic_array<Camera*>* cameras = GetAllCamerasList();
    if (cameras == nullptr || texture == nullptr)
        return;
    // The walk runs over a copy because SetTargetTexture may take the camera out of the manager
    // and add it back.
    const dynamic_array<Camera*> all(*cameras, kMemTempAlloc);
    for (Camera* camera : all)
    {
        if (camera->GetTargetTextureInstanceID() != texture->GetInstanceID())
            continue;
        camera->SetTargetTexture(nullptr);
        if (camera->GetEnabled())
            ErrorStringObject("Releasing render texture that is set as Camera.targetTexture!", camera->GetInstanceID());
    }
}

// The texture must not be null. The surface matches run first, while the cameras still hold the
// handles; resetting the target texture comes last.
void Camera::NotifyRenderTextureReleased(RenderTexture* texture)
{
    RenderTextureReleased(texture->GetColorSurface(), texture);
    RenderTextureReleased(texture->GetDepthSurface(), texture);
    TargetTextureReleased(texture);
}

// Brings what earlier cameras drew in this camera's rect into the intermediate, then binds it
// again. Nothing is done when the camera draws straight into its target.
void Camera::CopyPreviousImageIntoIntermediate()
{
    RenderTexture* const intermediate = m_CurrentTargetTexture;
    RenderTexture* const real = GetTargetTexture();
    if (intermediate == nullptr || intermediate == real)
        return;
    // The camera's rect within the real target, measured against that target.
    m_CurrentTargetTexture = nullptr;
    // For a camera on the right half of a 1920 by 1080 target this is (960, 0, 960, 1080).
    const RectInt rect = RectToPixelRect(GetPixelRect());
    m_CurrentTargetTexture = intermediate;
    RenderTexture::SetActive(real);
    // The grab copies pixels as they are, into a single-sampled texture of the source's format: a
    // multisampled intermediate, or one of another format, takes the image through a temporary of
    // that kind and a blit.
    const int32_t sourceFormat =
        real != nullptr ? real->GetGraphicsFormat() : GetGraphicsCaps().m_DefaultFormats[kDefaultFormatColor];
    if (intermediate->GetAntiAliasing() <= 1 && intermediate->GetGraphicsFormat() == sourceFormat)
        intermediate->GrabFromCurrentTarget(rect.x, rect.y, rect.width, rect.height);
    else if (RenderTexture* copy = GetTemporaryRenderTexture(intermediate->GetWidth(), intermediate->GetHeight(), 1,
                                                             kRTDepthNone, sourceFormat, 0, 1, 0))
    {
        // The real target is still active here, which is what the grab reads; the blit afterwards
        // binds the intermediate.
        copy->GrabFromCurrentTarget(rect.x, rect.y, rect.width, rect.height);
        if (ShaderPassContext* passContext = GetShaderPassContext())
            ImageFilters::BlitTexture(*passContext, copy, intermediate, 0, 0, Vector2f(1.0f, 1.0f),
                                      Vector2f(0.0f, 0.0f), BlitFlags::kBindDestination);
        ReleaseTemporaryRenderTexture(copy);
    }
    // The copy brings colour alone, so a camera that clears nothing would otherwise test against
    // old depth and stencil values.
    if (m_State.clearFlags == kCameraClearNothing)
    {
        RenderTexture::SetActive(intermediate);
        GetGfxDevice().Clear(kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    }
    // The grab and the clear changed the active target, so the camera's binding and viewport are
    // set once more.
    SetRenderTargetAndViewport();
}
