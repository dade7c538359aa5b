#include "Runtime/Math/Random/RandLanes.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace RandLanesTests
{
TEST(RandLanes, LaneMatchesScalarGeneratorWithOffsetSeed)
{
    RandLanes lanes;
    lanes.SetSeed(100);
    Rand scalars[4] = {Rand(100), Rand(467), Rand(834), Rand(1201)};
    for (int step = 0; step < 10; ++step)
    {
        uint32_t values[4];
        lanes.Get(values);
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(values[lane], scalars[lane].Get()) << "lane " << lane << " step " << step;
    }
    // Laid out by word: lane 2's x is the third word.
    RandLanes fresh;
    fresh.SetSeed(0);
    EXPECT_EQ(fresh.x[2], 734u);
    EXPECT_EQ(fresh.GetLane(2).Get(), 0x64991FD8u);
}

TEST(RandLanes, SeedWrapsWhenNearIntMax)
{
    RandLanes lanes;
    lanes.SetSeed(INT32_MAX);
    EXPECT_EQ(lanes.x[1], static_cast<uint32_t>(INT32_MAX) + 367u);
}
} // namespace RandLanesTests
