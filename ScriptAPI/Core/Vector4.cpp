/*
 * Implements the four-float vector around Dot, from which the squared length, the length and so
 * normalising are derived. Equals and GetHashCode work on exact values, while op_Equality allows a
 * small distance. Conversions from the smaller vectors fill the absent components with zero.
 */
#include "ScriptAPI/Core/Vector4.h"

#include "ScriptAPI/Core/ValueTypeSupport.h"
#include "ScriptAPI/Core/ValueTypeText.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cmath>
#include <limits>

namespace QuarnEngine
{
namespace Vector4Constants
{
// Same limits as the smaller vectors use: a length for normalising, and a squared distance for ==.
constexpr float kNormalizeEpsilon = 0.00001f;
constexpr float kEqualitySqrEpsilon = 9.99999944e-11f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
} // namespace Vector4Constants

void Vector4::Ctor(float newX, float newY, float newZ, float newW)
{
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
}

void Vector4::Ctor(float newX, float newY)
{
    Ctor(newX, newY, 0.0f, 0.0f);
}

// Script indices 0 to 3 follow this order, with w last.
constexpr float Vector4::*const kVector4Fields[] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};

float Vector4::get_Item(int32_t index) const
{
    return FieldAt(*this, kVector4Fields, index);
}

void Vector4::set_Item(int32_t index, float value)
{
    FieldAt(*this, kVector4Fields, index) = value;
}

float Vector4::get_sqrMagnitude() const
{
    return Dot(*this, *this);
}
float Vector4::Magnitude(Vector4 a)
{
    return std::sqrt(Dot(a, a));
}

Vector4 Vector4::Normalize(Vector4 a)
{
    const float length = Magnitude(a);
    // The test is strict, and a NaN length fails it as well, so both tiny and NaN vectors give
    // zero. (3, 0, 0, 4) has length 5 and becomes (0.6, 0, 0, 0.8).
    if (length > Vector4Constants::kNormalizeEpsilon)
        return op_Division(a, length);
    return get_zero();
}

Vector4 Vector4::get_normalized() const
{
    return Normalize(*this);
}

bool Vector4::Equals(Vector4 other) const
{
    return x == other.x && y == other.y && z == other.z && w == other.w;
}

bool Vector4::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    const Vector4* value = AsBoxed<Vector4>(other);
    return value != nullptr && Equals(*value);
}

int32_t Vector4::GetHashCode() const
{
    // w has its own shift, so that it does not cancel against an equal x, y or z: 1 on w alone
    // gives 0x1FC00000, on z alone 0x0FE00000.
    return FloatHash(x) ^ ShiftLeft(FloatHash(y), 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
}

Vector4 Vector4::get_positiveInfinity()
{
    const float inf = Vector4Constants::kInfinity;
    return Vector4{inf, inf, inf, inf};
}

Vector4 Vector4::get_negativeInfinity()
{
    const float inf = Vector4Constants::kInfinity;
    return Vector4{-inf, -inf, -inf, -inf};
}

float Vector4::Dot(Vector4 a, Vector4 b)
{
    // The parentheses spell out the order of the sum. Float addition is not associative, so
    // regrouping could change the last bits of each length and normalised vector.
    return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}
Vector4 Vector4::op_Multiply(Vector4 a, float d)
{
    return Vector4{a.x * d, a.y * d, a.z * d, a.w * d};
}
Vector4 Vector4::op_Division(Vector4 a, float d)
{
    return Vector4{a.x / d, a.y / d, a.z / d, a.w / d};
}

bool Vector4::op_Equality(Vector4 lhs, Vector4 rhs)
{
    const float dx = lhs.x - rhs.x;
    const float dy = lhs.y - rhs.y;
    const float dz = lhs.z - rhs.z;
    const float dw = lhs.w - rhs.w;
    // A difference of 0.00002 in w alone gives 4e-10 and makes the vectors unequal. A NaN
    // difference also does, as two infinities of the same sign produce.
    return ((dx * dx + dy * dy) + dz * dz) + dw * dw < Vector4Constants::kEqualitySqrEpsilon;
}

bool Vector4::op_Inequality(Vector4 lhs, Vector4 rhs)
{
    return !op_Equality(lhs, rhs);
}
Vector4 Vector4::op_Implicit(Vector3 v)
{
    // w becomes 0, not 1, which matters when the result is multiplied as a homogeneous point.
    return Vector4{v.x, v.y, v.z, 0.0f};
}
Vector4 Vector4::op_Implicit(Vector2 v)
{
    return Vector4{v.x, v.y, 0.0f, 0.0f};
}

ScriptRuntime::Ref<System::String> Vector4::ToString() const
{
    // Two decimals are for display only: vectors that differ by less can read the same.
    return FormatValueText(SCRIPT_STR("({0:F2}, {1:F2}, {2:F2}, {3:F2})"), x, y, z, w);
}
} // namespace QuarnEngine
