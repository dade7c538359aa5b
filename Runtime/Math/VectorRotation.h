#pragma once
// Direction utilities: spherical interpolation of vectors, orthonormal bases and a normalization
// that stays accurate for tiny and huge vectors. Degenerate input gives defined results, never NaN.
// Pure functions, any thread.
#include "Runtime/Math/Vector3f.h"

// Rotates a towards b by the fraction t of the angle between them and blends the lengths linearly.
Vector3f SlerpVector(const Vector3f& a, const Vector3f& b, float t);

// Makes u unit length and v unit length and perpendicular to u (Gram-Schmidt), with fallbacks for
// vectors too short to carry a direction.
void OrthoNormalize(Vector3f* u, Vector3f* v);

// A unit vector perpendicular to the unit vector n.
Vector3f OrthoNormalVector(const Vector3f& n);

// v scaled to unit length by dividing through its largest component first, so squares neither
// overflow nor underflow. Components with magnitude at most epsilon count as zero; an all-zero
// vector gives (0, 1, 0) and invLength 0.
Vector3f NormalizeRobust(const Vector3f& v, float epsilon, float* invLength);
