#pragma once
// Where a ray meets a plane: the ray (origin, unit direction) against the plane of the points p with
// normal . p + distance = 0. Pure geometry, any thread.
#include "Runtime/Math/Vector3f.h"

namespace Geometry
{
// Rays nearly parallel to the plane (|normal . direction| at or below this) never meet it.
constexpr float kRayPlaneParallel = 1e-6f;

// True when the ray meets the plane at or in front of its origin; t is then the distance along the ray.
bool IntersectRayPlane(const Vector3f& origin, const Vector3f& direction, const Vector3f& planeNormal,
                       float planeDistance, float& t);
} // namespace Geometry
