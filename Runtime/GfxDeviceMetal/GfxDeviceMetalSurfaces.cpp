// The Metal device's render surfaces: the textures behind colour and depth surfaces.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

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
        ReleaseSurfaceTextures(*static_cast<RenderSurfaceMetal*>(surface));
}
