#pragma once
// How the outline colliders turn their points into Box2D shapes in body space: a polygon outline cut
// into convex pieces by the tessellator, an auto-tiled outline merged and smoothed by Clipper first,
// and a polyline made into two chains of opposite winding (Box2D 2.4's chains collide from one side
// only, the polyline from both). Every shape passes the shape checks of Runtime/Geometry before
// Box2D sees its points. Any thread (one outline per call); the shapes come from Collider2D::NewShape.
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"

#include <cstddef>

namespace ColliderOutlines2D
{
// Polygon points nearer than this (compared squared) to the last kept point are welded.
constexpr float kPolygonWeldDistance = 0.0025f;
// A polygon path with a mapped point farther than this (squared, 1000000 units) goes whole.
constexpr float kPolygonMaximumDistanceSquared = 1e12f;
// Mapped coordinates nearer zero than this become zero.
constexpr float kCoordinateSnap = 0.0000011920929f;
// Edge points no farther than this (squared) from the last kept point are dropped.
constexpr float kEdgeWeldDistanceSquared = 0.000050249997f;
// Edge points mapped farther than this from the body's origin are dropped.
constexpr float kEdgeMaximumDistance = 1000000.0f;
// Clipper's integer units per outline unit, and the largest coordinate it takes (about 4.6e18 units).
constexpr double kUnionScale = 10000000.0;
constexpr double kUnionMaximumCoordinate = 4.6e11;

// Appends the convex pieces of the outline's paths (each point p taken to M x (p + offset)); false
// when no piece results. A piece becomes a shape only when Geometry::CheckPolygon passes its points, the
// check the collider base would make on the shape.
bool BuildPolygonPieces(const Polygon2D& outline, const Matrix4x4f& shapeTransform, const Vector2f& offset,
                        Collider2D::ShapeList& shapes);

enum class OutlineUnionResult
{
    kMerged, // the union holds at least one path
    kEmpty,  // nothing is left
    kFailed, // Clipper refused the input
};
// The union of the outline's paths (non-zero fill), cleaned of vertices within 0.0005 and smoothed by
// offsetting out, in and out again. Points that are not finite or beyond Clipper's range are left out.
OutlineUnionResult MergeOutline(const Polygon2D& outline, Polygon2D& merged);

// The points taken to M x (p + offset), without those whose mapping is not finite or farther than
// 1000000 units, and without those within the edge weld distance of the last point kept.
void MapEdgePoints(const Vector2f* points, size_t count, const Matrix4x4f& shapeTransform, const Vector2f& offset,
                   dynamic_array<Vector2f>& kept);
// Two open chains through the points, forward then backward, their ghost vertices continuing the end
// segments; false (nothing appended) when the points do not make a chain.
bool BuildEdgeChains(const dynamic_array<Vector2f>& points, Collider2D::ShapeList& shapes);
// The polyline segment of child `child` of chain `chain` (0 forward, 1 backward) over `pointCount` points.
int SegmentOfChainChild(int chain, int child, size_t pointCount);
} // namespace ColliderOutlines2D
