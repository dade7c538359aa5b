/*
 * Lets grab passes copy what is being rendered, by answering their questions about the current
 * target and lending them pooled textures. A grab is described first, then given a texture
 * matching that description, filled by a copy of the grab rectangle and finally released to the
 * pool. An active render texture takes precedence over the current camera throughout. The host
 * keeps no state, so one static instance serves every camera; it must be installed before use and
 * uninstalled while its textures can still be released.
 */
#include "Runtime/Camera/CameraGrabPassHost.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/TextureShaderFacts.h"

#include <cmath>

namespace
{
constexpr int32_t kCameraHDRFormat = 48; // R16G16B16A16_SFloat, as the camera stack's intermediates
constexpr int32_t kBilinearFilter = 1;

// Null both without a render manager and when no camera is current, so callers need a single test.
Camera* CurrentCamera()
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCamera() : nullptr;
}

class CameraGrabPassHost final : public GrabPassHost
{
public:
    bool HasCurrentCamera() const override { return CurrentCamera() != nullptr; }

    GrabTargetDescription DescribeCurrentTarget() const override
    {
        GrabTargetDescription description;
        const bool dynamicResolution = GetGraphicsCaps().m_RenderTextures.hasDynamicResolution;
        if (const RenderTexture* active = RenderTexture::GetActive())
        {
            description.width = active->GetWidth();
            description.height = active->GetHeight();
            description.antiAliasing = active->GetAntiAliasing();
            description.colorFormat = active->GetColorFormat();
            if (dynamicResolution && (active->GetRenderTextureDesc().flags & kRTFlagDynamicallyScalable) != 0)
                description.flags = GrabTargetDescription::kDynamicScaleFlags;
        }
        else if (const Camera* camera = CurrentCamera())
        {
            const Rectf rect = camera->GetPixelRect();
            // Rounds to the nearest pixel: a width of 1279.6 gives 1280, where the cast alone
            // would give 1279.
            description.width = static_cast<int32_t>(std::lround(rect.width));
            description.height = static_cast<int32_t>(std::lround(rect.height));
            description.colorFormat = camera->GetAllowHDR() ? kCameraHDRFormat : RenderTextureDescriptor().colorFormat;
            if (dynamicResolution && camera->GetAllowDynamicResolution())
                description.flags = GrabTargetDescription::kDynamicScaleFlags;
        }
        else
        {
            // With neither a texture nor a camera just the format is set, and the size keeps its
            // default.
            description.colorFormat = RenderTextureDescriptor().colorFormat;
        }
        // Tested after all branches, and added with |= so that the dynamic-scale flags chosen
        // above survive.
        if (description.colorFormat != RenderTextureDescriptor().colorFormat)
            description.flags |= GrabTargetDescription::kNotDefaultFormatFlag;
        return description;
    }

    // A render texture is grabbed whole from its origin, even if the camera covers only part of
    // it. Otherwise the camera's pixel rectangle is used, and with no camera the default rectangle
    // is returned.
    GrabRect GetGrabRect() const override
    {
        if (const RenderTexture* active = RenderTexture::GetActive())
            return GrabRect{0, 0, active->GetWidth(), active->GetHeight()};
        const Camera* camera = CurrentCamera();
        if (camera == nullptr)
            return GrabRect();
        const Rectf rect = camera->GetPixelRect();
        return GrabRect{static_cast<int32_t>(std::lround(rect.x)), static_cast<int32_t>(std::lround(rect.y)),
                        static_cast<int32_t>(std::lround(rect.width)), static_cast<int32_t>(std::lround(rect.height))};
    }

    GrabTexture AcquireTexture(const GrabTargetDescription& description, const char* name) override
    {
        RenderTextureDescriptor desc;
        desc.width = description.width;
        desc.height = description.height;
        desc.volumeDepth = description.volumeDepth;
        desc.mipCount = description.mipCount;
        desc.dimension = description.dimension;
        desc.antiAliasing = description.antiAliasing;
        desc.colorFormat = description.colorFormat;
        desc.depthFormat = 0;
        // The not-default-format flag has meaning only within the description, so it is removed
        // before the flags reach the render-texture pool.
        desc.flags = description.flags & ~GrabTargetDescription::kNotDefaultFormatFlag;
        RenderTexture* texture = GetTemporaryRenderTexture(desc);
        if (texture == nullptr)
            return GrabTexture();
        texture->SetName(name);
        texture->SetFilterMode(kBilinearFilter);
        GrabTexture grab;
        // Stored untyped; ReleaseTexture casts it back, so it must hold nothing but a
        // RenderTexture.
        grab.handle = texture;
        grab.color = texture->GetColorSurface();
        grab.facts = GetShaderTextureFacts(*texture);
        grab.width = texture->GetWidth();
        grab.height = texture->GetHeight();
        return grab;
    }

    // Accepts only textures that came from AcquireTexture, as the cast is unchecked.
    void ReleaseTexture(const GrabTexture& texture) override
    {
        ReleaseTemporaryRenderTexture(static_cast<RenderTexture*>(texture.handle));
    }

    void CopyCurrentTarget(GfxDevice& device, const GrabTexture& texture, const GrabRect& rect) override
    {
        device.GrabIntoRenderTexture(texture.color, RenderSurfaceHandle(), rect.x, rect.y, rect.width, rect.height);
    }
};

// Static, because GrabPasses is given its address and uses it until the host is removed.
CameraGrabPassHost s_Host;
} // namespace

void InstallCameraGrabPassHost()
{
    GrabPasses::Reset();
    GrabPasses::SetHost(&s_Host);
}

void UninstallCameraGrabPassHost()
{
    // Done while the host is still set, since the textures go back to the pool through its
    // ReleaseTexture.
    GrabPasses::ReleaseAll();
    GrabPasses::SetHost(nullptr);
}
