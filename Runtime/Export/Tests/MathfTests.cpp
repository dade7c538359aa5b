// QuarnEngine.Mathf from script code, through its natives as registered at start-up.
#include "ScriptAPI/Core/Mathf.h"

#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace MathfTests
{
using QuarnEngine::Mathf;
// Tables of inputs and expected results pin down the script maths functions, above all at their
// edges: NaN, infinities, ties, reversed bounds and the ends of the int range. Calls go directly
// to Mathf and need no fixture. SCOPED_TRACE names the failing row in most table loops, and
// ExpectSameFloat lets NaN stand as an expected value. SmoothDamp is the exception to the tables,
// because it carries a velocity from one call to the next.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Same float, NaN matching NaN.
void ExpectSameFloat(float actual, float expected)
{
    // NaN is unequal to itself, so the ordinary comparison would fail even when NaN is the right
    // answer.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << actual;
    else
        EXPECT_FLOAT_EQ(actual, expected);
}

TEST(Mathf, NextPowerOfTwoGivesTheSmallestPowerNotBelowWhenCalledFromScript)
{
    struct Case
    {
        int32_t n;
        int32_t expected;
    };
    // An exact power stays as it is, while 5 goes up to 8. Zero and the negative numbers give 0,
    // except INT32_MIN. Above 2^30 the next power is 2^31, which a signed int can't hold, so the
    // result is its bit pattern, INT32_MIN.
    const Case cases[] = {{0, 0},
                          {1, 1},
                          {2, 2},
                          {5, 8},
                          {1024, 1024},
                          {1025, 2048},
                          {-3, 0},
                          {INT32_MIN + 1, 0},
                          {1 << 30, 1 << 30},
                          {(1 << 30) + 1, INT32_MIN},
                          {INT32_MAX, INT32_MIN},
                          {INT32_MIN, INT32_MIN}}; // n - 1 wraps to INT32_MAX, whose next power is the sign bit
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(Mathf::NextPowerOfTwo(c.n), c.expected);
    }
}

