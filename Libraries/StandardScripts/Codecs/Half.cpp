#include "Libraries/StandardScripts/Codecs/Half.h"

#include <bit>

namespace Ostrevan
{
void Half::Ctor(float f)
{
    value = FromFloat(f);
}

void Half::Ctor(double d)
{
    value = FromFloat(static_cast<float>(d));
}

uint16_t Half::FromFloat(float f)
{
    const uint32_t a = std::bit_cast<uint32_t>(f);
    const uint32_t s = (a >> 16) & 0x8000;
    const uint32_t m = a & 0x7FFFFFFF;
    // The rounding bias: half a unit of the last mantissa bit a half keeps. m is below 2^31, so the sum
    // fits a signed comparison.
    const int32_t r = static_cast<int32_t>(m + 0x1000);
    if (r < 0x47800000) // rounded magnitude below 65536
    {
        if (r >= 0x38800000) // a normal half: +16 on the exponent, cut to 16 bits, rebiases it by -112
            return static_cast<uint16_t>(s | (((a + 0x08001000u) >> 13) & 0xFFFF));
        if (r > 0x32FFFFFF) // a subnormal half: the hidden bit joins the mantissa, shifted into place
        {
            const uint32_t e = m >> 23;
            const uint32_t rounding = 0x800000u >> ((e + 26) & 31);
            return static_cast<uint16_t>(s | ((rounding + ((a & 0x7FFFFF) | 0x800000)) >> ((126 - e) & 31)));
        }
        return static_cast<uint16_t>(s); // below half the smallest subnormal: signed zero
    }
    if (m < 0x47800000)
        return static_cast<uint16_t>(s | 0x7BFF); // rounding alone reached 65536: the largest finite half
    if (r > 0x7F7FFFFF) // infinity or NaN: the top ten mantissa bits stay
        return static_cast<uint16_t>(s | 0x7C00 | ((a >> 13) & 0x3FF));
    return static_cast<uint16_t>(s | 0x7C00);
}

float Half::ToFloat(uint16_t bits)
{
    const uint32_t sign = static_cast<uint32_t>(bits & 0x8000) << 16;
    uint32_t exponent = (bits >> 10) & 0x1F;
    uint32_t mantissa = bits & 0x3FF;
    if (exponent == 0)
    {
        if (mantissa == 0)
            return std::bit_cast<float>(sign);
        // Subnormal: normalise, lowering the exponent once per shift.
        exponent = 113;
        while ((mantissa & 0x400) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
        mantissa &= 0x3FF;
        return std::bit_cast<float>(sign | (exponent << 23) | (mantissa << 13));
    }
    if (exponent == 31)
        return std::bit_cast<float>(sign | 0x7F800000u | (mantissa << 13));
    return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
}
} // namespace Ostrevan
