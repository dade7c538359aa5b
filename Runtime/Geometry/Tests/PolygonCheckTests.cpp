/*
 * Feeds point sets to a check that names the first reason a convex polygon cannot be built from
 * them, or reports none. The table moves from the number of points through finite values to the
 * welded hull and its area, with rows just below and just above the limits. A second test makes
 * sure that each refusal has text to show and that success has none.
 */
#include "Runtime/Geometry/PolygonCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace PolygonCheckTests
{
using Geometry::CheckPolygon;
using Geometry::PolygonProblem;

TEST(PolygonCheck, RefusesWhatTheLibraryWouldAssertOnWhenPointsAreDegenerate)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> points;
        PolygonProblem expected;
    };
    const float nan = std::nanf("");
    // Three to eight points are accepted, in either winding. The nine points all coincide, yet the
    // answer is the count, so that is judged before the hull. In the welded row the last two
    // points are about 0.0034 apart, but each is within 0.0025 of the first and merges with it.
    // The slivers have area 0.5 * 1 * height: 5e-8 for 1e-7 and 5e-7 for 1e-6, on either side of
    // float epsilon, about 1.19e-7.
    const Case cases[] = {
        {"unit box", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, PolygonProblem::kNone},
        {"clockwise triangle", {{0, 0}, {0, 1}, {1, 0}}, PolygonProblem::kNone},
        {"two points", {{0, 0}, {1, 0}}, PolygonProblem::kPointCount},
        {"empty", {}, PolygonProblem::kPointCount},
        {"nine points", std::vector<Vector2f>(9, Vector2f(0, 0)), PolygonProblem::kPointCount},
        {"not finite", {{0, 0}, {1, 0}, {nan, 1}}, PolygonProblem::kNotFinite},
        // Welding: points nearer than 0.0025 count once; at 0.0025 they stay apart.
        {"welded below", {{0, 0}, {0.0024f, 0}, {0, 0.0024f}}, PolygonProblem::kHullTooSmall},
        {"same point thrice", {{1, 1}, {1, 1}, {1, 1}}, PolygonProblem::kHullTooSmall},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, PolygonProblem::kHullTooSmall},
        // Area 5e-8, below float epsilon, though no two points weld.
        {"sliver without area", {{0, 0}, {1, 0}, {0.5f, 1e-7f}}, PolygonProblem::kNoArea},
        {"sliver just with area", {{0, 0}, {1, 0}, {0.5f, 1e-6f}}, PolygonProblem::kNone},
        {"small but with area", {{0, 0}, {0.01f, 0}, {0.01f, 0.01f}, {0, 0.01f}}, PolygonProblem::kNone},
        {"eight points of an octagon", {{1, 0}, {0.7f, 0.7f}, {0, 1}, {-0.7f, 0.7f}, {-1, 0}, {-0.7f, -0.7f}, {0, -1},
                                        {0.7f, -0.7f}},
         PolygonProblem::kNone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckPolygon(c.points.data(), c.points.size()), c.expected);
    }
}

TEST(PolygonCheck, DescribesEveryProblemWhenRefused)
{
    // The list is written by hand, so a new enumerator must be added here to be covered.
    // kEdgeTooShort appears only here; no row of the table above expects it.
    for (PolygonProblem problem : {PolygonProblem::kPointCount, PolygonProblem::kNotFinite, PolygonProblem::kHullTooSmall,
                                   PolygonProblem::kEdgeTooShort, PolygonProblem::kNoArea})
        EXPECT_GT(std::string(Geometry::DescribePolygonProblem(problem)).size(), 0u);
    // Success gives an empty string, not null, so callers can print the result without a check.
    EXPECT_STREQ(Geometry::DescribePolygonProblem(PolygonProblem::kNone), "");
}
} // namespace PolygonCheckTests
