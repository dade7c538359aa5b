// The yes/no tests and hit distances against hand-computed cases: planes (plain, masked, packed),
// boxes (one against four at once too), spheres, capsules, rays, segments and triangles; the packed plane tests agree with the plain
// ones on random boxes and spheres.
#include "Runtime/Geometry/Intersection.h"

#include "Runtime/Math/Matrix4x4f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace IntersectionTests
{
using Geometry::Plane;

// The unit cube's six faces, facing in.
const Plane kCube[6] = {Plane(1, 0, 0, 1), Plane(-1, 0, 0, 1), Plane(0, 1, 0, 1),
                        Plane(0, -1, 0, 1), Plane(0, 0, 1, 1), Plane(0, 0, -1, 1)};

// A box is kept unless it lies wholly behind some plane. For a plane (n, d) that means dot(n,
// centre) + d plus the box's reach along n stays at or above 0.
TEST(IntersectionPlanes, BoxesAgainstPlaneSetsPlainAndMasked)
{
    struct Case
    {
        const char* what;
        AABB box;
        bool inside;
    };
    // Against the x = 1 face, Plane(-1, 0, 0, 1), a centre at x = 2 has distance -2 + 1 = -1 and
    // the extent adds 1, giving 0: still inside. At 2.01 the sum is -0.01 and the box is out.
    const Case cases[] = {
        {"inside", AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true},
        {"touching the x = 1 face from outside", AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), true},
        {"just past it", AABB(Vector3f(2.01f, 0, 0), Vector3f(1, 1, 1)), false},
        {"straddling a corner", AABB(Vector3f(1.2f, 1.2f, 1.2f), Vector3f(0.3f, 0.3f, 0.3f)), true},
        {"behind the far z face", AABB(Vector3f(0, 0, -3), Vector3f(1, 1, 1)), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Geometry::AABBVersusPlanes(c.box, kCube, 6), c.inside);
        // The call without a count must answer as the one given 6.
        EXPECT_EQ(Geometry::AABBVersusPlanes(c.box, kCube), c.inside);
        // 0x3f sets bits 0 to 5, one for each plane of kCube, so the masked test has to match the
        // plain one.
        EXPECT_EQ(Geometry::IntersectAABBPlanesMasked(c.box, kCube, 0x3f), c.inside);
    }
    const AABB farAway(Vector3f(0, 0, -3), Vector3f(1, 1, 1));
    // With no plane to reject it, even a box outside the cube counts as inside; an empty mask
    // behaves the same.
    EXPECT_TRUE(Geometry::AABBVersusPlanes(farAway, kCube, 0));
    EXPECT_TRUE(Geometry::IntersectAABBPlanesMasked(farAway, kCube, 0));
    // 0x2f clears bit 4 only, which is kCube[4], the plane z = -1 that the box is behind. The mask
    // 0x10 below keeps just that plane, so the answer flips.
    EXPECT_TRUE(Geometry::IntersectAABBPlanesMasked(farAway, kCube, 0x2f)) << "the z face it lies behind is masked out";
    EXPECT_FALSE(Geometry::IntersectAABBPlanesMasked(farAway, kCube, 0x10));
}

