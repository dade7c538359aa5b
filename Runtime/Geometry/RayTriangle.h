#pragma once
// Whether a ray meets a triangle: the ray (origin, direction) against the triangle (a, b, c), from
// either side, at or in front of the origin; a point on an edge or a corner counts as a hit. Pure
// geometry, any thread.
#include "Runtime/Math/Vector3f.h"

namespace Geometry
{
// A ray this close to parallel with the triangle's plane (|determinant| at or below it) meets nothing.
constexpr float kRayTriangleParallel = 1e-7f;

bool IntersectRayTriangle(const Vector3f& origin, const Vector3f& direction, const Vector3f& a, const Vector3f& b,
                          const Vector3f& c);
} // namespace Geometry
