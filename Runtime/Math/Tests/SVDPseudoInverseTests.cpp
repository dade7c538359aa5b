#include "Runtime/Math/SVDPseudoInverse.h"

#include "Runtime/Math/Matrix3x3f.h"

#include <cmath>
#include <gtest/gtest.h>

namespace SVDPseudoInverseTests
{
float3x3 FromColumns(const Vector4f& c0, const Vector4f& c1, const Vector4f& c2)
{
    float3x3 m;
    m.c0 = c0;
    m.c1 = c1;
    m.c2 = c2;
    return m;
}

void ExpectNear(const float3x3& actual, const float3x3& expected, float tolerance)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual.Get(r, c), expected.Get(r, c), tolerance) << "row " << r << " column " << c;
}

TEST(SVDPseudoInverse, EqualsInverseWhenMatrixIsInvertible)
{
    const float3x3 cases[] = {
        FromColumns(Vector4f(2, 0, 0, 0), Vector4f(0, 3, 0, 0), Vector4f(0, 0, 4, 0)),
        FromColumns(Vector4f(1, 2, 0, 0), Vector4f(0, 1, 3, 0), Vector4f(4, 0, 1, 0)),
        FromColumns(Vector4f(0, 1, 0, 0), Vector4f(-1, 0, 0, 0), Vector4f(0, 0, 1, 0)),  // rotation
        FromColumns(Vector4f(-1, 0, 0, 0), Vector4f(0, 1, 0, 0), Vector4f(0, 0, 1, 0)),  // mirror
    };
    for (const float3x3& a : cases)
    {
        Matrix3x3f inverse(a.Get(0, 0), a.Get(1, 0), a.Get(2, 0), a.Get(0, 1), a.Get(1, 1), a.Get(2, 1), a.Get(0, 2),
                           a.Get(1, 2), a.Get(2, 2));
        ASSERT_TRUE(inverse.Invert());
        const float3x3 expected = FromColumns(Vector4f(inverse[0], inverse[1], inverse[2], 0),
                                              Vector4f(inverse[3], inverse[4], inverse[5], 0),
                                              Vector4f(inverse[6], inverse[7], inverse[8], 0));
        ExpectNear(SVDPseudoInverse(a), expected, 2e-5f);
    }
}

TEST(SVDPseudoInverse, DropsZeroSingularValueWhenMatrixIsSingular)
{
    const float3x3 a = FromColumns(Vector4f(2, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 1, 0));
    const float3x3 expected = FromColumns(Vector4f(0.5f, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 1, 0));
    ExpectNear(SVDPseudoInverse(a), expected, 1e-6f);
}

TEST(SVDPseudoInverse, StaysFiniteAndSatisfiesPenroseWhenRankIsOne)
{
    // A = u v^T has pseudo-inverse v u^T / (|u|^2 |v|^2); A A+ A = A.
    const float u[3] = {1, 2, 2}, v[3] = {0, 3, 4};
    float3x3 a;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a.Get(r, c) = u[r] * v[c];
    const float3x3 pinv = SVDPseudoInverse(a);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            ASSERT_TRUE(std::isfinite(pinv.Get(r, c)));
            EXPECT_NEAR(pinv.Get(r, c), v[r] * u[c] / (9.0f * 25.0f), 1e-5f);
        }
}
} // namespace SVDPseudoInverseTests