TEST(IntersectionPlanes, PackingPadsWithTheLastPlaneAndAgreesWithThePlainTests)
{
    const Plane five[5] = {kCube[0], kCube[1], kCube[2], kCube[3], kCube[4]};
    Geometry::PlaneBlock blocks[2];
    // Five planes fill two blocks of four lanes. The return value is the padded lane count, 8, and
    // that number is what the packed tests take as their plane count.
    ASSERT_EQ(Geometry::PackPlanesForSimd(five, 5, blocks), 8);
    // A block stores one array for each component, so x[1] is the x of the second plane.
    EXPECT_EQ(blocks[0].x[1], -1.0f);
    EXPECT_EQ(blocks[0].d[3], 1.0f);
    for (int lane = 0; lane < 4; ++lane)
    {
        SCOPED_TRACE(lane);
        // Lane 0 holds the fifth plane and lanes 1 to 3 repeat it. A repeated plane cannot change
        // an answer that needs all planes to pass, whereas a lane left unset could reject at
        // random.
        EXPECT_EQ(Plane(blocks[1].x[lane], blocks[1].y[lane], blocks[1].z[lane], blocks[1].d[lane]), kCube[4]);
    }
    EXPECT_EQ(Geometry::PackPlanesForSimd(five, 0, blocks), 0);

    // Seven planes of random directions: two blocks, the second padded.
    std::mt19937 random(20261230);
    // The fixed seed repeats the same sequence on each run with a given standard library, so a
    // failing iteration number can be reproduced.
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    Plane planes[7];
    for (Plane& plane : planes)
    {
        // Unit normals matter for the spheres: the signed distance is compared directly with a
        // radius, which holds only if the normal has length 1.
        const Vector3f normal = Normalize(Vector3f(unit(random), unit(random), unit(random)));
        // The offset runs from -1 to 3, so the origin is on the inner side of most planes and the
        // region they enclose is rarely empty.
        plane = Plane(normal.x, normal.y, normal.z, 2.0f * unit(random) + 1.0f);
    }
    Geometry::PlaneBlock packed[2];
    const int packedCount = Geometry::PackPlanesForSimd(planes, 7, packed);
    int boxesInside = 0, spheresInside = 0;
    for (int i = 0; i < 10000; ++i)
    {
        const Vector3f center(4.0f * unit(random), 4.0f * unit(random), 4.0f * unit(random));
        // Extents run from 0 to 1 on each axis, never negative.
        const AABB box(center, Vector3f(unit(random) + 1.0f, unit(random) + 1.0f, unit(random) + 1.0f) * 0.5f);
        const bool plain = Geometry::AABBVersusPlanes(box, planes, 7);
        // ASSERT ends the test at the first disagreement rather than reporting up to 10000 of
        // them; the index says which box it was.
        ASSERT_EQ(Geometry::IntersectAABBPlanesSoA(box, packed, packedCount), plain) << i;
        boxesInside += plain ? 1 : 0;

        const Geometry::Sphere sphere{center, unit(random) + 1.0f};
        // The reference answer for spheres is worked out here, plane by plane. It is written as
        // not less than -radius, so a sphere that just touches a plane from behind counts as
        // inside.
        bool sphereInside = true;
        for (const Plane& plane : planes)
            sphereInside = sphereInside && !(Geometry::SignedDistance(plane, center) < -sphere.radius);
        ASSERT_EQ(Geometry::SphereInsidePackedPlanes(sphere, packed, packedCount), sphereInside) << i;
        spheresInside += sphereInside ? 1 : 0;
    }
    // Both answers occur often enough for the agreement to mean something.
    EXPECT_GT(boxesInside, 500);
    EXPECT_LT(boxesInside, 9500);
    EXPECT_GT(spheresInside, 500);
    EXPECT_LT(spheresInside, 9500);
}