TEST(Mathf, GammaCurvesFollowTheSrgbPiecesWhenCalledFromScript)
{
    struct Case
    {
        float value;
        float toLinear;
        float toGamma;
    };
    // The two directions switch pieces at different inputs: 0.04045 is still on the straight toe
    // when decoding but already on the power piece when encoding. Above 1 both use a plain
    // exponent of 2.2, so 2 decodes to about 4.59.
    const Case cases[] = {
        {-0.5f, -0.5f / 12.92f, 0.0f}, // below zero: the toe, and 0 when encoding
        {0.0f, 0.0f, 0.0f},
        {0.002f, 0.002f / 12.92f, 0.002f * 12.92f}, // both toes
        {0.04045f, 0.04045f / 12.92f, std::pow(0.04045f, 1.0f / 2.4f) * 1.055f - 0.055f},
        {0.5f, std::pow((0.5f + 0.055f) / 1.055f, 2.4f), std::pow(0.5f, 1.0f / 2.4f) * 1.055f - 0.055f},
        {1.0f, 1.0f, 1.0f}, // exactly, without a power call
        {2.0f, std::pow(2.0f, 2.2f), std::pow(2.0f, 1.0f / 2.2f)},
        {kNaN, kNaN, kNaN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        ExpectSameFloat(Mathf::GammaToLinearSpace(c.value), c.toLinear);
        ExpectSameFloat(Mathf::LinearToGammaSpace(c.value), c.toGamma);
    }
    // The table comparison allows a few units of rounding, so 1 is checked again here for exact
    // equality.
    EXPECT_EQ(Mathf::GammaToLinearSpace(1.0f), 1.0f);
    EXPECT_EQ(Mathf::LinearToGammaSpace(1.0f), 1.0f);
    // The round trip holds across the range the two pieces share.
    for (float v = 0.0f; v <= 1.0f; v += 0.0625f)
        EXPECT_NEAR(Mathf::LinearToGammaSpace(Mathf::GammaToLinearSpace(v)), v, 1e-5f) << v;
}

TEST(Mathf, ScalarMembersGiveKnownValuesWhenGivenTheEdgeCases)
{
    struct Case
    {
        const char* what;
        float actual;
        float expected;
    };
    // Some rows, traced. InverseLerp(10, 0, 2.5) is (2.5 - 10) / (0 - 10) = 0.75, so reversed ends
    // work. Repeat(-0.5, 2) adds one length and gives 1.5. Round sends ties to the even neighbour,
    // hence 2 for both 1.5 and 2.5. SmoothStep at 0.25 weighs 0.25 * 0.25 * (3 - 0.5) = 0.15625,
    // which is 1.5625 of 10. Min and Max return their second argument when a NaN makes the
    // comparison false, so the order of arguments matters.
    const Case cases[] = {
        {"Lerp(0, 10, 2)", Mathf::Lerp(0, 10, 2), 10},
        {"Lerp(0, 10, -1)", Mathf::Lerp(0, 10, -1), 0},
        {"Lerp(0, 10, 0.25)", Mathf::Lerp(0, 10, 0.25f), 2.5f},
        {"LerpUnclamped(0, 10, 2)", Mathf::LerpUnclamped(0, 10, 2), 20},
        {"InverseLerp(5, 5, 7)", Mathf::InverseLerp(5, 5, 7), 0},
        {"InverseLerp(0, 10, 15)", Mathf::InverseLerp(0, 10, 15), 1},
        {"InverseLerp(0, 10, -5)", Mathf::InverseLerp(0, 10, -5), 0},
        {"InverseLerp(10, 0, 2.5)", Mathf::InverseLerp(10, 0, 2.5f), 0.75f},
        {"Repeat(-0.5, 2)", Mathf::Repeat(-0.5f, 2), 1.5f},
        {"Repeat(4, 2)", Mathf::Repeat(4, 2), 0},
        {"Repeat(-1e-10, 1)", Mathf::Repeat(-1e-10f, 1), 1}, // the result can be length itself
        {"Round(0.5)", Mathf::Round(0.5f), 0},
        {"Round(1.5)", Mathf::Round(1.5f), 2},
        {"Round(2.5)", Mathf::Round(2.5f), 2},
        {"Round(3.5)", Mathf::Round(3.5f), 4},
        {"Round(-2.5)", Mathf::Round(-2.5f), -2},
        {"Round(-3.5)", Mathf::Round(-3.5f), -4},
        {"Round(2.4999)", Mathf::Round(2.4999f), 2},
        {"Round(-1.2)", Mathf::Round(-1.2f), -1},
        {"Sign(-0)", Mathf::Sign(-0.0f), 1},
        {"Sign(NaN)", Mathf::Sign(kNaN), -1},
        {"Sign(-3)", Mathf::Sign(-3.0f), -1},
        {"Clamp(5, 10, 0)", Mathf::Clamp(5.0f, 10.0f, 0.0f), 10}, // below min wins
        {"Clamp(20, 10, 0)", Mathf::Clamp(20.0f, 10.0f, 0.0f), 0},
        {"Clamp(0.5, 0, 1)", Mathf::Clamp(0.5f, 0.0f, 1.0f), 0.5f},
        {"Clamp01(NaN)", Mathf::Clamp01(kNaN), kNaN}, // NaN flows through
        {"Min(NaN, 1)", Mathf::Min(kNaN, 1.0f), 1},
        {"Min(1, NaN)", Mathf::Min(1.0f, kNaN), kNaN},
        {"Max(NaN, 1)", Mathf::Max(kNaN, 1.0f), 1},
        {"SmoothStep(0, 10, 0.5)", Mathf::SmoothStep(0, 10, 0.5f), 5},
        {"SmoothStep(0, 10, 0.25)", Mathf::SmoothStep(0, 10, 0.25f), 1.5625f},
        {"SmoothStep(0, 10, 3)", Mathf::SmoothStep(0, 10, 3), 10},
        {"Log(8, 2)", Mathf::Log(8, 2), 3},
        {"Log(NaN, 2)", Mathf::Log(kNaN, 2), kNaN},
        {"Log(2, 1)", Mathf::Log(2, 1), kNaN},
        {"Log(2, 0)", Mathf::Log(2, 0), kNaN},
        {"Log(1, 0)", Mathf::Log(1, 0), 0},
        {"Log(2, +inf)", Mathf::Log(2, kInf), kNaN},
        {"Log(e)", Mathf::Log(2.7182817f), 1},
        {"Pow(2, 10)", Mathf::Pow(2, 10), 1024},
        {"Atan2(1, -1)", Mathf::Atan2(1, -1), 2.3561945f},
        {"Ceil(-0.5)", Mathf::Ceil(-0.5f), -0.0f},
        {"Floor(-0.5)", Mathf::Floor(-0.5f), -1},
        {"Abs(-2)", Mathf::Abs(-2.0f), 2},
    };
    // The functions already ran while the table was being filled; this loop only compares, and the
    // text says which call a failure belongs to.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectSameFloat(c.actual, c.expected);
    }

    // A table of its own, so that integers are compared exactly and the integer overloads of Abs,
    // Clamp, Min and Max are the ones called.
    struct IntCase
    {
        const char* what;
        int32_t actual;
        int32_t expected;
    };
    const IntCase intCases[] = {
        {"RoundToInt(-1.5)", Mathf::RoundToInt(-1.5f), -2},
        {"RoundToInt(2.5)", Mathf::RoundToInt(2.5f), 2},
        {"CeilToInt(-0.5)", Mathf::CeilToInt(-0.5f), 0},
        {"FloorToInt(-0.5)", Mathf::FloorToInt(-0.5f), -1},
        {"Abs(INT32_MIN)", Mathf::Abs(INT32_MIN), INT32_MIN}, // wraps, as the script language negates
        {"Abs(-7)", Mathf::Abs(-7), 7},
        {"Clamp(5, 10, 0)", Mathf::Clamp(5, 10, 0), 10},
        {"Clamp(20, 10, 0)", Mathf::Clamp(20, 10, 0), 0},
        {"Min(-1, 3)", Mathf::Min(-1, 3), -1},
        {"Max(-1, 3)", Mathf::Max(-1, 3), 3},
    };
    for (const IntCase& c : intCases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(Mathf, ToIntConversionsSaturateAndGiveMinValueForNaNWhenOutOfRange)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // 2^31 is exactly representable as a float and INT32_MAX is not, so this is the value to test
    // the upper bound with.
    constexpr float kTwo31 = 2147483648.0f;
    // Floats in this region lie 128 apart, so the neighbour below 2^31 is 2147483648 - 128 =
    // 2147483520, which still fits an int.
    constexpr float kBelowTwo31 = 2147483520.0f; // the largest float below 2^31
    struct Case
    {
        float f;
        int32_t round, floor, ceil;
    };
    // A bare C++ cast of NaN or of a value outside the int range is undefined, so these rows fix
    // the answer: the nearest limit, or the minimum for NaN. The rows with 2.5 show the three
    // functions differ: the tie rounds to 2, while ceil gives 3.
    const Case cases[] = {
        {kNaN, kMin, kMin, kMin},
        {kInf, kMax, kMax, kMax},
        {-kInf, kMin, kMin, kMin},
        {kTwo31, kMax, kMax, kMax}, // the first value past the range
        {-kTwo31, kMin, kMin, kMin}, // int.MinValue itself is in range
        {kBelowTwo31, 2147483520, 2147483520, 2147483520},
        {-kBelowTwo31, -2147483520, -2147483520, -2147483520},
        {3e9f, kMax, kMax, kMax},
        {-3e9f, kMin, kMin, kMin},
        {2.5f, 2, 2, 3},
        {-2.5f, -2, -3, -2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "f = " << c.f);
        EXPECT_EQ(Mathf::RoundToInt(c.f), c.round);
        EXPECT_EQ(Mathf::FloorToInt(c.f), c.floor);
        EXPECT_EQ(Mathf::CeilToInt(c.f), c.ceil);
    }
}

TEST(Mathf, ApproximatelyComparesWithinRelativeToleranceAndFloorWhenValuesAreCloseOrZero)
{
    struct Case
    {
        float a;
        float b;
        bool expected;
    };
    // The tolerance grows with the values: a gap of 0.5 is accepted at a million, while 0.00001 is
    // already too much at 1. Around 0 a relative tolerance would shrink to nothing, so a fixed
    // floor takes over, and a gap of exactly 8 Epsilon is just too large.
    const Case cases[] = {
        {1.0f, 1.0000001f, true},
        {0.0f, 0.0f, true},
        {1.0f, 1.00001f, false},
        {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2.0f, false},
        {0.0f, Mathf::Epsilon * 8.0f, false}, // strict
        {0.0f, Mathf::Epsilon * 7.0f, true},
        {kNaN, kNaN, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " ~ " << c.b);
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected);
    }
    // This is the smallest normal float, not the gap between 1 and the next float, so adding it to
    // 1 changes nothing.
    EXPECT_EQ(Mathf::Epsilon, 1.17549435e-38f);
}

