/*
 * Checks three kinds of matrix inversion, mostly by multiplying a result with its source and
 * expecting the identity within a small tolerance. InvertMatrix4x4Full takes general 4x4 matrices,
 * InvertAffineMatrix takes transforms, and Matrix3x3f inverts itself in place. A failed inversion
 * returns false and leaves a matrix of zeros; the 4x4 failure cases fill the output with sevens
 * first, to show that the zeros were really written. Constructor arguments run column by column.
 */
#include "Runtime/Math/MatrixInverse.h"

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Math/Tests/MathTestHelpers.h"

#include <gtest/gtest.h>

namespace MatrixInverseTests
{
// The comparison is exact: 0.0f and -0.0f both pass, while a NaN is unequal to zero and makes the
// result false.
bool IsAllZero(const Matrix4x4f& m)
{
    for (float element : m.m_Data)
        if (element != 0.0f)
            return false;
    return true;
}

TEST(MatrixInverse, FullInverseGivesOppositeTranslation)
{
    Matrix4x4f m, inverse;
    m.SetTranslate(Vector3f(1, -2, 3));
    ASSERT_TRUE(InvertMatrix4x4Full(m, &inverse));
    Matrix4x4f expected;
    expected.SetTranslate(Vector3f(-1, 2, -3));
    EXPECT_TRUE(CompareApproximately(inverse, expected, 0.0f));
}

TEST(MatrixInverse, FullInverseTimesMatrixIsIdentityWhenPivotingIsNeeded)
{
    // A zero in the first diagonal element forces a row swap.
    const Matrix4x4f cases[] = {
        Matrix4x4f(0, 1, 2, 0, 1, 0, 0, 3, 4, 1, 0, 1, 0, 2, 1, 1),
        Matrix4x4f(1, 2, 0, 1, 0, 1, 3, 2, 4, 0, 1, 1, 2, 1, 0, 3),
        Matrix4x4f(1e-3f, 0, 0, 0, 0, 1e3f, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1),
    };
    for (const Matrix4x4f& m : cases)
    {
        Matrix4x4f inverse, product;
        ASSERT_TRUE(InvertMatrix4x4Full(m, &inverse));
        // The last case has translation (5, 6, 7), and its inverse needs (-5000, -0.006, -7), so 5
        // has to cancel against 1e-3 * -5000 here.
        MultiplyMatrices4x4(m, inverse, &product);
        EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::Identity, 1e-5f));
    }
}

TEST(MatrixInverse, FullInverseWorksInPlace)
{
    Matrix4x4f m(1, 2, 0, 1, 0, 1, 3, 2, 4, 0, 1, 1, 2, 1, 0, 3);
    // The call below overwrites its own input, so the result can only be multiplied with this
    // copy.
    const Matrix4x4f original = m;
    ASSERT_TRUE(InvertMatrix4x4Full(m, &m));
    Matrix4x4f product;
    MultiplyMatrices4x4(original, m, &product);
    EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::Identity, 1e-5f));
}

TEST(MatrixInverse, FullInverseFailsWithZerosWhenSingular)
{
    // Two equal rows, a zero column, and the zero matrix.
    const Matrix4x4f cases[] = {
        Matrix4x4f(1, 1, 3, 0, 2, 2, 1, 0, 5, 5, 7, 0, 1, 1, 2, 1),
        Matrix4x4f(1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 1, 2, 2, 1),
        Matrix4x4f(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    };
    for (const Matrix4x4f& m : cases)
    {
        Matrix4x4f inverse(7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7);
        EXPECT_FALSE(InvertMatrix4x4Full(m, &inverse));
        EXPECT_TRUE(IsAllZero(inverse));
    }
}

TEST(MatrixInverse, FullInverseSucceedsWithHugeValuesWhenNearlySingular)
{
    // Only an exactly zero pivot counts as singular.
    Matrix4x4f m;
    // The determinant is 1e-30, yet the reciprocal 1e30 still fits in a float, whose largest value
    // is about 3.4e38.
    m.SetScale(Vector3f(1e-30f, 1, 1));
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4Full(m, &inverse));
    EXPECT_FLOAT_EQ(inverse[0], 1e30f);
}

TEST(MatrixInverse, AffineInverseUndoesTransform)
{
    Matrix4x4f m, inverse, product;
    m.SetTRS(Vector3f(4, -1, 2), Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.9f)), Vector3f(2, 0.5f, 3));
    ASSERT_TRUE(InvertAffineMatrix(m, &inverse));
    MultiplyMatrices4x4(inverse, m, &product);
    EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::Identity, 1e-5f));
    EXPECT_EQ(inverse.Get(3, 3), 1.0f);
    EXPECT_EQ(inverse.Get(3, 0), 0.0f);
}

TEST(MatrixInverse, AffineInverseFailsWithZerosWhenDeterminantIsTiny)
{
    struct Case
    {
        Vector3f scale;
        bool invertible;
    };
    // det^2 < 1e-25, i.e. |det| below about 3.2e-13, counts as singular.
    const Case cases[] = {{Vector3f(1, 0, 1), false}, {Vector3f(1e-7f, 1e-7f, 1), false}, {Vector3f(1e-6f, 1e-6f, 1), true}};
    // The determinants are 0, 1e-14 and 1e-12. Squared, 1e-28 is under the limit of 1e-25 and
    // 1e-24 is over it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        Matrix4x4f m, inverse(7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7);
        m.SetScale(c.scale);
        // The translation does not enter the determinant, but a failed inversion has to clear this
        // column too.
        m.SetColumn(3, Vector4f(1, 2, 3, 1));
        EXPECT_EQ(InvertAffineMatrix(m, &inverse), c.invertible);
        if (!c.invertible)
        {
            EXPECT_TRUE(IsAllZero(inverse));
        }
    }
}

TEST(MatrixInverse, Matrix3x3InvertBecomesZerosWhenSingular)
{
    Matrix3x3f m(1, 2, 3, 2, 4, 6, 0, 1, 1);  // first two columns parallel
    EXPECT_FALSE(m.Invert());
    EXPECT_TRUE(Matrix3x3Near(m, Matrix3x3f(0, 0, 0, 0, 0, 0, 0, 0, 0), 0.0f));

    // The 1 off the diagonal makes the inverse asymmetric: its entry (0, 1) is -0.5 and (1, 0) is
    // 0, so a missing transpose would show below.
    Matrix3x3f invertible(2, 0, 0, 1, 1, 0, 0, 0, 4);
    const Matrix3x3f original = invertible;
    ASSERT_TRUE(invertible.Invert());
    Matrix3x3f product = original;
    product *= invertible;
    EXPECT_TRUE(Matrix3x3Near(product, Matrix3x3f(), 1e-6f));

    Matrix3x3f transposed = original;
    ASSERT_TRUE(transposed.InvertTranspose());
    EXPECT_FLOAT_EQ(transposed.Get(1, 0), invertible.Get(0, 1));
    EXPECT_FLOAT_EQ(transposed.Get(0, 1), invertible.Get(1, 0));
}
} // namespace MatrixInverseTests