// Pins which tests count mere contact as a hit. The plain box test and the box-sphere test do not;
// the inclusive box test and the min/max test do.
TEST(IntersectionBoxes, TouchingBoxesAndSpheres)
{
    const AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const AABB touching(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    const AABB overlapping(Vector3f(1.5f, 0.5f, 0), Vector3f(1, 1, 1));
    // The boxes span x from -1 to 1 and from 1 to 3, so they share only the plane x = 1. The two
    // functions differ on exactly this case.
    EXPECT_FALSE(Geometry::IntersectAABBAABB(a, touching));
    EXPECT_TRUE(Geometry::IntersectAABBAABBInclusive(a, touching));
    EXPECT_TRUE(Geometry::IntersectAABBAABB(a, overlapping));
    EXPECT_FALSE(Geometry::IntersectAABBAABBInclusive(a, AABB(Vector3f(2.01f, 0, 0), Vector3f(1, 1, 1))));

    MinMaxAABB lo, hi, common;
    lo.m_Min = Vector3f(0, 0, 0);
    lo.m_Max = Vector3f(2, 2, 2);
    hi.m_Min = Vector3f(1, 2, -1);
    hi.m_Max = Vector3f(3, 4, 1);
    ASSERT_TRUE(Geometry::IntersectMinMaxAABB(lo, hi, common)) << "touching faces count";
    // The overlap is the larger of the minimums and the smaller of the maximums on each axis. In y
    // both are 2, so the result is a flat box of zero thickness that is still reported as an
    // overlap.
    EXPECT_EQ(common.m_Min, Vector3f(1, 2, 0));
    EXPECT_EQ(common.m_Max, Vector3f(2, 2, 1));
    // Lifting the lower y to 2.5, above lo's upper 2, separates the boxes on that axis alone.
    hi.m_Min.y = 2.5f;
    EXPECT_FALSE(Geometry::IntersectMinMaxAABB(lo, hi));

    struct SphereCase
    {
        const char* what;
        Geometry::Sphere sphere;
        bool hit;
    };
    // What counts is the distance from the centre to the nearest point of the box. From (1.5, 0,
    // 0) that is 0.5, and a radius of 0.5 misses because contact is not a hit. From (1.5, 1.5,
    // 1.5) it is sqrt(0.75), about 0.866, so 0.8 misses and 0.9 hits, though each axis taken alone
    // is only 0.5 away.
    const SphereCase spheres[] = {
        {"centre inside", {Vector3f(0.5f, 0, 0), 0.1f}, true},
        {"near a face", {Vector3f(1.5f, 0, 0), 0.6f}, true},
        {"touching a face", {Vector3f(1.5f, 0, 0), 0.5f}, false},
        {"near a corner but outside", {Vector3f(1.5f, 1.5f, 1.5f), 0.8f}, false},
        {"reaching the corner", {Vector3f(1.5f, 1.5f, 1.5f), 0.9f}, true},
    };
    for (const SphereCase& c : spheres)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Geometry::IntersectAABBSphere(a, c.sphere), c.hit);
    }

    EXPECT_TRUE(Geometry::CapsuleInSphere({Vector3f(-1, 0, 0), Vector3f(1, 0, 0), 0.5f}, {Vector3f(), 1.2f}));
    EXPECT_FALSE(Geometry::CapsuleInSphere({Vector3f(-1, 0, 0), Vector3f(1, 0, 0), 0.5f}, {Vector3f(), 1.1f}));
}

