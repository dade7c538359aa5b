#pragma once
// The CPU clean-up of the albedo and emission images rendered for a GI system: dilation grows the
// charts' colours into empty (alpha 0) texels, optionally only within a texel's own chart, and 2 x 2
// downsampling halves the image in place. Kernels for 8-bit RGBA and half-float RGBA texels, and the
// ARGB to RGBA byte swizzle of read-back pixels. The kernels allocate nothing and check nothing:
// images are at least 2 x 2 and a chart mask covers the whole image. Any thread.
#include <cstddef>
#include <cstdint>

// --- weighted neighbour averages: dst gets the alpha-weighted mean of the covered texels at src +
// offsets[i]; untouched when none is covered. The masked forms count only texels whose chart equals
// the chart of the texel being filled (mask points at its entry, offsets apply to it alike). ---
void AverageCoveredRGBA8(const uint8_t* src, uint8_t* dst, const int32_t* offsets, int32_t count);
void AverageCoveredMaskedRGBA8(const uint8_t* src, uint8_t* dst, const int32_t* offsets, int32_t count,
                               const uint32_t* mask);
void AverageCoveredRGBAHalf(const uint16_t* src, uint16_t* dst, const int32_t* offsets, int32_t count);
void AverageCoveredMaskedRGBAHalf(const uint16_t* src, uint16_t* dst, const int32_t* offsets, int32_t count,
                                  const uint32_t* mask);

// One dilation pass from src into dst; the pointers are exchanged afterwards, so repeated calls
// ping-pong and the latest result is always in src. rowLength is in texels; mask may be null.
void DilateRGBA8(uint8_t*& src, uint8_t*& dst, int32_t width, int32_t height, int32_t rowLength, const uint32_t* mask);
void DilateRGBAHalf(uint16_t*& src, uint16_t*& dst, int32_t width, int32_t height, int32_t rowLength,
                    const uint32_t* mask);

// In place: the image becomes width/2 x height/2 texels (rows of rowLength/2), each the truncated
// (8-bit) or float (half) mean of its 2 x 2 block; a last odd row or column is not read.
void Downsample2xRGBA8(uint8_t* image, int32_t width, int32_t height, int32_t rowLength);
void Downsample2xRGBAHalf(uint16_t* image, int32_t width, int32_t height, int32_t rowLength);

// In place, per 32-bit texel: A, R, G, B becomes R, G, B, A.
void ConvertARGBToRGBA(uint8_t* image, int32_t width, int32_t height);

// --- the names the GI runtime uses: the same kernels over packed images ---
void DilateRGBA32(uint8_t*& src, uint8_t*& dst, int32_t width, int32_t height, const uint32_t* chartValues);
void DownsampleRGBA32(uint8_t* pixels, int32_t width, int32_t height);
void DownsampleRGBAHalf(uint16_t* pixels, int32_t width, int32_t height);
void SwizzleARGBToRGBA(uint8_t* pixels, int32_t width, int32_t height);

// Dilates a packed width x height image the given number of passes (chart values may be null), halves
// it the given number of times and writes the remaining texels to output (caller memory of
// (width >> halvings) x (height >> halvings) texels, integer division at each halving).
void DilateAndDownsampleRGBA32(const uint8_t* image, int32_t width, int32_t height, int32_t halvings,
                               int32_t dilationPasses, uint8_t* output, const uint32_t* chartValues);
void DilateAndDownsampleRGBAHalf(const uint16_t* image, int32_t width, int32_t height, int32_t halvings,
                                 int32_t dilationPasses, uint16_t* output, const uint32_t* chartValues);
