/*
 * Supplies the parts of the three-float vector that are not inline: indexing, exact equality and
 * hashing, interpolation, angles, projection and text. Slerp and OrthoNormalize pass the vectors'
 * addresses to engine functions reached through the two call objects below, while the rest is
 * computed here. The script operators lean on the inline C++ operators of the header, the reverse
 * of Vector2, where the C++ operators call the op_ methods.
 */
#include "ScriptAPI/Core/Vector3.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/ValueTypeSupport.h"
#include "ScriptAPI/Core/ValueTypeText.h"
#include "ScriptAPI/Core/Vector4.h"

#include <cmath>
#include <limits>

namespace QuarnEngine
{
namespace Vector3Constants
{
// Below this product of lengths there is no angle to measure.
constexpr float kAngleEpsilon = 1e-15f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The template argument gives the C++ signature and the string names the native function with its
// parameter types. The two must describe the same function, because the call goes through the
// typed result of Get.
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Vector3__Slerp_Injected>
    s_Slerp("QuarnEngine.Vector3::Slerp_Injected(QuarnEngine.Vector3&,QuarnEngine.Vector3&,System.Single,QuarnEngine."
            "Vector3&)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Vector3__OrthoNormalize2>
    s_OrthoNormalize("QuarnEngine.Vector3::OrthoNormalize2(QuarnEngine.Vector3&,QuarnEngine.Vector3&)");
} // namespace Vector3Constants

void Vector3::Ctor(float newX, float newY, float newZ)
{
    x = newX;
    y = newY;
    z = newZ;
}

void Vector3::Ctor(float newX, float newY)
{
    Ctor(newX, newY, 0.0f);
}

// The order gives the script index, 0 for x to 2 for z, and the length gives the bound that
// FieldAt checks.
constexpr float Vector3::*const kVector3Fields[] = {&Vector3::x, &Vector3::y, &Vector3::z};

float Vector3::get_Item(int32_t index) const
{
    return FieldAt(*this, kVector3Fields, index);
}

void Vector3::set_Item(int32_t index, float value)
{
    FieldAt(*this, kVector3Fields, index) = value;
}

bool Vector3::Equals(Vector3 other) const
{
    // No tolerance here, unlike ==, so equal vectors always have equal hashes.
    return x == other.x && y == other.y && z == other.z;
}

bool Vector3::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    const Vector3* value = AsBoxed<Vector3>(other);
    return value != nullptr && Equals(*value);
}

int32_t Vector3::GetHashCode() const
{
    // Different shifts keep the axes apart: 1 on x, y or z alone gives 0x3F800000, 0xFE000000 or
    // 0x0FE00000. The right shift acts on a signed int and copies the sign bit, so z = -1
    // contributes 0xEFE00000.
    return FloatHash(x) ^ ShiftLeft(FloatHash(y), 2) ^ (FloatHash(z) >> 2);
}

Vector3 Vector3::get_positiveInfinity()
{
    const float inf = Vector3Constants::kInfinity;
    return Vector3{inf, inf, inf};
}

Vector3 Vector3::get_negativeInfinity()
{
    const float inf = Vector3Constants::kInfinity;
    return Vector3{-inf, -inf, -inf};
}

Vector3 Vector3::Scale(Vector3 a, Vector3 b)
{
    return Vector3{a.x * b.x, a.y * b.y, a.z * b.z};
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t)
{
    // Limits t to the segment: from (0, 0, 0) to (10, 0, 0), both t = 1 and t = 3 give (10, 0, 0).
    t = Mathf::Clamp01(t);
    return Vector3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t)
{
    Vector3 result;
    // The casts rely on Vector3 having the same layout as Vector3f, three floats in order. The
    // native writes its answer through the last pointer, and t is passed on without a clamp here.
    Vector3Constants::s_Slerp.Get()(reinterpret_cast<const Vector3f*>(&a), reinterpret_cast<const Vector3f*>(&b), t,
                                    reinterpret_cast<Vector3f*>(&result));
    return result;
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent)
{
    // Both vectors are passed by writable address, so the caller's own variables receive the
    // results.
    Vector3Constants::s_OrthoNormalize.Get()(reinterpret_cast<Vector3f*>(&normal),
                                             reinterpret_cast<Vector3f*>(&tangent));
}

float Vector3::Distance(Vector3 a, Vector3 b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float Vector3::Angle(Vector3 from, Vector3 to)
{
    const float denominator = std::sqrt(from.get_sqrMagnitude() * to.get_sqrMagnitude());
    // Tested before the division, so a zero vector gives 0 degrees instead of NaN.
    if (denominator < Vector3Constants::kAngleEpsilon)
        return 0.0f;
    const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * 57.29578f;
}

Vector3 Vector3::Project(Vector3 vector, Vector3 onNormal)
{
    const float sqrLength = Dot(onNormal, onNormal);
    // Guards the division below: a direction of almost no length has nothing to project onto.
    if (sqrLength < Mathf::Epsilon)
        return get_zero();
    const float dot = Dot(vector, onNormal);
    // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2,
    // 0, 0) has dot 6 and squared length 4, which gives (3, 0, 0).
    return Vector3{onNormal.x * dot / sqrLength, onNormal.y * dot / sqrLength, onNormal.z * dot / sqrLength};
}

Vector3 Vector3::Reflect(Vector3 inDirection, Vector3 inNormal)
{
    // Expects a unit normal: (1, -1, 0) on (0, 1, 0) has dot -1 and gives (1, 1, 0), but with (0,
    // 2, 0) the result would be (1, 7, 0).
    return inDirection + inNormal * (-2.0f * Dot(inNormal, inDirection));
}

Vector3 Vector3::Min(Vector3 lhs, Vector3 rhs)
{
    return Vector3{Mathf::Min(lhs.x, rhs.x), Mathf::Min(lhs.y, rhs.y), Mathf::Min(lhs.z, rhs.z)};
}

Vector3 Vector3::Max(Vector3 lhs, Vector3 rhs)
{
    return Vector3{Mathf::Max(lhs.x, rhs.x), Mathf::Max(lhs.y, rhs.y), Mathf::Max(lhs.z, rhs.z)};
}

// These wrappers use the header's operators, so those must keep their own arithmetic; forwarding
// them back here would recurse without end.
Vector3 Vector3::op_Addition(Vector3 a, Vector3 b)
{
    return a + b;
}
Vector3 Vector3::op_Subtraction(Vector3 a, Vector3 b)
{
    return a - b;
}
Vector3 Vector3::op_UnaryNegation(Vector3 a)
{
    return -a;
}
Vector3 Vector3::op_Multiply(Vector3 a, float d)
{
    return a * d;
}
Vector3 Vector3::op_Multiply(float d, Vector3 a)
{
    return d * a;
}
Vector3 Vector3::op_Division(Vector3 a, float d)
{
    return a / d;
}

Vector3 Vector3::op_Implicit(Vector4 v)
{
    return Vector3{v.x, v.y, v.z};
}

ScriptRuntime::Ref<System::String> Vector3::ToString() const
{
    return FormatValueText(SCRIPT_STR("({0:F2}, {1:F2}, {2:F2})"), x, y, z);
}
} // namespace QuarnEngine
