#include "Runtime/Math/QuaternionRotation.h"

#include "Runtime/Math/Matrix4x4f.h"

#include <cmath>

namespace QuaternionRotation
{
// Below this length a direction carries no usable orientation.
constexpr float kDirectionEpsilon = 0.00001f;
// Cosine at which two quaternions are close enough that slerp degrades to a normalized lerp.
constexpr float kSlerpLinearThreshold = 0.95f;
// Cosines beyond which from/to count as the same or opposite directions.
constexpr float kParallelCosine = 0.999999f;
} // namespace QuaternionRotation

Quaternionf Matrix3x3ToQuaternion(const Matrix3x3f& m)
{
    Quaternionf q;
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        // Start from the largest diagonal element so the square root stays well away from zero.
        static const int kNext[3] = {1, 2, 0};
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = s * 0.5f;
        s = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    return Normalize(q);
}

Quaternionf Matrix4x4ToQuaternion(const Matrix4x4f& m)
{
    Matrix3x3f m3;
    m3.FromMatrix4x4(m);
    return Matrix3x3ToQuaternion(m3);
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    Quaternionf to = b;
    float d = Dot(a, b);
    if (d < 0.0f)
    {
        to = -to;
        d = -d;
    }

    if (d < QuaternionRotation::kSlerpLinearThreshold)
    {
        const float angle = std::acos(d);
        const float sinAngle = std::sin(angle);
        return (a * std::sin((1.0f - t) * angle) + to * std::sin(t * angle)) / sinAngle;
    }
    return Normalize(a + (to - a) * t);
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* result)
{
    const float viewLength = Magnitude(view);
    if (viewLength < QuaternionRotation::kDirectionEpsilon)
    {
        result->SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;

    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < QuaternionRotation::kDirectionEpsilon)
    {
        result->SetIdentity();
        return false;
    }
    x /= xLength;

    const Vector3f y = Cross(z, x);
    if (std::fabs(SqrMagnitude(y) - 1.0f) > 0.000001f)
        return false;

    result->SetColumn(0, x);
    result->SetColumn(1, y);
    result->SetColumn(2, z);
    return true;
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* result)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, &m))
        return false;
    *result = Matrix3x3ToQuaternion(m);
    return true;
}

void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, Matrix3x3f* result)
{
    const float c = Dot(from, to);
    if (c > QuaternionRotation::kParallelCosine)
    {
        result->SetIdentity();
        return;
    }

    if (c < -QuaternionRotation::kParallelCosine)
    {
        // Opposite directions: any axis perpendicular to from gives a half turn. Scripts see which
        // one, so it is fixed: from x X, or from x Y when from lies (almost) on X.
        Vector3f reference = Vector3f::AxisX;
        if (from.y * from.y + from.z * from.z < 0.000001f)
            reference = Vector3f::AxisY;
        const Vector3f axis = Normalize(Cross(from, reference));
        // Half turn about unit u: 2 u u^T - I.
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                result->Get(row, column) = 2.0f * axis[row] * axis[column] - (row == column ? 1.0f : 0.0f);
        return;
    }

    // Rodrigues' formula with the sine folded into v = from x to: m = c I + [v]x + (1 - c)/|v|^2 v v^T.
    const Vector3f v = Cross(from, to);
    const float h = (1.0f - c) / Dot(v, v);
    result->Get(0, 0) = c + h * v.x * v.x;
    result->Get(1, 0) = h * v.x * v.y + v.z;
    result->Get(2, 0) = h * v.x * v.z - v.y;
    result->Get(0, 1) = h * v.x * v.y - v.z;
    result->Get(1, 1) = c + h * v.y * v.y;
    result->Get(2, 1) = h * v.y * v.z + v.x;
    result->Get(0, 2) = h * v.x * v.z + v.y;
    result->Get(1, 2) = h * v.y * v.z - v.x;
    result->Get(2, 2) = c + h * v.z * v.z;
}

Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < QuaternionRotation::kDirectionEpsilon || toLength < QuaternionRotation::kDirectionEpsilon)
        return Quaternionf::Identity();

    Matrix3x3f m;
    FromToRotationMatrix(from / fromLength, to / toLength, &m);
    return Matrix3x3ToQuaternion(m);
}

void AxisAngleToMatrix3x3(const Vector3f& axis, float angle, Matrix3x3f* result)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float k = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;

    result->Get(0, 0) = c + k * x * x;
    result->Get(1, 0) = k * x * y + s * z;
    result->Get(2, 0) = k * x * z - s * y;
    result->Get(0, 1) = k * x * y - s * z;
    result->Get(1, 1) = c + k * y * y;
    result->Get(2, 1) = k * y * z + s * x;
    result->Get(0, 2) = k * x * z + s * y;
    result->Get(1, 2) = k * y * z - s * x;
    result->Get(2, 2) = c + k * z * z;
}
