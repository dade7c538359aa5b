/*
 * Checks conversions between quaternions, matrices, axis-angle pairs and look directions, as well
 * as slerp and the rotation from one vector onto another. Many expected rotations come from the
 * local AxisAngle helper, others from axes whose images are known. SameRotation serves where a
 * quaternion may come back negated, since q and -q turn vectors alike. Inputs that define no
 * rotation, such as a zero view, have set results, which are pinned here too.
 */
#include "Runtime/Math/QuaternionRotation.h"

#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Tests/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace QuaternionRotationTests
{
// axis needs unit length for the result to be a unit quaternion. angle is in radians and is
// halved: a turn of pi about Z gives (0, 0, 1, 0) up to rounding.
Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

TEST(QuaternionRotation, MatrixRoundTripGivesSameRotationWhenEveryTraceBranch)
{
    // Half turns about each axis drive Matrix3x3ToQuaternion through each diagonal pivot; small
    // rotations take the positive-trace branch.
    const Quaternionf cases[] = {
        Quaternionf::Identity(),
        AxisAngle(Vector3f::AxisX, kPI),
        AxisAngle(Vector3f::AxisY, kPI),
        AxisAngle(Vector3f::AxisZ, kPI),
        AxisAngle(Normalize(Vector3f(1, 2, 3)), 2.9f),
        AxisAngle(Normalize(Vector3f(-3, 1, 0.5f)), 0.4f),
        EulerToQuaternion(Vector3f(0.3f, 2.8f, -1.2f), EulerOrder::ZXY),
    };
    for (const Quaternionf& q : cases)
    {
        SCOPED_TRACE(testing::Message() << "q " << q);
        // The matrix does not hold the quaternion's sign, so the way back may return -q.
        const Quaternionf back = Matrix3x3ToQuaternion(QuaternionToMatrix3x3(q));
        EXPECT_TRUE(SameRotation(back, q, 1e-6f));
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
    }
}

TEST(QuaternionRotation, MatrixColumnsAreRotatedAxes)
{
    const Quaternionf q = AxisAngle(Vector3f::AxisZ, kHalfPI);
    const Matrix3x3f m = QuaternionToMatrix3x3(q);
    // A quarter turn about Z takes X to Y and Y to -X and leaves Z in place.
    EXPECT_TRUE(VectorNear(m.GetColumn(0), Vector3f(0, 1, 0), 1e-6f));
    EXPECT_TRUE(VectorNear(m.GetColumn(1), Vector3f(-1, 0, 0), 1e-6f));
    EXPECT_TRUE(VectorNear(m.GetColumn(2), Vector3f(0, 0, 1), 1e-6f));
}

TEST(QuaternionRotation, Matrix4x4ToQuaternionReadsUpperLeft3x3)
{
    const Quaternionf q = AxisAngle(Normalize(Vector3f(1, 1, 0)), 1.0f);
    Matrix4x4f m;
    // With a scale of one the upper left 3x3 part is a pure rotation; the translation must not
    // leak into the result.
    m.SetTRS(Vector3f(5, 6, 7), q, Vector3f::One);
    EXPECT_TRUE(SameRotation(Matrix4x4ToQuaternion(m), q, 1e-6f));
}

TEST(QuaternionRotation, SlerpHitsEndsAndMidpoint)
{
    const Quaternionf a = Quaternionf::Identity();
    const Quaternionf b = AxisAngle(Vector3f::AxisY, 2.0f);  // cos(1) < 0.95: the true slerp branch
    EXPECT_TRUE(QuaternionNear(Slerp(a, b, 0.0f), a, 1e-6f));
    EXPECT_TRUE(QuaternionNear(Slerp(a, b, 1.0f), b, 1e-6f));
    EXPECT_TRUE(QuaternionNear(Slerp(a, b, 0.5f), AxisAngle(Vector3f::AxisY, 1.0f), 1e-6f));
    // A normalized linear blend would also pass at 0.5 by symmetry, but here it would give about
    // 0.467 rad instead of 0.5.
    EXPECT_TRUE(QuaternionNear(Slerp(a, b, 0.25f), AxisAngle(Vector3f::AxisY, 0.5f), 1e-6f));
}

TEST(QuaternionRotation, SlerpTakesShortArcWhenQuaternionsAreInOppositeHemispheres)
{
    const Quaternionf a = AxisAngle(Vector3f::AxisZ, 0.2f);
    // The dot product is -cos(0.8), about -0.70. Once one input is negated, the midpoint of 0.2
    // and 1.8 is 1.0 rad; without that the result would be half a turn off.
    const Quaternionf b = -AxisAngle(Vector3f::AxisZ, 1.8f);  // same rotation as +, other hemisphere
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), AxisAngle(Vector3f::AxisZ, 1.0f), 1e-6f));
}

