#include "Runtime/Math/AnimationCurveSegment.h"

#include <gtest/gtest.h>

namespace AnimationCurveSegmentTests
{
float BezierTime(float s, float w0, float w1)
{
    const float is = 1.0f - s;
    return 3.0f * s * is * is * w0 + 3.0f * s * s * is * (1.0f - w1) + s * s * s;
}

TEST(AnimationCurveSegment, SolverFindsParameterOfTimeWhenEveryBranch)
{
    // Weight pairs that take the cubic (one and three real roots), quadratic (w0 + w1 = 2/3) and
    // linear (both 1/3) branches.
    const float weights[][2] = {{0.1f, 0.1f}, {0.9f, 0.9f}, {0.5f, 0.2f}, {0.05f, 0.95f},
                                {0.5f, 1.0f / 6.0f}, {1.0f / 3.0f, 1.0f / 3.0f}, {1.0f, 1.0f}};
    for (const auto& w : weights)
        for (float u : {0.0f, 0.05f, 0.3f, 0.5f, 0.77f, 1.0f})
        {
            SCOPED_TRACE(testing::Message() << "w0 " << w[0] << " w1 " << w[1] << " u " << u);
            const float s = SolveWeightedSegmentTime(u, w[0], w[1]);
            EXPECT_GE(s, 0.0f);
            EXPECT_LE(s, 1.0f);
            EXPECT_NEAR(BezierTime(s, w[0], w[1]), u, 2e-5f);
        }
}

TEST(AnimationCurveSegment, SolverFallsBackToNearestEndWhenNoRootInRange)
{
    EXPECT_EQ(SolveWeightedSegmentTime(-0.5f, 0.5f, 0.2f), 0.0f);
    EXPECT_EQ(SolveWeightedSegmentTime(1.5f, 0.5f, 0.2f), 1.0f);
}

TEST(AnimationCurveSegment, ZeroLengthSegmentGivesLeftValue)
{
    Keyframe a(1, 3), b(1, 8);
    EXPECT_EQ(EvaluateSegment(a, b, 1.0f), 3.0f);
    a.weightedMode = kWeightedModeOut;
    EXPECT_EQ(EvaluateSegment(a, b, 1.0f), 3.0f);
}
} // namespace AnimationCurveSegmentTests
