/*
 * Checks the pixel converters against a separate model of the rules. Oracle decodes one source
 * pixel into 8-bit or float channels and encodes them in the destination format, using the layout
 * tables below. The tests run the converters and compare bytes exactly, so the model has to repeat
 * their rounding as well as their layouts. Further tests compare vector with scalar routines and
 * cover two-step conversions, error logging, overlap and the format descriptions. A new direct
 * pair needs an entry in kDirectPairs, updated counts and, for a new format, a layout.
 */
#include "Runtime/Graphics/Image/BlitterConverters.h"

#include "Runtime/Graphics/Image/BlitterFormats.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace BlitterConvertersTestsDetail
{
// An independent reading of the conversion rules, written from the format layouts rather than the
// converters: integer formats as bit fields of a little-endian word, floats by element.
struct Field
{
    int bits, shift; // bits 0: absent
};
// Shifts count from the lowest bit of the word whose first byte in memory is the lowest. Format 7
// has red {5, 11}, the top five bits of its second byte.
struct IntegerLayout
{
    int32_t format;
    int bytes;
    Field a, r, g, b;
};
// Formats 1001 and 9 are not listed because bit fields alone do not describe them. The decode and
// encode functions handle both before looking here.
const IntegerLayout kIntegerLayouts[] = {
    {1, 1, {8, 0}, {0, 0}, {0, 0}, {0, 0}},        {63, 1, {0, 0}, {8, 0}, {0, 0}, {0, 0}},
    {62, 2, {0, 0}, {8, 0}, {8, 8}, {0, 0}},       {7, 2, {0, 0}, {5, 11}, {6, 5}, {5, 0}},
    {1002, 2, {1, 15}, {5, 10}, {5, 5}, {5, 0}},   {13, 2, {4, 0}, {4, 12}, {4, 8}, {4, 4}},
    {2, 2, {4, 12}, {4, 8}, {4, 4}, {4, 0}},       {3, 3, {0, 0}, {8, 0}, {8, 8}, {8, 16}},
    {8, 3, {0, 0}, {8, 16}, {8, 8}, {8, 0}},       {4, 4, {8, 24}, {8, 0}, {8, 8}, {8, 16}},
    {5, 4, {8, 0}, {8, 8}, {8, 16}, {8, 24}},      {14, 4, {8, 24}, {8, 16}, {8, 8}, {8, 0}},
    {1000, 4, {8, 0}, {8, 24}, {8, 16}, {8, 8}},
};
// Indices count elements, not bytes: two bytes each when half is set, otherwise four. Format 6
// keeps alpha in front, the other formats with alpha keep it last.
struct FloatLayout
{
    int32_t format;
    bool half;
    int a, r, g, b; // element index, -1 absent
};
const FloatLayout kFloatLayouts[] = {
    {15, true, -1, 0, -1, -1},  {16, true, -1, 0, 1, -1},  {17, true, 3, 0, 1, 2},   {18, false, -1, 0, -1, -1},
    {19, false, -1, 0, 1, -1}, {23, false, -1, 0, 1, 2}, {20, false, 3, 0, 1, 2}, {6, false, 0, 1, 2, 3},
};

// Null means not in the table, which includes 1001 and 9. DecodeInteger and EncodeInteger
// dereference the result unchecked, so those two must be dealt with first.
const IntegerLayout* FindInteger(int32_t f)
{
    for (const IntegerLayout& l : kIntegerLayouts)
        if (l.format == f)
            return &l;
    return nullptr;
}
const FloatLayout* FindFloat(int32_t f)
{
    for (const FloatLayout& l : kFloatLayouts)
        if (l.format == f)
            return &l;
    return nullptr;
}

int BytesPerPixel(int32_t f)
{
    if (f == 1001)
        return 1;
    if (f == 9 || f == 15)
        return 2;
    if (f == 22)
        return 4;
    if (const IntegerLayout* l = FindInteger(f))
        return l->bytes;
    const FloatLayout* l = FindFloat(f);
    // The highest element index plus one is the element count. Format 17 has indices 3, 0, 1, 2,
    // so 4 elements of 2 bytes make 8. The format must be in the float table by now, or l is null.
    const int elements = std::max({l->a, l->r, l->g, l->b}) + 1;
    return elements * (l->half ? 2 : 4);
}

// Builds the word byte by byte, so neither the host's byte order nor the pointer's alignment
// matters. At most 4 bytes fit.
uint32_t ReadWord(const uint8_t* p, int bytes)
{
    uint32_t w = 0;
    for (int i = 0; i < bytes; ++i)
        w |= uint32_t(p[i]) << (8 * i);
    return w;
}
// Bits above the requested byte count are dropped.
void WriteWord(uint8_t* p, int bytes, uint32_t w)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(w >> (8 * i));
}

