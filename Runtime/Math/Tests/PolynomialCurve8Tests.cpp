/*
 * Checks a curve form of up to eight cubic segments, built from an AnimationCurve and a scale.
 * BuildFromCurve fills the segments and their end times; Integrate or DoubleIntegrate then has to
 * run before evaluating in the matching mode or asking for a range. Coefficients go from the cubic
 * term at index 0 to the constant at index 3. The integral tests use constant and linear pieces
 * with known integrals, so a start value lost between segments shows up.
 */
#include "Runtime/Math/PolynomialCurve8.h"

#include <gtest/gtest.h>

namespace PolynomialCurve8Tests
{
Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// Spreads keys evenly from first to last with values alternating between 0 and 1. count has to be
// at least 2, because the step divides by count - 1.
AnimationCurve EvenKeys(int count, float first, float last)
{
    AnimationCurve curve;
    for (int i = 0; i < count; ++i)
        curve.AddKey(Key(first + (last - first) * i / (count - 1), static_cast<float>(i % 2)));
    return curve;
}

TEST(PolynomialCurve8, SupportCountsSegmentsAndWrapModes)
{
    EXPECT_EQ(GetPolynomialCurve8Support(AnimationCurve()), PolynomialCurve8Support::Supported);
    // Nine keys from 0 to 1 make eight segments, ten make nine.
    EXPECT_EQ(GetPolynomialCurve8Support(EvenKeys(9, 0, 1)), PolynomialCurve8Support::Supported);
    EXPECT_EQ(GetPolynomialCurve8Support(EvenKeys(10, 0, 1)), PolynomialCurve8Support::TooManySegments);
    // A first key off zero adds a constant segment: 8 keys from 0.2 need 8 segments.
    EXPECT_EQ(GetPolynomialCurve8Support(EvenKeys(8, 0.2f, 1)), PolynomialCurve8Support::Supported);
    EXPECT_EQ(GetPolynomialCurve8Support(EvenKeys(9, 0.2f, 1)), PolynomialCurve8Support::TooManySegments);

    AnimationCurve loopBefore = EvenKeys(3, 0.2f, 1);
    loopBefore.SetPreWrapMode(static_cast<int32_t>(WrapMode::Loop));
    EXPECT_EQ(GetPolynomialCurve8Support(loopBefore), PolynomialCurve8Support::FirstKeyNotAtZeroWithWrap);

    AnimationCurve pingPongAfter = EvenKeys(3, 0, 0.8f);
    pingPongAfter.SetPostWrapMode(static_cast<int32_t>(WrapMode::PingPong));
    EXPECT_EQ(GetPolynomialCurve8Support(pingPongAfter), PolynomialCurve8Support::LastKeyNotAtOneWithWrap);
    // The last key is still at 0.8: unlike PingPong, ClampForever does not need a key at 1.
    pingPongAfter.SetPostWrapMode(static_cast<int32_t>(WrapMode::ClampForever));
    EXPECT_EQ(GetPolynomialCurve8Support(pingPongAfter), PolynomialCurve8Support::Supported);
}

TEST(PolynomialCurve8, BuildAddsConstantSegmentsOutsideKeys)
{
    AnimationCurve curve;
    curve.AddKey(Key(0.25f, 2, 4, 4));
    curve.AddKey(Key(0.75f, 4, 4, 4));
    PolynomialCurve8 poly;
    ASSERT_TRUE(poly.BuildFromCurve(curve, 0.5f));
    ASSERT_EQ(poly.segmentCount, 3);
    EXPECT_EQ(poly.times[0], 0.25f);
    EXPECT_EQ(poly.times[1], 0.75f);
    // The last end time lies past 1, so t = 1 still falls inside the final segment.
    EXPECT_EQ(poly.times[2], 1.01f);
    EXPECT_EQ(poly.segments[0].coeff[3], 1.0f);  // first value, scaled
    EXPECT_EQ(poly.segments[2].coeff[3], 2.0f);  // last value, scaled
    EXPECT_NEAR(poly.segments[1].coeff[2], 2.0f, 1e-5f);  // slope 4, scaled
}

TEST(PolynomialCurve8, BuildHandlesNoOrOneKey)
{
    PolynomialCurve8 poly;
    poly.BuildFromCurve(AnimationCurve(), 3.0f);
    // Without keys the curve counts as a constant 1, which the scale turns into 3.
    EXPECT_EQ(poly.segmentCount, 1);
    EXPECT_EQ(poly.segments[0].coeff[3], 3.0f);
    EXPECT_EQ(poly.times[0], 1.01f);

    AnimationCurve single;
    single.AddKey(Key(0.4f, 5));
    poly.BuildFromCurve(single, 2.0f);
    // The value 5 times the scale 2; the key's time of 0.4 plays no part.
    EXPECT_EQ(poly.segments[0].coeff[3], 10.0f);
}

TEST(PolynomialCurve8, BuildStopsAtEightSegmentsWhenCurveNeedsMore)
{
    PolynomialCurve8 poly;
    // Twelve keys need 11 segments plus a constant one at both ends, 13 in all. Building keeps to
    // eight and still closes the last one at 1.01.
    poly.BuildFromCurve(EvenKeys(12, 0.1f, 0.9f), 1.0f);
    EXPECT_EQ(poly.segmentCount, PolynomialCurve8::kMaxSegments);
    EXPECT_EQ(poly.times[7], 1.01f);
}

TEST(PolynomialCurve8, IntegralIsContinuousAcrossSegments)
{
    // A constant 2 in three segments: the integral is 2t everywhere.
    AnimationCurve curve;
    curve.AddKey(Key(0.3f, 2));
    curve.AddKey(Key(0.6f, 2));
    PolynomialCurve8 poly;
    poly.BuildFromCurve(curve, 1.0f);
    poly.Integrate();
    // The samples fall in the first segment, on a join, in the middle segment and in the last one.
    const Vector4f t(0.1f, 0.3f, 0.45f, 1.0f);
    const Vector4f values = EvaluatePolynomialCurve8(poly, t, PolynomialIntegration::Single);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(values[i], 2.0f * t[i], 1e-6f) << "t " << t[i];
    const auto range = poly.FindMinMaxIntegrated();
    EXPECT_EQ(range.first, 0.0f);
    EXPECT_NEAR(range.second, 2.0f, 1e-6f);  // over [0, 1], not up to the last segment's 1.01
}

TEST(PolynomialCurve8, DoubleIntegralCarriesVelocityIntoLaterSegments)
{
    // A constant 1 split into segments: the double integral is t^2 / 2 in every segment, which
    // needs the velocity at each segment's start (t0 u) besides the cached position.
    AnimationCurve curve;
    curve.AddKey(Key(0, 1));
    curve.AddKey(Key(0.5f, 1));
    curve.AddKey(Key(1, 1));
    PolynomialCurve8 poly;
    poly.BuildFromCurve(curve, 1.0f);
    poly.DoubleIntegrate();
    // Entry 1 holds the state at t = 0.5, where segment 1 starts: velocity 0.5 and position 0.125.
    // At t = 0.75 this gives 0.125 + 0.5 * 0.25 + 0.25^2 / 2 = 0.28125.
    EXPECT_NEAR(poly.integrationCache[1], 0.5f, 1e-6f);
    EXPECT_NEAR(poly.doubleIntegrationCache[1], 0.125f, 1e-6f);
    const Vector4f t(0.25f, 0.5f, 0.75f, 1.0f);
    const Vector4f values = EvaluatePolynomialCurve8(poly, t, PolynomialIntegration::Double);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(values[i], t[i] * t[i] / 2.0f, 1e-6f) << "t " << t[i];
    const auto range = poly.FindMinMaxDoubleIntegrated();
    EXPECT_NEAR(range.second, 0.5f, 1e-6f);
}

TEST(PolynomialCurve8, IntegralRangeFindsInteriorExtremum)
{
    // 1 - 4t on [0, 0.5] then -1 + 4(t - 0.5), built with four keys so it needs the 8-segment form.
    AnimationCurve curve;
    curve.AddKey(Key(0, 1, -4, -4));
    curve.AddKey(Key(0.25f, 0, -4, -4));
    curve.AddKey(Key(0.5f, -1, -4, 4));
    curve.AddKey(Key(1, 1, 4, 4));
    PolynomialCurve8 poly;
    poly.BuildFromCurve(curve, 1.0f);
    poly.Integrate();
    const auto range = poly.FindMinMaxIntegrated();
    // The maximum falls on the key at 0.25, but the minimum at t = 0.75 is inside the last
    // segment, so looking at segment ends alone would miss it.
    EXPECT_NEAR(range.first, -0.125f, 1e-5f);
    EXPECT_NEAR(range.second, 0.125f, 1e-5f);
}
} // namespace PolynomialCurve8Tests
