/*
 * Vets a point list before a chain is built from it and reports the first problem found.
 * CheckChain tests the count first, then finiteness, then the gaps, so later steps can index the
 * points and compare lengths without meeting a NaN coordinate. DescribeChainProblem turns that
 * result into text.
 */
#include "Runtime/Geometry/ChainCheck.h"

#include <cmath>

namespace Geometry
{
namespace ChainCheckDetail
{
bool FartherThanSlop(const Vector2f& a, const Vector2f& b)
{
    const Vector2f d = b - a;
    return Dot(d, d) > kLinearSlop * kLinearSlop;
}
} // namespace ChainCheckDetail
using namespace ChainCheckDetail;

ChainProblem CheckChain(const Vector2f* points, size_t count, bool loop)
{
    if (count < (loop ? 3u : 2u))
        return ChainProblem::kPointCount;
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return ChainProblem::kNotFinite;
    // Only neighbours in the list are compared, so a chain may come back to an earlier point.
    for (size_t i = 1; i < count; ++i)
        if (!FartherThanSlop(points[i - 1], points[i]))
            return ChainProblem::kPointsTooClose;
    // A loop's closing edge runs from the last point back to the first.
    if (loop && !FartherThanSlop(points[count - 1], points[0]))
        return ChainProblem::kPointsTooClose;
    return ChainProblem::kNone;
}

const char* DescribeChainProblem(ChainProblem problem)
{
    switch (problem)
    {
    case ChainProblem::kNone: return "";
    case ChainProblem::kPointCount: return "a chain needs 2 points, a loop 3";
    case ChainProblem::kNotFinite: return "a chain point is not a finite number";
    case ChainProblem::kPointsTooClose: return "two neighbouring chain points are too close";
    }
    return "the chain cannot be built";
}

void OpenChainGhostVertices(const Vector2f* points, size_t count, Vector2f& previous, Vector2f& next)
{
    // Each end point is doubled and its inner neighbour subtracted: points (0, 0) and (1, 0) give
    // previous (-1, 0) and next (2, 0).
    previous = points[0] * 2.0f - points[1];
    next = points[count - 1] * 2.0f - points[count - 2];
}

bool IsRadiusBuildable(float radius)
{
    return std::isfinite(radius) && radius > 0.0f;
}
} // namespace Geometry
