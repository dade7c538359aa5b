/*
 * Solves cubics whose roots are known and checks both the returned count and the values written to
 * a three-element array. Coefficients go in from the highest power down. The cases run from three
 * real roots to none, including a leading coefficient that is zero or almost zero.
 */
#include "Runtime/Math/CubicRoots.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace CubicRootsTests
{
TEST(CubicRoots, FindsThreeRootsLargestFirst)
{
    float roots[3];
    ASSERT_EQ(CubicRoots(1, -6, 11, -6, roots), 3);
    EXPECT_NEAR(roots[0], 3.0f, 1e-5f);
    // Only the first root has a fixed place, so the other two are sorted before they are compared.
    std::sort(roots + 1, roots + 3);
    EXPECT_NEAR(roots[1], 1.0f, 1e-5f);
    EXPECT_NEAR(roots[2], 2.0f, 1e-5f);
}

TEST(CubicRoots, FindsSingleRealRootWhenDiscriminantIsPositive)
{
    float roots[3];
    ASSERT_EQ(CubicRoots(1, 0, 0, -8, roots), 1);  // t^3 = 8
    EXPECT_NEAR(roots[0], 2.0f, 1e-6f);
    ASSERT_EQ(CubicRoots(2, 0, 2, 4, roots), 1);  // 2t^3 + 2t + 4 = 2(t + 1)(t^2 - t + 2)
    EXPECT_NEAR(roots[0], -1.0f, 1e-6f);
}

TEST(CubicRoots, TripleRootIsFiniteWhenDepressedCubicVanishes)
{
    float roots[3];
    // Rounding may split or merge the triple root, so a count of one or more passes as long as the
    // reported roots lie near 1.
    const int count = CubicRoots(1, -3, 3, -1, roots);  // (t - 1)^3
    ASSERT_GE(count, 1);
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(roots[i], 1.0f, 1e-3f) << "root " << i;
}

TEST(CubicRoots, SolvesQuadraticAndLinearWhenLeadingCoefficientIsTiny)
{
    float roots[3];
    // Kept as a cubic, this would have a third root near -100000. A count of 2 shows that the tiny
    // cubic term is dropped.
    ASSERT_EQ(CubicRoots(0.00001, 1, -3, 2, roots), 2);  // t^2 - 3t + 2
    EXPECT_NEAR(std::max(roots[0], roots[1]), 2.0f, 1e-6f);
    EXPECT_NEAR(std::min(roots[0], roots[1]), 1.0f, 1e-6f);

    ASSERT_EQ(CubicRoots(0, 0, 2, -1, roots), 1);
    EXPECT_EQ(roots[0], 0.5f);
    EXPECT_EQ(CubicRoots(0, 0, 0, 1, roots), 0);
    EXPECT_EQ(CubicRoots(0, 1, 0, 1, roots), 0);  // t^2 + 1
}
} // namespace CubicRootsTests
