#pragma once
// Powers of two over 32-bit integers. Pure functions, any thread.
#include <cstdint>

// The smallest power of two not below n, by smearing the highest set bit of n - 1 downwards. The
// arithmetic is on the unsigned pattern, so 0 and every negative n give 0, and n above 2^30 gives
// the pattern 0x80000000 (INT32_MIN).
constexpr int32_t NextPowerOfTwo(int32_t n)
{
    uint32_t v = static_cast<uint32_t>(n) - 1u;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return static_cast<int32_t>(v + 1u);
}
