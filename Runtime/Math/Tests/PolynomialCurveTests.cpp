/*
 * Checks the compact curve form, which has two cubic segments split at timeValue and takes up to
 * three keys. BuildFromCurve refuses a curve that is not supported; after a successful build,
 * Integrate or DoubleIntegrate has to run before evaluating in the matching mode or asking for a
 * range. Expected values come from integrals that can be solved by hand, and for constants the
 * eight-segment form has to give the same range.
 */
#include "Runtime/Math/PolynomialCurve.h"

#include "Runtime/Math/PolynomialCurve8.h"

#include <gtest/gtest.h>

namespace PolynomialCurveTests
{
// The namespace keeps this apart from the function with the same signature in the eight-segment
// tests; without it the two definitions would clash.
Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

AnimationCurve Constant(float value)
{
    AnimationCurve curve;
    curve.AddKey(Key(0, value));
    curve.AddKey(Key(1, value));
    return curve;
}

TEST(PolynomialCurve, SupportNeedsFewKeysSpanningZeroToOne)
{
    struct Case
    {
        float first, last;
        bool supported;
    };
    // End keys may miss 0 and 1 by 0.00005, but a miss of 0.001 is too much.
    const Case cases[] = {{0.0f, 1.0f, true}, {0.00005f, 0.99995f, true}, {0.001f, 1.0f, false}, {0.0f, 1.2f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        AnimationCurve curve;
        curve.AddKey(Key(c.first, 0));
        curve.AddKey(Key(c.last, 1));
        EXPECT_EQ(IsPolynomialCurveSupported(curve), c.supported);
    }

    // These keys span 0 to 1, so their count alone rules them out.
    AnimationCurve four;
    for (int i = 0; i < 4; ++i)
        four.AddKey(Key(i / 3.0f, 0));
    EXPECT_FALSE(IsPolynomialCurveSupported(four));
    AnimationCurve weighted = Constant(1);
    weighted.m_Curve[0].weightedMode = kWeightedModeOut;
    EXPECT_FALSE(IsPolynomialCurveSupported(weighted));
    // A single key is accepted although it lies at 0.5, so the span from 0 to 1 is not asked of
    // it.
    AnimationCurve single;
    single.AddKey(Key(0.5f, 1));
    EXPECT_TRUE(IsPolynomialCurveSupported(single));
}

TEST(PolynomialCurve, TwoKeysRepeatSegmentZeroWithTimeValueOne)
{
    AnimationCurve curve;
    curve.AddKey(Key(0, 0, 1, 1));
    curve.AddKey(Key(1, 1, 1, 1));
    PolynomialCurve poly;
    ASSERT_TRUE(poly.BuildFromCurve(curve, 2.0f));
    // With the split at 1 and both segments alike, it makes no difference which one is picked at t
    // = 1.
    EXPECT_EQ(poly.timeValue, 1.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(poly.segments[1].coeff[i], poly.segments[0].coeff[i]);
    // The linear curve t scaled by 2: c1 = 2, others 0.
    EXPECT_NEAR(poly.segments[0].coeff[2], 2.0f, 1e-6f);
    EXPECT_NEAR(poly.segments[0].coeff[0], 0.0f, 1e-6f);
}

TEST(PolynomialCurve, BuildFailsAndKeepsObjectWhenUnsupported)
{
    AnimationCurve curve;
    curve.AddKey(Key(0.5f, 0));
    curve.AddKey(Key(2, 1));
    PolynomialCurve poly;
    // A mark that has to survive the failed build.
    poly.timeValue = 0.25f;
    EXPECT_FALSE(poly.BuildFromCurve(curve, 1.0f));
    EXPECT_EQ(poly.timeValue, 0.25f);
}

TEST(PolynomialCurve, IntegralOfConstantRangesFromZeroToValue)
{
    // The integral is v * t, so the range is 0 to 3 for the first value and -2 to 0 for the
    // second; 0 belongs to both because the integral starts there.
    for (float v : {3.0f, -2.0f})
    {
        SCOPED_TRACE(v);
        PolynomialCurve poly;
        ASSERT_TRUE(poly.BuildFromCurve(Constant(v), 1.0f));
        poly.Integrate();
        const auto range = poly.FindMinMaxIntegrated();
        EXPECT_NEAR(range.first, std::min(v, 0.0f), 1e-6f);
        EXPECT_NEAR(range.second, std::max(v, 0.0f), 1e-6f);

        PolynomialCurve8 poly8;
        poly8.BuildFromCurve(Constant(v), 1.0f);
        poly8.Integrate();
        const auto range8 = poly8.FindMinMaxIntegrated();
        EXPECT_NEAR(range8.first, std::min(v, 0.0f), 1e-6f);
        EXPECT_NEAR(range8.second, std::max(v, 0.0f), 1e-6f);
    }
}

TEST(PolynomialCurve, IntegralRangeFindsInteriorExtremum)
{
    // Three keys: 1 at 0, -1 at 0.5, 1 at 1 with linear slopes. The integral rises, falls below
    // its start and returns to it; its extremes lie where the curve crosses zero (t = 0.25, 0.75),
    // inside the segments, not at their ends.
    AnimationCurve curve;
    curve.AddKey(Key(0, 1, -4, -4));
    curve.AddKey(Key(0.5f, -1, -4, 4));
    curve.AddKey(Key(1, 1, 4, 4));
    PolynomialCurve poly;
    ASSERT_TRUE(poly.BuildFromCurve(curve, 1.0f));
    EXPECT_EQ(poly.timeValue, 0.5f);
    poly.Integrate();
    const auto range = poly.FindMinMaxIntegrated();
    // The integral t - 2t^2 is 0.125 at 0.25 and 0 at 0.5; then -u + 2u^2 is -0.125 at u = 0.25.
    EXPECT_NEAR(range.second, 0.125f, 1e-5f);
    EXPECT_NEAR(range.first, -0.125f, 1e-5f);
    // The samples are the two extremes and the two points where the integral is back at 0.
    const Vector4f values = EvaluatePolynomialCurve(poly, Vector4f(0.25f, 0.5f, 0.75f, 1.0f), PolynomialIntegration::Single);
    EXPECT_NEAR(values.x, 0.125f, 1e-6f);
    EXPECT_NEAR(values.y, 0.0f, 1e-6f);
    EXPECT_NEAR(values.z, -0.125f, 1e-6f);
    EXPECT_NEAR(values.w, 0.0f, 1e-6f);
}

TEST(PolynomialCurve, DoubleIntegralOfLinearCurveMatchesClosedForm)
{
    // f(t) = t: single integral t^2/2, double integral t^3/6; with three keys the velocity at the
    // middle key carries into segment 1.
    AnimationCurve curve;
    curve.AddKey(Key(0, 0, 1, 1));
    curve.AddKey(Key(0.5f, 0.5f, 1, 1));
    curve.AddKey(Key(1, 1, 1, 1));
    PolynomialCurve poly;
    ASSERT_TRUE(poly.BuildFromCurve(curve, 1.0f));
    poly.DoubleIntegrate();
    // The velocity at 0.5 is 0.5^2 / 2 = 0.125. At t = 0.8, u = 0.3 into segment 1, the result is
    // 0.02083 + 0.125 * u + u^2 / 4 + u^3 / 6 = 0.08533, which equals 0.8^3 / 6.
    EXPECT_NEAR(poly.velocityValue, 0.125f, 1e-6f);
    const Vector4f t(0.2f, 0.5f, 0.8f, 1.0f);
    const Vector4f values = EvaluatePolynomialCurve(poly, t, PolynomialIntegration::Double);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(values[i], t[i] * t[i] * t[i] / 6.0f, 1e-6f) << "t " << t[i];
    const auto range = poly.FindMinMaxDoubleIntegrated();
    EXPECT_EQ(range.first, 0.0f);
    EXPECT_NEAR(range.second, 1.0f / 6.0f, 1e-6f);
}

TEST(PolynomialCurve, MergeMinMaxExtendsRange)
{
    // -2 replaces the lower bound 0 and 3 the upper bound 1; the values 0.5 and 1 change nothing.
    const auto range = MergeMinMax({0.0f, 1.0f}, Vector4f(-2.0f, 0.5f, 3.0f, 1.0f));
    EXPECT_EQ(range.first, -2.0f);
    EXPECT_EQ(range.second, 3.0f);
}
} // namespace PolynomialCurveTests
