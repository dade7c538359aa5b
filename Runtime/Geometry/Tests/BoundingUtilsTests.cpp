// Box corners and transforms, frustum corners, slices, pyramids and bounding spheres, projected bounds
// of clipped polygons, polygon clipping and the extruded frustum points, against hand-computed cases.
#include "Runtime/Geometry/BoundingUtils.h"

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MatrixInverse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace BoundingUtilsTests
{
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(BoundingUtilsBoxes, CornersTransformsDistanceAndContainment)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 2, 4));
    Vector3f corners[8];
    Geometry::GetAABBCorners(box, corners);
    EXPECT_EQ(corners[0], Vector3f(0, 0, -1));
    EXPECT_EQ(corners[1], Vector3f(2, 0, -1));
    EXPECT_EQ(corners[2], Vector3f(0, 4, -1));
    EXPECT_EQ(corners[7], Vector3f(2, 4, 7));
    const MinMaxAABB minMax = Geometry::ToMinMaxAABB(box);
    Geometry::GetMinMaxAABBCorners(minMax, corners);
    EXPECT_EQ(corners[2], Vector3f(2, 4, -1));
    EXPECT_EQ(corners[7], Vector3f(0, 4, 7));
    EXPECT_EQ(Geometry::ToAABB(minMax), box);

    // A quarter turn about z swaps the x and y extents, by every transform.
    const Quaternionf quarter(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    Matrix4x4f turn;
    turn.SetTRS(Vector3f(10, 0, 0), quarter, Vector3f(1, 1, 1));
    const AABB turned = Geometry::TransformAABBByRotationTranslation(box, Vector3f(10, 0, 0), quarter);
    ExpectNear(turned.m_Center, Vector3f(8, 1, 3));
    ExpectNear(turned.m_Extent, Vector3f(2, 1, 4));
    ExpectNear(TransformAABB(box, turn).m_Extent, Vector3f(2, 1, 4));
    ExpectNear(Geometry::TransformAABBCornersToAABB(box, turn).m_Center, Vector3f(8, 1, 3));
    ExpectNear(Geometry::TransformAABBCornersToAABB(box, turn).m_Extent, Vector3f(2, 1, 4));
    const MinMaxAABB turnedMinMax = Geometry::TransformAABBByCorners(minMax, turn);
    ExpectNear(turnedMinMax.m_Min, Vector3f(6, 0, -1));
    ExpectNear(turnedMinMax.m_Max, Vector3f(10, 2, 7));
    const AABB back = Geometry::InverseTransformAABB(turned, Vector3f(10, 0, 0), quarter);
    ExpectNear(back.m_Center, box.m_Center);
    ExpectNear(back.m_Extent, box.m_Extent);

    EXPECT_EQ(Geometry::SqrDistancePointAABB(box.m_Center, box), 0.0f);
    EXPECT_FLOAT_EQ(Geometry::SqrDistancePointAABB(Vector3f(4, 7, 3), box), 4.0f + 9.0f);
    EXPECT_TRUE(Geometry::AABBContains(box, box));
    EXPECT_TRUE(Geometry::AABBContains(box, AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1))));
    EXPECT_FALSE(Geometry::AABBContains(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)), box));
    EXPECT_FALSE(Geometry::AABBContains(box, AABB(Vector3f(1.5f, 2, 3), Vector3f(1, 2, 4))));
}

TEST(BoundingUtilsFrustum, CornersSlicesAndPyramid)
{
    const Vector3f clip[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    Matrix4x4f identity;
    identity.SetIdentity();
    Vector3f corners[8];
    Geometry::FrustumCornersFromInverseMatrix(identity, corners);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], clip[i]) << i;

    // w = 1 + z: the near corners' w is 0 and they become the origin.
    Matrix4x4f degenerate = identity;
    degenerate.Get(3, 2) = 1.0f;
    Geometry::FrustumCornersFromInverseMatrix(degenerate, corners);
    EXPECT_EQ(corners[0], Vector3f(0, 0, 0));
    EXPECT_EQ(corners[3], Vector3f(0, 0, 0));
    ExpectNear(corners[6], Vector3f(0.5f, 0.5f, 0.5f));

    // A perspective camera's frustum: near plane at 1, far at 10, 90 degrees.
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4Full(projection, &inverse));
    Geometry::FrustumCornersFromInverseMatrix(inverse, corners);
    ExpectNear(corners[0], Vector3f(-1, -1, -1), 1e-4f);
    ExpectNear(corners[6], Vector3f(10, 10, -10), 1e-3f);

    Vector3f same[8];
    Geometry::FrustumSliceCorners(corners, 0.0f, 1.0f, same);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(same[i], corners[i]) << i;
    Vector3f sliced[8];
    Geometry::FrustumSliceCorners(corners, 0.5f, 0.5f, sliced);
    ExpectNear(sliced[2], (corners[2] + corners[6]) * 0.5f);
    ExpectNear(sliced[6], sliced[2]);

    Vector3f center;
    float radius = 0.0f;
    Geometry::BoundingSphereOfSliceCorners(corners, center, radius);
    for (int i = 0; i < 8; ++i)
        EXPECT_LE(Magnitude(corners[i] - center), radius * 1.0001f) << i;
    EXPECT_LT(radius, Magnitude(corners[6] - corners[0])) << "tighter than the frustum's diagonal";

    // A cube: neither diagonal's sphere holds the other pair, and the sphere through the four corners
    // is the cube's own.
    Geometry::BoundingSphereOfSliceCorners(clip, center, radius);
    ExpectNear(center, Vector3f(0, 0, 0));
    EXPECT_NEAR(radius, std::sqrt(3.0f), 1e-5f);

    Matrix4x4f spot;
    spot.SetTranslate(Vector3f(0, 5, 0));
    Vector3f pyramid[5];
    Geometry::SpotLightFrustumCorners(spot, 4.0f, 2.0f, pyramid);
    EXPECT_EQ(pyramid[0], Vector3f(0, 5, 0));
    EXPECT_EQ(pyramid[1], Vector3f(-2, 3, 4));
    EXPECT_EQ(pyramid[3], Vector3f(2, 7, 4));
}

