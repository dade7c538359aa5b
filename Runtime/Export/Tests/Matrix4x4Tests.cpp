// QuarnEngine.Matrix4x4 from script code, through its natives as registered at start-up.
#include "ScriptAPI/Core/Matrix4x4.h"

#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace Matrix4x4Tests
{
using QuarnEngine::Matrix4x4;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;

// Components are compared one by one with an absolute tolerance, and EXPECT does not stop the
// test, so one bad vector can report up to three failures.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Walks the flat storage index, so a reported element i is row i % 4, column i / 4: element 13 is
// row 1, column 3.
void ExpectNear(const Matrix4x4& actual, const Matrix4x4& expected, float tolerance = 1e-5f)
{
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.get_Item(i), expected.get_Item(i), tolerance) << "element " << i;
}

// True only when the call raises this one managed exception. A normal return or another managed
// exception gives false, while a C++ exception of an unrelated type passes through and fails the
// test.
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

// Elements 1..16 in storage order.
Matrix4x4 Counting()
{
    // The element at (row, column) ends up as row + 4 * column + 1, so each value tells where it
    // was stored.
    Matrix4x4 m{};
    for (int32_t i = 0; i < 16; ++i)
        m.set_Item(i, static_cast<float>(i + 1));
    return m;
}

TEST(Matrix4x4, ElementsAreStoredColumnByColumnWhenIndexed)
{
    const Matrix4x4 m = Counting();
    struct Case
    {
        int32_t row;
        int32_t column;
        float expected;
    };
    // The pair is folded into row + 4 * column: (2, 1) is index 6 and holds 7. The row has no
    // range check of its own, which is why (4, 0) gives index 4, value 5, instead of raising.
    const Case cases[] = {{0, 0, 1}, {0, 3, 13}, {3, 0, 4}, {2, 1, 7}, {4, 0, 5}}; // (4, 0) reaches (0, 1)
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        EXPECT_EQ(m.get_Item(c.row, c.column), c.expected);
    }
    EXPECT_EQ(m.m03, 13.0f);
    EXPECT_TRUE(m.GetColumn(1).Equals(Vector4{5, 6, 7, 8}));

    // A row is spread over storage with a stride of four, so row 1 lands in elements 1, 5, 9 and
    // 13.
    Matrix4x4 rows = Matrix4x4::get_zero();
    rows.SetRow(1, Vector4{1, 2, 3, 4});
    EXPECT_EQ(rows.m10, 1.0f);
    EXPECT_EQ(rows.m11, 2.0f);
    EXPECT_EQ(rows.m12, 3.0f);
    EXPECT_EQ(rows.m13, 4.0f);
    Matrix4x4 columns = Matrix4x4::get_zero();
    columns.SetColumn(2, Vector4{1, 2, 3, 4});
    EXPECT_TRUE(columns.GetColumn(2).Equals(Vector4{1, 2, 3, 4}));

    Matrix4x4 target = Matrix4x4::get_zero();
    EXPECT_TRUE(RaisesIndexOutOfRange([&] { target.get_Item(16); }));
    EXPECT_TRUE(RaisesIndexOutOfRange([&] { target.get_Item(-1); }));
    // Column 4 would begin at element 16, one past the end, so even its first access is out of
    // range.
    EXPECT_TRUE(RaisesIndexOutOfRange([&] { target.GetColumn(4); }));
    EXPECT_TRUE(RaisesIndexOutOfRange([&] { target.SetColumn(4, Vector4{1, 1, 1, 1}); }));
    EXPECT_TRUE(target.Equals(Matrix4x4::get_zero())); // the first write raised: nothing written
    // A row index of 5 writes 5, 9 and 13 before 17 raises.
    EXPECT_TRUE(RaisesIndexOutOfRange([&] { target.SetRow(5, Vector4{1, 2, 3, 4}); }));
    // The exception does not roll back earlier writes, so target is no longer zero from here on.
    EXPECT_EQ(target.get_Item(5), 1.0f);
    EXPECT_EQ(target.get_Item(13), 3.0f);
}