// Spheres are given in world space and the box in its own space, with a matrix between them, so
// the radius and the box have to be brought to the same scale before they are compared.
TEST(IntersectionBoxes, SpheresAgainstTransformedBoxes)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Matrix4x4f uniform;
    uniform.SetTRS(Vector3f(10, 0, 0), Quaternionf::Identity(), Vector3f(2, 2, 2)); // spans x 8 to 12
    Matrix4x4f stretched;
    stretched.SetTRS(Vector3f(10, 0, 0), Quaternionf::Identity(), Vector3f(4, 1, 1)); // x 6 to 14, y -1 to 1
    Matrix4x4f sheared;
    sheared.SetIdentity();
    sheared.Get(0, 1) = 1.0f; // y axis leans to +x: the box's top face runs from x = 0 to 2
    struct Case
    {
        const char* what;
        const Matrix4x4f* matrix;
        // The caller states the kind of scale; it is passed beside the matrix. The sheared matrix
        // goes in as non-uniform.
        uint32_t flags;
        Geometry::Sphere sphere;
        bool hit;
    };
    // Uniform: the face is at x = 12, 0.5 from the centre, so 0.6 hits and 0.4 misses. Stretched:
    // (13, 1.5) is 0.5 above the top at y = 1, beyond 0.4. Sheared: (1.8, 1.2) is 0.2 above the
    // top face and hits. The last centre, (-1.6, 1), is within the sheared box's overall x range
    // of -2 to 2, yet its slanted side is about 1.13 away, so a test on bounds alone would fail
    // here.
    const Case cases[] = {
        {"uniform: beside the scaled face", &uniform, Geometry::kTransformUniformScale, {Vector3f(12.5f, 0, 0), 0.6f}, true},
        {"uniform: short of it", &uniform, Geometry::kTransformUniformScale, {Vector3f(12.5f, 0, 0), 0.4f}, false},
        {"stretched: near the long end", &stretched, Geometry::kTransformNonUniformScale, {Vector3f(14.5f, 0, 0), 0.6f}, true},
        {"stretched: beside the short side", &stretched, Geometry::kTransformNonUniformScale, {Vector3f(13, 1.5f, 0), 0.4f}, false},
        {"stretched: centre inside", &stretched, Geometry::kTransformNonUniformScale, {Vector3f(10, 0, 0), 0.01f}, true},
        {"sheared: above the leaning top", &sheared, Geometry::kTransformNonUniformScale, {Vector3f(1.8f, 1.2f, 0), 0.3f}, true},
        {"sheared: left of it", &sheared, Geometry::kTransformNonUniformScale, {Vector3f(-1.6f, 1.0f, 0), 0.3f}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Geometry::IntersectSphereOrientedBox(c.sphere, box, *c.matrix, c.flags), c.hit);
    }
}

TEST(IntersectionRays, RaysAndSegmentsAgainstPlanes)
{
    struct Case
    {
        const char* what;
        Geometry::Ray ray;
        Plane plane;
        bool meets;
        // Checked on misses as well, because t is written even when the answer is false.
        float t;
    };
    // t is -(dot(n, origin) + d) / dot(n, direction). From z = -10 to z = 2 that is 12 / 1 = 12,
    // and 12 / 4 = 3 for a direction of length 4, so t is a distance only for unit directions. A
    // hit needs t above 0: starting on the plane gives 0 and is refused, and 5 to 2 gives -3.
    const Case cases[] = {
        {"towards z = 2", {{0, 0, -10}, {0, 0, 1}}, Plane(0, 0, 1, -2), true, 12.0f},
        {"against the normal", {{0, 0, -10}, {0, 0, 1}}, Plane(0, 0, -1, 2), true, 12.0f},
        {"in units of a long direction", {{0, 0, -10}, {0, 0, 4}}, Plane(0, 0, 1, -2), true, 3.0f},
        {"behind the origin", {{0, 0, 5}, {0, 0, 1}}, Plane(0, 0, 1, -2), false, -3.0f},
        {"starting on the plane", {{0, 0, 2}, {0, 0, 1}}, Plane(0, 0, 1, -2), false, 0.0f},
        {"parallel", {{0, 0, 0}, {1, 0, 0}}, Plane(0, 0, 1, -2), false, 99.0f},
        {"slanted", {{0, 0, 0}, {0.6f, 0, 0.8f}}, Plane(0, 0, 1, -4), true, 5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The starting value equals the expected t of the parallel row, which shows that t is left
        // untouched there.
        float t = 99.0f;
        EXPECT_EQ(Geometry::IntersectRayPlane(c.ray, c.plane, t), c.meets);
        EXPECT_NEAR(t, c.t, 1e-5f) << "written past the parallel test";
    }

    // Only the planes facing the ray count; the nearest crossing in front wins.
    const Geometry::Ray along{{0, 0, 0}, {1, 0, 0}};
    // Along +x, the first wall's normal points with the ray and is ignored. The next two are
    // crossed at 5 and 2, and the last lies at x = -1, behind the origin. The answer is therefore
    // 2 at index 2.
    const Plane walls[4] = {Plane(1, 0, 0, 3), Plane(-1, 0, 0, 5), Plane(-1, 0, 0, 2), Plane(-1, 0, 0, -1)};
    // 7 is no index into walls, so a call that forgot to write the index would show.
    int index = 7;
    EXPECT_FLOAT_EQ(Geometry::NearestRayPlaneCrossing(along, walls, 4, index), 2.0f);
    EXPECT_EQ(index, 2);
    // With only the wall that faces away, nothing qualifies: the distance is -1 and the index is
    // reset to -1, not left at 2 from the call before.
    EXPECT_EQ(Geometry::NearestRayPlaneCrossing(along, walls, 1, index), -1.0f);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(Geometry::NearestRayPlaneCrossing(along, walls, 0, index), -1.0f);

    EXPECT_EQ(Geometry::MinDepthBehindPlanes(Vector3f(0, 0, 0), kCube, 6), 0.0f);
    // The point is 0.5 behind the x = 1 face and 2 behind the y = 1 face; the smaller depth is
    // returned. A point behind no plane, or an empty set, gives 0.
    EXPECT_FLOAT_EQ(Geometry::MinDepthBehindPlanes(Vector3f(1.5f, 3.0f, 0), kCube, 6), 0.5f);
    EXPECT_EQ(Geometry::MinDepthBehindPlanes(Vector3f(5, 5, 5), kCube, 0), 0.0f);

    Vector3f point;
    ASSERT_TRUE(Geometry::IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 0, 4), Plane(0, 0, 1, -1), point));
    EXPECT_EQ(point, Vector3f(0, 0, 1));
    EXPECT_TRUE(Geometry::IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 0, 1), Plane(0, 0, 1, -1), point))
        << "the end counts";
    // Both ends are on the same side, at -1 and -0.1, so there is no crossing. The next segment
    // runs parallel to the plane at distance -1.
    EXPECT_FALSE(Geometry::IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 0, 0.9f), Plane(0, 0, 1, -1), point));
    EXPECT_FALSE(Geometry::IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(5, 0, 0), Plane(0, 0, 1, -1), point));
}

