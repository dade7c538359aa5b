/*
 * Checks how MinMaxCurve evaluates a scalar alone or multiplied by one or two key curves, and how
 * the polynomial kept beside each curve stays in step with its keys. Several tests build their
 * value with CurveOf, which resets mode and scalar, swaps in new keys and rebuilds the polynomial.
 * They then compare Evaluate or EvaluatePolynomial with the key curve times the scalar, so the key
 * curve acts as the reference. The remaining tests cover creation and copying of the curves,
 * integrated ranges, inverse lerp parameters, value ranges and the shared default.
 */
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Modules/ParticleSystem/Tests/ParticleCurveTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace ParticleSystemCurvesTestsDetail
{
using ParticleCurveTestSupport::Key;

// Swaps the keys, rebuilds the polynomial from them and stores the outcome as the valid flag. The
// rebuild has to follow the assignment, or the flag and the coefficients would still describe the
// old keys.
void SetMaxKeys(MinMaxCurve& value, std::vector<Keyframe> keys)
{
    value.EditMaxCurve().Assign(keys.data(), keys.size());
    value.SetPolynomialValid(value.RebuildOptimizedCurves());
}

MinMaxCurve CurveOf(std::vector<Keyframe> keys, float scalar)
{
    MinMaxCurve value;
    // Reset comes before the keys because it sets the scalar, which the rebuild multiplies into
    // the polynomial coefficients.
    value.Reset(MinMaxCurveState::Curve, scalar);
    SetMaxKeys(value, std::move(keys));
    return value;
}
} // namespace ParticleSystemCurvesTestsDetail

using namespace ParticleSystemCurvesTestsDetail;

TEST(MinMaxCurve, NewValueIsConstantOneWithoutCurvesWhenConstructed)
{
    MinMaxCurve value;
    EXPECT_EQ(value.GetState(), MinMaxCurveState::Constant);
    EXPECT_EQ(value.GetScalar(), 1.0f);
    EXPECT_EQ(value.GetMinScalar(), 1.0f);
    EXPECT_EQ(value.GetMaxCurve(), nullptr);
    EXPECT_EQ(value.GetMinCurve(), nullptr);
    EXPECT_FALSE(value.IsPolynomialValid());
    // A rebuild in a constant mode has nothing to work on: it reports false and must not allocate
    // curves as a side effect.
    EXPECT_FALSE(value.RebuildOptimizedCurves());
    EXPECT_EQ(value.GetMaxCurve(), nullptr) << "constant modes never create curves";
    EXPECT_EQ(value.Evaluate(0.3f, 0.7f), 1.0f);
}

// The polynomial form takes two or three unweighted keys running from exactly 0 to 1, or a single
// key at any time. Each failing case breaks one of these conditions and leaves the others intact.
TEST(MinMaxCurve, PolynomialValidMatchesTheCurvesWhenKeysChange)
{
    struct Case
    {
        std::string name;
        std::vector<Keyframe> keys;
        bool polynomialValid;
    };
    Keyframe weighted = Key(1.0f, 1.0f);
    weighted.weightedMode = kWeightedModeIn;
    weighted.inWeight = 0.7f;
    const std::vector<Case> cases = {
        {"ramp", {Key(0, 0, 0, 1), Key(1, 1, 1, 0)}, true},
        {"three keys", {Key(0, 0), Key(0.5f, 2), Key(1, 1)}, true},
        {"one key", {Key(0.3f, 4)}, true},
        {"four keys", {Key(0, 0), Key(0.3f, 1), Key(0.6f, 0), Key(1, 1)}, false},
        {"weighted key", {Key(0, 0), weighted}, false},
        {"last key at 0.9", {Key(0, 0), Key(0.9f, 1)}, false},
        {"first key at 0.1", {Key(0.1f, 0), Key(1, 1)}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MinMaxCurve value = CurveOf(c.keys, 3.0f);
        EXPECT_EQ(value.IsPolynomialValid(), c.polynomialValid);
        // Evaluate has to give the same result whether or not the polynomial is valid, so the
        // failing cases are compared with the key curve too.
        for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f})
            EXPECT_NEAR(value.Evaluate(t, 0.0f), value.GetMaxCurve()->curve.Evaluate(t) * 3.0f, 1e-5f) << t;
    }
}

