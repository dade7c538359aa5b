#pragma once
// What the image blitter knows of each pixel format it handles: the packed descriptor (kind, size,
// channel bit counts, shifts and masks), the formats' index numbers in the conversion matrix, and
// the intensity weights. Constant data; any thread.
#include <cstdint>

// Flag word 0: bit 0 integer channels, bit 1 32-bit float, bit 2 16-bit float, bits 3-7 bytes per
// pixel, then 5-bit counts of luminance (8), alpha (13), red (18) and green (23). Flag word 1: the
// blue count (0), then 5-bit shifts of luminance (5), alpha (10), red (15), green (20) and blue
// (25). Integer formats describe the pixel read as one little-endian word; float and half formats
// give each present channel count 1, its element index as shift and 1 << index as mask.
struct PixelFormatDesc
{
    uint32_t flags0 = 0;
    uint32_t flags1 = 0;
    uint32_t luminanceMask = 0;
    uint32_t alphaMask = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;

    bool IsInteger() const { return (flags0 & 1u) != 0; }
    bool IsFloat() const { return (flags0 & 2u) != 0; }
    bool IsHalf() const { return (flags0 & 4u) != 0; }
    uint32_t BytesPerPixel() const { return (flags0 >> 3) & 31u; }
    uint32_t AlphaBits() const { return (flags0 >> 13) & 31u; }
    uint32_t RedBits() const { return (flags0 >> 18) & 31u; }
    uint32_t GreenBits() const { return (flags0 >> 23) & 31u; }
    uint32_t BlueBits() const { return flags1 & 31u; }
    uint32_t AlphaShift() const { return (flags1 >> 10) & 31u; }
    uint32_t RedShift() const { return (flags1 >> 15) & 31u; }
    uint32_t GreenShift() const { return (flags1 >> 20) & 31u; }
    uint32_t BlueShift() const { return (flags1 >> 25) & 31u; }
};

// Format 1's descriptor for any number without one of its own (1001, compressed formats, others).
const PixelFormatDesc& GetPixelFormatDesc(int32_t format);

// Half formats 15-17, float formats 6, 18, 19, 20, 23 and the shared-exponent format 22.
bool IsFloatPixelFormat(int32_t format);

// The blitter's 24 formats in matrix order: index i + 1 is kBlitterFormatIndexList[i].
constexpr int kBlitterFormatCount = 24;
extern const int32_t kBlitterFormatIndexList[kBlitterFormatCount];
