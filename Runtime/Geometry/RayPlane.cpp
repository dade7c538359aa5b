/*
 * Solves the plane equation along the ray for t, rejecting near-parallel rays and NaN facings
 * before the division.
 */
#include "Runtime/Geometry/RayPlane.h"

#include <cmath>

namespace Geometry
{
bool IntersectRayPlane(const Vector3f& origin, const Vector3f& direction, const Vector3f& planeNormal,
                       float planeDistance, float& t)
{
    const float facing = planeNormal.x * direction.x + planeNormal.y * direction.y + planeNormal.z * direction.z;
    if (!(std::fabs(facing) > kRayPlaneParallel))
        return false;
    const float height = planeNormal.x * origin.x + planeNormal.y * origin.y + planeNormal.z * origin.z + planeDistance;
    // Written even when the result is false, as for a plane behind the origin.
    t = -height / facing;
    return t >= 0.0f && std::isfinite(t);
}
} // namespace Geometry
