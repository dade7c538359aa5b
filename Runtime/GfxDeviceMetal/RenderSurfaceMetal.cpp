#include "Runtime/GfxDeviceMetal/RenderSurfaceMetal.h"

#include "StandIns/Metal/Metal.h"

void RetainSurfaceTextures(RenderSurfaceMetal& surface)
{
    for (MTLTexture* texture :
         {surface.texture, surface.resolvedTexture, surface.stencilTexture, surface.stencilResolvedTexture})
    {
        if (texture != nullptr)
            texture->retain();
    }
}

void ReleaseSurfaceTextures(RenderSurfaceMetal& surface)
{
    MTLRelease(surface.texture);
    MTLRelease(surface.resolvedTexture);
    MTLRelease(surface.stencilTexture);
    MTLRelease(surface.stencilResolvedTexture);
}
