// The alpha outline generator: tracing solid areas and holes over pixel corners, dropping specks,
// dilating by the extrude, decimating by edge collapse and by farthest points, clipping solid outlines to
// their bounds, and triangulating with welded vertices; and the mesh-boundary outline of triangle meshes.
#include "Runtime/Renderers/2D/Common/SpriteUtility.h"
#include "Runtime/Renderers/2D/Outline/AlphaOutlineGenerator.h"
#include "Runtime/Renderers/2D/Tests/SpriteShapeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace AlphaOutlineGeneratorTestsLocal
{
// RGBA pixels from rows of text, row 0 first: '#' opaque, anything else transparent.
std::vector<uint8_t> PixelsOf(const std::vector<std::string>& rows)
{
    // Every pixel is white and only its alpha differs, so alpha is the one thing that can separate
    // solid from transparent here. Pixels follow in reading order, with no padding between rows.
    std::vector<uint8_t> pixels;
    for (const std::string& row : rows)
        for (char c : row)
        {
            const uint8_t alpha = c == '#' ? 255 : 0;
            pixels.insert(pixels.end(), {255, 255, 255, alpha});
        }
    return pixels;
}

// Makes a uniform image: '#' gives a solid block, '.' a fully transparent one.
std::vector<std::string> Block(int32_t width, int32_t height, char fill = '#')
{
    return std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), fill));
}

// Shoelace formula: half the sum of the cross products of neighbouring points. The corners (0,0),
// (4,0), (4,4), (0,4) give 0 + 16 + 16 + 0 = 32, so +16; the reverse order gives -16. An empty
// list gives 0, since the loop holding the modulo does not run.
double SignedArea(const dynamic_array<OutlineVertex>& points)
{
    double sum = 0.0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const OutlineVertex& a = points[i];
        // The modulo joins the last point back to the first, so callers pass the outline without
        // repeating its starting point.
        const OutlineVertex& b = points[(i + 1) % points.size()];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return sum * 0.5;
}

// Keeps the generator alive for as long as a test reads its contours, because tests hold
// references and pointers into it.
struct Generated
{
    AlphaOutlineGenerator generator;
    int32_t width = 0;
    int32_t height = 0;
};

// Builds the pixels, runs the generator once and leaves the contours in `out`. The width comes
// from the first row, so rows must have equal length or the pixel buffer would not match width
// times height.
void Trace(Generated& out, const std::vector<std::string>& rows, bool holes, int32_t extrude, int32_t mode, float detail,
         float offset = 1.0f)
{
    // This buffer is gone when Trace returns, so later queries on the generator must not depend on
    // it.
    const std::vector<uint8_t> pixels = PixelsOf(rows);
    out.height = static_cast<int32_t>(rows.size());
    // The check for no rows comes first because rows[0] does not exist in an empty image.
    out.width = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
    out.generator.Generate(pixels.data(), out.width, out.height, 0, holes, extrude, mode, detail, offset);
}

bool Covered(const dynamic_array<Vector2f>& vertices, const dynamic_array<uint16_t>& indices, const Vector2f& p)
{
    return TrianglesCover(vertices.data(), indices.data(), indices.size(), p);
}
} // namespace AlphaOutlineGeneratorTestsLocal
using namespace AlphaOutlineGeneratorTestsLocal;