TEST(BoundingUtilsProjection, ClippedProjectedBounds)
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    const uint8_t quad[] = {4};

    // In view, two units ahead: x and y from -0.5 to 0.5.
    const Vector3f ahead[4] = {{-1, -1, -2}, {1, -1, -2}, {1, 1, -2}, {-1, 1, -2}};
    MinMaxAABB bounds = Geometry::ProjectHullBounds(ahead, quad, 1, projection);
    ExpectNear(bounds.m_Min, Vector3f(-0.5f, -0.5f, bounds.m_Min.z));
    ExpectNear(bounds.m_Max, Vector3f(0.5f, 0.5f, bounds.m_Max.z));

    // Wholly behind the viewer: the empty box.
    const Vector3f behind[4] = {{-1, -1, 2}, {1, -1, 2}, {1, 1, 2}, {-1, 1, 2}};
    bounds = Geometry::ProjectHullBounds(behind, quad, 1, projection);
    EXPECT_EQ(bounds.m_Min.x, MinMaxAABB::kInfinity);
    EXPECT_EQ(bounds.m_Max.x, -MinMaxAABB::kInfinity);

    // Beside the view: the empty box too.
    const Vector3f beside[4] = {{5, -1, -2}, {7, -1, -2}, {7, 1, -2}, {5, 1, -2}};
    bounds = Geometry::ProjectHullBounds(beside, quad, 1, projection);
    EXPECT_EQ(bounds.m_Min.x, MinMaxAABB::kInfinity);

    // A floor running from in front of the viewer to behind it: clipped at the near plane and held to
    // the screen.
    const Vector3f floor[4] = {{-1, -1, 5}, {1, -1, 5}, {1, -1, -5}, {-1, -1, -5}};
    bounds = Geometry::ProjectHullBounds(floor, quad, 1, projection);
    EXPECT_NEAR(bounds.m_Min.x, -1.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Max.x, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Min.y, -1.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Max.y, -0.2f, 1e-5f);
}

TEST(BoundingUtilsClipping, PolygonsByPlanesAndTheExtrudedFrustum)
{
    Geometry::ClipPolygon square;
    const Vector3f points[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    for (const Vector3f& p : points)
        square.points[square.count++] = p;

    Geometry::ClipPolygon clipped, cap;
    ASSERT_TRUE(Geometry::ClipPolygonByPlane(square, Geometry::Plane(-1, 0, 0, 1), clipped, cap)); // x <= 1
    ASSERT_EQ(clipped.count, 4);
    EXPECT_EQ(clipped.points[0], Vector3f(1, 0, 0));
    EXPECT_EQ(clipped.points[1], Vector3f(1, 2, 0));
    EXPECT_EQ(clipped.points[2], Vector3f(0, 2, 0));
    EXPECT_EQ(clipped.points[3], Vector3f(0, 0, 0));
    ASSERT_EQ(cap.count, 2);
    EXPECT_EQ(cap.points[0], Vector3f(1, 0, 0));
    EXPECT_EQ(cap.points[1], Vector3f(1, 2, 0));

    Geometry::ClipPolygon none;
    EXPECT_FALSE(Geometry::ClipPolygonByPlane(square, Geometry::Plane(1, 0, 0, -5), none, cap)); // x >= 5
    EXPECT_EQ(none.count, 0);
    Geometry::ClipPolygon segment;
    segment.points[0] = points[0];
    segment.points[1] = points[1];
    segment.count = 2;
    EXPECT_FALSE(Geometry::ClipPolygonByPlane(segment, Geometry::Plane(0, 1, 0, 0), none, cap));

    // A small cube frustum inside a tall box, light from above: every corner, then where it leaves
    // the box going up.
    const Vector3f cube[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    MinMaxAABB box;
    box.m_Min = Vector3f(-5, -5, -5);
    box.m_Max = Vector3f(5, 10, 5);
    dynamic_array<Vector3f> extruded(kMemTempAlloc);
    Geometry::ClipFrustumSliceToBox(cube, Vector3f(0, -1, 0), box, extruded);
    ASSERT_EQ(extruded.size(), 6u * 4u * 2u);
    for (size_t i = 0; i < extruded.size(); i += 2)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(extruded[i + 1].x, extruded[i].x);
        EXPECT_EQ(extruded[i + 1].z, extruded[i].z);
        EXPECT_EQ(extruded[i + 1].y, 10.0f);
    }

    // A box cutting the frustum in half: the cut's cap closes the remaining half.
    box.m_Min = Vector3f(-5, 0, -5);
    extruded.clear();
    Geometry::ClipFrustumSliceToBox(cube, Vector3f(0, -1, 0), box, extruded);
    ASSERT_FALSE(extruded.empty());
    for (const Vector3f& p : extruded)
        EXPECT_GE(p.y, 0.0f);

    // Wholly outside: nothing.
    box.m_Min = Vector3f(20, 20, 20);
    box.m_Max = Vector3f(30, 30, 30);
    extruded.clear();
    Geometry::ClipFrustumSliceToBox(cube, Vector3f(0, -1, 0), box, extruded);
    EXPECT_TRUE(extruded.empty());
}
} // namespace BoundingUtilsTests
