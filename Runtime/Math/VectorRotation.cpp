#include "Runtime/Math/VectorRotation.h"

#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/QuaternionRotation.h"

#include <cmath>

namespace VectorRotation
{
constexpr float kLengthEpsilon = 0.00001f;
// Beyond this cosine the rotation axis a x b is too short to trust.
constexpr float kParallelCosine = 0.99999f;
// 1/sqrt(2): above it z dominates n, so the perpendicular is built in the y-z plane.
constexpr float kHalfSqrt2 = 0.70710677f;
} // namespace VectorRotation

Vector3f SlerpVector(const Vector3f& a, const Vector3f& b, float t)
{
    const float lengthA = Magnitude(a);
    const float lengthB = Magnitude(b);
    if (lengthA < VectorRotation::kLengthEpsilon || lengthB < VectorRotation::kLengthEpsilon)
        return a * (1.0f - t) + b * t;

    const float cosAngle = Dot(a, b) / (lengthA * lengthB);
    if (cosAngle > VectorRotation::kParallelCosine)
        return a * (1.0f - t) + b * t;

    const Vector3f unitA = a / lengthA;
    Vector3f axis;
    float angle;
    if (cosAngle < -VectorRotation::kParallelCosine)
    {
        // Opposite directions: every perpendicular axis is equally short; take a defined one.
        axis = OrthoNormalVector(unitA);
        angle = t * kPI;
    }
    else
    {
        axis = Normalize(Cross(a, b));
        angle = t * std::acos(cosAngle);
    }

    Matrix3x3f rotation;
    AxisAngleToMatrix3x3(axis, angle, &rotation);
    return rotation.MultiplyVector3(unitA) * ((1.0f - t) * lengthA + t * lengthB);
}

void OrthoNormalize(Vector3f* u, Vector3f* v)
{
    const float lengthU = Magnitude(*u);
    if (lengthU > VectorRotation::kLengthEpsilon)
        *u /= lengthU;
    else
        *u = Vector3f::AxisX;

    *v -= *u * Dot(*u, *v);
    const float lengthV = Magnitude(*v);
    if (lengthV < VectorRotation::kLengthEpsilon)
        *v = OrthoNormalVector(*u);
    else
        *v /= lengthV;
}

Vector3f OrthoNormalVector(const Vector3f& n)
{
    if (std::fabs(n.z) > VectorRotation::kHalfSqrt2)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

Vector3f NormalizeRobust(const Vector3f& v, float epsilon, float* invLength)
{
    Vector3f c = v;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(c[i]) <= epsilon)
            c[i] = 0.0f;

    const float ax = std::fabs(c.x), ay = std::fabs(c.y), az = std::fabs(c.z);
    int largest;
    if (ay > ax && ay >= az)
        largest = 1;
    else if (ax >= ay && ax >= az)
        largest = 0;
    else
        largest = 2;

    const float m = std::fabs(c[largest]);
    if (m == 0.0f)
    {
        *invLength = 0.0f;
        return Vector3f::AxisY;
    }

    const int p = (largest + 1) % 3;
    const int q = (largest + 2) % 3;
    const float pm = c[p] / m;
    const float qm = c[q] / m;
    const float h = 1.0f / std::sqrt(pm * pm + qm * qm + 1.0f);

    Vector3f result;
    result[largest] = std::copysign(h, c[largest]);
    result[p] = pm * h;
    result[q] = qm * h;
    *invLength = h / m;
    return result;
}