TEST(AlphaOutlineGenerator, TracesOneContourPerAreaAndDropsSpecksWhenAreasAreSmall)
{
    // `contours` counts solids and holes together and `holesFound` is the part that are holes:
    // bigRing traced with holes gives 2 and 1.
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        bool holes;
        int32_t extrude;
        size_t contours;
        int32_t holesFound;
    };
    const std::vector<std::string> ring = {"######", "######", "##..##", "##..##", "######", "######"};
    const std::vector<std::string> bigRing = {"########", "########", "##....##", "##....##",
                                              "##....##", "##....##", "########", "########"};
    // Columns 2 to 4 are transparent. Extrude 2 grows the two areas towards each other by 2 + 2 =
    // 4 pixels, more than the 3 between them, so they merge.
    const std::vector<std::string> gap = {"##...##", "##...##", "##...##", "##...##"};
    // Five transparent columns: extrude 1 takes one from either side and leaves three, so the
    // areas stay apart.
    const std::vector<std::string> wideGap = {"##.....##", "##.....##", "##.....##", "##.....##"};
    const Case cases[] = {
        {"a single solid pixel covers an area of 1, below 4", {"...", ".#.", "..."}, false, 0, 0, 0},
        {"a fully transparent block has no contour", Block(5, 5, '.'), true, 0, 0, 0},
        {"a 2 x 2 block covers an area of 4: kept", {"##", "##"}, false, 0, 1, 0},
        {"a solid block is one contour", Block(4, 4), false, 0, 1, 0},
        {"a hole's corners inside the ring are one pixel in: a 2 x 2 hole is a speck", ring, true, 0, 1, 0},
        {"a 4 x 4 hole is traced as a hole", bigRing, true, 0, 2, 1},
        {"holes are skipped without hole detection", bigRing, false, 0, 1, 0},
        {"two areas three pixels apart are two contours", gap, false, 0, 2, 0},
        {"extrude 2 closes a gap of three transparent pixels", gap, false, 2, 1, 0},
        {"extrude 1 leaves a gap of five open", wideGap, false, 1, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Generated out;
        Trace(out, c.rows, c.holes, c.extrude, kOutlineEdgeCollapse, 0.0f);
        // A wrong count ends the whole test, not just this case, so the cases after it are not
        // run.
        ASSERT_EQ(out.generator.GetContourCount(), c.contours);
        int32_t holes = 0;
        for (size_t i = 0; i < out.generator.GetContourCount(); ++i)
        {
            const OutlineContour& contour = out.generator.GetContour(i);
            holes += contour.kind == OutlineContour::kHole ? 1 : 0;
            // Solid outlines run with positive area, holes with negative area.
            const double area = SignedArea(contour.simplified);
            // The winding is checked on the simplified points, before decimation, clipping and
            // rounding have had a chance to change the shape.
            if (contour.kind == OutlineContour::kSolid)
                EXPECT_GT(area, 0.0);
            else
                EXPECT_LT(area, 0.0);
        }
        EXPECT_EQ(holes, c.holesFound);
    }
}

TEST(AlphaOutlineGenerator, ClipsAndRoundsASolidBlockToItsCornersWhenCollapsingEdges)
{
    Generated out;
    Trace(out, Block(4, 4), false, 0, kOutlineEdgeCollapse, 0.0f);
    ASSERT_EQ(out.generator.GetContourCount(), 1u);
    const OutlineContour& contour = out.generator.GetContour(0);
    // The simplified points are the four corners pushed out diagonally by the offset.
    ASSERT_EQ(contour.simplified.size(), 4u);
    // The offset of 1 runs along the diagonal, so x and y each move by 1/√2, about 0.707: corner
    // (0,0) goes to (-0.707, -0.707) and (4,4) to (4.707, 4.707).
    const float pushed = std::sqrt(0.5f);
    // A set makes the comparison independent of which corner the outline starts at. It also hides
    // duplicates, which is why the number of points is asserted separately.
    std::set<std::pair<float, float>> simplified;
    for (const OutlineVertex& v : contour.simplified)
        simplified.emplace(v.x, v.y);
    // Floats are compared exactly, without a tolerance, so a change in how the offset is computed
    // can fail here even if the result differs only in the last bit.
    EXPECT_EQ(simplified, (std::set<std::pair<float, float>>{{-pushed, -pushed},
                                                             {4 + pushed, -pushed},
                                                             {4 + pushed, 4 + pushed},
                                                             {-pushed, 4 + pushed}}));
    // Clipped to the bounds (clamped to the block) and rounded: the block's corners, still positive.
    std::set<std::pair<float, float>> corners;
    for (const OutlineVertex& v : contour.points)
        corners.emplace(v.x, v.y);
    // Clipping moves -0.707 to 0 and 4.707 to 4, so rounding has nothing left to change.
    EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    EXPECT_EQ(contour.points.size(), 4u);
    EXPECT_GT(SignedArea(contour.points), 0.0);
    Rectf bounds;
    // Asserted rather than expected, so the rectangle is compared only after the call has reported
    // success.
    ASSERT_TRUE(out.generator.GetBounds(bounds));
    EXPECT_EQ(bounds, Rectf(0, 0, 4, 4));
}

