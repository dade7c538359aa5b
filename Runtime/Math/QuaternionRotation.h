#pragma once
// Rotations between quaternions and 3x3 matrices, quaternion interpolation and rotations built
// from directions. Degenerate input gives the defined results below, never NaN; nothing logs.
// Pure functions, any thread.
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

class Matrix4x4f;

// Inline: every transform matrix is built through it.
inline Matrix3x3f QuaternionToMatrix3x3(const Quaternionf& q)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

    Matrix3x3f m;
    m.m_Data[0] = 1.0f - (yy + zz);
    m.m_Data[1] = xy + wz;
    m.m_Data[2] = xz - wy;
    m.m_Data[3] = xy - wz;
    m.m_Data[4] = 1.0f - (xx + zz);
    m.m_Data[5] = yz + wx;
    m.m_Data[6] = xz + wy;
    m.m_Data[7] = yz - wx;
    m.m_Data[8] = 1.0f - (xx + yy);
    return m;
}

// Normalized result.
Quaternionf Matrix3x3ToQuaternion(const Matrix3x3f& m);
Quaternionf Matrix4x4ToQuaternion(const Matrix4x4f& m);

// Shortest-arc interpolation: b is negated when it lies in the other hemisphere, and nearly equal
// rotations blend linearly then normalize, where sin(theta) would lose precision.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);

// Rotation whose Z axis looks along view with Y towards up. False with the output unchanged when
// view is (nearly) zero or parallel to up.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* result);
// False for a zero view or a view parallel to up (the matrix is then set to identity), or when the
// basis came out non-orthonormal (the matrix is then left as it was).
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* result);

// Rotation taking the direction of from onto the direction of to; identity for a (nearly) zero vector.
Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to);
// from and to are unit vectors. Opposite vectors give a half turn about an axis perpendicular to from.
void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, Matrix3x3f* result);

// axis is a unit vector, angle in radians.
void AxisAngleToMatrix3x3(const Vector3f& axis, float angle, Matrix3x3f* result);
