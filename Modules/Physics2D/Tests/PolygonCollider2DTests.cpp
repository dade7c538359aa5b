// The polygon collider: outlines into convex pieces (holes, welds, far points, self-crossing), the
// script-facing setters and their warnings, the default shape, automatic tiling with the Clipper
// union, the tiling message, and the stored form.
#include "Modules/Physics2D/ColliderOutlines2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Tests/OutlineTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/Geometry/PolygonCheck.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Physics2DTests
{
namespace PolygonCollider2DTestsCpp
{
using Path = std::vector<Vector2f>;
using Outline = std::vector<Path>;

// Four corners counter-clockwise, area 1. Several tests count these four vertices to tell this
// outline from the default pentagon.
const Path kSquare = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

// Turns the winding round by copying the path through its reverse iterators; the caller's path is
// untouched because it is taken by value.
Path Reversed(Path path)
{
    return Path(path.rbegin(), path.rend());
}

// `half` is half the side, so Square(2.0f) is 4 x 4 with area 16. The corners wind
// counter-clockwise, as in kSquare.
Path Square(float half, float cx = 0.0f, float cy = 0.0f)
{
    return {{cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half}, {cx - half, cy + half}};
}

// The same radius goes in for x and y, so the corners lie on a circle about the origin and the
// area is easy to work out by hand.
Path RegularPath(int sides, float radius)
{
    Polygon2D polygon;
    polygon.SetRegularPolygon(sides, Vector2f(radius, radius), Vector2f(0, 0));
    // Copies the points out, because the polygon that owns them ends with this function.
    return Path(polygon.GetPath(0).begin(), polygon.GetPath(0).end());
}

Polygon2D ToPolygon(const Outline& outline)
{
    Polygon2D polygon;
    // The paths must exist before they are filled: SetPath on an index past the count is an error
    // and leaves the outline as it was.
    polygon.SetPathCount(outline.size());
    for (size_t i = 0; i < outline.size(); ++i)
        polygon.SetPath(static_cast<int>(i), outline[i].data(), outline[i].size());
    return polygon;
}

// Adds up the pieces one by one, so an overlap between two pieces counts twice. The sum equals the
// outline's area only when the pieces neither overlap nor leave gaps, which is what the area
// checks rely on.
float TotalArea(const Collider2D& collider)
{
    float total = 0.0f;
    for (const b2Fixture* fixture : collider.GetFixtures())
        total += AreaOf(*fixture);
    return total;
}

// TestPoint takes a world position. The colliders here stand at the origin without rotation, so x
// and y can be read as the outline's own coordinates.
bool AnyFixtureContains(const Collider2D& collider, float x, float y)
{
    for (const b2Fixture* fixture : collider.GetFixtures())
        if (fixture->TestPoint(b2Vec2(x, y)))
            return true;
    return false;
}
} // namespace PolygonCollider2DTestsCpp
using namespace PolygonCollider2DTestsCpp;

class PolygonColliderTest : public OutlineColliderTest
{
protected:
    // A polygon collider on a new static game object at the origin, its outline set as data sets it.
    PolygonCollider2D& MakePolygon(const Outline& outline)
    {
        GameObject& gameObject = MakeObject("polygon");
        auto& collider = *static_cast<PolygonCollider2D*>(AddComponent(gameObject, PolygonCollider2D::GetTypeStatic()));
        // Adding the component has already given it a default outline; this replaces it without
        // the script setter, whose warnings would spoil the silence check below. The shapes are
        // built from it by the next call.
        collider.EditPointsSilently() = ToPolygon(outline);
        collider.RecreateShapes(nullptr);
        return collider;
    }
};

// Box2D polygons hold at most eight vertices by default, and a fixture's polygon is convex, so
// concave, hollow or many-sided outlines have to be split.
TEST_F(PolygonColliderTest, OutlinesBecomeConvexPiecesOfAtMostEightVertices)
{
    struct Case
    {
        const char* name;
        Outline outline;
        // Each case carries its own expectations as a function, run on the collider built from its
        // outline.
        std::function<void(const PolygonCollider2D&)> check;
    };
    const Case cases[] = {
        {"unit square, counter-clockwise", {kSquare},
         [](const PolygonCollider2D& c)
         {
             // An assert rather than an expect, since the next line indexes the first fixture.
             ASSERT_EQ(c.GetFixtures().size(), 1u);
             EXPECT_EQ(VerticesOf(*c.GetFixtures()[0]).size(), 4u);
         }},
        {"unit square, clockwise", {Reversed(kSquare)},
         [](const PolygonCollider2D& c)
         {
             // Clockwise input gives the same single piece of four corners: the winding is put
             // right, not refused.
             ASSERT_EQ(c.GetFixtures().size(), 1u);
             EXPECT_EQ(VerticesOf(*c.GetFixtures()[0]).size(), 4u);
         }},
        {"square with a square hole", {Square(2.0f), Square(1.0f)},
         [](const PolygonCollider2D& c)
         {
             // A ring is not convex, so one piece cannot cover it. Both squares wind the same way,
             // which means that the hole comes from the nesting and not from an opposite winding.
             EXPECT_GE(c.GetFixtures().size(), 2u);
             EXPECT_NEAR(TotalArea(c), 16.0f - 4.0f, 1e-3f);
             EXPECT_FALSE(AnyFixtureContains(c, 0.0f, 0.0f)) << "the hole stays empty";
             // x = 1.5 lies in the ring, between the hole's edge at 1 and the outer edge at 2.
             EXPECT_TRUE(AnyFixtureContains(c, 1.5f, 0.0f));
         }},
        {"12-gon", {RegularPath(12, 1.0f)},
         [](const PolygonCollider2D& c)
         {
             // The 12-gon is convex already; it is split only because 12 vertices exceed the limit
             // of 8.
             EXPECT_GE(c.GetFixtures().size(), 2u);
             for (const b2Fixture* fixture : c.GetFixtures())
                 EXPECT_LE(VerticesOf(*fixture).size(), 8u);
             EXPECT_NEAR(TotalArea(c), 3.0f, 1e-3f); // 12-gon of radius 1: 3 r^2
         }},
        {"welded triangle", {{{0, 0}, {0.001f, 0}, {0, 0.001f}}},
         [](const PolygonCollider2D& c) { EXPECT_FALSE(c.HasShapes()); }},
        {"first path of 2 points", {{{0, 0}, {1, 0}}, RegularPath(12, 1.0f)},
         [](const PolygonCollider2D& c) { EXPECT_FALSE(c.HasShapes()); }},
        {"bow-tie", {{{-1, -1}, {1, 1}, {1, -1}, {-1, 1}}},
         [](const PolygonCollider2D& c)
         {
             // The two diagonals cross at the origin, leaving a left and a right triangle of
             // opposite winding. Their signed areas cancel to 0, so the outline must be split at
             // the crossing before winding or area can be judged.
             EXPECT_GE(c.GetFixtures().size(), 2u);
             EXPECT_NEAR(TotalArea(c), 2.0f, 1e-3f); // two triangles of area 1
             // (0.8, 0) is inside the right triangle, while (0, 0.8) lies in the open gap above
             // the crossing.
             EXPECT_TRUE(AnyFixtureContains(c, 0.8f, 0.0f));
             EXPECT_FALSE(AnyFixtureContains(c, 0.0f, 0.8f));
         }},
        {"a point at (2000000, 0) drops its path", {{{0, 0}, {2000000, 0}, {0, 1}}, Square(0.5f, 5.0f, 0.0f)},
         [](const PolygonCollider2D& c)
         {
             // The far point takes its whole path with it, but the square in the second path still
             // builds. A first path of two points is harsher: in the case above it leaves the
             // collider without shapes although a good 12-gon follows.
             ASSERT_EQ(c.GetFixtures().size(), 1u);
             EXPECT_TRUE(AnyFixtureContains(c, 5.0f, 0.0f));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.check(MakePolygon(c.outline));
    }
    // Counted after the loop, so it covers the cases that build nothing too. The same welded
    // triangle does warn when it comes through SetPoints.
    EXPECT_EQ(CountEntries("PolygonCollider2D"), 0) << "loaded outlines stay silent: " << LogText();
}

// The base builds the pieces without checking them again: each must pass the check it would make.
TEST_F(PolygonColliderTest, EveryPieceBuiltPassesTheShapeCheckTheColliderBaseLeavesToIt)
{
    // The radii alternate between 2 and 1.6, which makes every second vertex a dent. Cut without
    // added points, 64 vertices give 62 triangles, and an eight-vertex piece holds at most six of
    // them, so the floor of 8 pieces is a loose one.
    Path star;
    for (int i = 0; i < 64; ++i)
    {
        const float angle = 6.2831855f * static_cast<float>(i) / 64.0f;
        const float radius = (i % 2) == 0 ? 2.0f : 1.6f;
        star.push_back(Vector2f(radius * std::cos(angle), radius * std::sin(angle)));
    }
    struct Case
    {
        const char* name;
        Outline outline;
        // The needle has 0 here: it may build nothing at all, and what matters is that any piece
        // it does build is valid.
        size_t atLeast;
    };
    const Case cases[] = {
        {"64-point star", {star}, 8u},
        {"sliver next to a square", {{{0, 0}, {1, 0}, {1, 1}, {0.5f, 1.0f}, {0.5f, 1.0001f}, {0, 1}}}, 1u},
        {"points nearer than the weld distance", {{{0, 0}, {1, 0}, {1.001f, 0.001f}, {1, 1}, {0, 1}}}, 1u},
        {"collinear points on every side", {{{0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0.5f, 1}, {0, 1}}}, 1u},
        {"a thin needle", {{{0, 0}, {10, 0.004f}, {0, 0.008f}}}, 0u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PolygonCollider2D& collider = MakePolygon(c.outline);
        EXPECT_EQ(collider.GetShapeCheck(), ShapeCheck2D::ByBuilder);
        EXPECT_GE(collider.GetFixtures().size(), c.atLeast);
        for (const b2Fixture* fixture : collider.GetFixtures())
        {
            // The vertices are read back from the fixture, so the check sees what Box2D holds and
            // not what the builder handed over.
            const std::vector<Vector2f> vertices = VerticesOf(*fixture);
            EXPECT_EQ(Geometry::CheckPolygon(vertices.data(), vertices.size()), Geometry::PolygonProblem::kNone);
        }
    }
}

// One collider goes through the whole test, and each part starts from the outline the part before
// it left. The log is cleared between parts so that each count belongs to the calls just made.
TEST_F(PolygonColliderTest, ScriptSettersRebuildAndWarnAboutOutlinesThatBuildNothing)
{
    PolygonCollider2D& collider = MakePolygon({kSquare});
    m_Log.Clear();
    // A null array with count 0 is refused with false; the square and its fixture stay.
    EXPECT_FALSE(collider.SetPoints(nullptr, 0));
    EXPECT_EQ(collider.GetPoints().GetPathCount(), 1u);
    EXPECT_EQ(collider.GetFixtures().size(), 1u) << "an empty array changes nothing";

    const Vector2f triangle[] = {{0, 0}, {1, 0}, {0, 1}};
    EXPECT_TRUE(collider.SetPoints(triangle, 3));
    ASSERT_EQ(collider.GetFixtures().size(), 1u);
    EXPECT_EQ(VerticesOf(*collider.GetFixtures()[0]).size(), 3u);
    // Counts every entry in the log, not just the known warnings, so a good outline must be wholly
    // silent.
    EXPECT_EQ(m_Log.GetEntries().size(), 0u) << LogText();

    // Two paths, then path 5: the outline's error, the unchanged outline built again.
    collider.SetPathCount(2);
    // The square spans x 2.5 to 3.5, clear of the triangle, so two fixtures result. The temporary
    // path lives until the end of this statement, long enough for the call that reads its points.
    collider.SetPath(1, Square(0.5f, 3.0f, 0.0f).data(), 4);
    m_Log.Clear();
    collider.GetFixtures()[0]->SetFriction(123.0f); // a new fixture takes the material's again
    collider.SetPath(5, kSquare.data(), kSquare.size());
    EXPECT_EQ(CountEntries("Failed setting path. Index is out of bounds."), 1);
    EXPECT_EQ(collider.GetPoints().GetPathCount(), 2u);
    ASSERT_EQ(collider.GetFixtures().size(), 2u);
    // The 123 was written straight into the old fixture as a marker. Its absence shows that even a
    // refused path index ends in a rebuild.
    EXPECT_NE(collider.GetFixtures()[0]->GetFriction(), 123.0f) << "the shapes were made again";

    // The points are 0.001 apart and weld together, which leaves no area to build from.
    const Vector2f welded[] = {{0, 0}, {0.001f, 0}, {0, 0.001f}};
    m_Log.Clear();
    collider.SetPoints(welded, 3);
    EXPECT_FALSE(collider.HasShapes());
    EXPECT_EQ(CountEntries("builds no shape"), 1);
    EXPECT_EQ(InstanceIDOfEntry("builds no shape"), collider.GetInstanceID());

    const Vector2f notFinite[] = {{kNotANumber, 0}, {1, 0}, {0, 1}};
    m_Log.Clear();
    collider.SetPoints(notFinite, 3);
    // The NaN point is stored as (0, 0). That makes the array the triangle (0, 0), (1, 0), (0, 1),
    // so it builds, and no second warning about missing shapes may follow.
    EXPECT_EQ(collider.GetPoints().GetPath(0)[0], Vector2f(0, 0));
    EXPECT_TRUE(collider.HasShapes());
    EXPECT_EQ(CountEntries("not finite"), 1);
    EXPECT_EQ(m_Log.GetEntries().size(), 1u) << LogText();
}

TEST_F(PolygonColliderTest, DefaultShapeIsAPentagonAroundTheRendererOrTheOrigin)
{
    GameObject& bare = MakeObject("bare");
    auto& plain = *static_cast<PolygonCollider2D*>(AddComponent(bare, PolygonCollider2D::GetTypeStatic()));
    ASSERT_EQ(plain.GetPoints().GetPathCount(), 1u);
    const Polygon2D::Path& pentagon = plain.GetPoints().GetPath(0);
    ASSERT_EQ(pentagon.size(), 5u);
    // The first corner points straight up and the rest follow counter-clockwise in steps of 72
    // degrees: the second is (-sin 72, cos 72) = (-0.951, 0.309).
    EXPECT_FLOAT_EQ(pentagon[0].x, 0.0f);
    EXPECT_FLOAT_EQ(pentagon[0].y, 1.0f);
    EXPECT_NEAR(pentagon[1].x, -0.951f, 1e-3f);
    EXPECT_NEAR(pentagon[1].y, 0.309f, 1e-3f);
    EXPECT_EQ(plain.GetFixtures().size(), 1u) << "a pentagon is one convex piece";

    // Beside a (mesh) renderer: at its bounds' centre, radius the larger extent.
    GameObject& drawn = MakeObject("drawn");
    auto& renderer = *static_cast<TestRenderer2D*>(AddComponent(drawn, TestRenderer2D::GetTypeStatic()));
    // Centre (2, 3) with extents 0.5 and 1.5, so the radius is 1.5 and the top corner lies at (2,
    // 4.5). The bounds must be set before the collider is added, because that is when its default
    // shape is chosen.
    renderer.m_LocalBounds = AABB(Vector3f(2, 3, 0), Vector3f(0.5f, 1.5f, 0));
    auto& sized = *static_cast<PolygonCollider2D*>(AddComponent(drawn, PolygonCollider2D::GetTypeStatic()));
    const Polygon2D::Path& around = sized.GetPoints().GetPath(0);
    EXPECT_FLOAT_EQ(around[0].x, 2.0f);
    EXPECT_FLOAT_EQ(around[0].y, 3.0f + 1.5f);

    // A sprite renderer whose sprite has an outline: that outline.
    GameObject& sprite = MakeObject("sprite");
    auto& spriteRenderer =
        *static_cast<TestSpriteRenderer2D*>(AddComponent(sprite, TestSpriteRenderer2D::GetTypeStatic()));
    spriteRenderer.m_HasSprite = true;
    spriteRenderer.m_Outline = ToPolygon({kSquare});
    spriteRenderer.m_Tiling.drawMode = 2;
    auto& traced = *static_cast<PolygonCollider2D*>(AddComponent(sprite, PolygonCollider2D::GetTypeStatic()));
    // Four points instead of five show that the sprite's outline was used and not the pentagon.
    EXPECT_EQ(traced.GetPoints().GetPath(0).size(), 4u);
    EXPECT_EQ(traced.GetSpriteTilingProperty().drawMode, 2) << "the tiling property was taken";
}

TEST_F(PolygonColliderTest, AutoTilingBuildsFromTheMergedTiledOutlineAndKeepsThePoints)
{
    GameObject& gameObject = MakeObject("tiled");
    auto& renderer = *static_cast<TestSpriteRenderer2D*>(AddComponent(gameObject, TestSpriteRenderer2D::GetTypeStatic()));
    renderer.m_Tiling.drawMode = 2;
    renderer.m_Tiling.newSize = Vector2f(1, 1);
    auto& collider = *static_cast<PolygonCollider2D*>(AddComponent(gameObject, PolygonCollider2D::GetTypeStatic()));
    collider.EditPointsSilently() = ToPolygon({kSquare});
    collider.SetAutoTiling(true);

    // No generator: the author's outline, one warning for the collider.
    m_Log.Clear();
    collider.RecreateShapes(nullptr);
    collider.RecreateShapes(nullptr);
    // Two rebuilds ran above, yet the warning may appear once only; without that limit every
    // rebuild would repeat it.
    EXPECT_EQ(collider.GetFixtures().size(), 1u);
    EXPECT_EQ(CountEntries("automatic tiling"), 1) << LogText();
    EXPECT_EQ(InstanceIDOfEntry("automatic tiling"), collider.GetInstanceID());

    // With the generator: three overlapping squares merge into one 2.8 x 1 outline.
    UseTilingGenerator(true);
    // Resize makes the renderer send its new tiling property; the collider stores it and rebuilds
    // by itself, without a RecreateShapes call here.
    renderer.Resize(Vector2f(3, 1));
    EXPECT_EQ(s_Generations, 1) << "one rebuild for one change";
    EXPECT_EQ(collider.GetSpriteTilingProperty().newSize, Vector2f(3, 1));
    EXPECT_EQ(collider.GetPoints().GetPath(0).size(), 4u) << "m_Points keeps the author's outline";
    // Three unit squares that were not merged would add up to 3.0. The two overlaps take away 0.2,
    // and the point at x = 2.2 lies far outside the author's square, which ends at 0.5.
    EXPECT_NEAR(TotalArea(collider), 2.8f, 1e-3f);
    EXPECT_TRUE(AnyFixtureContains(collider, 2.2f, 0.0f));

    // A threshold change within the tolerance is no change.
    SpriteTilingProperty nearly = collider.GetSpriteTilingProperty();
    nearly.adaptiveTilingThreshold += 0.0000005f;
    collider.SetSpriteTilingProperty(nearly);
    // An exact comparison of the two properties would have seen a change and generated a second
    // time.
    EXPECT_EQ(s_Generations, 1);

    // Draw mode 0: the author's outline again.
    SpriteTilingProperty whole = collider.GetSpriteTilingProperty();
    whole.drawMode = 0;
    collider.SetSpriteTilingProperty(whole);
    // The auto-tiling flag is still on; it has no effect while the draw mode is 0. The setter
    // alone brings the area back to 1.
    EXPECT_FALSE(collider.IsAutoTilingActive());
    EXPECT_NEAR(TotalArea(collider), 1.0f, 1e-4f);
}

TEST_F(PolygonColliderTest, TilingMessageIsStoredAndRebuildsOnlyWithAutoTilingOn)
{
    UseTilingGenerator(true);
    struct Case
    {
        const char* name;
        bool autoTiling;
        int wantGenerations;
    };
    for (const Case& c : {Case{"auto tiling on", true, 1}, Case{"auto tiling off", false, 0}})
    {
        SCOPED_TRACE(c.name);
        // The counter is static and outlives a case. It is cleared again after the set-up so that
        // only the Resize below is counted.
        s_Generations = 0;
        GameObject& gameObject = MakeObject(c.name);
        auto& renderer =
            *static_cast<TestSpriteRenderer2D*>(AddComponent(gameObject, TestSpriteRenderer2D::GetTypeStatic()));
        renderer.m_Tiling.drawMode = 1;
        auto& collider = *static_cast<PolygonCollider2D*>(AddComponent(gameObject, PolygonCollider2D::GetTypeStatic()));
        collider.SetAutoTiling(c.autoTiling);
        collider.EditPointsSilently() = ToPolygon({kSquare});
        collider.RecreateShapes(nullptr);
        s_Generations = 0;
        ASSERT_TRUE(collider.HasShapes());
        // A marker on the existing fixture: if the message rebuilt the shapes with auto tiling
        // off, the 123 would be gone.
        collider.GetFixtures()[0]->SetFriction(123.0f);
        renderer.Resize(Vector2f(2, 1));
        EXPECT_EQ(renderer.m_PropertySends, 1);
        EXPECT_EQ(collider.GetSpriteTilingProperty().newSize, Vector2f(2, 1)) << "stored either way";
        EXPECT_EQ(s_Generations, c.wantGenerations);
        if (!c.autoTiling)
            EXPECT_EQ(collider.GetFixtures()[0]->GetFriction(), 123.0f) << "untouched";
    }

    // Without a sprite renderer the refresh changes nothing.
    GameObject& bare = MakeObject("bare");
    auto& collider = *static_cast<PolygonCollider2D*>(AddComponent(bare, PolygonCollider2D::GetTypeStatic()));
    SpriteTilingProperty stored;
    // An odd value that shows up if the refresh overwrites the property with defaults.
    stored.drawMode = 7;
    collider.SetSpriteTilingProperty(stored);
    collider.RefreshTilingFromRenderer(&bare);
    EXPECT_EQ(collider.GetSpriteTilingProperty().drawMode, 7);
}

TEST(ColliderOutlineUnion, OverlappingPathsMergeAndOutOfRangePointsAreLeftOut)
{
    Polygon2D merged;
    // The squares span x -0.5 to 0.5 and 0.4 to 1.4, so the union is a 1.9 x 1 rectangle. Points
    // left along its long sides, where the squares met, have to be cleaned away to reach four.
    EXPECT_EQ(ColliderOutlines2D::MergeOutline(ToPolygon({Square(0.5f), Square(0.5f, 0.9f, 0.0f)}), merged),
              ColliderOutlines2D::OutlineUnionResult::kMerged);
    ASSERT_EQ(merged.GetPathCount(), 1u);
    EXPECT_EQ(merged.GetPath(0).size(), 4u) << "the cleaning leaves the corners only";

    // Points beyond Clipper's range or not finite never reach its integer conversion.
    const Outline unusable = {{{kInfinity, 0}, {1e12f, 0}, {kNotANumber, 1}}};
    EXPECT_EQ(ColliderOutlines2D::MergeOutline(ToPolygon(unusable), merged),
              ColliderOutlines2D::OutlineUnionResult::kEmpty);
    Outline mixed = {Square(0.5f)};
    // The far point sits between two good corners. Here it is dropped alone and the four corners
    // still merge, unlike in shape building, where a far point costs the whole path.
    mixed[0].insert(mixed[0].begin() + 1, Vector2f(-1e13f, 0));
    EXPECT_EQ(ColliderOutlines2D::MergeOutline(ToPolygon(mixed), merged), ColliderOutlines2D::OutlineUnionResult::kMerged);
}

TEST_F(PolygonColliderTest, StoredFormRoundTripsAndReadsTheFormerPointsName)
{
    PolygonCollider2D& source = MakeReset<PolygonCollider2D>();
    // Two paths of different length, so a reader that loses the boundary between paths is found
    // out.
    source.EditPointsSilently() = ToPolygon({kSquare, {{5, 5}, {6, 5}, {5, 6}}});
    source.SetAutoTiling(true);
    SpriteTilingProperty property;
    property.border = Vector4f(1, 2, 3, 4);
    property.newSize = Vector2f(3, 2);
    property.drawMode = 2;
    property.adaptiveTilingThreshold = 0.5f;
    source.SetSpriteTilingProperty(property);

    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(child.Name());
    ASSERT_GE(fields.size(), 3u);
    // Only the last three fields are compared, as the base class's come before them. A plain
    // streamed read has no names to go by, so this order is part of the format.
    EXPECT_EQ(std::vector<std::string>(fields.end() - 3, fields.end()),
              (std::vector<std::string>{"m_SpriteTilingProperty", "m_AutoTiling", "m_Points"}));

    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    PolygonCollider2D& streamed = MakeLoose<PolygonCollider2D>();
    // The result is the number of bytes read; equality means that nothing was left over.
    ASSERT_EQ(ReadObject(streamed, bytes), bytes.size());
    EXPECT_EQ(streamed.GetPoints().GetPathCount(), 2u);
    EXPECT_EQ(streamed.GetPoints().GetPath(1)[2], Vector2f(5, 6));
    EXPECT_TRUE(streamed.GetAutoTiling());
    EXPECT_TRUE(streamed.GetSpriteTilingProperty() == property);

    // Only the description of the data is renamed and the bytes stay the same. The converting
    // reader goes by name, so the points arrive only if the collider still knows the former one.
    ASSERT_TRUE(RenameStoredField(tree, 1, "m_Points", "m_Poly"));
    PolygonCollider2D& older = MakeReset<PolygonCollider2D>();
    SafeReadObject(older, tree, bytes);
    ASSERT_EQ(older.GetPoints().GetPathCount(), 2u) << "\"m_Poly\" reads into \"m_Points\"";
    EXPECT_EQ(older.GetPoints().GetPath(0)[3], kSquare[3]);
    EXPECT_EQ(older.GetSpriteTilingProperty().border, Vector4f(1, 2, 3, 4));
}
} // namespace Physics2DTests
