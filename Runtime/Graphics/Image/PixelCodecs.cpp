/*
 * Reads and writes single pixels as four RGBA channels, in bytes or floats, through a constant
 * table of function pointers. FindPixelCodec looks a format up, and the caller then runs the
 * entry's functions directly. Each layout is written once, in its natural form: Codec8 takes a
 * byte pair and CodecFloat a float pair, and both fill the remaining pair with template adapters
 * that go through ToByte or a division by 255.
 */
#include "Runtime/Graphics/Image/PixelCodecs.h"

#include "Runtime/Graphics/Image/PixelWords.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/HalfFloat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace PixelCodecsDetail
{
using namespace PixelWords;

// Rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. The range tests come before the cast
// because converting a NaN or an out-of-range float to an integer is undefined; infinity lands on
// 255.
uint8_t ToByte(float v)
{
    if (!(v > 0.0f))
        return 0; // negative and NaN
    if (v >= 1.0f)
        return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// Byte-order formats: the byte offset of R, G, B, A (-1: absent).
template <int R, int G, int B, int A, int Size> struct ByteLayout
{
    // The offsets are template constants, and the test for -1 also keeps p[-1] from being read.
    // With <1, 2, 3, 0, 4> alpha comes from byte 0 and red from byte 1.
    static void Unpack(const uint8_t* p, uint8_t rgba[4])
    {
        rgba[0] = R >= 0 ? p[R] : 255;
        rgba[1] = G >= 0 ? p[G] : 255;
        rgba[2] = B >= 0 ? p[B] : 255;
        rgba[3] = A >= 0 ? p[A] : 255;
    }
    static void Pack(const uint8_t rgba[4], uint8_t* p)
    {
        if (R >= 0)
            p[R] = rgba[0];
        if (G >= 0)
            p[G] = rgba[1];
        if (B >= 0)
            p[B] = rgba[2];
        if (A >= 0)
            p[A] = rgba[3];
        if (Size == 4 && A < 0)
            p[3] = 255; // the unused byte of RGBX
    }
};

void UnpackL8(const uint8_t* p, uint8_t rgba[4])
{
    rgba[0] = rgba[1] = rgba[2] = p[0];
    rgba[3] = 255;
}
// Each weight's product truncated on its own, as the blitter's intensity table holds them.
uint8_t Luminance(const uint8_t rgba[4])
{
    // The sum cannot pass a byte: white gives 76 + 149 + 29 = 254, so a white pixel comes back
    // from this format as 254.
    const uint32_t r = static_cast<uint32_t>(static_cast<float>(rgba[0]) * 0.299f);
    const uint32_t g = static_cast<uint32_t>(static_cast<float>(rgba[1]) * 0.587f);
    const uint32_t b = static_cast<uint32_t>(static_cast<float>(rgba[2]) * 0.114f);
    return static_cast<uint8_t>(r + g + b);
}
void PackL8(const uint8_t rgba[4], uint8_t* p)
{
    p[0] = Luminance(rgba);
}
void Unpack1555(const uint8_t* p, uint8_t rgba[4])
{
    const uint16_t v = Load16(p);
    // Five bits widen to eight by repeating their top bits below, so 31 becomes 248 | 7 = 255 and
    // 0 stays 0; a bare shift would leave full intensity at 248.
    const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    rgba[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
    rgba[1] = static_cast<uint8_t>((g << 3) | (g >> 2));
    rgba[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
    rgba[3] = (v & 0x8000u) != 0 ? 255 : 0;
}
// Keeps the top bits without rounding, so what Unpack1555 made packs back to the same word. Alpha
// survives as one bit, set from 128 upwards.
void Pack1555(const uint8_t rgba[4], uint8_t* p)
{
    Store16(p, static_cast<uint16_t>(((rgba[3] >> 7) << 15) | ((rgba[0] >> 3) << 10) | ((rgba[1] >> 3) << 5) |
                                     (rgba[2] >> 3)));
}
void UnpackR16(const uint8_t* p, uint8_t rgba[4])
{
    rgba[0] = rgba[1] = rgba[2] = static_cast<uint8_t>(Load16(p) >> 8);
    rgba[3] = 255;
}
void PackR16(const uint8_t rgba[4], uint8_t* p)
{
    // Multiplying by 257 repeats the byte in both halves (128 becomes 0x8080, 255 becomes 65535),
    // so the high byte that UnpackR16 takes is the same value again. Green and blue are ignored.
    Store16(p, static_cast<uint16_t>(rgba[0] * 257));
}
void Unpack565(const uint8_t* p, uint8_t rgba[4])
{
    const uint16_t v = Load16(p);
    const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
    rgba[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
    rgba[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
    rgba[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
    rgba[3] = 255;
}
void Pack565(const uint8_t rgba[4], uint8_t* p)
{
    Store16(p, static_cast<uint16_t>(((rgba[0] >> 3) << 11) | ((rgba[1] >> 2) << 5) | (rgba[2] >> 3)));
}
// 4444 layouts: the nibble index (3 top .. 0 bottom) of R, G, B, A.
template <int R, int G, int B, int A> struct NibbleLayout
{
    static void Unpack(const uint8_t* p, uint8_t rgba[4])
    {
        const uint16_t v = Load16(p);
        const int shifts[4] = {R * 4, G * 4, B * 4, A * 4};
        // Times 17 copies the nibble into both halves of the byte: 15 becomes 255 and 8 becomes
        // 136, which Pack's shift by 4 turns back into 8.
        for (int c = 0; c < 4; ++c)
            rgba[c] = static_cast<uint8_t>(((v >> shifts[c]) & 15) * 17);
    }
    static void Pack(const uint8_t rgba[4], uint8_t* p)
    {
        const int shifts[4] = {R * 4, G * 4, B * 4, A * 4};
        uint16_t v = 0;
        for (int c = 0; c < 4; ++c)
            v = static_cast<uint16_t>(v | ((rgba[c] >> 4) << shifts[c]));
        Store16(p, v);
    }
};

// Float formats: channel count and whether they are halves.
template <int Channels, bool Half> struct FloatLayout
{
    static float Load(const uint8_t* p, int i) { return Half ? HalfToFloat(Load16(p + 2 * i)) : LoadFloat(p, i); }
    static void Store(uint8_t* p, int i, float v)
    {
        if (Half)
            Store16(p + 2 * i, FloatToHalf(v));
        else
            StoreFloat(p, i, v);
    }
    static void UnpackFloat(const uint8_t* p, float rgba[4])
    {
        // Filling with 1.0 first gives the channels the format lacks their default, alpha
        // included.
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
        for (int c = 0; c < Channels; ++c)
            rgba[c] = Load(p, c);
    }
    static void PackFloat(const float rgba[4], uint8_t* p)
    {
        for (int c = 0; c < Channels; ++c)
            Store(p, c, rgba[c]);
    }
};

void UnpackRGB9e5Pixel(const uint8_t* p, float rgba[4])
{
    UnpackRGB9e5(Load32(p), rgba);
    rgba[3] = 1.0f;
}
void PackRGB9e5Pixel(const float rgba[4], uint8_t* p)
{
    Store32(p, PackRGB9e5(rgba));
}

// The other form of each codec, through a scale by 255.
template <void (*Unpack8)(const uint8_t*, uint8_t*)> void UnpackFloatFrom8(const uint8_t* p, float rgba[4])
{
    uint8_t bytes[4];
    Unpack8(p, bytes);
    for (int c = 0; c < 4; ++c)
        rgba[c] = bytes[c] / 255.0f;
}
template <void (*Pack8)(const uint8_t*, uint8_t*)> void PackFloatTo8(const float rgba[4], uint8_t* p)
{
    // ToByte clamps here, so float values above 1.0 reach an 8-bit format as 255 and negative ones
    // as 0.
    const uint8_t bytes[4] = {ToByte(rgba[0]), ToByte(rgba[1]), ToByte(rgba[2]), ToByte(rgba[3])};
    Pack8(bytes, p);
}
template <void (*UnpackF)(const uint8_t*, float*)> void Unpack8FromFloat(const uint8_t* p, uint8_t rgba[4])
{
    float values[4];
    UnpackF(p, values);
    for (int c = 0; c < 4; ++c)
        rgba[c] = ToByte(values[c]);
}
template <void (*PackF)(const float*, uint8_t*)> void Pack8ToFloat(const uint8_t rgba[4], uint8_t* p)
{
    const float values[4] = {rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f};
    PackF(values, p);
}

// U and P become the direct functions, and the float slots get adapters instantiated around them.
// The initialiser is positional, so it must follow the member order of PixelCodec.
template <void (*U)(const uint8_t*, uint8_t*), void (*P)(const uint8_t*, uint8_t*)>
constexpr PixelCodec Codec8(int32_t format, uint8_t bytes)
{
    return PixelCodec{format, bytes, false, U, P, &UnpackFloatFrom8<U>, &PackFloatTo8<P>};
}
template <void (*U)(const uint8_t*, float*), void (*P)(const float*, uint8_t*)>
constexpr PixelCodec CodecFloat(int32_t format, uint8_t bytes)
{
    return PixelCodec{format, bytes, true, &Unpack8FromFloat<U>, &Pack8ToFloat<P>, U, P};
}

const PixelCodec kCodecs[] = {
    Codec8<&ByteLayout<-1, -1, -1, 0, 1>::Unpack, &ByteLayout<-1, -1, -1, 0, 1>::Pack>(kTexFormatAlpha8, 1),
    Codec8<&NibbleLayout<2, 1, 0, 3>::Unpack, &NibbleLayout<2, 1, 0, 3>::Pack>(kTexFormatARGB4444, 2),
    Codec8<&ByteLayout<0, 1, 2, -1, 3>::Unpack, &ByteLayout<0, 1, 2, -1, 3>::Pack>(kTexFormatRGB24, 3),
    Codec8<&ByteLayout<0, 1, 2, 3, 4>::Unpack, &ByteLayout<0, 1, 2, 3, 4>::Pack>(kTexFormatRGBA32, 4),
    Codec8<&ByteLayout<1, 2, 3, 0, 4>::Unpack, &ByteLayout<1, 2, 3, 0, 4>::Pack>(kTexFormatARGB32, 4),
    Codec8<&Unpack565, &Pack565>(kTexFormatRGB565, 2),
    Codec8<&ByteLayout<2, 1, 0, -1, 3>::Unpack, &ByteLayout<2, 1, 0, -1, 3>::Pack>(kTexFormatBGR24, 3),
    Codec8<&UnpackR16, &PackR16>(kTexFormatR16, 2),
    Codec8<&NibbleLayout<3, 2, 1, 0>::Unpack, &NibbleLayout<3, 2, 1, 0>::Pack>(kTexFormatRGBA4444, 2),
    Codec8<&ByteLayout<2, 1, 0, 3, 4>::Unpack, &ByteLayout<2, 1, 0, 3, 4>::Pack>(kTexFormatBGRA32, 4),
    CodecFloat<&FloatLayout<1, true>::UnpackFloat, &FloatLayout<1, true>::PackFloat>(kTexFormatRHalf, 2),
    CodecFloat<&FloatLayout<2, true>::UnpackFloat, &FloatLayout<2, true>::PackFloat>(kTexFormatRGHalf, 4),
    CodecFloat<&FloatLayout<4, true>::UnpackFloat, &FloatLayout<4, true>::PackFloat>(kTexFormatRGBAHalf, 8),
    CodecFloat<&FloatLayout<1, false>::UnpackFloat, &FloatLayout<1, false>::PackFloat>(kTexFormatRFloat, 4),
    CodecFloat<&FloatLayout<2, false>::UnpackFloat, &FloatLayout<2, false>::PackFloat>(kTexFormatRGFloat, 8),
    CodecFloat<&FloatLayout<4, false>::UnpackFloat, &FloatLayout<4, false>::PackFloat>(kTexFormatRGBAFloat, 16),
    CodecFloat<&UnpackRGB9e5Pixel, &PackRGB9e5Pixel>(kTexFormatRGB9e5Float, 4),
    Codec8<&ByteLayout<0, 1, -1, -1, 2>::Unpack, &ByteLayout<0, 1, -1, -1, 2>::Pack>(kTexFormatRG16, 2),
    Codec8<&ByteLayout<0, -1, -1, -1, 1>::Unpack, &ByteLayout<0, -1, -1, -1, 1>::Pack>(kTexFormatR8, 1),
    Codec8<&ByteLayout<3, 2, 1, 0, 4>::Unpack, &ByteLayout<3, 2, 1, 0, 4>::Pack>(kTexFormatABGR32, 4),
    Codec8<&UnpackL8, &PackL8>(kTexFormatL8, 1),
    Codec8<&Unpack1555, &Pack1555>(kTexFormatARGB1555, 2),
};
} // namespace PixelCodecsDetail

// A linear search; the result points into the constant table, so it stays valid for the whole run
// and is not the caller's to free.
const PixelCodec* FindPixelCodec(int32_t format)
{
    for (const PixelCodec& codec : PixelCodecsDetail::kCodecs)
    {
        if (codec.format == format)
            return &codec;
    }
    return nullptr;
}

// Takes one exponent from the largest channel, so that its mantissa uses the full nine bits, and
// rounds all three channels to that scale. For 1.0 the exponent is 0 and the scale 2^-8, giving
// mantissa 256 and stored exponent 16.
uint32_t PackRGB9e5(const float rgb[3])
{
    // Largest value: mantissa 511 with exponent 31, 511 x 2^7.
    const float kMax = 65408.0f;
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = rgb[i] > 0.0f ? std::min(rgb[i], kMax) : 0.0f; // NaN and negatives pack as 0
    const float largest = std::max(c[0], std::max(c[1], c[2]));
    int exponent = -16;
    if (largest > 0.0f)
    {
        int frexpExponent = 0;
        std::frexp(largest, &frexpExponent);
        // frexp returns a fraction in [0.5, 1), so its exponent is one above the floor of log2.
        // The bound of -16 keeps the stored field from going below 0; tinier values get smaller
        // mantissas instead.
        exponent = std::max(-16, frexpExponent - 1);
    }
    float scale = std::ldexp(1.0f, exponent - 8);
    // For 1.999 the mantissa would round to 512 and spill into the next channel's bits; one
    // exponent up it is 256 and decodes as 2.0. The clamp to kMax keeps this from happening at
    // exponent 15, where the field has no room left.
    if (std::floor(largest / scale + 0.5f) == 512.0f)
    {
        ++exponent; // rounding carried the largest mantissa past 9 bits
        scale *= 2.0f;
    }
    uint32_t packed = static_cast<uint32_t>(exponent + 16) << 27;
    for (int i = 0; i < 3; ++i)
        packed |= static_cast<uint32_t>(std::floor(c[i] / scale + 0.5f)) << (9 * i);
    return packed;
}

void UnpackRGB9e5(uint32_t packed, float rgb[3])
{
    // The 24 is the exponent bias of 16 plus the 8 taken off in PackRGB9e5, so mantissa 256 with
    // field 16 gives 256 x 2^-8 = 1. Mantissas carry no implied leading one.
    const float scale = std::ldexp(1.0f, static_cast<int>(packed >> 27) - 24);
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<float>((packed >> (9 * i)) & 511) * scale;
}
