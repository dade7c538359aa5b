#pragma once
// Whether a point list makes a convex polygon that a 2D physics library of Box2D 2.4's kind builds
// without asserting: it welds points nearer than half its linear slop, wraps the rest in a convex hull of
// 3 to 8 points, needs every hull edge longer than float epsilon and the area above float epsilon. Pure
// geometry, any thread.
#include "Runtime/Math/Vector2f.h"

#include <cstddef>

namespace Geometry
{
enum class PolygonProblem
{
    kNone,
    kPointCount,  // fewer than 3 or more than 8 points given
    kNotFinite,   // a NaN or infinite coordinate
    kHullTooSmall, // fewer than 3 hull points after welding
    kEdgeTooShort, // a hull edge of (nearly) zero length
    kNoArea,      // the hull's area is not above float epsilon
};

constexpr size_t kMaxPolygonPoints = 8;
// Half of the 0.005 linear slop: nearer points are welded into one.
constexpr float kWeldDistance = 0.0025f;

PolygonProblem CheckPolygon(const Vector2f* points, size_t count);
// The text a refusal logs for the problem ("" for kNone).
const char* DescribePolygonProblem(PolygonProblem problem);
} // namespace Geometry
