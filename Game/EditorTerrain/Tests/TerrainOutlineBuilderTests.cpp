// Outline tracing over cell maps: the small regions with their exact point orders (one cell, a ring with
// its reversed hole, corner-touching cells, an island in a hole, nothing), then random maps whose outlines
// must cover every boundary edge of the cells exactly once and enclose exactly the cells.
#include "Game/EditorTerrain/TerrainCells.h"
#include "Game/EditorTerrain/TerrainOutline.h"
#include "Game/EditorTerrain/TerrainOutlineBuilder.h"
#include "Game/PhysicsComponents/TerrainShape.h"
#include "Game/Tests/SimulationSceneFixture.h"

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace GameTests
{
using Brenvik::TerrainCell;
using Brenvik::TerrainCells;
using Brenvik::TerrainOutline;
using Brenvik::TerrainOutlineBuilder;
using QuarnEngine::Vector2;

namespace
{
using Outline = std::vector<std::pair<int, int>>;

// Rows top first; '#' is a cell of type 1.
Ref<TerrainCells> CellsOf(const std::vector<std::string>& rows)
{
    // Width comes from the first string alone, so the other rows must be at least as long. An
    // empty list gives a 0 x 0 grid instead of reading rows[0].
    const int32_t height = static_cast<int32_t>(rows.size());
    const int32_t width = height > 0 ? static_cast<int32_t>(rows[0].size()) : 0;
    Ref<TerrainCells> cells = ScriptRuntime::New<TerrainCells>(width, height);
    // Row r reads string height - 1 - r, which puts the last string at row 0 and makes y grow
    // upwards as in the expected points. In a three-row map the top string fills row 2.
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
            if (rows[static_cast<size_t>(height - 1 - r)][static_cast<size_t>(c)] == '#')
                cells->set_Item(c, r, TerrainCell{{}, 1});
    return cells;
}

Outline PointsOf(const Ref<TerrainOutline>& outline)
{
    // Whole-number pairs let the tests compare outlines exactly. The cast drops any fraction, so a
    // point off the cell corners would not show up here.
    Outline points;
    for (int32_t i = 0; i < outline->points->Count(); ++i)
        points.emplace_back(static_cast<int>((*outline->points)[i].x), static_cast<int>((*outline->points)[i].y));
    return points;
}

Ref<TerrainOutlineBuilder> Traced(const Ref<TerrainCells>& cells)
{
    // Corners are collected before tracing, and the finished builder is returned so that a test
    // can read both its corners and its outlines. The partner search stays at its default setting.
    Ref<TerrainOutlineBuilder> builder = ScriptRuntime::New<TerrainOutlineBuilder>(cells);
    builder->CollectCorners();
    builder->Trace();
    return builder;
}

double SignedArea(const Outline& points)
{
    // Shoelace sum: with y upwards it is positive for counter-clockwise points and negative for
    // clockwise ones. The cell outline (1,1), (1,2), (2,2), (2,1) adds 1 - 2 - 2 + 1 = -2, an area
    // of -1.
    double twice = 0.0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        // The modulo joins the last point back to the first, so outlines need not repeat their
        // starting point.
        const auto [x0, y0] = points[i];
        const auto [x1, y1] = points[(i + 1) % points.size()];
        twice += static_cast<double>(x0) * y1 - static_cast<double>(x1) * y0;
    }
    return twice / 2.0;
}
} // namespace

// Adds nothing to the fixture but a suite name, which the tests in both namespace blocks below
// share.
class TerrainOutlineBuilderTest : public SimulationSceneFixture
{
};