TEST(MinMaxCurve, ResetGivesTheRampScaledThroughThePolynomialWhenCurveMode)
{
    MinMaxCurve value;
    value.Reset(MinMaxCurveState::Curve, 5.0f);
    ASSERT_NE(value.GetMaxCurve(), nullptr);
    EXPECT_EQ(value.GetMinCurve(), nullptr);
    EXPECT_TRUE(value.IsPolynomialValid());
    EXPECT_EQ(value.GetScalar(), 5.0f);
    const AnimationCurve& ramp = value.GetMaxCurve()->curve;
    ASSERT_EQ(ramp.GetKeyCount(), 2);
    EXPECT_EQ(ramp.GetKey(0), Key(0, 0, 0, 1));
    EXPECT_EQ(ramp.GetKey(1), Key(1, 1, 1, 0));
    // The polynomial already contains the scalar: the ramp is 0.5 at t = 0.5, times 5 gives 2.5.
    // Multiplying its result by the scalar again would count it twice.
    EXPECT_FLOAT_EQ(EvaluatePolynomial(value.GetMaxCurve()->polynomial, 0.5f), 2.5f);
    EXPECT_FLOAT_EQ(value.Evaluate(0.5f, 0.0f), 2.5f);

    value.Reset(MinMaxCurveState::TwoConstants, 0.0f);
    ASSERT_NE(value.GetMaxCurve(), nullptr) << "curves stay allocated in constant modes";
    EXPECT_EQ(value.GetMaxCurve()->curve.GetKey(1).value, 0.0f) << "flattened to the new zero constant";
    EXPECT_FALSE(value.IsPolynomialValid());
}

// The last key at 0.9 rules out the polynomial for the max curve. That failure must not end the
// work early, because evaluating TwoCurves needs a min curve as well.
TEST(MinMaxCurve, MinCurveIsCreatedWhenTheMaxCurveFailsInTwoCurves)
{
    MinMaxCurve value;
    value.Reset(MinMaxCurveState::TwoConstants, 2.0f);
    const std::vector<Keyframe> keys = {Key(0, 0), Key(0.9f, 1)};
    // The keys go in while the mode is still TwoConstants, so SetState meets a max curve but no
    // min curve.
    value.EditMaxCurve().Assign(keys.data(), keys.size());
    value.SetState(MinMaxCurveState::TwoCurves);
    ASSERT_NE(value.GetMinCurve(), nullptr);
    EXPECT_FALSE(value.IsPolynomialValid());
    EXPECT_FALSE(value.RebuildOptimizedCurves());
    EXPECT_EQ(value.GetMinCurve()->curve.GetKeyCount(), 2) << "the new min curve is flat at 1";
    // The second argument blends between the curves: 1 gives the max curve and 0 the min curve,
    // here the flat 1 times the scalar 2.
    EXPECT_NEAR(value.Evaluate(0.45f, 1.0f), value.GetMaxCurve()->curve.Evaluate(0.45f) * 2.0f, 1e-6f);
    EXPECT_NEAR(value.Evaluate(0.45f, 0.0f), 2.0f, 1e-6f);
}

TEST(MinMaxCurve, SegmentIsChosenWithTheClampedTimeWhenEvaluated)
{
    MinMaxCurve twoKeys = CurveOf({Key(0, 0, 0, 1), Key(1, 1, 1, 0)}, 1.0f);
    const PolynomialCurve& two = twoKeys.GetMaxCurve()->polynomial;
    // With two keys the split between the segments lies at the end of the range, so no clamped
    // time can pass it.
    EXPECT_EQ(two.timeValue, 1.0f);
    const float* s0 = two.segments[0].coeff;
    // At u = 1 the cubic is the sum of its coefficients. The comparison is exact, so the additions
    // are written in the order of the Horner steps.
    EXPECT_EQ(EvaluatePolynomial(two, 1.0f), ((s0[0] + s0[1]) + s0[2]) + s0[3]) << "t = 1 stays in segment 0";

    // Three keys split at the middle key. A time equal to the split belongs to the later segment,
    // whose local time starts again at 0 and leaves the last coefficient alone.
    MinMaxCurve threeKeys = CurveOf({Key(0, 0, 0, 0), Key(0.5f, 2, 1, 1), Key(1, 0, 0, 0)}, 1.0f);
    const PolynomialCurve& three = threeKeys.GetMaxCurve()->polynomial;
    EXPECT_EQ(three.timeValue, 0.5f);
    EXPECT_EQ(EvaluatePolynomial(three, 0.5f), three.segments[1].coeff[3]) << "segment 1 at u = 0";
    const float* c = three.segments[0].coeff;
    const float u = 0.49f;
    // Coefficients run from the cubic term down to the constant. The local time is not normalised
    // to the segment length: 0.49 is used as it is, not as 0.98.
    EXPECT_EQ(EvaluatePolynomial(three, u), ((c[0] * u + c[1]) * u + c[2]) * u + c[3]);
}