// Widening by replicating the top bits into the bottom ones, for any field width.
uint32_t WidenTo8(uint32_t v, int bits)
{
    if (bits == 1)
        return v ? 255 : 0;
    uint32_t out = 0;
    // Repeats the field until at least 8 bits are filled, then keeps the top 8. The 5-bit value 16
    // becomes 16 << 5 | 16 = 528 in 10 bits, and 528 >> 2 = 132. A width of 0 would loop forever,
    // so callers sort out absent channels first.
    for (int filled = 0; filled < 8; filled += bits)
        out = (out << bits) | v;
    const int total = ((8 + bits - 1) / bits) * bits;
    return out >> (total - 8);
}

uint8_t IntensityOf(uint32_t r, uint32_t g, uint32_t b)
{
    const float fr = static_cast<float>(r), fg = static_cast<float>(g), fb = static_cast<float>(b);
    // Each product is truncated on its own before adding. White gives 76 + 149 + 29 = 254, not
    // 255, and summing first would change the result.
    return static_cast<uint8_t>(int(fr * 0.299f) + int(fg * 0.587f) + int(fb * 0.114f));
}

// Channels in the range 0 to 255, held in wider integers so they can be shifted without casts.
struct Bytes4
{
    uint32_t a, r, g, b;
};

Bytes4 DecodeInteger(int32_t f, const uint8_t* p)
{
    if (f == 1001)
        return {255, p[0], p[0], p[0]};
    if (f == 9)
    {
        // Only the high byte survives: the word 0x1234 decodes to 0x12 in all three colours.
        const uint32_t high = ReadWord(p, 2) >> 8;
        return {255, high, high, high};
    }
    const IntegerLayout& l = *FindInteger(f);
    const uint32_t w = ReadWord(p, l.bytes);
    // Cuts out the field and widens it. In format 7 the word 0x07E0 has green 0x7E0 >> 5 = 63,
    // which widens to 255.
    auto get = [&](Field c, uint32_t absent) {
        return c.bits == 0 ? absent : WidenTo8((w >> c.shift) & ((1u << c.bits) - 1), c.bits);
    };
    // Colours missing from formats 62 and 63 read as 255, while the alpha-only format 1 has to
    // come out black.
    const uint32_t absentColour = f == 1 ? 0 : 255; // 1 to 5 gives black
    return {get(l.a, 255), get(l.r, absentColour), get(l.g, absentColour), get(l.b, absentColour)};
}

void EncodeInteger(int32_t f, const Bytes4& c, uint8_t* p)
{
    if (f == 1001)
    {
        p[0] = IntensityOf(c.r, c.g, c.b);
        return;
    }
    if (f == 9)
    {
        // Multiplying by 257 repeats the byte in both halves, so 0x12 becomes 0x1212. Only red is
        // stored.
        WriteWord(p, 2, c.r * 257);
        return;
    }
    const IntegerLayout& l = *FindInteger(f);
    uint32_t w = 0;
    // Keeps the top bits without rounding: 132 in 5 bits is 132 >> 3 = 16, which widens back to
    // 132. Channel values above 255 would spill into the neighbouring field.
    auto put = [&](Field field, uint32_t v) {
        if (field.bits != 0)
            w |= (v >> (8 - field.bits)) << field.shift;
    };
    put(l.a, c.a);
    put(l.r, c.r);
    put(l.g, c.g);
    put(l.b, c.b);
    WriteWord(p, l.bytes, w);
}

