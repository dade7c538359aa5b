// QuarnEngine.Quaternion from script code, through its natives as registered at start-up.
#include "ScriptAPI/Core/Quaternion.h"

#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace QuaternionTests
{
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Sine and cosine of 45 degrees. A quaternion holds half the angle, so these are the parts of a
// 90-degree turn.
const float kHalfSqrt2 = std::sqrt(0.5f);

// Compares part by part, so q and -q count as different; use ExpectSameRotation where the sign
// does not matter.
void ExpectNear(Quaternion actual, Quaternion expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Angles are compared as plain numbers: 0 and 360 do not match, which lets the tests check the
// range an angle is reported in.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation: q and -q rotate alike.
void ExpectSameRotation(Quaternion a, Quaternion b)
{
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // so this tolerance lets through about half a degree. Other lengths scale the product and make
    // the check meaningless.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(a, b)), 1.0f, 1e-5f);
}

TEST(Quaternion, EulerBuildsZThenXThenYWhenGivenDegrees)
{
    ExpectNear(Quaternion::Euler(0, 90, 0), Quaternion{0, kHalfSqrt2, 0, kHalfSqrt2});
    // The sign of y shows the order: qX qZ gives -0.5 there, while qZ qX would give +0.5.
    ExpectNear(Quaternion::Euler(90, 0, 90), Quaternion{0.5f, -0.5f, 0.5f, 0.5f}); // qY qX qZ
    ExpectNear(Quaternion::Euler(Vector3{0, 0, 0}), Quaternion::get_identity());
    // Applied to a point: z first, then x, then y, about the world axes.
    const Vector3 p{1, 0, 0};
    const Quaternion combined = Quaternion::Euler(30, 40, 50);
    const Vector3 stepwise =
        Quaternion::Euler(0, 40, 0) * (Quaternion::Euler(30, 0, 0) * (Quaternion::Euler(0, 0, 50) * p));
    ExpectNear(combined * p, stepwise, 1e-5f);
}

TEST(Quaternion, EulerAnglesWrapIntoTheirRangeWhenReadBack)
{
    struct Case
    {
        Vector3 in;
        Vector3 out;
    };
    // Angles read back from 0 up to 360, except that a tiny negative one stays negative: -90
    // becomes 270, while 359.999 becomes -0.001.
    const Case cases[] = {
        {{0, 90, 0}, {0, 90, 0}},   {{0, -90, 0}, {0, 270, 0}},          {{10, 20, 30}, {10, 20, 30}},
        {{-10, 0, 0}, {350, 0, 0}}, {{0, 0, 359.999f}, {0, 0, -0.001f}}, // just below a full turn reads as a tiny
                                                                         // negative angle
        {{0, 380, 0}, {0, 20, 0}},  {{180, 0, 0}, {0, 180, 180}},        // the same rotation, x kept within [-90, 90]
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        const Quaternion q = Quaternion::Euler(c.in);
        const Vector3 angles = q.get_eulerAngles();
        ExpectNear(angles, c.out, 2e-3f);
        // Different triples can describe one rotation, as {180, 0, 0} and {0, 180, 180} do, so the
        // angles are also turned back into a quaternion and compared with the original.
        ExpectSameRotation(Quaternion::Euler(angles), q);
    }
    // Shows both sides of the cut-off, in degrees: -0.001 is left alone, -0.01 gains a full turn,
    // and 359.999 loses one.
    ExpectNear(Quaternion::Internal_MakePositive(Vector3{-0.001f, -0.01f, 359.999f}),
               Vector3{-0.001f, 359.99f, -0.001f}, 1e-4f);
}

// With x at 90 or -90 the y and z turns share one axis, so only their combination can be
// recovered. At x = 90 it is y - z: 30 and 20 read back as y = 10, z = 0. At x = -90 it is y + z,
// here 50.
TEST(Quaternion, EulerAnglesPutTheTurnIntoYWhenXIsAtGimbalLock)
{
    for (float x : {90.0f, -90.0f})
    {
        for (const Vector3& rest : {Vector3{0, 30, 20}, Vector3{0, 200, -70}, Vector3{0, 0, 45}})
        {
            const Quaternion q = Quaternion::Euler(x, rest.y, rest.z);
            const Vector3 angles = q.get_eulerAngles();
            SCOPED_TRACE(testing::Message() << x << " " << rest.y << " " << rest.z << " -> " << angles.x << ","
                                            << angles.y << "," << angles.z);
            EXPECT_EQ(angles.z, 0.0f);
            // -90 is reported as 270 because negative angles wrap.
            EXPECT_NEAR(angles.x, x < 0 ? 270.0f : 90.0f, 1e-2f);
            ExpectSameRotation(Quaternion::Euler(angles), q);
        }
    }
}

TEST(Quaternion, DegenerateInputGivesTheIdentityWhenNativesGetNothingToWorkWith)
{
    const Quaternion identity = Quaternion::get_identity();
    // Neither value has a vector part, so there is no axis to turn about; the length, 0 or 5, must
    // not matter.
    EXPECT_TRUE(Quaternion::Internal_ToEulerRad(Quaternion{0, 0, 0, 0}).Equals(Vector3{0, 0, 0}));
    EXPECT_TRUE(Quaternion::Internal_ToEulerRad(Quaternion{0, 0, 0, 5}).Equals(Vector3{0, 0, 0}));
    ExpectNear(Quaternion::AngleAxis(45, Vector3{0, 0, 0}), identity);
    ExpectNear(Quaternion::FromToRotation(Vector3{0, 0, 0}, Vector3{1, 0, 0}), identity);
    // The second vector is not zero, only too short to give a direction, and is treated like a
    // zero one.
    ExpectNear(Quaternion::FromToRotation(Vector3{1, 0, 0}, Vector3{0, 0.000001f, 0}), identity);
    // Half turn about z: w is cos(pi/2) in floats, about -4.4e-8.
    const Quaternion halfTurn = Quaternion::AngleAxis(180, Vector3{0, 0, 2});
    // The axis has length 2 and z still comes out as 1, so AngleAxis normalises the axis first.
    ExpectNear(halfTurn, Quaternion{0, 0, 1, std::cos(3.1415927f * 0.5f)});
    // The float nearest to pi lies slightly above it, so half of it is just past a quarter turn
    // and its cosine is negative.
    EXPECT_LT(halfTurn.w, 0.0f);
}

TEST(Quaternion, LookRotationLogsAndGivesTheIdentityWhenTheViewIsZero)
{
    {
        LogCapture capture;
        ExpectNear(Quaternion::LookRotation(Vector3{0, 0, 0}), Quaternion::get_identity());
        // An assertion rather than an expectation, because entry 0 is read below.
        ASSERT_EQ(capture.GetEntries().size(), 1u);
        EXPECT_TRUE(capture.HasEntryContaining("Look rotation viewing vector is zero"));
        EXPECT_EQ(capture.GetEntries()[0].type, LogType::Log);
    }
    {
        LogCapture capture; // along the up vector: the shortest arc from +z, without a message
        // A view parallel to up leaves no sideways direction to build a frame from, so this takes
        // a different path from the sideways view below.
        const Quaternion up = Quaternion::LookRotation(Vector3{0, 5, 0});
        ExpectNear(up * Vector3{0, 0, 1}, Vector3{0, 1, 0}, 1e-5f);
        ExpectSameRotation(up, Quaternion::FromToRotation(Vector3{0, 0, 1}, Vector3{0, 1, 0}));
        EXPECT_TRUE(capture.GetEntries().empty());
    }
    const Quaternion look = Quaternion::LookRotation(Vector3{1, 0, 0}, Vector3{0, 1, 0});
    ExpectNear(look * Vector3{0, 0, 1}, Vector3{1, 0, 0}, 1e-5f);
    ExpectNear(look * Vector3{0, 1, 0}, Vector3{0, 1, 0}, 1e-5f);
    Quaternion set = Quaternion::get_identity();
    set.SetLookRotation(Vector3{1, 0, 0}, Vector3{0, 1, 0});
    ExpectSameRotation(set, look);
}

TEST(Quaternion, SlerpTakesTheShorterArcAndClampsWhenInterpolating)
{
    const Quaternion identity = Quaternion::get_identity();
    const Quaternion quarter = Quaternion::AngleAxis(90, Vector3{0, 1, 0});
    struct Case
    {
        float t;
        float degrees;
    };
    // t is held to 0 to 1: -1 stays at the start and 2 stops at the full 90 degrees.
    const Case cases[] = {{-1, 0}, {0, 0}, {0.5f, 45}, {1, 90}, {2, 90}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        ExpectSameRotation(Quaternion::Slerp(identity, quarter, c.t),
                           Quaternion::AngleAxis(c.degrees, Vector3{0, 1, 0}));
    }
    // Opposite quaternions are one rotation: the blend stays there instead of passing through zero.
    const Quaternion negated{-quarter.x, -quarter.y, -quarter.z, -quarter.w};
    const Quaternion mid = Quaternion::Slerp(quarter, negated, 0.5f);
    ExpectSameRotation(mid, quarter);
    EXPECT_NEAR(Quaternion::Dot(mid, mid), 1.0f, 1e-5f);
    // The shorter arc: from identity to a 270-degree turn goes the 90 degrees the other way.
    const Quaternion longWay = Quaternion::AngleAxis(270, Vector3{0, 1, 0});
    // The dot product of the two is cos(135 degrees), which is negative, so one end has to be
    // negated first. Without that the midpoint would be a turn of 135 degrees, not -45.
    ExpectSameRotation(Quaternion::Slerp(identity, longWay, 0.5f), Quaternion::AngleAxis(-45, Vector3{0, 1, 0}));
}

TEST(Quaternion, ProductsApplyTheRightOperandFirstWhenCombined)
{
    const Quaternion yaw = Quaternion::AngleAxis(90, Vector3{0, 1, 0});
    const Quaternion roll = Quaternion::AngleAxis(90, Vector3{0, 0, 1});
    const Vector3 p{1, 0, 0};
    ExpectNear(yaw * p, Vector3{0, 0, -1}, 1e-6f);
    ExpectNear((yaw * roll) * p, yaw * (roll * p), 1e-6f);
    ExpectNear((roll * yaw) * p, roll * (yaw * p), 1e-6f);
    // The order is visible on p: yaw * roll takes it to (0, 1, 0), roll * yaw to (0, 0, -1).
    EXPECT_FALSE(Quaternion::op_Equality(yaw * roll, roll * yaw));
    // Inverse only flips the vector part, which undoes a rotation for unit quaternions alone. For
    // {0, 0, 0, 2} the true inverse would have w = 0.5, yet 2 comes back.
    ExpectNear(Quaternion::Inverse(Quaternion{1, 2, 3, 4}), Quaternion{-1, -2, -3, 4});
    ExpectNear(Quaternion::Inverse(Quaternion{0, 0, 0, 2}), Quaternion{0, 0, 0, 2}); // not divided by the length
    ExpectSameRotation(yaw * Quaternion::Inverse(yaw), Quaternion::get_identity());
}

TEST(Quaternion, EqualityUsesTheDotProductWhileEqualsIsExactWhenCompared)
{
    struct Case
    {
        Quaternion a;
        Quaternion b;
        bool tolerant;
        bool exact;
    };
    // The operator asks only whether the dot product is large enough: 2 and 3 give 6 and pass, -1
    // fails, and a NaN product fails every comparison. Equals looks at each part, so a z of 0.0001
    // is enough to tell two values apart.
    const Case cases[] = {
        {{0, 0, 0, 1}, {0, 0, 0, -1}, false, false}, // the same rotation, dot -1
        {{0, 0, 0, 1}, {0, 0, 0, 1}, true, true},        {{0, 0, 0.0001f, 1}, {0, 0, 0, 1}, true, false},
        {{kNaN, 0, 0, 1}, {kNaN, 0, 0, 1}, false, true}, // Equals treats NaN as equal to NaN
        {{0, 0, 0, 2}, {0, 0, 0, 3}, true, false},       // non-unit quaternions with a large dot
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.w << " vs " << c.b.x << "," << c.b.w);
        EXPECT_EQ(c.a == c.b, c.tolerant);
        EXPECT_EQ(c.a != c.b, !c.tolerant);
        EXPECT_EQ(c.a.Equals(c.b), c.exact);
    }
    const Quaternion q{1, 2, 3, 4};
    EXPECT_TRUE(q.Equals(ScriptRuntime::Box(q)));
    // A boxed value of another type is unequal, not an error.
    EXPECT_FALSE(q.Equals(ScriptRuntime::Box(Vector3{1, 2, 3})));
    // 0.0f and -0.0f compare equal, so the sign of a zero must not show in the hash.
    EXPECT_EQ((Quaternion{0, -0.0f, 0, -0.0f}).GetHashCode(), 0);
    ScriptRuntime::DrainDeferredReleases();
}
} // namespace QuaternionTests
