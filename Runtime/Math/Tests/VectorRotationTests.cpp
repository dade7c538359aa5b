#include "Runtime/Math/VectorRotation.h"

#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Tests/MathTestHelpers.h"

#include <gtest/gtest.h>

namespace VectorRotationTests
{
TEST(VectorRotation, SlerpVectorRotatesAndBlendsLength)
{
    const Vector3f v = SlerpVector(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 0.5f);
    EXPECT_NEAR(Magnitude(v), 1.5f, 1e-6f);
    EXPECT_TRUE(VectorNear(Normalize(v), Vector3f(std::sqrt(0.5f), std::sqrt(0.5f), 0), 1e-6f));

    EXPECT_TRUE(VectorNear(SlerpVector(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 0.0f), Vector3f(1, 0, 0), 1e-6f));
    EXPECT_TRUE(VectorNear(SlerpVector(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 1.0f), Vector3f(0, 2, 0), 1e-6f));
}

TEST(VectorRotation, SlerpVectorBlendsLinearlyWhenDegenerate)
{
    // Too short, or (nearly) the same direction: plain linear blend.
    EXPECT_EQ(SlerpVector(Vector3f(0, 0, 0), Vector3f(0, 4, 0), 0.25f), Vector3f(0, 1, 0));
    EXPECT_TRUE(VectorNear(SlerpVector(Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5f), Vector3f(2, 0, 0), 1e-6f));
}

TEST(VectorRotation, SlerpVectorTurnsAboutPerpendicularWhenOpposite)
{
    // The axis is OrthoNormalVector((0, 0, 1)) = (0, -1, 0); half of the half turn about it takes
    // +Z to -X.
    const Vector3f v = SlerpVector(Vector3f(0, 0, 1), Vector3f(0, 0, -1), 0.5f);
    EXPECT_TRUE(VectorNear(v, Vector3f(-1, 0, 0), 1e-6f));
}

TEST(VectorRotation, OrthoNormalVectorIsPerpendicularUnit)
{
    EXPECT_TRUE(VectorNear(OrthoNormalVector(Vector3f(0, 0, 1)), Vector3f(0, -1, 0), 0.0f));
    EXPECT_TRUE(VectorNear(OrthoNormalVector(Vector3f(1, 0, 0)), Vector3f(0, 1, 0), 0.0f));
    const Vector3f n = Normalize(Vector3f(0.3f, -0.4f, 0.9f));
    const Vector3f p = OrthoNormalVector(n);
    EXPECT_NEAR(Dot(p, n), 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(p), 1.0f, 1e-6f);
}

TEST(VectorRotation, OrthoNormalizeBuildsOrthonormalPair)
{
    Vector3f u(3, 0, 0), v(1, 1, 0);
    OrthoNormalize(&u, &v);
    EXPECT_TRUE(VectorNear(u, Vector3f(1, 0, 0), 0.0f));
    EXPECT_TRUE(VectorNear(v, Vector3f(0, 1, 0), 1e-7f));
}

TEST(VectorRotation, OrthoNormalizeFallsBackWhenVectorsAreDegenerate)
{
    Vector3f u(0, 0, 0), v(0, 2, 0);
    OrthoNormalize(&u, &v);
    EXPECT_EQ(u, Vector3f(1, 0, 0));
    EXPECT_TRUE(VectorNear(v, Vector3f(0, 1, 0), 1e-7f));

    Vector3f a(0, 0, 2), b(0, 0, 5);  // parallel: v falls back to OrthoNormalVector(u)
    OrthoNormalize(&a, &b);
    EXPECT_EQ(a, Vector3f(0, 0, 1));
    EXPECT_TRUE(VectorNear(b, Vector3f(0, -1, 0), 0.0f));
}

TEST(VectorRotation, NormalizeRobustGivesUnitVectorAndInverseLength)
{
    struct Case
    {
        Vector3f v;
        Vector3f expected;
        float invLength;
    };
    const Case cases[] = {
        {Vector3f(3, 4, 0), Vector3f(0.6f, 0.8f, 0), 0.2f},
        {Vector3f(0, 0, -2), Vector3f(0, 0, -1), 0.5f},
        {Vector3f(1e-20f, 0, 0), Vector3f(1, 0, 0), 1e20f},          // squares would underflow
        {Vector3f(3e20f, -4e20f, 0), Vector3f(0.6f, -0.8f, 0), 2e-21f},  // squares would overflow
        {Vector3f(2, 2, 2), Vector3f(0.57735026f, 0.57735026f, 0.57735026f), 0.28867513f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "v " << c.v);
        float invLength = -1.0f;
        EXPECT_TRUE(VectorNear(NormalizeRobust(c.v, 0.0f, &invLength), c.expected, 1e-6f));
        EXPECT_NEAR(invLength / c.invLength, 1.0f, 1e-6f);
    }
}

TEST(VectorRotation, NormalizeRobustTreatsComponentsBelowEpsilonAsZero)
{
    float invLength = -1.0f;
    EXPECT_EQ(NormalizeRobust(Vector3f(0, 0, 0), 0.0f, &invLength), Vector3f(0, 1, 0));
    EXPECT_EQ(invLength, 0.0f);

    EXPECT_EQ(NormalizeRobust(Vector3f(0.001f, -0.001f, 0), 0.01f, &invLength), Vector3f(0, 1, 0));
    EXPECT_EQ(invLength, 0.0f);

    EXPECT_TRUE(VectorNear(NormalizeRobust(Vector3f(0.001f, 5, 0), 0.01f, &invLength), Vector3f(0, 1, 0), 0.0f));
    EXPECT_FLOAT_EQ(invLength, 0.2f);
}
} // namespace VectorRotationTests
