#include "Runtime/Math/Random/Rand.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace RandTests
{
TEST(Rand, SeedFillsStateWithKnownWords)
{
    struct Case
    {
        int32_t seed;
        uint32_t x, y, z, w;
    };
    const Case cases[] = {
        {0, 0x0u, 0x1u, 0x6C078966u, 0x714ACB3Fu},
        {1, 0x1u, 0x6C078966u, 0x714ACB3Fu, 0xDBFFE6DCu},
        {42, 0x2Au, 0xB93C8A93u, 0x49105700u, 0xF3015301u},
        {-1, 0xFFFFFFFFu, 0x93F8769Cu, 0x66C4478Du, 0x0695AFA2u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seed);
        const Rand rand(c.seed);
        EXPECT_EQ(rand.x, c.x);
        EXPECT_EQ(rand.y, c.y);
        EXPECT_EQ(rand.z, c.z);
        EXPECT_EQ(rand.w, c.w);
    }
}

TEST(Rand, SequenceMatchesXorShift128WhenSeedsAreFixed)
{
    struct Case
    {
        int32_t seed;
        uint32_t values[5];
    };
    const Case cases[] = {
        {0, {0x714AC516u, 0x714AC336u, 0x215638C0u, 0x06621CE6u, 0x21270B49u}},
        {42, {0xF3001C1Bu, 0xAE3578FAu, 0x6556926Bu, 0x9C365C9Bu, 0x6F256BC2u}},
        {2147483647, {0x0615B888u, 0xD6896240u, 0x12B5AF33u, 0x3976FA78u, 0x920CD426u}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seed);
        Rand rand(c.seed);
        for (uint32_t expected : c.values)
            EXPECT_EQ(rand.Get(), expected);
    }
}

TEST(Rand, FloatsMatchKnownSequenceAndReachOne)
{
    Rand rand(42);
    const float expected[] = {0.0008577109547331929f, 0.41775447130203247f, 0.6763433814048767f, 0.42470115423202515f,
                              0.29235103726387024f};
    for (float value : expected)
        EXPECT_EQ(rand.GetFloat(), value);

    // A drawn word whose low 23 bits are all ones gives exactly 1.0. With x = y = z = 0 the next
    // word is w ^ (w >> 19): 0x007FFFF0 ^ 0xF = 0x007FFFFF.
    Rand ones;
    ones.w = 0x007FFFF0u;
    EXPECT_EQ(ones.GetFloat(), 1.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(1.192093e-07f), 0x34000001u);
}

TEST(Rand, RangeReturnsSecondArgumentWhenTIsZero)
{
    Rand zero;  // all-zero state draws 0 forever: t = 0
    EXPECT_EQ(zero.Range(2.0f, 10.0f), 10.0f);
    Rand rand(3);
    const float expected[] = {3.3710622787475586f, 3.129606246948242f, 6.342472553253174f};
    for (float value : expected)
        EXPECT_FLOAT_EQ(rand.Range(2.0f, 10.0f), value);
}

TEST(Rand, RangeIntCoversBothArgumentOrders)
{
    struct Case
    {
        int32_t min, max;
        int32_t values[5];
    };
    const Case cases[] = {
        {10, 20, {10, 10, 19, 14, 14}},
        {10, 0, {10, 10, 1, 6, 6}},  // (0, 10]
        {-5, 3, {-3, -5, -4, -1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        Rand rand(7);
        for (int32_t expected : c.values)
            EXPECT_EQ(rand.RangeInt(c.min, c.max), expected);
    }
}

TEST(Rand, RangeIntWithEqualBoundsDoesNotDraw)
{
    Rand rand(5);
    const Rand before = rand;
    EXPECT_EQ(rand.RangeInt(5, 5), 5);
    EXPECT_EQ(std::memcmp(&rand, &before, sizeof(Rand)), 0);
}

TEST(Rand, RangeIntHandlesFullIntRange)
{
    Rand rand(11);
    for (int i = 0; i < 1000; ++i)
    {
        const int32_t v = rand.RangeInt(INT32_MIN, INT32_MAX);
        EXPECT_LT(v, INT32_MAX);
    }
}

} // namespace RandTests
