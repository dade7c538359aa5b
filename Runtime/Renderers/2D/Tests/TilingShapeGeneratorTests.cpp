// The collider shape of a sliced or tiled sprite: an outline stretched with its slice, the part beyond
// the sprite's edge keeping its length, crossing points where an edge leaves its region, points within
// the merge distance collapsed, short pieces dropped, and the tiling property's comparison.
#include "Runtime/Renderers/2D/SpriteTiling/TilingShapeGenerator.h"
#include "Runtime/BaseClasses/SpriteRendererSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace TilingShapeGeneratorTestsLocal
{
using namespace TilingShapeGenerator;

// The sprite is one unit square with its pivot in the middle, so its edges lie at -0.5 and 0.5 and
// newSize reads directly as the stretch factor. The adaptive fields keep their defaults.
SpriteTilingProperty Property(const Vector4f& border, const Vector2f& newSize, int32_t drawMode = 1)
{
    SpriteTilingProperty property;
    property.border = border;
    property.pivot = Vector2f(0.5f, 0.5f);
    property.oldSize = Vector2f(1.0f, 1.0f);
    property.newSize = newSize;
    property.drawMode = drawMode;
    return property;
}

Polygon2D Outline(std::initializer_list<Vector2f> points)
{
    Polygon2D outline;
    const std::vector<Vector2f> list(points);
    outline.SetPoints(list.data(), list.size());
    return outline;
}

Polygon2D TiledShape(const SpriteTilingProperty& property, const Polygon2D& source)
{
    Polygon2D out;
    // 0.0025 is the merge distance, chosen here between the 0.001 and 0.01 spacings tested below.
    // Generation must report success even when it leaves no path, as the two-point case expects.
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(GenerateNow(property, source, 0.0025f, out));
    return out;
}

// Compares in order, so a path with the right points but another starting point fails.
void ExpectPoints(const Polygon2D::Path& path, const std::vector<Vector2f>& expected)
{
    // Stops before the loop could index past a shorter path. It leaves this helper only; the
    // calling test goes on.
    ASSERT_EQ(path.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(path[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(path[i].y, expected[i].y, 1e-5f) << i;
    }
}
} // namespace TilingShapeGeneratorTestsLocal
using namespace TilingShapeGeneratorTestsLocal;

TEST(TilingShapeGenerator, ASpriteWithoutBorderSlicedToTwiceItsSizeScalesItsOutlineByTwo)
{
    // Each coordinate doubles, as 2 / 1 is the stretch on both axes: (0.4, 0.3) becomes (0.8,
    // 0.6). The one slanted edge makes a swap of the axes or a mirrored result visible.
    const Polygon2D out = TiledShape(Property(Vector4f(0, 0, 0, 0), Vector2f(2, 2)),
                                    Outline({{-0.4f, -0.4f}, {0.4f, -0.4f}, {0.4f, 0.3f}, {-0.4f, 0.4f}}));
    ASSERT_EQ(out.GetPathCount(), 1u);
    // The path starts where the split starts, at the source's last point.
    ExpectPoints(out.GetPath(0), {{-0.8f, 0.8f}, {-0.8f, -0.8f}, {0.8f, -0.8f}, {0.8f, 0.6f}});
}

TEST(TilingShapeGenerator, AnOverhangBeyondTheSpritesEdgeKeepsItsWidthWhenStretched)
{
    // A square reaching 0.1 past the sprite's right edge (0.5), in a renderer three times as wide.
    const Polygon2D out = TiledShape(Property(Vector4f(0.25f, 0.25f, 0.25f, 0.25f), Vector2f(3, 1)),
                                    Outline({{-0.4f, -0.4f}, {0.6f, -0.4f}, {0.6f, 0.4f}, {-0.4f, 0.4f}}));
    ASSERT_GT(out.GetPathCount(), 0u);
    // The sliced outline may come out as several paths, so the extremes are taken over all of
    // them.
    float right = -1e9f;
    float left = 1e9f;
    for (const Polygon2D::Path& path : out.GetPaths())
        for (const Vector2f& p : path)
        {
            right = std::max(right, p.x);
            left = std::min(left, p.x);
        }
    // The source's 0.6 is 0.1 past the edge at 0.5, which moves to 1.5, giving 1.6. Scaling the
    // whole outline by three would give 1.8.
    EXPECT_NEAR(right, 1.6f, 1e-5f) << "the renderer's right edge (1.5) and the 0.1 overhang";
    // The source's -0.4 is 0.1 inside the edge at -0.5, which moves to -1.5, giving -1.4 and not
    // the -1.2 of plain scaling.
    EXPECT_NEAR(left, -1.4f, 1e-5f) << "the left border region keeps its 0.1 inset";
}

TEST(TilingShapeGenerator, AnEdgeAcrossEveryBorderLineGainsCrossingPointsOnAllFour)
{
    // From the bottom-right region to the top-left one, through the centre region.
    const SpriteTilingProperty property = Property(Vector4f(0.25f, 0.25f, 0.25f, 0.25f), Vector2f(1, 1));
    const Polygon2D source = Outline({{-0.45f, 0.3f}, {0.45f, -0.4f}});
    // The indices used below fit rows of three counted from the bottom left: 2 is the bottom
    // right, 4 the centre and 6 the top left.
    PathList regions[kRegionCount];
    SplitPathsIntoRegions(property, source, regions);
    // The loop below reads the centre region's first path, so it must exist.
    ASSERT_EQ(regions[4].size(), 1u);
    const Vector2f origin(-0.25f, -0.25f); // the centre region's lower-left corner
    bool onLine[4] = {false, false, false, false}; // x = -0.25, x = 0.25, y = -0.25, y = 0.25
    for (const Vector2f& local : regions[4][0])
    {
        // Region points are relative to their region's lower-left corner; adding it back gives
        // sprite coordinates, in which the border lines are at -0.25 and 0.25.
        const Vector2f p = local + origin;
        // A flag stays set once some point has met its line, and one point may set two flags when
        // it lies on a corner.
        onLine[0] = onLine[0] || std::fabs(p.x + 0.25f) < 1e-6f;
        onLine[1] = onLine[1] || std::fabs(p.x - 0.25f) < 1e-6f;
        onLine[2] = onLine[2] || std::fabs(p.y + 0.25f) < 1e-6f;
        onLine[3] = onLine[3] || std::fabs(p.y - 0.25f) < 1e-6f;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(onLine[i]) << "border line " << i;
    EXPECT_FALSE(regions[2].empty()) << "the bottom-right region holds the edge's start";
    EXPECT_FALSE(regions[6].empty()) << "the top-left region holds its end";
}

TEST(TilingShapeGenerator, NearPointsMergeAndShortPiecesAreDropped)
{
    struct Case
    {
        const char* name;
        Polygon2D source;
        // The expected number of paths, and the points in the first of them; points is not checked
        // when no path is expected.
        size_t paths;
        size_t points;
    };
    // With a merge distance of 0.0025, the 0.001 gap closes and five points become four, while the
    // 0.01 gap stays open. The two points of the last case are more than 1 apart, so that piece
    // goes for having too few points and not through merging.
    const Case cases[] = {
        {"a point 0.001 from another collapses into it",
         Outline({{-0.4f, -0.4f}, {-0.399f, -0.4f}, {0.4f, -0.4f}, {0.4f, 0.4f}, {-0.4f, 0.4f}}), 1, 4},
        {"points 0.01 apart are both kept",
         Outline({{-0.4f, -0.4f}, {-0.39f, -0.4f}, {0.4f, -0.4f}, {0.4f, 0.4f}, {-0.4f, 0.4f}}), 1, 5},
        {"a piece of two points is dropped", Outline({{-0.4f, -0.4f}, {0.4f, 0.4f}}), 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The size equals the sprite's, so the gaps between points are not scaled before they meet
        // the merge distance.
        const Polygon2D out = TiledShape(Property(Vector4f(0, 0, 0, 0), Vector2f(1, 1)), c.source);
        ASSERT_EQ(out.GetPathCount(), c.paths);
        if (c.paths > 0)
            EXPECT_EQ(out.GetPath(0).size(), c.points);
    }
}

TEST(TilingShapeGenerator, TiledSlicesRepeatTheOutlineOncePerTile)
{
    // Tiled three times along x, continuous: three full tiles, each with the outline unscaled.
    const Polygon2D out = TiledShape(Property(Vector4f(0, 0, 0, 0), Vector2f(3, 1), 2),
                                    Outline({{-0.4f, -0.4f}, {0.4f, -0.4f}, {0.4f, 0.4f}, {-0.4f, 0.4f}}));
    // A width of 3 over a sprite width of 1 gives three tiles; the height of 1 gives a single row.
    ASSERT_EQ(out.GetPathCount(), 3u);
    for (size_t tile = 0; tile < 3; ++tile)
    {
        // The renderer spans -1.5 to 1.5, so the tile centres are -1, 0 and 1, and the paths are
        // expected from left to right. Tile 0 runs from -1.4 to -0.6.
        const float centre = -1.0f + static_cast<float>(tile);
        ExpectPoints(out.GetPath(tile), {{centre - 0.4f, 0.4f}, {centre - 0.4f, -0.4f}, {centre + 0.4f, -0.4f},
                                         {centre + 0.4f, 0.4f}});
    }
}

TEST(TilingShapeGenerator, PropertiesCompareEqualWithinTheThresholdToleranceOnly)
{
    const SpriteTilingProperty base = Property(Vector4f(0.1f, 0.2f, 0.3f, 0.4f), Vector2f(2, 3), 2);
    struct Case
    {
        const char* name;
        // Changes one field of a copy of base, so a wrong result points at that field's
        // comparison.
        void (*change)(SpriteTilingProperty&);
        bool equal;
    };
    // The threshold cases put its tolerance between 5e-7 and 1e-5. The border case moves by just
    // 1e-7, still a different float near 0.1, so a border compared with such a tolerance would
    // fail here.
    const Case cases[] = {
        {"a threshold 5e-7 away", [](SpriteTilingProperty& p) { p.adaptiveTilingThreshold += 5e-7f; }, true},
        {"a threshold 1e-5 away", [](SpriteTilingProperty& p) { p.adaptiveTilingThreshold += 1e-5f; }, false},
        {"another border", [](SpriteTilingProperty& p) { p.border.x += 1e-7f; }, false},
        {"another size", [](SpriteTilingProperty& p) { p.newSize.y = 3.5f; }, false},
        {"adaptive", [](SpriteTilingProperty& p) { p.adaptiveTiling = true; }, false},
        {"another mode", [](SpriteTilingProperty& p) { p.drawMode = 1; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpriteTilingProperty changed = base;
        c.change(changed);
        // Both operators are checked, so they cannot drift apart.
        EXPECT_EQ(changed == base, c.equal);
        EXPECT_EQ(changed != base, !c.equal);
    }
}