TEST_F(TerrainOutlineBuilderTest, SmallRegionsTraceIntoTheirOutlinesInOrder)
{
    struct Expected
    {
        Outline points;
        bool insideOther;
    };
    struct Case
    {
        const char* name;
        std::vector<std::string> map;
        std::vector<Expected> outlines;
    };
    // Points are compared in order, so each case fixes the starting corner and the direction as
    // well as the shape. Outer outlines start at the lower left and go up; the holes start at
    // their lower right. The two corner-touching cells share the vertex (1,1) yet give two
    // outlines, and the island counts as not inside another although a ring surrounds it.
    const Case cases[] = {
        {"one cell", {"...", ".#.", "..."}, {{{{1, 1}, {1, 2}, {2, 2}, {2, 1}}, false}}},
        {"ring",
         {"###", "#.#", "###"},
         {{{{0, 0}, {0, 3}, {3, 3}, {3, 0}}, false}, {{{2, 1}, {2, 2}, {1, 2}, {1, 1}}, true}}},
        {"corner touch", {".#", "#."}, {{{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, false}, {{{1, 1}, {1, 2}, {2, 2}, {2, 1}}, false}}},
        {"island in a ring's hole",
         {"#####", "#...#", "#.#.#", "#...#", "#####"},
         {{{{0, 0}, {0, 5}, {5, 5}, {5, 0}}, false},
          {{{4, 1}, {4, 4}, {1, 4}, {1, 1}}, true},
          {{{2, 2}, {2, 3}, {3, 3}, {3, 2}}, false}}},
        {"empty", {"...", "..."}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<TerrainOutlineBuilder> builder = Traced(CellsOf(c.map));
        // The loop below indexes the outlines by the expected count, so a differing count has to
        // end the test here.
        ASSERT_EQ(builder->outlines->Count(), static_cast<int32_t>(c.outlines.size()));
        if (c.outlines.empty())
            EXPECT_EQ(builder->corners->Count(), 0);
        for (size_t i = 0; i < c.outlines.size(); ++i)
        {
            Ref<TerrainOutline> outline = (*builder->outlines)[static_cast<int32_t>(i)];
            EXPECT_EQ(PointsOf(outline), c.outlines[i].points) << "outline " << i;
            EXPECT_EQ(outline->insideOther, c.outlines[i].insideOther) << "outline " << i;
        }
    }
}

TEST_F(TerrainOutlineBuilderTest, RandomMapsGiveOutlinesOverEveryBoundaryEdgeOnceAndEnclosingTheCells)
{
    constexpr int32_t kWidth = 13;
    constexpr int32_t kHeight = 9;
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // A fixed seed per map gives the generator the same sequence on every run, and the trace
        // above names the seed of a failing map.
        std::mt19937 random(seed);
        // The fill chance cycles through 0.2, 0.35, 0.5, 0.65 and 0.8 with the seed, from
        // scattered cells to nearly full maps with holes.
        std::bernoulli_distribution solid(0.2 + 0.6 * (seed % 5) / 4.0);
        Ref<TerrainCells> cells = ScriptRuntime::New<TerrainCells>(kWidth, kHeight);
        int32_t filled = 0;
        for (int32_t r = 0; r < kHeight; ++r)
            for (int32_t c = 0; c < kWidth; ++c)
                if (solid(random))
                {
                    // Maps alternate between types 1 and 2, but one map holds a single solid type,
                    // so each boundary lies between solid and empty.
                    cells->set_Item(c, r, TerrainCell{{}, 1 + static_cast<int32_t>(seed % 2)});
                    ++filled;
                }
        // Contains is asked first because the loops below probe column -1, row -1 and the column
        // and row just past the grid; those count as empty.
        const auto occupied = [&](int32_t c, int32_t r) { return cells->Contains(c, r) && cells->TypeAt(c, r) != 0; };
        // Unit edges as (x, y, vertical): a vertical edge from (x, y) to (x, y + 1), a horizontal one to (x + 1, y).
        std::map<std::tuple<int, int, bool>, int> boundary;
        // Both loops include the upper limit: the right side of a cell in column 12 is the edge at
        // x = 13, found only when c reaches kWidth.
        for (int32_t r = 0; r <= kHeight; ++r)
            for (int32_t c = 0; c <= kWidth; ++c)
            {
                if (occupied(c - 1, r) != occupied(c, r) && r < kHeight)
                    boundary[{c, r, true}] = 0;
                if (occupied(c, r - 1) != occupied(c, r) && c < kWidth)
                    boundary[{c, r, false}] = 0;
            }
        Ref<TerrainOutlineBuilder> builder = Traced(cells);
        // Clockwise outlines add their area and holes subtract theirs. A 3 x 3 ring gives 9 - 1 =
        // 8, its number of cells.
        double enclosed = 0.0;
        size_t outlineEdges = 0;
        for (int32_t o = 0; o < builder->outlines->Count(); ++o)
        {
            const Outline points = PointsOf((*builder->outlines)[o]);
            // A closed path that alternates between horizontal and vertical edges has an even
            // number of corners; an odd count means a needless point on a straight run.
            ASSERT_EQ(points.size() % 2, 0u);
            // Traced outer boundaries run clockwise, holes the other way.
            enclosed -= SignedArea(points);
            for (size_t i = 0; i < points.size(); ++i)
            {
                auto [x0, y0] = points[i];
                auto [x1, y1] = points[(i + 1) % points.size()];
                const bool vertical = x0 == x1;
                ASSERT_TRUE(vertical || y0 == y1) << "edges are axis-parallel";
                // The map keys an edge by its lower or left end, so the walking direction is
                // dropped. The edge from (3,3) to (0,3) becomes the unit edges at x = 0, 1 and 2
                // on y = 3.
                const int from = vertical ? std::min(y0, y1) : std::min(x0, x1);
                const int to = vertical ? std::max(y0, y1) : std::max(x0, x1);
                for (int step = from; step < to; ++step, ++outlineEdges)
                {
                    auto found = boundary.find(vertical ? std::make_tuple(x0, step, true) : std::make_tuple(step, y0, false));
                    ASSERT_NE(found, boundary.end()) << "an outline edge off the boundary";
                    ++found->second;
                }
            }
        }
        // This total counts repeated edges too, so one edge walked twice could hide another that
        // was missed. The check of each edge's own count below rules that out.
        EXPECT_EQ(outlineEdges, boundary.size());
        for (const auto& [edge, count] : boundary)
            ASSERT_EQ(count, 1) << "edge " << std::get<0>(edge) << "," << std::get<1>(edge);
        EXPECT_DOUBLE_EQ(enclosed, static_cast<double>(filled));
    }
}

TEST_F(TerrainOutlineBuilderTest, LinearPartnerSearchTracesTheSameOutlines)
{
    // The map is full of cells touching only at corners, where four boundary edges meet in one
    // vertex and the choice of partner matters.
    Ref<TerrainCells> cells = CellsOf({"#.#.#", ".#.#.", "#.###", "##..#"});
    Ref<TerrainOutlineBuilder> indexed = Traced(cells);
    Ref<TerrainOutlineBuilder> linear = ScriptRuntime::New<TerrainOutlineBuilder>(cells);
    // The switch is set before any corner is collected. Both builders read the same cells, so only
    // the search differs.
    linear->UseLinearPartnerSearch(true);
    linear->CollectCorners();
    linear->Trace();
    ASSERT_EQ(linear->outlines->Count(), indexed->outlines->Count());
    // Comparing index by index demands the same order of outlines and the same starting points,
    // not just equal shapes.
    for (int32_t i = 0; i < indexed->outlines->Count(); ++i)
        EXPECT_EQ(PointsOf((*linear->outlines)[i]), PointsOf((*indexed->outlines)[i]));
}

TEST_F(TerrainOutlineBuilderTest, CellsOutsideTheGridAreRefusedWithOneErrorAndNothingWritten)
{
    Ref<TerrainCells> cells = ScriptRuntime::New<TerrainCells>(4, 3);
    struct Case
    {
        int32_t column, row;
    };
    // One position lies past each side of the grid. For (-1, 1) a plain row * width + column would
    // give 3, a valid index belonging to the last cell of row 0, so the column needs a check of
    // its own.
    for (const Case& c : {Case{-1, 1}, Case{4, 0}, Case{0, 3}, Case{0, -1}})
    {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        // Emptied before each write, so the count of one belongs to this position alone.
        m_Log.Clear();
        cells->set_Item(c.column, c.row, TerrainCell{{}, 2});
        EXPECT_EQ(CountLogged("outside the 4 x 3 grid"), 1);
        EXPECT_EQ(cells->get_Item(c.column, c.row).type, 0);
    }
    // Walks the storage itself rather than positions, so a stray write would be found wherever it
    // landed.
    for (int32_t i = 0; i < cells->cells->Length(); ++i)
        EXPECT_EQ((*cells->cells)[i].type, 0) << "a negative column never reaches the previous row";
    m_Log.Clear();
}
} // namespace GameTests

