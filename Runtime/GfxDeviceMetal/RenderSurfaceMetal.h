#pragma once
// The Metal device's render-surface record: the common part, then the textures a pass renders into
// (retained references), the render flags, the rescale marks and the heaps of scalable surfaces; and
// the functions that make the textures, publish them under the surface's texture ID (so later draws
// sample them), rescale and destroy them. The screen's colour surface also names the display
// surface whose drawable it takes when its pass is built. Left out: surfaces shared with an XR
// display through an IOSurface (no XR display exists on this host).
//
// Threads: the thread that owns the device.
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class MTLHeap;
class MTLTexture;
class MTLTextureDescriptor;
class GfxDevice;
struct QuarnDisplaySurfaceMTL;

// Surface flags the Metal device reads beyond the common ones.
constexpr uint32_t kMetalSurfaceAutoGenerateMips = 0x80; // with kSurfaceMipMapped: mips made at each pass's end
constexpr uint32_t kMetalSurfaceNoMultisampleResolve = 0x4000;

// Bits of RenderSurfaceMetal::renderFlags.
constexpr uint32_t kRenderFlagSingleSampledMain = 0x4; // the main texture was made single-sampled

struct RenderSurfaceMetal : RenderSurfaceBase
{
    MTLTexture* texture;         // main texture (multisampled when samples > 1)
    MTLTexture* resolvedTexture; // single-sample resolve target
    MTLTexture* stencilTexture;  // depth surfaces: the depth texture again when it has stencil
    MTLTexture* stencilResolvedTexture;
    uint32_t renderFlags; // kRenderFlag* bits
    uint8_t hadTexture;   // rescaled: its next pass starts from a clear
    uint8_t hadStencilTexture;
    QuarnDisplaySurfaceMTL* displaySurface; // the screen's drawable source until a pass takes it
    int32_t colorFormat; // colour surfaces: the graphics format the textures were made for
    int32_t depthKind;   // depth surfaces: 0 none, 1 depth, 2 depth with stencil
    MTLHeap* textureHeap; // kMetalSurfaceOwnHeap: the heaps of the main and the resolve texture
    MTLHeap* resolveHeap;
};

// Adds one reference on each texture and heap the record holds (records are copied by value).
void RetainSurfaceTextures(RenderSurfaceMetal& surface);
// Drops the textures (the heaps stay, for the surface's next textures).
void ReleaseSurfaceTextures(RenderSurfaceMetal& surface);
void ReleaseSurfaceHeaps(RenderSurfaceMetal& surface);
// The surface's texture ID and its record go from the device's texture map, then the heaps and
// the textures.
void DestroySurfaceTextures(RenderSurfaceMetal& surface);
// The dynamic-resolution rescale: the textures made again at (ceil(width x sx), ceil(height x sy)),
// their labels kept, and the next pass clears; the same size again does nothing. A change of the
// scales waits for the GPU first (its passes may still read the old textures).
void ScaleSurface(RenderSurfaceMetal& surface, float widthScale, float heightScale);
// The render flags word (kRenderFlag*): SetRenderSurfaceFlags' store.
void SetSurfaceRenderFlags(RenderSurfaceMetal& surface, uint32_t flags);
// A render-target change: every multisampled surface of the bound set loses its render flags when
// always is set or when the new set no longer holds it at the same place.
void ResetSurfaceRenderFlags(const RenderTargetSetup& bound, const RenderTargetSetup& next, bool always);
// Publishes a texture made elsewhere under the surface's texture ID, or under a new ID from the
// device for a surface without one (or no surface); answers the ID (none without a texture).
TextureID RegisterExternalSurfaceTexture(GfxDevice& device, RenderSurfaceMetal* surface, MTLTexture* texture);

// What the platform's display code gives for one of the screen's surfaces.
struct ExternalSurfaceSetup
{
    bool color = true;
    TextureDimension dim = kTexDim2D;
    TextureID textureID;
    uint32_t flags = 0; // kMetalSurfaceNoStorage: no textures; kSurfaceMemoryless: nothing loaded or stored
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t depth = 1;
    uint8_t samples = 1;
    bool backBuffer = true;
};
// Fills the surface (made through the device when null) for the display's own textures, which the
// display code then puts in: no storage keeps only the size; otherwise the description's size,
// samples (clamped), flags and dimension, don't-care actions for a memoryless surface and the full
// mip chain for a mipmapped one.
RenderSurfaceMetal* SetupExternalSurface(GfxDevice& device, RenderSurfaceMetal* surface,
                                         const ExternalSurfaceSetup& setup);

// Flag bits of surfaces read only here.
constexpr uint32_t kMetalSurfaceSRGB = 0x4;
constexpr uint32_t kMetalSurfaceRandomWrite = 0x10;
constexpr uint32_t kMetalSurfaceNoStorage = 0x40; // the surface keeps its size and format but gets no textures
// Dynamically scalable surfaces keep their textures in heaps of their own: a rescale makes them
// again in the same memory.
constexpr uint32_t kMetalSurfaceOwnHeap = kSurfaceDynamicallyScalable;

// Sample counts 1 to 4 the device supports are kept; anything else renders with 4.
uint32_t ClampSampleCount(uint32_t count);
void ClampSurfaceSamples(RenderSurfaceMetal& surface);

// The surface's textures for a graphics format (colour) or a depth kind (1 depth, 2 depth with
// stencil); width or height 0 means the surface's size. Creation failures leave the slots empty.
void CreateColorSurfaceTextures(RenderSurfaceMetal& surface, int32_t graphicsFormat, uint32_t width, uint32_t height);
void CreateDepthSurfaceTextures(RenderSurfaceMetal& surface, int32_t depthKind, uint32_t width, uint32_t height);
// A device that cannot resolve multisampled depth: a surface rendered single-sampled (render flag
// kRenderFlagSingleSampledMain) gets one single-sample texture, its resolved texture, and no main one.
void CreateDepthResolveFallback(RenderSurfaceMetal& surface, int32_t depthKind);
// The single-sample 2D resolve texture of a multisampled main texture's descriptor, never memoryless
// (it outlives the pass), labelled "<main label> resolved" when the main texture has a label; from
// the surface's resolve heap when the surface keeps its textures in heaps.
MTLTexture* CreateSurfaceResolveTexture(const MTLTextureDescriptor& main, const MTLTexture* mainTexture,
                                        RenderSurfaceMetal* surface = nullptr);
// The main texture's pixel format; 0 for a null surface or one without a texture.
uint32_t GetSurfacePixelFormat(const RenderSurfaceMetal* surface);
