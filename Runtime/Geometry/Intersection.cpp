/*
 * Answers overlap and hit queries between boxes, spheres, planes, rays, segments and triangles,
 * keeping no state between calls. The box-plane tests share one sum, the distance of the box
 * corner farthest along the plane normal, and reject a box once that is negative.
 * PackPlanesForSimd lays planes out four to a block, and the count it returns is what
 * IntersectAABBPlanesSoA and SphereInsidePackedPlanes expect. IntersectSphereOrientedBox moves the
 * sphere into the box's space, unless the flags report non-uniform scale, which goes to a slab
 * test in world space.
 */
#include "Runtime/Geometry/Intersection.h"

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Geometry
{
namespace
{
// The box's distance in front of the plane at its nearest corner: n . centre + d + |n| . extents,
// added in this one order by the plain and the packed tests alike.
inline float BoxDistance(const AABB& box, const Plane& plane)
{
    // A negative result means the whole box is behind the plane. With plane (1, 0, 0, -5) and
    // centre x 3, an extent of 1 gives 3 - 5 + 1 = -1, while an extent of 2 gives 0 and still
    // counts as touching. Floating-point sums depend on their order, so reordering the terms here
    // alone could make the plain and packed tests disagree on a box that just touches.
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    return plane.x * c.x + plane.y * c.y + plane.z * c.z + plane.w + std::fabs(plane.x) * e.x +
           std::fabs(plane.y) * e.y + std::fabs(plane.z) * e.z;
}

inline float Cross2D(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

// Slab test of the sheared or non-uniformly scaled box (see IntersectSphereOrientedBox).
bool IntersectSphereScaledBox(const AABB& box, const Matrix4x4f& matrix, const Sphere& sphere)
{
    const Vector3f axes[3] = {matrix.GetAxis(0), matrix.GetAxis(1), matrix.GetAxis(2)};
    const Vector3f worldCenter = matrix.GetPosition() + axes[0] * box.m_Center.x + axes[1] * box.m_Center.y +
                                 axes[2] * box.m_Center.z;
    const Vector3f toSphere = sphere.center - worldCenter;
    // A sphere that reaches the box's centre overlaps it whatever the axes look like, so the slab
    // work can be skipped.
    if (SqrMagnitude(toSphere) <= sphere.radius * sphere.radius)
        return true;

    Vector3f unit[3];
    float length[3];
    for (int i = 0; i < 3; ++i)
    {
        length[i] = Magnitude(axes[i]);
        // An axis of length zero is left as it is, because dividing it would produce NaN.
        unit[i] = length[i] > 0.0f ? axes[i] / length[i] : axes[i];
    }
    constexpr float kOrthogonalDot = 0.0001f;
    // Dots of unit vectors are cosines, so this tolerance does not vary with the box's scale.
    const bool orthogonal = std::fabs(Dot(unit[0], unit[1])) <= kOrthogonalDot &&
                            std::fabs(Dot(unit[0], unit[2])) <= kOrthogonalDot &&
                            std::fabs(Dot(unit[1], unit[2])) <= kOrthogonalDot;

    Vector3f direction[3];
    float halfWidth[3];
    if (orthogonal)
    {
        for (int i = 0; i < 3; ++i)
        {
            direction[i] = unit[i];
            halfWidth[i] = box.m_Extent[i] * length[i];
        }
    }
    else
    {
        // The face normals of the sheared box: the rows of the inverse of the unit axes' matrix, each
        // perpendicular to the two other axes.
        Matrix3x3f inverse(unit[0].x, unit[0].y, unit[0].z, unit[1].x, unit[1].y, unit[1].z, unit[2].x, unit[2].y,
                           unit[2].z);
        inverse.Invert();
        constexpr float kShortestNormal = 0.00001f;
        for (int i = 0; i < 3; ++i)
        {
            const Vector3f row(inverse.Get(i, 0), inverse.Get(i, 1), inverse.Get(i, 2));
            const float rowLength = Magnitude(row);
            // A zero direction makes both the projection and the half width 0, so that slab never
            // separates the sphere from the box.
            direction[i] = rowLength <= kShortestNormal ? Vector3f() : row / rowLength;
            // The other two axes are perpendicular to this normal, so only this axis adds to the
            // width. An axis (1, 1, 0) sheared along x has the normal (0, 1, 0), and its half
            // width is the extent times 1, not times the axis length 1.414.
            halfWidth[i] = box.m_Extent[i] * Dot(axes[i], direction[i]);
        }
    }

    float outside[3];
    // How far the sphere's centre lies beyond the slab's faces, or 0 when it is between them.
    for (int i = 0; i < 3; ++i)
        outside[i] = std::max(std::fabs(Dot(toSphere, direction[i])) - std::fabs(halfWidth[i]), 0.0f);
    // Perpendicular gaps combine into the true distance, but sheared ones do not. There the
    // largest gap is only a lower bound, so the test leans towards overlap: gaps 3, 4 and 0 with
    // radius 4.5 miss when orthogonal (25 against 20.25) but hit when sheared (4 against 4.5).
    if (orthogonal)
        return outside[0] * outside[0] + outside[1] * outside[1] + outside[2] * outside[2] <
               sphere.radius * sphere.radius;
    return std::max(outside[0], std::max(outside[1], outside[2])) < sphere.radius;
}
} // namespace

// True means only that no single plane has the whole box behind it. A box outside near an edge
// where two planes meet can still pass, and a count of zero passes everything.
bool AABBVersusPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (BoxDistance(box, planes[i]) < 0.0f)
            return false;
    return true;
}

bool AABBVersusPlanes(const AABB& box, const Plane planes[6])
{
    return AABBVersusPlanes(box, planes, 6);
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    // The loop ends after the highest set bit, so the array need only reach that plane. Mask 5
    // tests planes 0 and 2 and stops at i = 3, since 8 > 5; mask 0 returns true without reading a
    // plane.
    for (int i = 0; i < 32 && (uint64_t{1} << i) <= mask; ++i)
        if ((mask & (uint32_t{1} << i)) != 0 && BoxDistance(box, planes[i]) < 0.0f)
            return false;
    return true;
}

// Six planes fill two blocks and return 8. Passing the original 6 to the packed tests would give 6
// / 4 = 1 block and skip planes 4 and 5. The caller provides room for (count + 3) / 4 blocks.
int PackPlanesForSimd(const Plane* planes, int count, PlaneBlock* blocks)
{
    if (count <= 0)
        return 0;
    const int blockCount = (count + 3) / 4;
    for (int b = 0; b < blockCount; ++b)
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            // Spare lanes repeat the last plane, which cannot change the outcome, whereas leftover
            // values in them could reject a box.
            const Plane& plane = planes[std::min(b * 4 + lane, count - 1)];
            blocks[b].x[lane] = plane.x;
            blocks[b].y[lane] = plane.y;
            blocks[b].z[lane] = plane.z;
            blocks[b].d[lane] = plane.w;
        }
    }
    return blockCount * 4;
}

