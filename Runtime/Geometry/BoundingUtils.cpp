/*
 * Computes corners, boxes and spheres around transformed boxes and frustums, and clips convex
 * polygons against planes. Boxes come in two forms, center with half size and min with max;
 * transforms either turn the half size directly or go through the eight corners. The frustum
 * functions share one corner order, near face at 0 to 3 and far face at 4 to 7, with i and i + 4
 * on the same edge. ClipFrustumSliceToBox builds on ClipPolygonByPlane, while ProjectHullBounds
 * clips homogeneous points in stages. No state is kept between calls.
 */
#include "Runtime/Geometry/BoundingUtils.h"

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/QuaternionRotation.h"
#include "Runtime/Math/Vector4f.h"

#include <algorithm>
#include <cmath>

namespace Geometry
{
namespace
{
// The clip-space points whose images are the frustum corners, in corner order.
constexpr float kClipCorners[kFrustumCornerCount][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                                        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

// The caller passes the center already transformed. The absolute values sum up the reach of the
// farthest corner along each result axis, so no corners are visited: half sizes (1, 1, 1) turned
// 45 degrees about z give 0.707 + 0.707 + 0 = 1.414 along x.
AABB RotateAABB(const AABB& box, const Matrix3x3f& rotation, const Vector3f& center)
{
    Vector3f extent;
    for (int r = 0; r < 3; ++r)
        extent[r] = std::fabs(rotation.Get(r, 0) * box.m_Extent.x) + std::fabs(rotation.Get(r, 1) * box.m_Extent.y) +
                    std::fabs(rotation.Get(r, 2) * box.m_Extent.z);
    return AABB(center, extent);
}

// The box must start inverted, min above max, for the first point to set both ends. With the box
// value as first argument, std::min and std::max keep it when the point's value is NaN.
void Encapsulate(MinMaxAABB& box, const Vector3f& point)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        box.m_Min[axis] = std::min(box.m_Min[axis], point[axis]);
        box.m_Max[axis] = std::max(box.m_Max[axis], point[axis]);
    }
}

MinMaxAABB BoundsOfTransformedCorners(const Vector3f corners[8], const Matrix4x4f& matrix)
{
    MinMaxAABB bounds;
    for (int i = 0; i < 8; ++i)
        Encapsulate(bounds, matrix.MultiplyPoint3(corners[i]));
    return bounds;
}

bool SphereHolds(const Vector3f& center, float squaredRadius, const Vector3f& a, const Vector3f& b)
{
    return SqrMagnitude(a - center) <= squaredRadius && SqrMagnitude(b - center) <= squaredRadius;
}

double Determinant3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// The determinant of four rows of four by expansion along the first row.
double Determinant4(const double m[4][4])
{
    double sum = 0.0;
    for (int column = 0; column < 4; ++column)
    {
        double minor[9];
        int k = 0;
        for (int r = 1; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (c != column)
                    minor[k++] = m[r][c];
        const double cofactor =
            Determinant3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6], minor[7], minor[8]);
        sum += (column % 2 == 0 ? 1.0 : -1.0) * m[0][column] * cofactor;
    }
    return sum;
}

// Homogeneous points of one clipping stage: every polygon's points one after another.
struct ClipStage
{
    Vector4f points[kMaxProjectedPoints];
    int sizes[kMaxProjectedPolygons] = {};
    int polygonCount = 0;
    int pointCount = 0;

    // A full stage drops the point without counting it in sizes, so the sizes still add up to
    // pointCount. Polygons have to be filled one after another, as their points lie end to end.
    void Add(const Vector4f& point, int polygon)
    {
        if (pointCount == kMaxProjectedPoints)
            return;
        points[pointCount++] = point;
        ++sizes[polygon];
    }
};

// Keeps the points with side(p) >= 0 and inserts the crossing where side changes sign along an edge.
template <class Side> void ClipStageBy(const ClipStage& in, ClipStage& out, Side side)
{
    // Wipes out before in is read, so the two must be different stages.
    out = ClipStage();
    out.polygonCount = in.polygonCount;
    int first = 0;
    for (int polygon = 0; polygon < in.polygonCount; ++polygon)
    {
        const int size = in.sizes[polygon];
        for (int i = 0; i < size; ++i)
        {
            const Vector4f& a = in.points[first + i];
            const Vector4f& b = in.points[first + (i + 1) % size];
            const float sa = side(a);
            const float sb = side(b);
            if (sa >= 0.0f)
                out.Add(a, polygon);
            // A point exactly on the limit is kept above, and the strict test adds no second copy
            // of it. With sa = 3 and sb = -1 the crossing lies at 3 / 4 of the edge, where side is
            // 0.
            if (sa * sb < 0.0f)
                out.Add(a + (b - a) * (sa / (sa - sb)), polygon);
        }
        first += size;
    }
}

