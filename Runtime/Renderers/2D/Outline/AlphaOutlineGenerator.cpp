#include "Runtime/Renderers/2D/Outline/AlphaOutlineGenerator.h"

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
// The eight neighbours of a grid corner, in the order tracing turns through them.
constexpr int32_t kDirectionX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int32_t kDirectionY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

constexpr float kNormalEpsilon = 0.00001f;
constexpr float kCrossingEpsilon = 0.00001f;
constexpr float kCleanDistance = 0.0001f;
constexpr float kWeldDistance = 0.00001f;
// Below this traced area a contour is noise (a single pixel covers 1).
constexpr float kMinimumContourArea = 4.0f;
// Automatic detail: the fraction of points kept falls with the traced area per point; the float nearest
// 1 / 2457.6.
constexpr float kAutomaticDetailScale = 0.00040690103f;
constexpr int32_t kMaxIndexedVertices = 65535;

int32_t DirectionOf(int32_t dx, int32_t dy)
{
    const int32_t sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int32_t sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    for (int32_t d = 0; d < 8; ++d)
        if (kDirectionX[d] == sx && kDirectionY[d] == sy)
            return d;
    return 0;
}

int32_t Wrap(int32_t index, int32_t count)
{
    return ((index % count) + count) % count;
}

Vector2f PositionOf(const OutlineVertex& v)
{
    return Vector2f(v.x, v.y);
}

// (x, y) / length, or zero for a length of kNormalEpsilon or less.
Vector2f Normalised(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    if (length <= kNormalEpsilon)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x / length, y / length);
}

float Cross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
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

// Whether two floats lie within ulps representable steps of each other.
bool WithinUlps(float a, float b, int32_t ulps)
{
    if (a == b)
        return true;
    if (!std::isfinite(a) || !std::isfinite(b) || std::signbit(a) != std::signbit(b))
        return std::fabs(a) <= std::numeric_limits<float>::denorm_min() * static_cast<float>(ulps) &&
               std::fabs(b) <= std::numeric_limits<float>::denorm_min() * static_cast<float>(ulps);
    int32_t ia;
    int32_t ib;
    std::memcpy(&ia, &a, sizeof(ia));
    std::memcpy(&ib, &b, sizeof(ib));
    return std::abs(static_cast<int64_t>(ia) - static_cast<int64_t>(ib)) <= ulps;
}

// Whether the segments cross: a denominator of at least kCrossingEpsilon and both parameters in [0, 1].
bool SegmentsCross(const Vector2f& p1, const Vector2f& p2, const Vector2f& q1, const Vector2f& q2)
{
    const Vector2f r = p2 - p1;
    const Vector2f s = q2 - q1;
    const float denominator = Cross(r, s);
    if (std::fabs(denominator) < kCrossingEpsilon)
        return false;
    const Vector2f qp = q1 - p1;
    const float t = Cross(qp, s) / denominator;
    const float u = Cross(qp, r) / denominator;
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
        if (e0 == a || e0 == b || e1 == a || e1 == b)
            continue;
        if (SegmentsCross(a, b, e0, e1))
            return true;
    }
    return false;
}

double SignedArea(const Vector2f* points, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector2f& a = points[i];
        const Vector2f& b = points[(i + 1) % count];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return sum * 0.5;
}

// A refinement span: the indices from start up to end (excluded), wrapping.
struct OutlineSpan
{
    int32_t start = 0;
    int32_t end = 0;
    int32_t farthest = 0;
    int32_t count = 0;
};