bool IntersectsAnyOfFourAABBs(const FourAABBLanes& centers, const FourAABBLanes& extents, const AABB* boxes,
                              size_t count)
{
#if defined(__SSE2__)
    // Negative zero has only its sign bit set, so and-not with it yields the absolute value.
    const __m128 signBits = _mm_set1_ps(-0.0f);
    // These aligned loads require the lane arrays to start on 16-byte boundaries.
    const __m128 cx = _mm_load_ps(centers.x), cy = _mm_load_ps(centers.y), cz = _mm_load_ps(centers.z);
    const __m128 ex = _mm_load_ps(extents.x), ey = _mm_load_ps(extents.y), ez = _mm_load_ps(extents.z);
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f& c = boxes[i].m_Center;
        const Vector3f& e = boxes[i].m_Extent;
        // Ordered comparisons: a NaN lane compares false.
        const __m128 inX = _mm_cmple_ps(_mm_andnot_ps(signBits, _mm_sub_ps(cx, _mm_set1_ps(c.x))), _mm_add_ps(ex, _mm_set1_ps(e.x)));
        const __m128 inY = _mm_cmple_ps(_mm_andnot_ps(signBits, _mm_sub_ps(cy, _mm_set1_ps(c.y))), _mm_add_ps(ey, _mm_set1_ps(e.y)));
        const __m128 inZ = _mm_cmple_ps(_mm_andnot_ps(signBits, _mm_sub_ps(cz, _mm_set1_ps(c.z))), _mm_add_ps(ez, _mm_set1_ps(e.z)));
        // A lane must pass on all three axes to count, and one such lane is enough. The result
        // does not tell which of the four boxes was hit.
        if (_mm_movemask_ps(_mm_and_ps(_mm_and_ps(inX, inY), inZ)) != 0)
            return true;
    }
