/*
 * Does the arithmetic, comparison, conversion and text of float colours and byte colours. Float
 * colours are worked on channel by channel with no clamping of results, while comparison by
 * operator and hashing go through Vector4. Byte colours have no arithmetic beyond blending; other
 * work converts them to floats and back. Both ways into bytes end in ToByte, which truncates and
 * relies on its callers for the range.
 */
#include "ScriptAPI/Core/Color.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/ValueTypeSupport.h"
#include "ScriptAPI/Core/ValueTypeText.h"

namespace QuarnEngine
{
namespace ColorConversion
{
// Truncates toward zero. A NaN channel gives 0: converting NaN to an integer has no defined result.
uint8_t ToByte(float value)
{
    // The cast is defined only while the truncated value fits 0 to 255, so callers bring it into
    // range first; 254.9 gives 254.
    return value == value ? static_cast<uint8_t>(value) : 0;
}
} // namespace ColorConversion

void Color::Ctor(float newR, float newG, float newB, float newA)
{
    r = newR;
    g = newG;
    b = newB;
    a = newA;
}

void Color::Ctor(float newR, float newG, float newB)
{
    Ctor(newR, newG, newB, 1.0f);
}
// Leaves alpha alone, unlike operator* with a float, which scales all four channels.
Color Color::ScaledRGB(float f) const
{
    return Color{r * f, g * f, b * f, a};
}

// Each channel through the native, alpha kept.
Color Color::get_linear() const
{
    return Color{Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a};
}

// Alpha takes no part. The result may exceed 1: (0.2, 3, 1, 1) gives 3.
float Color::get_maxColorComponent() const
{
    return Mathf::Max(Mathf::Max(r, g), b);
}

bool Color::Equals(Color other) const
{
    return FloatEquals(r, other.r) && FloatEquals(g, other.g) && FloatEquals(b, other.b) && FloatEquals(a, other.a);
}

// A null from AsBoxed means there is no Color to compare with, and the answer is false rather than
// an exception.
bool Color::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    const Color* value = AsBoxed<Color>(other);
    return value != nullptr && Equals(*value);
}

// Hashes as the Vector4 of the same four numbers, so a colour and its converted vector share a
// hash code.
int32_t Color::GetHashCode() const
{
    return op_Implicit(*this).GetHashCode();
}

// With t held to 0..1 the blend never extrapolates; alpha is blended like the rest. From 0.2 to
// 0.6 at t 0.5 a channel gives 0.4.
Color Color::Lerp(Color a, Color b, float t)
{
    t = Mathf::Clamp01(t);
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Color::op_Addition(Color a, Color b)
{
    return Color{a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
Color Color::op_Subtraction(Color a, Color b)
{
    return Color{a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
Color Color::op_Multiply(Color a, Color b)
{
    return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
Color Color::op_Multiply(Color a, float f)
{
    return Color{a.r * f, a.g * f, a.b * f, a.a * f};
}
Color Color::op_Division(Color a, float f)
{
    return Color{a.r / f, a.g / f, a.b / f, a.a / f};
}
// Being tolerant, this can hold for two colours whose hash codes differ, so it cannot stand in for
// Equals in a hashed lookup.
bool Color::op_Equality(Color lhs, Color rhs)
{
    return Vector4::op_Equality(op_Implicit(lhs), op_Implicit(rhs));
}
bool Color::op_Inequality(Color lhs, Color rhs)
{
    return !op_Equality(lhs, rhs);
}
Vector4 Color::op_Implicit(Color c)
{
    return Vector4{c.r, c.g, c.b, c.a};
}
Color Color::op_Implicit(Vector4 v)
{
    return Color{v.x, v.y, v.z, v.w};
}

void Color32::Ctor(uint8_t newR, uint8_t newG, uint8_t newB, uint8_t newA)
{
    r = newR;
    g = newG;
    b = newB;
    a = newA;
}

// The difference is taken as an integer (it may be negative), then blended in floats and truncated.
Color32 Color32::Lerp(Color32 a, Color32 b, float t)
{
    t = Mathf::Clamp01(t);
    auto channel = [t](uint8_t from, uint8_t to)
    { return ColorConversion::ToByte(static_cast<float>(from) + static_cast<float>(to - from) * t); };
    // From 200 to 100 at t 0.25 a channel has the difference -100 and gives 200 - 25 = 175.
    return Color32{channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

Color32 Color32::op_Implicit(Color c)
{
    using ColorConversion::ToByte;
    // Clamping comes before scaling so that the product stays within what ToByte can cast: 2.0
    // gives 255, and 0.999 gives 254.
    return Color32{ToByte(Mathf::Clamp01(c.r) * 255.0f), ToByte(Mathf::Clamp01(c.g) * 255.0f),
                   ToByte(Mathf::Clamp01(c.b) * 255.0f), ToByte(Mathf::Clamp01(c.a) * 255.0f)};
}

// Truncation on the way in is not undone: 0.5 becomes 127, which comes back as about 0.498.
Color Color32::op_Implicit(Color32 c)
{
    return Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

ScriptRuntime::Ref<System::String> Color::ToString() const
{
    return FormatValueText(SCRIPT_STR("rgba({0:F3}, {1:F3}, {2:F3}, {3:F3})"), r, g, b, a);
}

ScriptRuntime::Ref<System::String> Color32::ToString() const
{
    return FormatValueText(SCRIPT_STR("rgba({0}, {1}, {2}, {3})"), r, g, b, a);
}
} // namespace QuarnEngine
