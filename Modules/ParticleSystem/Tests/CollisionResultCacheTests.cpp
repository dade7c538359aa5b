/*
 * Checks the store that lets one ray's collision result answer for later rays near it. An entry is
 * found by the grid cell of the ray's origin together with the main axis and sign of its
 * direction, so different rays can share one. Store writes a normal, a point and two IDs under
 * that key, and Lookup copies them out on a hit. The cell size is an argument of both calls, so a
 * test has to pass the same size to each to find its entry.
 */
#include "Modules/ParticleSystem/CollisionResultCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(CollisionResultCache, RaysShareAnEntryOnlyWhenCellAndPrincipalDirectionMatch)
{
    const float c = 2.0f;
    const Vector3f down(0.1f, -1.0f, 0.2f);
    struct Case
    {
        const char* what;
        Vector3f origin;
        Vector3f direction;
        bool hits;
    };
    // With c = 2 the stored entry covers x and z from 0 to 2 and y from 0 to 8, for rays that run
    // mainly down. A y of exactly 4c = 8 already belongs to the next cell. The last case needs
    // rounding down: -0.1 / 2 cut towards zero would fall into cell 0 and hit wrongly.
    const Case cases[] = {
        {"same ray", Vector3f(0.5f, 0.5f, 0.5f), down, true},
        {"other point of the cell", Vector3f(1.9f, 7.9f, 0.1f), down, true}, // y cells are 4c tall
        {"same axis, other sign", Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.0f, 1.0f, 0.0f), false},
        {"other axis", Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.0f, 0.0f, -1.0f), false},
        {"next cell along x", Vector3f(1.1f * c, 0.5f, 0.5f), down, false},
        {"next cell along y", Vector3f(0.5f, 4.0f * c, 0.5f), down, false},
        {"cell below zero", Vector3f(-0.1f, 0.5f, 0.5f), down, false},
    };
    CollisionResultCache cache = CollisionResultCache::Create();
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    ASSERT_TRUE(cache.Store(Vector3f(0.0f, 0.0f, 0.0f), down, Vector3f(0, 1, 0), Vector3f(1, 2, 3), 11, -12, c));
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        // The outputs start with values that no entry holds, so a write on a miss would show.
        Vector3f normal(9, 9, 9), point(9, 9, 9);
        int32_t first = 99, second = 99;
        const bool hit = cache.Lookup(k.origin, k.direction, c, normal, point, first, second);
        EXPECT_EQ(hit, k.hits);
        if (hit)
        {
            EXPECT_EQ(normal, Vector3f(0, 1, 0));
            EXPECT_EQ(point, Vector3f(1, 2, 3));
            EXPECT_EQ(first, 11);
            EXPECT_EQ(second, -12);
        }
        else
        {
            EXPECT_EQ(normal, Vector3f(9, 9, 9)); // outputs untouched on a miss
            EXPECT_EQ(first, 99);
        }
    }
}

TEST(CollisionResultCache, ClassesTheDirectionByTheFirstDominantAxisWhenMagnitudesTie)
{
    struct Case
    {
        Vector3f direction;
        int expected;
    };
    // The classes run +x, -x, +y, -y, +z, -z from 0 to 5. On a tie the earlier axis wins: (0, 2,
    // 2) is y, class 2, and (-1, 1, 1) is x with a negative sign, class 1.
    const Case cases[] = {
        {Vector3f(1, 1, 0), 0}, {Vector3f(-1, 1, 1), 1}, {Vector3f(0, 2, 2), 2}, {Vector3f(0, -2, 2), 3},
        {Vector3f(0, 0, 1), 4}, {Vector3f(0, 0, -1), 5}, {Vector3f(0, 0, 0), 1}, // zero: x ties and is not > 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.direction.x << "," << c.direction.y << "," << c.direction.z);
        EXPECT_EQ(CollisionResultCache::DirectionClass(c.direction), c.expected);
    }
}

TEST(CollisionResultCache, KeepsOneEntryWithTheLaterValuesWhenStoredTwiceUnderOneKey)
{
    CollisionResultCache cache = CollisionResultCache::Create();
    const Vector3f origin(3, 3, 3), direction(1, 0, 0);
    cache.Store(origin, direction, Vector3f(1, 0, 0), Vector3f(1, 1, 1), 1, 2, 1.0f);
    // With cell size 1 both origins lie in cell 3 along x and z, and in cell 0 along y, whose
    // cells are 4 tall. The second store therefore replaces the first instead of adding to it.
    cache.Store(Vector3f(3.5f, 3.5f, 3.5f), direction, Vector3f(0, 0, 1), Vector3f(2, 2, 2), 3, 4, 1.0f);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    Vector3f normal, point;
    int32_t first = 0, second = 0;
    ASSERT_TRUE(cache.Lookup(origin, direction, 1.0f, normal, point, first, second));
    EXPECT_EQ(normal, Vector3f(0, 0, 1));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 4);
}

TEST(CollisionResultCache, KeepsManyEntriesApartWhenTheTableGrows)
{
    CollisionResultCache cache = CollisionResultCache::Create();
    for (int i = 0; i < 1000; ++i)
        cache.Store(Vector3f(float(i), 0, 0), Vector3f(0, -1, 0), Vector3f(), Vector3f(float(i), 0, 0), i, -i, 1.0f);
    EXPECT_EQ(cache.GetEntryCount(), 1000u);
    // Each lookup starts half a unit inside its cell, away from the stored origin, so it is found
    // through the cell. An entry lost or mixed up while the table grew would give a miss or
    // another index.
    for (int i = 0; i < 1000; i += 37)
    {
        Vector3f normal, point;
        int32_t first = -1, second = 0;
        ASSERT_TRUE(cache.Lookup(Vector3f(i + 0.5f, 0.5f, 0), Vector3f(0, -1, 0), 1.0f, normal, point, first, second));
        EXPECT_EQ(first, i);
    }
}

TEST(CollisionResultCache, StaysDefinedWhenTheCellSizeOrPositionIsOutOfRange)
{
    // Quotients past int32 (a zero cell size, huge positions) or NaN must not reach an undefined
    // float-to-int conversion; such rays still store and find their entries.
    CollisionResultCache cache = CollisionResultCache::Create();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3f origins[] = {Vector3f(1, 1, 1), Vector3f(1e30f, -1e30f, 0), Vector3f(nan, 0, 0)};
    // A size of zero makes 1 / 0 infinite and 0 / 0 NaN, and 1e-30 pushes even a coordinate of 1
    // far past int32. Rays brought back into range may share a cell, so each store uses the same
    // IDs and the check holds either way.
    for (float cellSize : {0.0f, 1e-30f, 1.0f})
    {
        for (const Vector3f& origin : origins)
        {
            cache.Store(origin, Vector3f(1, 0, 0), Vector3f(), Vector3f(), 5, 6, cellSize);
            Vector3f normal, point;
            int32_t first = 0, second = 0;
            EXPECT_TRUE(cache.Lookup(origin, Vector3f(1, 0, 0), cellSize, normal, point, first, second));
            EXPECT_EQ(first, 5);
        }
    }
}