TEST(IntersectionRays, TheTwoDimensionalSegmentTestAcceptsItsToleranceOnly)
{
    // The line x = at crosses the segment from (0, 0) to (1, 0) at t = at.
    const float ats[] = {0.5f, 1.000005f, 1.0001f, -0.000005f, -0.0001f};
    // Paired with ats by index. The rows bracket the tolerance: 5e-6 beyond either end is accepted
    // and 1e-4 is not.
    const bool hits[] = {true, true, false, true, false};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(ats[i]);
        Vector2f point;
        EXPECT_EQ(Geometry::IntersectSegmentLine2D(Vector2f(0, 0), Vector2f(1, 0), Vector2f(ats[i], -1),
                                                   Vector2f(ats[i], 7), point),
                  hits[i]);
        if (hits[i])
        {
            // The point is not clamped to the segment: for 1.000005 a clamped x of 1 would be off
            // by 5e-6, more than the 1e-6 allowed.
            EXPECT_NEAR(point.x, ats[i], 1e-6f);
        }
    }
    Vector2f point;
    EXPECT_FALSE(Geometry::IntersectSegmentLine2D(Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(5, 1), point))
        << "parallel";
}

// The triangle lies in z = 0 with its long edge on x + y = 4. Both windings and both sides must
// hit, so there is no back-face culling.
TEST(IntersectionRays, TrianglesFromEitherSideIncludingTheBorder)
{
    const Vector3f a(0.0f, 0.0f, 0.0f);
    const Vector3f b(0.0f, 4.0f, 0.0f);
    const Vector3f c(4.0f, 0.0f, 0.0f);
    struct Case
    {
        const char* what;
        Geometry::Ray ray;
        bool hit;
        float t;
    };
    // (2, 2) lies exactly on the long edge and hits, while (2.1, 2.1) sums to 4.2 and misses. The
    // distance is in units of the direction: 5 / 2 = 2.5 at the corner, and 1 for the slanted ray,
    // which reaches (1, 1, 0) after one whole direction. Unlike the ray-plane test, a start on the
    // surface counts, with t = 0.
    const Case cases[] = {
        {"through the middle", {{1, 1, -5}, {0, 0, 1}}, true, 5.0f},
        {"from behind", {{1, 1, 5}, {0, 0, -1}}, true, 5.0f},
        {"on the long edge", {{2, 2, -5}, {0, 0, 1}}, true, 5.0f},
        {"at a corner", {{0, 4, -5}, {0, 0, 2}}, true, 2.5f},
        {"slanted", {{-4, 1, -5}, {5, 0, 5}}, true, 1.0f},
        {"starting in it", {{1, 1, 0}, {0, 0, 1}}, true, 0.0f},
        {"beside the long edge", {{2.1f, 2.1f, -5}, {0, 0, 1}}, false, 0.0f},
        {"behind the origin", {{1, 1, 5}, {0, 0, 1}}, false, 0.0f},
        {"along the plane", {{-1, 1, 0}, {1, 0, 0}}, false, 0.0f},
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE(t.what);
        float distance = -1.0f;
        EXPECT_EQ(Geometry::IntersectRayTriangle(t.ray, a, b, c, distance), t.hit);
        // The t of the missing rows is a filler; what the call leaves in distance on a miss is not
        // pinned.
        if (t.hit)
        {
            EXPECT_NEAR(distance, t.t, 1e-5f);
        }
        // Swapping b and c turns the normal round. This call also covers the overload that returns
        // no distance.
        EXPECT_EQ(Geometry::IntersectRayTriangle(t.ray, a, c, b), t.hit); // the other winding
    }
    EXPECT_FLOAT_EQ(Geometry::TriangleArea3D(a, b, c), 8.0f);
}
} // namespace IntersectionTests

