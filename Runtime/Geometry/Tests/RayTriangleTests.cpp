// Rays against a triangle: hits from either side, on an edge and at a corner; misses beside it,
// behind the origin and along its plane.
#include "Runtime/Geometry/RayTriangle.h"

#include <gtest/gtest.h>

namespace RayTriangleTests
{
TEST(RayTriangle, HitsFromEitherSideIncludingTheBorderAndMissesBehindBesideAndAlong)
{
    const Vector3f a(0.0f, 0.0f, 0.0f);
    const Vector3f b(0.0f, 4.0f, 0.0f);
    const Vector3f c(4.0f, 0.0f, 0.0f);
    struct Case
    {
        const char* what;
        Vector3f origin;
        Vector3f direction;
        bool hit;
    };
    const Case cases[] = {
        {"through the middle", Vector3f(1.0f, 1.0f, -5.0f), Vector3f(0.0f, 0.0f, 1.0f), true},
        {"from the other side", Vector3f(1.0f, 1.0f, 5.0f), Vector3f(0.0f, 0.0f, -1.0f), true},
        {"on the long edge", Vector3f(2.0f, 2.0f, -5.0f), Vector3f(0.0f, 0.0f, 1.0f), true},
        {"at a corner", Vector3f(0.0f, 4.0f, -5.0f), Vector3f(0.0f, 0.0f, 2.0f), true},
        {"slanted", Vector3f(-4.0f, 1.0f, -5.0f), Vector3f(5.0f, 0.0f, 5.0f), true},
        {"beside the long edge", Vector3f(2.1f, 2.1f, -5.0f), Vector3f(0.0f, 0.0f, 1.0f), false},
        {"behind the origin", Vector3f(1.0f, 1.0f, 5.0f), Vector3f(0.0f, 0.0f, 1.0f), false},
        {"along the plane", Vector3f(-1.0f, 1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), false},
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(Geometry::IntersectRayTriangle(t.origin, t.direction, a, b, c), t.hit);
        EXPECT_EQ(Geometry::IntersectRayTriangle(t.origin, t.direction, a, c, b), t.hit); // the other winding
    }
}
} // namespace RayTriangleTests