namespace GameTests
{
// The shapes' triangulation over traced outlines, concave ones and one passing a vertex twice included:
// the triangles' areas add up to the outline's.
TEST_F(TerrainOutlineBuilderTest, TracedOutlinesTriangulateIntoTrianglesCoveringThem)
{
    const std::vector<std::vector<std::string>> maps = {
        {"#.", "##"},                   // an L
        {"#.#", "###"},                 // a U
        {"###", "#.#", "###"},          // a ring and its hole
        {"##.", "#.#", ".##"},          // cells touching at corners inside one outline
        {"#.#.#", ".#.#.", "#.###", "##..#"},
    };
    for (const auto& map : maps)
    {
        SCOPED_TRACE(map.front());
        Ref<TerrainOutlineBuilder> builder = Traced(CellsOf(map));
        for (int32_t o = 0; o < builder->outlines->Count(); ++o)
        {
            std::vector<Vector2> polygon;
            const Outline points = PointsOf((*builder->outlines)[o]);
            for (const auto& [x, y] : points)
                polygon.push_back(Vector2{static_cast<float>(x), static_cast<float>(y)});
            const std::vector<int32_t> triangles = Brenvik::TerrainShape::Triangulate(polygon);
            // The result is a flat list of indices into polygon, three to a triangle; the loop
            // below reads t + 1 and t + 2 and relies on this.
            ASSERT_EQ(triangles.size() % 3, 0u);
            double covered = 0.0;
            for (size_t t = 0; t < triangles.size(); t += 3)
            {
                const Vector2 a = polygon[static_cast<size_t>(triangles[t])];
                const Vector2 b = polygon[static_cast<size_t>(triangles[t + 1])];
                const Vector2 c = polygon[static_cast<size_t>(triangles[t + 2])];
                // Half the absolute cross product, so the winding of a triangle does not matter
                // and none can cancel another. For the L the sum must be 3, and an overlapping
                // triangle would raise it.
                covered += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
            }
            EXPECT_DOUBLE_EQ(covered, std::fabs(SignedArea(points))) << "outline " << o;
        }
    }
}
} // namespace GameTests