#else
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f& c = boxes[i].m_Center;
        const Vector3f& e = boxes[i].m_Extent;
        for (int lane = 0; lane < 4; ++lane)
            if (std::fabs(centers.x[lane] - c.x) <= extents.x[lane] + e.x &&
                std::fabs(centers.y[lane] - c.y) <= extents.y[lane] + e.y &&
                std::fabs(centers.z[lane] - c.z) <= extents.z[lane] + e.z)
                return true;
    }
#endif
    return false;
}

bool IntersectAABBPlanesSoA(const AABB& box, const PlaneBlock* blocks, int packedCount)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    const int blockCount = packedCount / 4;
#if defined(__SSE2__)
    const __m128 signBits = _mm_set1_ps(-0.0f);
    const __m128 cx = _mm_set1_ps(c.x), cy = _mm_set1_ps(c.y), cz = _mm_set1_ps(c.z);
    const __m128 ex = _mm_set1_ps(e.x), ey = _mm_set1_ps(e.y), ez = _mm_set1_ps(e.z);
    for (int b = 0; b < blockCount; ++b)
    {
        const __m128 nx = _mm_load_ps(blocks[b].x), ny = _mm_load_ps(blocks[b].y), nz = _mm_load_ps(blocks[b].z);
        // The terms are added in the same order as in BoxDistance, so keep the two in step.
        __m128 distance = _mm_mul_ps(nx, cx);
        distance = _mm_add_ps(distance, _mm_mul_ps(ny, cy));
        distance = _mm_add_ps(distance, _mm_mul_ps(nz, cz));
        distance = _mm_add_ps(distance, _mm_load_ps(blocks[b].d));
        distance = _mm_add_ps(distance, _mm_mul_ps(_mm_andnot_ps(signBits, nx), ex));
        distance = _mm_add_ps(distance, _mm_mul_ps(_mm_andnot_ps(signBits, ny), ey));
        distance = _mm_add_ps(distance, _mm_mul_ps(_mm_andnot_ps(signBits, nz), ez));
        if (_mm_movemask_ps(_mm_cmplt_ps(distance, _mm_setzero_ps())) != 0)
            return false;
    }
#else
    for (int b = 0; b < blockCount; ++b)
    {
        bool behind = false;
        for (int lane = 0; lane < 4; ++lane)
            behind |= BoxDistance(box, Plane(blocks[b].x[lane], blocks[b].y[lane], blocks[b].z[lane], blocks[b].d[lane])) <
                      0.0f;
        if (behind)
            return false;
    }
#endif
    return true;
}

// Rejects the sphere only when its centre is more than the radius behind a plane, so a sphere
// straddling a plane passes. With radius 2, a distance of -2 is kept and -2.5 is rejected. The
// normals must have unit length for the radius to be comparable.
bool SphereInsidePackedPlanes(const Sphere& sphere, const PlaneBlock* blocks, int packedCount)
{
    const Vector3f& c = sphere.center;
    const int blockCount = packedCount / 4;
#if defined(__SSE2__)
    const __m128 cx = _mm_set1_ps(c.x), cy = _mm_set1_ps(c.y), cz = _mm_set1_ps(c.z);
    const __m128 limit = _mm_set1_ps(-sphere.radius);
    for (int b = 0; b < blockCount; ++b)
    {
        __m128 distance = _mm_mul_ps(_mm_load_ps(blocks[b].x), cx);
        distance = _mm_add_ps(distance, _mm_mul_ps(_mm_load_ps(blocks[b].y), cy));
        distance = _mm_add_ps(distance, _mm_mul_ps(_mm_load_ps(blocks[b].z), cz));
        distance = _mm_add_ps(distance, _mm_load_ps(blocks[b].d));
        if (_mm_movemask_ps(_mm_cmplt_ps(distance, limit)) != 0)
            return false;
    }
#else
    for (int b = 0; b < blockCount; ++b)
    {
        bool behind = false;
        for (int lane = 0; lane < 4; ++lane)
            behind |= SignedDistance(Plane(blocks[b].x[lane], blocks[b].y[lane], blocks[b].z[lane], blocks[b].d[lane]),
                                     c) < -sphere.radius;
        if (behind)
            return false;
    }
#endif
    return true;
}

