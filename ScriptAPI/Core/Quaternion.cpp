/*
 * Implements rotation arithmetic partly in place and partly through engine natives. Members that
 * need a native reinterpret their arguments as engine types with In, receive the answer through an
 * Out pointer to a local and return that local by value. Natives take and give Euler angles in
 * radians while the public members use degrees, so conversion happens at that border.
 * Component-wise Equals pairs with GetHashCode, whereas the == operator goes through Dot and
 * follows a different rule.
 */
#include "ScriptAPI/Core/Quaternion.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/ValueTypeSupport.h"
#include "ScriptAPI/Core/ValueTypeText.h"

namespace QuarnEngine
{
namespace QuaternionNatives
{
constexpr float kDeg2Rad = 0.0174532924f;
constexpr float kRad2Deg = 57.29578f;
// -0.0001 radian in degrees: the Euler wrap keeps tiny negative angles negative instead of near 360.
constexpr float kNegativeFlip = -0.005729578f;
// 360 plus kNegativeFlip, so both ends of the wrap leave the same small margin around a full turn.
constexpr float kPositiveFlip = 359.99426f;

// The template argument fixes the C++ signature and the string names the script method with its
// parameter types; the two have to describe the same native, since the call is made through that
// signature.
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Quaternion__Internal_FromEulerRad_Injected> s_FromEulerRad(
    "QuarnEngine.Quaternion::Internal_FromEulerRad_Injected(QuarnEngine.Vector3&,QuarnEngine.Quaternion&)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Quaternion__Internal_ToEulerRad_Injected>
    s_ToEulerRad("QuarnEngine.Quaternion::Internal_ToEulerRad_Injected(QuarnEngine.Quaternion&,QuarnEngine.Vector3&)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Quaternion__AngleAxis_Injected> s_AngleAxis(
    "QuarnEngine.Quaternion::AngleAxis_Injected(System.Single,QuarnEngine.Vector3&,QuarnEngine.Quaternion&)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Quaternion__FromToRotation_Injected>
    s_FromToRotation("QuarnEngine.Quaternion::FromToRotation_Injected(QuarnEngine.Vector3&,QuarnEngine.Vector3&,"
                     "QuarnEngine.Quaternion&)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Quaternion__LookRotation_Injected> s_LookRotation(
    "QuarnEngine.Quaternion::LookRotation_Injected(QuarnEngine.Vector3&,QuarnEngine.Vector3&,QuarnEngine.Quaternion&)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Quaternion__Inverse_Injected>
    s_Inverse("QuarnEngine.Quaternion::Inverse_Injected(QuarnEngine.Quaternion&,QuarnEngine.Quaternion&)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Quaternion__Slerp_Injected>
    s_Slerp("QuarnEngine.Quaternion::Slerp_Injected(QuarnEngine.Quaternion&,QuarnEngine.Quaternion&,System.Single,"
            "QuarnEngine.Quaternion&)");

// In and Out reinterpret the address and copy nothing, so the script structs must keep the field
// order and size of the engine types. The pointer is good only while the argument or local behind
// it lives.
const Vector3f* In(const Vector3& v)
{
    return reinterpret_cast<const Vector3f*>(&v);
}
const Quaternionf* In(const Quaternion& q)
{
    return reinterpret_cast<const Quaternionf*>(&q);
}
Vector3f* Out(Vector3& v)
{
    return reinterpret_cast<Vector3f*>(&v);
}
Quaternionf* Out(Quaternion& q)
{
    return reinterpret_cast<Quaternionf*>(&q);
}

// Shifts by one turn at most: -90 becomes 270 and 359.999 becomes about -0.001, but -0.003 stays
// as it is and -400 only reaches -40. NaN fails both tests and comes back unchanged.
float MakePositive(float degrees)
{
    if (degrees < kNegativeFlip)
        return degrees + 360.0f;
    if (degrees > kPositiveFlip)
        return degrees - 360.0f;
    return degrees;
}
} // namespace QuaternionNatives

void Quaternion::Ctor(float newX, float newY, float newZ, float newW)
{
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
}

Vector3 Quaternion::get_eulerAngles() const
{
    // Scaling comes before the wrap because the wrap limits are in degrees: a native answer of
    // -1.5708 radians becomes -90, then 270.
    return Internal_MakePositive(Internal_ToEulerRad(*this) * QuaternionNatives::kRad2Deg);
}

// Angles are not wrapped on the way in, so a -90 set here can read back as 270 from
// get_eulerAngles.
void Quaternion::set_eulerAngles(Vector3 value)
{
    *this = Internal_FromEulerRad(value * QuaternionNatives::kDeg2Rad);
}

void Quaternion::SetLookRotation(Vector3 view, Vector3 up)
{
    *this = LookRotation(view, up);
}

bool Quaternion::Equals(Quaternion other) const
{
    return FloatEquals(x, other.x) && FloatEquals(y, other.y) && FloatEquals(z, other.z) && FloatEquals(w, other.w);
}

bool Quaternion::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    // The pointer must be tested before it is dereferenced; an object that yields no boxed
    // Quaternion compares unequal instead of throwing.
    const Quaternion* value = AsBoxed<Quaternion>(other);
    return value != nullptr && Equals(*value);
}

// The different shifts make a component's position count, so swapping x and y normally changes the
// hash. It belongs with Equals: two values that are merely == may hash differently.
int32_t Quaternion::GetHashCode() const
{
    return FloatHash(x) ^ ShiftLeft(FloatHash(y), 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
}

float Quaternion::Dot(Quaternion a, Quaternion b)
{
    return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}

Quaternion Quaternion::Euler(float x, float y, float z)
{
    return Internal_FromEulerRad(Vector3{x, y, z} * QuaternionNatives::kDeg2Rad);
}
Quaternion Quaternion::Euler(Vector3 euler)
{
    return Internal_FromEulerRad(euler * QuaternionNatives::kDeg2Rad);
}

Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    Quaternion result;
    QuaternionNatives::s_FromEulerRad.Get()(QuaternionNatives::In(euler), QuaternionNatives::Out(result));
    return result;
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    Vector3 result;
    QuaternionNatives::s_ToEulerRad.Get()(QuaternionNatives::In(rotation), QuaternionNatives::Out(result));
    return result;
}

Vector3 Quaternion::Internal_MakePositive(Vector3 euler)
{
    return Vector3{QuaternionNatives::MakePositive(euler.x), QuaternionNatives::MakePositive(euler.y),
                   QuaternionNatives::MakePositive(euler.z)};
}

// The angle reaches the native as given, without the kDeg2Rad factor that Euler applies.
Quaternion Quaternion::AngleAxis(float angle, Vector3 axis)
{
    Quaternion result;
    QuaternionNatives::s_AngleAxis.Get()(angle, QuaternionNatives::In(axis), QuaternionNatives::Out(result));
    return result;
}

Quaternion Quaternion::FromToRotation(Vector3 fromDirection, Vector3 toDirection)
{
    Quaternion result;
    QuaternionNatives::s_FromToRotation.Get()(QuaternionNatives::In(fromDirection), QuaternionNatives::In(toDirection),
                                              QuaternionNatives::Out(result));
    return result;
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
{
    Quaternion result;
    QuaternionNatives::s_LookRotation.Get()(QuaternionNatives::In(forward), QuaternionNatives::In(upwards),
                                            QuaternionNatives::Out(result));
    return result;
}

Quaternion Quaternion::LookRotation(Vector3 forward)
{
    return LookRotation(forward, Vector3::get_up());
}

Quaternion Quaternion::Inverse(Quaternion rotation)
{
    Quaternion result;
    QuaternionNatives::s_Inverse.Get()(QuaternionNatives::In(rotation), QuaternionNatives::Out(result));
    return result;
}

// t is forwarded as it stands; no clamping happens on this side.
Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    Quaternion result;
    QuaternionNatives::s_Slerp.Get()(QuaternionNatives::In(a), QuaternionNatives::In(b), t,
                                     QuaternionNatives::Out(result));
    return result;
}

// lhs * rhs applies rhs first.
Quaternion Quaternion::op_Multiply(Quaternion lhs, Quaternion rhs)
{
    // Operand order matters through the cross-product terms: (1,0,0,0) times (0,1,0,0) has z = 1,
    // while the swapped product has z = -1. The result is not renormalised, so rounding error can
    // build up over long chains of products.
    return Quaternion{lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
                      lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
                      lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
                      lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
}

// The rotation-matrix form: equals q p q* only for a unit quaternion.
Vector3 Quaternion::op_Multiply(Quaternion rotation, Vector3 point)
{
    // Doubling first lets each matrix entry be formed from single products. For 90 degrees about
    // z, (0, 0, 0.7071, 0.7071), zz and wz are both about 1, so the point (1, 0, 0) turns into (0,
    // 1, 0). An all-zero quaternion makes every product 0 and returns the point unchanged.
    const float x2 = rotation.x * 2.0f;
    const float y2 = rotation.y * 2.0f;
    const float z2 = rotation.z * 2.0f;
    const float xx = rotation.x * x2, yy = rotation.y * y2, zz = rotation.z * z2;
    const float xy = rotation.x * y2, xz = rotation.x * z2, yz = rotation.y * z2;
    const float wx = rotation.w * x2, wy = rotation.w * y2, wz = rotation.w * z2;
    return Vector3{(1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
                   (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
                   (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z};
}

// Not |dot|: q and -q are the same rotation but not ==.
bool Quaternion::IsEqualUsingDot(float dot)
{
    // For unit quaternions the dot is the cosine of half the angle between the rotations, so this
    // accepts differences up to about 0.16 degrees. Length counts as well: an all-zero quaternion
    // is not == even to itself, and (0,0,0,2) is == to (0,0,0,1) because their dot is 2.
    return dot > 0.999999f;
}
bool Quaternion::op_Equality(Quaternion lhs, Quaternion rhs)
{
    return IsEqualUsingDot(Dot(lhs, rhs));
}
bool Quaternion::op_Inequality(Quaternion lhs, Quaternion rhs)
{
    // Defined as the negation, so a NaN component, which makes the comparison false, makes !=
    // true.
    return !op_Equality(lhs, rhs);
}

// The same text as a Vector4's.
ScriptRuntime::Ref<System::String> Quaternion::ToString() const
{
    // Two decimals only: 0.70710677 prints as 0.71, so the text cannot restore the exact value.
    return FormatValueText(SCRIPT_STR("({0:F2}, {1:F2}, {2:F2}, {3:F2})"), x, y, z, w);
}
} // namespace QuarnEngine