// Where the ray from the point against direction leaves the box, by slabs z, y and x; false when it
// never runs inside it.
bool ExitAgainstDirection(const Vector3f& point, const Vector3f& direction, const MinMaxAABB& box, Vector3f& exit)
{
    constexpr float kParallel = 1e-10f;
    const Vector3f against = -direction;
    float enter = 0.0f;
    float leave = 1e30f;
    for (int axis = 2; axis >= 0; --axis)
    {
        if (std::fabs(against[axis]) <= kParallel)
        {
            if (point[axis] < box.m_Min[axis] || point[axis] > box.m_Max[axis])
                return false;
            continue;
        }
        float t0 = (box.m_Min[axis] - point[axis]) / against[axis];
        float t1 = (box.m_Max[axis] - point[axis]) / against[axis];
        // A negative component meets the max face first. For a box from 0 to 10 in x, a point at 4
        // and direction +1, against is -1 and t0, t1 are 4 and -6; swapped, the ray leaves at t =
        // 4, where x = 0.
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    exit = point + against * leave;
    return true;
}

void AddQuad(ClipPolygon& polygon, const Vector3f corners[8], int a, int b, int c, int d)
{
    polygon.points[0] = corners[a];
    polygon.points[1] = corners[b];
    polygon.points[2] = corners[c];
    polygon.points[3] = corners[d];
    polygon.count = 4;
}
} // namespace

// Bits 0, 1 and 2 of the index choose the sign for x, y and z, so corner 3 is (+, +, -). In
// GetMinMaxAABBCorners and the frustum functions that is corner 2, so the two orders must not be
// mixed.
void GetAABBCorners(const AABB& box, Vector3f corners[8])
{
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f sign((i & 1) != 0 ? 1.0f : -1.0f, (i & 2) != 0 ? 1.0f : -1.0f, (i & 4) != 0 ? 1.0f : -1.0f);
        corners[i] = box.m_Center + Vector3f(sign.x * box.m_Extent.x, sign.y * box.m_Extent.y, sign.z * box.m_Extent.z);
    }
}

void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8])
{
    const Vector3f& lo = box.m_Min;
    const Vector3f& hi = box.m_Max;
    corners[0] = Vector3f(lo.x, lo.y, lo.z);
    corners[1] = Vector3f(hi.x, lo.y, lo.z);
    corners[2] = Vector3f(hi.x, hi.y, lo.z);
    corners[3] = Vector3f(lo.x, hi.y, lo.z);
    corners[4] = Vector3f(lo.x, lo.y, hi.z);
    corners[5] = Vector3f(hi.x, lo.y, hi.z);
    corners[6] = Vector3f(hi.x, hi.y, hi.z);
    corners[7] = Vector3f(lo.x, hi.y, hi.z);
}

MinMaxAABB ToMinMaxAABB(const AABB& box)
{
    MinMaxAABB result;
    result.m_Min = box.GetMin();
    result.m_Max = box.GetMax();
    return result;
}

AABB ToAABB(const MinMaxAABB& box)
{
    return AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
}

AABB TransformAABBByRotationTranslation(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    const Matrix3x3f matrix = QuaternionToMatrix3x3(rotation);
    return RotateAABB(box, matrix, matrix.MultiplyVector3(box.m_Center) + position);
}

// Undoes the transform above, so the position is taken off before the turn. Negating x, y and z
// inverts the rotation only for a quaternion of length one.
AABB InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    const Matrix3x3f matrix = QuaternionToMatrix3x3(Quaternionf(-rotation.x, -rotation.y, -rotation.z, rotation.w));
    return RotateAABB(box, matrix, matrix.MultiplyVector3(box.m_Center - position));
}

// Goes through all eight corners, so the matrix may also scale or shear, which the rotation forms
// above cannot express.
AABB TransformAABBCornersToAABB(const AABB& box, const Matrix4x4f& matrix)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    return ToAABB(BoundsOfTransformedCorners(corners, matrix));
}

MinMaxAABB TransformAABBByCorners(const MinMaxAABB& box, const Matrix4x4f& matrix)
{
    Vector3f corners[8];
    GetMinMaxAABBCorners(box, corners);
    return BoundsOfTransformedCorners(corners, matrix);
}

