#pragma once
// The Metal device's render-surface record: the common part, then the textures a pass renders into
// (retained references), the render flags and the rescale marks. The screen's colour surface also
// names the display surface whose drawable it takes when its pass is built.
//
// Threads: the thread that owns the device.
#include "Runtime/GfxDevice/RenderSurface.h"

#include <cstdint>

class MTLTexture;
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
};

// Adds or drops one reference on each texture the record holds (records are copied by value).
void RetainSurfaceTextures(RenderSurfaceMetal& surface);
void ReleaseSurfaceTextures(RenderSurfaceMetal& surface);
