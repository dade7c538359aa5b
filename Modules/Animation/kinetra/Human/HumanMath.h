#pragma once
// The four-lane arithmetic of the humanoid routines: lane-wise helpers, the guarded normalisations
// (squared lengths at or below 1e-30 give zero or the identity), and the fixed polynomial sine,
// cosine, tangent, arctangent, base-2 logarithm and exponent they use instead of the C library, so
// every machine and every worker count produces the same bits. Pure inline functions.
#include "Modules/Animation/kinetra/Float4.h"

#include <cstdint>
#include <cstring>

namespace kinetra
{
inline constexpr float kHumanPi = 3.14159265f;
inline constexpr float kRadiansPerDegree = 0.017453292f;
inline constexpr float kDegreesPerRadian = 57.29578f;
// Squared lengths at or below this count as zero.
inline constexpr float kZeroLengthSquared = 1e-30f;
// Tangent forms replace a smaller |w| by this.
inline constexpr float kTangentGuard = 1e-6f;

inline float4 Cross3(const float4& a, const float4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
inline float Dot3(const float4& a, const float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float4 Lanes(const float4& a, const float4& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}
inline float4 Vector3(const float4& v)
{
    return {v.x, v.y, v.z, 0};
}
inline float Clamp(float value, float low, float high)
{
    return value < low ? low : value > high ? high : value;
}
inline float SquareRoot(float value)
{
    return value > 0 ? value * ReciprocalSquareRoot(value) : 0.0f;
}
inline float Length3(const float4& v)
{
    return SquareRoot(Dot3(v, v));
}
// The unit vector along v, or zero for a vector too short to have a direction.
inline float4 NormalizeVector3(const float4& v)
{
    const float lengthSquared = Dot3(v, v);
    if (!(lengthSquared > kZeroLengthSquared))
        return {};
    return ReciprocalSquareRoot(lengthSquared) * Vector3(v);
}
// The unit quaternion along q, or the identity for a quaternion too short to have a direction.
inline float4 NormalizeQuaternion(const float4& q)
{
    const float lengthSquared = Dot(q, q);
    if (!(lengthSquared > kZeroLengthSquared))
        return QuaternionIdentity();
    return ReciprocalSquareRoot(lengthSquared) * q;
}
// q with the sign of other's hemisphere: the rotation is the same, the lane-wise blend is not.
inline float4 AlignSign(const float4& q, const float4& other)
{
    return Dot(q, other) < 0 ? -1.0f * q : q;
}
inline float4 RotateVector(const float4& q, const float4& v)
{
    const float4 u = Vector3(q);
    const float4 uv = Cross3(u, v);
    const float4 uuv = Cross3(u, uv);
    const float4 turned = v + 2.0f * (q.w * uv + uuv);
    return {turned.x, turned.y, turned.z, 0};
}
// x y z over w with |w| kept at or above the guard (its sign kept).
inline float4 TangentForm(const float4& q)
{
    float w = q.w;
    if (w < kTangentGuard && w > -kTangentGuard)
        w = SignBitSet(w) ? -kTangentGuard : kTangentGuard;
    const float inverse = 1.0f / w;
    return {q.x * inverse, q.y * inverse, q.z * inverse, 0};
}
// The rotation taking direction from onto direction to: normalise(from x to, from.to + |from||to|).
inline float4 ShortestArc(const float4& from, const float4& to)
{
    const float4 axis = Cross3(from, to);
    return NormalizeQuaternion({axis.x, axis.y, axis.z, Dot3(from, to) + SquareRoot(Dot3(from, from) * Dot3(to, to))});
}

// sin(2 pi x) for x in [-0.25, 0.25].
inline float SineTurnPolynomial(float x)
{
    const float x2 = x * x;
    return x * (6.283185f + x2 * (-41.34166f + x2 * (81.60182f + x2 * (-76.56862f + x2 * 39.657032f))));
}
// x in turns reduced to [-0.25, 0.25] with the same sine.
inline float ReduceTurns(float turns)
{
    float x = turns - static_cast<float>(static_cast<int64_t>(turns + (turns < 0 ? -0.5f : 0.5f)));
    if (x > 0.25f)
        x = 0.5f - x;
    else if (x < -0.25f)
        x = -0.5f - x;
    return x;
}
inline float PolySin(float radians)
{
    return SineTurnPolynomial(ReduceTurns(radians * (1.0f / (2.0f * kHumanPi))));
}
inline float PolyCos(float radians)
{
    return SineTurnPolynomial(ReduceTurns(radians * (1.0f / (2.0f * kHumanPi)) + 0.25f));
}
inline float PolyTan(float radians)
{
    return PolySin(radians) / PolyCos(radians);
}
// Into [-pi, pi] keeping the sign, the modulo by truncation.
inline float WrapAngle(float angle)
{
    const float magnitude = (angle < 0 ? -angle : angle) + kHumanPi;
    const float turns = static_cast<float>(static_cast<int64_t>(magnitude / (2.0f * kHumanPi)));
    const float wrapped = magnitude - turns * 2.0f * kHumanPi - kHumanPi;
    return angle < 0 ? -wrapped : wrapped;
}
// Half angles stay just short of a quarter turn, where the tangent is finite.
inline constexpr float kHalfAngleLimit = 1.5707954f;
// tan of half the wrapped angle: the lane of a tangent-form rotation.
inline float HalfAngleTangent(float angle)
{
    return PolyTan(Clamp(0.5f * WrapAngle(angle), -kHalfAngleLimit, kHalfAngleLimit));
}
// atan on [-1, 1], then atan(x) = sign(x) pi/2 - atan(1/x) beyond.
inline float PolyAtan(float x)
{
    const bool outside = x > 1.0f || x < -1.0f;
    const float y = outside ? 1.0f / x : x;
    const float y2 = y * y;
    const float inner =
        y * (0.99999946f +
             y2 * (-0.3332646f +
                   y2 * (0.19881524f + y2 * (-0.13487266f + y2 * (0.08387136f + y2 * (-0.037013143f + y2 * 0.007862508f))))));
    if (!outside)
        return inner;
    return (x > 0 ? 0.5f * kHumanPi : -0.5f * kHumanPi) - inner;
}
inline float PolyAtan2(float y, float x)
{
    if (x == 0.0f)
        return y > 0 ? 0.5f * kHumanPi : y < 0 ? -0.5f * kHumanPi : 0.0f;
    const float angle = PolyAtan(y / x);
    if (x > 0)
        return angle;
    return y < 0 ? angle - kHumanPi : angle + kHumanPi;
}
inline float PolyAcos(float x)
{
    const float c = Clamp(x, -1.0f, 1.0f);
    return PolyAtan2(SquareRoot(1.0f - c * c), c);
}
inline float PolyAsin(float x)
{
    const float c = Clamp(x, -1.0f, 1.0f);
    return PolyAtan2(c, SquareRoot(1.0f - c * c));
}
// log2 of a positive x: the exponent bits plus 2/ln 2 atanh((m - 1)/(m + 1)) for the mantissa m.
inline float PolyLog2(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFFu) - 127;
    bits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float mantissa;
    std::memcpy(&mantissa, &bits, sizeof mantissa);
    const float s = (mantissa - 1.0f) / (mantissa + 1.0f);
    const float s2 = s * s;
    const float series = s * (2.0f + s2 * (2.0f / 3 + s2 * (2.0f / 5 + s2 * (2.0f / 7 + s2 * (2.0f / 9)))));
    return static_cast<float>(exponent) + series * 1.44269504f;
}
// 2^x: the integer part into the exponent bits, the fraction through the series of e^(f ln 2).
inline float PolyExp2(float x)
{
    if (x < -126.0f)
        return 0.0f;
    if (x > 127.0f)
        x = 127.0f;
    float whole = static_cast<float>(static_cast<int32_t>(x));
    if (whole > x)
        whole -= 1.0f;
    const float f = x - whole;
    const float y = f * 0.69314718f;
    const float series =
        1.0f + y * (1.0f + y * (0.5f + y * (1.0f / 6 + y * (1.0f / 24 + y * (1.0f / 120 + y * (1.0f / 720 + y * (1.0f / 5040)))))));
    const uint32_t bits = static_cast<uint32_t>(static_cast<int32_t>(whole) + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return series * scale;
}
// base^exponent for base >= 0 through the two approximations; 0 for a base of 0.
inline float PolyPow(float base, float exponent)
{
    if (!(base > 0.0f))
        return 0.0f;
    return PolyExp2(exponent * PolyLog2(base));
}

// The rotation about the unit axis by the angle.
inline float4 AxisAngleQuaternion(const float4& axis, float radians)
{
    const float s = PolySin(0.5f * radians);
    return {axis.x * s, axis.y * s, axis.z * s, PolyCos(0.5f * radians)};
}
// The unit quaternion of the orthonormal basis with these columns, by its largest diagonal term.
inline float4 QuaternionFromBasis(const float4& x, const float4& y, const float4& z)
{
    const float trace = x.x + y.y + z.z;
    float4 q;
    if (trace > 0)
    {
        const float s = 0.5f * ReciprocalSquareRoot(trace + 1.0f);
        q = {(y.z - z.y) * s, (z.x - x.z) * s, (x.y - y.x) * s, 0.25f / s};
    }
    else if (x.x > y.y && x.x > z.z)
    {
        const float s = 0.5f * ReciprocalSquareRoot(1.0f + x.x - y.y - z.z);
        q = {0.25f / s, (y.x + x.y) * s, (z.x + x.z) * s, (y.z - z.y) * s};
    }
    else if (y.y > z.z)
    {
        const float s = 0.5f * ReciprocalSquareRoot(1.0f + y.y - x.x - z.z);
        q = {(y.x + x.y) * s, 0.25f / s, (z.y + y.z) * s, (z.x - x.z) * s};
    }
    else
    {
        const float s = 0.5f * ReciprocalSquareRoot(1.0f + z.z - x.x - y.y);
        q = {(z.x + x.z) * s, (z.y + y.z) * s, 0.25f / s, (x.y - y.x) * s};
    }
    return NormalizeQuaternion(q);
}
// Rotation about X first, then Y, then Z (qz qy qx), from half-angle sines and cosines.
inline float4 EulerXYZToQuaternion(const float4& radians)
{
    const float4 qx{PolySin(0.5f * radians.x), 0, 0, PolyCos(0.5f * radians.x)};
    const float4 qy{0, PolySin(0.5f * radians.y), 0, PolyCos(0.5f * radians.y)};
    const float4 qz{0, 0, PolySin(0.5f * radians.z), PolyCos(0.5f * radians.z)};
    return QuaternionMultiply(qz, QuaternionMultiply(qy, qx));
}
// The inverse of EulerXYZToQuaternion for a unit quaternion (Y kept in [-pi/2, pi/2]).
inline float4 QuaternionToEulerXYZ(const float4& q)
{
    return {PolyAtan2(2.0f * (q.w * q.x + q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)),
            PolyAsin(2.0f * (q.w * q.y - q.z * q.x)),
            PolyAtan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)), 0};
}
} // namespace kinetra
