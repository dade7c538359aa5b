#pragma once
// AlphaOutlineGeneratorInternal: what the outline generator's sources share: the eight tracing
// directions, a vertex's position and a point's distance to a segment.
#include "Runtime/Renderers/2D/Outline/AlphaOutlineGenerator.h"

#include <algorithm>
#include <cmath>

namespace AlphaOutlineGeneratorCpp
{
// The eight neighbours of a grid corner, in the order tracing turns through them.
inline constexpr int32_t kDirectionX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
inline constexpr int32_t kDirectionY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

inline Vector2f PositionOf(const OutlineVertex& v)
{
    return Vector2f(v.x, v.y);
}

inline float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f ab = b - a;
    const Vector2f ap = p - a;
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
    if (lengthSquared <= 0.0f)
        return std::sqrt(ap.x * ap.x + ap.y * ap.y);
    const float t = (ap.x * ab.x + ap.y * ab.y) / lengthSquared;
    if (t < 0.0f)
        return std::sqrt(ap.x * ap.x + ap.y * ap.y);
    if (t > 1.0f)
    {
        const Vector2f bp = p - b;
        return std::sqrt(bp.x * bp.x + bp.y * bp.y);
    }
    const Vector2f foot = a + ab * t;
    const Vector2f d = p - foot;
    return std::sqrt(d.x * d.x + d.y * d.y);
}
} // namespace AlphaOutlineGeneratorCpp
