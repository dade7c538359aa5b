// The number and vector operations: positive modulo, repeat and snapping (half to even), segment tests,
// the vector text read back, seeded draws that leave the engine's sequence alone, and wrapping
// combinatorics.
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Utilities/MathUtility.h"
#include "Libraries/StandardScripts/Utilities/VectorExtensions.h"
#include "ScriptAPI/Core/Random.h"

#include <cmath>

namespace StandardScriptsTests
{
using Ostrevan::MathUtility;
using Ostrevan::VectorExtensions;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

using VectorMathTest = StandardScriptsFixture;

TEST_F(VectorMathTest, MathUtilityModTakesTheSignOfTheDivisorAndAZeroDivisorGivesTheDividend)
{
    struct Case
    {
        int32_t a;
        int32_t b;
        int32_t expected;
    };
    // C++'s % takes the sign of the dividend, so these rows need a correction step: -1 % 3 is -1,
    // and adding 3 gives 2; 4 % -3 is 1, and adding -3 gives -2. INT32_MIN by -1 is here because
    // its quotient does not fit 32 bits, which makes a plain % undefined. The INT32_MAX rows catch
    // a correction that adds the divisor to an already positive remainder in 32 bits, which would
    // overflow.
    const Case cases[] = {{-1, 3, 2}, {4, -3, -2}, {5, 0, 5}, {7, 7, 0}, {-7, 3, 2},
                          {INT32_MIN, -1, 0}, {INT32_MAX - 1, INT32_MAX, INT32_MAX - 1}, {-1, INT32_MAX, INT32_MAX - 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " mod " << c.b);
        EXPECT_EQ(MathUtility::Mod(c.a, c.b), c.expected);
        // Widened operands select the 64-bit overload, which must agree on every row.
        EXPECT_EQ(MathUtility::Mod(int64_t{c.a}, int64_t{c.b}), int64_t{c.expected});
    }
    EXPECT_EQ(MathUtility::Mod(INT64_MIN, int64_t{3}), int64_t{1}); // -2^63 = 3 * (-3074457345618258603) + 1
}

TEST_F(VectorMathTest, MathUtilityRangesSignsRepeatAndSnappingFollowTheEnginesRounding)
{
    EXPECT_FLOAT_EQ(MathUtility::Repeat(-0.5f, 2.0f), 1.5f);
    EXPECT_EQ(MathUtility::Sign(0.0f), 0);
    EXPECT_EQ(MathUtility::Sign(-0.0f), 0);
    EXPECT_EQ(MathUtility::Sign(-2.0f), -1);
    // NaN compares false with zero in every ordering, so this pins the result when neither a "less
    // than" nor an "equal" test holds.
    EXPECT_EQ(MathUtility::Sign(std::nanf("")), 1);
    // Both bounds are inclusive: a range of a single value still contains that value.
    EXPECT_TRUE(MathUtility::InRange(5, 5, 5));
    EXPECT_FALSE(MathUtility::InRange(4.99f, 5.0f, 6.0f));
    EXPECT_DOUBLE_EQ(MathUtility::Clamp(3.0, 5.0, 1.0), 1.0); // above max is tested first
    EXPECT_TRUE(MathUtility::IsEven(-2));
    // In C++ -3 % 2 is -1, so an oddness test that compared the remainder with 1 would miss
    // negative numbers.
    EXPECT_TRUE(MathUtility::IsOdd(-3));
    struct Case
    {
        float v;
        float step;
        float round;
        float floor;
        float ceil;
    };
    // The last row is -1.5 steps: half to even gives -2 steps (-1.0), floor goes away from zero to
    // -2 steps, and ceil goes to -1 step (-0.5).
    const Case cases[] = {
        {2.5f, 1.0f, 2.0f, 2.0f, 3.0f},  // half to even
        {3.5f, 1.0f, 4.0f, 3.0f, 4.0f},  // half to even, upward
        {1.25f, 0.5f, 1.0f, 1.0f, 1.5f}, // 2.5 steps
        {-0.75f, 0.5f, -1.0f, -1.0f, -0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.v << " by " << c.step);
        EXPECT_FLOAT_EQ(MathUtility::RoundToStep(c.v, c.step), c.round);
        EXPECT_FLOAT_EQ(MathUtility::FloorToStep(c.v, c.step), c.floor);
        EXPECT_FLOAT_EQ(MathUtility::CeilToStep(c.v, c.step), c.ceil);
    }
    // A step of zero raises nothing; the result only has to be non-finite, and either kind is
    // accepted.
    EXPECT_TRUE(std::isnan(MathUtility::RoundToStep(1.0f, 0.0f)) || std::isinf(MathUtility::RoundToStep(1.0f, 0.0f)));
    // Each component snaps by itself: 0.26 is 0.52 steps, which rounds to one step, while 2.5 and
    // -1.0 already lie on multiples of 0.5.
    Vector3 snapped = VectorExtensions::RoundToStep(Vector3{2.5f, 0.26f, -1.0f}, 0.5f);
    EXPECT_FLOAT_EQ(snapped.x, 2.5f);
    EXPECT_FLOAT_EQ(snapped.y, 0.5f);
    EXPECT_FLOAT_EQ(snapped.z, -1.0f);
}

TEST_F(VectorMathTest, MathUtilityFactorialsWrapAndAWrappedDivisorOfZeroGivesZero)
{
    EXPECT_EQ(MathUtility::Factorial(20), int64_t{2432902008176640000});
    // 21! is past the int64_t range. The expected value is multiplied as unsigned, where wrapping
    // modulo 2^64 is defined, and then cast back to signed.
    EXPECT_EQ(MathUtility::Factorial(21), static_cast<int64_t>(uint64_t{2432902008176640000} * 21u));
    EXPECT_EQ(MathUtility::Factorial(0), 1);
    EXPECT_EQ(MathUtility::Factorial(-4), 1);
    EXPECT_EQ(MathUtility::Binomial(5, 2), 10);
    EXPECT_EQ(MathUtility::Binomial(1, 5), 1);
    // 50! holds 2^47, so 50! 50! is a multiple of 2^64 and wraps to 0.
    ASSERT_EQ(static_cast<uint64_t>(MathUtility::Factorial(50)) * static_cast<uint64_t>(MathUtility::Factorial(50)), 0u);
    // The divisor 50! * (100 - 50)! is the product just asserted to be 0; dividing an integer by
    // it would be undefined, so the expected answer is 0.
    EXPECT_EQ(MathUtility::Binomial(100, 50), 0);
    // Six ways to choose 2 of 4, each with probability 0.5^2 * 0.5^2 = 1/16.
    EXPECT_DOUBLE_EQ(MathUtility::BinomialProbability(4, 2, 0.5), 6.0 / 16.0);
}

TEST_F(VectorMathTest, MathUtilityParseFloatFallsBackOnTextThatDoesNotRead)
{
    EXPECT_FLOAT_EQ(MathUtility::ParseFloat(System::String::FromUtf8("1,234.5"), -1.0f), 1234.5f);
    EXPECT_FLOAT_EQ(MathUtility::ParseFloat(System::String::FromUtf8("bridge"), -1.0f), -1.0f);
    EXPECT_FLOAT_EQ(MathUtility::ParseFloat(nullptr, 7.0f), 7.0f);
    // Well-formed text, but beyond the largest float (about 3.4e38): the fallback is returned, not
    // infinity.
    EXPECT_FLOAT_EQ(MathUtility::ParseFloat(System::String::FromUtf8("1e40"), 2.0f), 2.0f);
}

TEST_F(VectorMathTest, VectorExtensionsSegmentsMeetAtSharedEndsButNeverWhenCollinear)
{
    struct Case
    {
        const char* what;
        Vector2 a, b, c, d;
        bool meet;
    };
    // The "apart" row separates segments from lines: the two lines cross at (2, 0), but the first
    // segment ends at x = 1.
    const Case cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"shared end", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true},
        {"overlapping collinear", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false},
        {"apart", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VectorExtensions::SegmentsIntersect(c.a, c.b, c.c, c.d), c.meet);
        // Swapping the two segments must not change the answer.
        EXPECT_EQ(VectorExtensions::SegmentsIntersect(c.c, c.d, c.a, c.b), c.meet);
    }
}

