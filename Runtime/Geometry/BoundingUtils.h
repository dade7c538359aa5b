#pragma once
// Bounding boxes in both forms (centre and extents, minimum and maximum): corners, transforms,
// distance and containment; the corners of a view frustum from a matrix, slices of it, its bounding
// sphere and a view pyramid; the screen bounds of clipped polygons, polygons clipped by a plane, and
// the points bounding what of a box can throw shadows into a frustum. Pure geometry, any thread;
// allocation-free but for the output array of ClipFrustumSliceToBox.
//
// Frustum corners come in the order of the clip-space points (-1, -1, -1), (1, -1, -1), (1, 1, -1),
// (-1, 1, -1), then the four far ones (z = 1) in the same order.
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;

namespace Geometry
{
constexpr int kFrustumCornerCount = 8;
constexpr int kViewPyramidPointCount = 5;
// What ProjectHullBounds takes: polygons, and points in all at every clipping stage.
constexpr int kMaxProjectedPolygons = 8;
constexpr int kMaxProjectedPoints = 64;
// A frustum corner whose w lies this close to zero becomes the origin.
constexpr float kFrustumCornerMinW = 0.0000001f;

// Corner i takes +extents on x when bit 0 of i is set, on y for bit 1, on z for bit 2.
void GetAABBCorners(const AABB& box, Vector3f corners[8]);
// (min, min, min), (max, min, min), (max, max, min), (min, max, min), then the same at max z.
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8]);

MinMaxAABB ToMinMaxAABB(const AABB& box);
AABB ToAABB(const MinMaxAABB& box);

AABB TransformAABBByRotationTranslation(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The box moved back into the space that position and rotation place in the world.
AABB InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The box around the eight corners moved by the matrix (its affine part).
AABB TransformAABBCornersToAABB(const AABB& box, const Matrix4x4f& matrix);
MinMaxAABB TransformAABBByCorners(const MinMaxAABB& box, const Matrix4x4f& matrix);

float SqrDistancePointAABB(const Vector3f& point, const AABB& box);
// Whether the inner box lies within the outer; faces may coincide: a box contains itself.
bool AABBContains(const AABB& outer, const AABB& inner);

// From an inverse view-projection (or inverse projection) matrix.
void FrustumCornersFromInverseMatrix(const Matrix4x4f& matrix, Vector3f corners[8]);
// The slice between the fractions near and far along each near-to-far edge.
void FrustumSliceCorners(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f sliced[8]);
// The apex (the matrix's translation) and four far corners at distance along the z axis, each
// distance / cotangent off the axis.
void SpotLightFrustumCorners(const Matrix4x4f& matrix, float distance, float cotangent, Vector3f points[5]);
void BoundingSphereOfSliceCorners(const Vector3f corners[8], Vector3f& center, float& radius);
// Polygons (their points one after another, sizes giving each polygon's count) projected by the
// matrix after clipping against w >= 0 and z + w >= 0: their bounds in normalized device coordinates,
// limited to [-1, 1], or the empty box when nothing shows. Input beyond the limits above is cut off.
MinMaxAABB ProjectHullBounds(const Vector3f* points, const uint8_t* polygonSizes, int polygonCount,
                                           const Matrix4x4f& matrix);

// A polygon of at most kMaxClipPolygonPoints points: room for a frustum face cut by all six faces of a
// box, and for the cap of one cut through the frustum's pieces (each crossing met from both faces).
constexpr int kMaxClipPolygonPoints = 32;
struct ClipPolygon
{
    Vector3f points[kMaxClipPolygonPoints];
    int count = 0;
};
// The part of the polygon in front of the plane; each point where an edge crosses it is also added to
// the cap. False when nothing remains (polygons of two points or fewer never remain).
bool ClipPolygonByPlane(const ClipPolygon& polygon, const Plane& plane, ClipPolygon& clipped, ClipPolygon& cap);
// The frustum clipped to the box, each remaining point followed by where it leaves the box moving
// against direction (when it does): the points bounding what of the box can cast into the frustum.
void ClipFrustumSliceToBox(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                    dynamic_array<Vector3f>& points);
} // namespace Geometry