// Each box of a list is compared with four boxes held lane by lane, and a single overlap anywhere
// makes the answer true.
TEST(Intersection, AnyOfFourBoxesOverlapsByTheTable)
{
    using namespace Geometry;
    // Four unit boxes (extent 0.5) at x = 0, 10, 20, 30.
    const FourAABBLanes centers = {{0, 10, 20, 30}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    // One array for each axis: lane i across the three arrays describes box i.
    const FourAABBLanes extents = {{0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<AABB> boxes;
        bool overlaps;
    };
    // Boxes overlap when the centre gap is at most the sum of extents on all three axes. A gap of
    // 1 against 0.5 + 0.5 counts; 1.01 in y does not, though x and z coincide. In the two-box row
    // the box at x = 5 is 5 from its nearest lanes and misses, so the loop must go on to the
    // second. A NaN gap must fail the comparison: extents of 100 would otherwise reach all four.
    const Case cases[] = {
        {"touching on one face", {AABB(Vector3f(1, 0, 0), Vector3f(0.5f, 0.5f, 0.5f))}, true},
        {"count 0", {}, false},
        {"first box overlaps only the fourth", {AABB(Vector3f(30.2f, 0.1f, 0), Vector3f(0.1f, 0.1f, 0.1f))}, true},
        {"apart on one axis only", {AABB(Vector3f(0, 1.01f, 0), Vector3f(0.5f, 0.5f, 0.5f))}, false},
        {"later box overlaps", {AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(10, 0, 0.9f), Vector3f(1, 1, 1))}, true},
        {"NaN centre never overlaps", {AABB(Vector3f(nan, 0, 0), Vector3f(100, 100, 100))}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // data() of the empty vector may be null, so a count of 0 must return before any box is
        // read.
        EXPECT_EQ(IntersectsAnyOfFourAABBs(centers, extents, c.boxes.data(), c.boxes.size()), c.overlaps);
    }
}
