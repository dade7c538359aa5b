/*
 * Computes the arithmetic, comparisons, hashing and text of the two-component vectors. The float
 * type has two notions of sameness: Equals compares the fields exactly and pairs with GetHashCode,
 * while op_Equality accepts a small distance. Lengths come from the sum of squares, and Normalize,
 * Angle and ClampMagnitude build on it, each testing the length before dividing by it. The int
 * type compares exactly and wraps when it adds or subtracts. No state is kept between calls:
 * SmoothDamp's running velocity belongs to the caller.
 */
#include "ScriptAPI/Core/Vector2.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/ValueTypeSupport.h"
#include "ScriptAPI/Core/ValueTypeText.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"

#include <cmath>
#include <limits>

namespace QuarnEngine
{
namespace Vector2Constants
{
// Normalising divides only above this length; == holds below this squared distance (1e-5 squared).
constexpr float kNormalizeEpsilon = 0.00001f;
constexpr float kEqualitySqrEpsilon = 9.99999944e-11f;
// Below this product of lengths there is no angle to measure.
constexpr float kAngleEpsilon = 1e-15f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
} // namespace Vector2Constants

void Vector2::Ctor(float newX, float newY)
{
    x = newX;
    y = newY;
}

// The position in this table is the script index: 0 is x and 1 is y. FieldAt takes its upper bound
// from the table's length.
constexpr float Vector2::*const kVector2Fields[] = {&Vector2::x, &Vector2::y};

float Vector2::get_Item(int32_t index) const
{
    // One unsigned comparison covers both ends of the range: -1 becomes 4294967295, which is above
    // the limit just as 2 is.
    return FieldAt(*this, kVector2Fields, index);
}

void Vector2::set_Item(int32_t index, float value)
{
    // FieldAt returns a reference to the field, so the assignment writes into this vector.
    FieldAt(*this, kVector2Fields, index) = value;
}

float Vector2::get_magnitude() const
{
    return std::sqrt(x * x + y * y);
}
float Vector2::get_sqrMagnitude() const
{
    return x * x + y * y;
}
float Vector2::SqrMagnitude() const
{
    return x * x + y * y;
}

void Vector2::Normalize()
{
    const float length = get_magnitude();
    // A NaN length fails this comparison too, so such a vector becomes zero. (3, 4) has length 5
    // and becomes (0.6, 0.8).
    if (length > Vector2Constants::kNormalizeEpsilon)
        *this = op_Division(*this, length);
    else
        *this = get_zero();
}

Vector2 Vector2::get_normalized() const
{
    Vector2 copy = *this;
    copy.Normalize();
    return copy;
}

// Exact on each field: 0 equals -0, and a NaN component makes a vector unequal even to itself.
bool Vector2::Equals(Vector2 other) const
{
    return x == other.x && y == other.y;
}

bool Vector2::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    // A boxed value of another type, a Vector2Int for example, gives null here and compares
    // unequal; nothing is converted.
    const Vector2* value = AsBoxed<Vector2>(other);
    return value != nullptr && Equals(*value);
}

// Agrees with Equals, not with ==: two vectors close enough for == may hash differently. The shift
// keeps swapped components apart: (1, 0) gives 0x3F800000 and (0, 1) gives 0xFE000000.
int32_t Vector2::GetHashCode() const
{
    return FloatHash(x) ^ ShiftLeft(FloatHash(y), 2);
}

Vector2 Vector2::get_positiveInfinity()
{
    return Vector2{Vector2Constants::kInfinity, Vector2Constants::kInfinity};
}
Vector2 Vector2::get_negativeInfinity()
{
    return Vector2{-Vector2Constants::kInfinity, -Vector2Constants::kInfinity};
}

