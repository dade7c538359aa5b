#pragma once
// Conversions between unit quaternions and Euler angles (radians, each angle on its own axis) in
// the six rotation orders: a scalar conversion for the script API and avatar code, and a vector
// conversion for the animation runtime that trades library calls for a polynomial arctangent.
// Pure functions, any thread.
#include "Runtime/Math/EulerOrder.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

// a * b * c with the Hamilton product.
Quaternionf QuaternionMultiply3(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c);

// Not normalized further. Orders outside 0..5 give an unspecified rotation.
Quaternionf EulerToQuaternion(const Vector3f& euler, EulerOrder order);

// q is used as given; callers normalize. Near the singularity (middle angle at +-90 degrees) the
// first-applied axis reports 0 and the last-applied axis takes the remaining rotation.
Vector3f QuaternionToEuler(const Quaternionf& q, EulerOrder order);

// The vector conversion: x, y, z angles in the first three lanes, the fourth lane meaningless (0).
// Near the singularity the last-applied axis reports 0 instead. Orders 6 and above give zeros.
// Agrees with QuaternionToEuler to about 1e-5 radians away from the singularity.
Vector4f QuaternionToEulerFast(const Quaternionf& q, EulerOrder order);

// The two entries of the scalar conversion's per-order table.
float Atan2Angle(float y, float x);
// sign * asin(s), with s clamped to [-1, 1] so rounding just past 1 still gives +-pi/2.
float AsinAngle(float sign, float s);
