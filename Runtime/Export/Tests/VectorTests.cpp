// QuarnEngine.Vector2, Vector2Int, Vector3 and Vector4 from script code (Vector3's natives as registered
// at start-up).
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"

#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace VectorTests
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector2Int;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
// A quiet NaN compares unequal to itself, so one constant placed on both sides of a case is enough
// to show that a comparison does not take identical bits for equality.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The tolerance applies to each component on its own, not to the distance between the vectors. The
// checks are non-fatal, so one call can report several wrong components, and a NaN result fails
// because its difference is never within the tolerance. Failures carry the line in this helper,
// which is why callers that loop over cases add a SCOPED_TRACE.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// False covers two outcomes: the call returned normally, or it raised a managed exception of
// another type. A C++ exception that is not a ManagedException passes through to the test
// framework. The void signature lets a lambda call a getter and drop its value.
bool RaisesIndexOutOfRange(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        return exception.Is<System::IndexOutOfRangeException>();
    }
    return false;
}

TEST(Vector3, NormalizingGivesZeroWhenTheLengthIsNotAboveTheThreshold)
{
    struct Case
    {
        Vector3 value;
        Vector3 expected;
    };
    // The cut-off is on the length, 0.00001: a vector of length 0.00002 still normalizes to a full
    // unit vector, while one at or below the cut-off gives zero instead of a division by almost
    // nothing.
    const Case cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}},   {{0, 0, -2}, {0, 0, -1}},
        {{0.000001f, 0, 0}, {0, 0, 0}}, {{0.00001f, 0, 0}, {0, 0, 0}}, // exactly the threshold: not above it
        {{0.00002f, 0, 0}, {1, 0, 0}},  {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value.x << "," << c.value.y << "," << c.value.z);
        ExpectNear(Vector3::Normalize(c.value), c.expected);
        ExpectNear(c.value.get_normalized(), c.expected);
        // The instance Normalize changes its receiver, so it runs on a copy and the const case
        // stays intact.
        Vector3 inPlace = c.value;
        inPlace.Normalize();
        ExpectNear(inPlace, c.expected);
        // Dropping z must not change the expected x and y, which limits the rows: {0, 0, -2}
        // becomes {0, 0} here and gives zero, matching the x and y of its expected {0, 0, -1}. A
        // row mixing z with x or y would break this check.
        const Vector2 flat{c.value.x, c.value.y};
        ExpectNear(flat.get_normalized(), Vector2{c.expected.x, c.expected.y});
        const Vector4 wide{c.value.x, c.value.y, c.value.z, 0};
        // Vector4's == is the tolerant comparison, so rounding in 0.6f and 0.8f does not matter.
        // The inner parentheses keep the macro from splitting its argument at the commas between
        // the braces.
        EXPECT_TRUE(Vector4::Normalize(wide) == (Vector4{c.expected.x, c.expected.y, c.expected.z, 0}));
    }
    EXPECT_FLOAT_EQ((Vector3{3, 4, 0}).get_magnitude(), 5.0f);
    EXPECT_FLOAT_EQ((Vector2{3, 4}).get_magnitude(), 5.0f);
    EXPECT_FLOAT_EQ(Vector4::Magnitude(Vector4{1, 1, 1, 1}), 2.0f);
}

