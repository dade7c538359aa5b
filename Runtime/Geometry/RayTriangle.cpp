#include "Runtime/Geometry/RayTriangle.h"

#include <cmath>

namespace Geometry
{
bool IntersectRayTriangle(const Vector3f& origin, const Vector3f& direction, const Vector3f& a, const Vector3f& b,
                          const Vector3f& c)
{
    // The hit's barycentric coordinates (u, v) and distance t by Cramer's rule over the two edges from a.
    const Vector3f edge1 = b - a;
    const Vector3f edge2 = c - a;
    const Vector3f p = Cross(direction, edge2);
    const float determinant = Dot(edge1, p);
    if (!(std::fabs(determinant) > kRayTriangleParallel))
        return false;
    const float inverse = 1.0f / determinant;
    const Vector3f s = origin - a;
    const float u = Dot(s, p) * inverse;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, edge1);
    const float v = Dot(direction, q) * inverse;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = Dot(edge2, q) * inverse;
    return t >= 0.0f && std::isfinite(t);
}
} // namespace Geometry
