// An outline contour's simplification: its normals, convexity and removal costs, the cheapest points
// removed or the farthest put back to a target count, and the contour clipped and rounded to the image.
#include "Runtime/Renderers/2D/Outline/AlphaOutlineGenerator.h"
#include "Runtime/Renderers/2D/Outline/AlphaOutlineGeneratorInternal.h"

#include "StandIns/Tess2/Tesselator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <queue>
#include <unordered_map>
#include <vector>

namespace AlphaOutlineGeneratorCpp
{
constexpr float kNormalEpsilon = 0.00001f;
constexpr float kCrossingEpsilon = 0.00001f;

// Only the signs of the step count, so (3, -1) gives the same direction as (1, -1). A zero step
// has no direction of its own; Simplify skips coincident points before it asks.
int32_t DirectionOf(int32_t dx, int32_t dy)
{
    const int32_t sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int32_t sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    for (int32_t d = 0; d < 8; ++d)
        if (kDirectionX[d] == sx && kDirectionY[d] == sy)
            return d;
    return 0;
}

// Brings an index from either side into [0, count): Wrap(-1, 5) is 4 and Wrap(12, 5) is 2. The
// second remainder is needed because % keeps the sign of a negative index. The count must not be
// zero.
int32_t Wrap(int32_t index, int32_t count)
{
    return ((index % count) + count) % count;
}

// (x, y) / length, or zero for a length of kNormalEpsilon or less.
Vector2f Normalised(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    if (length <= kNormalEpsilon)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x / length, y / length);
}

// Positive when b points to the left of a (y up), zero when the two are parallel.
float Cross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

// Whether two floats lie within ulps representable steps of each other.
bool WithinUlps(float a, float b, int32_t ulps)
{
    if (a == b)
        return true;
    // Values of different sign have no comparable bit patterns, so both must lie within a few of
    // the smallest denormals of zero. Infinities and NaN fail this test.
    if (!std::isfinite(a) || !std::isfinite(b) || std::signbit(a) != std::signbit(b))
        return std::fabs(a) <= std::numeric_limits<float>::denorm_min() * static_cast<float>(ulps) &&
               std::fabs(b) <= std::numeric_limits<float>::denorm_min() * static_cast<float>(ulps);
    int32_t ia;
    int32_t ib;
    std::memcpy(&ia, &a, sizeof(ia));
    std::memcpy(&ib, &b, sizeof(ib));
    // For finite floats of one sign the bit patterns, read as integers, rise with the magnitude,
    // so their difference is the number of representable steps between them.
    return std::abs(static_cast<int64_t>(ia) - static_cast<int64_t>(ib)) <= ulps;
}