// IEEE half from float: round on the first dropped bit, ties away from zero.
uint16_t OracleHalf(float v)
{
    uint32_t bits;
    memcpy(&bits, &v, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    // NaN has to leave early because the range test below is false for it and the rounding would
    // then work on NaN. The forced bit 0x100 keeps the mantissa non-zero, so a payload with only
    // low bits set does not turn into infinity.
    if (std::isnan(v))
        return static_cast<uint16_t>(sign | 0x7C00u | 0x100u | ((bits & 0x7FFFFFu) >> 13));
    const double m = std::fabs(static_cast<double>(v));
    // 65520 is half way between 65504, the largest finite half, and 65536. Ties round away from
    // zero, so it already becomes infinity.
    if (m >= 65520.0)
        return static_cast<uint16_t>(sign | 0x7C00u);
    // Multiples of 2^-24 below 2^-14, of 2^(e-10) above: round the magnitude in those units.
    int e = m == 0.0 ? -15 : static_cast<int>(std::floor(std::log2(m)));
    // Zero and everything below 2^-14 share the smallest exponent, which makes the unit 2^-24, the
    // subnormal step.
    if (e < -14)
        e = -14;
    const double unit = std::ldexp(1.0, e - 10);
    // For 1.0, e is 0, the unit is 2^-10 and units is 1024. The sum (14 << 10) + 1024 is then
    // 0x3C00.
    const uint32_t units = static_cast<uint32_t>(std::floor(m / unit + 0.5));
    // Subnormals: the units are the mantissa; normals: exponent and mantissa add as one number.
    const uint32_t magnitude = static_cast<uint32_t>((e + 14) << 10) + units;
    // A mantissa rounded up to 2048 units carries into the exponent by plain addition: just below
    // 2.0 the sum is (14 << 10) + 2048 = 0x4000, which is 2.0.
    return static_cast<uint16_t>(sign | magnitude);
}

// Widening is exact, as a float can hold each half value. 0x3C00 has e 15 and m 0, giving 2^0 = 1.
float OracleWiden(uint16_t h)
{
    const int e = (h >> 10) & 31, m = h & 1023;
    const float sign = (h & 0x8000) ? -1.0f : 1.0f;
    if (e == 31)
    {
        if (m == 0)
            return sign * std::numeric_limits<float>::infinity();
        // The payload moves up by 13 bits unchanged and the sign by 16. Built from bits because
        // arithmetic would not keep a chosen NaN pattern.
        const uint32_t bits = (uint32_t(h & 0x8000) << 16) | 0x7F800000u | (uint32_t(m) << 13);
        float f;
        memcpy(&f, &bits, 4);
        return f;
    }
    // Without the implicit leading one the value is m * 2^-24. Zero also comes through here and
    // keeps its sign by the multiplication.
    if (e == 0)
        return sign * static_cast<float>(std::ldexp(static_cast<double>(m), -24));
    return sign * static_cast<float>(std::ldexp(1.0 + m / 1024.0, e - 15));
}

// Unclamped channel values, which may be negative, infinite or NaN.
struct Floats4
{
    float a, r, g, b;
};

Floats4 DecodeFloat(int32_t f, const uint8_t* p)
{
    if (f == 22)
    {
        const uint32_t w = ReadWord(p, 4);
        // The top five bits are the exponent shared by three 9-bit mantissas. Exponent 16 gives a
        // scale of 2^-8, so a mantissa of 256 is 1.0.
        const double scale = std::ldexp(1.0, static_cast<int>(w >> 27) - 24);
        return {1.0f, static_cast<float>((w & 511) * scale), static_cast<float>(((w >> 9) & 511) * scale),
                static_cast<float>(((w >> 18) & 511) * scale)};
    }
    const FloatLayout& l = *FindFloat(f);
    // Channels the format lacks read as 1.0, colours as well as alpha, so a red-only pixel widens
    // to green and blue 1.0.
    auto get = [&](int index) {
        if (index < 0)
            return 1.0f;
        if (l.half)
            return OracleWiden(static_cast<uint16_t>(ReadWord(p + 2 * index, 2)));
        float v;
        memcpy(&v, p + 4 * index, 4);
        return v;
    };
    return {get(l.a), get(l.r), get(l.g), get(l.b)};
}

uint32_t OracleShared(float r, float g, float b)
{
    // The format has no sign, infinity or NaN, so negatives and NaN become 0 and large values stop
    // at 65408. That is the largest mantissa at the largest scale, 511 * 128.
    auto clampc = [](float v) { return std::isnan(v) || v <= 0.0f ? 0.0 : std::min(static_cast<double>(v), 65408.0); };
    const double c[3] = {clampc(r), clampc(g), clampc(b)};
    const double largest = std::max({c[0], c[1], c[2]});
    // The lowest exponent, stored as 0. Starting from it also avoids taking the logarithm of 0
    // when all channels are black.
    int e = -16;
    if (largest > 0.0)
        e = std::max(-16, static_cast<int>(std::floor(std::log2(largest))));
    double scale = std::ldexp(1.0, e - 8);
    // Rounding may need a tenth bit. For 1.999 the scale is 2^-8 and the mantissa rounds to 512,
    // so the scale doubles and 1.999 is stored as 256 * 2^-7 = 2.0.
    if (std::floor(largest / scale + 0.5) >= 512.0)
    {
        scale *= 2.0;
        ++e;
    }
    uint32_t w = static_cast<uint32_t>(e + 16) << 27;
    // All three channels use the largest one's scale, so much smaller channels lose precision or
    // become 0.
    for (int i = 0; i < 3; ++i)
        w |= static_cast<uint32_t>(std::floor(c[i] / scale + 0.5)) << (9 * i);
    return w;
}

void EncodeFloat(int32_t f, const Floats4& c, uint8_t* p)
{
    if (f == 22)
    {
        WriteWord(p, 4, OracleShared(c.r, c.g, c.b));
        return;
    }
    const FloatLayout& l = *FindFloat(f);
    // Channels the destination lacks are dropped. Only half elements are rounded; full floats are
    // copied bit for bit, so NaN payloads survive.
    auto put = [&](int index, float v) {
        if (index < 0)
            return;
        if (l.half)
            WriteWord(p + 2 * index, 2, OracleHalf(v));
        else
            memcpy(p + 4 * index, &v, 4);
    };
    put(l.a, c.a);
    put(l.r, c.r);
    put(l.g, c.g);
    put(l.b, c.b);
}

uint32_t OracleByte(float v)
{
    // NaN is caught here because converting it to an integer is undefined.
    if (std::isnan(v) || v < 0.0f)
        return 0;
    if (v > 1.0f)
        v = 1.0f;
    // Rounds to nearest by adding a half and truncating: 0.5 gives 127.5 + 0.5 = 128.
    const float scaled = v * 255.0f;
    return static_cast<uint32_t>(scaled + 0.5f);
}

// Half formats count as float here too, and 22 is named because it has no entry in the float
// table.
bool IsFloat(int32_t f)
{
    return f == 22 || FindFloat(f) != nullptr;
}

// What one pixel of src converts to, by the rules.
std::vector<uint8_t> Oracle(int32_t src, int32_t dst, const uint8_t* p)
{
    std::vector<uint8_t> out(BytesPerPixel(dst), 0);
    // This pair keeps all 16 bits, so it must be handled before the general path, which would
    // reduce the value to its high byte. All four destination floats receive the same value.
    if (src == 9 && dst == 6)
    {
        const float v = static_cast<float>(ReadWord(p, 2)) / 65535.0f;
        for (int i = 0; i < 4; ++i)
            memcpy(out.data() + 4 * i, &v, 4);
        return out;
    }
    if (src == 6 && dst == 9)
    {
        float a;
        memcpy(&a, p, 4);
        const float scaled = a * 65535.0f;
        // The fraction is cut off, not rounded: 0.5 gives 32767.5 and then 32767. Values that are
        // not finite or too large for int64_t become 0 first, since casting them is undefined.
        const int64_t t = std::isfinite(scaled) && std::fabs(scaled) < 4.6e18f ? static_cast<int64_t>(scaled) : 0;
        WriteWord(out.data(), 2, static_cast<uint32_t>(t) & 0xFFFF);
        return out;
    }
    if (!IsFloat(src) && !IsFloat(dst))
    {
        // Between integer formats everything passes through 8-bit channels, as the steps through
        // format 5 do.
        EncodeInteger(dst, DecodeInteger(src, p), out.data());
        return out;
    }
    if (!IsFloat(src))
    {
        const Bytes4 c = DecodeInteger(src, p);
        // Dividing by 255 and multiplying by the rounded reciprocal can differ in the last bit.
        // The comparison is exact, so each pair needs the form its converter uses.
        const bool divide = src == 63 || src == 62 || dst == 22;
        auto unit = [&](uint32_t v) { return divide ? v / 255.0f : v * 0.003921569f; };
        EncodeFloat(dst, {unit(c.a), unit(c.r), unit(c.g), unit(c.b)}, out.data());
        return out;
    }
    const Floats4 f = DecodeFloat(src, p);
    // Leaving the float formats clamps to 0..1 and rounds to bytes, while float to float keeps
    // out-of-range values.
    if (!IsFloat(dst))
        EncodeInteger(dst, {OracleByte(f.a), OracleByte(f.r), OracleByte(f.g), OracleByte(f.b)}, out.data());
    else
        EncodeFloat(dst, f, out.data());
    return out;
}

// Random pixels: integer bytes anywhere; floats mostly in and around 0..1 with specials mixed in.
std::vector<uint8_t> RandomPixels(int32_t format, int count, std::mt19937& rng)
{
    const int bytes = BytesPerPixel(format);
    std::vector<uint8_t> out(static_cast<size_t>(bytes) * count);
    // Format 22 can take random bytes because each bit pattern is a finite value.
    if (!IsFloat(format) || format == 22)
    {
        for (uint8_t& b : out)
            b = static_cast<uint8_t>(rng());
        return out;
    }
    const bool half = FindFloat(format)->half;
    // 65519 and 65520 lie on either side of the step to a half's infinity. 1e-6 and 3e-8 become
    // subnormal halves, the second just over half of the smallest one.
    const float specials[] = {0.0f, -0.0f, 1.0f, 0.5f, -0.5f, 2.0f, 65519.0f, 65520.0f, 1e-6f, 3e-8f,
                              std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    // Reaches past both ends of 0..1 so that clamping to bytes is exercised.
    std::uniform_real_distribution<float> unit(-0.25f, 1.25f);
    for (size_t i = 0; i < out.size(); i += half ? 2 : 4)
    {
        const uint32_t pick = rng() % 8;
        if (half)
        {
            // About one half in eight is an arbitrary bit pattern, which brings in infinities,
            // NaNs and subnormals without a list.
            const uint16_t h = pick == 0 ? static_cast<uint16_t>(rng()) : OracleHalf(unit(rng));
            WriteWord(&out[i], 2, h);
        }
        else
        {
            const float v = pick == 0 ? specials[rng() % std::size(specials)] : unit(rng);
            memcpy(&out[i], &v, 4);
        }
    }
    return out;
}

// Converts a 1 x 1 image through BlitterRemap, so pairs without a direct converter work too. The
// input's length becomes the row pitch, so it must hold exactly one source pixel.
std::vector<uint8_t> ConvertOne(int32_t src, int32_t dst, const std::vector<uint8_t>& pixel)
{
    // ImageReference is given a writable pointer, so the constant input is copied first.
    std::vector<uint8_t> in = pixel;
    std::vector<uint8_t> out(BytesPerPixel(dst), 0);
    BlitterRemap(ImageReference{src, 1, 1, static_cast<int32_t>(in.size()), in.data()},
                 ImageReference{dst, 1, 1, static_cast<int32_t>(out.size()), out.data()});
    return out;
}

std::vector<uint8_t> FloatBytes(std::initializer_list<float> values)
{
    std::vector<uint8_t> out(values.size() * 4);
    memcpy(out.data(), values.begin(), out.size());
    return out;
}

struct Pair
{
    int32_t src, dst;
};

// The direct pairs, from the formats' table.
const Pair kDirectPairs[] = {
    {5, 1001}, {5, 1},    {5, 7},    {5, 3},    {5, 1002}, {5, 2},    {5, 8},    {5, 1000}, {5, 13},   {5, 14},
    {5, 4},    {5, 63},   {5, 62},   {5, 9},    {5, 18},   {5, 19},   {5, 23},   {5, 20},   {5, 6},    {5, 15},
    {5, 16},   {5, 17},   {5, 22},   {1001, 5}, {1001, 7}, {1001, 3}, {1001, 2}, {1, 5},    {7, 5},    {7, 1001},
    {7, 3},    {7, 2},    {7, 8},    {3, 5},    {3, 1001}, {3, 7},    {3, 2},    {1002, 5}, {1002, 4}, {2, 5},
    {2, 1001}, {2, 7},    {2, 3},    {2, 1000}, {8, 5},    {1000, 5}, {13, 5},   {13, 1000}, {14, 5},  {14, 1000},
    {14, 4},   {4, 5},    {4, 1002}, {4, 1000}, {4, 3},    {63, 5},   {63, 18},  {62, 5},   {62, 19},  {9, 5},    {9, 6},
    {18, 5},   {18, 63},  {18, 19},  {18, 23},  {18, 20},  {18, 6},   {18, 15},  {18, 16},  {18, 17},  {19, 5},
    {19, 18},  {19, 23},  {19, 20},  {19, 6},   {19, 15},  {19, 16},  {19, 17},  {23, 5},   {23, 18},  {23, 19},
    {23, 20},  {23, 6},   {23, 15},  {23, 16},  {23, 17},  {20, 5},   {20, 18},  {20, 19},  {20, 23},  {20, 6},
    {20, 15},  {20, 16},  {20, 17},  {20, 22},  {6, 5},    {6, 9},    {6, 18},   {6, 19},   {6, 23},   {6, 20},
    {6, 15},   {6, 16},   {6, 17},   {15, 5},   {15, 18},  {15, 19},  {15, 23},  {15, 20},  {15, 6},   {15, 16},
    {15, 17},  {16, 5},   {16, 18},  {16, 19},  {16, 23},  {16, 20},  {16, 6},   {16, 15},  {16, 17},  {17, 5},
    {17, 18},  {17, 19},  {17, 23},  {17, 20},  {17, 6},   {17, 15},  {17, 16},  {22, 5},   {22, 20},
};
} // namespace BlitterConvertersTestsDetail

using namespace BlitterConvertersTestsDetail;

TEST(BlitterConverters, EveryDirectPairMatchesTheRulesOnRandomPixels)
{
    // Ties the list's length to the cell count checked at the end of this test.
    static_assert(std::size(kDirectPairs) == 130);
    // A fixed seed repeats the same pixels on each run.
    std::mt19937 rng(165);
    int cells = 0;
    for (int s = 0; s < kBlitterFormatCount; ++s)
    {
        for (int d = 0; d < kBlitterFormatCount; ++d)
        {
            const int32_t src = kBlitterFormatIndexList[s], dst = kBlitterFormatIndexList[d];
            const bool listed =
                std::any_of(std::begin(kDirectPairs), std::end(kDirectPairs),
                            [&](const Pair& p) { return p.src == src && p.dst == dst; });
            const BlitterConverterEntry* entry = BlitterGetConverterEntry(src, dst);
            ASSERT_NE(entry, nullptr);
            // Checked in both directions: a listed pair without a converter fails, and so does a
            // converter missing from the list.
            ASSERT_EQ(entry->scalar != nullptr, listed) << src << " -> " << dst;
            if (!listed)
                continue;
            ++cells;
            SCOPED_TRACE(testing::Message() << src << " -> " << dst);
            // A row long enough for the vector part, a tail, and exact-size buffers.
            constexpr int kCount = 53;
            std::vector<uint8_t> pixels = RandomPixels(src, kCount, rng);
            // A separate array ends right after the last pixel, unlike a vector with spare
            // capacity, so a memory checker can notice a read past the row.
            std::unique_ptr<uint8_t[]> in(new uint8_t[pixels.size()]);
            memcpy(in.get(), pixels.data(), pixels.size());
            const size_t outBytes = static_cast<size_t>(BytesPerPixel(dst)) * kCount;
            std::unique_ptr<uint8_t[]> out(new uint8_t[outBytes]);
            // Makes skipped pixels show up as mismatches instead of leftover memory.
            memset(out.get(), 0xEE, outBytes);
            BlitterRowJob job;
            job.src0 = in.get();
            job.dst = out.get();
            job.count = kCount;
            job.srcBytesPerPixel = static_cast<uint8_t>(BytesPerPixel(src));
            job.dstBytesPerPixel = static_cast<uint8_t>(BytesPerPixel(dst));
            BlitterGetConverter(src, dst).Run(job);
            for (int i = 0; i < kCount; ++i)
            {
                // The model works on one pixel at a time, so a wrong result in a vector block or
                // the tail is reported with its pixel index.
                const std::vector<uint8_t> expected = Oracle(src, dst, in.get() + i * BytesPerPixel(src));
                const std::vector<uint8_t> actual(out.get() + i * BytesPerPixel(dst),
                                                  out.get() + (i + 1) * BytesPerPixel(dst));
                ASSERT_EQ(actual, expected) << "pixel " << i;
            }
        }
    }
    // Each pair is visited once, so a duplicate in the list, or a format absent from the index
    // list, would leave this count short.
    EXPECT_EQ(cells, 130);
}

TEST(BlitterConverters, VectorRoutinesGiveTheScalarBytesWhenRowsMixBoth)
{
    std::mt19937 rng(48111);
    int vectorCells = 0;
    for (const Pair& pair : kDirectPairs)
    {
        const BlitterConverterEntry& entry = *BlitterGetConverterEntry(pair.src, pair.dst);
        // Many pairs have only a scalar routine. The count at the end notices when a vector
        // routine is added or lost.
        if (entry.vector == nullptr)
            continue;
        ++vectorCells;
        // Covers short rows, whole blocks only, and blocks with pixels left over. With a block of
        // 8 the counts would be 1, 7, 16, 19 and 69.
        for (uint32_t count : {1u, 7u, 2u * entry.block, 2u * entry.block + 3u, 64u + 5u})
        {
            SCOPED_TRACE(testing::Message() << pair.src << " -> " << pair.dst << ", " << count << " pixels");
            const std::vector<uint8_t> pixels = RandomPixels(pair.src, static_cast<int>(count), rng);
            std::unique_ptr<uint8_t[]> in(new uint8_t[pixels.size()]);
            memcpy(in.get(), pixels.data(), pixels.size());
            const size_t outBytes = static_cast<size_t>(BytesPerPixel(pair.dst)) * count;
            std::unique_ptr<uint8_t[]> mixed(new uint8_t[outBytes]), scalar(new uint8_t[outBytes]);
            BlitterRowJob job;
            job.src0 = in.get();
            job.count = count;
            job.srcBytesPerPixel = static_cast<uint8_t>(BytesPerPixel(pair.src));
            job.dstBytesPerPixel = static_cast<uint8_t>(BytesPerPixel(pair.dst));
            job.dst = mixed.get();
            BlitterVectorRow(job, &entry);
            // The same job runs again with only the output changed, so both routines read
            // identical input.
            job.dst = scalar.get();
            entry.scalar(job, entry.data);
            EXPECT_EQ(memcmp(mixed.get(), scalar.get(), outBytes), 0);
        }
        // A whole-block row through the vector routine alone, inside a longer buffer.
        const uint32_t blocks = 4u * entry.block;
        // The four extra pixels leave room for loads and stores wider than the last pixel. The
        // comparison below stops at the requested count.
        const std::vector<uint8_t> pixels = RandomPixels(pair.src, static_cast<int>(blocks) + 4, rng);
        std::vector<uint8_t> vectorOut(static_cast<size_t>(BytesPerPixel(pair.dst)) * (blocks + 4));
        std::vector<uint8_t> scalarOut(vectorOut.size());
        BlitterRowJob job;
        job.src0 = pixels.data();
        job.count = blocks;
        job.srcBytesPerPixel = static_cast<uint8_t>(BytesPerPixel(pair.src));
        job.dstBytesPerPixel = static_cast<uint8_t>(BytesPerPixel(pair.dst));
        job.dst = vectorOut.data();
        // Called without BlitterVectorRow, so nothing would finish a partial block. The count is
        // therefore a multiple of the block.
        entry.vector(job, entry.data);
        job.dst = scalarOut.data();
        entry.scalar(job, entry.data);
        EXPECT_EQ(memcmp(vectorOut.data(), scalarOut.data(), static_cast<size_t>(BytesPerPixel(pair.dst)) * blocks),
                  0)
            << pair.src << " -> " << pair.dst << " vector alone";
    }
    EXPECT_EQ(vectorCells, 28);
}

TEST(BlitterConverters, EdgeCasesGiveTheExpectedBytesWhenConvertingOnePixel)
{
    struct Case
    {
        const char* what;
        int32_t src, dst;
        std::vector<uint8_t> in, expected;
    };
    // In the 4444 case the bytes form the word 0x8421: alpha 8, red 4, green 2 and blue 1, each
    // multiplied by 17. In the 1555 to 565 case 0xFC1F has red and blue 31 and green 0, which
    // gives 0xF81F.
    const Case cases[] = {
        {"white intensity", 5, 1001, {255, 255, 255, 255}, {254}},
        {"grey intensity", 5, 1001, {255, 128, 128, 128}, {127}},
        {"565 white", 7, 5, {0xFF, 0xFF}, {255, 255, 255, 255}},
        {"4444 widening", 2, 5, {0x21, 0x84}, {136, 68, 34, 17}},
        {"float below 0", 18, 5, FloatBytes({-0.5f}), {255, 0, 255, 255}},
        {"float above 1", 18, 5, FloatBytes({2.0f}), {255, 255, 255, 255}},
        {"float half way", 18, 5, FloatBytes({0.5f}), {255, 128, 255, 255}},
        {"3 to 9 through 5", 3, 9, {0x12, 0x34, 0x56}, {0x12, 0x12}},
        {"13 to 18 through 5", 13, 18, {0x00, 0xF0}, FloatBytes({255 * 0.003921569f})},
        {"1555 to 565 through 5", 1002, 7, {0x1F, 0xFC}, {0x1F, 0xF8}},
        {"1555 to 3 through 5", 1002, 3, {0x10, 0x42}, {0x84, 0x84, 0x84}},
        {"half infinity widens", 15, 18, {0x00, 0x7C}, FloatBytes({std::numeric_limits<float>::infinity()})},
        {"65520 narrows to infinity", 18, 15, FloatBytes({65520.0f}), {0x00, 0x7C}},
        {"65519 narrows to the largest half", 18, 15, FloatBytes({65519.0f}), {0xFF, 0x7B}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ConvertOne(c.src, c.dst, c.in), c.expected);
    }
    // 15 to 22 goes through 20: a half 1.0 gives the shared-exponent 1.0 with G and B 1.0.
    const std::vector<uint8_t> shared = ConvertOne(15, 22, {0x00, 0x3C});
    uint32_t w = 0;
    memcpy(&w, shared.data(), 4);
    EXPECT_EQ(w, OracleShared(1.0f, 1.0f, 1.0f));
}

TEST(BlitterConverters, ByteChannelsNarrowToTheHalfOfTheirUnitValueWhenEveryByteIsConverted)
{
    // Every byte value in every channel of 5 to 17 and 5 to 15.
    std::vector<uint8_t> argb(256 * 4);
    // Shifting each channel by 64 gives the four channels of a pixel different values while each
    // still runs through all 256. At v 200 the second channel is 264 & 255 = 8, so swapped
    // channels would show.
    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 4; ++c)
            argb[v * 4 + c] = static_cast<uint8_t>((v + 64 * c) & 0xFF);
    std::vector<uint8_t> rgba(256 * 8), red(256 * 2);
    BlitterRemap(ImageReference{5, 256, 1, 256 * 4, argb.data()}, ImageReference{17, 256, 1, 256 * 8, rgba.data()});
    BlitterRemap(ImageReference{5, 256, 1, 256 * 4, argb.data()}, ImageReference{15, 256, 1, 256 * 2, red.data()});
    for (int v = 0; v < 256; ++v)
    {
        SCOPED_TRACE(v);
        // The expected bytes come from the model's own float multiplication and half rounding,
        // which a lookup table or a vector path has to reproduce exactly.
        EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + v * 8, rgba.begin() + v * 8 + 8), Oracle(5, 17, &argb[v * 4]));
        EXPECT_EQ(std::vector<uint8_t>(red.begin() + v * 2, red.begin() + v * 2 + 2), Oracle(5, 15, &argb[v * 4]));
    }
}