struct SpanOrder
{
    bool operator()(const OutlineSpan& a, const OutlineSpan& b) const
    {
        if (a.count != b.count)
            return a.count < b.count;
        return a.start > b.start;
    }
};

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
        if (currentInside)
        {
            if (!previousInside)
                out.push_back(intersect(previous, current));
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

void OutlineVertexGrid::Reset(int32_t width, int32_t height)
{
    m_Width = std::max(width, 0);
    m_Height = std::max(height, 0);
    const size_t bits = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    m_Bits.clear();
    m_Bits.resize_initialized((bits + 63) / 64, 0);
}

bool OutlineVertexGrid::Test(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return false;
    const size_t bit = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Width);
    return (m_Bits[bit / 64] >> (bit % 64) & 1u) != 0;
}

void OutlineVertexGrid::Set(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t bit = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Width);
    m_Bits[bit / 64] |= uint64_t{1} << (bit % 64);
}

void OutlineVertexGrid::Toggle(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t bit = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Width);
    m_Bits[bit / 64] ^= uint64_t{1} << (bit % 64);
}

void OutlineVertexGrid::Clear(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t bit = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Width);
    m_Bits[bit / 64] &= ~(uint64_t{1} << (bit % 64));
}

bool OutlineVertexGrid::FindFirstSet(size_t from, int32_t& x, int32_t& y) const
{
    const size_t total = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    for (size_t word = from / 64; word < m_Bits.size(); ++word)
    {
        uint64_t bits = m_Bits[word];
        if (word == from / 64)
            bits &= ~uint64_t{0} << (from % 64);
        if (bits == 0)
            continue;
        const size_t bit = word * 64 + static_cast<size_t>(std::countr_zero(bits));
        if (bit >= total)
            return false;
        x = static_cast<int32_t>(bit % static_cast<size_t>(m_Width));
        y = static_cast<int32_t>(bit / static_cast<size_t>(m_Width));
        return true;
    }
    return false;
}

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
    for (int32_t i = 0; i < static_cast<int32_t>(points.size()); ++i)
        UpdateNormal(i);
    for (OutlineVertex& v : points)
    {
        v.x += offset * v.nx;
        v.y += offset * v.ny;
    }
    ComputeBounds();
    simplified = points;
}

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
        const float dy = prev.y - next.y;
        cur.convexity = dy < 0.0f || (dy == 0.0f && next.x - prev.x < 0.0f) ? 1 : -1;
    }
}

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
        if (c >= 0.0f)
            cur.cost = c;
        return;
    }
    // The neighbours move out along their normals until the line through them passes the vertex.
    const float dot = p.nx * nn.nx + p.ny * nn.ny;
    if (dot < 0.0f || WithinUlps(dot, 0.0f, 10) || WithinUlps(dot, 1.0f, 10))
        return;
    const float f = p.ny * nn.nx - nn.ny * p.nx;
    const float g = (nn.nx - p.nx) * (cur.y - p.y) - (nn.ny - p.ny) * (cur.x - p.x) + p.ny * (p.x - nn.x) -
                    (p.y - nn.y) * p.nx;
    const float h = (p.x - nn.x) * (cur.y - p.y) - (p.y - nn.y) * (cur.x - p.x);
    float u;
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
        u = u1 > 0.0f && u2 > 0.0f ? std::min(u1, u2) : std::max(u1, u2);
    }
    if (!(u >= 0.0f) || !std::isfinite(u))
        return;
    const OutlineVertex& p2 = points[Wrap(index - 2, n)];
    const OutlineVertex& n2 = points[Wrap(index + 2, n)];
    const float pX = p.x + u * p.nx;
    const float pY = p.y + u * p.ny;
    const float nX = nn.x + u * nn.nx;
    const float nY = nn.y + u * nn.ny;
    cur.cost = (pX - p2.x) * (p.y - p2.y) - (p2.x - p.x) * (p2.y - pY) + (cur.x - pX) * (p.y - pY) -
               (pX - p.x) * (pY - cur.y) + (nn.y - cur.y) * (nX - cur.x) - (cur.x - nn.x) * (cur.y - nY) +
               (nn.y - nY) * (n2.x - nX) - (nX - nn.x) * (nY - n2.y);
    cur.shift = u;
}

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
            points[best].cost = -1.0f;
            continue;
        }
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
        int32_t touched[4] = {prev, next, Wrap(best - 2, n), Wrap(best + 2, n)};
        const int32_t touchedCount = concave ? 4 : 2;
        points.erase(points.begin() + best);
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
    const int32_t repetitions = target - 2;
    for (int32_t r = 0; r < repetitions && !heap.empty(); ++r)
    {
        const OutlineSpan span = heap.top();
        heap.pop();
        kept[static_cast<size_t>(span.farthest)] = 1;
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
            target = std::max(target, 5);
            dirty.clear();
            for (int32_t i = 0; i < n; ++i)
                dirty.push_back(i);
            for (;;)
            {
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
        if (kind == kSolid)
            ClipToBounds();
        return;
    }
    if (n >= 5)
        RefineFarthestPoints(std::max(target, 4));
}