// Whether the segments cross: a denominator of at least kCrossingEpsilon and both parameters in [0, 1].
bool SegmentsCross(const Vector2f& p1, const Vector2f& p2, const Vector2f& q1, const Vector2f& q2)
{
    const Vector2f r = p2 - p1;
    const Vector2f s = q2 - q1;
    const float denominator = Cross(r, s);
    // Parallel segments count as not crossing, even when they overlap on one line.
    if (std::fabs(denominator) < kCrossingEpsilon)
        return false;
    const Vector2f qp = q1 - p1;
    const float t = Cross(qp, s) / denominator;
    const float u = Cross(qp, r) / denominator;
    // The closed ranges make a mere touch at an end point a crossing, which is why CrossesContour
    // passes over edges that share an end with the tested segment.
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

// Whether the segment crosses an edge of the contour other than those it shares an end point with and
// those listed as going away.
bool CrossesContour(const dynamic_array<OutlineVertex>& points, const Vector2f& a, const Vector2f& b,
                    const int32_t* skippedEdges, int32_t skippedCount)
{
    const int32_t n = static_cast<int32_t>(points.size());
    for (int32_t i = 0; i < n; ++i)
    {
        if (std::find(skippedEdges, skippedEdges + skippedCount, i) != skippedEdges + skippedCount)
            continue;
        const Vector2f e0 = PositionOf(points[i]);
        const Vector2f e1 = PositionOf(points[Wrap(i + 1, n)]);
        // The comparison is exact, which works for segment ends copied straight from the contour.
        // An end that was moved matches nothing, so its caller has to name the edges to skip.
        if (e0 == a || e0 == b || e1 == a || e1 == b)
            continue;
        if (SegmentsCross(a, b, e0, e1))
            return true;
    }
    return false;
}

// A refinement span: the indices from start up to end (excluded), wrapping.
struct OutlineSpan
{
    int32_t start = 0;
    int32_t end = 0;
    int32_t farthest = 0;
    int32_t count = 0;
};

// Puts the span with the most points on top of the heap, whatever its distances; among equal
// counts the one with the lower start comes first, which keeps the result repeatable.
struct SpanOrder
{
    bool operator()(const OutlineSpan& a, const OutlineSpan& b) const
    {
        if (a.count != b.count)
            return a.count < b.count;
        return a.start > b.start;
    }
};

// Finds the point of the span farthest from the segment between its two ends. The count wraps:
// start 8 and end 2 among 10 points cover 8, 9, 0 and 1. Equal start and end give a count of 0,
// which the caller discards.
OutlineSpan MakeSpan(const dynamic_array<OutlineVertex>& points, int32_t start, int32_t end)
{
    const int32_t n = static_cast<int32_t>(points.size());
    OutlineSpan span;
    span.start = start;
    span.end = end;
    span.count = Wrap(end - start, n);
    span.farthest = start;
    float best = -1.0f;
    const Vector2f a = PositionOf(points[start]);
    const Vector2f b = PositionOf(points[end]);
    for (int32_t k = 0; k < span.count; ++k)
    {
        const int32_t index = Wrap(start + k, n);
        const float distance = DistanceToSegment(PositionOf(points[index]), a, b);
        // A tie goes to the later index. On a straight span, where all distances are equal, this
        // selects a new point instead of the start, which is already kept.
        if (distance >= best)
        {
            best = distance;
            span.farthest = index;
        }
    }
    return span;
}

// Clips the polygon to one side of an axis-aligned line: axis 0 x, 1 y; keepAbove keeps values at or
// above the limit.
void ClipAgainst(dynamic_array<OutlineVertex>& points, int32_t axis, float limit, bool keepAbove)
{
    if (points.empty())
        return;
    auto inside = [&](const OutlineVertex& v) {
        const float value = axis == 0 ? v.x : v.y;
        return keepAbove ? value >= limit : value <= limit;
    };
    auto intersect = [&](const OutlineVertex& from, const OutlineVertex& to) {
        // For axis 0 the two ends lie on different sides of a vertical line, so the divisor is not
        // zero. For axis 1 a vertical edge gives an infinite slope, and the crossing then takes
        // the edge's own x.
        const double slope = (static_cast<double>(to.y) - from.y) / (static_cast<double>(to.x) - from.x);
        OutlineVertex v;
        if (axis == 0)
        {
            v.x = limit;
            v.y = static_cast<float>(from.y + slope * (static_cast<double>(limit) - from.x));
        }
        else
        {
            v.y = limit;
            v.x = std::isfinite(slope) && slope != 0.0 ? static_cast<float>(from.x + (limit - from.y) / slope) : to.x;
        }
        return v;
    };
    dynamic_array<OutlineVertex> out(kMemTempAlloc);
    out.reserve(points.size() + 4);
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i)
    {
        const OutlineVertex& current = points[i];
        const OutlineVertex& previous = points[(i + n - 1) % n];
        const bool currentInside = inside(current);
        const bool previousInside = inside(previous);
        // An edge that enters adds its crossing and then the current point; one that leaves adds
        // only the crossing. Keeping x up to 10, the edge from (8, 0) to (12, 4) ends at (10, 2).
        if (currentInside)
        {
            if (!previousInside)
                out.push_back(intersect(previous, current));
            // Only the position is carried over. Normals, costs and convexity described the
            // unclipped neighbours and start afresh.
            OutlineVertex kept;
            kept.x = current.x;
            kept.y = current.y;
            out.push_back(kept);
        }
        else if (previousInside)
            out.push_back(intersect(previous, current));
    }
    points.assign(out.begin(), out.end());
}
} // namespace AlphaOutlineGeneratorCpp

