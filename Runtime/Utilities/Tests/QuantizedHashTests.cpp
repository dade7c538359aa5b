// HashMatrixQuantized, HashVector3Quantized and CombineHash128: the quantization to thousandths (times
// 1000, plus 0.5, truncation toward zero), what it ignores and what it keeps, and the combination's
// order.
#include "Runtime/Utilities/SpookyHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{
struct Matrix
{
    float values[16];
};

Matrix Translation(float x, float y, float z)
{
    return Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
}
} // namespace

TEST(HashMatrixQuantized, IgnoresDifferencesWhenTheyLieBelowAThousandth)
{
    struct Case
    {
        const char* name;
        Matrix a;
        Matrix b;
        bool same;
    };
    const Case cases[] = {
        {"fourth decimal of the translation", Translation(1.2341f, -3.0002f, 7.5f),
         Translation(1.2344f, -3.0004f, 7.5003f), true},
        {"fourth decimal of a rotation element",
         Matrix{{0.7071f, 0.7071f, 0, 0, -0.7071f, 0.7071f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
         Matrix{{0.7073f, 0.7072f, 0, 0, -0.7073f, 0.7074f, 0, 0, 0, 0, 1.0004f, 0, 0, 0, 0, 1}}, true},
        {"third decimal of the translation", Translation(1.234f, 0, 0), Translation(1.235f, 0, 0), false},
        {"third decimal of the last element", Translation(0, 0, 0),
         Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.002f}}, false},
        {"two elements swapped", Translation(1, 2, 0), Translation(2, 1, 0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HashMatrixQuantized(c.a.values) == HashMatrixQuantized(c.b.values), c.same);
    }
}

// The fingerprint is the hash of the quantized integers from seeds 0 and 0: a half rounds up,
// negative values truncate toward zero (not down), values past the 32-bit range count as its ends,
// NaN as 0.
TEST(HashVector3Quantized, HashesThousandthsTruncatedTowardZeroWhenQuantizing)
{
    struct Case
    {
        float values[3];
        int32_t quantized[3];
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{1.0f, 2.5f, -4.25f}, {1000, 2500, -4249}},
        {{0.0004f, -0.0004f, -0.0009f}, {0, 0, 0}},
        {{0.0006f, -0.0016f, 0.0f}, {1, -1, 0}},
        {{1.0e10f, -1.0e10f, nan}, {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.values[0] << ", " << c.values[1] << ", " << c.values[2]);
        EXPECT_EQ(HashVector3Quantized(c.values), ComputeSpookyHash128(c.quantized, sizeof(c.quantized)));
    }
}

TEST(HashMatrixQuantized, HashesSixtyFourBytesOfIntegersWhenGivenAMatrix)
{
    const Matrix matrix = Translation(0.5f, -2.0f, 10.0f);
    const int32_t quantized[16] = {1000, 0, 0, 0, 0, 1000, 0, 0, 0, 0, 1000, 0, 500, -1999, 10000, 1000};
    EXPECT_EQ(HashMatrixQuantized(matrix.values), ComputeSpookyHash128(quantized, sizeof(quantized)));
}

TEST(CombineHash128, DependsOnOrderAndSeedWhenCombining)
{
    const Hash128 a = ComputeSpookyHash128("albedo", 6);
    const Hash128 b = ComputeSpookyHash128("normal", 6);
    Hash128 seed;
    seed.halves[0] = 0x1111;
    seed.halves[1] = 0x2222;
    const Hash128 ab = CombineHash128(seed, a, b);
    EXPECT_FALSE(ab == CombineHash128(seed, b, a));
    EXPECT_FALSE(ab == CombineHash128(Hash128(), a, b));

    // a's 16 bytes and then b's, hashed into a copy of the seed's words.
    uint64_t hash1 = seed.halves[0];
    uint64_t hash2 = seed.halves[1];
    ComputeSpookyHash128(a.bytes, 16, hash1, hash2);
    ComputeSpookyHash128(b.bytes, 16, hash1, hash2);
    EXPECT_EQ(ab.halves[0], hash1);
    EXPECT_EQ(ab.halves[1], hash2);
    EXPECT_EQ(seed.halves[0], 0x1111u) << "the seed is copied, not changed";
}
