/*
 * Computes on copies of its arguments and hands back new values, so calls share no state. The
 * four-component comparisons go through Approximately4, the nine step functions through SnapEach,
 * and DistanceToSegment through ClosestPointOnSegment. Rotate, Angle and FromAngle use plain
 * trigonometry with the header's two factors, while RotateAround and the single-axis rotations
 * build a quaternion with Quaternion::Euler. ParseVector3 alone catches managed exceptions; from
 * the other functions they reach the caller.
 */
#include "Libraries/StandardScripts/Utilities/VectorExtensions.h"

#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "Libraries/StandardScripts/Utilities/MathUtility.h"
#include "ScriptAPI/Core/Debug.h"

#include <cmath>
#include <string_view>

namespace Ostrevan
{
using QuarnEngine::Mathf;
using QuarnEngine::Matrix4x4;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
using ScriptRuntime::Ref;

namespace VectorExtensionsCpp
{
bool Approximately4(float ax, float ay, float az, float aw, float bx, float by, float bz, float bw)
{
    return Mathf::Approximately(ax, bx) && Mathf::Approximately(ay, by) && Mathf::Approximately(az, bz) &&
           Mathf::Approximately(aw, bw);
}
// Each component snapped with one of MathUtility's snapping forms.
using SnapFn = float (*)(float, float);
// A snapping form takes the component first and the step second. Both are floats, so a swapped
// pair would still compile.
Vector2 SnapEach(Vector2 v, float step, SnapFn snap)
{
    return Vector2{snap(v.x, step), snap(v.y, step)};
}
Vector3 SnapEach(Vector3 v, float step, SnapFn snap)
{
    return Vector3{snap(v.x, step), snap(v.y, step), snap(v.z, step)};
}
Vector4 SnapEach(Vector4 v, float step, SnapFn snap)
{
    return Vector4{snap(v.x, step), snap(v.y, step), snap(v.z, step), snap(v.w, step)};
}
} // namespace VectorExtensionsCpp

bool VectorExtensions::Approximately(Vector2 a, Vector2 b)
{
    return Mathf::Approximately(a.x, b.x) && Mathf::Approximately(a.y, b.y);
}

bool VectorExtensions::Approximately(Vector3 a, Vector3 b)
{
    return Mathf::Approximately(a.x, b.x) && Mathf::Approximately(a.y, b.y) && Mathf::Approximately(a.z, b.z);
}

bool VectorExtensions::Approximately(Vector4 a, Vector4 b)
{
    return VectorExtensionsCpp::Approximately4(a.x, a.y, a.z, a.w, b.x, b.y, b.z, b.w);
}

// Compares components, not rotations: q and -q turn a vector the same way, yet come out as
// different here.
bool VectorExtensions::Approximately(Quaternion a, Quaternion b)
{
    return VectorExtensionsCpp::Approximately4(a.x, a.y, a.z, a.w, b.x, b.y, b.z, b.w);
}

// Alpha counts too, so two colours that differ only in transparency are not equal.
bool VectorExtensions::Approximately(Color a, Color b)
{
    return VectorExtensionsCpp::Approximately4(a.r, a.g, a.b, a.a, b.r, b.g, b.b, b.a);
}

// Positive degrees turn the x axis towards the y axis: (1, 0) by 90 gives (0, 1), up to float
// rounding.
Vector2 VectorExtensions::Rotate(Vector2 v, float degrees)
{
    const float radians = degrees * kDegreesToRadians;
    const float sin = Mathf::Sin(radians);
    const float cos = Mathf::Cos(radians);
    return Vector2{v.x * cos - v.y * sin, v.x * sin + v.y * cos};
}

Vector2 VectorExtensions::RotateAround(Vector2 point, Vector2 pivot, float degrees)
{
    // The rotation acts about the origin, so the pivot is subtracted first and added back
    // afterwards. Point (3, 1) about pivot (1, 1) rotates the offset (2, 0).
    Vector3 offset = Quaternion::Euler(0.0f, 0.0f, degrees) * Vector3{point.x - pivot.x, point.y - pivot.y, 0.0f};
    return Vector2{pivot.x + offset.x, pivot.y + offset.y};
}

// Measured from the x axis and signed, within -180 to 180: (0, -1) gives -90, not 270.
float VectorExtensions::Angle(Vector2 v)
{
    return Mathf::Atan2(v.y, v.x) * kRadiansToDegrees;
}

// Gives a vector of length one, so FromAngle(Angle(v)) keeps the direction of v but loses its
// length.
Vector2 VectorExtensions::FromAngle(float degrees)
{
    const float radians = degrees * kDegreesToRadians;
    return Vector2{Mathf::Cos(radians), Mathf::Sin(radians)};
}

// Dividing by the squared length means onto need not be normalised: (3, 4) onto (2, 0) has dot 6,
// factor 6 / 4 = 1.5 and result (3, 0).
Vector2 VectorExtensions::Project(Vector2 v, Vector2 onto)
{
    return onto * (Vector2::Dot(v, onto) / onto.get_sqrMagnitude());
}

Vector3 VectorExtensions::Project(Vector3 v, Vector3 onto)
{
    return onto * (Vector3::Dot(v, onto) / onto.get_sqrMagnitude());
}

// Rotations about different axes do not commute, so chaining RotateX with RotateY or RotateZ
// depends on the order of the calls.
Vector3 VectorExtensions::RotateX(Vector3 v, float degrees)
{
    return Quaternion::Euler(degrees, 0.0f, 0.0f) * v;
}

Vector3 VectorExtensions::RotateY(Vector3 v, float degrees)
{
    return Quaternion::Euler(0.0f, degrees, 0.0f) * v;
}

Vector3 VectorExtensions::RotateZ(Vector3 v, float degrees)
{
    return Quaternion::Euler(0.0f, 0.0f, degrees) * v;
}

// The sign is dropped before comparing: (-5, 2, 3) gives 5, where MaxComponent gives 3.
float VectorExtensions::MaxAbsComponent(Vector3 v)
{
    return Mathf::Max(Mathf::Max(Mathf::Abs(v.x), Mathf::Abs(v.y)), Mathf::Abs(v.z));
}

float VectorExtensions::MaxComponent(Vector3 v)
{
    return Mathf::Max(Mathf::Max(v.x, v.y), v.z);
}

Vector2 VectorExtensions::Clamp(Vector2 v, Vector2 min, Vector2 max)
{
    return Vector2{Mathf::Clamp(v.x, min.x, max.x), Mathf::Clamp(v.y, min.y, max.y)};
}

Vector3 VectorExtensions::Clamp(Vector3 v, Vector3 min, Vector3 max)
{
    return Vector3{Mathf::Clamp(v.x, min.x, max.x), Mathf::Clamp(v.y, min.y, max.y), Mathf::Clamp(v.z, min.z, max.z)};
}

bool VectorExtensions::InRange(Vector2 v, Vector2 min, Vector2 max)
{
    return MathUtility::InRange(v.x, min.x, max.x) && MathUtility::InRange(v.y, min.y, max.y);
}

// Braces evaluate their items from left to right, so the function sees x before y. A function that
// keeps state relies on this order, in the larger overloads as well.
Vector2 VectorExtensions::Map(Vector2 v, Ref<ComponentFunction> function)
{
    return Vector2{function->Invoke(v.x), function->Invoke(v.y)};
}

Vector3 VectorExtensions::Map(Vector3 v, Ref<ComponentFunction> function)
{
    return Vector3{function->Invoke(v.x), function->Invoke(v.y), function->Invoke(v.z)};
}

Vector4 VectorExtensions::Map(Vector4 v, Ref<ComponentFunction> function)
{
    return Vector4{function->Invoke(v.x), function->Invoke(v.y), function->Invoke(v.z), function->Invoke(v.w)};
}

Vector2 VectorExtensions::RoundToStep(Vector2 v, float step)
{
    return VectorExtensionsCpp::SnapEach(v, step, &MathUtility::RoundToStep);
}

Vector3 VectorExtensions::RoundToStep(Vector3 v, float step)
{
    return VectorExtensionsCpp::SnapEach(v, step, &MathUtility::RoundToStep);
}

Vector4 VectorExtensions::RoundToStep(Vector4 v, float step)
{
    return VectorExtensionsCpp::SnapEach(v, step, &MathUtility::RoundToStep);
}

Vector2 VectorExtensions::FloorToStep(Vector2 v, float step)
{
    return VectorExtensionsCpp::SnapEach(v, step, &MathUtility::FloorToStep);
}

Vector3 VectorExtensions::FloorToStep(Vector3 v, float step)
{
    return VectorExtensionsCpp::SnapEach(v, step, &MathUtility::FloorToStep);
}

Vector4 VectorExtensions::FloorToStep(Vector4 v, float step)
{
    return VectorExtensionsCpp::SnapEach(v, step, &MathUtility::FloorToStep);
}

Vector2 VectorExtensions::CeilToStep(Vector2 v, float step)
{
    return VectorExtensionsCpp::SnapEach(v, step, &MathUtility::CeilToStep);
}

Vector3 VectorExtensions::CeilToStep(Vector3 v, float step)
{
    return VectorExtensionsCpp::SnapEach(v, step, &MathUtility::CeilToStep);
}

Vector4 VectorExtensions::CeilToStep(Vector4 v, float step)
{
    return VectorExtensionsCpp::SnapEach(v, step, &MathUtility::CeilToStep);
}

bool VectorExtensions::SegmentsIntersect(Vector2 a, Vector2 b, Vector2 c, Vector2 d)
{
    const Vector2 r = b - a;
    // Taken from D back to C, so that a + r * (t / den) = c - s * (u / den) at the crossing, with
    // t and u as computed below.
    const Vector2 s = c - d;
    const Vector2 q = a - c;
    const float den = r.y * s.x - r.x * s.y;
    // Besides parallel segments, a segment of zero length ends here, even when its point lies on
    // the other one.
    if (den == 0.0f)
        return false;
    const float t = s.y * q.x - s.x * q.y;
    const float u = r.x * q.y - r.y * q.x;
    // Comparing t and u with den avoids a division, but the bounds swap when den is negative. For
    // A (0, 0), B (2, 2), C (0, 2), D (2, 0), den is -8 and t and u are both -4: halfway along
    // each segment, so they meet.
    if (den > 0.0f)
        return t >= 0.0f && t <= den && u >= 0.0f && u <= den;
    return t >= den && t <= 0.0f && u >= den && u <= 0.0f;
}

Vector2 VectorExtensions::ClosestPointOnSegment(Vector2 a, Vector2 b, Vector2 p)
{
    const Vector2 segment = b - a;
    // The position along the segment as a fraction of its length: for a (0, 0), b (10, 0), p (3,
    // 4) it is 30 / 100 = 0.3, giving the point (3, 0) and a distance of 4.
    const float h = Vector2::Dot(p - a, segment) / segment.get_sqrMagnitude();
    if (h <= 0.0f)
        return a;
    if (h >= 1.0f)
        return b;
    return a + segment * h;
}

float VectorExtensions::DistanceToSegment(Vector2 a, Vector2 b, Vector2 p)
{
    return Vector2::Distance(p, ClosestPointOnSegment(a, b, p));
}

Vector3 VectorExtensions::ParseVector3(Ref<System::String> text)
{
    try
    {
        if (text.IsNull())
            ScriptRuntime::ThrowNullReference();
        // On an empty text substr(1) would throw std::out_of_range, which the catch below does not
        // take.
        if (text->GetLength() < 2)
            ScriptRuntime::ThrowArgumentOutOfRange("length");
        std::u16string_view inner = text->View().substr(1, static_cast<size_t>(text->GetLength()) - 2);
        std::u16string_view parts[3];
        int count = 0;
        // Stops after three parts, so a fourth number is ignored: "(1, 2, 3, 4)" reads as 1, 2, 3.
        // Spaces after a comma stay in the part for ParseFloatText to handle.
        for (size_t start = 0; count < 3;)
        {
            const size_t comma = inner.find(u',', start);
            parts[count++] = inner.substr(start, comma == std::u16string_view::npos ? comma : comma - start);
            if (comma == std::u16string_view::npos)
                break;
            start = comma + 1;
        }
        if (count < 3)
            ScriptRuntime::ThrowIndexOutOfRange();
        return Vector3{InvariantFormat::ParseFloatText(parts[0]), InvariantFormat::ParseFloatText(parts[1]),
                       InvariantFormat::ParseFloatText(parts[2])};
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        QuarnEngine::Debug::LogError(SCRIPT_STR("VectorExtensions.ParseVector3: the text is not a vector"));
        return Vector3{0.0f, 0.0f, 0.0f};
    }
}

Matrix4x4 VectorExtensions::Add(Matrix4x4 a, Matrix4x4 b)
{
    Matrix4x4 sum = a;
    for (int32_t i = 0; i < 16; ++i)
        sum.set_Item(i, a.get_Item(i) + b.get_Item(i));
    return sum;
}

// Scales all 16 elements, the last row included, so the identity times 2 holds 2 in all four
// diagonal cells, unlike a scaling transform.
Matrix4x4 VectorExtensions::Multiply(Matrix4x4 m, float f)
{
    for (int32_t i = 0; i < 16; ++i)
        m.set_Item(i, m.get_Item(i) * f);
    return m;
}
} // namespace Ostrevan
