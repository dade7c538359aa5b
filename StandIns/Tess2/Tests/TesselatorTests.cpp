/*
 * Feeds outlines through the tessellator's public functions and judges the pieces by geometry:
 * signed area, strict convexity, corner count, and whether two neighbours could still be joined.
 * The expectations are properties rather than vertex lists, because GLU chooses the triangles that
 * merging starts from. Tessellate gives each case a fresh tessellator and returns plain copies of
 * the points, so no state passes from one case to the next.
 */
#include "StandIns/Tess2/Tesselator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace TesselatorTests
{
struct Point
{
    float x, y;
};
using Contour = std::vector<Point>;

// Holds copies of the points, so it stays usable after the tessellator and its arrays are deleted.
struct Result
{
    int ran = 0;
    std::vector<std::vector<Point>> polygons;
};

Result Tessellate(const std::vector<Contour>& contours, int winding = TESS_WINDING_ODD, int polySize = 8)
{
    TESStesselator* tess = tessNewTess(nullptr);
    EXPECT_NE(tess, nullptr);
    for (const Contour& contour : contours)
        tessAddContour(tess, 2, contour.data(), sizeof(Point), static_cast<int>(contour.size()));
    Result result;
    // The contours must all be added before this call, which consumes them. The null normal makes
    // no difference: the tessellator takes +z.
    result.ran = tessTesselate(tess, winding, TESS_POLYGONS, polySize, 2, nullptr);
    const TESSreal* vertices = tessGetVertices(tess);
    const TESSindex* elements = tessGetElements(tess);
    // After a refused request the element count is 0, so the null vertex and element pointers are
    // never read.
    for (int p = 0; p < tessGetElementCount(tess); ++p)
    {
        std::vector<Point> polygon;
        // Polygon p owns polySize slots starting at p * polySize. A square at size 8 fills four
        // and leaves four TESS_UNDEF; a full polygon has no padding, so the bound on i has to be
        // tested before the slot is read.
        for (int i = 0; i < polySize && elements[p * polySize + i] != TESS_UNDEF; ++i)
        {
            const int v = elements[p * polySize + i];
            polygon.push_back({vertices[2 * v], vertices[2 * v + 1]});
        }
        result.polygons.push_back(polygon);
    }
    // The vertex and element pointers refer to the tessellator's own storage, so this has to
    // follow the copying.
    tessDeleteTess(tess);
    return result;
}

// Shoelace sum, positive for counter-clockwise corners and negative for clockwise ones. For the
// unit square from the origin the four edges add 0, 0.5, 0.5 and 0, giving 1.
double Area(const std::vector<Point>& polygon)
{
    double area = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        area += 0.5 * (double(a.x) * b.y - double(a.y) * b.x);
    }
    return area;
}

// Asks for a left turn at each corner. A straight corner gives 0 and fails, just as a clockwise
// polygon does.
bool StrictlyConvex(const std::vector<Point>& polygon)
{
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % n];
        const Point& c = polygon[(i + 2) % n];
        if ((double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x) <= 0.0)
            return false;
    }
    return true;
}

// Corners run counter-clockwise from (cx + radius, 0). The first is not repeated at the end, as
// the tessellator closes contours itself.
Contour Regular(int sides, float radius, float cx = 0.0f)
{
    Contour contour;
    for (int i = 0; i < sides; ++i)
    {
        const float angle = 6.2831855f * static_cast<float>(i) / static_cast<float>(sides);
        contour.push_back({cx + radius * std::cos(angle), radius * std::sin(angle)});
    }
    return contour;
}

