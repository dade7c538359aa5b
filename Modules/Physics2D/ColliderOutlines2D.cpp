/*
 * Turns 2D collider outlines into Box2D shapes. Closed outlines are mapped through the shape
 * transform, cut into convex pieces by the libtess2 tessellator and appended as polygon shapes;
 * open ones are mapped and welded, then appended as two chains running in opposite directions. A
 * separate step unites overlapping paths with Clipper in scaled integer coordinates and hands back
 * a new outline. Builders append to the caller's shape list and report whether they added
 * something. The only state kept between calls is one tessellator per thread.
 */
#include "Modules/Physics2D/ColliderOutlines2D.h"

#include "Runtime/Geometry/ChainCheck.h"
#include "Runtime/Geometry/PolygonCheck.h"
#include "StandIns/Tess2/Tesselator.h"

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_polygon_shape.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdint>

namespace ColliderOutlines2D
{
namespace ColliderOutlines2DCpp
{
// Serves both as the largest piece asked of the tessellator and as the stride of its element
// array, so the two uses must stay equal.
constexpr int kMaximumPieceVertices = static_cast<int>(Geometry::kMaxPolygonPoints);
// Measured in Clipper's integer units, after the scaling by kUnionScale, as are the offsets below.
constexpr double kCleanDistance = 5000.0;
constexpr double kMiterLimit = 2.0;
constexpr double kArcTolerance = 0.25;
// The steps add up to zero, so the outline ends near its old size. Growing by 500 closes gaps
// narrower than 1000 units, shrinking by 1000 removes parts thinner than about 1000, and the last
// 500 restores the rest.
constexpr double kSmoothingOffsets[] = {500.0, -1000.0, 500.0};

float SquaredDistance(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The offset is added before the transform, so it turns and scales with the shape.
Vector3f Map(const Matrix4x4f& shapeTransform, const Vector2f& point, const Vector2f& offset)
{
    return shapeTransform.MultiplyPoint3(Vector3f(point.x + offset.x, point.y + offset.y, 0.0f));
}

// Also turns negative zero into plain zero.
float Snapped(float value)
{
    return std::fabs(value) < kCoordinateSnap ? 0.0f : value;
}

// Maps one path for the tessellator; false when the path goes whole.
bool MapPolygonPath(const Polygon2D::Path& path, const Matrix4x4f& shapeTransform, const Vector2f& offset,
                    dynamic_array<Vector2f>& mapped)
{
    const float weldSquared = kPolygonWeldDistance * kPolygonWeldDistance;
    mapped.clear();
    for (const Vector2f& point : path)
    {
        const Vector3f p = Map(shapeTransform, point, offset);
        // One unusable point rejects the whole path, because leaving it out would change the
        // enclosed area. The z of the mapped point counts towards the distance too.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
            p.x * p.x + p.y * p.y + p.z * p.z > kPolygonMaximumDistanceSquared)
            return false;
        const Vector2f kept(Snapped(p.x), Snapped(p.y));
        // Compares with the last kept point, not the last one read, so a slow run of tiny steps
        // still yields a new point once it has moved far enough.
        if (!mapped.empty() && SquaredDistance(mapped.back(), kept) <= weldSquared)
            continue;
        mapped.push_back(kept);
    }
    return mapped.size() >= 3;
}

// Collects one tessellated polygon's vertices, welding each to the last kept.
size_t CollectPiece(const TESSreal* vertices, const TESSindex* corners, Vector2f* piece)
{
    const float weldSquared = kPolygonWeldDistance * kPolygonWeldDistance;
    size_t count = 0;
    // Pieces with fewer corners than the maximum are padded with TESS_UNDEF, which ends the loop
    // early.
    for (int i = 0; i < kMaximumPieceVertices && corners[i] != TESS_UNDEF; ++i)
    {
        // Vertices are packed as x, y pairs, so corner 5 is read from entries 10 and 11.
        const Vector2f vertex(vertices[2 * corners[i]], vertices[2 * corners[i] + 1]);
        if (count > 0 && SquaredDistance(piece[count - 1], vertex) <= weldSquared)
            continue;
        piece[count++] = vertex;
    }
    return count;
}

// Owns the handle and frees it once, hence no copying. Creation can fail, so users check Get() for
// null.
class Tessellator
{
public:
    Tessellator() : m_Tess(tessNewTess(nullptr)) {}
    ~Tessellator() { tessDeleteTess(m_Tess); }
    Tessellator(const Tessellator&) = delete;
    Tessellator& operator=(const Tessellator&) = delete;
    TESStesselator* Get() const { return m_Tess; }

private:
    TESStesselator* m_Tess;
};

// The limit keeps the scaled value within what the conversion to Clipper's integers can hold.
// Unlike the mapping for tessellation, a failing point is dropped alone and its path goes on.
bool UsableForUnion(const Vector2f& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y) && std::fabs(point.x) <= kUnionMaximumCoordinate &&
           std::fabs(point.y) <= kUnionMaximumCoordinate;
}

ClipperLib::Paths ToClipper(const Polygon2D& outline)
{
    ClipperLib::Paths paths;
    paths.reserve(outline.GetPathCount());
    for (const Polygon2D::Path& path : outline.GetPaths())
    {
        ClipperLib::Path converted;
        converted.reserve(path.size());
        for (const Vector2f& point : path)
            if (UsableForUnion(point))
                converted.emplace_back(static_cast<ClipperLib::cInt>(static_cast<double>(point.x) * kUnionScale),
                                       static_cast<ClipperLib::cInt>(static_cast<double>(point.y) * kUnionScale));
        // Paths without a usable point are left out, so an empty result means that there is
        // nothing to unite.
        if (!converted.empty())
            paths.push_back(std::move(converted));
    }
    return paths;
}

void FromClipper(const ClipperLib::Paths& paths, Polygon2D& outline)
{
    // Going through zero first discards the old paths, so none of their points survive in a reused
    // slot.
    outline.SetPathCount(0);
    outline.SetPathCount(paths.size());
    dynamic_array<Vector2f> points(kMemTempAlloc);
    for (size_t i = 0; i < paths.size(); ++i)
    {
        points.clear();
        for (const ClipperLib::IntPoint& point : paths[i])
            points.emplace_back(static_cast<float>(static_cast<double>(point.X) * (1.0 / kUnionScale)),
                                static_cast<float>(static_cast<double>(point.Y) * (1.0 / kUnionScale)));
        outline.SetPath(static_cast<int>(i), points.data(), points.size());
    }
}
} // namespace ColliderOutlines2DCpp
using namespace ColliderOutlines2DCpp;

