// The fixed polynomial trigonometry, logarithm and exponent of the humanoid routines against the
// C library, and the guards of the four-lane helpers.
#include "Modules/Animation/kinetra/Human/HumanMath.h"

#include "Modules/Animation/kinetra/Tests/HumanoidTestBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kinetra;
using kinetra::test::ExpectSameRotation;

// Samples each function over its own range and compares it with the double-precision library. The
// exact and special values follow after the loop.
TEST(HumanMath, MatchesTheLibraryToSinglePrecisionOverEachFunctionsRange)
{
    struct Case
    {
        const char* name;
        float (*poly)(float);
        // The double signature also picks the overload of std::sin and the others when the table
        // is filled.
        double (*library)(double);
        float low, high, tolerance;
        bool relative;
    };
    const Case cases[] = {
        {"sin", PolySin, std::sin, -20.0f, 20.0f, 2e-6f, false},
        {"cos", PolyCos, std::cos, -20.0f, 20.0f, 2e-6f, false},
        {"tan", PolyTan, std::tan, -1.5f, 1.5f, 2e-5f, true},
        {"atan", PolyAtan, std::atan, -50.0f, 50.0f, 2e-6f, false},
        {"acos", PolyAcos, std::acos, -1.0f, 1.0f, 4e-6f, false},
        {"asin", PolyAsin, std::asin, -1.0f, 1.0f, 4e-6f, false},
        {"log2", PolyLog2, std::log2, 1e-3f, 1e3f, 2e-6f, false},
        {"exp2", PolyExp2, std::exp2, -20.0f, 20.0f, 2e-6f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 4001 samples make 4000 intervals with both ends included. For sin from -20 to 20 the
        // step is 0.01.
        const int steps = 4001;
        for (int i = 0; i < steps; ++i)
        {
            // A name starting with 'l' is sampled in equal ratios, which needs a positive low end.
            // For log2 the middle sample is 1, so half the samples lie below it; equal steps of
            // about 0.25 would almost skip that part.
            const float x = c.name[0] == 'l' ? c.low * std::pow(c.high / c.low, float(i) / (steps - 1))
                                             : c.low + (c.high - c.low) * float(i) / (steps - 1);
            const double expected = c.library(x);
            const double error = std::fabs(c.poly(x) - expected);
            // A relative tolerance never falls below the absolute one. For exp2 at 20 the expected
            // value is 1048576 and about 2.1 is allowed, while near 0 the limit stays 2e-6.
            const double allowed = c.relative ? c.tolerance * std::fmax(1.0, std::fabs(expected)) : c.tolerance;
            if (error > allowed)
            {
                ADD_FAILURE() << "x = " << x << ": " << c.poly(x) << " against " << expected;
                // One failure per function is enough; without this, a bad polynomial could report
                // thousands of samples.
                break;
            }
        }
    }
    // These are compared exactly: powers of two have to come out without rounding, and a zero base
    // has to give 0 although its logarithm isn't finite.
    EXPECT_EQ(PolyExp2(-4.0f), 0.0625f);
    EXPECT_EQ(PolyPow(0.5f, 4.0f), 0.0625f);
    EXPECT_EQ(PolyPow(0.0f, 4.0f), 0.0f);
    EXPECT_NEAR(PolyAtan2(-1, -1), -0.75f * kHumanPi, 1e-6f);
}

TEST(HumanMath, GivesZeroOrIdentityAndGuardedTangentsWhenLengthsVanish)
{
    // The square of 1e-16 is still representable as a float, so it is a length threshold that
    // gives zero here, and not underflow.
    EXPECT_EQ(NormalizeVector3({1e-16f, 0, 0, 0}), float4{});
    EXPECT_EQ(NormalizeQuaternion({1e-16f, 0, 0, 0}), QuaternionIdentity());
    // The fourth lane doesn't count: the length of (3, 0, 4) is 5, so z becomes 0.8 whatever the 7
    // is.
    EXPECT_NEAR(NormalizeVector3({3, 0, 4, 7}).z, 0.8f, 1e-7f);
    const float4 tangent = TangentForm({0.5f, 0, 0, 0});
    EXPECT_FLOAT_EQ(tangent.x, 0.5f / 1e-6f);
    // The divisor w is held at a magnitude of 1e-6 and keeps its sign, even that of a negative
    // zero. So 0.5 gives 500000 for +0 and -500000 for -0.
    EXPECT_FLOAT_EQ(TangentForm({0.5f, 0, 0, -0.0f}).x, -0.5f / 1e-6f);
    ExpectSameRotation(ShortestArc({1, 0, 0, 0}, {0, 2, 0, 0}), {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)});
    // The middle angle, -1.2, lies within a quarter turn of 0. Outside that range another set of
    // angles describes the same rotation, and the round trip needn't return these.
    const float4 euler{0.4f, -1.2f, 2.5f, 0};
    const float4 back = QuaternionToEulerXYZ(EulerXYZToQuaternion(euler));
    EXPECT_NEAR(back.x, euler.x, 1e-5f);
    EXPECT_NEAR(back.y, euler.y, 1e-5f);
    EXPECT_NEAR(back.z, euler.z, 1e-5f);
    ExpectSameRotation(QuaternionFromBasis({0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}),
                       {0, std::sqrt(0.5f), 0, std::sqrt(0.5f)}); // a quarter turn about +Y
}
