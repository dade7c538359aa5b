#include "Runtime/Math/HalfFloat.h"

#include <array>
#include <bit>

namespace HalfFloat
{
constexpr uint32_t MakeEntry(uint32_t base, uint32_t shift) { return base | ((shift - 1) << 16); }

constexpr std::array<uint32_t, 256> BuildTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t e = 0; e < 256; ++e)
    {
        if (e <= 101)
            table[e] = MakeEntry(0, 25);  // below half the smallest subnormal: zero
        else if (e <= 112)
            table[e] = MakeEntry(1024u >> (112 - e), 126 - e);  // half subnormals
        else if (e <= 142)
            table[e] = MakeEntry((e - 112) << 11, 13);  // normal halves
        else if (e <= 254)
            table[e] = MakeEntry(0xF800, 25);  // too large: infinity
        else
            table[e] = MakeEntry(0xF800, 13);  // infinity and NaN keep their top mantissa bits
    }
    return table;
}

constinit const std::array<uint32_t, 256> kTable = BuildTable();
} // namespace HalfFloat

const uint32_t* GetHalfFloatTable() { return HalfFloat::kTable.data(); }

uint16_t FloatToHalf(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint32_t mantissa = bits & 0x7FFFFF;
    const uint32_t entry = HalfFloat::kTable[exponent];
    const uint32_t shiftMinusOne = entry >> 16;
    const uint32_t v = ((mantissa >> shiftMinusOne) | entry) & 0xFFFF;

    uint32_t half;
    if (exponent == 255 && mantissa != 0)
        half = ((v >> 1) & 0x7FFF) | 0x100;  // keep it a NaN even when the kept mantissa bits are zero
    else
        half = (v + 1) >> 1;  // round half up; a carry moves into the exponent
    return static_cast<uint16_t>(half | ((bits >> 16) & 0x8000));
}

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FF;

    if (exponent == 0)
    {
        // Subnormal or zero: mantissa * 2^-24, exact in float.
        const float magnitude = static_cast<float>(mantissa) * (1.0f / 16777216.0f);
        return std::bit_cast<float>(std::bit_cast<uint32_t>(magnitude) | sign);
    }
    if (exponent == 31)
        return std::bit_cast<float>(sign | 0x7F800000u | (mantissa << 13));
    return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
}
