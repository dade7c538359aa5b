/*
 * Builds 4x4 matrices with the setters and checks them by single elements, by moving points, or
 * against a second matrix made another way. Storage is column by column and vectors are columns,
 * so in a product the right factor acts first. Exact comparisons are used where values are only
 * stored or are small whole numbers, and tolerances where rotations or divisions round.
 */
#include "Runtime/Math/Matrix4x4f.h"

#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Math/QuaternionRotation.h"
#include "Runtime/Math/Tests/MathTestHelpers.h"

#include <gtest/gtest.h>

namespace Matrix4x4fTests
{
// The axis must have unit length, or the result is not a unit quaternion; callers normalize other
// axes first.
Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

TEST(Matrix4x4f, StorageIsColumnMajorWithTranslationInColumnThree)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    EXPECT_EQ(m.Get(0, 3), 1.0f);
    // A point picks up the translation, (1, 1, 1) + (1, 2, 3) = (2, 3, 4), while a direction
    // vector ignores it.
    EXPECT_TRUE(VectorNear(m.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(2, 3, 4), 0.0f));
    EXPECT_TRUE(VectorNear(m.MultiplyVector3(Vector3f(1, 1, 1)), Vector3f(1, 1, 1), 0.0f));
}

TEST(Matrix4x4f, TRSAppliesScaleThenRotationThenTranslation)
{
    const Quaternionf q = AxisAngle(Vector3f::AxisZ, kHalfPI);
    Matrix4x4f m;
    m.SetTRS(Vector3f(10, 0, 0), q, Vector3f(2, 3, 4));
    // (1, 0, 0) scaled to (2, 0, 0), turned to (0, 2, 0), moved to (10, 2, 0).
    EXPECT_TRUE(VectorNear(m.MultiplyPoint3(Vector3f(1, 0, 0)), Vector3f(10, 2, 0), 1e-6f));
    // (0, 1, 0) is scaled to (0, 3, 0), turned to (-3, 0, 0) and moved to (7, 0, 0).
    EXPECT_TRUE(VectorNear(m.MultiplyPoint3(Vector3f(0, 1, 0)), Vector3f(7, 0, 0), 1e-6f));
    EXPECT_TRUE(VectorNear(m.GetLossyScale(), Vector3f(2, 3, 4), 1e-6f));
}

TEST(Matrix4x4f, TRInverseUndoesTR)
{
    const Quaternionf q = AxisAngle(Normalize(Vector3f(1, 2, -1)), 0.8f);
    const Vector3f pos(3, -2, 5);
    Matrix4x4f tr, inverse, product;
    tr.SetTR(pos, q);
    inverse.SetTRInverse(pos, q);
    // The inverse is the left factor, so it acts after tr and must undo both the turn and the
    // move.
    MultiplyMatrices4x4(inverse, tr, &product);
    EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::Identity, 1e-6f));
}

TEST(Matrix4x4f, BasisSettersPlaceVectorsInColumnsOrRows)
{
    const Vector3f x(1, 2, 3), y(4, 5, 6), z(7, 8, 9);
    Matrix4x4f m;
    m.SetBasis(x, y, z);
    EXPECT_EQ(m.GetAxis(1), y);
    EXPECT_EQ(m.GetColumn(3), Vector4f(0, 0, 0, 1));
    m.SetBasisTransposed(x, y, z);
    // Transposed, the vectors form rows: row 1 starts with y.x = 4, and row 0 ends its basis part
    // with x.z = 3.
    EXPECT_EQ(m.Get(1, 0), 4.0f);
    EXPECT_EQ(m.Get(0, 2), 3.0f);
    EXPECT_EQ(m.Get(3, 3), 1.0f);
    // These vectors are not orthonormal despite the setter's name. The checks show that the axis
    // is stored as given, without being normalized.
    m.SetPositionAndOrthoNormalBasis(Vector3f(9, 9, 9), x, y, z);
    EXPECT_EQ(m.GetPosition(), Vector3f(9, 9, 9));
    EXPECT_EQ(m.GetAxis(2), z);
}

TEST(Matrix4x4f, PerspectiveHasKnownElements)
{
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    // The angle is the full vertical field of view in degrees: 1 / tan(30 degrees) = 1.7320508.
    EXPECT_FLOAT_EQ(m[5], 1.7320508f);
    EXPECT_FLOAT_EQ(m[0], 1.7320508f);
    EXPECT_EQ(m[11], -1.0f);
    EXPECT_FLOAT_EQ(m[10], (0.3f + 1000.0f) / (0.3f - 1000.0f));
    EXPECT_FLOAT_EQ(m[14], 2.0f * 0.3f * 1000.0f / (0.3f - 1000.0f));
    EXPECT_EQ(m[15], 0.0f);

    m.SetPerspective(90.0f, 2.0f, 1.0f, 10.0f);
    // Only the horizontal element is divided by the aspect: 1 / tan(45 degrees) = 1, and 1 / 2 =
    // 0.5.
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    EXPECT_FLOAT_EQ(m[5], 1.0f);
}

