// The text of the script value types: each type's format over its components, under the invariant
// culture, for ordinary values and for the ones the number formatter treats specially (negative zero,
// NaN, infinities, large values).
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector3Int.h"
#include "ScriptAPI/Core/Vector4.h"

#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace ValueTypeTextTests
{
using namespace QuarnEngine;
using ScriptRuntime::Ref;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

TEST(ValueTypeText, FloatVectorsShowTwoDecimalsWhenFormattedByDefault)
{
    struct Case
    {
        Vector3 value;
        const char* text;
    };
    const Case cases[] = {
        {{1.0f, 2.5f, -3.25f}, "(1.00, 2.50, -3.25)"},
        // Rounding is of the float's exact value: 0.005f lies just below 0.005, 0.375f exactly on the half.
        {{0.005f, 0.375f, 1.005f}, "(0.00, 0.38, 1.00)"},
        // A value that rounds to zero shows no sign, negative zero included.
        {{-0.0f, -0.001f, 0.0f}, "(0.00, 0.00, 0.00)"},
        {{kNaN, kInfinity, -kInfinity}, "(NaN, Infinity, -Infinity)"},
        // Fixed notation however large: every digit of the float's exact value.
        {{1e20f, -16777217.0f, 3.4028235e38f},
         "(100000002004087734272.00, -16777216.00, 340282346638528859811704183484516925440.00)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(c.value.ToString()), c.text);
    EXPECT_EQ(Utf8(Vector2{1.5f, -2.0f}.ToString()), "(1.50, -2.00)");
    EXPECT_EQ(Utf8(Vector4{1.0f, 2.0f, 3.0f, -4.125f}.ToString()), "(1.00, 2.00, 3.00, -4.13)");
    EXPECT_EQ(Utf8(Quaternion{0.0f, 0.70710677f, 0.0f, 0.70710677f}.ToString()), "(0.00, 0.71, 0.00, 0.71)");
}

TEST(ValueTypeText, Vector2FormatsEachComponentAloneWhenGivenANumberFormat)
{
    const Vector2 value{1234.5678f, -0.5f};
    struct Case
    {
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {"F0", "(1235, -1)"},   {"F3", "(1234.568, -0.500)"}, {"N1", "(1,234.6, -0.5)"},
        {"E2", "(1.23E+003, -5.00E-001)"},
        {"", "(1234.5677, -0.5)"}, // the shortest text that reads back as the same float
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(value.ToString(System::String::FromUtf8(c.format))), c.text) << c.format;
    EXPECT_EQ(Utf8(value.ToString(Ref<System::String>())), Utf8(value.ToString(System::String::FromUtf8(""))));
    EXPECT_EQ(Utf8(Vector2{kNaN, -0.0f}.ToString(System::String::FromUtf8("F1"))), "(NaN, 0.0)");
    // A format the number formatter refuses raises to the script caller, as for a single float; braces
    // in it never reach the outer text as placeholders.
    for (const char* refused : {"X", "{1}"})
        EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { value.ToString(System::String::FromUtf8(refused)); }).className,
                  "FormatException")
            << refused;
}

TEST(ValueTypeText, IntegerTypesShowPlainNumbersWhenFormatted)
{
    EXPECT_EQ(Utf8(Vector2Int{-3, 2147483647}.ToString()), "(-3, 2147483647)");
    EXPECT_EQ(Utf8(Vector3Int{0, -2147483647 - 1, 7}.ToString()), "(0, -2147483648, 7)");
    EXPECT_EQ(Utf8(QuarnEngine::RectInt{-1, 2, 30, -4}.ToString()), "(x -1, y 2, w 30, h -4)");
    EXPECT_EQ(Utf8(Color32{255, 0, 128, 7}.ToString()), "rgba(255, 0, 128, 7)");
}

TEST(ValueTypeText, CompositeTypesShowTheirPartsInOrderWhenFormatted)
{
    EXPECT_EQ(Utf8(Color{1.0f, 0.5f, 0.0004f, -0.0f}.ToString()), "rgba(1.000, 0.500, 0.000, 0.000)");
    EXPECT_EQ(Utf8(Rect{1.0f, -2.5f, 1e6f, kNaN}.ToString()), "(x 1.00, y -2.50, w 1000000.00, h NaN)");
    EXPECT_EQ(Utf8(Ray{{1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}}.ToString()),
              "(origin (1.00, 2.00, 3.00), direction (0.00, 1.00, 0.00))");
    EXPECT_EQ(Utf8(Bounds{{0.0f, -1.0f, 2.0f}, {0.5f, 0.5f, 0.5f}}.ToString()),
              "(center (0.00, -1.00, 2.00), extents (0.50, 0.50, 0.50))");
    EXPECT_EQ(Utf8(Plane{{0.0f, 1.0f, 0.0f}, -2.5f}.ToString()), "(normal (0.00, 1.00, 0.00), distance -2.50)");

    Matrix4x4 m = Matrix4x4::get_identity();
    m.m03 = 5.0f;   // row 0, column 3: the translation shows at the end of the first row
    m.m31 = -0.0f;
    EXPECT_EQ(Utf8(m.ToString()), "1.00000\t0.00000\t0.00000\t5.00000\n"
                                  "0.00000\t1.00000\t0.00000\t0.00000\n"
                                  "0.00000\t0.00000\t1.00000\t0.00000\n"
                                  "0.00000\t0.00000\t0.00000\t1.00000\n");
}
// Logging a boxed struct (print(position), a "{0}" filled with a vector) shows the value's text; a
// boxed value whose class has no text of its own keeps the class name.
TEST(ValueTypeText, BoxedValueShowsItsOwnTextWhenItsClassHasOne)
{
    EXPECT_EQ(Utf8(ScriptRuntime::Box(Vector3{1.0f, 2.5f, -3.0f})->ToString()), "(1.00, 2.50, -3.00)");
    EXPECT_EQ(Utf8(ScriptRuntime::Box(Ray{{1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}})->ToString()),
              Utf8(Ray{{1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}}.ToString()));
    EXPECT_EQ(Utf8(ScriptRuntime::Box(RangeInt{})->ToString()), "QuarnEngine.RangeInt");
}
} // namespace ValueTypeTextTests
