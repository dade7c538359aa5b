#pragma once
// The uncompressed texture formats the image blitter scales and converts, by their engine numbers
// (stored in data: never renumber), with each one's bytes per pixel. Formats 1000 to 1002 are the
// blitter's own working layouts. Pure functions, any thread.
#include <cstdint>

enum TextureFormat : int32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,    // A
    kTexFormatARGB4444 = 2,  // 16 bits: A in the top nibble, then R, G, B
    kTexFormatRGB24 = 3,     // bytes R, G, B
    kTexFormatRGBA32 = 4,    // bytes R, G, B, A
    kTexFormatARGB32 = 5,    // bytes A, R, G, B: the blitter's 8-bit hub
    kTexFormatRGB565 = 7,    // 16 bits: R top 5, G 6, B low 5
    kTexFormatBGR24 = 8,     // bytes B, G, R
    kTexFormatR16 = 9,       // one 16-bit channel (red)
    kTexFormatRGBA4444 = 13, // 16 bits: R in the top nibble, then G, B, A
    kTexFormatBGRA32 = 14,   // bytes B, G, R, A
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,   // the blitter's high-precision hub
    kTexFormatRGB9e5Float = 22, // 9-bit mantissas, 5-bit shared exponent
    kTexFormatRG16 = 62,        // bytes R, G
    kTexFormatR8 = 63,          // R
    kTexFormatRGBX32 = 1000,    // bytes R, G, B and an unused byte (read as opaque)
    kTexFormatL8 = 1001,        // one luminance byte, read as grey
    kTexFormatLA16 = 1002,      // bytes luminance, alpha
};

// Bytes per pixel of an uncompressed format; 0 for formats the blitter does not know.
int GetTextureFormatBytesPerPixel(int32_t format);
// Half-float and float formats and the shared-exponent one: converted through format 20.
bool IsHighPrecisionFormat(int32_t format);
