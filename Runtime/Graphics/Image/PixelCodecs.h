#pragma once
// How each texture format the blitter converts reads and writes one pixel, as 8-bit RGBA (the
// 8-bit formats) or float RGBA (the high-precision ones; either form works for every format, the
// other one through a scale by 255). Channels a format lacks read as their maximum (255 or 1.0), as
// the blitter's converters fill them; the 16-bit red format reads as grey. Tables of pure
// functions, any thread.
#include <cstdint>

struct PixelCodec
{
    int32_t format;
    uint8_t bytesPerPixel;
    bool highPrecision;
    void (*unpack8)(const uint8_t* pixel, uint8_t rgba[4]);
    void (*pack8)(const uint8_t rgba[4], uint8_t* pixel);
    void (*unpackFloat)(const uint8_t* pixel, float rgba[4]);
    void (*packFloat)(const float rgba[4], uint8_t* pixel);
};

// Null for formats the blitter cannot convert.
const PixelCodec* FindPixelCodec(int32_t format);

// Shared-exponent RGB: red, green, blue in 9-bit mantissas (bits 0-8, 9-17, 18-26) and a 5-bit
// exponent (bits 27-31); each channel = mantissa x 2^(exponent - 24). Negative and NaN inputs
// pack as 0, values past the largest one as the largest.
uint32_t PackRGB9e5(const float rgb[3]);
void UnpackRGB9e5(uint32_t packed, float rgb[3]);
