/*
 * Builds, publishes, rescales and drops the Metal textures behind colour and depth render
 * surfaces. Creation turns the surface record into a texture descriptor, takes the texture from
 * the surface's own heap or straight from the device, and registers it under the surface's texture
 * ID. A multisampled main texture may get a single-sample resolve texture, and depth formats with
 * stencil share their textures with the stencil slots. A rescale drops the textures, keeps the
 * heaps and runs the same creation path at the new size. The last scales seen are shared by all
 * surfaces, so that a GPU wait comes with a change of scale.
 */
#include "Runtime/GfxDeviceMetal/RenderSurfaceMetal.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDeviceMetal/FormatTablesMetal.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/GfxDeviceMetal/TexturesMetal.h"
#include "StandIns/Metal/Metal.h"

#include <cmath>
#include <string>

// Call this on the new record after a copy by value: the copy holds the same pointers, and each
// record later releases its slots on its own. A texture that sits in two slots, as depth with
// stencil does, gains two references, which matches the one release per slot in
// ReleaseSurfaceTextures.
void RetainSurfaceTextures(RenderSurfaceMetal& surface)
{
    for (MTLTexture* texture :
         {surface.texture, surface.resolvedTexture, surface.stencilTexture, surface.stencilResolvedTexture})
    {
        if (texture != nullptr)
            texture->retain();
    }
    for (MTLHeap* heap : {surface.textureHeap, surface.resolveHeap})
    {
        if (heap != nullptr)
            heap->retain();
    }
}