TEST(MinMaxCurve, PolynomialAndCurveAgreeWhenCurvesQualify)
{
    // A fixed seed repeats the same engine sequence on each run, so a failing index can be run
    // again.
    std::mt19937 random(228);
    std::uniform_real_distribution<float> values(-1.0f, 1.0f);
    std::uniform_real_distribution<float> slopes(-2.0f, 2.0f);
    // Keeping the middle key away from both ends avoids very short segments, whose large
    // coefficients would strain the 1e-5 tolerance.
    std::uniform_real_distribution<float> middle(0.1f, 0.9f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 1000; ++i)
    {
        std::vector<Keyframe> keys = {Key(0, values(random), slopes(random), slopes(random))};
        // Odd rounds have a middle key and even rounds do not, so both the two-key and three-key
        // forms are covered.
        if (i % 2 == 1)
            keys.push_back(Key(middle(random), values(random), slopes(random), slopes(random)));
        keys.push_back(Key(1, values(random), slopes(random), slopes(random)));
        MinMaxCurve value = CurveOf(keys, 1.0f + unit(random));
        ASSERT_TRUE(value.IsPolynomialValid()) << i;
        for (int s = 0; s < 8; ++s)
        {
            // The first sample is the end point itself, which the random distribution can hardly
            // be expected to hit.
            const float t = s == 0 ? 1.0f : unit(random);
            const float expected = value.GetMaxCurve()->curve.Evaluate(t) * value.GetScalar();
            ASSERT_NEAR(EvaluatePolynomial(value.GetMaxCurve()->polynomial, t), expected, 1e-5f) << i << " at " << t;
        }
    }
}

TEST(MinMaxCurve, CopyOwnsItsCurvesWhenCopied)
{
    MinMaxCurve source(kMemParticles);
    source.Reset(MinMaxCurveState::TwoCurves, 4.0f);
    MinMaxCurve copy(source);
    ASSERT_NE(copy.GetMaxCurve(), nullptr);
    ASSERT_NE(copy.GetMinCurve(), nullptr);
    EXPECT_NE(copy.GetMaxCurve(), source.GetMaxCurve());
    EXPECT_EQ(copy.GetMaxCurve()->curve, source.GetMaxCurve()->curve);
    EXPECT_TRUE(copy.IsPolynomialValid());
    EXPECT_EQ(copy.Evaluate(0.5f, 0.5f), source.Evaluate(0.5f, 0.5f));
    // Resetting the source after the copy would show up in the copy if the two shared curve data.
    // The expected 2 is the ramp at 0.5 times the scalar 4.
    source.Reset(MinMaxCurveState::Constant, 1.0f);
    EXPECT_EQ(copy.Evaluate(0.5f, 0.5f), 2.0f) << "the copy is independent";

    MinMaxCurve assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetState(), MinMaxCurveState::TwoCurves);
    EXPECT_EQ(assigned.Evaluate(0.25f, 0.0f), copy.Evaluate(0.25f, 0.0f));
    MinMaxCurve plain;
    EXPECT_EQ(MinMaxCurve(plain).GetMaxCurve(), nullptr) << "a null source curve stays null";
}