TEST(Vector3, EqualityIsTolerantWhileEqualsIsExactWhenComponentsDifferSlightly)
{
    struct Case
    {
        Vector3 a;
        Vector3 b;
        bool tolerant;
        bool exact;
    };
    // The tolerant form compares the squared distance with 1e-10. The first row differs by
    // 0.000001, squared 1e-12, so it passes == but fails the exact Equals.
    const Case cases[] = {
        {{0, 0, 0}, {0.000001f, 0, 0}, true, false},
        {{0, 0, 0}, {0, 0, 0.00001f}, false, false}, // squared distance 1e-10: not below the threshold
        {{1, 2, 3}, {1, 2, 3}, true, true},
        {{kNaN, 0, 0}, {kNaN, 0, 0}, false, false}, // NaN is never equal here
        {{0, 0, 0}, {-0.0f, -0.0f, -0.0f}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.b.x << "," << c.b.y << "," << c.b.z);
        EXPECT_EQ(Vector3::op_Equality(c.a, c.b), c.tolerant);
        // Inequality has to be the strict negation of equality, so for the NaN row it is true.
        EXPECT_EQ(Vector3::op_Inequality(c.a, c.b), !c.tolerant);
        EXPECT_EQ(c.a.Equals(c.b), c.exact);
        // With w at 0 on both sides the squared distance is the same as for Vector3, so the same
        // expectations hold.
        const Vector4 a4{c.a.x, c.a.y, c.a.z, 0};
        const Vector4 b4{c.b.x, c.b.y, c.b.z, 0};
        EXPECT_EQ(Vector4::op_Equality(a4, b4), c.tolerant);
        EXPECT_EQ(a4.Equals(b4), c.exact);
    }
    // The object form needs a boxed value of exactly the same type.
    const Vector3 v{1, 2, 3};
    EXPECT_TRUE(v.Equals(ScriptRuntime::Box(v)));
    // An empty reference compares as false and raises nothing.
    EXPECT_FALSE(v.Equals(ScriptRuntime::Ref<System::Object>()));
    // The components match, and Vector3 converts implicitly to Vector4, yet a boxed value of
    // another type is still unequal.
    EXPECT_FALSE(v.Equals(ScriptRuntime::Box(Vector4{1, 2, 3, 0})));
    EXPECT_FALSE((Vector2{1, 2}).Equals(ScriptRuntime::Box(v)));
    EXPECT_TRUE((Vector2Int{1, 2}).Equals(ScriptRuntime::Box(Vector2Int{1, 2})));
    ScriptRuntime::DrainDeferredReleases();
}

TEST(Vector3, HashCodesCombineComponentHashesWhenComputed)
{
    EXPECT_EQ((Vector2{0, 0}).GetHashCode(), 0);
    // Equals treats 0 and -0.0f as equal, so their hashes must agree. The raw bits of -0.0f are
    // 0x80000000, which would give a nonzero result if they were combined unchanged.
    EXPECT_EQ((Vector2{-0.0f, -0.0f}).GetHashCode(), 0);
    EXPECT_EQ((Vector3{-0.0f, 0, -0.0f}).GetHashCode(), 0);
    EXPECT_EQ((Vector4{-0.0f, 0, -0.0f, -0.0f}).GetHashCode(), 0);
    // 1.0f is 0x3F800000; -2.0f is 0xC0000000 (negative, so the right shift keeps the sign).
    EXPECT_EQ((Vector2{1, 1}).GetHashCode(), 0x3F800000 ^ static_cast<int32_t>(0xFE000000u));
    // A single nonzero component isolates its shift, since zeros add nothing to the XOR. z is
    // shifted right by 2: 0xC0000000 becomes 0xF0000000. In the Vector2 case above, y is shifted
    // left by 2.
    EXPECT_EQ((Vector3{0, 0, -2}).GetHashCode(), static_cast<int32_t>(0xF0000000u));
    // w is shifted right by 1, so 0xC0000000 becomes 0xE0000000.
    EXPECT_EQ((Vector4{0, 0, 0, -2}).GetHashCode(), static_cast<int32_t>(0xE0000000u));
    // An integer component is its own hash: 5 ^ (3 << 2) is 5 ^ 12, which is 9.
    EXPECT_EQ((Vector2Int{5, 3}).GetHashCode(), 5 ^ 12);
}