void ReleaseSurfaceHeaps(RenderSurfaceMetal& surface)
{
    MTLRelease(surface.textureHeap);
    MTLRelease(surface.resolveHeap);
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
constexpr uint32_t kStorageShift = 4;               // a resource option's storage mode bits

MTLTextureDescriptor MakeSurfaceDescriptor(const RenderSurfaceMetal& surface, uint32_t pixelFormat, uint32_t width,
                                           uint32_t height)
{
    MetalTextureDescription description;
    description.width = width != 0 ? width : surface.width;
    description.height = height != 0 ? height : surface.height;
    // The flag wins over the surface's own count: a 4-sample surface with
    // kRenderFlagSingleSampledMain gets a 1-sample descriptor. That is why callers test
    // descriptor.sampleCount, not surface.samples, before they make a resolve texture.
    description.sampleCount = (surface.renderFlags & kRenderFlagSingleSampledMain) != 0 ? 1u : surface.samples;
    // A multisampled surface is a 2D multisample texture whatever its dimension.
    description.dimension = description.sampleCount > 1 ? kTexDim2D : static_cast<TextureDimension>(surface.dim);
    const bool is3D = surface.dim == kTexDim3D;
    const bool layered = is3D || surface.dim == kTexDim2DArray;
    // Only 3D and array surfaces carry a depth; a stored depth of 0 counts as 1, and other
    // dimensions use 1 whatever the record says.
    description.depth = layered && surface.depth > 0 ? static_cast<uint32_t>(surface.depth) : 1;
    // The chain is counted from the descriptor's size, not the surface's: 256x128 has 9 levels,
    // and the same surface rescaled to 128x64 has 8. Array layers stay out of the count because
    // they do not shrink from level to level.
    description.mipCount =
        (surface.flags & kSurfaceMipMapped) != 0
            ? CalculateMipMapCount3D(description.width, description.height, is3D ? description.depth : 1)
            : 1;
    description.pixelFormat = pixelFormat;
    description.usage = (surface.flags & kMetalSurfaceRandomWrite) != 0 ? kUsageRenderTargetWrite : kUsageRenderTarget;
    const MTLStorageMode storage =
        (surface.flags & kSurfaceMemoryless) != 0 ? MTLStorageMode::Memoryless : MTLStorageMode::Private;
    // Metal packs the storage mode into the resource options from bit 4 up: Private is 2, so the
    // options become 0x20, and Memoryless is 3, which gives 0x30.
    description.resourceOptions = static_cast<uint32_t>(storage) << kStorageShift;
    MTLTextureDescriptor descriptor;
    FillMetalTextureDescriptor(descriptor, description);
    return descriptor;
}

constexpr uint32_t kIOS10 = 100000; // heaps exist from iOS 10 on

bool HasSurfaceHeaps()
{
    return GetGraphicsCapsMetal().hasHeaps && MTLSystemOSVersion() >= kIOS10;
}

// A heap sized for the descriptor's texture replaces the slot's; memoryless textures have no heap.
void CreateSurfaceHeap(MTLHeap*& slot, const MTLTextureDescriptor& descriptor)
{
    MTLDevice* device = GetMetalGlobals().device;
    // Returning here leaves the slot as it was. If it was empty, NewHeapTexture sees a null heap
    // and makes a plain texture, so a surface that asks for heaps still gets its texture.
    if (device == nullptr || !HasSurfaceHeaps() ||
        (descriptor.storageMode != MTLStorageMode::Shared && descriptor.storageMode != MTLStorageMode::Private))
        return;
    MTLHeapDescriptor heap;
    heap.storageMode = descriptor.storageMode;
    // The device is asked for the size because a texture's heap footprint includes padding and
    // alignment that width, height and format alone do not give.
    heap.size = device->heapTextureSizeAndAlignWithDescriptor(descriptor).size;
    MTLRelease(slot);
    slot = device->newHeapWithDescriptor(heap);
}

// From the heap, aliasable (its memory is the surface's to reuse at the next rescale); without a
// heap, or when the heap has no room, a texture of its own.
MTLTexture* NewHeapTexture(MTLHeap* heap, const MTLTextureDescriptor& descriptor)
{
    if (heap != nullptr)
        if (MTLTexture* texture = heap->newTextureWithDescriptor(descriptor))
        {
            // Marking the texture aliasable at once lets the heap hand the same memory to the next
            // texture. Without it, the heap would still count this range as taken at the following
            // rescale, and the new texture would have to be made outside the heap.
            texture->makeAliasable();
            return texture;
        }
    return NewMetalTexture(descriptor, false);
}

// The texture from the slot's heap (made first when the slot has none), or a plain one.
MTLTexture* NewSurfaceTexture(const RenderSurfaceMetal& surface, MTLHeap*& heap, const MTLTextureDescriptor& descriptor)
{
    if ((surface.flags & kMetalSurfaceOwnHeap) == 0 || !HasSurfaceHeaps())
        return NewMetalTexture(descriptor, false);
    // The heap is sized once, for the first texture made in it, and is kept from then on. Smaller
    // rescales fit into it; a texture that needs more room than that first one falls back to its
    // own allocation in NewHeapTexture.
    if (heap == nullptr)
        CreateSurfaceHeap(heap, descriptor);
    return NewHeapTexture(heap, descriptor);
}

TexturesMetal* DeviceTextures()
{
    GfxDeviceMetal* device = GetCurrentMetalDevice();
    return device != nullptr ? &device->GetTextures() : nullptr;
}

// The main texture, published under the surface's texture ID so that later draws can sample it.
void CreateSurfaceTexture(RenderSurfaceMetal& surface, const MTLTextureDescriptor& descriptor)
{
    if (surface.texture != nullptr && (surface.flags & kMetalSurfaceOwnHeap) == 0)
        return;
    MTLRelease(surface.texture);
    // Without a texture ID, or without a current device, the texture is still made but not
    // published, so it can be reached only through the surface record.
    TexturesMetal* textures = surface.textureID.m_ID != 0 ? DeviceTextures() : nullptr;
    // The ID's record lets go of the old textures first, so that the heap's memory serves the new.
    if (textures != nullptr && TexturesMetal::GetRecord(surface.textureID) != nullptr)
        textures->RegisterTexture(surface.textureID, nullptr);
    surface.texture = NewSurfaceTexture(surface, surface.textureHeap, descriptor);
    if (surface.texture != nullptr && textures != nullptr)
        textures->RegisterTexture(surface.textureID, surface.texture);
}

// The resolve texture, stored as the resolved texture of the surface's ID.
MTLTexture* CreateResolveTexture(RenderSurfaceMetal& surface, const MTLTextureDescriptor& main)
{
    // The main texture must exist by now, since its label names the resolve texture.
    MTLTexture* texture = CreateSurfaceResolveTexture(main, surface.texture, &surface);
    if (texture != nullptr && surface.textureID.m_ID != 0)
        if (TexturesMetal* textures = DeviceTextures())
            textures->SetResolvedTexture(surface.textureID, texture);
    return texture;
}

std::string LabelOf(const MTLTexture* texture)
{
    return texture != nullptr ? texture->label : std::string();
}

// An empty label is skipped, so a texture that was unnamed before a rescale keeps whatever label
// creation gave it.
void Relabel(MTLTexture* texture, const std::string& label)
{
    if (texture != nullptr && !label.empty())
        texture->label = label;
}

// The scales the device last saw: a change means the GPU may still read textures made for others.
float s_LastScale[2] = {1.0f, 1.0f};
} // namespace RenderSurfaceMetalCpp

