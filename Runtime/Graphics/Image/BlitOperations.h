#pragma once
// The image blitter's entry points: copying one image into another with format conversion and
// optional scaling, copying at an offset, reading the source bottom-up, flipping in place,
// clearing to a colour, and bilinear scaling of floating-point images. Images are references; the
// blitter never owns their pixels. Empty images (no width, height or pixels) make every call a
// no-op. Reentrant: any thread, one destination per thread.
#include "Runtime/Graphics/Image/ImageRowJob.h"

#include <cstdint>

enum BlitMode : int32_t
{
    kBlitModeCopy = 0,     // no scaling: the overlapping top-left region
    kBlitModePoint = 1,    // scale by point sampling (bilinear for floating-point images)
    kBlitModeBilinear = 2, // scale bilinearly
};

// Clear channel mask bits.
enum BlitClearChannels : uint32_t
{
    kBlitClearColor = 1u,
    kBlitClearAlpha = 2u,
    kBlitClearAll = 3u,
};

struct BlitterRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Modes 1 and 2 scale only when the sizes differ; floating-point images take BlitterBlitFloat.
void BlitterBlit(const ImageReference& src, const ImageReference& dst, int32_t mode);
void BlitterBlitFlipped(const ImageReference& src, const ImageReference& dst, int32_t mode);
// The source unscaled with its top-left pixel at (x, y) of the destination, clipped to both.
void BlitterBlitAt(const ImageReference& src, const ImageReference& dst, int32_t x, int32_t y);
void BlitterBlitAtFlipped(const ImageReference& src, const ImageReference& dst, int32_t x, int32_t y);
void BlitterFlipVertical(const ImageReference& image);
// colorRGBA: R in bits 0-7, G 8-15, B 16-23, A 24-31. Floating-point images log
// "Clearing float images not supported in player" and are left alone.
void BlitterClear(const ImageReference& image, uint32_t colorRGBA, uint32_t channelMask);
void BlitterBlitFloat(const ImageReference& src, const ImageReference& dst, int32_t mode);
// Different formats log "Bilinear floating-point blitter is not supported for different pixel
// formats" and leave the destination unchanged.
void BlitterScaleBilinear(const ImageReference& src, const ImageReference& dst);
// a becomes its intersection with b (width and height at least 0).
void BlitterIntersectRect(BlitterRect& a, const BlitterRect& b);

// The 16.16 sampling of one bilinear axis: reductions sample under each destination pixel's
// centre, enlargements put the first and last pixels on the source's first and last.
void BlitterBilinearSteps(uint32_t srcSize, uint32_t dstSize, uint32_t& start, uint32_t& step);