TEST(Mathf, MaxOfArrayStartsFromTheFirstElementWhenGivenValues)
{
    using System::Array;
    // All the numbers are negative, so a search that began at 0 instead of the first element would
    // wrongly answer 0.
    auto values = Array<float>::New(4);
    (*values)[0] = -5.0f;
    (*values)[1] = kNaN; // never strictly greater: skipped
    (*values)[2] = -1.0f;
    (*values)[3] = -3.0f;
    EXPECT_EQ(Mathf::Max(values), -1.0f);
    // An empty array has no first element to start from and answers 0 without raising; a null
    // array, below, does raise.
    EXPECT_EQ(Mathf::Max(Array<float>::New(0)), 0.0f);

    bool raised = false;
    try
    {
        Mathf::Max(ScriptRuntime::Ref<Array<float>>());
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        // Checks the kind of the exception, so that some other script exception does not count as
        // a pass.
        raised = exception.Is<System::NullReferenceException>();
    }
    EXPECT_TRUE(raised);
    ScriptRuntime::DrainDeferredReleases();
}

TEST(Mathf, SmoothDampApproachesWithoutOvershootWhenStepped)
{
    // The velocity is passed by reference and updated by the call. It must be kept between the
    // steps of one motion and set back to 0 before another begins.
    float velocity = 0.0f;
    // Already at the target and at rest, so neither the value nor the velocity may move, not even
    // by rounding.
    EXPECT_EQ(Mathf::SmoothDamp(3.0f, 3.0f, velocity, 0.3f, kInf, 0.02f), 3.0f);
    EXPECT_EQ(velocity, 0.0f);

    // From 0 towards 10: monotone, never past the target, and it arrives.
    float current = 0.0f;
    velocity = 0.0f;
    // 300 steps of a sixtieth of a second are 5 seconds, or 25 times the smooth time of 0.2, long
    // enough to arrive within the tolerance below.
    for (int step = 0; step < 300; ++step)
    {
        const float next = Mathf::SmoothDamp(current, 10.0f, velocity, 0.2f, kInf, 1.0f / 60.0f);
        // Assertions that stop at the first bad step, since later steps build on its value.
        ASSERT_GE(next, current);
        ASSERT_LE(next, 10.0f);
        current = next;
    }
    EXPECT_NEAR(current, 10.0f, 1e-3f);

    // The speed limit caps the change per unit of smooth time.
    velocity = 0.0f;
    // A speed limit of 1 over a smooth time of 1 limits the distance worked with to 1 out of 100,
    // so one step covers less than 1.
    const float limited = Mathf::SmoothDamp(0.0f, 100.0f, velocity, 1.0f, 1.0f, 1.0f);
    EXPECT_LT(limited, 1.0f);
    EXPECT_GT(limited, 0.0f);

    // One step of the spring against its formula: omega 2/0.5 = 4, x = 0.4.
    velocity = 0.0f;
    const float x = 0.4f;
    const float k = 1.0f / ((x + 1.0f) + x * (x * 0.48f) + x * (x * (x * 0.235f)));
    // The distance from the target is 0 - 1 = -1, so this is 4 * -1 * 0.1 = -0.4.
    const float temp = (4.0f * -1.0f) * 0.1f;
    // With these numbers the new value is 1 + 0.6703 * (-1 - 0.4), about 0.062, and the new
    // velocity is 0.6703 * 1.6, about 1.07.
    EXPECT_FLOAT_EQ(Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.5f, kInf, 0.1f), 1.0f + k * (-1.0f + temp));
    EXPECT_FLOAT_EQ(velocity, k * (0.0f - 4.0f * temp));
}
} // namespace MathfTests
