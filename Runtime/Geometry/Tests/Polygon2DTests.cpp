/*
 * Checks the containers and small helpers around 2D outlines: how a polygon's paths are created,
 * replaced, counted and repaired, when two tiling settings count as different, and where the extra
 * vertices beyond an open chain's ends fall. The polygon tests work through state, so the order of
 * calls matters: each step starts from the paths the step before left behind. Refused calls are
 * checked by their log entry as well as by their return value.
 */
#include "Runtime/Geometry/ChainCheck.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Geometry/SpriteTilingProperty.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Polygon2DTests
{
const Vector2f kTriangle[] = {{0, 0}, {1, 0}, {0, 1}};

TEST(Polygon2D, SetPathCreatesTheFirstPathAndRefusesIndicesOutsideThePaths)
{
    struct Case
    {
        const char* name;
        size_t pathsBefore;
        int index;
        bool accepted;
        size_t pathsAfter;
    };
    // Index 0 on an empty outline is the one case that creates a path. Otherwise the index must
    // already exist, and a refusal leaves the path count as it was.
    const Case cases[] = {
        {"index 0 on an empty outline", 0, 0, true, 1},
        {"index 1 on an empty outline", 0, 1, false, 0},
        {"negative index", 2, -1, false, 2},
        {"last path", 2, 1, true, 2},
        {"one past the end", 2, 2, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so that a message from an earlier refusal cannot satisfy
        // a later one.
        LogCapture log;
        Polygon2D polygon;
        polygon.SetPathCount(c.pathsBefore);
        EXPECT_EQ(polygon.SetPath(c.index, kTriangle, 3), c.accepted);
        EXPECT_EQ(polygon.GetPathCount(), c.pathsAfter);
        // The message must appear exactly when the call is refused, so an accepted call that logs
        // it fails too.
        EXPECT_EQ(log.HasEntryContaining("Failed setting path. Index is out of bounds."), !c.accepted);
        if (c.accepted)
            EXPECT_EQ(polygon.GetPath(static_cast<size_t>(c.index)).size(), 3u);
    }
}

TEST(Polygon2D, PointsPathCountsRegularPolygonsAndRepairs)
{
    Polygon2D polygon;
    polygon.SetPathCount(3);
    polygon.SetPoints(kTriangle, 3);
    ASSERT_EQ(polygon.GetPathCount(), 1u) << "SetPoints leaves exactly one path";
    // Growing the count keeps the existing path and appends empty ones, so the total stays at 3
    // points.
    polygon.SetPathCount(2);
    EXPECT_TRUE(polygon.GetPath(1).empty());
    EXPECT_EQ(polygon.GetTotalPointCount(), 3u);

    // The first corner is at the top and the rest follow counter-clockwise: 90 + 360 / 5 = 162
    // degrees gives (-0.951, 0.309). The previous paths are replaced.
    polygon.SetRegularPolygon(5, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_FLOAT_EQ(polygon.GetPath(0)[0].x, 0.0f);
    EXPECT_FLOAT_EQ(polygon.GetPath(0)[0].y, 1.0f);
    EXPECT_NEAR(polygon.GetPath(0)[1].x, -0.951f, 1e-3f);
    EXPECT_NEAR(polygon.GetPath(0)[1].y, 0.309f, 1e-3f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector2f mixed[] = {{nan, 2}, {3, 2}, {1, std::numeric_limits<float>::infinity()}};
    polygon.SetPoints(mixed, 3);
    // One bad coordinate zeroes the whole point: (NaN, 2) becomes (0, 0), not (0, 2). The return
    // value says whether anything changed, so the second call gives false.
    EXPECT_TRUE(polygon.ZeroNonFiniteCoordinates());
    EXPECT_EQ(polygon.GetPath(0)[0], Vector2f(0, 0));
    EXPECT_EQ(polygon.GetPath(0)[1], Vector2f(3, 2));
    EXPECT_EQ(polygon.GetPath(0)[2], Vector2f(0, 0));
    EXPECT_FALSE(polygon.ZeroNonFiniteCoordinates());

    Polygon2D copy(polygon);
    copy.SetPathCount(0);
    EXPECT_EQ(polygon.GetPathCount(), 1u) << "copies are independent";
}

TEST(SpriteTilingProperty, DiffersUnlessOnlyTheThresholdMovesWithinItsTolerance)
{
    SpriteTilingProperty a;
    a.adaptiveTilingThreshold = 0.5f;
    SpriteTilingProperty b = a;
    // 5e-7 is several float steps at 0.5, so the values really differ and only the tolerance makes
    // them equal; 1e-5 is beyond it.
    b.adaptiveTilingThreshold += 0.0000005f;
    EXPECT_FALSE(a != b);
    b.adaptiveTilingThreshold = 0.5f + 0.00001f;
    EXPECT_TRUE(a != b);
    // Starting again from a leaves one differing field for each check.
    b = a;
    b.newSize = Vector2f(2, 1);
    EXPECT_TRUE(a != b);
    b = a;
    b.adaptiveTiling = true;
    EXPECT_TRUE(a != b);
}

TEST(ChainGhostVertices, ContinueTheEndSegmentsStraightOn)
{
    const Vector2f points[] = {{0, 0}, {1, 1}, {3, 1}};
    Vector2f previous;
    Vector2f next;
    // Each ghost mirrors the inner neighbour through the end point: 2 * (0, 0) - (1, 1) = (-1, -1)
    // and 2 * (3, 1) - (1, 1) = (5, 1). With two points both ghosts come from the same segment, so
    // next is (2, 2).
    Geometry::OpenChainGhostVertices(points, 3, previous, next);
    EXPECT_EQ(previous, Vector2f(-1, -1));
    EXPECT_EQ(next, Vector2f(5, 1));
    Geometry::OpenChainGhostVertices(points, 2, previous, next);
    EXPECT_EQ(next, Vector2f(2, 2));
}
} // namespace Polygon2DTests