float Vector2::Dot(Vector2 lhs, Vector2 rhs)
{
    return lhs.x * rhs.x + lhs.y * rhs.y;
}
Vector2 Vector2::Scale(Vector2 a, Vector2 b)
{
    return Vector2{a.x * b.x, a.y * b.y};
}

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t)
{
    // Outside 0 to 1 the result stays at an end point instead of extrapolating.
    t = Mathf::Clamp01(t);
    return Vector2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

float Vector2::Distance(Vector2 a, Vector2 b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

float Vector2::Angle(Vector2 from, Vector2 to)
{
    // One square root of the product of the squared lengths gives the product of the lengths.
    const float denominator = std::sqrt(from.get_sqrMagnitude() * to.get_sqrMagnitude());
    if (denominator < Vector2Constants::kAngleEpsilon)
        return 0.0f;
    // Rounding can push the quotient slightly past 1 or -1, where acos returns NaN, hence the
    // clamp. For (1, 0) and (0, 1) the cosine is 0, and the factor from radians to degrees makes
    // the result 90.
    const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * 57.29578f;
}

// Counter-clockwise is positive; a zero cross term counts as positive (so opposite vectors give +180).
float Vector2::SignedAngle(Vector2 from, Vector2 to)
{
    // Angle gives the size, 0 to 180, and the cross term only the sign: from (1, 0) to (0, 1) it
    // is 1, so the result is +90.
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::ClampMagnitude(Vector2 vector, float maxLength)
{
    const float sqrLength = vector.get_sqrMagnitude();
    // Comparing squares avoids the square root for vectors already short enough. With a limit of
    // 2, (3, 4) has 25 > 4 and becomes (1.2, 1.6).
    if (sqrLength > maxLength * maxLength)
    {
        const float length = std::sqrt(sqrLength);
        return Vector2{vector.x / length * maxLength, vector.y / length * maxLength};
    }
    return vector;
}

Vector2 Vector2::Max(Vector2 lhs, Vector2 rhs)
{
    return Vector2{Mathf::Max(lhs.x, rhs.x), Mathf::Max(lhs.y, rhs.y)};
}

// Mathf.SmoothDamp on the vector as a whole: the speed limit caps the length of the change, and the
// overshoot test looks along the direction to the target.
Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime)
{
    // The floor keeps the division below finite when the caller passes zero or a negative time.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A rational approximation of exp(-x), the decay over this step: for x = 1 it gives 1 / 2.715,
    // about 0.3683, against 0.3679.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector2 change = current - target;
    // Kept because target is moved below when the change is capped, while the overshoot test needs
    // the real goal.
    const Vector2 originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    const float sqrLength = change.get_sqrMagnitude();
    if (sqrLength > maxChange * maxChange)
        change = change / std::sqrt(sqrLength) * maxChange;
    // Puts the working target at the capped distance from current. With a maximum change of 4,
    // going from (0, 0) to (10, 0) aims at (4, 0) in this step.
    target = current - change;
    // From rest at (0, 0) towards (10, 0), with smoothTime 1, deltaTime 0.5 and no effective cap,
    // change is (-10, 0) and temp is (-10, 0); the output is about (2.63, 0) and the new velocity
    // about (7.37, 0).
    const Vector2 temp = (currentVelocity + change * omega) * deltaTime;
    currentVelocity = (currentVelocity - temp * omega) * e;
    Vector2 output = target + (change + temp) * e;
    // A positive product means the output lies beyond the goal as seen from current, so the step
    // ends on the goal with no velocity left.
    if (Dot(originalTarget - current, output - originalTarget) > 0.0f)
    {
        output = originalTarget;
        currentVelocity = (output - originalTarget) / deltaTime;
    }
    return output;
}

Vector2 Vector2::op_Addition(Vector2 a, Vector2 b)
{
    return Vector2{a.x + b.x, a.y + b.y};
}
Vector2 Vector2::op_Subtraction(Vector2 a, Vector2 b)
{
    return Vector2{a.x - b.x, a.y - b.y};
}
Vector2 Vector2::op_UnaryNegation(Vector2 a)
{
    return Vector2{-a.x, -a.y};
}
Vector2 Vector2::op_Multiply(Vector2 a, Vector2 b)
{
    return Vector2{a.x * b.x, a.y * b.y};
}
Vector2 Vector2::op_Division(Vector2 a, Vector2 b)
{
    return Vector2{a.x / b.x, a.y / b.y};
}
Vector2 Vector2::op_Multiply(Vector2 a, float d)
{
    return Vector2{a.x * d, a.y * d};
}
Vector2 Vector2::op_Multiply(float d, Vector2 a)
{
    return Vector2{a.x * d, a.y * d};
}
Vector2 Vector2::op_Division(Vector2 a, float d)
{
    return Vector2{a.x / d, a.y / d};
}

// Compares the squared distance, so no root is needed: x differing by 0.000005 gives 2.5e-11 and
// is equal, by 0.00002 gives 4e-10 and is not. The relation is not transitive, and a NaN
// difference makes it false.
bool Vector2::op_Equality(Vector2 lhs, Vector2 rhs)
{
    const float dx = lhs.x - rhs.x;
    const float dy = lhs.y - rhs.y;
    return dx * dx + dy * dy < Vector2Constants::kEqualitySqrEpsilon;
}

bool Vector2::op_Inequality(Vector2 lhs, Vector2 rhs)
{
    return !op_Equality(lhs, rhs);
}
Vector2 Vector2::op_Implicit(Vector3 v)
{
    return Vector2{v.x, v.y};
}
Vector3 Vector2::op_Implicit(Vector2 v)
{
    return Vector3{v.x, v.y, 0.0f};
}
Vector2 Vector2::op_Implicit(Vector4 v)
{
    return Vector2{v.x, v.y};
}

void Vector2Int::Ctor(int32_t x, int32_t y)
{
    m_X = x;
    m_Y = y;
}

bool Vector2Int::Equals(Vector2Int other) const
{
    return m_X == other.m_X && m_Y == other.m_Y;
}

bool Vector2Int::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    const Vector2Int* value = AsBoxed<Vector2Int>(other);
    return value != nullptr && Equals(*value);
}

int32_t Vector2Int::GetHashCode() const
{
    // Unequal pairs can share a hash, but the shift separates simple swaps: (1, 2) gives 1 ^ 8 = 9
    // and (2, 1) gives 2 ^ 4 = 6.
    return m_X ^ ShiftLeft(m_Y, 2);
}

Vector2Int Vector2Int::Min(Vector2Int lhs, Vector2Int rhs)
{
    return Vector2Int{Mathf::Min(lhs.m_X, rhs.m_X), Mathf::Min(lhs.m_Y, rhs.m_Y)};
}

Vector2Int Vector2Int::Max(Vector2Int lhs, Vector2Int rhs)
{
    return Vector2Int{Mathf::Max(lhs.m_X, rhs.m_X), Mathf::Max(lhs.m_Y, rhs.m_Y)};
}

Vector2 Vector2Int::op_Implicit(Vector2Int v)
{
    // A float holds integers exactly only up to 16777216 in size; larger components may be
    // rounded.
    return Vector2{static_cast<float>(v.m_X), static_cast<float>(v.m_Y)};
}

// Wrapping, as 32-bit script ints add.
Vector2Int Vector2Int::op_Addition(Vector2Int a, Vector2Int b)
{
    return Vector2Int{static_cast<int32_t>(static_cast<uint32_t>(a.m_X) + static_cast<uint32_t>(b.m_X)),
                      static_cast<int32_t>(static_cast<uint32_t>(a.m_Y) + static_cast<uint32_t>(b.m_Y))};
}

// Goes through unsigned because signed overflow is undefined in C++: -2147483648 minus 1 gives
// 2147483647.
Vector2Int Vector2Int::op_Subtraction(Vector2Int a, Vector2Int b)
{
    return Vector2Int{static_cast<int32_t>(static_cast<uint32_t>(a.m_X) - static_cast<uint32_t>(b.m_X)),
                      static_cast<int32_t>(static_cast<uint32_t>(a.m_Y) - static_cast<uint32_t>(b.m_Y))};
}

bool Vector2Int::op_Equality(Vector2Int lhs, Vector2Int rhs)
{
    return lhs.m_X == rhs.m_X && lhs.m_Y == rhs.m_Y;
}
bool Vector2Int::op_Inequality(Vector2Int lhs, Vector2Int rhs)
{
    return !op_Equality(lhs, rhs);
}

ScriptRuntime::Ref<System::String> Vector2::ToString() const
{
    return FormatValueText(SCRIPT_STR("({0:F2}, {1:F2})"), x, y);
}

ScriptRuntime::Ref<System::String> Vector2::ToString(ScriptRuntime::Ref<System::String> format) const
{
    // Each number is turned into text first, so the outer format only places two finished strings.
    // With "F1", (1.5, 2) reads "(1.5, 2.0)".
    return FormatValueText(SCRIPT_STR("({0}, {1})"), FormatComponentText(x, format), FormatComponentText(y, format));
}

ScriptRuntime::Ref<System::String> Vector2Int::ToString() const
{
    return FormatValueText(SCRIPT_STR("({0}, {1})"), m_X, m_Y);
}
} // namespace QuarnEngine
