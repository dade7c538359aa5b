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
    // linear (both 1/3) branches. A strong out weight with a weak in weight ({0.65, 0.1}, found by
    // fuzzing) makes the closed form cancel near u = 0: it gave s = 0.006 for u = 0.
    const float weights[][2] = {{0.1f, 0.1f},        {0.9f, 0.9f}, {0.5f, 0.2f},
                                {0.05f, 0.95f},      {0.5f, 1.0f / 6.0f}, {1.0f / 3.0f, 1.0f / 3.0f},
                                {1.0f, 1.0f},        {0.65f, 0.1f}, {0.9f, 0.05f}};
    for (const auto& w : weights)
        for (float u : {0.0f, 1e-6f, 0.05f, 0.3f, 0.5f, 0.77f, 1.0f - 1e-6f, 1.0f})
        {
            SCOPED_TRACE(testing::Message() << "w0 " << w[0] << " w1 " << w[1] << " u " << u);
            const float s = SolveWeightedSegmentTime(u, w[0], w[1]);
            EXPECT_GE(s, 0.0f);
            EXPECT_LE(s, 1.0f);
            EXPECT_NEAR(BezierTime(s, w[0], w[1]), u, 2e-5f);
        }
}

TEST(AnimationCurveSegment, WeightedSegmentGivesKeyValueWhenEvaluatedAtItsKey)
{
    // Found by fuzzing: a bake appended the key itself (value -16) where evaluation at its time gave
    // -15.98, and the value right after the key jumped by as much.
    Keyframe left(-5.25f, -16.0f), right(14.5f, 2.0f);
    left.outSlope = 8.0f;
    left.weightedMode = kWeightedModeBoth;
    left.outWeight = 0.65f;
    right.inSlope = -10.0f;
    right.weightedMode = kWeightedModeIn;
    right.inWeight = 0.1f;
    EXPECT_EQ(EvaluateSegment(left, right, -5.25f), -16.0f);
    EXPECT_NEAR(EvaluateSegment(left, right, -5.25f + 1e-5f), -16.0f, 1e-3f);
    EXPECT_EQ(EvaluateSegment(left, right, 14.5f), 2.0f);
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
