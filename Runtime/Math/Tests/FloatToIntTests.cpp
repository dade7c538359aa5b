// The defined float-to-int conversion: truncation inside the range, saturation beyond it, NaN as
// int.MinValue, checked just below, at and just above each end of the range.
#include "Runtime/Math/FloatToInt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(FloatToInt, TruncatesInsideAndSaturatesOutsideTheIntRangeWhenConverting)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case
    {
        double value;
        int32_t expected;
    };
    const Case cases[] = {
        {2147483646.9, 2147483646},
        {2147483647.0, kMax},
        {2147483647.9, kMax}, // truncates down into the range
        {2147483648.0, kMax},
        {-2147483647.9, -2147483647},
        {-2147483648.0, kMin},
        {-2147483648.9, kMin}, // truncates up to int.MinValue
        {-2147483649.0, kMin},
        {-0.9, 0},
        {0.9, 0},
        {1e300, kMax},
        {-1e300, kMin},
        {std::numeric_limits<double>::infinity(), kMax},
        {-std::numeric_limits<double>::infinity(), kMin},
        {std::numeric_limits<double>::quiet_NaN(), kMin},
        {-std::numeric_limits<double>::quiet_NaN(), kMin},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        EXPECT_EQ(SaturatingFloatToInt32(c.value), c.expected);
    }
    static_assert(SaturatingFloatToInt32(-1.5f) == -1, "usable in constant expressions, from float too");
}