TEST(AlphaOutlineGenerator, ASolidBlockIsClippedOnlyWhenCollapsingEdges)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        float low;
        float high;
    };
    // The four corners pushed out by sqrt(1/2): clipped to the block in mode 1, only rounded otherwise.
    const Case cases[] = {
        {"edge collapse: clipped to the bounds, then rounded", kOutlineEdgeCollapse, 0.0f, 4.0f},
        {"farthest points: no clipping, rounded outwards", 0, -1.0f, 5.0f},
    };
    // Without clipping, -0.707 rounds to -1 and 4.707 to 5, which puts the outline one pixel
    // outside the block. The detail of 0.5 has no effect on four points, so the two modes differ
    // here by clipping alone.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Generated out;
        Trace(out, Block(4, 4), false, 0, c.mode, 0.5f);
        ASSERT_EQ(out.generator.GetContourCount(), 1u);
        const OutlineContour& contour = out.generator.GetContour(0);
        ASSERT_EQ(contour.points.size(), 4u) << "four points are never decimated";
        std::set<std::pair<float, float>> corners;
        for (const OutlineVertex& v : contour.points)
            corners.emplace(v.x, v.y);
        EXPECT_EQ(corners, (std::set<std::pair<float, float>>{
                               {c.low, c.low}, {c.high, c.low}, {c.high, c.high}, {c.low, c.high}}));
        EXPECT_GT(SignedArea(contour.points), 0.0);
    }
}

TEST(AlphaOutlineGenerator, OnlySolidContoursAreClippedToTheirBounds)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> points; // a square reaching one pixel past a 4 x 4 image on every side
        int32_t kind;
        float low;
        float high;
    };
    const Case cases[] = {
        {"a solid outline (counter-clockwise) is clipped", {{-1, -1}, {5, -1}, {5, 5}, {-1, 5}}, OutlineContour::kSolid,
         0.0f, 4.0f},
        {"a hole (clockwise) is never clipped", {{-1, -1}, {-1, 5}, {5, 5}, {5, -1}}, OutlineContour::kHole, -1.0f,
         5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AlphaOutlineGenerator generator;
        // The contour is given directly, without pixels. Its kind is not passed in, so it has to
        // come from the order of the points, and the assertion below checks that before clipping
        // is judged.
        generator.AddContour(c.points.data(), c.points.size(), 4, 4);
        // A copy, because Decimate changes the contour it is called on.
        OutlineContour contour = generator.GetContour(0);
        ASSERT_EQ(contour.kind, c.kind);
        contour.Decimate(kOutlineEdgeCollapse, 0.0f);
        ASSERT_EQ(contour.points.size(), 4u);
        for (const OutlineVertex& v : contour.points)
        {
            // Clipping to the 4 x 4 image turns -1 into 0 and 5 into 4. The hole has the same
            // corners in reverse order and must keep -1 and 5.
            EXPECT_TRUE(v.x == c.low || v.x == c.high) << v.x;
            EXPECT_TRUE(v.y == c.low || v.y == c.high) << v.y;
        }
    }
}

