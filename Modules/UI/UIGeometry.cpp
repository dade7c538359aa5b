/*
 * Measures how far a point lies from a segment and from a quad. The quad test counts edge
 * crossings first, and only a point outside goes on to the nearest of the four edges.
 */
#include "Modules/UI/UIGeometry.h"

#include <algorithm>
#include <limits>

namespace UIGeometry
{
float DistanceToSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = b - a;
    const float lengthSquared = SqrMagnitude(d);
    if (lengthSquared == 0.0f)
        return Magnitude(p - a);
    // For a = (0, 0), b = (10, 0) and p = (4, 3) this is 40 / 100 = 0.4, and the distance is 3.
    const float t = Dot(d, p - a) / lengthSquared;
    if (t < 0.0f)
        return Magnitude(p - a);
    if (t > 1.0f)
        return Magnitude(p - b);
    return Magnitude(p - (a + d * t));
}

float SignedDistanceToQuad(const Vector2f (&corners)[4], const Vector2f& point)
{
    bool inside = false;
    for (int i = 0; i < 4; ++i)
    {
        // The edges (c1, c0), (c2, c1), (c3, c2), (c0, c3).
        const Vector2f& a = corners[(i + 1) % 4];
        const Vector2f& b = corners[i];
        // A horizontal edge fails the first comparison, so the division by b.y - a.y is not
        // reached with zero.
        if ((point.y < a.y) != (point.y < b.y) && point.x < a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    if (inside)
        return 0.0f;
    const Vector3f p(point.x, point.y, 0.0f);
    float nearest = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 4; ++i)
    {
        const Vector2f& a = corners[i];
        const Vector2f& b = corners[(i + 1) % 4];
        nearest = std::min(nearest, DistanceToSegment(p, Vector3f(a.x, a.y, 0.0f), Vector3f(b.x, b.y, 0.0f)));
    }
    return nearest;
}
} // namespace UIGeometry