TEST(BlitterConverters, PairsWithoutADirectConverterChainThroughTheRightHub)
{
    struct Case
    {
        int32_t src, dst;
        uint32_t hubBytes;
    };
    // The intermediate's pixel size tells which format was chosen: 4 bytes for format 5, 16 for
    // the four-float format 20. 15 to 22 needs the wide one, since bytes would clamp and coarsen
    // the floats.
    const Case cases[] = {{3, 9, 4}, {13, 18, 4}, {15, 22, 16}, {1002, 7, 4}, {1002, 3, 4}, {17, 9, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.src << " -> " << c.dst);
        BlitterConversion conversion = BlitterGetConversion(c.src, c.dst);
        EXPECT_TRUE(conversion.twoStep);
        EXPECT_TRUE(conversion.IsValid());
        EXPECT_EQ(conversion.intermediateBytesPerPixel, c.hubBytes);
        BlitterEnsureTempRow(conversion, 8);
        uint8_t* row = conversion.tempRow;
        BlitterEnsureTempRow(conversion, 4); // never shrinks
        // The same pointer and a capacity still at 8 show that the smaller request kept the
        // existing row.
        EXPECT_EQ(conversion.tempRow, row);
        EXPECT_EQ(conversion.tempCapacity, 8u);
    }
}