// Stores minimum x, minimum y, maximum x and maximum y, clamped to the image. The image size
// therefore has to be set before the bounds mean anything, and SetImageSize computes them again.
void OutlineContour::ComputeBounds()
{
    if (points.empty())
    {
        std::fill(bounds, bounds + 4, 0.0f);
        return;
    }
    float minX = points[0].x;
    float minY = points[0].y;
    float maxX = points[0].x;
    float maxY = points[0].y;
    for (const OutlineVertex& v : points)
    {
        minX = std::min(minX, v.x);
        minY = std::min(minY, v.y);
        maxX = std::max(maxX, v.x);
        maxY = std::max(maxY, v.y);
    }
    const float width = static_cast<float>(imageWidth);
    const float height = static_cast<float>(imageHeight);
    bounds[0] = std::clamp(minX, 0.0f, width);
    bounds[1] = std::clamp(minY, 0.0f, height);
    bounds[2] = std::clamp(maxX, 0.0f, width);
    bounds[3] = std::clamp(maxY, 0.0f, height);
}

void OutlineContour::SetImageSize(int32_t width, int32_t height)
{
    imageWidth = width;
    imageHeight = height;
    ComputeBounds();
}

// Takes the right-hand normals of the two edges meeting at the point and normalises their sum. In
// a counterclockwise loop (y up) this points outwards: between (0, 0) and (4, 4) the corner (4, 0)
// has edge normals (0, -1) and (1, 0) and gets about (0.71, -0.71). Where the contour turns
// straight back the two cancel and the normal is zero. Only positions are read, so points can be
// updated in any order.
void OutlineContour::UpdateNormal(int32_t index)
{
    using namespace AlphaOutlineGeneratorCpp;
    const int32_t n = static_cast<int32_t>(points.size());
    const OutlineVertex& prev = points[Wrap(index - 1, n)];
    const OutlineVertex& next = points[Wrap(index + 1, n)];
    OutlineVertex& cur = points[index];
    const Vector2f incoming = Normalised(cur.y - prev.y, prev.x - cur.x);
    const Vector2f outgoing = Normalised(next.y - cur.y, cur.x - next.x);
    const Vector2f normal = Normalised(incoming.x + outgoing.x, incoming.y + outgoing.y);
    cur.nx = normal.x;
    cur.ny = normal.y;
}

