/*
 * Turns Euler angles in radians into quaternions and back for six axis orders, and checks the
 * results against rotations composed here from single-axis turns. There are two ways back,
 * QuaternionToEuler and QuaternionToEulerFast. Away from gimbal lock they must agree with each
 * other. At gimbal lock they zero different outer axes, so those tests compare the resulting
 * rotations and not the angles. The axis helpers and the reference product all read one table
 * indexed by the order's enum value.
 */
#include "Runtime/Math/EulerConversion.h"

#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/QuaternionRotation.h"
#include "Runtime/Math/Tests/MathTestHelpers.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <gtest/gtest.h>

namespace EulerConversionTests
{
const EulerOrder kAllOrders[] = {EulerOrder::XYZ, EulerOrder::XZY, EulerOrder::YZX,
                                 EulerOrder::YXZ, EulerOrder::ZXY, EulerOrder::ZYX};

// Axis index of each order's letters, first-applied first.
const int kAxesInOrder[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// Axis 0 is x and 1 is y; other values fall through to z.
Matrix3x3f AxisRotation(int axis, float angle)
{
    Matrix3x3f m;
    AxisAngleToMatrix3x3(axis == 0 ? Vector3f::AxisX : (axis == 1 ? Vector3f::AxisY : Vector3f::AxisZ), angle, &m);
    return m;
}

// The rotation of the Euler angles built independently as a product of axis rotation matrices,
// the last-applied axis leftmost.
Matrix3x3f ReferenceMatrix(const Vector3f& euler, EulerOrder order)
{
    // The enum value picks the row, so the enumerators must be numbered in the same sequence as
    // the rows of kAxesInOrder. Renumbering them would make the reference wrong without a compile
    // error.
    const int* axes = kAxesInOrder[static_cast<int>(order)];
    // For ZXY the row is {2, 0, 1}, which builds Ry * Rx * Rz. A column vector meets the rightmost
    // factor first, so z turns first and y last.
    Matrix3x3f m = AxisRotation(axes[2], euler[axes[2]]);
    m *= AxisRotation(axes[1], euler[axes[1]]);
    m *= AxisRotation(axes[0], euler[axes[0]]);
    return m;
}

// A quarter turn about the middle axis lines up the first and last axes, which is the gimbal lock
// case. For ZXY the middle axis is 0, that is x.
int MiddleAxis(EulerOrder order) { return kAxesInOrder[static_cast<int>(order)][1]; }
int FirstAxis(EulerOrder order) { return kAxesInOrder[static_cast<int>(order)][0]; }
int LastAxis(EulerOrder order) { return kAxesInOrder[static_cast<int>(order)][2]; }

// Angles are in radians. Some exceed a quarter turn on an axis that is the middle one in certain
// orders, such as x = -2.5 in ZXY, so tests that compare angles clamp the middle one first.
const Vector3f kAngleTable[] = {
    {0.3f, -0.7f, 1.1f}, {-2.5f, 0.2f, 3.0f}, {1.0f, 1.2f, -0.4f}, {Deg2Rad(170.0f), Deg2Rad(-60.0f), Deg2Rad(45.0f)},
    {0.0f, 0.0f, 0.5f},  {-0.1f, 0.0f, 0.0f}, {2.0f, -1.5f, -2.9f},
};

TEST(EulerConversion, ZeroAnglesGiveIdentityWhenAnyOrder)
{
    for (EulerOrder order : kAllOrders)
    {
        SCOPED_TRACE(testing::Message() << "order " << static_cast<int>(order));
        EXPECT_EQ(EulerToQuaternion(Vector3f::Zero, order), Quaternionf::Identity());
    }
}

TEST(EulerConversion, QuaternionMatchesAxisRotationProductWhenEveryOrder)
{
    for (EulerOrder order : kAllOrders)
        for (const Vector3f& euler : kAngleTable)
        {
            SCOPED_TRACE(testing::Message() << "order " << static_cast<int>(order) << " euler " << euler);
            // Comparing matrices removes the sign ambiguity: q and -q are the same rotation and
            // give the same matrix.
            const Matrix3x3f fromQuaternion = QuaternionToMatrix3x3(EulerToQuaternion(euler, order));
            EXPECT_TRUE(Matrix3x3Near(fromQuaternion, ReferenceMatrix(euler, order), 2e-6f));
        }
}

// Zero angles skip the library's sine and cosine: the bits must be those of the library terms, signed zeros
// included, in every order.
TEST(EulerConversion, ZeroAnglesGiveTheLibraryTermsBitsWhenAnyOrder)
{
    // Both signed zeros are covered, and 1e-30 is tiny but not zero. Its half-angle sine is 5e-31,
    // so a shortcut that took near-zero angles for zero would change the bits.
    const float values[] = {0.0f, -0.0f, 0.7f, -2.9f, 1e-30f};
    auto turn = [](float angle) { return std::pair{std::sin(angle * 0.5f), std::cos(angle * 0.5f)}; };
    for (EulerOrder order : kAllOrders)
        for (float x : values)
            for (float y : values)
                for (float z : values)
                {
                    SCOPED_TRACE(testing::Message() << "order " << static_cast<int>(order) << " euler "
                                                    << std::bit_cast<uint32_t>(x) << " " << std::bit_cast<uint32_t>(y)
                                                    << " " << std::bit_cast<uint32_t>(z));
                    const auto [sx, cx] = turn(x);
                    const auto [sy, cy] = turn(y);
                    const auto [sz, cz] = turn(z);
                    const Quaternionf q[3] = {{sx, 0.0f, 0.0f, cx}, {0.0f, sy, 0.0f, cy}, {0.0f, 0.0f, sz, cz}};
                    const int* axes = kAxesInOrder[static_cast<int>(order)];
                    // Float products depend on the order of the operations, so the factors must be
                    // multiplied as in the conversion, with the last-applied axis on the left.
                    const Quaternionf expected = QuaternionMultiply3(q[axes[2]], q[axes[1]], q[axes[0]]);
                    const Quaternionf actual = EulerToQuaternion(Vector3f(x, y, z), order);
                    // The bits are compared because == treats 0.0 and -0.0 as equal and would hide
                    // a lost sign.
                    EXPECT_EQ(std::bit_cast<uint32_t>(actual.x), std::bit_cast<uint32_t>(expected.x));
                    EXPECT_EQ(std::bit_cast<uint32_t>(actual.y), std::bit_cast<uint32_t>(expected.y));
                    EXPECT_EQ(std::bit_cast<uint32_t>(actual.z), std::bit_cast<uint32_t>(expected.z));
                    EXPECT_EQ(std::bit_cast<uint32_t>(actual.w), std::bit_cast<uint32_t>(expected.w));
                }
}

TEST(EulerConversion, SingleAxisQuaternionIsHalfAngleSineAndCosine)
{
    // The half angle is 45 degrees, so x and w are both about 0.7071 while y and z stay zero.
    const Quaternionf q = EulerToQuaternion(Vector3f(kHalfPI, 0.0f, 0.0f), EulerOrder::ZXY);
    EXPECT_TRUE(QuaternionNear(q, Quaternionf(std::sin(kHalfPI / 2), 0.0f, 0.0f, std::cos(kHalfPI / 2)), 1e-7f));
}

TEST(EulerConversion, RoundTripGivesSameAnglesWhenAwayFromSingularity)
{
    // Angles with |middle| < 89.9 degrees and the other two in (-180, 180) come back unchanged.
    for (EulerOrder order : kAllOrders)
        for (const Vector3f& table : kAngleTable)
        {
            Vector3f euler = table;
            // Past a quarter turn, a different triple with a smaller middle angle describes the
            // same rotation, and the way back could not return the input. With x in the middle,
            // -2.5 is pulled to -89 degrees, about -1.553.
            euler[MiddleAxis(order)] = Clamp(euler[MiddleAxis(order)], Deg2Rad(-89.0f), Deg2Rad(89.0f));
            SCOPED_TRACE(testing::Message() << "order " << static_cast<int>(order) << " euler " << euler);
            const Quaternionf q = EulerToQuaternion(euler, order);
            EXPECT_TRUE(VectorNear(QuaternionToEuler(q, order), euler, 2e-5f));
        }
}

TEST(EulerConversion, ScalarSingularBranchZeroesFirstAxisAndKeepsRotationWhenMiddleAxisIsQuarterTurn)
{
    for (EulerOrder order : kAllOrders)
        for (float sign : {1.0f, -1.0f})
            for (float other : {0.0f, 0.4f, -1.3f})
            {
                Vector3f euler;
                euler[MiddleAxis(order)] = sign * kHalfPI;
                euler[FirstAxis(order)] = other;
                euler[LastAxis(order)] = 0.7f;
                SCOPED_TRACE(testing::Message() << "order " << static_cast<int>(order) << " euler " << euler);
                const Quaternionf q = EulerToQuaternion(euler, order);
                // At the quarter turn, only a sum or difference of the outer angles matters, so
                // one of them can be zero. For ZXY with x = +90 degrees, z = 0.4 and y = 0.7, the
                // same rotation is z = 0 and y = 0.7 - 0.4 = 0.3.
                const Vector3f back = QuaternionToEuler(q, order);
                EXPECT_EQ(back[FirstAxis(order)], 0.0f);
                // Gimbal lock: the angles differ, the rotation must not.
                EXPECT_TRUE(SameRotation(EulerToQuaternion(back, order), q, 1e-5f));
            }
}

TEST(EulerConversion, FastSingularBranchZeroesLastAxisAndKeepsRotationWhenMiddleAxisIsQuarterTurn)
{
    for (EulerOrder order : kAllOrders)
        for (float sign : {1.0f, -1.0f})
            for (float other : {0.0f, 0.4f, -1.3f})
            {
                Vector3f euler;
                euler[MiddleAxis(order)] = sign * kHalfPI;
                euler[FirstAxis(order)] = 0.7f;
                euler[LastAxis(order)] = other;
                SCOPED_TRACE(testing::Message() << "order " << static_cast<int>(order) << " euler " << euler);
                const Quaternionf q = EulerToQuaternion(euler, order);
                // The fast conversion gives up the last axis where the scalar one gives up the
                // first. For ZXY with x = +90 degrees, z = 0.7 and y = 0.4 come back as y = 0 and
                // z = 0.3. Code that switches between the two must not expect equal angles here.
                const Vector4f fast = QuaternionToEulerFast(q, order);
                const Vector3f back(fast.x, fast.y, fast.z);
                EXPECT_EQ(back[LastAxis(order)], 0.0f);
                EXPECT_TRUE(SameRotation(EulerToQuaternion(back, order), q, 1e-5f));
            }
}

TEST(EulerConversion, FastConversionAgreesWithScalarWhenAwayFromSingularity)
{
    for (EulerOrder order : kAllOrders)
        for (const Vector3f& table : kAngleTable)
        {
            Vector3f euler = table;
            // The limit is tighter than the 89 degrees of the round trip test, so y = -1.5 (about
            // -85.9 degrees) is also pulled in when y is the middle axis. Near the quarter turn
            // the two conversions may differ, since they zero different axes.
            euler[MiddleAxis(order)] = Clamp(euler[MiddleAxis(order)], Deg2Rad(-85.0f), Deg2Rad(85.0f));
            SCOPED_TRACE(testing::Message() << "order " << static_cast<int>(order) << " euler " << euler);
            const Quaternionf q = EulerToQuaternion(euler, order);
            const Vector3f scalar = QuaternionToEuler(q, order);
            const Vector4f fast = QuaternionToEulerFast(q, order);
            EXPECT_TRUE(VectorNear(Vector3f(fast.x, fast.y, fast.z), scalar, 1e-5f));
        }
}

TEST(EulerConversion, FastConversionHandlesZeroDenominatorWhenOuterAngleIsQuarterTurn)
{
    // (0, 90, 0) in ZXY: the y arctangent has denominator w^2 - y^2 = 0, where an unguarded
    // reciprocal estimate would produce NaN.
    const Vector3f euler(0.0f, kHalfPI, 0.0f);
    const Quaternionf q = EulerToQuaternion(euler, EulerOrder::ZXY);
    const Vector4f fast = QuaternionToEulerFast(q, EulerOrder::ZXY);
    EXPECT_TRUE(VectorNear(Vector3f(fast.x, fast.y, fast.z), euler, 1e-5f));
}

TEST(EulerConversion, FastConversionGivesZerosWhenOrderIsUnknown)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f), EulerOrder::ZXY);
    // The six orders use the values 0 to 5, so 6 is the first one that names no order.
    EXPECT_EQ(QuaternionToEulerFast(q, static_cast<EulerOrder>(6)), Vector4f());
}