TEST(Vector3, AnglesAreInDegreesAndZeroWhenAVectorIsDegenerate)
{
    struct Case
    {
        Vector3 from;
        Vector3 to;
        float angle;
    };
    // Each row keeps z at 0 so that the Vector2 check in the loop can share its angle. The last
    // row shows that length plays no part: {2, 0, 0} and {5, 0, 0} are 0 degrees apart.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90}, {{1, 0, 0}, {0, 0, 0}, 0}, {{1, 0, 0}, {-1, 0, 0}, 180},
        {{1, 0, 0}, {1, 1, 0}, 45}, {{2, 0, 0}, {5, 0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-3f);
        EXPECT_NEAR(Vector2::Angle(Vector2{c.from.x, c.from.y}, Vector2{c.to.x, c.to.y}), c.angle, 1e-3f);
    }

    struct SignedCase
    {
        Vector2 to;
        float angle;
    };
    // Measured from +x, a counter-clockwise turn is positive. The exactly opposite vector gives
    // +180, not -180.
    const SignedCase signedCases[] = {{{0, 1}, 90}, {{0, -1}, -90}, {{-1, 0}, 180}, {{1, 0}, 0}};
    for (const SignedCase& c : signedCases)
    {
        SCOPED_TRACE(c.angle);
        EXPECT_NEAR(Vector2::SignedAngle(Vector2{1, 0}, c.to), c.angle, 1e-3f);
    }
}

TEST(Vector3, GeometryMembersGiveKnownValuesWhenGivenTheEdgeCases)
{
    ExpectNear(Vector3::Cross(Vector3{1, 0, 0}, Vector3{0, 1, 0}), Vector3{0, 0, 1});
    EXPECT_FLOAT_EQ(Vector3::Dot(Vector3{1, 2, 3}, Vector3{4, -5, 6}), 12.0f);
    // Projecting onto a zero vector gives zero, not the NaN of a division by its squared length.
    ExpectNear(Vector3::Project(Vector3{3, 4, 5}, Vector3{0, 0, 0}), Vector3{0, 0, 0});
    // The target's length cancels out: dot 8 over squared length 4 is 2, and 2 * {0, 2, 0} is {0,
    // 4, 0}.
    ExpectNear(Vector3::Project(Vector3{3, 4, 5}, Vector3{0, 2, 0}), Vector3{0, 4, 0});
    ExpectNear(Vector3::Reflect(Vector3{1, -1, 0}, Vector3{0, 1, 0}), Vector3{1, 1, 0});
    ExpectNear(Vector3::Scale(Vector3{1, 2, 3}, Vector3{2, 3, 4}), Vector3{2, 6, 12});
    EXPECT_FLOAT_EQ(Vector3::Distance(Vector3{1, 1, 1}, Vector3{1, 4, 5}), 5.0f);
    // Min and Max choose per component, so the result may equal neither input.
    ExpectNear(Vector3::Min(Vector3{1, 5, -1}, Vector3{2, 3, -2}), Vector3{1, 3, -2});
    ExpectNear(Vector3::Max(Vector3{1, 5, -1}, Vector3{2, 3, -2}), Vector3{2, 5, -1});
    // Length 5 is cut to 2.5, so both components are halved. The next check has a limit above the
    // length and leaves the vector alone.
    ExpectNear(Vector2::ClampMagnitude(Vector2{3, 4}, 2.5f), Vector2{1.5f, 2});
    ExpectNear(Vector2::ClampMagnitude(Vector2{3, 4}, 10), Vector2{3, 4});

    struct LerpCase
    {
        float t;
        Vector2 expected;
    };
    // t is clamped to 0..1: -1 gives the start and 2 gives the end, without extrapolating.
    const LerpCase lerps[] = {{-1, {1, 2}}, {0, {1, 2}}, {0.5f, {2, 4}}, {1, {3, 6}}, {2, {3, 6}}};
    for (const LerpCase& c : lerps)
    {
        SCOPED_TRACE(c.t);
        ExpectNear(Vector2::Lerp(Vector2{1, 2}, Vector2{3, 6}, c.t), c.expected);
        ExpectNear(Vector3::Lerp(Vector3{1, 2, 0}, Vector3{3, 6, 0}, c.t), Vector3{c.expected.x, c.expected.y, 0});
    }
}

