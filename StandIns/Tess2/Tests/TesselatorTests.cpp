#include "StandIns/Tess2/Tesselator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace TesselatorTests
{
struct Point
{
    float x, y;
};
using Contour = std::vector<Point>;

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
    result.ran = tessTesselate(tess, winding, TESS_POLYGONS, polySize, 2, nullptr);
    const TESSreal* vertices = tessGetVertices(tess);
    const TESSindex* elements = tessGetElements(tess);
    for (int p = 0; p < tessGetElementCount(tess); ++p)
    {
        std::vector<Point> polygon;
        for (int i = 0; i < polySize && elements[p * polySize + i] != TESS_UNDEF; ++i)
        {
            const int v = elements[p * polySize + i];
            polygon.push_back({vertices[2 * v], vertices[2 * v + 1]});
        }
        result.polygons.push_back(polygon);
    }
    tessDeleteTess(tess);
    return result;
}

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
        size_t minPieces, maxPieces;
        double area;
    };
    const Contour square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Contour clockwise = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const Contour outer = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    const Contour hole = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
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
            total += Area(polygon);
        }
        EXPECT_NEAR(total, c.area, 1e-4);
    }
}

TEST(Tesselator, RefusesRequestsItDoesNotServeAndPointsThatAreNotFinite)
{
    const Contour square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Tessellate({{{0, 0}, {nan, 0}, {1, 1}}}).ran, 0);
    EXPECT_EQ(Tessellate({square}, 99).ran, 0);
    EXPECT_EQ(Tessellate({square}, TESS_WINDING_ODD, 2).ran, 0);
    const Result nothing = Tessellate({});
    EXPECT_EQ(nothing.ran, 1);
    EXPECT_TRUE(nothing.polygons.empty());
    const Result line = Tessellate({{{0, 0}, {1, 0}, {2, 0}}});
    EXPECT_TRUE(line.polygons.empty()) << "collinear points enclose nothing";
    // The same square twice cancels under odd winding and stays under non-zero.
    EXPECT_TRUE(Tessellate({square, square}).polygons.empty());
    EXPECT_EQ(Tessellate({square, square}, TESS_WINDING_NONZERO).polygons.size(), 1u);
}
} // namespace TesselatorTests