// Returns true only if at least one shape was appended; shapes already in the list are left as
// they are.
bool BuildPolygonPieces(const Polygon2D& outline, const Matrix4x4f& shapeTransform, const Vector2f& offset,
                        Collider2D::ShapeList& shapes)
{
    // One tessellator per thread, kept: its working storage serves every outline the thread builds.
    thread_local Tessellator tessellator;
    if (tessellator.Get() == nullptr)
        return false;
    dynamic_array<Vector2f> mapped(kMemTempAlloc);
    bool added = false;
    for (const Polygon2D::Path& path : outline.GetPaths())
    {
        if (path.size() < 3 || !MapPolygonPath(path, shapeTransform, offset, mapped))
            continue;
        // The tessellator copies the points, which is why the same buffer can take the next path.
        // All contours must be added before the single tessellation, since they cut holes into
        // each other.
        tessAddContour(tessellator.Get(), 2, mapped.data(), sizeof(Vector2f), static_cast<int>(mapped.size()));
        added = true;
    }
    if (!added)
        return false;
    // With odd winding a path inside another is a hole whatever its direction: a point within both
    // is enclosed twice, which is even and therefore outside.
    if (!tessTesselate(tessellator.Get(), TESS_WINDING_ODD, TESS_POLYGONS, kMaximumPieceVertices, 2, nullptr))
        return false;
    const int pieces = tessGetElementCount(tessellator.Get());
    if (pieces <= 0)
        return false;
    const TESSreal* vertices = tessGetVertices(tessellator.Get());
    const TESSindex* elements = tessGetElements(tessellator.Get());
    const size_t before = shapes.size();
    shapes.reserve(before + static_cast<size_t>(pieces));
    Vector2f piece[kMaximumPieceVertices];
    b2Vec2 points[kMaximumPieceVertices];
    for (int p = 0; p < pieces; ++p)
    {
        const size_t count = CollectPiece(vertices, elements + p * kMaximumPieceVertices, piece);
        // Welding can leave a piece with too few corners, and Box2D asserts on degenerate
        // polygons, so such a piece is skipped while the others are still built.
        if (count < 3 || Geometry::CheckPolygon(piece, count) != Geometry::PolygonProblem::kNone)
            continue;
        for (size_t i = 0; i < count; ++i)
            points[i] = b2Vec2(piece[i].x, piece[i].y);
        b2PolygonShape* shape = Collider2D::NewShape<b2PolygonShape>();
        shape->Set(points, static_cast<int32>(count));
        shapes.push_back(shape);
    }
    return shapes.size() > before;
}