// Sums the squared gap between the sphere's centre and the box on each axis. For a box at the
// origin with extents 1 and a centre at (4, 5, 0), the gaps 3, 4 and 0 give 25. Radius 5 misses
// because the comparison is strict, so mere touching is no overlap.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    float squared = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float outside =
            std::max(std::fabs(sphere.center[axis] - box.m_Center[axis]) - box.m_Extent[axis], 0.0f);
        squared += outside * outside;
    }
    return squared < sphere.radius * sphere.radius;
}

bool IntersectSphereOrientedBox(const Sphere& sphere, const AABB& box, const Matrix4x4f& matrix, uint32_t flags)
{
    // Tested first, so this flag wins when the uniform scale flag is set as well.
    if ((flags & kTransformNonUniformScale) != 0)
        return IntersectSphereScaledBox(box, matrix, sphere);
    const Vector3f x = matrix.GetAxis(0), y = matrix.GetAxis(1), z = matrix.GetAxis(2);
    const float scale = (flags & kTransformUniformScale) != 0 ? 1.0f / Magnitude(x) : 1.0f;
    const Vector3f offset = sphere.center - matrix.GetPosition();
    // The axes carry the scale, so each dot is too large by it once, and reaching local units
    // divides by it again. With scale 2, an offset of 6 along x gives the dot 12, times 1/4 is 3,
    // and a radius of 1 becomes 0.5. Without the scale flag the axes are taken as unit length.
    const Sphere local{Vector3f(Dot(x, offset), Dot(y, offset), Dot(z, offset)) * (scale * scale),
                       sphere.radius * scale};
    return IntersectAABBSphere(box, local);
}

bool CapsuleInSphere(const Capsule& capsule, const Sphere& sphere)
{
    const float outer = sphere.radius * sphere.radius;
    const float inner = capsule.radius * capsule.radius;
    return outer > inner + SqrMagnitude(capsule.start - sphere.center) &&
           outer > inner + SqrMagnitude(capsule.end - sphere.center);
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    // Strict, so boxes that share only a face do not overlap: centres 2 apart with extents 1 and 1
    // fail here and pass in the inclusive version. The negated comparison also makes NaN a miss.
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) < a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) <= a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    return true;
}

// Looks for an axis on which the boxes are apart; touching faces count as overlap.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (a.m_Min[axis] > b.m_Max[axis] || a.m_Max[axis] < b.m_Min[axis])
            return false;
    return true;
}

// Leaves intersection untouched when the boxes are apart. Boxes that only touch give a result with
// zero thickness on that axis.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& intersection)
{
    if (!IntersectMinMaxAABB(a, b))
        return false;
    for (int axis = 0; axis < 3; ++axis)
    {
        intersection.m_Min[axis] = std::max(a.m_Min[axis], b.m_Min[axis]);
        intersection.m_Max[axis] = std::min(a.m_Max[axis], b.m_Max[axis]);
    }
    return true;
}

// t counts lengths of ray.direction, so it is a distance only for a unit direction. It is also
// written when the plane lies behind the origin and the result is false; a nearly parallel ray
// leaves it alone.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    const float facing = plane.x * ray.direction.x + plane.y * ray.direction.y + plane.z * ray.direction.z;
    if (!(std::fabs(facing) > kParallelEpsilon))
        return false;
    t = -SignedDistance(plane, ray.origin) / facing;
    return t > 0.0f && std::isfinite(t);
}