// Reduces a traced contour in two stages, corners first and then the points that deviate between
// them, and pushes the result along its normals by the offset. The outcome is also stored in
// simplified, from which each Decimate starts. Points are expected at whole coordinates: the steps
// are cast to integers, so a fraction below one would vanish.
void OutlineContour::Simplify(float offset)
{
    using namespace AlphaOutlineGeneratorCpp;
    const int32_t n = static_cast<int32_t>(points.size());
    if (n == 0)
    {
        simplified.clear();
        ComputeBounds();
        return;
    }
    // Corners: where the walk leaves a run of steps in one direction or its two neighbours.
    std::vector<uint8_t> kept(static_cast<size_t>(n), 0);
    // Point 0 is kept whatever its shape, which gives the closed loop a fixed place to start and
    // end.
    kept[0] = 1;
    bool inRun = false;
    int32_t runDirection = 0;
    uint32_t seen = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const OutlineVertex& a = points[i];
        const OutlineVertex& b = points[Wrap(i + 1, n)];
        if (a.x == b.x && a.y == b.y)
            continue;
        const int32_t direction = DirectionOf(static_cast<int32_t>(b.x - a.x), static_cast<int32_t>(b.y - a.y));
        if (!inRun)
        {
            inRun = true;
            runDirection = direction;
            seen = 1u << direction;
            continue;
        }
        // A run may mix its first direction with one neighbour but not with both. Steps 0, 1, 0, 1
        // stay one run; after 0 and 1 a step in direction 7 would be the third direction, so the
        // point where it begins becomes a corner.
        const bool near = direction == runDirection || direction == (runDirection + 1) % 8 ||
                          direction == (runDirection + 7) % 8;
        const uint32_t withThis = seen | (1u << direction);
        if (near && std::popcount(withThis) < 3)
        {
            seen = withThis;
            continue;
        }
        kept[static_cast<size_t>(i)] = 1;
        inRun = false; // the next run begins with the step after this one
    }
    // Between consecutive corners, the points farther than half a pixel (in the larger axis' measure)
    // from the line through the two ends, split again on each side: an explicit stack, as a contour can
    // be as long as the texture's perimeter.
    std::vector<int32_t> corners;
    for (int32_t i = 0; i < n; ++i)
        if (kept[static_cast<size_t>(i)] != 0)
            corners.push_back(i);
    std::vector<std::pair<int32_t, int32_t>> stack;
    for (size_t c = 0; c < corners.size(); ++c)
    {
        const int32_t start = corners[c];
        // The last span ends at the first corner plus n, so that s < e holds as plain numbers
        // while splitting; Wrap is applied only when a point is fetched.
        const int32_t end = c + 1 < corners.size() ? corners[c + 1] : corners[0] + n;
        stack.emplace_back(start, end);
        while (!stack.empty())
        {
            const auto [s, e] = stack.back();
            stack.pop_back();
            if (e - s < 2)
                continue;
            const OutlineVertex& from = points[Wrap(s, n)];
            const OutlineVertex& to = points[Wrap(e, n)];
            const float a = from.y - to.y;
            const float b = to.x - from.x;
            const float c0 = -(a * from.x + b * from.y);
            float best = -1.0f;
            int32_t bestIndex = -1;
            for (int32_t k = s + 1; k < e; ++k)
            {
                const OutlineVertex& p = points[Wrap(k, n)];
                const float value = std::fabs(a * p.x + b * p.y + c0);
                if (value > best)
                {
                    best = value;
                    bestIndex = k;
                }
            }
            // The value is the distance scaled by the line's length, so comparing it with the
            // larger coefficient measures the deviation along one axis without a square root. From
            // (0, 0) to (10, 4) the point (5, 3) gives |-20 + 30| = 10, above 5, and is kept; (5,
            // 2) gives 0.
            if (bestIndex >= 0 && best > 0.5f * std::max(std::fabs(a), std::fabs(b)))
            {
                kept[static_cast<size_t>(Wrap(bestIndex, n))] = 1;
                stack.emplace_back(s, bestIndex);
                stack.emplace_back(bestIndex, e);
            }
        }
    }
    // The kept points in order, beginning after point 0 and ending with it.
    dynamic_array<OutlineVertex> reduced(kMemDefault);
    for (int32_t k = 1; k <= n; ++k)
    {
        const int32_t index = Wrap(k, n);
        if (kept[static_cast<size_t>(index)] != 0)
        {
            OutlineVertex v;
            v.x = points[index].x;
            v.y = points[index].y;
            reduced.push_back(v);
        }
    }
    points.swap(reduced);
    // All normals are computed before any point moves; moving in the same loop would bend the
    // normals of the points that follow.
    for (int32_t i = 0; i < static_cast<int32_t>(points.size()); ++i)
        UpdateNormal(i);
    for (OutlineVertex& v : points)
    {
        v.x += offset * v.nx;
        v.y += offset * v.ny;
    }
    // Taken after the offset, so these are the limits that Decimate later clips to.
    ComputeBounds();
    simplified = points;
}

// Tells on which side of the line from previous to next the point lies: 1 for left, -1 for right.
// In a counterclockwise loop (y up) the left is a notch and the right an outward corner. The value
// is never 0, as UpdateCost and IsRemovable know two cases only.
void OutlineContour::UpdateConvexity(int32_t index)
{
    using namespace AlphaOutlineGeneratorCpp;
    const int32_t n = static_cast<int32_t>(points.size());
    const OutlineVertex& prev = points[Wrap(index - 1, n)];
    const OutlineVertex& next = points[Wrap(index + 1, n)];
    OutlineVertex& cur = points[index];
    const float cross = (next.x - prev.x) * (cur.y - prev.y) - (next.y - prev.y) * (cur.x - prev.x);
    if (cross > 0.0f)
        cur.convexity = 1;
    else if (cross < 0.0f)
        cur.convexity = -1;
    else
    {
        // For a point on the line the direction of travel decides: upwards, or level towards
        // smaller x, gives 1, anything else -1.
        const float dy = prev.y - next.y;
        cur.convexity = dy < 0.0f || (dy == 0.0f && next.x - prev.x < 0.0f) ? 1 : -1;
    }
}

