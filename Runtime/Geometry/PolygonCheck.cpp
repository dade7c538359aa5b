/*
 * Runs a point list through the steps of building a convex polygon and reports the first one that
 * fails. Count and finiteness come first, then near points are welded, the rest are wrapped into a
 * hull, and the hull's edges and area are measured. The order matters: the fixed arrays rely on
 * the count check, and the wrapping on distinct, finite points.
 */
#include "Runtime/Geometry/PolygonCheck.h"

#include <cfloat>
#include <cmath>

namespace Geometry
{
namespace PolygonCheckDetail
{
float Cross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

// The hull as the physics library's gift wrapping finds it (start at the rightmost, lowest point; keep
// the more outward, then the farther, candidate), so the checks see exactly the hull it would build.
size_t GiftWrap(const Vector2f* points, size_t count, Vector2f* hull)
{
    size_t start = 0;
    for (size_t i = 1; i < count; ++i)
        if (points[i].x > points[start].x || (points[i].x == points[start].x && points[i].y < points[start].y))
            start = i;
    size_t hullIndices[kMaxPolygonPoints];
    size_t m = 0;
    size_t current = start;
    for (;;)
    {
        if (m == kMaxPolygonPoints)
            return m + 1; // cannot happen with at most 8 points; reported as unbuildable all the same
        hullIndices[m] = current;
        size_t next = 0;
        for (size_t j = 1; j < count; ++j)
        {
            // The current point cannot be its own successor; moving on to j keeps r from being a
            // zero vector.
            if (next == current)
            {
                next = j;
                continue;
            }
            const Vector2f r = points[next] - points[hullIndices[m]];
            const Vector2f v = points[j] - points[hullIndices[m]];
            const float c = Cross(r, v);
            // A negative cross product puts j clockwise of the candidate, so the hull runs
            // counter-clockwise. From (1, 0) with candidate (0, 0), the point (1, 1) gives r =
            // (-1, 0), v = (0, 1), c = -1 and takes over. On a tie the farther point wins, which
            // drops points in the middle of an edge.
            if (c < 0.0f || (c == 0.0f && Dot(v, v) > Dot(r, r)))
                next = j;
        }
        ++m;
        current = next;
        if (next == start)
            break;
    }
    for (size_t i = 0; i < m; ++i)
        hull[i] = points[hullIndices[i]];
    return m;
}
} // namespace PolygonCheckDetail
using namespace PolygonCheckDetail;

PolygonProblem CheckPolygon(const Vector2f* points, size_t count)
{
    if (count < 3 || count > kMaxPolygonPoints)
        return PolygonProblem::kPointCount;
    // Must precede welding: a NaN distance fails the >= test there, so a bad point could be
    // dropped as a duplicate instead of being reported.
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return PolygonProblem::kNotFinite;
    Vector2f welded[kMaxPolygonPoints];
    size_t kept = 0;
    // Each point is compared only with those already kept, so the input order matters. On a line
    // at 0, 0.002 and 0.004 the second is dropped, and the third stays because it is 0.004 from
    // the first.
    for (size_t i = 0; i < count; ++i)
    {
        bool unique = true;
        for (size_t j = 0; j < kept && unique; ++j)
        {
            const Vector2f d = points[i] - welded[j];
            unique = Dot(d, d) >= kWeldDistance * kWeldDistance;
        }
        if (unique)
            welded[kept++] = points[i];
    }
    if (kept < 3)
        return PolygonProblem::kHullTooSmall;
    Vector2f hull[kMaxPolygonPoints];
    const size_t m = GiftWrap(welded, kept, hull);
    if (m < 3 || m > kMaxPolygonPoints)
        return PolygonProblem::kHullTooSmall;
    float doubleArea = 0.0f;
    for (size_t i = 0; i < m; ++i)
    {
        const Vector2f edge = hull[(i + 1) % m] - hull[i];
        // Compares squared lengths; the negated form also refuses a NaN.
        if (!(Dot(edge, edge) > FLT_EPSILON * FLT_EPSILON))
            return PolygonProblem::kEdgeTooShort;
        // As the library sums it: triangles from the first point, so the figure matches its own.
        if (i >= 1 && i + 1 < m)
            doubleArea += Cross(hull[i] - hull[0], hull[i + 1] - hull[0]);
    }
    // Positive for a counter-clockwise hull. The unit square gives two triangles of doubled area 1
    // each, so an area of 1.
    if (!(0.5f * doubleArea > FLT_EPSILON))
        return PolygonProblem::kNoArea;
    return PolygonProblem::kNone;
}

const char* DescribePolygonProblem(PolygonProblem problem)
{
    switch (problem)
    {
    case PolygonProblem::kNone: return "";
    case PolygonProblem::kPointCount: return "a polygon needs 3 to 8 points";
    case PolygonProblem::kNotFinite: return "a polygon point is not a finite number";
    case PolygonProblem::kHullTooSmall: return "the polygon's points make fewer than 3 hull points once welded";
    case PolygonProblem::kEdgeTooShort: return "a polygon edge has no length";
    case PolygonProblem::kNoArea: return "the polygon's points span no area";
    }
    // Reached only by a value outside the enumerators, each of which returns above.
    return "the polygon cannot be built";
}
} // namespace Geometry
