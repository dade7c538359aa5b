/*
 * Converts between Euler angles and quaternions with library trigonometry. Towards a quaternion,
 * each angle becomes a turn about its own axis and the three are multiplied in the sequence the
 * order asks for. Towards angles, GetEulerRegularTerms supplies the formulas as data and
 * QuaternionToEuler evaluates them, unless the middle angle is too close to 90 degrees, where
 * SingularEuler takes over with its own closed forms.
 */
#include "Runtime/Math/EulerConversion.h"

#include "Runtime/Math/EulerTerms.h"
#include "Runtime/Math/FloatMath.h"

#include <cmath>

namespace EulerConversion
{
// The first-applied axis of each order reports 0 in the singular case.
Vector3f SingularEuler(const Quaternionf& q, EulerOrder order, float s)
{
    // With the middle angle at +-90 degrees the first and last axes line up, so only their
    // combined turn can be recovered. Each case gives that turn to the last-applied axis.
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    switch (order)
    {
    case EulerOrder::XYZ:
        return Vector3f(0.0f, AsinAngle(-1.0f, 2.0f * s),
                        Atan2Angle(s * (x * w - y * z) + (y * z + x * w) * (x * z + y * w),
                                   (y * z + x * w) * (x * w - y * z) - s * (x * z + y * w)));
    case EulerOrder::XZY:
        return Vector3f(0.0f,
                        Atan2Angle(s * (y * z + x * w) + (x * w - y * z) * (x * y - z * w),
                                   (x * w - y * z) * (y * z + x * w) - s * (x * y - z * w)),
                        AsinAngle(1.0f, 2.0f * s));
    case EulerOrder::YZX:
        return Vector3f(Atan2Angle(s * (y * w - x * z) + (x * z + y * w) * (x * y + z * w),
                                   (x * z + y * w) * (y * w - x * z) - s * (x * y + z * w)),
                        0.0f, AsinAngle(-1.0f, 2.0f * s));
    case EulerOrder::YXZ:
        return Vector3f(AsinAngle(1.0f, 2.0f * s), 0.0f,
                        Atan2Angle(s * (x * z + y * w) + (y * w - x * z) * (y * z - x * w),
                                   (y * w - x * z) * (x * z + y * w) - s * (y * z - x * w)));
    case EulerOrder::ZXY:
        // Here s enters only as its negative, the factor x * w - y * z. For x = 90 degrees and y =
        // t the arguments become sin(t) / 4 and cos(t) / 4, which gives back t.
        return Vector3f(AsinAngle(-1.0f, 2.0f * s),
                        Atan2Angle((x * y + z * w) * (y * z + x * w) + (x * w - y * z) * (x * y - z * w),
                                   (x * w - y * z) * (y * z + x * w) - (x * y + z * w) * (x * y - z * w)),
                        0.0f);
    case EulerOrder::ZYX:
        return Vector3f(Atan2Angle(s * (x * y + z * w) + (z * w - x * y) * (x * z - y * w),
                                   (z * w - x * y) * (x * y + z * w) - s * (x * z - y * w)),
                        AsinAngle(1.0f, 2.0f * s), 0.0f);
    }
    // QuaternionToEuler has already returned for orders outside the enum, so its calls do not get
    // here.
    return Vector3f::Zero;
}
} // namespace EulerConversion

Quaternionf QuaternionMultiply3(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c) { return a * b * c; }

namespace EulerConversionCpp
{
// The sine and cosine of half the angle. A turn in the plane has zero angles about x and y: their sine is
// the zero itself and their cosine 1, exactly what the library gives there, without calling it.
struct HalfTurn
{
    float sine;
    float cosine;
};

HalfTurn HalfTurnOf(float angle)
{
    const float half = angle * 0.5f;
    // -0.0 also compares equal to zero, and returning half itself keeps its sign.
    if (half == 0.0f)
        return HalfTurn{half, 1.0f};
    return HalfTurn{std::sin(half), std::cos(half)};
}
} // namespace EulerConversionCpp

Quaternionf EulerToQuaternion(const Vector3f& euler, EulerOrder order)
{
    using EulerConversionCpp::HalfTurnOf;
    const EulerConversionCpp::HalfTurn hx = HalfTurnOf(euler.x);
    const EulerConversionCpp::HalfTurn hy = HalfTurnOf(euler.y);
    const EulerConversionCpp::HalfTurn hz = HalfTurnOf(euler.z);
    // An x angle of pi/2 gives about (0.7071, 0, 0, 0.7071).
    const Quaternionf qx(hx.sine, 0.0f, 0.0f, hx.cosine);
    const Quaternionf qy(0.0f, hy.sine, 0.0f, hy.cosine);
    const Quaternionf qz(0.0f, 0.0f, hz.sine, hz.cosine);

    // The rightmost factor acts first, so each product lists the order's letters backwards.
    switch (order)
    {
    case EulerOrder::XYZ: return QuaternionMultiply3(qz, qy, qx);
    case EulerOrder::XZY: return QuaternionMultiply3(qy, qz, qx);
    case EulerOrder::YZX: return QuaternionMultiply3(qx, qz, qy);
    case EulerOrder::YXZ: return QuaternionMultiply3(qz, qx, qy);
    case EulerOrder::ZXY: return QuaternionMultiply3(qy, qx, qz);
    case EulerOrder::ZYX: return QuaternionMultiply3(qx, qy, qz);
    }
    return Quaternionf::Identity();
}

float Atan2Angle(float y, float x) { return std::atan2(y, x); }

// A NaN passes through the clamp and comes out as NaN.
float AsinAngle(float sign, float s) { return sign * std::asin(Clamp(s, -1.0f, 1.0f)); }

Vector3f QuaternionToEuler(const Quaternionf& q, EulerOrder order)
{
    EulerRegularTerms terms;
    if (!GetEulerRegularTerms(q, order, &terms))
        return Vector3f::Zero;

    // For a unit quaternion s is half the sine of the middle angle, up to sign, so the limit lies
    // near 89.9 degrees. The negated test also sends a NaN s to the singular branch, which a plain
    // >= would not.
    if (!(std::fabs(terms.s) < kEulerSingularityLimit))
        return EulerConversion::SingularEuler(q, order, terms.s);

    Vector3f euler;
    for (int axis = 0; axis < 3; ++axis)
    {
        const EulerAngleTerm& term = terms.angle[axis];
        euler[axis] = term.isAsin ? AsinAngle(term.a, term.b) : Atan2Angle(term.a, term.b);
    }
    return euler;
}