TEST(Tesselator, CutsOutlinesIntoConvexCounterClockwisePiecesWithinThePolygonSize)
{
    struct Case
    {
        const char* name;
        std::vector<Contour> contours;
        int polySize;
        // A range, since the number of pieces left after merging depends on how GLU cut the
        // outline.
        size_t minPieces, maxPieces;
        double area;
    };
    const Contour square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Contour clockwise = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const Contour outer = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    const Contour hole = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // The ring's area is 16 - 4 = 12. A 32-gon cuts into 30 triangles, and an 8-corner piece
    // covers at most 6 of them, hence 5 to 30 pieces. The bow-tie crosses itself at the origin, a
    // point missing from the input, and leaves two triangles of area 1 each.
    const Case cases[] = {
        {"square", {square}, 8, 1, 1, 1.0},
        {"clockwise square", {clockwise}, 8, 1, 1, 1.0},
        {"square into triangles", {square}, 3, 2, 2, 1.0},
        {"ring", {outer, hole}, 8, 2, 8, 12.0},
        {"32-gon", {Regular(32, 1.0f)}, 8, 5, 30, Area(Regular(32, 1.0f))},
        {"bow-tie", {{{-1, -1}, {1, 1}, {1, -1}, {-1, 1}}}, 8, 2, 2, 2.0},
        {"two apart", {square, Regular(6, 0.5f, 5.0f)}, 8, 2, 2, 1.0 + Area(Regular(6, 0.5f))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Result result = Tessellate(c.contours, TESS_WINDING_ODD, c.polySize);
        EXPECT_EQ(result.ran, 1);
        EXPECT_GE(result.polygons.size(), c.minPieces);
        EXPECT_LE(result.polygons.size(), c.maxPieces);
        double total = 0.0;
        for (const std::vector<Point>& polygon : result.polygons)
        {
            EXPECT_GE(polygon.size(), 3u);
            EXPECT_LE(polygon.size(), static_cast<size_t>(c.polySize));
            EXPECT_TRUE(StrictlyConvex(polygon));
            // The area is signed, so a clockwise piece would lower the total instead of going
            // unnoticed.
            total += Area(polygon);
        }
        EXPECT_NEAR(total, c.area, 1e-4);
    }
}

// A wavy closed outline of `points` corners round the origin: many triangles, and pieces of many sizes.
Contour Wavy(int points, int waves)
{
    Contour contour;
    for (int i = 0; i < points; ++i)
    {
        const float angle = 6.2831855f * static_cast<float>(i) / static_cast<float>(points);
        // The radius never drops below 1 - 0.6 - 0.25 = 0.15, so the outline goes once round the
        // origin without crossing itself.
        const float radius = 1.0f + 0.6f * std::sin(angle * static_cast<float>(waves)) + 0.25f * std::cos(angle * 5.0f);
        contour.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return contour;
}

// Exact comparison is enough here: pieces that meet at a vertex copy it from the same entry of the
// vertex array.
bool SamePoint(const Point& a, const Point& b)
{
    return a.x == b.x && a.y == b.y;
}

// Positive for a left turn at b: (0,0), (1,0), (1,1) gives 1. It computes in double from the same
// floats as the merger's own test, so borderline corners get the same answer in both.
double Turn(const Point& a, const Point& b, const Point& c)
{
    return (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
}

// The merge stops only when no two pieces sharing an edge make a convex piece within the polygon size:
// a merge left untried shows as such a pair.
TEST(Tesselator, LeavesNoTwoNeighbouringPiecesThatWouldMergeIntoAConvexPiece)
{
    struct Case
    {
        const char* name;
        Contour outline;
    };
    const Case cases[] = {
        {"64-point star", [] {
             Contour star;
             for (int i = 0; i < 64; ++i)
             {
                 const float angle = 6.2831855f * static_cast<float>(i) / 64.0f;
                 // Alternating radii make every second corner reflex, which blocks many merges.
                 const float radius = i % 2 == 0 ? 1.0f : 0.6f;
                 star.push_back({radius * std::cos(angle), radius * std::sin(angle)});
             }
             return star;
         }()},
        {"48-point wave", Wavy(48, 3)},
        {"90-point wave", Wavy(90, 7)},
        {"32-gon", Regular(32, 1.0f)},
    };
    for (const Case& c : cases)
    {
        // At size 3 no pair can join, since two triangles already make 4 corners; that round only
        // checks that the tessellation ran and gave pieces.
        for (int polySize : {3, 4, 6, 8})
        {
            SCOPED_TRACE(std::string(c.name) + ", polygon size " + std::to_string(polySize));
            const Result result = Tessellate({c.outline}, TESS_WINDING_ODD, polySize);
            ASSERT_EQ(result.ran, 1);
            ASSERT_FALSE(result.polygons.empty());
            const std::vector<std::vector<Point>>& pieces = result.polygons;
            for (size_t p = 0; p < pieces.size(); ++p)
            {
                for (size_t q = 0; q < pieces.size(); ++q)
                {
                    const std::vector<Point>& own = pieces[p];
                    const std::vector<Point>& other = pieces[q];
                    const size_t n = own.size(), m = other.size();
                    // Joining across an edge drops its two doubled corners: two quadrilaterals
                    // make 4 + 4 - 2 = 6, allowed at size 6 but not at 4.
                    if (p == q || n + m - 2 > static_cast<size_t>(polySize))
                        continue;
                    for (size_t k = 0; k < n; ++k)
                    {
                        const Point& a = own[k];
                        const Point& b = own[(k + 1) % n];
                        for (size_t at = 0; at < m; ++at)
                        {
                            // Both pieces are counter-clockwise, so an edge running a to b in one
                            // runs b to a in the other.
                            if (!SamePoint(other[at], b) || !SamePoint(other[(at + 1) % m], a))
                                continue;
                            // Only the corners at a and b get new neighbours in a join, so these
                            // two turns decide convexity. Adding n - 1 rather than subtracting 1
                            // keeps the unsigned index from wrapping below zero at k = 0.
                            const bool convexAtA = Turn(own[(k + n - 1) % n], a, other[(at + 2) % m]) > 0.0;
                            const bool convexAtB = Turn(other[(at + m - 1) % m], b, own[(k + 2) % n]) > 0.0;
                            EXPECT_FALSE(convexAtA && convexAtB) << "pieces " << p << " and " << q << " would merge";
                        }
                    }
                }
            }
        }
    }
}

TEST(Tesselator, RefusesRequestsItDoesNotServeAndPointsThatAreNotFinite)
{
    const Contour square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Tessellate({{{0, 0}, {nan, 0}, {1, 1}}}).ran, 0);
    // 99 is no winding rule, and the next request's size of 2 is below a triangle.
    EXPECT_EQ(Tessellate({square}, 99).ran, 0);
    EXPECT_EQ(Tessellate({square}, TESS_WINDING_ODD, 2).ran, 0);
    // No contours at all is still a served request: it runs and gives no polygon.
    const Result nothing = Tessellate({});
    EXPECT_EQ(nothing.ran, 1);
    EXPECT_TRUE(nothing.polygons.empty());
    const Result line = Tessellate({{{0, 0}, {1, 0}, {2, 0}}});
    EXPECT_TRUE(line.polygons.empty()) << "collinear points enclose nothing";
    // The same square twice cancels under odd winding and stays under non-zero.
    EXPECT_TRUE(Tessellate({square, square}).polygons.empty());
    // A single piece also shows that the square's two triangles name their common edge by the same
    // vertex numbers, without which they could not merge.
    EXPECT_EQ(Tessellate({square, square}, TESS_WINDING_NONZERO).polygons.size(), 1u);
}
} // namespace TesselatorTests