// Computes what removing the point would add to the outline, as twice an area, or -1 when it
// cannot be removed. It reads the neighbours' normals and the point's convexity, so those must be
// up to date first. The points two steps away are used as well, so all five are distinct only from
// five points up.
void OutlineContour::UpdateCost(int32_t index)
{
    using namespace AlphaOutlineGeneratorCpp;
    const int32_t n = static_cast<int32_t>(points.size());
    OutlineVertex& cur = points[index];
    const OutlineVertex& p = points[Wrap(index - 1, n)];
    const OutlineVertex& nn = points[Wrap(index + 1, n)];
    cur.cost = -1.0f;
    cur.shift = 0.0f;
    if (cur.convexity > 0)
    {
        // Cutting the corner off grows the outline by this (twice the triangle's area).
        const float c = (nn.x - p.x) * (cur.y - p.y) - (nn.y - p.y) * (cur.x - p.x);
        // With neighbours (0, 0) and (4, 0) the point (2, 1) costs 4 * 1 = 4, twice the triangle's
        // area of 2. A point on the line costs 0 and goes first.
        if (c >= 0.0f)
            cur.cost = c;
        return;
    }
    // The neighbours move out along their normals until the line through them passes the vertex.
    const float dot = p.nx * nn.nx + p.ny * nn.ny;
    // Neighbours whose normals are at a right angle or wider, or practically parallel, are not
    // handled by moving, and the cost stays -1.
    if (dot < 0.0f || WithinUlps(dot, 0.0f, 10) || WithinUlps(dot, 1.0f, 10))
        return;
    // The wanted shift solves f * u * u - g * u + h = 0, the condition that the moved neighbours
    // and the point lie on one line. Take previous (4, 0) with normal (0.6, 0.8), next (0, 0) with
    // (-0.6, 0.8) and the point (2, 1): f is -0.96, g is 2 and h is 4. The roots are 1.25 and
    // about -3.33, so u is 1.25, which lifts both neighbours by 1.25 * 0.8 = 1.
    const float f = p.ny * nn.nx - nn.ny * p.nx;
    const float g = (nn.nx - p.nx) * (cur.y - p.y) - (nn.ny - p.ny) * (cur.x - p.x) + p.ny * (p.x - nn.x) -
                    (p.y - nn.y) * p.nx;
    const float h = (p.x - nn.x) * (cur.y - p.y) - (p.y - nn.y) * (cur.x - p.x);
    float u;
    // With f near zero the equation is linear, and dividing by 2 * f would blow up.
    if (std::fabs(f) < 0.00001f)
    {
        if (std::fabs(g) <= 0.00001f)
            return;
        u = h / g;
    }
    else
    {
        const float discriminant = g * g - 4.0f * f * h;
        if (discriminant < 0.0f)
            return;
        const float root = std::sqrt(discriminant);
        const float u1 = (g - root) / (2.0f * f);
        const float u2 = (g + root) / (2.0f * f);
        // Of two positive shifts the smaller moves the outline less. Otherwise the larger root is
        // taken, and the check below refuses it if it is negative.
        u = u1 > 0.0f && u2 > 0.0f ? std::min(u1, u2) : std::max(u1, u2);
    }
    // Written as a negated comparison so that NaN is refused too.
    if (!(u >= 0.0f) || !std::isfinite(u))
        return;
    const OutlineVertex& p2 = points[Wrap(index - 2, n)];
    const OutlineVertex& n2 = points[Wrap(index + 2, n)];
    const float pX = p.x + u * p.nx;
    const float pY = p.y + u * p.ny;
    const float nX = nn.x + u * nn.nx;
    const float nY = nn.y + u * nn.ny;
    // Four triangles, each as twice its area, lie between the old path over the point and the new
    // one through the moved neighbours. The sum has the same measure as the other branch's cost,
    // so RemoveCheapest can compare the two.
    cur.cost = (pX - p2.x) * (p.y - p2.y) - (p2.x - p.x) * (p2.y - pY) + (cur.x - pX) * (p.y - pY) -
               (pX - p.x) * (pY - cur.y) + (nn.y - cur.y) * (nX - cur.x) - (cur.x - nn.x) * (cur.y - nY) +
               (nn.y - nY) * (n2.x - nX) - (nX - nn.x) * (nY - n2.y);
    cur.shift = u;
}

