// QuarnEngine.Rect, RectInt, Ray and RangeInt from script code.
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Rect.h"

#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <limits>

namespace RectTests
{
using QuarnEngine::RangeInt;
using QuarnEngine::Ray;
using QuarnEngine::Rect;
using QuarnEngine::RectInt;
using QuarnEngine::Vector2;
using QuarnEngine::Vector2Int;
using QuarnEngine::Vector3;
// Ordered comparisons with NaN are false, so the rows that use it expect "not inside" and "no
// overlap".
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Rect, ContainsIsHalfOpenWhenPointsLieOnTheEdges)
{
    struct Case
    {
        Rect rect;
        Vector2 point;
        bool inside;
    };
    // The lower edges belong to the rectangle and the upper ones do not. With x = 10 and width
    // -10, a point would need x >= 10 and x < 0 at once, so even the stored corner fails.
    const Case cases[] = {
        {{0, 0, 10, 10}, {0, 0}, true},    {{0, 0, 10, 10}, {9.999f, 5}, true},   {{0, 0, 10, 10}, {10, 5}, false},
        {{0, 0, 10, 10}, {5, 10}, false},  {{0, 0, 10, 10}, {-0.001f, 5}, false}, {{0, 0, 10, 10}, {kNaN, 5}, false},
        {{10, 0, -10, 10}, {5, 5}, false}, {{10, 0, -10, 10}, {10, 5}, false}, // a negative width holds nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " in " << c.rect.m_XMin << ","
                                        << c.rect.m_Width);
        EXPECT_EQ(c.rect.Contains(c.point), c.inside);
        EXPECT_EQ(c.rect.Contains(Vector3{c.point.x, c.point.y, 99}), c.inside); // z ignored
    }
}

TEST(Rect, OverlapsIsStrictAndOrdersInvertedRectsOnlyWhenAllowed)
{
    struct Case
    {
        Rect a;
        Rect b;
        bool overlaps;
        bool overlapsAllowingInverse;
    };
    // Strict comparison turns down the shared edge, as 10 > 10 is false. In the third row the
    // stored edges are 20 and 5; only after swapping them to 5 and 20 does the rectangle meet 0 to
    // 10.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false, false}, // a shared edge only
        {{0, 0, 10, 10}, {9.5f, 9.5f, 1, 1}, true, true},
        {{0, 0, 10, 10}, {20, 0, -15, 5}, false, true}, // becomes (5, 0, 15, 5)
        {{0, 0, 10, 10}, {kNaN, 0, 1, 1}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.b.m_XMin << "," << c.b.m_YMin << "," << c.b.m_Width << ","
                                        << c.b.m_Height);
        EXPECT_EQ(c.a.Overlaps(c.b), c.overlaps);
        // Passing false must agree with the form that takes no flag.
        EXPECT_EQ(c.a.Overlaps(c.b, false), c.overlaps);
        EXPECT_EQ(c.a.Overlaps(c.b, true), c.overlapsAllowingInverse);
    }
}

TEST(Rect, EdgeSettersKeepTheOppositeEdgeWhenMoved)
{
    Rect r{0, 0, 10, 10};
    // The right edge stays at 10, so the width shrinks to 10 - 4 = 6. Setting xMax below keeps the
    // left edge instead.
    r.set_xMin(4);
    EXPECT_TRUE(r.Equals(Rect{4, 0, 6, 10}));
    r = Rect{0, 0, 10, 10};
    r.set_xMax(4);
    EXPECT_TRUE(r.Equals(Rect{0, 0, 4, 10}));
    r = Rect{0, 0, 10, 10};
    r.set_yMin(-2);
    EXPECT_TRUE(r.Equals(Rect{0, -2, 10, 12}));
    // Continues from {0, -2, 10, 12} without a reset: the new height is 5 - (-2) = 7.
    r.set_yMax(5);
    EXPECT_TRUE(r.Equals(Rect{0, -2, 10, 7}));
    // Moves the rectangle and keeps its size: the corner becomes (0 - 10 / 2, 0 - 7 / 2) = (-5,
    // -3.5).
    r.set_center(Vector2{0, 0});
    EXPECT_TRUE(r.Equals(Rect{-5, -3.5f, 10, 7}));
    EXPECT_TRUE(r.get_center().Equals(Vector2{0, 0}));
    // A new size grows from the lower corner, not the centre: (-5 + 2, -3.5 + 3) = (-3, -0.5).
    r.set_size(Vector2{2, 3});
    EXPECT_TRUE(r.get_max().Equals(Vector2{-3, -0.5f}));
    // The extents are plain differences, 1 - 5 = -4 and 2 - 5 = -3.
    EXPECT_TRUE(Rect::MinMaxRect(5, 5, 1, 2).Equals(Rect{5, 5, -4, -3})); // no reordering
    Rect fromParts;
    fromParts.Ctor(Vector2{1, 2}, Vector2{3, 4});
    EXPECT_TRUE(fromParts.Equals(Rect{1, 2, 3, 4}));
    EXPECT_EQ(fromParts.get_yMax(), 6.0f);
}