void OutlineContour::ClipToBounds()
{
    using namespace AlphaOutlineGeneratorCpp;
    ClipAgainst(points, 0, bounds[0], true);
    ClipAgainst(points, 0, bounds[2], false);
    ClipAgainst(points, 1, bounds[1], true);
    ClipAgainst(points, 1, bounds[3], false);
}

void OutlineContour::RoundToPixels()
{
    for (OutlineVertex& v : points)
    {
        v.x = std::floor(v.x + 0.5f);
        v.y = std::floor(v.y + 0.5f);
    }
}

void AlphaOutlineGenerator::BuildMask(const uint8_t* pixels, int32_t width, int32_t height, uint8_t alphaThreshold,
                                      int32_t extrude)
{
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> solid(count, 0);
    for (size_t i = 0; i < count; ++i)
        solid[i] = pixels[i * 4 + 3] > alphaThreshold ? 1 : 0;
    if (extrude > 0)
    {
        // City-block distance to the nearest solid pixel in two passes; 16 bits hold every distance up
        // to the largest extrude and saturate beyond it.
        const uint32_t far = std::min<uint32_t>(static_cast<uint32_t>(width) + static_cast<uint32_t>(height), 0xFFFFu);
        std::vector<uint16_t> distance(count);
        for (size_t i = 0; i < count; ++i)
            distance[i] = solid[i] != 0 ? 0 : static_cast<uint16_t>(far);
        auto relax = [&](size_t at, size_t from) {
            const uint32_t through = std::min<uint32_t>(distance[from] + 1u, 0xFFFFu);
            if (through < distance[at])
                distance[at] = static_cast<uint16_t>(through);
        };
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                const size_t at = static_cast<size_t>(y) * width + x;
                if (y > 0)
                    relax(at, at - width);
                if (x > 0)
                    relax(at, at - 1);
            }
        for (int32_t y = height - 1; y >= 0; --y)
            for (int32_t x = width - 1; x >= 0; --x)
            {
                const size_t at = static_cast<size_t>(y) * width + x;
                if (y + 1 < height)
                    relax(at, at + width);
                if (x + 1 < width)
                    relax(at, at + 1);
            }
        for (size_t i = 0; i < count; ++i)
            solid[i] = distance[i] <= static_cast<uint32_t>(extrude) ? 1 : 0;
    }
    m_Mask.Reset(width + 1, height + 1);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (solid[static_cast<size_t>(y) * width + x] != 0)
            {
                m_Mask.Set(x, y);
                m_Mask.Set(x + 1, y);
                m_Mask.Set(x, y + 1);
                m_Mask.Set(x + 1, y + 1);
            }
    m_Working = m_Mask;
}

