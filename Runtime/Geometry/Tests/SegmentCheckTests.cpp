#include "Runtime/Geometry/SegmentCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace SegmentCheckTests
{
TEST(SegmentCheck, TakesOnlySegmentsWhoseSquaredLengthInFloatIsAboveZeroWhenARayIsCast)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        Vector2f from;
        Vector2f to;
        bool castable;
    };
    const Case cases[] = {
        {"unit length", {0, 0}, {1, 0}, true},
        {"equal points", {3, -2}, {3, -2}, false},
        // 1e-30 squared is 1e-60, far below the smallest float: 0 in float.
        {"1e-30 long", {0, 0}, {1e-30f, 0}, false},
        {"1e-30 long on both axes", {0, 0}, {1e-30f, 1e-30f}, false},
        // 1e-23 squared is about 1e-46, below the smallest subnormal (1.4e-45).
        {"1e-23 long", {0, 0}, {1e-23f, 0}, false},
        // 1e-19 squared is 1e-38, a subnormal float: above 0.
        {"1e-19 long", {0, 0}, {1e-19f, 0}, true},
        {"far from the origin", {1e6f, 1e6f}, {1e6f + 1.0f, 1e6f}, true},
        {"squared length overflowing to infinity", {-1e20f, 0}, {1e20f, 0}, true},
        {"NaN end", {0, 0}, {nan, 0}, false},
        {"NaN start", {0, nan}, {1, 0}, false},
        {"infinite end", {0, 0}, {infinity, 0}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Geometry::IsSegmentCastable(c.from, c.to), c.castable);
    }
}
} // namespace SegmentCheckTests
