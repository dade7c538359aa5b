#include "Runtime/GfxDeviceMetal/RenderSurfaceMetal.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceMetal/FormatTablesMetal.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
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

namespace RenderSurfaceMetalCpp
{
constexpr uint32_t kMaxSamples = 4;
constexpr uint32_t kUsageRenderTarget = 5;          // shader read and render target
constexpr uint32_t kUsageRenderTargetWrite = 7;     // plus shader write

MTLTextureType SurfaceTextureType(const RenderSurfaceMetal& surface, uint32_t samples)
{
    if (samples > 1)
        return MTLTextureType::Type2DMultisample;
    switch (surface.dim)
    {
    case kTexDim3D:
        return MTLTextureType::Type3D;
    case kTexDimCube:
        return MTLTextureType::TypeCube;
    case kTexDim2DArray:
        return MTLTextureType::Type2DArray;
    default:
        return MTLTextureType::Type2D;
    }
}

MTLTextureDescriptor MakeSurfaceDescriptor(const RenderSurfaceMetal& surface, uint32_t pixelFormat, uint32_t width,
                                           uint32_t height)
{
    MTLTextureDescriptor descriptor;
    descriptor.width = width != 0 ? width : surface.width;
    descriptor.height = height != 0 ? height : surface.height;
    const uint32_t samples = (surface.renderFlags & kRenderFlagSingleSampledMain) != 0 ? 1u : surface.samples;
    descriptor.sampleCount = samples > 1 ? samples : 1;
    descriptor.textureType = SurfaceTextureType(surface, descriptor.sampleCount);
    const bool is3D = surface.dim == kTexDim3D;
    if (is3D)
        descriptor.depth = surface.depth > 0 ? surface.depth : 1;
    else if (surface.dim == kTexDim2DArray)
        descriptor.arrayLength = surface.depth > 0 ? surface.depth : 1;
    descriptor.mipmapLevelCount = (surface.flags & kSurfaceMipMapped) != 0
                                      ? CalculateMipMapCount3D(descriptor.width, descriptor.height,
                                                               is3D ? descriptor.depth : 1)
                                      : 1;
    descriptor.pixelFormat = static_cast<MTLPixelFormat>(pixelFormat);
    descriptor.usage = (surface.flags & kMetalSurfaceRandomWrite) != 0 ? kUsageRenderTargetWrite : kUsageRenderTarget;
    descriptor.storageMode = (surface.flags & kSurfaceMemoryless) != 0 ? MTLStorageMode::Memoryless
                                                                         : MTLStorageMode::Private;
    return descriptor;
}

} // namespace RenderSurfaceMetalCpp

MTLTexture* CreateSurfaceResolveTexture(const MTLTextureDescriptor& main, const MTLTexture* mainTexture)
{
    MTLTextureDescriptor descriptor = main;
    descriptor.sampleCount = 1;
    descriptor.textureType = MTLTextureType::Type2D;
    if (descriptor.storageMode == MTLStorageMode::Memoryless)
        descriptor.storageMode = MTLStorageMode::Private;
    MTLTexture* texture = GetMetalGlobals().device->newTextureWithDescriptor(descriptor);
    if (texture != nullptr && mainTexture != nullptr && !mainTexture->label.empty())
        texture->label = mainTexture->label + " resolved";
    return texture;
}

uint32_t ClampSampleCount(uint32_t count)
{
    using namespace RenderSurfaceMetalCpp;
    if (count < 1)
        return 1;
    if (count > kMaxSamples)
        return kMaxSamples;
    const MTLDevice* device = GetMetalGlobals().device;
    return device == nullptr || device->supportsTextureSampleCount(count) ? count : kMaxSamples;
}

void ClampSurfaceSamples(RenderSurfaceMetal& surface)
{
    surface.samples = static_cast<uint8_t>(ClampSampleCount(surface.samples));
}

void CreateColorSurfaceTextures(RenderSurfaceMetal& surface, int32_t graphicsFormat, uint32_t width, uint32_t height)
{
    using namespace RenderSurfaceMetalCpp;
    if ((surface.flags & kMetalSurfaceSRGB) == 0 && IsSRGBFormat(graphicsFormat))
        graphicsFormat = GetLinearFormat(graphicsFormat);
    surface.colorFormat = graphicsFormat;
    const uint32_t pixelFormat = GetMetalPixelFormat(graphicsFormat);
    if ((surface.flags & kMetalSurfaceNoStorage) != 0 || GetMetalGlobals().device == nullptr)
        return;
    MTLRelease(surface.texture);
    MTLRelease(surface.resolvedTexture);
    const MTLTextureDescriptor descriptor = MakeSurfaceDescriptor(surface, pixelFormat, width, height);
    surface.texture = GetMetalGlobals().device->newTextureWithDescriptor(descriptor);
    if (descriptor.sampleCount > 1)
        surface.resolvedTexture = CreateSurfaceResolveTexture(descriptor, surface.texture);
}

void CreateDepthSurfaceTextures(RenderSurfaceMetal& surface, int32_t depthKind, uint32_t width, uint32_t height)
{
    using namespace RenderSurfaceMetalCpp;
    surface.depthKind = depthKind;
    const uint32_t pixelFormat = GetMetalDepthFormat(depthKind, GetGraphicsCaps());
    if (surface.dim == kTexDim3D)
        surface.dim = kTexDim2D;
    if ((surface.flags & kMetalSurfaceNoStorage) != 0 || GetMetalGlobals().device == nullptr ||
        pixelFormat == MTLPixelFormatInvalid)
        return;
    ReleaseSurfaceTextures(surface);
    const MTLTextureDescriptor descriptor = MakeSurfaceDescriptor(surface, pixelFormat, width, height);
    surface.texture = GetMetalGlobals().device->newTextureWithDescriptor(descriptor);
    const bool resolves = descriptor.sampleCount > 1 && (surface.flags & kMetalSurfaceNoMultisampleResolve) == 0;
    if (resolves)
        surface.resolvedTexture = CreateSurfaceResolveTexture(descriptor, surface.texture);
    if (IsMetalStencilFormat(pixelFormat))
    {
        // The stencil slots hold references of their own to the same textures.
        surface.stencilTexture = surface.texture;
        surface.stencilResolvedTexture = resolves ? surface.resolvedTexture : nullptr;
        for (MTLTexture* texture : {surface.stencilTexture, surface.stencilResolvedTexture})
        {
            if (texture != nullptr)
                texture->retain();
        }
    }
}

uint32_t GetSurfacePixelFormat(const RenderSurfaceMetal* surface)
{
    if (surface == nullptr || (surface->flags & kMetalSurfaceNoStorage) != 0 || surface->texture == nullptr)
        return 0;
    return surface->texture->pixelFormat();
}