bool AlphaOutlineGenerator::TraceNextContour(size_t& searchFrom, OutlineContour& contour)
{
    using namespace AlphaOutlineGeneratorCpp;
    int32_t startX = 0;
    int32_t startY = 0;
    if (!m_Working.FindFirstSet(searchFrom, startX, startY))
        return false;
    searchFrom = static_cast<size_t>(startX) + static_cast<size_t>(startY) * m_Working.GetWidth();
    contour.points.clear();
    contour.kind = m_Mask.Test(startX, startY) ? OutlineContour::kSolid : OutlineContour::kHole;
    // A boundary visits each corner at most a few times; the bound only guards the walk.
    const size_t maximumSteps =
        4 * static_cast<size_t>(m_Working.GetWidth()) * static_cast<size_t>(m_Working.GetHeight()) + 8;
    int32_t x = startX;
    int32_t y = startY;
    int32_t back = 0; // the previous point lies to the left of the start
    double area = 0.0;
    for (size_t step = 0; step < maximumSteps; ++step)
    {
        OutlineVertex v;
        v.x = static_cast<float>(x);
        v.y = static_cast<float>(y);
        contour.points.push_back(v);
        int32_t found = -1;
        for (int32_t k = 1; k <= 8; ++k)
        {
            const int32_t d = (back + k) % 8;
            if (m_Working.Test(x + kDirectionX[d], y + kDirectionY[d]))
            {
                found = d;
                break;
            }
        }
        if (found < 0)
            break;
        const int32_t nextX = x + kDirectionX[found];
        const int32_t nextY = y + kDirectionY[found];
        area += (static_cast<double>(nextY) * x - static_cast<double>(nextX) * y) * 0.5;
        if (nextX == startX && nextY == startY)
            break;
        back = (found + 4) % 8;
        x = nextX;
        y = nextY;
    }
    EraseContour(contour);
    const bool reverse = (contour.kind == OutlineContour::kSolid) == (area < 0.0);
    if (reverse && area != 0.0)
        std::reverse(contour.points.begin(), contour.points.end());
    contour.area = static_cast<float>(std::fabs(area));
    return true;
}

void AlphaOutlineGenerator::EraseContour(const OutlineContour& contour)
{
    // Each row's crossings toggle the span from the first point's x, so the interior flips even-odd: what
    // was solid inside is cleared and a hole's corners become set, to be traced as the next contours.
    const dynamic_array<OutlineVertex>& points = contour.points;
    const size_t n = points.size();
    if (n == 0)
        return;
    const int32_t reference = static_cast<int32_t>(points[0].x);
    auto toggleSpan = [&](int32_t row, int32_t crossing) {
        const int32_t low = std::min(reference, crossing);
        const int32_t high = std::max(reference, crossing);
        for (int32_t x = low; x < high; ++x)
            m_Working.Toggle(x, row);
    };
    float previousRow = points[n - 1].y;
    size_t i = 0;
    while (i < n)
    {
        const float row = points[i].y;
        float crossing = points[i].x;
        size_t j = i + 1;
        for (; j < n && points[j].y == row; ++j)
        {
            const float x = points[j].x;
            if ((x < crossing && previousRow > row) || (x > crossing && previousRow < row))
                crossing = x;
        }
        toggleSpan(static_cast<int32_t>(row), static_cast<int32_t>(crossing));
        // Touching a row and going back is no crossing.
        if (j < n && row != previousRow && points[j].y == previousRow)
            toggleSpan(static_cast<int32_t>(row), static_cast<int32_t>(crossing));
        previousRow = row;
        i = j;
    }
    for (const OutlineVertex& v : points)
        m_Working.Clear(static_cast<int32_t>(v.x), static_cast<int32_t>(v.y));
}

