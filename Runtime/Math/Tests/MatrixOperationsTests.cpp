/*
 * Pins down the conventions of the matrix helpers with small transforms, many of which can be
 * worked out by hand. The right factor of a product acts first, the affine product takes the
 * bottom row as (0, 0, 0, 1), and point arrays are walked by byte strides. An output may also be
 * the same memory as an input.
 */
#include "Runtime/Math/MatrixOperations.h"

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Tests/MathTestHelpers.h"

#include <cstring>
#include <gtest/gtest.h>

namespace MatrixOperationsTests
{
TEST(MatrixOperations, ProductAppliesRightFactorFirst)
{
    Matrix4x4f translate, scale, product;
    translate.SetTranslate(Vector3f(1, 0, 0));
    scale.SetScale(Vector3f(2, 2, 2));
    MultiplyMatrices4x4(translate, scale, &product);
    // (1, 1, 1) is scaled to (2, 2, 2), then moved to (3, 2, 2). The opposite order would give (4,
    // 2, 2).
    EXPECT_TRUE(VectorNear(product.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(3, 2, 2), 0.0f));
    MultiplyMatrices4x4(translate, scale, &translate);  // aliasing the output
    EXPECT_TRUE(CompareApproximately(translate, product, 0.0f));
}

TEST(MatrixOperations, AffineProductMatchesFullProductOnAffineMatrices)
{
    Matrix4x4f a, b, full, affine;
    a.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)), Vector3f(1, 2, 1));
    b.SetTRS(Vector3f(-3, 0, 1), Normalize(Quaternionf(-0.4f, 0.1f, 0.0f, 0.8f)), Vector3f(0.5f, 0.5f, 2));
    MultiplyMatrices4x4(a, b, &full);
    // Set after the full product, which would otherwise carry 5 times b's first row into its
    // bottom row.
    a.Get(3, 0) = 5.0f;  // ignored by the affine product
    MultiplyMatrices3x4(a, b, &affine);
    EXPECT_TRUE(CompareApproximately(affine, full, 1e-5f));
    EXPECT_EQ(affine.GetColumn(0).w, 0.0f);
    EXPECT_EQ(affine.Get(3, 3), 1.0f);
}

TEST(MatrixOperations, ClassifyScaleSeparatesNoneUniformNonUniform)
{
    struct Case
    {
        Vector3f scale;
        MatrixScaleClass expected;
    };
    // A mirrored axis does not matter, so (-2, 2, 2) is uniform, while a scale of zero is
    // non-uniform although its axes are equal.
    const Case cases[] = {{Vector3f(1, 1, 1), MatrixScaleClass::None},
                          {Vector3f(1.000001f, 1, 1), MatrixScaleClass::None},
                          {Vector3f(2, 2, 2), MatrixScaleClass::Uniform},
                          {Vector3f(-2, 2, 2), MatrixScaleClass::Uniform},
                          {Vector3f(1, 2, 1), MatrixScaleClass::NonUniform},
                          {Vector3f(0, 0, 0), MatrixScaleClass::NonUniform}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        Matrix4x4f m;
        m.SetScale(c.scale);
        EXPECT_EQ(ClassifyScale(m, 0.00001f), c.expected);
    }
}

TEST(MatrixOperations, CompareApproximatelyChecksEveryElement)
{
    Matrix4x4f a, b;
    // Only the last element differs, so a comparison that stopped early would miss it.
    b[15] += 0.001f;
    EXPECT_FALSE(CompareApproximately(a, b, 0.0001f));
    EXPECT_TRUE(CompareApproximately(a, b, 0.01f));
}

TEST(MatrixOperations, TransformPointsHonourStrides)
{
    // Positions inside 20-byte records (position then two floats of other data), written to a
    // packed array.
    struct Record
    {
        float position[3];
        float other[2];
    };
    Record records[2] = {{{1, 0, 0}, {9, 9}}, {{0, 1, 0}, {9, 9}}};
    Matrix4x4f m;
    m.SetTranslate(Vector3f(5, 5, 5));
    // Scale multiplies on the right, so points are scaled before they are moved: (1, 0, 0) becomes
    // (2, 0, 0), then (7, 5, 5).
    m.Scale(Vector3f(2, 2, 2));

    float out[6] = {};
    TransformPoints3x4(m, records, sizeof(Record), out, sizeof(float) * 3, 2);
    EXPECT_EQ(Vector3f(out[0], out[1], out[2]), Vector3f(7, 5, 5));
    EXPECT_EQ(Vector3f(out[3], out[4], out[5]), Vector3f(5, 7, 5));

    // The 3x3 form leaves out the translation. Writes have to stay within the 12 position bytes of
    // a record, or the nines behind them would change.
    TransformPoints3x3(m, records, sizeof(Record), records, sizeof(Record), 2);  // in place
    EXPECT_EQ(Vector3f(records[1].position[0], records[1].position[1], records[1].position[2]), Vector3f(0, 2, 0));
    EXPECT_EQ(records[1].other[0], 9.0f);
}
} // namespace MatrixOperationsTests