TEST(Vector3, SlerpAndOrthoNormalizeCallTheirNativesWhenCalledFromScript)
{
    struct Case
    {
        float t;
        Vector3 expected;
    };
    // sqrt(0.5) is both the sine and cosine of 45 degrees. At t 0.5 the direction is halfway
    // through the right angle and the length is 1.5, so x and y are each about 1.06; a straight
    // blend would give {0.5, 1, 0}.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {-1, {1, 0, 0}}, {0, {1, 0, 0}}, {0.5f, {h * 1.5f, h * 1.5f, 0}}, {1, {0, 2, 0}}, {1.5f, {0, 2, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t); // clamped; the length blends linearly from 1 to 2
        ExpectNear(Vector3::Slerp(Vector3{1, 0, 0}, Vector3{0, 2, 0}, c.t), c.expected, 1e-5f);
    }
    // Opposite vectors turn about a defined perpendicular axis instead of collapsing through zero.
    const Vector3 halfway = Vector3::Slerp(Vector3{1, 0, 0}, Vector3{-1, 0, 0}, 0.5f);
    EXPECT_NEAR(halfway.get_magnitude(), 1.0f, 1e-5f);
    // Only x and the length are checked, which leaves the choice of turning axis open.
    EXPECT_NEAR(halfway.x, 0.0f, 1e-5f);

    // Both arguments are changed in place. The normal is scaled to unit length first, then the
    // tangent loses its part along it: {1, 0, 1} minus {0, 0, 1} is {1, 0, 0}.
    Vector3 normal{0, 0, 5};
    Vector3 tangent{1, 0, 1};
    Vector3::OrthoNormalize(normal, tangent);
    ExpectNear(normal, Vector3{0, 0, 1});
    ExpectNear(tangent, Vector3{1, 0, 0});
    Vector3 zeroNormal{0, 0, 0};
    // This tangent is parallel to the +x that replaces the zero normal, so removing that part
    // leaves nothing to normalize. The checks ask for some unit perpendicular, not a particular
    // one.
    Vector3 parallel{3, 0, 0};
    Vector3::OrthoNormalize(zeroNormal, parallel); // a zero normal becomes +x; the tangent a perpendicular
    ExpectNear(zeroNormal, Vector3{1, 0, 0});
    EXPECT_NEAR(parallel.get_magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(zeroNormal, parallel), 0.0f, 1e-5f);
}

TEST(Vector3, IndexersRaiseIndexOutOfRangeWhenTheIndexNamesNoComponent)
{
    Vector3 v3{1, 2, 3};
    Vector4 v4{1, 2, 3, 4};
    Vector2 v2{1, 2};
    EXPECT_EQ(v3.get_Item(2), 3.0f);
    EXPECT_EQ(v4.get_Item(3), 4.0f);
    v2.set_Item(1, 7.0f);
    EXPECT_EQ(v2.y, 7.0f);
    EXPECT_TRUE(RaisesIndexOutOfRange([&] { v3.get_Item(3); }));
    EXPECT_TRUE(RaisesIndexOutOfRange([&] { v3.set_Item(-1, 0.0f); }));
    EXPECT_TRUE(RaisesIndexOutOfRange([&] { v2.get_Item(2); }));
    EXPECT_TRUE(RaisesIndexOutOfRange([&] { v4.set_Item(4, 0.0f); }));
    // The refused write at index -1 must leave the vector unchanged.
    EXPECT_EQ(v3.x, 1.0f);
}