void AlphaOutlineGenerator::Generate(const uint8_t* pixels, int32_t width, int32_t height, uint8_t alphaThreshold,
                                     bool holeDetection, int32_t extrude, int32_t mode, float detail, float offset)
{
    using namespace AlphaOutlineGeneratorCpp;
    m_Contours.clear();
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    BuildMask(pixels, width, height, alphaThreshold, std::clamp(extrude, 0, kMaxExtrude));
    double signedArea = 0.0;
    size_t searchFrom = 0;
    OutlineContour contour;
    while (TraceNextContour(searchFrom, contour))
    {
        if (contour.area < kMinimumContourArea)
            continue;
        if (contour.kind == OutlineContour::kHole &&
            (!holeDetection ||
             (detail < 0.0f && contour.area < 0.25f * static_cast<float>(width) * static_cast<float>(height))))
            continue;
        contour.imageWidth = width;
        contour.imageHeight = height;
        contour.Simplify(offset);
        signedArea += contour.kind == OutlineContour::kSolid ? contour.area : -contour.area;
        m_Contours.push_back(contour);
    }
    if (detail < 0.0f)
    {
        double pointTerms = 0.0;
        for (const OutlineContour& c : m_Contours)
            pointTerms += c.kind == OutlineContour::kHole ? 2.0 : static_cast<double>(c.simplified.size()) - 2.0;
        const double perPoint = pointTerms != 0.0 ? signedArea / pointTerms : 0.0;
        detail = std::clamp(static_cast<float>(1.0 - kAutomaticDetailScale * perPoint), 0.0f, 1.0f);
    }
    for (OutlineContour& c : m_Contours)
    {
        c.Decimate(mode, detail);
        c.RoundToPixels();
    }
}

void AlphaOutlineGenerator::AddContour(const Vector2f* points, size_t count, int32_t imageWidth, int32_t imageHeight)
{
    using namespace AlphaOutlineGeneratorCpp;
    OutlineContour contour;
    for (size_t i = 0; i < count; ++i)
    {
        OutlineVertex v;
        v.x = points[i].x;
        v.y = points[i].y;
        contour.points.push_back(v);
    }
    const double area = count >= 3 ? SignedArea(points, count) : 0.0;
    contour.kind = area < 0.0 ? OutlineContour::kHole : OutlineContour::kSolid;
    contour.area = static_cast<float>(std::fabs(area));
    contour.SetImageSize(imageWidth, imageHeight);
    contour.simplified = contour.points;
    m_Contours.push_back(contour);
}

bool AlphaOutlineGenerator::GetBounds(Rectf& out) const
{
    if (m_Contours.empty())
        return false;
    float minX = m_Contours[0].bounds[0];
    float minY = m_Contours[0].bounds[1];
    float maxX = m_Contours[0].bounds[2];
    float maxY = m_Contours[0].bounds[3];
    for (const OutlineContour& c : m_Contours)
    {
        minX = std::min(minX, c.bounds[0]);
        minY = std::min(minY, c.bounds[1]);
        maxX = std::max(maxX, c.bounds[2]);
        maxY = std::max(maxY, c.bounds[3]);
    }
    out = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}

void AlphaOutlineGenerator::GetCleanContour(size_t index, dynamic_array<Vector2f>& out) const
{
    using namespace AlphaOutlineGeneratorCpp;
    out.clear();
    for (const OutlineVertex& v : m_Contours[index].points)
        out.push_back(PositionOf(v));
    size_t i = 1;
    while (out.size() >= 3 && i + 1 < out.size())
    {
        if (DistanceToSegment(out[i], out[i - 1], out[i + 1]) <= kCleanDistance)
            out.erase(out.begin() + i);
        else
            ++i;
    }
    if (out.size() >= 3 && DistanceToSegment(out[0], out[out.size() - 1], out[1]) <= kCleanDistance)
        out.erase(out.begin());
    if (out.size() >= 3 && DistanceToSegment(out[out.size() - 1], out[out.size() - 2], out[0]) <= kCleanDistance)
        out.erase(out.end() - 1);
}