TEST(BlitterConverters, LogsTheRemapErrorWhenAFormatHasNoConverter)
{
    // Each format is tried as source and as destination, because either side alone must be enough
    // to refuse the pair.
    for (int32_t format : {21, 10, 48, 72})
    {
        SCOPED_TRACE(format);
        LogCapture capture;
        uint8_t src[16] = {1, 2, 3, 4}, dst[16] = {9, 9, 9, 9};
        BlitterRemap(ImageReference{format, 1, 1, 16, src}, ImageReference{5, 1, 1, 4, dst});
        EXPECT_TRUE(capture.HasEntryContaining(
            (std::string("Remapping between formats ") + std::to_string(format) + " -> 5 is not supported").c_str()));
        // The refused call must leave the destination alone, here still holding 9.
        EXPECT_EQ(dst[0], 9);
        // The buffers swap roles. Both messages go to the same capture but cannot be confused, as
        // the order of the formats differs.
        BlitterRemap(ImageReference{5, 1, 1, 4, dst}, ImageReference{format, 1, 1, 16, src});
        EXPECT_TRUE(capture.HasEntryContaining(
            (std::string("Remapping between formats 5 -> ") + std::to_string(format) + " is not supported").c_str()));
        EXPECT_EQ(src[0], 1);
    }
}

