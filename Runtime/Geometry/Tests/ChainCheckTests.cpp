/*
 * Exercises two yes/no style checks that judge collision input before anything is built from it:
 * one on a chain of points, open or closed into a loop, and one on a circle's radius. Both tests
 * are tables run through a single call, so a new rule needs only a new row. Rows sit in pairs on
 * either side of a limit, which pins down both the limit and the answer exactly on it.
 */
#include "Runtime/Geometry/ChainCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ChainCheckTests
{
using Geometry::ChainProblem;
using Geometry::CheckChain;

TEST(ChainCheck, RefusesTooFewOrTooClosePointsWhenBuilt)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> points;
        bool loop;
        ChainProblem expected;
    };
    // A gap of exactly 0.005 is refused and 0.0051 passes, so the limit itself counts as too
    // close. In the closing row the listed neighbours are about 1 apart; only the implied edge
    // from (0.001, 0) back to (0, 0) is short, so it fails only if the loop's last edge is
    // measured too.
    const Case cases[] = {
        {"open pair", {{0, 0}, {1, 0}}, false, ChainProblem::kNone},
        {"open single", {{0, 0}}, false, ChainProblem::kPointCount},
        {"loop of two", {{0, 0}, {1, 0}}, true, ChainProblem::kPointCount},
        {"loop of three", {{0, 0}, {1, 0}, {0, 1}}, true, ChainProblem::kNone},
        {"neighbours at the slop", {{0, 0}, {0.005f, 0}, {1, 0}}, false, ChainProblem::kPointsTooClose},
        {"neighbours above the slop", {{0, 0}, {0.0051f, 0}, {1, 0}}, false, ChainProblem::kNone},
        {"loop closing onto its start", {{0, 0}, {1, 0}, {0, 1}, {0.001f, 0}}, true, ChainProblem::kPointsTooClose},
        {"infinite", {{0, 0}, {std::numeric_limits<float>::infinity(), 0}}, false, ChainProblem::kNotFinite},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckChain(c.points.data(), c.points.size(), c.loop), c.expected);
    }
}

TEST(ChainCheck, TakesOnlyPositiveFiniteRadiiWhenACircleIsBuilt)
{
    struct Case
    {
        float radius;
        bool buildable;
    };
    // There is no lower slop for radii: 1e-6 passes and only 0 fails. NaN compares false with
    // everything, so a check that merely refused radius <= 0 would let it through.
    const Case cases[] = {{0.5f, true}, {1e-6f, true}, {0.0f, false}, {-1.0f, false}, {std::nanf(""), false},
                          {std::numeric_limits<float>::infinity(), false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.radius);
        EXPECT_EQ(Geometry::IsRadiusBuildable(c.radius), c.buildable);
    }
}
} // namespace ChainCheckTests