// The result is cleared first, so it stays empty for kEmpty and kFailed and holds paths only for
// kMerged.
OutlineUnionResult MergeOutline(const Polygon2D& outline, Polygon2D& merged)
{
    using namespace ClipperLib;
    merged.Clear();
    Paths paths = ToClipper(outline);
    if (paths.empty())
        return OutlineUnionResult::kEmpty;
    // Clipper reports what it cannot take by throwing; the outline then builds nothing.
    try
    {
        Clipper clipper;
        clipper.AddPaths(paths, ptSubject, true);
        Paths united;
        // Non-zero filling keeps the overlap of two paths of equal direction solid (winding 2),
        // where the odd rule would make it a hole.
        clipper.Execute(ctUnion, united, pftNonZero, pftNonZero);
        if (!united.empty())
        {
            CleanPolygons(united, kCleanDistance);
            for (double delta : kSmoothingOffsets)
            {
                ClipperOffset offsetter(kMiterLimit, kArcTolerance);
                offsetter.AddPaths(united, jtSquare, etClosedPolygon);
                Paths moved;
                offsetter.Execute(moved, delta);
                // Each offset works on the result of the one before, so the order of the steps
                // matters.
                united.swap(moved);
            }
            CleanPolygons(united, kCleanDistance);
        }
        // Shrinking can consume a thin outline entirely, so emptiness is tested again after the
        // smoothing.
        if (united.empty())
            return OutlineUnionResult::kEmpty;
        FromClipper(united, merged);
    }
    catch (const clipperException&)
    {
        merged.Clear();
        return OutlineUnionResult::kFailed;
    }
    return OutlineUnionResult::kMerged;
}

// Points that cannot be used are skipped one by one, so the neighbours on either side become
// joined directly. Here z is ignored.
void MapEdgePoints(const Vector2f* points, size_t count, const Matrix4x4f& shapeTransform, const Vector2f& offset,
                   dynamic_array<Vector2f>& kept)
{
    kept.clear();
    kept.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f p = Map(shapeTransform, points[i], offset);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > kEdgeMaximumDistance ||
            std::fabs(p.y) > kEdgeMaximumDistance)
            continue;
        const Vector2f point(p.x, p.y);
        if (!kept.empty() && SquaredDistance(kept.back(), point) <= kEdgeWeldDistanceSquared)
            continue;
        kept.push_back(point);
    }
}

bool BuildEdgeChains(const dynamic_array<Vector2f>& points, Collider2D::ShapeList& shapes)
{
    const size_t count = points.size();
    // Checking before anything is allocated means that a refused chain leaves the list untouched.
    if (Geometry::CheckChain(points.data(), count, false) != Geometry::ChainProblem::kNone)
        return false;
    dynamic_array<b2Vec2> forward(kMemTempAlloc);
    forward.reserve(count);
    for (const Vector2f& point : points)
        forward.emplace_back(point.x, point.y);
    dynamic_array<b2Vec2> backward(forward.rbegin(), forward.rend(), kMemTempAlloc);
    dynamic_array<Vector2f> reversed(points.rbegin(), points.rend(), kMemTempAlloc);
    Vector2f previous;
    Vector2f next;
    // A Box2D chain collides from one side only, so a second chain with the points reversed covers
    // the other side.
    for (int chain = 0; chain < 2; ++chain)
    {
        const dynamic_array<Vector2f>& ordered = chain == 0 ? points : reversed;
        // The ghost vertices depend on the direction of travel and are worked out again for each
        // chain.
        Geometry::OpenChainGhostVertices(ordered.data(), count, previous, next);
        b2ChainShape* shape = Collider2D::NewShape<b2ChainShape>();
        shape->CreateChain((chain == 0 ? forward : backward).data(), static_cast<int32>(count),
                           b2Vec2(previous.x, previous.y), b2Vec2(next.x, next.y));
        shapes.push_back(shape);
    }
    return true;
}

// Translates a child index back to the segment of the original points, relying on the forward
// chain being added first. With 4 points the reversed chain's child 0 joins points 3 and 2, which
// is segment 4 - 2 - 0 = 2, and its child 2 is segment 0.
int SegmentOfChainChild(int chain, int child, size_t pointCount)
{
    return chain == 0 ? child : static_cast<int>(pointCount) - 2 - child;
}
} // namespace ColliderOutlines2D