TEST(QuaternionRotation, SlerpOfQuaternionAndItsNegationIsThatQuaternion)
{
    const Quaternionf q = AxisAngle(Normalize(Vector3f(1, -2, 0.5f)), 1.3f);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(testing::Message() << "t " << t);
        // The inputs have a dot product of -1. Blended without a sign flip they would cancel to
        // zero at t = 0.5, which cannot be normalized.
        EXPECT_TRUE(QuaternionNear(Slerp(q, -q, t), q, 1e-6f));
    }
}

TEST(QuaternionRotation, SlerpReturnsUnitQuaternionWhenNearlyEqual)
{
    // d >= 0.95 blends linearly; the result is still normalized, also for near-opposite input that
    // flips into the same hemisphere.
    const Quaternionf a = AxisAngle(Vector3f::AxisX, 0.1f);
    // The half angles differ by 0.2 and 0.225, so |d| is about 0.98 and 0.97. Without normalizing,
    // the midpoint of the first pair would have length cos(0.1), about 0.995.
    const Quaternionf cases[] = {AxisAngle(Vector3f::AxisX, 0.5f), -AxisAngle(Vector3f::AxisX, 0.55f)};
    for (const Quaternionf& b : cases)
        for (float t : {0.25f, 0.5f, 0.9f})
        {
            SCOPED_TRACE(testing::Message() << "b " << b << " t " << t);
            EXPECT_NEAR(Magnitude(Slerp(a, b, t)), 1.0f, 1e-6f);
        }
}

TEST(QuaternionRotation, LookRotationBuildsBasisWhenViewAndUpAreIndependent)
{
    Quaternionf q;
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(0, 0, 1), Vector3f(0, 1, 0), &q));
    EXPECT_TRUE(SameRotation(q, Quaternionf::Identity(), 1e-7f));

    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), &q));
    EXPECT_TRUE(SameRotation(q, AxisAngle(Vector3f::AxisY, kHalfPI), 1e-6f));

    // A non-unit view and an up not perpendicular to it still give an orthonormal basis.
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(0, 0, 5), Vector3f(0, 1, 1), &q));
    EXPECT_TRUE(SameRotation(q, Quaternionf::Identity(), 1e-6f));
    const Vector3f forward = RotateVectorByQuaternion(q, Vector3f::AxisZ);
    EXPECT_TRUE(VectorNear(forward, Vector3f(0, 0, 1), 1e-6f));
}

TEST(QuaternionRotation, LookRotationFailsAndKeepsOutputWhenViewIsZeroOrParallelToUp)
{
    // Its length is about 0.55, so no unit quaternion can equal it and a written result would
    // show.
    const Quaternionf sentinel(0.1f, 0.2f, 0.3f, 0.4f);
    const Vector3f cases[][2] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0.000009f, 0), Vector3f(0, 1, 0)},  // just under the 0.00001 length
        {Vector3f(0, 3, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, -1, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 1), Vector3f(0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "view " << c[0] << " up " << c[1]);
        Quaternionf q = sentinel;
        EXPECT_FALSE(LookRotationToQuaternion(c[0], c[1], &q));
        EXPECT_EQ(q, sentinel);
    }
}