TEST_F(VectorMathTest, VectorExtensionsClosestPointStaysOnTheSegment)
{
    const Vector2 a{0, 0};
    const Vector2 b{4, 0};
    struct Case
    {
        Vector2 p;
        Vector2 closest;
    };
    // Along a to b the points project to fractions -0.75, 0.25, 2.25 and 1; the first and third
    // are clamped to the ends, giving a and b.
    const Case cases[] = {{{-3, 2}, {0, 0}}, {{1, 5}, {1, 0}}, {{9, -1}, {4, 0}}, {{4, 3}, {4, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y);
        Vector2 closest = VectorExtensions::ClosestPointOnSegment(a, b, c.p);
        EXPECT_FLOAT_EQ(closest.x, c.closest.x);
        EXPECT_FLOAT_EQ(closest.y, c.closest.y);
    }
    EXPECT_FLOAT_EQ(VectorExtensions::DistanceToSegment(a, b, Vector2{1, 5}), 5.0f);
}

TEST_F(VectorMathTest, VectorExtensionsRotationsProjectionsAndAnglesUseDegrees)
{
    Vector2 turned = VectorExtensions::Rotate(Vector2{1, 0}, 90.0f);
    // The cosine of 90 degrees in radians is not exactly zero in floating point, so an absolute
    // tolerance is used.
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
    // The offset from the pivot, (1, 0), turns to (-1, 0); adding the pivot (1, 1) back gives (0,
    // 1).
    Vector2 around = VectorExtensions::RotateAround(Vector2{2, 1}, Vector2{1, 1}, 180.0f);
    EXPECT_NEAR(around.x, 0.0f, 1e-5f);
    EXPECT_NEAR(around.y, 1.0f, 1e-5f);
    EXPECT_NEAR(VectorExtensions::Angle(Vector2{0, -2}), -90.0f, 1e-4f);
    // The dot product 6 over the squared length 4 is 1.5, and 1.5 * (2, 0) is (3, 0).
    Vector2 projected = VectorExtensions::Project(Vector2{3, 4}, Vector2{2, 0});
    EXPECT_FLOAT_EQ(projected.x, 3.0f);
    EXPECT_FLOAT_EQ(projected.y, 0.0f);
    // A zero vector to project on has squared length 0, and the NaN from 0 / 0 reaches the caller
    // instead of a zero vector.
    EXPECT_TRUE(std::isnan(VectorExtensions::Project(Vector2{3, 4}, Vector2{0, 0}).x));
    EXPECT_TRUE(VectorExtensions::Approximately(Vector2{1.0f, 2.0f}, Vector2{1.0000001f, 2.0f}));
    EXPECT_FALSE(VectorExtensions::Approximately(Vector3{1, 2, 3}, Vector3{1, 2, 3.01f}));
    EXPECT_FLOAT_EQ(VectorExtensions::MaxAbsComponent(Vector3{1, -5, 3}), 5.0f);
    Vector2 mapped = VectorExtensions::Map(Vector2{1, 2}, VectorExtensions::ComponentFunction::FromLambda([](float v) { return v * 10; }));
    EXPECT_FLOAT_EQ(mapped.y, 20.0f);
}

TEST_F(VectorMathTest, ParseVector3ReadsTheEnginesTextAndLogsOneErrorForAnythingElse)
{
    Vector3 read = VectorExtensions::ParseVector3(System::String::FromUtf8("(1.5, 2, -3)"));
    EXPECT_FLOAT_EQ(read.x, 1.5f);
    EXPECT_FLOAT_EQ(read.y, 2.0f);
    EXPECT_FLOAT_EQ(read.z, -3.0f);
    EXPECT_EQ(CountLogged("ParseVector3"), 0);
    // Different ways to fail: no list at all, too few components, empty text, and three components
    // that are not numbers.
    for (const char* text : {"garbage", "(1, 2)", "", "(a, b, c)"})
    {
        SCOPED_TRACE(text);
        // The log is emptied for each text, so the count of 1 below belongs to this text alone.
        m_Log.Clear();
        Vector3 zero = VectorExtensions::ParseVector3(System::String::FromUtf8(text));
        EXPECT_EQ(zero.x, 0.0f);
        EXPECT_EQ(zero.y, 0.0f);
        EXPECT_EQ(zero.z, 0.0f);
        EXPECT_EQ(CountLogged("ParseVector3"), 1);
    }
    m_Log.Clear();
    // Null takes the same route as bad text: one logged error and no exception, which would fail
    // the test here.
    VectorExtensions::ParseVector3(nullptr);
    EXPECT_EQ(CountLogged("ParseVector3"), 1);
}

TEST_F(VectorMathTest, SeededRangeRepeatsAndLeavesTheEnginesSequenceAlone)
{
    // The first draw after seeding with 99 is recorded, then the same seed is set again, so the
    // final draw matches only if the seeded calls in between left the engine's state as they found
    // it.
    QuarnEngine::Random::InitState(99);
    const float expectedNext = QuarnEngine::Random::Range(0.0f, 1.0f);
    QuarnEngine::Random::InitState(99);
    const float first = MathUtility::SeededRange(7, 0.0f, 100.0f);
    const float second = MathUtility::SeededRange(7, 0.0f, 100.0f);
    EXPECT_EQ(first, second);
    EXPECT_NE(MathUtility::SeededRange(8, 0.0f, 100.0f), first);
    EXPECT_EQ(QuarnEngine::Random::Range(0.0f, 1.0f), expectedNext);
}
} // namespace StandardScriptsTests