TEST(Matrix4x4, ProductsAndTransformsApplyTheRightOperandFirstWhenCombined)
{
    const Matrix4x4 move = Matrix4x4::Translate(Vector3{1, 2, 3});
    ExpectNear(move.MultiplyPoint3x4(Vector3{0, 0, 0}), Vector3{1, 2, 3});
    // A direction ignores the translation column, whereas both point transforms add it.
    ExpectNear(move.MultiplyVector(Vector3{1, 0, 0}), Vector3{1, 0, 0});
    ExpectNear(move.MultiplyPoint(Vector3{1, 1, 1}), Vector3{2, 3, 4});

    const Matrix4x4 turn =
        Matrix4x4::TRS(Vector3{0, 0, 0}, Quaternion::AngleAxis(90, Vector3{0, 0, 1}), Vector3{1, 1, 1});
    const Vector3 p{1, 0, 0};
    // The order matters: the quarter turn takes p to (0, 1, 0), so move * turn gives (1, 3, 3),
    // while turn * move first reaches (2, 2, 3) and then turns it to (-2, 2, 3).
    ExpectNear((move * turn).MultiplyPoint3x4(p), move.MultiplyPoint3x4(turn.MultiplyPoint3x4(p)));
    ExpectNear((turn * move).MultiplyPoint3x4(p), turn.MultiplyPoint3x4(move.MultiplyPoint3x4(p)));
    ExpectNear(Counting() * Matrix4x4::get_identity(), Counting());
    // A vector with a single 1 in its second component picks out column 1.
    const Vector4 column = Counting() * Vector4{0, 1, 0, 0};
    EXPECT_TRUE(column.Equals(Vector4{5, 6, 7, 8}));

    // A projection whose row 3 is (0, 0, -1, 0) divides by -z.
    Matrix4x4 projection = Matrix4x4::get_identity();
    projection.SetRow(3, Vector4{0, 0, -1, 0});
    // Here w is -(-2) = 2, so the point (2, 4, -2) is halved.
    ExpectNear(projection.MultiplyPoint(Vector3{2, 4, -2}), Vector3{1, 2, -1});

    // TRS is translation * rotation * scale.
    const Quaternion rotation = Quaternion::Euler(10, 20, 30);
    const Matrix4x4 trs = Matrix4x4::TRS(Vector3{1, 2, 3}, rotation, Vector3{2, 3, 4});
    const Vector3 q{1, -1, 0.5f};
    ExpectNear(trs.MultiplyPoint3x4(q), rotation * Vector3::Scale(q, Vector3{2, 3, 4}) + Vector3{1, 2, 3});
    Matrix4x4 set = Matrix4x4::get_zero();
    set.SetTRS(Vector3{1, 2, 3}, rotation, Vector3{2, 3, 4});
    // Equals is exact, so both routes must produce identical elements, not merely close ones.
    EXPECT_TRUE(set.Equals(trs));
}

TEST(Matrix4x4, InverseIsZeroWhenTheMatrixIsSingular)
{
    const Matrix4x4 trs = Matrix4x4::TRS(Vector3{1, 2, 3}, Quaternion::Euler(10, 20, 30), Vector3{2, 3, 4});
    ExpectNear(trs * trs.get_inverse(), Matrix4x4::get_identity());
    ExpectNear(Matrix4x4::Inverse(Matrix4x4::get_identity()), Matrix4x4::get_identity());
    // A singular matrix yields all zeros and raises nothing, so callers have to test the result.
    // The zero is exact, hence Equals and no tolerance.
    EXPECT_TRUE(Matrix4x4::Inverse(Matrix4x4::get_zero()).Equals(Matrix4x4::get_zero()));

    Matrix4x4 zeroRow = Counting();
    zeroRow.SetRow(2, Vector4{0, 0, 0, 0});
    EXPECT_TRUE(Matrix4x4::Inverse(zeroRow).Equals(Matrix4x4::get_zero()));
    Matrix4x4 repeatedRow = Matrix4x4::get_identity();
    repeatedRow.SetRow(3, Vector4{1, 0, 0, 0}); // equal to row 0
    EXPECT_TRUE(repeatedRow.get_inverse().Equals(Matrix4x4::get_zero()));

    const Matrix4x4 transposed = Counting().get_transpose();
    EXPECT_EQ(transposed.get_Item(0, 3), Counting().get_Item(3, 0));
    EXPECT_TRUE(Matrix4x4::Transpose(transposed).Equals(Counting()));
}

TEST(Matrix4x4, OrthoMapsTheBoxOntoTheUnitCubeWhenBuilt)
{
    const Matrix4x4 ortho = Matrix4x4::Ortho(-2, 6, -1, 3, 1, 11);
    ExpectNear(ortho.MultiplyPoint(Vector3{-2, -1, -1}), Vector3{-1, -1, -1}); // near plane at z = -near
    ExpectNear(ortho.MultiplyPoint(Vector3{6, 3, -11}), Vector3{1, 1, 1});
    // The box is 8 wide, 4 high and 10 deep. The scale in x is 2 / 8 = 0.25 with offset -(6 - 2) /
    // 8 = -0.5; in z the scale is -2 / 10 = -0.2 with offset -(11 + 1) / 10 = -1.2.
    EXPECT_FLOAT_EQ(ortho.m00, 0.25f);
    EXPECT_FLOAT_EQ(ortho.m03, -0.5f);
    EXPECT_FLOAT_EQ(ortho.m22, -0.2f);
    EXPECT_FLOAT_EQ(ortho.m23, -1.2f);
    EXPECT_EQ(ortho.m30, 0.0f);
    EXPECT_EQ(ortho.m33, 1.0f);
}

TEST(Matrix4x4, EqualsIsExactWhenElementsAreNaN)
{
    Matrix4x4 a = Counting();
    Matrix4x4 b = Counting();
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    a.m21 = std::numeric_limits<float>::quiet_NaN();
    b.m21 = std::numeric_limits<float>::quiet_NaN();
    // NaN differs from itself, so two matrices with the same NaN element are unequal even though
    // every other element matches.
    EXPECT_FALSE(a.Equals(b));
    EXPECT_TRUE(Counting().Equals(ScriptRuntime::Box(Counting())));
    // A boxed value of another type compares as unequal and does not raise.
    EXPECT_FALSE(Counting().Equals(ScriptRuntime::Box(Vector4{1, 2, 3, 4})));
    EXPECT_EQ(Matrix4x4::get_zero().GetHashCode(), 0);
    ScriptRuntime::DrainDeferredReleases();
}
} // namespace Matrix4x4Tests