void AlphaOutlineGenerator::Triangulate(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices,
                                        bool round) const
{
    using namespace AlphaOutlineGeneratorCpp;
    vertices.clear();
    indices.clear();
    struct Tessellator
    {
        TESStesselator* tess = tessNewTess(nullptr);
        ~Tessellator() { tessDeleteTess(tess); }
    };
    // One tessellator per thread, kept: its working storage serves every sprite the thread builds.
    thread_local Tessellator tessellator;
    if (tessellator.tess == nullptr)
        return;
    dynamic_array<Vector2f> clean(kMemTempAlloc);
    bool any = false;
    for (size_t i = 0; i < m_Contours.size(); ++i)
    {
        GetCleanContour(i, clean);
        if (clean.empty())
            continue;
        tessAddContour(tessellator.tess, 2, clean.data(), sizeof(Vector2f), static_cast<int>(clean.size()));
        any = true;
    }
    if (!any || !tessTesselate(tessellator.tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr))
        return;
    const TESSreal* tessVertices = tessGetVertices(tessellator.tess);
    const TESSindex* elements = tessGetElements(tessellator.tess);
    const int vertexCount = tessGetVertexCount(tessellator.tess);
    const int triangleCount = tessGetElementCount(tessellator.tess);
    // Vertices within the weld distance are one: cells of that size, the neighbouring cells searched too,
    // the lowest index winning as a search of the list in order would find it.
    std::unordered_map<uint64_t, std::vector<uint16_t>> cells;
    auto cellKey = [](int64_t cx, int64_t cy) {
        return (static_cast<uint64_t>(cx) << 32) ^ static_cast<uint64_t>(static_cast<uint32_t>(cy));
    };
    std::vector<int32_t> remap(static_cast<size_t>(std::max(vertexCount, 0)), -1);
    auto weld = [&](int32_t tessIndex) -> int32_t {
        if (remap[static_cast<size_t>(tessIndex)] >= 0)
            return remap[static_cast<size_t>(tessIndex)];
        const Vector2f p(tessVertices[tessIndex * 2], tessVertices[tessIndex * 2 + 1]);
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return -1;
        const int64_t cx = static_cast<int64_t>(std::floor(static_cast<double>(p.x) / kWeldDistance));
        const int64_t cy = static_cast<int64_t>(std::floor(static_cast<double>(p.y) / kWeldDistance));
        int32_t match = -1;
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
            {
                const auto found = cells.find(cellKey(cx + dx, cy + dy));
                if (found == cells.end())
                    continue;
                for (uint16_t candidate : found->second)
                {
                    const Vector2f& q = vertices[candidate];
                    if (std::fabs(q.x - p.x) <= kWeldDistance && std::fabs(q.y - p.y) <= kWeldDistance &&
                        (match < 0 || candidate < match))
                        match = candidate;
                }
            }
        if (match < 0)
        {
            if (vertices.size() >= static_cast<size_t>(kMaxIndexedVertices))
                return -1;
            match = static_cast<int32_t>(vertices.size());
            vertices.push_back(p);
            cells[cellKey(cx, cy)].push_back(static_cast<uint16_t>(match));
        }
        remap[static_cast<size_t>(tessIndex)] = match;
        return match;
    };
    for (int t = 0; t < triangleCount; ++t)
    {
        const TESSindex* corners = elements + t * 3;
        if (corners[0] == TESS_UNDEF || corners[1] == TESS_UNDEF || corners[2] == TESS_UNDEF)
            continue;
        int32_t welded[3];
        for (int k = 0; k < 3; ++k)
        {
            welded[k] = corners[k] >= 0 && corners[k] < vertexCount ? weld(corners[k]) : -1;
            if (welded[k] < 0)
            {
                // A vertex that cannot be indexed in 16 bits: no mesh rather than a partial one.
                vertices.clear();
                indices.clear();
                return;
            }
        }
        for (int k = 0; k < 3; ++k)
            indices.push_back(static_cast<uint16_t>(welded[k]));
    }
    if (round)
        for (Vector2f& v : vertices)
            v = Vector2f(std::floor(v.x + 0.5f), std::floor(v.y + 0.5f));
}