TEST(QuaternionRotation, LookRotationToMatrixSetsIdentityWhenViewIsZero)
{
    Matrix3x3f m(2, 2, 2, 2, 2, 2, 2, 2, 2);
    // Unlike the quaternion form, which leaves its output alone, this one overwrites the matrix on
    // failure.
    EXPECT_FALSE(LookRotationToMatrix(Vector3f::Zero, Vector3f::AxisY, &m));
    EXPECT_TRUE(Matrix3x3Near(m, Matrix3x3f(), 0.0f));
}

TEST(QuaternionRotation, FromToRotationMapsFromOntoTo)
{
    const Vector3f cases[][2] = {
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(1, 2, 3), Vector3f(-2, 0.5f, 1)},
        {Vector3f(0, 0, 2), Vector3f(0.01f, 0, -1)},  // nearly opposite, still the regular branch
        {Vector3f(3, 0, 0), Vector3f(3, 0.00001f, 0)},  // nearly equal: identity branch
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << c[0] << " to " << c[1]);
        const Quaternionf q = FromToRotation(c[0], c[1]);
        // The inputs are not unit vectors, so only directions are compared. In the last case the
        // identity branch leaves out an angle of about 3.3e-6 rad, which the tolerance has to
        // cover.
        EXPECT_TRUE(VectorNear(RotateVectorByQuaternion(q, Normalize(c[0])), Normalize(c[1]), 2e-5f));
    }
}

TEST(QuaternionRotation, FromToRotationIsHalfTurnWhenVectorsAreOpposite)
{
    // The axis is from x X (from x Y when from lies on X): scripts rely on which half turn it is.
    EXPECT_TRUE(SameRotation(FromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0)), Quaternionf(0, 0, 1, 0), 1e-7f));
    // Y x X is -Z, but a half turn about -Z is the same rotation as one about Z.
    EXPECT_TRUE(SameRotation(FromToRotation(Vector3f(0, 1, 0), Vector3f(0, -1, 0)), Quaternionf(0, 0, 1, 0), 1e-7f));
    EXPECT_TRUE(SameRotation(FromToRotation(Vector3f(0, 0, 1), Vector3f(0, 0, -1)), Quaternionf(0, 1, 0, 0), 1e-7f));
    // A general opposite pair: the half turn about from x X, which maps from onto to.
    const Vector3f from = Normalize(Vector3f(1, 2, -1));
    const Quaternionf q = FromToRotation(from, -from);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);
    EXPECT_TRUE(VectorNear(RotateVectorByQuaternion(q, from), -from, 1e-6f));
    const Vector3f axis = Normalize(Cross(from, Vector3f::AxisX));
    // axis is (0, -1, -2) / sqrt(5); the absolute value accepts either direction along it.
    EXPECT_NEAR(std::fabs(Dot(Vector3f(q.x, q.y, q.z), axis)), 1.0f, 1e-6f);
}

TEST(QuaternionRotation, FromToRotationIsIdentityWhenAVectorIsZero)
{
    EXPECT_EQ(FromToRotation(Vector3f::Zero, Vector3f::AxisX), Quaternionf::Identity());
    // A length of 0.000001 already counts as zero, so no direction is taken from it.
    EXPECT_EQ(FromToRotation(Vector3f::AxisX, Vector3f(0, 0.000001f, 0)), Quaternionf::Identity());
}

TEST(QuaternionRotation, AxisAngleMatrixMatchesQuaternionMatrix)
{
    const Vector3f axis = Normalize(Vector3f(2, -1, 0.5f));
    Matrix3x3f m;
    AxisAngleToMatrix3x3(axis, 1.1f, &m);
    // The axis has three different nonzero components, so a swapped or negated off-diagonal term
    // would show.
    EXPECT_TRUE(Matrix3x3Near(m, QuaternionToMatrix3x3(AxisAngle(axis, 1.1f)), 1e-6f));
}
} // namespace QuaternionRotationTests