MTLTexture* CreateSurfaceResolveTexture(const MTLTextureDescriptor& main, const MTLTexture* mainTexture,
                                        RenderSurfaceMetal* surface)
{
    // Starting from the main descriptor keeps size, pixel format and usage equal, as a resolve
    // needs matching formats. The storage mode is settled before the texture is requested, because
    // CreateSurfaceHeap sizes the resolve heap from this descriptor and makes none for a
    // memoryless one.
    MTLTextureDescriptor descriptor = main;
    descriptor.sampleCount = 1;
    descriptor.textureType = MTLTextureType::Type2D;
    if (descriptor.storageMode == MTLStorageMode::Memoryless)
        descriptor.storageMode = MTLStorageMode::Private;
    MTLTexture* texture = surface != nullptr
                              ? RenderSurfaceMetalCpp::NewSurfaceTexture(*surface, surface->resolveHeap, descriptor)
                              : NewMetalTexture(descriptor, false);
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
    // On a device without 3-sample support, 3 becomes 4. Without a device the count cannot be
    // checked and stays as given.
    return device == nullptr || device->supportsTextureSampleCount(count) ? count : kMaxSamples;
}

void ClampSurfaceSamples(RenderSurfaceMetal& surface)
{
    surface.samples = static_cast<uint8_t>(ClampSampleCount(surface.samples));
}

void CreateColorSurfaceTextures(RenderSurfaceMetal& surface, int32_t graphicsFormat, uint32_t width, uint32_t height)
{
    using namespace RenderSurfaceMetalCpp;
    // A surface without the sRGB flag must not get hardware sRGB conversion, so the format is
    // swapped for its linear twin. The swapped format is what gets stored, and a rescale passes it
    // back in here.
    if ((surface.flags & kMetalSurfaceSRGB) == 0 && IsSRGBFormat(graphicsFormat))
        graphicsFormat = GetLinearFormat(graphicsFormat);
    // Stored ahead of the early return, so a surface without storage still knows its format.
    surface.colorFormat = graphicsFormat;
    const uint32_t pixelFormat = GetMetalPixelFormat(graphicsFormat);
    if ((surface.flags & kMetalSurfaceNoStorage) != 0 || GetMetalGlobals().device == nullptr)
        return;
    MTLRelease(surface.texture);
    MTLRelease(surface.resolvedTexture);
    const MTLTextureDescriptor descriptor = MakeSurfaceDescriptor(surface, pixelFormat, width, height);
    CreateSurfaceTexture(surface, descriptor);
    if (descriptor.sampleCount > 1)
        surface.resolvedTexture = CreateResolveTexture(surface, descriptor);
}

namespace RenderSurfaceMetalCpp
{
// The depth kind's pixel format (a 3D depth surface renders as 2D); invalid without a device or a
// format, or for a surface without storage.
uint32_t PrepareDepthSurface(RenderSurfaceMetal& surface, int32_t depthKind)
{
    surface.depthKind = depthKind;
    const uint32_t pixelFormat = GetMetalDepthFormat(depthKind, GetGraphicsCaps());
    // This changes the record itself, and has to happen before MakeSurfaceDescriptor reads dim for
    // the texture's dimension, depth and mip count.
    if (surface.dim == kTexDim3D)
        surface.dim = kTexDim2D;
    if ((surface.flags & kMetalSurfaceNoStorage) != 0 || GetMetalGlobals().device == nullptr)
        return MTLPixelFormatInvalid;
    return pixelFormat;
}

// The stencil slots hold references of their own to the depth textures of a stencil format.
void ShareStencilTextures(RenderSurfaceMetal& surface, uint32_t pixelFormat)
{
    // Call this after both depth slots are filled: it copies what they hold at that moment, and a
    // resolve texture made later would be missing from the stencil side.
    if (!IsMetalStencilFormat(pixelFormat))
        return;
    MTLAssign(surface.stencilTexture, surface.texture);
    MTLAssign(surface.stencilResolvedTexture, surface.resolvedTexture);
}
} // namespace RenderSurfaceMetalCpp

