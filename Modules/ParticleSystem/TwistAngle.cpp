#include "Modules/ParticleSystem/TwistAngle.h"

#include "Runtime/Math/FastReciprocal.h"

#include <algorithm>
#include <cmath>

namespace TwistAngleDetail
{
constexpr float kPi = 3.14159265358979f;

struct Vec3
{
    float x, y, z;
};

float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// q applied to v: v + 2w (u x v) + 2 u x (u x v), u the vector part.
Vec3 Rotate(const Quaternionf& q, const Vec3& v)
{
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = Cross(u, v);
    const Vec3 t2{2.0f * t.x, 2.0f * t.y, 2.0f * t.z};
    const Vec3 c = Cross(u, t2);
    return Vec3{v.x + q.w * t2.x + c.x, v.y + q.w * t2.y + c.y, v.z + q.w * t2.z + c.z};
}

// atan(x) on [0, 1], the minimax polynomial of the vector math.
float AtanPolynomial(float x)
{
    const float x2 = x * x;
    return x * (0.99999946f +
                x2 * (-0.3332646f +
                      x2 * (0.19881524f +
                            x2 * (-0.13487266f + x2 * (0.08387136f + x2 * (-0.037013143f + x2 * 0.007862508f))))));
}
} // namespace TwistAngleDetail

float PolynomialArcCos(float k)
{
    using namespace TwistAngleDetail;
    k = std::clamp(k, -1.0f, 1.0f);
    if (k == 0.0f)
        return kPi * 0.5f;
    const float ratio = std::fabs(std::sqrt(1.0f - k * k) / k);
    const float atan = ratio <= 1.0f ? AtanPolynomial(ratio) : kPi * 0.5f - AtanPolynomial(1.0f / ratio);
    return k < 0.0f ? kPi - atan : atan;
}

Vector4f TwistAngleAboutZ(const Quaternionf& q)
{
    using namespace TwistAngleDetail;
    const Vec3 axisZ{0.0f, 0.0f, 1.0f};
    const Vec3 axisY{0.0f, 1.0f, 0.0f};
    // The third column of q's rotation matrix.
    const Vec3 d{2.0f * q.x * q.z + 2.0f * q.w * q.y, 2.0f * q.y * q.z - 2.0f * q.w * q.x,
                 1.0f - 2.0f * q.x * q.x - 2.0f * q.y * q.y};
    // Shortest arc from Z to d: (Z x d, |d| + Z.d), normalised.
    const Vec3 axis = Cross(axisZ, d);
    const float w = std::sqrt(Dot(d, d)) + Dot(axisZ, d);
    const float lengthSquared = Dot(axis, axis) + w * w;
    const float inverse = ReciprocalSqrtNewton(lengthSquared);
    const Quaternionf swing(axis.x * inverse, axis.y * inverse, axis.z * inverse, w * inverse);

    const Vec3 a = Rotate(q, axisY);
    const Vec3 b = Rotate(swing, axisY);
    float angle = PolynomialArcCos(Dot(a, b));
    if (Dot(d, Cross(b, a)) < 0.0f)
        angle = -angle;
    return Vector4f(angle);
}
