#pragma once
// The yes/no tests and hit distances of culling and picking: boxes and spheres against sets of planes
// (also four planes a step), boxes against boxes, spheres against boxes, rays and segments against
// planes and triangles, and one 2D segment-line crossing. Pure geometry, allocation-free, any thread.
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;

namespace Geometry
{
// A plane as its normal (x, y, z) and distance (w): a point p is in front of it, inside, when
// normal . p + distance >= 0. The camera's culling planes are kept in this form.
using Plane = Vector4f;

struct Sphere
{
    Vector3f center;
    float radius = 0.0f;
};

// The direction need not be a unit vector: hit distances are in units of it.
struct Ray
{
    Vector3f origin;
    Vector3f direction;
};

// The points within the radius of the segment from start to end.
struct Capsule
{
    Vector3f start;
    Vector3f end;
    float radius = 0.0f;
};

// Four planes transposed into lanes, so one box or sphere meets four planes a step.
struct alignas(16) PlaneBlock
{
    float x[4];
    float y[4];
    float z[4];
    float d[4];
};

// A ray or segment this close to parallel with a plane (|normal . direction| at or below it) never
// meets it.
constexpr float kParallelEpsilon = 0.000001f;
// The 2D segment test accepts its parameter this far beyond either end.
constexpr float kSegmentLine2DTolerance = 0.00001f;

// Bits of the transform flags of IntersectSphereOrientedBox.
constexpr uint32_t kTransformUniformScale = 1;
constexpr uint32_t kTransformNonUniformScale = 2;

constexpr float SignedDistance(const Plane& plane, const Vector3f& point)
{
    return plane.x * point.x + plane.y * point.y + plane.z * point.z + plane.w;
}

// False once the whole box lies behind one plane; a box touching a plane counts as in front. True for
// no planes.
bool AABBVersusPlanes(const AABB& box, const Plane* planes, int count);
bool AABBVersusPlanes(const AABB& box, const Plane planes[6]);
// Plane i is tested only when bit i of the mask is set; a mask of 0 gives true.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);

// Writes (count + 3) / 4 blocks, the last padded by repeating the last plane (which changes no
// answer), and returns the packed count: count rounded up to a multiple of 4.
int PackPlanesForSimd(const Plane* planes, int count, PlaneBlock* blocks);
// The same answers as the plain tests, bit for bit (the sums are taken in the same order).
bool IntersectAABBPlanesSoA(const AABB& box, const PlaneBlock* blocks, int packedCount);
// False when the sphere lies wholly behind one plane (n . centre + d < -radius).
bool SphereInsidePackedPlanes(const Sphere& sphere, const PlaneBlock* blocks, int packedCount);

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// The box in the local space of the matrix, with flags telling a uniform (kTransformUniformScale) or
// a non-uniform scale (kTransformNonUniformScale, which also covers shear).
bool IntersectSphereOrientedBox(const Sphere& sphere, const AABB& box, const Matrix4x4f& matrix, uint32_t flags);
bool CapsuleInSphere(const Capsule& capsule, const Sphere& sphere);

// Boxes that only touch do not intersect; the inclusive form says they do.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Four boxes as lanes: centres and extents, each axis's four values together.
struct alignas(16) FourAABBLanes
{
    float x[4];
    float y[4];
    float z[4];
};
// Whether any of the count boxes overlaps any of the four: per axis |centre difference| <= extent sum,
// so touching boxes overlap and a NaN never does.
bool IntersectsAnyOfFourAABBs(const FourAABBLanes& centers, const FourAABBLanes& extents, const AABB* boxes,
                              size_t count);
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// When the boxes overlap, their common box.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& intersection);

// True when the ray meets the plane in front of its origin (t > 0); t is written whenever the ray is
// not parallel to the plane, so a ray starting on the plane gets t = 0 and no hit.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
// Among the planes facing the ray, the nearest crossing in front of its origin (the first of equal
// ones): its distance and index, or -1 and -1 when there is none.
float NearestRayPlaneCrossing(const Ray& ray, const Plane* planes, int count, int& index);
// How far the point lies behind the nearest plane it is behind (a positive depth), or 0 when it is in
// front of every plane.
float MinDepthBehindPlanes(const Vector3f& point, const Plane* planes, int count);
// The crossing of the segment from a to b with the plane, ends included.
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point);
// The segment from p0 to p1 against the unbounded line through q0 and q1.
bool IntersectSegmentLine2D(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0, const Vector2f& q1,
                            Vector2f& point);
// Hits from either side, at or in front of the origin; a point on an edge or a corner counts.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c);
} // namespace Geometry