TEST(Matrix4x4f, OrthoMapsBoxToUnitCube)
{
    Matrix4x4f m;
    m.SetOrtho(-2, 6, -1, 3, 0.5f, 10.5f);
    // The view looks down negative z, so the near distance 0.5 is the plane z = -0.5 and maps to
    // -1.
    EXPECT_TRUE(VectorNear(m.MultiplyPoint3(Vector3f(-2, -1, -0.5f)), Vector3f(-1, -1, -1), 1e-6f));
    EXPECT_TRUE(VectorNear(m.MultiplyPoint3(Vector3f(6, 3, -10.5f)), Vector3f(1, 1, 1), 1e-6f));
}

TEST(Matrix4x4f, AdjustDepthRangeUsesFormulaOfProjectionKind)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-1, 1, -1, 1, 0.1f, 100);
    Matrix4x4f adjusted = ortho;
    adjusted.AdjustDepthRange(1.0f, 11.0f);
    for (int i = 0; i < 16; ++i)
    {
        if (i != 10 && i != 14)
        {
            EXPECT_EQ(adjusted[i], ortho[i]) << "element " << i;
        }
    }
    // With near 1 and far 11, the depth scale is -2 / (11 - 1) = -0.2 and the offset is -(11 + 1)
    // / (11 - 1) = -1.2.
    EXPECT_FLOAT_EQ(adjusted[10], -0.2f);
    EXPECT_FLOAT_EQ(adjusted[14], -1.2f);

    Matrix4x4f perspective, reference;
    perspective.SetPerspective(50, 1.5f, 0.1f, 100);
    perspective.AdjustDepthRange(1.0f, 11.0f);
    // Field of view and aspect are unchanged, so adjusting the depth must equal building the
    // projection with the new planes.
    reference.SetPerspective(50, 1.5f, 1.0f, 11.0f);
    EXPECT_TRUE(CompareApproximately(perspective, reference, 1e-6f));
}

TEST(Matrix4x4f, TranslateAndScaleActOnTheRight)
{
    Matrix4x4f m, expected, t;
    m.SetTR(Vector3f(1, 0, 0), AxisAngle(Vector3f::AxisZ, kHalfPI));
    expected = m;
    t.SetTranslate(Vector3f(0, 2, 0));
    // The move happens in the matrix's own turned space: (0, 2, 0) becomes (-2, 0, 0), and added
    // to (1, 0, 0) it gives (-1, 0, 0).
    expected *= t;
    m.Translate(Vector3f(0, 2, 0));
    EXPECT_TRUE(CompareApproximately(m, expected, 1e-6f));
    EXPECT_TRUE(VectorNear(m.GetPosition(), Vector3f(-1, 0, 0), 1e-6f));
}

TEST(Matrix4x4f, TransposeSwapsRowsAndColumns)
{
    // The arguments follow storage order, column by column, so 2 starts in row 1 of column 0 and
    // ends at row 0, column 1.
    Matrix4x4f m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    m.Transpose();
    EXPECT_EQ(m.Get(0, 1), 2.0f);
    EXPECT_EQ(m.Get(3, 0), 13.0f);
    EXPECT_EQ(m.Get(2, 2), 11.0f);
}

TEST(Matrix4x4f, DeterminantMatchesKnownValues)
{
    // For a triangular matrix the determinant is the product of the diagonal: 2 * 3 * 6 * 1 = 36.
    const Matrix4x4f m(2, 0, 0, 0, 1, 3, 0, 0, 4, 5, 6, 0, 7, 8, 9, 1);  // triangular
    EXPECT_FLOAT_EQ(m.GetDeterminant(), 36.0f);
    const Matrix4x4f general(1, 2, 0, 1, 0, 1, 3, 2, 4, 0, 1, 1, 2, 1, 0, 3);
    EXPECT_FLOAT_EQ(general.GetDeterminant(), 58.0f);
    Matrix4x4f singular = general;
    // Two equal columns make the determinant zero.
    singular.SetColumn(2, singular.GetColumn(0));
    EXPECT_EQ(singular.GetDeterminant(), 0.0f);
}

TEST(Matrix4x4f, LossyScaleReportsMirrorOnX)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(2, -3, 4));
    // Axis lengths alone cannot tell which axis is mirrored, so the minus sign is reported on x
    // although y was negated. GetAxisXLength stays a plain, positive length.
    EXPECT_TRUE(VectorNear(m.GetLossyScale(), Vector3f(-2, 3, 4), 0.0f));
    EXPECT_EQ(m.GetAxisXLength(), 2.0f);
}
} // namespace Matrix4x4fTests