float NearestRayPlaneCrossing(const Ray& ray, const Plane* planes, int count, int& index)
{
    float nearest = -1.0f;
    index = -1;
    for (int i = 0; i < count; ++i)
    {
        const Plane& plane = planes[i];
        const float facing = plane.x * ray.direction.x + plane.y * ray.direction.y + plane.z * ray.direction.z;
        // Only planes the ray crosses from front to back count, so with normals facing into a
        // volume this finds where a ray from inside leaves it. Without such a plane the result is
        // -1 and index is -1.
        if (!(facing < 0.0f) || !(std::fabs(facing) > kParallelEpsilon))
            continue;
        const float t = -SignedDistance(plane, ray.origin) / facing;
        if (t > 0.0f && (index < 0 || t < nearest))
        {
            nearest = t;
            index = i;
        }
    }
    return nearest;
}

float MinDepthBehindPlanes(const Vector3f& point, const Plane* planes, int count)
{
    bool behindAny = false;
    float closest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float distance = SignedDistance(planes[i], point);
        // Keeps the negative distance nearest to zero: distances -5, -2 and 3 give a depth of 2.
        // Planes with the point in front of them are ignored.
        if (distance < 0.0f && (!behindAny || distance > closest))
        {
            closest = distance;
            behindAny = true;
        }
    }
    return behindAny ? -closest : 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point)
{
    const Vector3f along = b - a;
    // The change in plane distance from a to b. With a at 3 and b at -1 it is -4, so t = -3 / -4 =
    // 0.75. A segment lying in the plane has no change and reports no hit.
    const float height = plane.x * along.x + plane.y * along.y + plane.z * along.z;
    if (!(std::fabs(height) > kParallelEpsilon))
        return false;
    const float t = -SignedDistance(plane, a) / height;
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    point = a + along * t;
    return true;
}

bool IntersectSegmentLine2D(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0, const Vector2f& q1,
                            Vector2f& point)
{
    const Vector2f segment = p1 - p0;
    const Vector2f line = q1 - q0;
    const float crossing = Cross2D(segment, line);
    if (!(std::fabs(crossing) > kParallelEpsilon))
        return false;
    // Crossing with the line's direction cancels the position along the line, which is unbounded;
    // only t is limited. For the segment (0, 0) to (4, 0) and the line through (1, -1) and (1, 1),
    // this is 2 / 8 = 0.25, the point (1, 0). The tolerance is a fraction of the segment's length,
    // and a point slightly past an end is not clamped.
    const float t = Cross2D(q0 - p0, line) / crossing;
    if (!(t >= -kSegmentLine2DTolerance && t <= 1.0f + kSegmentLine2DTolerance))
        return false;
    point = p0 + segment * t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t)
{
    // The hit's barycentric coordinates (u, v) and distance by Cramer's rule over the two edges from a.
    const Vector3f edge1 = b - a;
    const Vector3f edge2 = c - a;
    const Vector3f p = Cross(ray.direction, edge2);
    const float determinant = Dot(edge1, p);
    // Taking the absolute value accepts hits from both sides of the triangle. Triangles without
    // area are rejected here too.
    if (!(std::fabs(determinant) >= kParallelEpsilon))
        return false;
    const Vector3f s = ray.origin - a;
    const float u = Dot(s, p) / determinant;
    if (!(u >= 0.0f && u <= 1.0f))
        return false;
    const Vector3f q = Cross(s, edge1);
    const float v = Dot(ray.direction, q) / determinant;
    // Edges and corners belong to the triangle, so a ray through an edge shared by two triangles
    // can hit both.
    if (!(v >= 0.0f && u + v <= 1.0f))
        return false;
    const float distance = Dot(edge2, q) / determinant;
    // A hit at the origin itself counts, and t is written only after this last test.
    if (!(distance >= 0.0f) || !std::isfinite(distance))
        return false;
    t = distance;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t = 0.0f;
    return IntersectRayTriangle(ray, a, b, c, t);
}

float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // The cross product's length is the area of the parallelogram, twice the triangle's. Legs of 3
    // and 4 at a right angle give 12, hence 6; points on one line give 0.
    return 0.5f * Magnitude(Cross(b - a, c - a));
}
} // namespace Geometry
