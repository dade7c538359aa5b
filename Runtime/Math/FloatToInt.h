#pragma once
// Float to 32-bit integer conversion with one defined result for every input. C++ leaves the
// conversion of NaN and of values outside the int range undefined (the compiler may assume it never
// happens), so code that converts values it does not control goes through here. Any thread.
#include <cstdint>
#include <limits>

// Truncates toward zero. Values beyond the int range saturate at its ends (+infinity gives
// int.MaxValue, -infinity int.MinValue); NaN gives int.MinValue, the value the x86 conversion
// instruction returns for it. A float widens to double exactly, so one overload serves both.
constexpr int32_t SaturatingFloatToInt32(double value)
{
    // 2^31 is the first value above the range; everything above -2^31 - 1 truncates into it.
    if (value >= 2147483648.0)
        return std::numeric_limits<int32_t>::max();
    if (value > -2147483649.0)
        return static_cast<int32_t>(value);
    return std::numeric_limits<int32_t>::min(); // below the range, and NaN, which fails both tests
}
