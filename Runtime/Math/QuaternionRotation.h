#pragma once
// Rotations between quaternions and 3x3 matrices, quaternion interpolation and rotations built
// from directions. Degenerate input gives the defined results below, never NaN; nothing logs.
// Pure functions, any thread.
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

class Matrix4x4f;

Matrix3x3f QuaternionToMatrix3x3(const Quaternionf& q);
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
