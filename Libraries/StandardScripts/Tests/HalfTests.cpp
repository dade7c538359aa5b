// Half-precision conversions: the narrowing's rounding and saturation, and exact widening.
#include "Libraries/StandardScripts/Codecs/Half.h"
#include "Runtime/Math/HalfFloat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace StandardScriptsTests::HalfTestsCpp
{
using Ostrevan::Half;

// Checks conversion between 32-bit floats and 16-bit half patterns in both directions. Hand-picked
// values pin the rounding, the range ends and the sign of zero. Two sweeps over the 65536 patterns
// then compare widening with the engine's HalfToFloat, and narrowing with the widening it must
// undo.
TEST(Half, FromFloatRoundsAndSaturatesWhenNearTheRangeEnds)
{
    struct Case
    {
        float value;
        uint16_t bits;
    };
    const Case cases[] = {
        {65519.0f, 0x7BFF}, {65520.0f, 0x7BFF}, // rounding reaches 65536: still the largest finite half
        {65536.0f, 0x7C00}, {1.0f, 0x3C00},     {-2.0f, 0xC000}, {5.9604645e-8f, 0x0001},
        {0.0f, 0x0000},     {-0.0f, 0x8000},    {1e-9f, 0x0000}, // below half the smallest subnormal
        {std::numeric_limits<float>::infinity(), 0x7C00}, {-std::numeric_limits<float>::infinity(), 0xFC00},
        {6.1035156e-5f, 0x0400}, // the smallest normal half
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "value=" << c.value);
        EXPECT_EQ(Half::FromFloat(c.value), c.bits);
    }
    // NaN keeps the top ten mantissa bits.
    EXPECT_EQ(Half::FromFloat(std::bit_cast<float>(0x7FC02000u)), 0x7E01);
}

TEST(Half, ToFloatIsExactWhenGivenEdgePatterns)
{
    EXPECT_EQ(Half::ToFloat(0x7BFF), 65504.0f);
    EXPECT_EQ(Half::ToFloat(0x0001), 5.9604645e-8f);
    EXPECT_EQ(Half::ToFloat(0xFC00), -std::numeric_limits<float>::infinity());
    // Compared as bits because -0.0f == 0.0f holds, so a lost sign would go unnoticed.
    EXPECT_EQ(std::bit_cast<uint32_t>(Half::ToFloat(0x8000)), 0x80000000u);
}

TEST(Half, ToFloatEqualsTheEngineConversionWhenPatternIsNotNaN)
{
    // The counter is wider than the pattern: a uint16_t would wrap from 0xFFFF to 0 and the loop
    // would never end.
    for (uint32_t bits = 0; bits <= 0xFFFF; ++bits)
    {
        const bool isNaN = (bits & 0x7C00) == 0x7C00 && (bits & 0x3FF) != 0;
        if (isNaN)
            continue;
        ASSERT_EQ(std::bit_cast<uint32_t>(Half::ToFloat(static_cast<uint16_t>(bits))),
                  std::bit_cast<uint32_t>(HalfToFloat(static_cast<uint16_t>(bits))))
            << "bits=" << bits;
    }
}

TEST(Half, RoundTripsThroughFloatWhenFinite)
{
    for (uint32_t bits = 0; bits <= 0xFFFF; ++bits)
    {
        if ((bits & 0x7C00) == 0x7C00)
            continue; // infinities and NaNs
        ASSERT_EQ(Half::FromFloat(Half::ToFloat(static_cast<uint16_t>(bits))), bits) << "bits=" << bits;
    }
}

TEST(Half, ConstructorsRoundAwayFromZeroWhenAtHalfAUnit)
{
    Half fromDouble{};
    // The step above 1 is 2^-10 and this adds 2^-11, a tie. Rounding ties to even would give
    // 0x3C00 instead.
    fromDouble.Ctor(1.00048828125); // exactly half a unit above 1: rounds away from zero
    EXPECT_EQ(fromDouble.value, 0x3C01);
    Half fromFloat{};
    fromFloat.Ctor(-2.0f);
    EXPECT_EQ(fromFloat.value, 0xC000);
    EXPECT_EQ(Half::op_Implicit(Half::op_Implicit(0.5f)), 0.5f);
}
} // namespace StandardScriptsTests::HalfTestsCpp