float SqrDistancePointAABB(const Vector3f& point, const AABB& box)
{
    float squared = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Only the part beyond the face counts, 0 between the faces. With half sizes of 1 about
        // the origin, point (3, 0, 2) gives 2, 0 and 1, so the result is 4 + 0 + 1 = 5.
        const float outside = std::max(std::fabs(point[axis] - box.m_Center[axis]) - box.m_Extent[axis], 0.0f);
        squared += outside * outside;
    }
    return squared;
}

bool AABBContains(const AABB& outer, const AABB& inner)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    // Touching faces count as contained, so a box contains itself. The negated test makes a NaN
    // bound give false.
    for (int axis = 0; axis < 3; ++axis)
        if (!(innerMin[axis] >= outerMin[axis] && innerMax[axis] <= outerMax[axis]))
            return false;
    return true;
}

void FrustumCornersFromInverseMatrix(const Matrix4x4f& matrix, Vector3f corners[8])
{
    for (int i = 0; i < kFrustumCornerCount; ++i)
    {
        const float sx = kClipCorners[i][0], sy = kClipCorners[i][1], sz = kClipCorners[i][2];
        const float w = matrix.Get(3, 3) + sx * matrix.Get(3, 0) + sy * matrix.Get(3, 1) + sz * matrix.Get(3, 2);
        // Written as a negation so that a NaN w also lands here. Such a corner gets the default
        // vector instead of a division by almost zero.
        if (!(std::fabs(w) > kFrustumCornerMinW))
        {
            corners[i] = Vector3f();
            continue;
        }
        for (int r = 0; r < 3; ++r)
            corners[i][r] =
                (matrix.Get(r, 3) + sx * matrix.Get(r, 0) + sy * matrix.Get(r, 1) + sz * matrix.Get(r, 2)) / w;
    }
}

// The fractions run along each edge from the near corner at 0 to the far one at 1: 0.25 and 0.5 on
// an edge from depth 10 to 50 give 20 and 30. The local array lets sliced be the same array as
// corners.
void FrustumSliceCorners(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f sliced[8])
{
    Vector3f result[8];
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& nearCorner = corners[i];
        const Vector3f& farCorner = corners[i + 4];
        result[i] = nearCorner * (1.0f - nearFraction) + farCorner * nearFraction;
        result[i + 4] = nearCorner * (1.0f - farFraction) + farCorner * farFraction;
    }
    std::copy(result, result + 8, sliced);
}

// The tip comes first, then the corners of the square at distance along the z axis. Half its side
// is distance / cotangent, so 10 and 2 give 5; cotangent must not be zero.
void SpotLightFrustumCorners(const Matrix4x4f& matrix, float distance, float cotangent, Vector3f points[5])
{
    const float h = distance / cotangent;
    const Vector3f t = matrix.GetPosition();
    const Vector3f x = matrix.GetAxis(0), y = matrix.GetAxis(1), z = matrix.GetAxis(2);
    points[0] = t;
    points[1] = t - x * h - y * h + z * distance;
    points[2] = t + x * h - y * h + z * distance;
    points[3] = t + x * h + y * h + z * distance;
    points[4] = t - x * h + y * h + z * distance;
}