TEST(Rect, EqualityIsPlainWhileEqualsMatchesNaNWhenFieldsAreNaN)
{
    const Rect withNaN{kNaN, 0, 1, 1};
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_TRUE(withNaN != withNaN);
    // Equals treats NaN as equal to itself, unlike ==, so a value holding NaN still equals its own
    // copy.
    EXPECT_TRUE(withNaN.Equals(withNaN));
    EXPECT_TRUE((Rect{1, 2, 3, 4}) == (Rect{1, 2, 3, 4}));
    EXPECT_FALSE((Rect{1, 2, 3, 4}) == (Rect{1, 2, 3, 4.0001f}));
    EXPECT_TRUE((Rect{1, 2, 3, 4}).Equals(ScriptRuntime::Box(Rect{1, 2, 3, 4})));
    // The boxed form checks the type first: a RectInt with the same four numbers is a different
    // value.
    EXPECT_FALSE((Rect{1, 2, 3, 4}).Equals(ScriptRuntime::Box(RectInt{1, 2, 3, 4})));
    // h(x) ^ h(width) << 2 ^ h(y) >> 2 ^ h(height) >> 1, with 1.0f = 0x3F800000.
    EXPECT_EQ((Rect{1, 0, 0, 0}).GetHashCode(), 0x3F800000);
    EXPECT_EQ((Rect{0, 0, 0, 1}).GetHashCode(), 0x3F800000 >> 1);
    // Negative zero has the bits 0x80000000, yet it equals zero, so it has to hash like zero.
    // Hashing the raw bits would give 0x80000000 here.
    EXPECT_EQ((Rect{-0.0f, 0, -0.0f, 0}).GetHashCode(), 0);
    // Lets the deferred releases of the boxes made above run before the test ends.
    ScriptRuntime::DrainDeferredReleases();
}

TEST(RectInt, AccessorsOrderTheCornersWhenExtentsAreNegative)
{
    // The stored corner is (5, 5) and the other one (2, 2). Unlike Rect, the accessors order them,
    // so the rectangle holds 2 to 4 on each axis even though its extents are negative.
    const RectInt r{5, 5, -3, -3};
    EXPECT_EQ(r.get_xMin(), 2);
    EXPECT_EQ(r.get_xMax(), 5);
    EXPECT_EQ(r.get_yMin(), 2);
    EXPECT_EQ(r.get_yMax(), 5);
    struct Case
    {
        Vector2Int point;
        bool inside;
    };
    const Case cases[] = {{{2, 2}, true}, {{4, 4}, true}, {{5, 5}, false}, {{1, 3}, false}, {{3, 5}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.m_X << "," << c.point.m_Y);
        EXPECT_EQ(r.Contains(c.point), c.inside);
    }
    RectInt made;
    made.Ctor(Vector2Int{1, 2}, Vector2Int{3, 4});
    EXPECT_TRUE(made.Equals(RectInt{1, 2, 3, 4}));
    EXPECT_FALSE(made.Equals(RectInt{1, 2, 3, 5}));
    EXPECT_TRUE(made.get_max().Equals(Vector2Int{4, 6}));
}

TEST(Ray, DirectionIsStoredNormalisedWhenSet)
{
    Ray ray;
    ray.Ctor(Vector3{1, 2, 3}, Vector3{0, 0, 5});
    EXPECT_TRUE(ray.get_direction().Equals(Vector3{0, 0, 1}));
    // 3 + 2 * 1 = 5 along z. With the direction kept at its given length of 5 it would be 13.
    EXPECT_TRUE(ray.GetPoint(2).Equals(Vector3{1, 2, 5}));
    ray.set_direction(Vector3{3, 4, 0});
    // The length of (3, 4, 0) is 5, hence 0.6 and 0.8; the setter normalises just as the
    // constructor does.
    EXPECT_TRUE(ray.get_direction() == (Vector3{0.6f, 0.8f, 0}));

    Ray degenerate;
    degenerate.Ctor(Vector3{1, 2, 3}, Vector3{0, 0, 0}); // too short to normalise: zero, so every point is the origin
    EXPECT_TRUE(degenerate.get_direction().Equals(Vector3{0, 0, 0}));
    for (float distance : {0.0f, 10.0f, -3.0f})
        EXPECT_TRUE(degenerate.GetPoint(distance).Equals(Vector3{1, 2, 3}));

    RangeInt range;
    // The end is start plus length, and 2147483647 + 1 wraps to the lowest int32_t.
    range.Ctor(INT32_MAX, 1);
    EXPECT_EQ(range.get_end(), INT32_MIN); // wraps
    EXPECT_EQ((RangeInt{3, 4}).get_end(), 7);
}
} // namespace RectTests
