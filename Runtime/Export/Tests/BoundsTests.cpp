// QuarnEngine.Bounds and Plane from script code.
#include "ScriptAPI/Core/Bounds.h"

#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

namespace BoundsTests
{
using QuarnEngine::Bounds;
using QuarnEngine::Plane;
using QuarnEngine::Ray;
using QuarnEngine::Vector3;

// Takes the full size, while the bounds keep half of it as extents: size (2, 4, 6) gives extents
// (1, 2, 3).
Bounds Box(Vector3 center, Vector3 size)
{
    Bounds bounds;
    bounds.Ctor(center, size);
    return bounds;
}

TEST(Bounds, CornersFollowFromCentreAndExtentsWhenBuilt)
{
    const Bounds box = Box(Vector3{0, 0, 0}, Vector3{2, 4, 6});
    EXPECT_TRUE(box.get_min().Equals(Vector3{-1, -2, -3}));
    EXPECT_TRUE(box.get_max().Equals(Vector3{1, 2, 3}));
    EXPECT_TRUE(box.get_size().Equals(Vector3{2, 4, 6}));

    Bounds grown = box;
    grown.Encapsulate(Vector3{0.5f, 0.5f, 0.5f}); // inside: unchanged
    EXPECT_TRUE(grown == box);
    // Only the sides the point lies beyond move: x max goes from 1 to 3 and y min from -2 to -4,
    // while z = 0 is already inside.
    grown.Encapsulate(Vector3{3, -4, 0});
    EXPECT_TRUE(grown.get_min() == (Vector3{-1, -4, -3}));
    EXPECT_TRUE(grown.get_max() == (Vector3{3, 2, 3}));
    Bounds merged = box;
    // The added box spans 9 to 11 in x and -1 to 1 in y and z, so only x max changes.
    merged.Encapsulate(Box(Vector3{10, 0, 0}, Vector3{2, 2, 2}));
    EXPECT_TRUE(merged.get_min() == (Vector3{-1, -2, -3}));
    EXPECT_TRUE(merged.get_max() == (Vector3{11, 2, 3}));
    Bounds set = box;
    // Centre is the midpoint, (0 + 4) / 2 = 2 in x, and extents are half the difference.
    set.SetMinMax(Vector3{0, 0, 0}, Vector3{4, 2, 2});
    EXPECT_TRUE(set.get_center().Equals(Vector3{2, 1, 1}));
    EXPECT_TRUE(set.get_extents().Equals(Vector3{2, 1, 1}));
    set.set_size(Vector3{2, 2, 2});
    EXPECT_TRUE(set.get_extents().Equals(Vector3{1, 1, 1}));
}

TEST(Bounds, IntersectsWhenTouchingButNotWhenAGapSeparatesThem)
{
    // Half sizes of 1 and 1 add up to 2, so centres 2 apart touch and centres 2.001 apart leave a
    // gap.
    const Bounds unit = Box(Vector3{0, 0, 0}, Vector3{2, 2, 2});
    struct Case
    {
        Vector3 otherCenter;
        bool intersects;
    };
    const Case cases[] = {
        {{2, 0, 0}, true},       {{0, -2, 0}, true},      {{0, 0, 2}, true}, // faces touch
        {{2.001f, 0, 0}, false}, {{0, 2.001f, 0}, false}, {{0, 0, -2.001f}, false}, {{0.5f, 0.5f, 0.5f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.otherCenter.x << "," << c.otherCenter.y << "," << c.otherCenter.z);
        EXPECT_EQ(unit.Intersects(Box(c.otherCenter, Vector3{2, 2, 2})), c.intersects);
        // Asked both ways round, since the answer must not depend on which box is asked.
        EXPECT_EQ(Box(c.otherCenter, Vector3{2, 2, 2}).Intersects(unit), c.intersects);
    }
}

TEST(Bounds, EqualityIsTolerantWhileEqualsIsExactWhenCentresDifferSlightly)
{
    const Bounds a = Box(Vector3{0, 0, 0}, Vector3{1, 1, 1});
    const Bounds b = Box(Vector3{0.000001f, 0, 0}, Vector3{1, 1, 1});
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_TRUE(a.Equals(a));
    EXPECT_TRUE(a.Equals(ScriptRuntime::Box(a)));
    // A boxed value of another type compares as unequal and does not raise.
    EXPECT_FALSE(a.Equals(ScriptRuntime::Box(Vector3{0, 0, 0})));
    // The hash is the centre's combined with the extents' shifted left by two. The shift is done
    // unsigned because the hash may be negative.
    EXPECT_EQ(a.GetHashCode(),
              (Vector3{0, 0, 0}).GetHashCode() ^
                  static_cast<int32_t>(static_cast<uint32_t>((Vector3{0.5f, 0.5f, 0.5f}).GetHashCode()) << 2));
    ScriptRuntime::DrainDeferredReleases();
}

TEST(Plane, RaycastGivesTheDistanceAlongTheRayAndRefusesParallelOrBackwardRays)
{
    Plane floor;
    // The distance is minus the dot product of the unit normal and the point: -(0*0 + 1*2 + 0*0) =
    // -2.
    floor.Ctor(Vector3{0, 5, 0}, Vector3{0, 2, 0}); // y = 2, normal normalised
    EXPECT_TRUE(floor.get_normal().Equals(Vector3{0, 1, 0}));
    EXPECT_EQ(floor.get_distance(), -2.0f);

    struct Case
    {
        Vector3 origin;
        Vector3 direction;
        bool hit;
        float enter;
    };
    // From y = 10 down to the plane at y = 2 is 8 units.
    const Case cases[] = {
        {{0, 10, 0}, {0, -1, 0}, true, 8},
        {{3, 10, 1}, {0, -2, 0}, true, 8},  // the ray stores its direction normalised
        {{0, 10, 0}, {1, 0, 0}, false, 0},  // parallel
        {{0, 10, 0}, {0, 1, 0}, false, -8}, // pointing away: the negative distance stays
        {{0, 2, 0}, {0, -1, 0}, false, 0},  // on the plane: 0 is not in front
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.origin.y << " dir " << c.direction.x << "," << c.direction.y);
        Ray ray;
        ray.Ctor(c.origin, c.direction);
        // A starting value no case expects, so a Raycast that returns false without writing the
        // distance is noticed.
        float enter = 123.0f;
        EXPECT_EQ(floor.Raycast(ray, ScriptRuntime::Out(enter)), c.hit);
        EXPECT_FLOAT_EQ(enter, c.enter);
    }
}
} // namespace BoundsTests
