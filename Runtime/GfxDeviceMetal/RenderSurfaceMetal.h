#pragma once
// The Metal device's render-surface record: the common part, then the textures a pass renders into
// (retained references), the render flags and the rescale marks. The screen's colour surface also
// names the display surface whose drawable it takes when its pass is built.
//
// Threads: the thread that owns the device.
#include "Runtime/GfxDevice/RenderSurface.h"

#include <cstdint>

class MTLTexture;
class MTLTextureDescriptor;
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
};

// Adds or drops one reference on each texture the record holds (records are copied by value).
void RetainSurfaceTextures(RenderSurfaceMetal& surface);
void ReleaseSurfaceTextures(RenderSurfaceMetal& surface);

// Flag bits of surfaces read only here.
constexpr uint32_t kMetalSurfaceSRGB = 0x4;
constexpr uint32_t kMetalSurfaceRandomWrite = 0x10;
constexpr uint32_t kMetalSurfaceNoStorage = 0x40; // the surface keeps its size and format but gets no textures

// Sample counts 1 to 4 the device supports are kept; anything else renders with 4.
uint32_t ClampSampleCount(uint32_t count);
void ClampSurfaceSamples(RenderSurfaceMetal& surface);

// The surface's textures for a graphics format (colour) or a depth kind (1 depth, 2 depth with
// stencil); width or height 0 means the surface's size. Creation failures leave the slots empty.
void CreateColorSurfaceTextures(RenderSurfaceMetal& surface, int32_t graphicsFormat, uint32_t width, uint32_t height);
void CreateDepthSurfaceTextures(RenderSurfaceMetal& surface, int32_t depthKind, uint32_t width, uint32_t height);
// The single-sample 2D resolve texture of a multisampled main texture's descriptor, never memoryless
// (it outlives the pass), labelled "<main label> resolved" when the main texture has a label.
MTLTexture* CreateSurfaceResolveTexture(const MTLTextureDescriptor& main, const MTLTexture* mainTexture);
// The main texture's pixel format; 0 for a null surface or one without a texture.
uint32_t GetSurfacePixelFormat(const RenderSurfaceMetal* surface);