void CreateDepthSurfaceTextures(RenderSurfaceMetal& surface, int32_t depthKind, uint32_t width, uint32_t height)
{
    using namespace RenderSurfaceMetalCpp;
    const uint32_t pixelFormat = PrepareDepthSurface(surface, depthKind);
    if (pixelFormat == MTLPixelFormatInvalid)
        return;
    // All four slots go, not just the depth pair, because the stencil slots hold references to the
    // same textures and would keep the old memory alive.
    ReleaseSurfaceTextures(surface);
    const MTLTextureDescriptor descriptor = MakeSurfaceDescriptor(surface, pixelFormat, width, height);
    CreateSurfaceTexture(surface, descriptor);
    const bool resolvable = (surface.flags & kMetalSurfaceNoMultisampleResolve) == 0;
    const bool depthResolve = GetGraphicsCapsMetal().hasDepthResolve;
    if (descriptor.sampleCount > 1 && resolvable && depthResolve)
        surface.resolvedTexture = CreateResolveTexture(surface, descriptor);
    ShareStencilTextures(surface, pixelFormat);
    // The fallback returns early unless the surface is flagged single-sampled. When it is flagged,
    // the main texture made above is dropped again and replaced by the lone resolved one.
    if (resolvable && !depthResolve)
        CreateDepthResolveFallback(surface, depthKind);
}

void CreateDepthResolveFallback(RenderSurfaceMetal& surface, int32_t depthKind)
{
    using namespace RenderSurfaceMetalCpp;
    const uint32_t pixelFormat = PrepareDepthSurface(surface, depthKind);
    if (pixelFormat == MTLPixelFormatInvalid || (surface.renderFlags & kRenderFlagSingleSampledMain) == 0)
        return;
    ReleaseSurfaceTextures(surface);
    const MTLTextureDescriptor descriptor = MakeSurfaceDescriptor(surface, pixelFormat, 0, 0);
    surface.resolvedTexture = NewMetalTexture(descriptor, false);
    ShareStencilTextures(surface, pixelFormat);
    // Sampled through its ID, the surface is its one texture.
    if (surface.textureID.m_ID != 0)
        if (TexturesMetal* textures = DeviceTextures())
        {
            // The ID's main texture is cleared first, because the one registered earlier has just
            // been released by the surface and would otherwise live on in the record.
            textures->RegisterTexture(surface.textureID, nullptr);
            textures->SetResolvedTexture(surface.textureID, surface.resolvedTexture);
        }
}

uint32_t GetSurfacePixelFormat(const RenderSurfaceMetal* surface)
{
    if (surface == nullptr || (surface->flags & kMetalSurfaceNoStorage) != 0 || surface->texture == nullptr)
        return 0;
    return surface->texture->pixelFormat();
}

void DestroySurfaceTextures(RenderSurfaceMetal& surface)
{
    // Without a current device there is no map to clean, but the surface's own references below
    // are still dropped.
    if (surface.textureID.m_ID != 0)
        if (GfxDeviceMetal* device = GetCurrentMetalDevice())
            device->DeleteTexture(surface.textureID);
    ReleaseSurfaceHeaps(surface);
    ReleaseSurfaceTextures(surface);
}

void ScaleSurface(RenderSurfaceMetal& surface, float widthScale, float heightScale)
{
    using namespace RenderSurfaceMetalCpp;
    // Always scaled from the unscaled size, so repeated rescales do not pile up rounding. Rounding
    // goes up: 1001 at 0.5 is 500.5 and becomes 501.
    const auto width = static_cast<uint16_t>(std::ceil(surface.width * widthScale));
    const auto height = static_cast<uint16_t>(std::ceil(surface.height * heightScale));
    // The test compares rounded sizes, not scales. A scale change too small to alter either side
    // returns here, without a wait and without updating s_LastScale.
    if (width == surface.scaledWidth && height == surface.scaledHeight)
        return;
    surface.scaledWidth = width;
    surface.scaledHeight = height;
    // The first surface to see new scales pays for the wait; others rescaled with the same factors
    // afterwards skip it. Surfaces that take turns with different factors each wait.
    if (widthScale != s_LastScale[0] || heightScale != s_LastScale[1])
    {
        s_LastScale[0] = widthScale;
        s_LastScale[1] = heightScale;
        if (GfxDeviceMetal* device = GetCurrentMetalDevice())
            device->FlushAndWait(MetalCommitWait::Completed);
    }
    // Labels and presence marks must be read before the release below, which drops the textures
    // they come from.
    const std::string labels[] = {LabelOf(surface.texture), LabelOf(surface.resolvedTexture)};
    const bool hadTexture = surface.texture != nullptr;
    const bool hadStencil = surface.stencilTexture != nullptr;
    ReleaseSurfaceTextures(surface);
    if (surface.colorSurface != 0)
        CreateColorSurfaceTextures(surface, surface.colorFormat, width, height);
    else
        CreateDepthSurfaceTextures(surface, surface.depthKind, width, height);
    // The stencil textures are the depth textures again, so their labels come back with them.
    Relabel(surface.texture, labels[0]);
    // The new main texture had no label yet when the resolve texture was made, so the " resolved"
    // name was not derived then and is put back from the saved one.
    Relabel(surface.resolvedTexture, labels[1]);
    surface.hadTexture = hadTexture ? 1 : 0;
    if (surface.colorSurface == 0)
        surface.hadStencilTexture = hadStencil ? 1 : 0;
    // The new textures start with undefined contents, so loading them would bring garbage into the
    // pass.
    surface.loadAction = kLoadActionClear;
}