// The ranges are those of the integral over a time of 0 to 1. A single constant runs from 0 to its
// end value: -2t reaches -2, and its integral -t^2 reaches -1. The pair 2 and 4 is expected as its
// two end values, halved to 1 and 2 by the second integration.
TEST(MinMaxCurve, RangesMatchTheModeWhenIntegrated)
{
    struct Case
    {
        std::string name;
        std::function<void(MinMaxCurve&)> set;
        std::pair<float, float> integrated;
        std::pair<float, float> doubleIntegrated;
    };
    const std::vector<Case> cases = {
        {"Constant -2", [](MinMaxCurve& v) { v.Reset(MinMaxCurveState::Constant, -2.0f); }, {-2, 0}, {-1, 0}},
        {"Constant 3", [](MinMaxCurve& v) { v.Reset(MinMaxCurveState::Constant, 3.0f); }, {0, 3}, {0, 1.5f}},
        {"TwoConstants 4 and 2",
         [](MinMaxCurve& v) {
             v.Reset(MinMaxCurveState::TwoConstants, 2.0f);
             // Reset gives both constants the value 2, then SetScalar raises the max alone.
             v.SetScalar(4.0f);
         },
         {2, 4}, {1, 2}},
        // The integral of 2t is t^2, the double integral t^3 / 3.
        {"ramp times 2", [](MinMaxCurve& v) { v.Reset(MinMaxCurveState::Curve, 2.0f); }, {0, 1}, {0, 1.0f / 3.0f}},
        {"ramp times 2 past the polynomial form",
         [](MinMaxCurve& v) {
             v.Reset(MinMaxCurveState::Curve, 2.0f);
             // Four keys on the same straight line are too many for the polynomial, so the answer
             // must come out equal without it.
             SetMaxKeys(v, {Key(0, 0, 0, 1), Key(0.5f, 0.5f, 1, 1), Key(0.75f, 0.75f, 1, 1), Key(1, 1, 1, 0)});
         },
         {0, 1}, {0, 1.0f / 3.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MinMaxCurve value;
        c.set(value);
        const auto integrated = value.FindMinMaxIntegrated();
        const auto doubleIntegrated = value.FindMinMaxDoubleIntegrated();
        EXPECT_NEAR(integrated.first, c.integrated.first, 1e-4f);
        EXPECT_NEAR(integrated.second, c.integrated.second, 1e-4f);
        EXPECT_NEAR(doubleIntegrated.first, c.doubleIntegrated.first, 1e-4f);
        EXPECT_NEAR(doubleIntegrated.second, c.doubleIntegrated.second, 1e-4f);
    }
}

// The pair is a scale and an offset: scale = 1 / (max - min), offset = -min * scale. For -1 and 3
// both are 0.25, so the value 1 maps to 0.5. Equal bounds get a finite scale of 2 instead of a
// division by zero, and 2 still maps to 2 * 2 - 4 = 0.
TEST(MinMaxCurve, InverseLerpParamsMapTheRangeToUnitWhenCalculated)
{
    EXPECT_EQ(CalculateInverseLerpParams(2.0f, 2.0f), std::make_pair(2.0f, -4.0f));
    EXPECT_EQ(CalculateInverseLerpParams(0.0f, 4.0f), std::make_pair(0.25f, 0.0f));
    const auto params = CalculateInverseLerpParams(-1.0f, 3.0f);
    EXPECT_FLOAT_EQ(1.0f * params.first + params.second, 0.5f);
}

// The given range is only ever widened here: an empty curve leaves it alone, and a single key adds
// its value wherever its time lies.
TEST(MinMaxCurve, CurveValueRangeTakesTheExtremesBetweenKeysWhenWidened)
{
    AnimationCurve empty;
    EXPECT_EQ(CalculateCurveValueRange({1.0f, 2.0f}, empty), std::make_pair(1.0f, 2.0f));
    AnimationCurve hill;
    // 0 at both ends, slope 4 and -4: the Hermite cubic peaks at 1 at t = 0.5.
    const Keyframe keys[2] = {Key(0, 0, 0, 4), Key(1, 0, -4, 0)};
    hill.Assign(keys, 2);
    // Both keys have the value 0, so looking at key values alone would miss the peak.
    const auto range = CalculateCurveValueRange({0.0f, 0.0f}, hill);
    EXPECT_FLOAT_EQ(range.first, 0.0f);
    EXPECT_FLOAT_EQ(range.second, 1.0f);
    AnimationCurve single;
    const Keyframe key = Key(0.2f, -3.0f);
    single.Assign(&key, 1);
    EXPECT_EQ(CalculateCurveValueRange({0.0f, 0.0f}, single), std::make_pair(-3.0f, 0.0f));
}

TEST(MinMaxCurve, SharedDefaultIsConstantOneUnderTheParticleLabel)
{
    const MinMaxCurve& shared = MinMaxCurve::SharedDefault();
    // The same object is handed out on each call, so a change to it would reach all its users.
    EXPECT_EQ(&shared, &MinMaxCurve::SharedDefault());
    EXPECT_EQ(shared.GetState(), MinMaxCurveState::Constant);
    EXPECT_EQ(shared.GetScalar(), 1.0f);
    EXPECT_EQ(shared.GetLabel().Identifier(), kMemParticlesId);
}