TEST(BlitterConverters, RemapConvertsOnlyTheOverlapWhenSizesDiffer)
{
    std::vector<uint8_t> src(4 * 4 * 4);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> dst(2 * 8 * 4, 0xAB);
    // The destination limits the width to 2 and the source limits the height to 4, so each axis is
    // clipped by a different image.
    BlitterRemap(ImageReference{4, 4, 4, 16, src.data()}, ImageReference{5, 2, 8, 8, dst.data()});
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 2; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const uint8_t* out = &dst[(y * 2 + x) * 4];
            if (y >= 4)
            {
                EXPECT_EQ(out[0], 0xAB);
                continue;
            }
            const uint8_t* in = &src[(y * 4 + x) * 4];
            // Format 4 stores R, G, B, A and format 5 A, R, G, B, so the fourth byte moves to the
            // front. Pixel (1, 2) starts at source byte 36 and becomes 39, 36, 37, 38.
            EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>({in[3], in[0], in[1], in[2]}));
        }
    }
}

TEST(PixelFormatDesc, DescribesEachFormatsChannelsWhenLookedUp)
{
    struct Case
    {
        int32_t format;
        uint32_t bytes, alphaMask, redMask, greenMask, blueMask;
        bool integer, isFloat, half;
    };
    // For formats 6 and 17 a mask has one bit per element, not per stored bit: alpha is element 0
    // in format 6, giving 1, and element 3 in format 17, giving 8. Format 21 has a size but no
    // channels, and none of the three kinds applies.
    const Case cases[] = {
        {5, 4, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, true, false, false},
        {7, 2, 0, 0xF800, 0x7E0, 0x1F, true, false, false},
        {1002, 2, 0x8000, 0x7C00, 0x3E0, 0x1F, true, false, false},
        {9, 2, 0, 0xFFFF, 0, 0, true, false, false},
        {6, 16, 1, 2, 4, 8, false, true, false},
        {17, 8, 8, 1, 2, 4, false, false, true},
        {22, 4, 0, 0x1FF, 0x3FE00, 0x7FC0000, false, false, false},
        {21, 2, 0, 0, 0, 0, false, false, false},
        {1001, 1, 0xFF, 0, 0, 0, true, false, false}, // format 1's record
        {34, 1, 0xFF, 0, 0, 0, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        const PixelFormatDesc& d = GetPixelFormatDesc(c.format);
        EXPECT_EQ(d.BytesPerPixel(), c.bytes);
        EXPECT_EQ(d.alphaMask, c.alphaMask);
        EXPECT_EQ(d.redMask, c.redMask);
        EXPECT_EQ(d.greenMask, c.greenMask);
        EXPECT_EQ(d.blueMask, c.blueMask);
        EXPECT_EQ(d.IsInteger(), c.integer);
        EXPECT_EQ(d.IsFloat(), c.isFloat);
        EXPECT_EQ(d.IsHalf(), c.half);
    }
    // Format 5's packed words: 4 bytes, counts 8 and shifts 0, 8, 16, 24.
    const PixelFormatDesc& argb = GetPixelFormatDesc(5);
    // The byte count starts at bit 3 and three of the four channel widths follow at bits 13, 18
    // and 23. The fourth width is in the low bits of flags1, ahead of the shifts, which are spaced
    // five bits apart.
    EXPECT_EQ(argb.flags0, 1u | (4u << 3) | (8u << 13) | (8u << 18) | (8u << 23));
    EXPECT_EQ(argb.flags1, 8u | (0u << 10) | (8u << 15) | (16u << 20) | (24u << 25));
    const uint8_t* weights = GetLuminanceWeightTable();
    // Three weights are stored for each byte value. For 255 they add up to 254, the same truncated
    // sum as a white pixel's intensity.
    EXPECT_EQ(weights[255 * 3] + weights[255 * 3 + 1] + weights[255 * 3 + 2], 254);
    EXPECT_EQ(BlitterFormatIndex(5), 1);
    EXPECT_EQ(BlitterFormatIndex(22), 24);
    EXPECT_EQ(BlitterFormatIndex(1002), 6);
    // Index 0 stands for formats the converter table does not know, which is why format 5 starts
    // at 1.
    EXPECT_EQ(BlitterFormatIndex(21), 0);
    EXPECT_EQ(BlitterFormatIndex(1003), 0);
}