void SetSurfaceRenderFlags(RenderSurfaceMetal& surface, uint32_t flags)
{
    surface.renderFlags = flags;
}

void ResetSurfaceRenderFlags(const RenderTargetSetup& bound, const RenderTargetSetup& next, bool always)
{
    auto reset = [always](RenderSurfaceBase* surface, const RenderSurfaceBase* replacement)
    {
        if (surface != nullptr && surface->samples > 1 && (always || replacement != surface))
            static_cast<RenderSurfaceMetal*>(surface)->renderFlags = 0;
    };
    // Places are compared one by one. With A and B bound and only B next, A is reset because place
    // 0 now holds B, and B is reset too because place 1 is empty, although B is still in use.
    for (uint32_t i = 0; i < bound.colorCount && i < kMaxSupportedRenderTargets; ++i)
        reset(bound.color[i], i < next.colorCount ? next.color[i] : nullptr);
    reset(bound.depth, next.depth);
}

TextureID RegisterExternalSurfaceTexture(GfxDevice& device, RenderSurfaceMetal* surface, MTLTexture* texture)
{
    TextureID id = surface != nullptr ? surface->textureID : TextureID();
    // A null texture never allocates an ID, but with an existing ID it goes on to the registration
    // below and replaces that ID's texture with null.
    if (id.m_ID == 0 && texture != nullptr)
    {
        id = device.AllocTextureID();
        // Storing the new ID makes the next call for this surface reuse it. Without a surface, the
        // returned value is the caller's only hold on the ID.
        if (surface != nullptr)
            surface->textureID = id;
    }
    if (id.m_ID != 0)
        if (TexturesMetal* textures = RenderSurfaceMetalCpp::DeviceTextures())
            textures->RegisterTexture(id, texture);
    return id;
}

RenderSurfaceMetal* SetupExternalSurface(GfxDevice& device, RenderSurfaceMetal* surface,
                                         const ExternalSurfaceSetup& setup)
{
    if (surface == nullptr)
        surface = static_cast<RenderSurfaceMetal*>(device.AllocRenderSurface(setup.color));
    if (surface == nullptr)
        return nullptr;
    // ScaleSurface picks colour or depth creation by this mark, so it has to be right even for a
    // surface that was passed in.
    surface->colorSurface = setup.color ? 1 : 0;
    surface->width = surface->scaledWidth = setup.width;
    surface->height = surface->scaledHeight = setup.height;
    surface->backBuffer = setup.backBuffer ? 1 : 0;
    if ((setup.flags & kMetalSurfaceNoStorage) != 0)
    {
        ReleaseSurfaceTextures(*surface);
        // The other flags are dropped on purpose of this one: the creation functions see it and
        // return before making any texture. The texture ID, samples and dimension keep their
        // earlier values.
        surface->flags = kMetalSurfaceNoStorage;
        return surface;
    }
    surface->textureID = setup.textureID;
    surface->depth = setup.depth;
    surface->samples = setup.samples;
    surface->flags = setup.flags;
    surface->dim = setup.dim;
    if ((setup.flags & kSurfaceMemoryless) != 0)
    {
        surface->loadAction = kLoadActionDontCare;
        surface->storeAction = kStoreActionMemoryless;
    }
    if ((setup.flags & kSurfaceMipMapped) != 0)
        surface->mipCount = CalculateMipMapCount3D(setup.width, setup.height, setup.dim == kTexDim3D ? setup.depth : 1);
    // Runs after the samples are copied from the setup, so that the record holds a count from 1 to
    // 4.
    ClampSurfaceSamples(*surface);
    return surface;
}