// Checks that the edges a removal would create cross no other part of the contour. When the
// neighbours stay in place there is one new edge, and the two edges it replaces share its ends, so
// nothing needs to be skipped by hand.
bool OutlineContour::IsRemovable(int32_t index) const
{
    using namespace AlphaOutlineGeneratorCpp;
    const int32_t n = static_cast<int32_t>(points.size());
    const int32_t prev = Wrap(index - 1, n);
    const int32_t next = Wrap(index + 1, n);
    const OutlineVertex& cur = points[index];
    if (cur.convexity > 0)
        return !CrossesContour(points, PositionOf(points[prev]), PositionOf(points[next]), nullptr, 0);
    const OutlineVertex& p = points[prev];
    const OutlineVertex& nn = points[next];
    const Vector2f movedP(p.x + cur.shift * p.nx, p.y + cur.shift * p.ny);
    const Vector2f movedN(nn.x + cur.shift * nn.nx, nn.y + cur.shift * nn.ny);
    const Vector2f p2 = PositionOf(points[Wrap(index - 2, n)]);
    const Vector2f n2 = PositionOf(points[Wrap(index + 2, n)]);
    // The four edges from P2 to N2 are the ones the new path replaces.
    const int32_t replaced[4] = {Wrap(index - 2, n), prev, index, next};
    return !CrossesContour(points, p2, movedP, replaced, 4) && !CrossesContour(points, movedP, movedN, replaced, 4) &&
           !CrossesContour(points, movedN, n2, replaced, 4);
}

// Removes the point with the lowest total cost that can go without a crossing, and lists the
// points whose values must be computed again. Returns false below five points, so at least four
// remain, or when no candidate is left. The caller must have refreshed the dirty points
// beforehand.
bool OutlineContour::RemoveCheapest()
{
    using namespace AlphaOutlineGeneratorCpp;
    const int32_t n = static_cast<int32_t>(points.size());
    if (n < 5)
        return false;
    for (int32_t attempt = 0; attempt <= n; ++attempt)
    {
        int32_t best = -1;
        float bestValue = 0.0f;
        for (int32_t i = 0; i < n; ++i)
        {
            if (!(points[i].cost >= 0.0f))
                continue;
            // The accumulated part holds the costs of neighbours already removed, so a stretch
            // that has lost points becomes dearer and removals spread along the contour. Equal
            // totals go to the lowest index.
            const float value = points[i].cost + points[i].accumulatedCost;
            if (best < 0 || value < bestValue)
            {
                best = i;
                bestValue = value;
            }
        }
        if (best < 0)
            return false;
        if (!IsRemovable(best))
        {
            // A blocked point is out of the running until its cost is computed again, so each
            // attempt sees fewer candidates and the loop ends.
            points[best].cost = -1.0f;
            continue;
        }
        // Copied, because its cost, shift and convexity are still needed while the array changes.
        const OutlineVertex removed = points[best];
        const int32_t prev = Wrap(best - 1, n);
        const int32_t next = Wrap(best + 1, n);
        points[prev].accumulatedCost += removed.cost;
        points[next].accumulatedCost += removed.cost;
        const bool concave = removed.convexity < 0;
        if (concave)
        {
            points[prev].x += removed.shift * points[prev].nx;
            points[prev].y += removed.shift * points[prev].ny;
            points[next].x += removed.shift * points[next].nx;
            points[next].y += removed.shift * points[next].ny;
        }
        // Moving the neighbours also alters the edges of the points two steps away, so those are
        // refreshed as well; without a move only the direct neighbours are affected.
        int32_t touched[4] = {prev, next, Wrap(best - 2, n), Wrap(best + 2, n)};
        const int32_t touchedCount = concave ? 4 : 2;
        points.erase(points.begin() + best);
        // Indices above the erased point slide down by one. Removing 3 from 8 points turns the
        // touched 2, 4, 1 and 5 into 2, 3, 1 and 4.
        for (int32_t& index : dirty)
            index = index > best ? index - 1 : index;
        for (int32_t k = 0; k < touchedCount; ++k)
        {
            const int32_t index = touched[k] > best ? touched[k] - 1 : touched[k];
            if (std::find(dirty.begin(), dirty.end(), index) == dirty.end())
                dirty.push_back(index);
        }
        return true;
    }
    return false;
}

