// The Metal device's render surfaces: the textures behind colour and depth surfaces, their
// dynamic-resolution rescale and render flags.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"

bool GfxDeviceMetalBase::CreateRenderColorSurface(RenderSurfaceBase* surface, uint32_t format)
{
    if (surface == nullptr)
        return false;
    auto& metal = *static_cast<RenderSurfaceMetal*>(surface);
    // The common layer passes the surface's own flags where no format is known: the default format.
    const bool named = format != 0 && format != surface->flags && IsValidGraphicsFormat(static_cast<int32_t>(format));
    const int32_t graphicsFormat = named ? static_cast<int32_t>(format) : GetGraphicsCaps().GetDefaultFormat(0);
    surface->colorSurface = 1;
    ClampSurfaceSamples(metal);
    CreateColorSurfaceTextures(metal, graphicsFormat, 0, 0);
    return (surface->flags & kMetalSurfaceNoStorage) != 0 || metal.texture != nullptr;
}

bool GfxDeviceMetalBase::CreateRenderDepthSurface(RenderSurfaceBase* surface, int32_t depthFormat)
{
    if (surface == nullptr)
        return false;
    auto& metal = *static_cast<RenderSurfaceMetal*>(surface);
    surface->colorSurface = 0;
    ClampSurfaceSamples(metal);
    CreateDepthSurfaceTextures(metal, depthFormat, 0, 0);
    return true;
}

void GfxDeviceMetalBase::DestroyRenderSurface(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        DestroySurfaceTextures(*static_cast<RenderSurfaceMetal*>(surface));
}

void GfxDeviceMetalBase::SetRenderSurfaceScale(RenderSurfaceBase* surface, float scaleX, float scaleY)
{
    // The screen's surfaces and surfaces not made scalable keep their size.
    if (surface == nullptr || surface->backBuffer != 0 || (surface->flags & kSurfaceDynamicallyScalable) == 0 ||
        !GetGraphicsCaps().m_RenderTextures.hasDynamicResolution)
        return;
    ScaleSurface(*static_cast<RenderSurfaceMetal*>(surface), scaleX, scaleY);
}

void GfxDeviceMetalBase::SetRenderSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags)
{
    if (surface == nullptr)
        return;
    auto& metal = *static_cast<RenderSurfaceMetal*>(surface);
    // Without store-and-resolve a bound target's pass already chose its store action: the main
    // texture it renders into cannot become single-sampled under it.
    if ((flags & kRenderFlagSingleSampledMain) != 0 && !GetGraphicsCapsMetal().hasStoreAndResolve &&
        metal.texture != nullptr)
    {
        const RenderTargetSetup& set = m_Context.GetRenderTargetSet();
        bool bound = set.depth != nullptr && static_cast<const RenderSurfaceMetal*>(set.depth)->texture == metal.texture;
        for (uint32_t i = 0; i < set.colorCount && i < kMaxSupportedRenderTargets; ++i)
            bound = bound || (set.color[i] != nullptr &&
                              static_cast<const RenderSurfaceMetal*>(set.color[i])->texture == metal.texture);
        if (bound)
            flags &= ~kRenderFlagSingleSampledMain;
    }
    SetSurfaceRenderFlags(metal, flags);
}