// Tries two spheres first: the one with the far diagonal 5 to 7 as diameter, then the one on 0 and
// 3, each taken if it holds the other pair. Otherwise the sphere goes through these four corners.
// Only the fallback at the end looks at all eight.
void BoundingSphereOfSliceCorners(const Vector3f corners[8], Vector3f& center, float& radius)
{
    const Vector3f& c0 = corners[0];
    const Vector3f& c3 = corners[3];
    const Vector3f& c5 = corners[5];
    const Vector3f& c7 = corners[7];

    Vector3f mid = (c5 + c7) * 0.5f;
    float squared = SqrMagnitude(c5 - mid);
    if (SphereHolds(mid, squared, c0, c3))
    {
        center = mid;
        radius = std::sqrt(squared);
        return;
    }
    mid = (c0 + c3) * 0.5f;
    squared = SqrMagnitude(c0 - mid);
    if (SphereHolds(mid, squared, c5, c7))
    {
        center = mid;
        radius = std::sqrt(squared);
        return;
    }

    const Vector3f* through[4] = {&c0, &c3, &c5, &c7};
    double a[4][4], dx[4][4], dy[4][4], dz[4][4], c[4][4];
    for (int r = 0; r < 4; ++r)
    {
        const double x = through[r]->x, y = through[r]->y, z = through[r]->z;
        const double s = x * x + y * y + z * z;
        const double rowA[4] = {x, y, z, 1.0}, rowX[4] = {s, y, z, 1.0}, rowY[4] = {x, s, z, 1.0};
        const double rowZ[4] = {x, y, s, 1.0}, rowC[4] = {s, x, y, z};
        std::copy(rowA, rowA + 4, a[r]);
        std::copy(rowX, rowX + 4, dx[r]);
        std::copy(rowY, rowY + 4, dy[r]);
        std::copy(rowZ, rowZ + 4, dz[r]);
        std::copy(rowC, rowC + 4, c[r]);
    }
    const double determinant = Determinant4(a);
    if (determinant != 0.0)
    {
        // Cramer's rule for s = 2c·p + k at the four points, where c is the center and k = r² -
        // |c|². dx, dy and dz have s in place of their coordinate's column and so yield twice the
        // center, hence the 0.5.
        const double scale = 0.5 / determinant;
        const double cx = Determinant4(dx) * scale, cy = Determinant4(dy) * scale, cz = Determinant4(dz) * scale;
        // rowC has s first instead of last; moving it there takes three column swaps, which turn
        // the sign, so k is subtracted here in that form.
        const double squaredRadius = cx * cx + cy * cy + cz * cz - Determinant4(c) / determinant;
        // Nearly flat sets can give a tiny determinant and a square that is infinite, NaN or
        // negative; these fall through to the mean.
        if (std::isfinite(squaredRadius) && squaredRadius >= 0.0)
        {
            center = Vector3f(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz));
            radius = static_cast<float>(std::sqrt(squaredRadius));
            return;
        }
    }
    // Four points in one plane have no one sphere through them: the sphere about the corners' mean
    // that holds them all.
    Vector3f mean;
    for (int i = 0; i < kFrustumCornerCount; ++i)
        mean += corners[i];
    mean *= 1.0f / kFrustumCornerCount;
    float farthest = 0.0f;
    for (int i = 0; i < kFrustumCornerCount; ++i)
        farthest = std::max(farthest, SqrMagnitude(corners[i] - mean));
    center = mean;
    radius = std::sqrt(farthest);
}

// Gives bounds after the perspective divide, cut to -1 to 1 on each axis, or a default box when
// the hull lies wholly beyond one side. The polygons' points lie one after another in points,
// split by polygonSizes.
MinMaxAABB ProjectHullBounds(const Vector3f* points, const uint8_t* polygonSizes, int polygonCount,
                                           const Matrix4x4f& matrix)
{
    ClipStage projected;
    projected.polygonCount = std::clamp(polygonCount, 0, kMaxProjectedPolygons);
    int read = 0;
    for (int polygon = 0; polygon < projected.polygonCount; ++polygon)
    {
        for (int i = 0; i < polygonSizes[polygon]; ++i, ++read)
        {
            const Vector3f& p = points[read];
            Vector4f h;
            for (int r = 0; r < 4; ++r)
                h[r] = matrix.Get(r, 0) * p.x + matrix.Get(r, 1) * p.y + matrix.Get(r, 2) * p.z + matrix.Get(r, 3);
            projected.Add(h, polygon);
        }
    }
    ClipStage inFront;
    // Has to be cut before dividing: where w is negative the divide would mirror the point, x = 1
    // with w = -2 landing at -0.5.
    ClipStageBy(projected, inFront, [](const Vector4f& p) { return p.w; });
    ClipStage inside;
    ClipStageBy(inFront, inside, [](const Vector4f& p) { return p.z + p.w; });

    MinMaxAABB bounds;
    for (int i = 0; i < inside.pointCount; ++i)
    {
        const Vector4f& p = inside.points[i];
        for (int axis = 0; axis < 3; ++axis)
        {
            // Clipping keeps points with w = 0. There 0 / 0 is NaN and skipped, while other values
            // turn infinite; an infinite end is cut to -1 or 1 below.
            const float value = p[axis] / p.w;
            if (std::isnan(value))
                continue;
            bounds.m_Min[axis] = std::min(bounds.m_Min[axis], value);
            bounds.m_Max[axis] = std::max(bounds.m_Max[axis], value);
        }
    }
    for (int axis = 0; axis < 3; ++axis)
        if (bounds.m_Min[axis] > 1.0f || bounds.m_Max[axis] < -1.0f)
            return MinMaxAABB();
    for (int axis = 0; axis < 3; ++axis)
    {
        bounds.m_Min[axis] = std::max(bounds.m_Min[axis], -1.0f);
        bounds.m_Max[axis] = std::min(bounds.m_Max[axis], 1.0f);
    }
    return bounds;
}