TEST(AlphaOutlineGenerator, KeepsHolesInsideTheOutlineAndUnclippedWhenDetectingHoles)
{
    const std::vector<std::string> ring = {"##########", "##########", "##......##", "##......##", "##......##",
                                           "##......##", "##......##", "##......##", "##########", "##########"};
    Generated out;
    Trace(out, ring, true, 0, kOutlineEdgeCollapse, 0.0f);
    ASSERT_EQ(out.generator.GetContourCount(), 2u);
    const OutlineContour* hole = nullptr;
    // Looks the hole up by kind, so the test does not depend on the order in which the contours
    // were found.
    for (size_t i = 0; i < 2; ++i)
        if (out.generator.GetContour(i).kind == OutlineContour::kHole)
            hole = &out.generator.GetContour(i);
    ASSERT_NE(hole, nullptr);
    // The hole's points stay inside the transparent pixels (2..8): pushed away from the solid ring.
    for (const OutlineVertex& v : hole->points)
    {
        EXPECT_GE(v.x, 2.0f);
        EXPECT_LE(v.x, 8.0f);
        EXPECT_GE(v.y, 2.0f);
        EXPECT_LE(v.y, 8.0f);
    }
    // With automatic detail a hole below a quarter of the block's area goes.
    Generated automatic;
    // A negative detail selects the automatic setting. It runs in a generator of its own because
    // `out` must still hold the hole for the triangulation below.
    Trace(automatic, ring, true, 0, kOutlineEdgeCollapse, -1.0f);
    EXPECT_EQ(automatic.generator.GetContourCount(), 1u);

    // Triangulated, the ring covers its solid pixels and leaves the hole's centre open.
    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    out.generator.Triangulate(vertices, indices, true);
    ASSERT_FALSE(indices.empty());
    EXPECT_EQ(indices.size() % 3, 0u);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
        {
            // Rows map straight to y, so pixel (x, y) has its centre at (x + 0.5, y + 0.5).
            // Transparent pixels are not checked in this loop: the hole's outline may lie anywhere
            // from 2 to 8, so triangles may reach over some of them.
            const bool solid = ring[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#';
            if (solid)
            {
                EXPECT_TRUE(Covered(vertices, indices, Vector2f(x + 0.5f, y + 0.5f))) << x << ", " << y;
            }
        }
    EXPECT_FALSE(Covered(vertices, indices, Vector2f(5.0f, 5.0f)));
}

TEST(AlphaOutlineGenerator, DecimatesToTheDetailAskedForInBothModes)
{
    // A notched shape with enough corners to decimate.
    const std::vector<std::string> shape = {"############", "############", "############", "####....####",
                                            "####....####", "############", "######......", "######......",
                                            "############", "############"};
    Generated full;
    Trace(full, shape, false, 0, kOutlineEdgeCollapse, 0.0f);
    ASSERT_EQ(full.generator.GetContourCount(), 1u);
    const size_t simplified = full.generator.GetContour(0).simplified.size();
    // At least six points keep the cases distinct: with six, detail 0 allows up to 5 and detail 1
    // up to 4. A shape of four would not be decimated at all.
    ASSERT_GE(simplified, 6u);
    struct Case
    {
        const char* name;
        int32_t mode;
        float detail;
        size_t most; // points at most after decimation (before clipping adds any)
    };
    const Case cases[] = {
        {"edge collapse, detail 0: still one removal", kOutlineEdgeCollapse, 0.0f, simplified - 1},
        {"edge collapse, detail 1: down to 4", kOutlineEdgeCollapse, 1.0f, 4},
        {"farthest points, detail 1: 4 kept", 0, 1.0f, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy per case, so one case's decimation does not feed the next.
        OutlineContour contour = full.generator.GetContour(0);
        contour.kind = OutlineContour::kHole; // no clipping, so the count is the decimation's own
        contour.Decimate(c.mode, c.detail);
        EXPECT_LE(contour.points.size(), c.most);
        EXPECT_GE(contour.points.size(), 3u);
    }
    // Four points are never decimated; a solid contour of four is still clipped.
    OutlineContour four;
    // This contour is filled by hand instead of through AddContour, so its image size and
    // simplified points must be set before Decimate. Its kind stays at the default, which the
    // clipping expected below needs to be solid.
    for (const Vector2f& p : {Vector2f(-1, -1), Vector2f(5, -1), Vector2f(5, 5), Vector2f(-1, 5)})
    {
        OutlineVertex v;
        v.x = p.x;
        v.y = p.y;
        four.points.push_back(v);
    }
    four.SetImageSize(4, 4);
    four.simplified = four.points;
    four.Decimate(kOutlineEdgeCollapse, 1.0f);
    ASSERT_EQ(four.points.size(), 4u);
    for (const OutlineVertex& v : four.points)
    {
        EXPECT_TRUE(v.x == 0.0f || v.x == 4.0f);
        EXPECT_TRUE(v.y == 0.0f || v.y == 4.0f);
    }
}

TEST(AlphaOutlineGenerator, NeverRemovesAVertexWhoseNewEdgeWouldCrossTheOutline)
{
    // A comb: removing a tooth's tip would let the new edge cut through the neighbouring teeth.
    const std::vector<std::string> comb = {"#.#.#.#.#", "#.#.#.#.#", "#.#.#.#.#", "#.#.#.#.#", "#########",
                                           "#########"};
    Generated out;
    // The offset is 0 because the teeth are one pixel apart. With the default of 1, facing corners
    // would each move about 0.71 sideways, 1.41 together, and pass each other before any
    // decimation.
    Trace(out, comb, false, 0, kOutlineEdgeCollapse, 1.0f, 0.0f);
    for (size_t i = 0; i < out.generator.GetContourCount(); ++i)
    {
        const dynamic_array<OutlineVertex>& points = out.generator.GetContour(i).points;
        const size_t n = points.size();
        for (size_t a = 0; a < n; ++a)
            for (size_t b = a + 2; b < n; ++b)
            {
                if (a == 0 && b == n - 1)
                    continue; // neighbours through the wrap
                const Vector2f p1(points[a].x, points[a].y);
                const Vector2f p2(points[(a + 1) % n].x, points[(a + 1) % n].y);
                const Vector2f q1(points[b].x, points[b].y);
                const Vector2f q2(points[(b + 1) % n].x, points[(b + 1) % n].y);
                // Cross product of the two edge directions. It is near zero for parallel edges,
                // which are skipped since the divisions below would fail or blow up.
                const float d = (p2.x - p1.x) * (q2.y - q1.y) - (p2.y - p1.y) * (q2.x - q1.x);
                if (std::fabs(d) < 1e-5f)
                    continue;
                // t and u tell how far along each edge the two lines meet, from 0 at its start to
                // 1 at its end. For (0,0)-(4,4) and (0,4)-(4,0), d is -32 and both come to -16 /
                // -32 = 0.5: a crossing.
                const float t = ((q1.x - p1.x) * (q2.y - q1.y) - (q1.y - p1.y) * (q2.x - q1.x)) / d;
                const float u = ((q1.x - p1.x) * (p2.y - p1.y) - (q1.y - p1.y) * (p2.x - p1.x)) / d;
                // Both must lie strictly inside their edges. The small margin lets outlines touch
                // at a corner without being reported.
                EXPECT_FALSE(t > 0.001f && t < 0.999f && u > 0.001f && u < 0.999f)
                    << "edges " << a << " and " << b << " cross";
            }
    }
    // Every tooth is still there: the rows of teeth keep their gaps.
    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    out.generator.Triangulate(vertices, indices, true);
    // Teeth stand in the even columns, and row 0 is their end farthest from the spine. This also
    // fails if nothing was traced, when the crossing loop above would have had nothing to check.
    for (int32_t x = 0; x < 9; x += 2)
        EXPECT_TRUE(Covered(vertices, indices, Vector2f(x + 0.5f, 0.5f))) << "tooth " << x;
}

TEST(AlphaOutlineGenerator, WeldsSharedVerticesWhenTriangulating)
{
    Generated out;
    Trace(out, Block(4, 4), false, 0, kOutlineEdgeCollapse, 0.0f);
    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    out.generator.Triangulate(vertices, indices, true);
    EXPECT_EQ(vertices.size(), 4u) << "the two triangles share two vertices";
    EXPECT_EQ(indices.size(), 6u);
    // Counter-clockwise triangles.
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const Vector2f& a = vertices[indices[t]];
        const Vector2f& b = vertices[indices[t + 1]];
        const Vector2f& c = vertices[indices[t + 2]];
        // Twice the triangle's area with its sign: (0,0), (4,0), (4,4) gives 4 × 4 - 0 × 4 = 16.
        // Clockwise and zero-area triangles both fail.
        EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f);
    }
    // Nothing to triangulate: both outputs empty.
    AlphaOutlineGenerator empty;
    // Both lists get stale content first, so the test shows that Triangulate clears its outputs
    // rather than merely adding nothing.
    vertices.push_back(Vector2f(1, 1));
    indices.push_back(0);
    empty.Triangulate(vertices, indices, true);
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(indices.empty());
}

