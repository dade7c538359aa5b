#pragma once
// A colour as four bytes r, g, b, a in this memory order: read as a little-endian 32-bit word, r is
// the low byte. Plain value type.
#include "Runtime/Math/ColorRGBAf.h"

#include <cstdint>

struct ColorRGBA32
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    // The packed word, r in bits 0-7 whatever the host byte order.
    constexpr uint32_t GetUInt32() const
    {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }

    friend constexpr bool operator==(const ColorRGBA32& x, const ColorRGBA32& y) { return x.GetUInt32() == y.GetUInt32(); }
};

// One float channel to a byte: clamped to [0, 1], then c * 255 + 0.5 truncated (round half up).
// NaN counts as 0, so the conversion to a byte is always defined.
constexpr uint8_t FloatToColorByte(float c)
{
    c = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

constexpr ColorRGBA32 ToColorRGBA32(const ColorRGBAf& c)
{
    return ColorRGBA32(FloatToColorByte(c.r), FloatToColorByte(c.g), FloatToColorByte(c.b), FloatToColorByte(c.a));
}

constexpr ColorRGBAf ToColorRGBAf(const ColorRGBA32& c)
{
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}