// The result is built in a local, so clipped may be the polygon itself. cap is added to, not
// reset, so one cap can gather the crossings of several polygons. Fewer than three points give an
// empty result and false.
bool ClipPolygonByPlane(const ClipPolygon& polygon, const Plane& plane, ClipPolygon& clipped, ClipPolygon& cap)
{
    ClipPolygon result;
    if (polygon.count > 2)
    {
        auto emit = [](ClipPolygon& to, const Vector3f& point)
        {
            if (to.count < kMaxClipPolygonPoints)
                to.points[to.count++] = point;
        };
        for (int j = 0; j < polygon.count; ++j)
        {
            const Vector3f& from = polygon.points[j];
            const Vector3f& to = polygon.points[(j + 1) % polygon.count];
            const bool fromInside = SignedDistance(plane, from) >= 0.0f;
            const bool toInside = SignedDistance(plane, to) >= 0.0f;
            if (fromInside && toInside)
            {
                // The edge before has already put out from, so an edge emits only its end.
                emit(result, to);
                continue;
            }
            if (fromInside == toInside)
                continue;
            Vector3f crossing;
            if (IntersectSegmentPlane(from, to, plane, crossing))
            {
                emit(result, crossing);
                emit(cap, crossing);
            }
            if (toInside)
                emit(result, to);
        }
    }
    clipped = result;
    return clipped.count > 0;
}

// Adds to points without clearing them: the corners of the polygons left inside the box, each
// followed by the place where going against direction leaves the box. Corners shared by polygons
// appear more than once.
void ClipFrustumSliceToBox(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                    dynamic_array<Vector3f>& points)
{
    // Six faces to start, and at most one cap more after each of the first five planes.
    constexpr int kMaxPolygons = 6 + 5;
    ClipPolygon polygons[kMaxPolygons];
    AddQuad(polygons[0], corners, 0, 1, 2, 3);
    AddQuad(polygons[1], corners, 7, 6, 5, 4);
    AddQuad(polygons[2], corners, 0, 3, 7, 4);
    AddQuad(polygons[3], corners, 1, 5, 6, 2);
    AddQuad(polygons[4], corners, 4, 5, 1, 0);
    AddQuad(polygons[5], corners, 6, 7, 3, 2);
    int polygonCount = 6;

    // The normals point into the box, so a distance of at least 0 is inside: with min y = 2, a
    // point at y = 5 gets 5 - 2 = 3.
    const Plane faces[6] = {Plane(0, 1, 0, -box.m_Min.y), Plane(0, -1, 0, box.m_Max.y),
                            Plane(1, 0, 0, -box.m_Min.x), Plane(-1, 0, 0, box.m_Max.x),
                            Plane(0, 0, 1, -box.m_Min.z), Plane(0, 0, -1, box.m_Max.z)};
    for (int f = 0; f < 6; ++f)
    {
        ClipPolygon cap;
        int kept = 0;
        for (int i = 0; i < polygonCount; ++i)
        {
            ClipPolygon clipped;
            // kept never passes i, so packing in place cannot overwrite a polygon still to be
            // read.
            if (ClipPolygonByPlane(polygons[i], faces[f], clipped, cap))
                polygons[kept++] = clipped;
        }
        polygonCount = kept;
        // The cap stands for the opening that the plane cut, and the later planes clip it in turn.
        // After the last plane it would only repeat crossings that the clipped polygons already
        // hold.
        if (f < 5 && cap.count > 0 && polygonCount < kMaxPolygons)
            polygons[polygonCount++] = cap;
    }
    if (polygonCount == 0)
        return;

    size_t pointCount = 0;
    for (int i = 0; i < polygonCount; ++i)
        pointCount += static_cast<size_t>(polygons[i].count);
    points.reserve(points.size() + pointCount * 2);
    for (int i = 0; i < polygonCount; ++i)
    {
        for (int p = 0; p < polygons[i].count; ++p)
        {
            const Vector3f& point = polygons[i].points[p];
            points.push_back(point);
            Vector3f exit;
            if (ExitAgainstDirection(point, direction, box, exit))
                points.push_back(exit);
        }
    }
}
} // namespace Geometry