// Starts with two points far apart and adds one point per repetition from the span with the most
// points, until the target or all points are reached. Points keep their positions and their order;
// none is moved.
void OutlineContour::RefineFarthestPoints(int32_t target)
{
    using namespace AlphaOutlineGeneratorCpp;
    const int32_t n = static_cast<int32_t>(points.size());
    auto farthestFrom = [&](int32_t from) {
        int32_t index = 0;
        float best = -1.0f;
        const Vector2f origin = PositionOf(points[from]);
        for (int32_t i = 0; i < n; ++i)
        {
            const Vector2f d = PositionOf(points[i]) - origin;
            const float distance = d.x * d.x + d.y * d.y;
            if (distance >= best)
            {
                best = distance;
                index = i;
            }
        }
        return index;
    };
    const int32_t a = farthestFrom(0);
    const int32_t b = farthestFrom(a);
    std::vector<uint8_t> kept(static_cast<size_t>(n), 0);
    kept[static_cast<size_t>(a)] = 1;
    kept[static_cast<size_t>(b)] = 1;
    std::priority_queue<OutlineSpan, std::vector<OutlineSpan>, SpanOrder> heap;
    for (const OutlineSpan& span : {MakeSpan(points, a, b), MakeSpan(points, b, a)})
        if (span.count > 0)
            heap.push(span);
    // The two starting points already count towards the target.
    const int32_t repetitions = target - 2;
    for (int32_t r = 0; r < repetitions && !heap.empty(); ++r)
    {
        const OutlineSpan span = heap.top();
        heap.pop();
        kept[static_cast<size_t>(span.farthest)] = 1;
        // After the last repetition the halves would not be used, so they are not measured.
        if (r + 1 == repetitions)
            break;
        for (const OutlineSpan& half : {MakeSpan(points, span.start, span.farthest), MakeSpan(points, span.farthest, span.end)})
            if (half.count > 0)
                heap.push(half);
    }
    dynamic_array<OutlineVertex> reduced(kMemDefault);
    for (int32_t i = 0; i < n; ++i)
        if (kept[static_cast<size_t>(i)] != 0)
            reduced.push_back(points[i]);
    points.swap(reduced);
}

// Starts again from the simplified contour, so it can be called repeatedly with other details. A
// detail of 0.75 leaves a factor of 0.25, so 40 points give a target of 10; a negative detail
// gives a target equal to the count.
void OutlineContour::Decimate(int32_t mode, float detail)
{
    points = simplified;
    const int32_t n = static_cast<int32_t>(points.size());
    const float factor = detail < 0.0f ? 1.0f : 1.0f - std::min(detail, 1.0f);
    int32_t target = static_cast<int32_t>(factor * static_cast<float>(n));
    if (mode == kOutlineEdgeCollapse)
    {
        if (n >= 5)
        {
            // RemoveCheapest refuses contours below five points, so a lower target could not be
            // reached.
            target = std::max(target, 5);
            dirty.clear();
            for (int32_t i = 0; i < n; ++i)
                dirty.push_back(i);
            for (;;)
            {
                // Two passes are required: a cost depends on the neighbours' normals, so all dirty
                // normals must be fresh before the first cost is computed.
                for (int32_t index : dirty)
                {
                    UpdateNormal(index);
                    UpdateConvexity(index);
                }
                for (int32_t index : dirty)
                    UpdateCost(index);
                dirty.clear();
                const int32_t before = static_cast<int32_t>(points.size());
                if (!RemoveCheapest() || before <= target)
                    break;
            }
            dirty.clear();
        }
        // Edge collapse pushes points outwards, possibly past the bounds taken in Simplify; solid
        // contours are cut back to them. The other mode only selects existing points and needs no
        // clipping.
        if (kind == kSolid)
            ClipToBounds();
        return;
    }
    if (n >= 5)
        RefineFarthestPoints(std::max(target, 4));
}

// Four passes, each working on the result of the one before. A contour wholly outside one limit
// ends up empty, and the later passes then return at once.
void OutlineContour::ClipToBounds()
{
    using namespace AlphaOutlineGeneratorCpp;
    ClipAgainst(points, 0, bounds[0], true);
    ClipAgainst(points, 0, bounds[2], false);
    ClipAgainst(points, 1, bounds[1], true);
    ClipAgainst(points, 1, bounds[3], false);
}

// Halves go up for both signs: 2.5 becomes 3 and -2.5 becomes -2. Points that land on the same
// pixel both stay in the list.
void OutlineContour::RoundToPixels()
{
    for (OutlineVertex& v : points)
    {
        v.x = std::floor(v.x + 0.5f);
        v.y = std::floor(v.y + 0.5f);
    }
}
