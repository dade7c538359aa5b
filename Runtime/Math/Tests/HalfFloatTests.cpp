#include "Runtime/Math/HalfFloat.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace HalfFloatTests
{
float FromBits(uint32_t bits) { return std::bit_cast<float>(bits); }

TEST(HalfFloat, ConvertsKnownValuesExactly)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    const Case cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.5f, 0x3800},
        {65504.0f, 0x7BFF},                             // largest half
        {65519.0f, 0x7BFF},                             // below the rounding midpoint
        {65520.0f, 0x7C00},                             // rounds up into infinity
        {1e10f, 0x7C00},                                // overflow
        {-1e10f, 0xFC00},
        {std::ldexp(1.0f, -14), 0x0400},                // smallest normal
        {std::ldexp(1.0f, -15), 0x0200},                // subnormal
        {std::ldexp(1.0f, -24), 0x0001},                // smallest subnormal
        {std::ldexp(1.0f, -25), 0x0001},                // half of it rounds up
        {std::ldexp(1.0f, -26), 0x0000},                // below: zero
        {std::ldexp(3.0f, -25), 0x0002},                // 1.5 subnormal steps round up
        {FromBits(0x00000001), 0x0000},                 // float denormal
        {-std::ldexp(1.0f, -24), 0x8001},
        {1.0f + std::ldexp(1.0f, -11), 0x3C01},         // exactly half an ulp: rounds up
        {1.0f + std::ldexp(1.0f, -12), 0x3C00},         // a quarter ulp: down
        {2047.0f / 1024.0f + std::ldexp(1.0f, -11), 0x4000},  // mantissa carry into the exponent
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " bits " << std::hex << std::bit_cast<uint32_t>(c.value));
        EXPECT_EQ(FloatToHalf(c.value), c.half);
    }
}

TEST(HalfFloat, NaNStaysNaNWhenMantissaBitsWouldBeLost)
{
    // Quiet NaN, a NaN whose payload sits below the half's mantissa (would otherwise turn into
    // infinity), and a negative NaN.
    const uint32_t nans[] = {0x7FC00000u, 0x7F800001u, 0xFFC00001u, 0x7FFFFFFFu};
    for (uint32_t bits : nans)
    {
        SCOPED_TRACE(testing::Message() << std::hex << bits);
        const uint16_t half = FloatToHalf(FromBits(bits));
        EXPECT_EQ(half & 0x7C00, 0x7C00);
        EXPECT_NE(half & 0x03FF, 0);
        EXPECT_EQ(half & 0x8000, (bits >> 16) & 0x8000);
        EXPECT_TRUE(std::isnan(HalfToFloat(half)));
    }
    EXPECT_EQ(FloatToHalf(FromBits(0x7F800001u)), 0x7D00);
    EXPECT_EQ(FloatToHalf(FromBits(0x7FC00000u)), 0x7F00);
}

TEST(HalfFloat, TableEntriesFollowExponentRanges)
{
    const uint32_t* table = GetHalfFloatTable();
    EXPECT_EQ(table[0], 24u << 16);
    EXPECT_EQ(table[101], 24u << 16);
    EXPECT_EQ(table[102], 1u | (23u << 16));
    EXPECT_EQ(table[112], 1024u | (13u << 16));
    EXPECT_EQ(table[113], (1u << 11) | (12u << 16));
    EXPECT_EQ(table[127], (15u << 11) | (12u << 16));
    EXPECT_EQ(table[142], (30u << 11) | (12u << 16));
    EXPECT_EQ(table[143], 0xF800u | (24u << 16));
    EXPECT_EQ(table[255], 0xF800u | (12u << 16));
}

TEST(HalfFloat, RoundTripsEveryFiniteHalf)
{
    for (uint32_t h = 0; h < 0x10000; ++h)
    {
        const bool isNaN = (h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0;
        if (isNaN)
            continue;
        ASSERT_EQ(FloatToHalf(HalfToFloat(static_cast<uint16_t>(h))), h) << std::hex << h;
    }
}
} // namespace HalfFloatTests
