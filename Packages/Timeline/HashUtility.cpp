/*
 * Folds values pairwise from left to right, so both the values and their order affect the result.
 */
#include "Packages/Timeline/HashUtility.h"

#include <bit>

namespace QuarnEngine::Timeline
{
int32_t HashUtility::HashCombine(int32_t a, int32_t b)
{
    // Unsigned arithmetic makes the wrap-around well defined, while the right shift stays on the
    // signed value to copy its sign. Combining 0 with 0 gives 0x9E3779B9, not 0.
    const auto ua = static_cast<uint32_t>(a);
    const uint32_t mixed = static_cast<uint32_t>(b) + 0x9E3779B9u + (ua << 6) + static_cast<uint32_t>(a >> 2);
    return static_cast<int32_t>(ua ^ mixed);
}

int32_t HashUtility::HashCombine(int32_t a, int32_t b, int32_t c)
{
    return HashCombine(HashCombine(a, b), c);
}

int32_t HashUtility::HashCombine(int32_t a, int32_t b, int32_t c, int32_t d)
{
    return HashCombine(HashCombine(a, b, c), d);
}

int32_t HashUtility::HashCombine(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)
{
    return HashCombine(HashCombine(a, b, c, d), e);
}

int32_t HashUtility::HashCombine(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f)
{
    return HashCombine(HashCombine(a, b, c, d, e), f);
}

int32_t HashUtility::FloatHash(float value)
{
    // Negative zero equals zero but has another bit pattern.
    return value == 0.0f ? 0 : std::bit_cast<int32_t>(value);
}

int32_t HashUtility::DoubleHash(double value)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    // For 1.0 the low half is zero, giving 0x3FF00000.
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
}
} // namespace QuarnEngine::Timeline