TEST(AlphaOutlineGenerator, CleanContourDropsCollinearPoints)
{
    AlphaOutlineGenerator generator;
    // (2,0) lies between two listed corners, while (0,2) is last and lies between (0,4) and the
    // first point, so the collinearity test must also work across the wrap.
    const Vector2f square[] = {{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}};
    generator.AddContour(square, 6, 4, 4);
    dynamic_array<Vector2f> clean(kMemTempAlloc);
    generator.GetCleanContour(0, clean);
    const std::vector<Vector2f> expected = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_EQ(std::vector<Vector2f>(clean.begin(), clean.end()), expected);
}

// In the quad, edge 1-2 belongs to both triangles and drops out; 0-1, 1-3, 3-2 and 2-0 remain and
// chain into corners 0, 1, 3, 2. In the ring the inner loop follows the outer one in the same
// list, without a separator, and runs the opposite way round.
TEST(SpriteUtility, MeshBoundaryOutlineChainsTheEdgesUsedOnce)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> positions;
        std::vector<uint16_t> indices;
        std::vector<Vector2f> path;
    };
    const Case cases[] = {
        {"a quad of two triangles", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {0, 1, 2, 2, 1, 3}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"a ring: both loops, each chained", {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 1}, {2, 1}, {2, 2}, {1, 2}},
         {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7},
         {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {2, 1}, {1, 1}, {1, 2}, {2, 2}}},
        {"no triangles", {{0, 0}}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Positions are packed as three floats with z = 0, which is the stride of 12 bytes passed
        // below.
        std::vector<float> xyz;
        for (const Vector2f& p : c.positions)
            xyz.insert(xyz.end(), {p.x, p.y, 0.0f});
        dynamic_array<Vector2f> path(kMemTempAlloc);
        SpriteUtility::MeshBoundaryOutline(c.indices.data(), static_cast<uint32_t>(c.indices.size()),
                                           reinterpret_cast<const uint8_t*>(xyz.data()), 12,
                                           static_cast<uint32_t>(c.positions.size()), path);
        // The comparison includes order, so the starting corner, the direction and the sequence of
        // loops are all fixed by this test.
        EXPECT_EQ(std::vector<Vector2f>(path.begin(), path.end()), c.path);
    }
}