TEST(Vector3, OperatorsAndConversionsWorkComponentwiseWhenApplied)
{
    ExpectNear(Vector3{1, 2, 3} + Vector3{1, 1, 1}, Vector3{2, 3, 4});
    ExpectNear(Vector3{1, 2, 3} - Vector3{1, 1, 1}, Vector3{0, 1, 2});
    ExpectNear(-Vector3{1, 2, 3}, Vector3{-1, -2, -3});
    ExpectNear(2.0f * Vector3{1, 2, 3}, Vector3{2, 4, 6});
    ExpectNear(Vector3{1, 2, 3} / 2.0f, Vector3{0.5f, 1, 1.5f});
    ExpectNear(Vector2{1, 2} * Vector2{3, 4}, Vector2{3, 8});
    ExpectNear(Vector2{1, 2} / Vector2{4, 8}, Vector2{0.25f, 0.25f});
    // Only x is tested, because 0 / 0 makes y and z NaN.
    EXPECT_TRUE(std::isinf((Vector3{1, 0, 0} / 0.0f).x)); // division by zero follows the float rules

    // The argument type selects the conversion, and one class holds both directions. Narrowing
    // drops the trailing components, widening fills them with 0, and the exact Equals allows no
    // rounding.
    EXPECT_TRUE(Vector2::op_Implicit(Vector3{1, 2, 3}).Equals(Vector2{1, 2}));
    EXPECT_TRUE(Vector2::op_Implicit(Vector2{1, 2}).Equals(Vector3{1, 2, 0}));
    EXPECT_TRUE(Vector4::op_Implicit(Vector3{1, 2, 3}).Equals(Vector4{1, 2, 3, 0}));
    EXPECT_TRUE(Vector4::op_Implicit(Vector2{1, 2}).Equals(Vector4{1, 2, 0, 0}));
    EXPECT_TRUE(Vector3::op_Implicit(Vector4{1, 2, 3, 4}).Equals(Vector3{1, 2, 3}));
    EXPECT_TRUE(Vector2::op_Implicit(Vector4{1, 2, 3, 4}).Equals(Vector2{1, 2}));
    EXPECT_FLOAT_EQ(Vector4::Dot(Vector4{1, 2, 3, 4}, Vector4{1, 1, 1, 1}), 10.0f);

    // Vector2Int adds with wrap-around and converts exactly.
    const Vector2Int sum = Vector2Int{INT32_MAX, 0} + Vector2Int{1, 0};
    // INT32_MAX + 1 must come out as INT32_MIN. Plain signed addition in C++ is undefined for this
    // input, so the operator cannot rely on it.
    EXPECT_EQ(sum.get_x(), INT32_MIN);
    EXPECT_TRUE((Vector2Int{3, 4} - Vector2Int{1, 6}) == (Vector2Int{2, -2}));
    EXPECT_TRUE(Vector2Int::Min(Vector2Int{1, 5}, Vector2Int{2, 3}).Equals(Vector2Int{1, 3}));
    EXPECT_TRUE(Vector2Int::Max(Vector2Int{1, 5}, Vector2Int{2, 3}).Equals(Vector2Int{2, 5}));
    EXPECT_TRUE(Vector2Int::op_Implicit(Vector2Int{-3, 7}).Equals(Vector2{-3, 7}));

    Vector3 constructed;
    // The two-argument form must give a z of 0.
    constructed.Ctor(4, 5);
    EXPECT_TRUE(constructed.Equals(Vector3{4, 5, 0}));
    EXPECT_TRUE(Vector3::get_forward().Equals(Vector3{0, 0, 1}));
    EXPECT_TRUE(Vector2::get_left().Equals(Vector2{-1, 0}));
}

TEST(Vector2, SmoothDampReachesTheTargetWithoutOvershootWhenStepped)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // SmoothDamp takes the velocity by reference and carries its state in it from step to step, so
    // the same variable has to be passed throughout the loop.
    Vector2 velocity{0, 0};
    Vector2 current{0, 0};
    const Vector2 target{3, 4};
    float lastDistance = 5.0f;
    // 300 steps of 1/60 s are 5 seconds, 25 times the smoothing time of 0.2.
    for (int step = 0; step < 300; ++step)
    {
        current = Vector2::SmoothDamp(current, target, velocity, 0.2f, kInf, 1.0f / 60.0f);
        const float distance = Vector2::Distance(current, target);
        // The distance starts at 5, the length of {3, 4}, and may never grow beyond rounding.
        // Passing the target and moving away would raise it, and the fatal assertion then stops at
        // the first such step.
        ASSERT_LE(distance, lastDistance + 1e-6f);
        lastDistance = distance;
    }
    EXPECT_LT(lastDistance, 1e-3f);

    // The speed limit caps the length of the change, not each component.
    velocity = Vector2{0, 0};
    const Vector2 limited = Vector2::SmoothDamp(Vector2{0, 0}, Vector2{300, 400}, velocity, 1.0f, 5.0f, 1.0f);
    // Capping the length 500 at 5 scales {300, 400} to {3, 4} and keeps the ratio 4/3. A cap on
    // each component would give {5, 5}, ratio 1.
    EXPECT_NEAR(limited.y / limited.x, 4.0f / 3.0f, 1e-4f);
    EXPECT_LT(limited.get_magnitude(), 5.0f);
}
} // namespace VectorTests