TEST(EulerConversion, SingularityLimitIsTheDocumentedFloat)
{
    // 0.5 is 0x3F000000, so this literal lies 34 float steps below it. The check pins the exact
    // float that the decimal text rounds to.
    EXPECT_EQ(std::bit_cast<uint32_t>(0.499999f), 0x3EFFFFDEu);
}

TEST(EulerConversion, AsinAngleClampsWhenArgumentRoundsPastOne)
{
    // std::asin gives NaN outside [-1, 1], so without the clamp these comparisons would fail.
    EXPECT_FLOAT_EQ(AsinAngle(1.0f, 1.0000001f), kHalfPI);
    EXPECT_FLOAT_EQ(AsinAngle(-1.0f, 1.0000001f), -kHalfPI);
    EXPECT_FLOAT_EQ(AsinAngle(1.0f, -1.5f), -kHalfPI);
}

TEST(EulerConversion, NonUnitQuaternionUsesWrittenOutSquaresWhenConverting)
{
    // The formulas use the sums of squares, so a uniformly scaled quaternion gives the same
    // arctangent angles (both arguments scale alike) in the regular case.
    const Quaternionf q = EulerToQuaternion(Vector3f(0.2f, 0.5f, -0.3f), EulerOrder::ZXY);
    const Vector3f unit = QuaternionToEuler(q, EulerOrder::ZXY);
    // Squares grow by 1.001 * 1.001 = 1.002001, a factor that cancels between the two arguments of
    // an arctangent. The middle angle x is not compared, because it is not one of the arctangent
    // angles.
    const Vector3f scaled = QuaternionToEuler(q * 1.001f, EulerOrder::ZXY);
    EXPECT_NEAR(scaled.y, unit.y, 1e-6f);
    EXPECT_NEAR(scaled.z, unit.z, 1e-6f);
}
} // namespace EulerConversionTests
