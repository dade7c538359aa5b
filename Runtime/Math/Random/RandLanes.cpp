/*
 * Steps four xorshift128 states together. Seeding goes through Rand and SetLane, and a float draw
 * goes through the integer draw, so either kind advances every lane by one step.
 */
#include "Runtime/Math/Random/RandLanes.h"

#include <bit>

void RandLanes::SetSeed(int32_t seed)
{
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
        // In unsigned arithmetic: seed + 367 k may wrap past INT32_MAX.
        const uint32_t laneSeed = static_cast<uint32_t>(seed) + static_cast<uint32_t>(kLaneSeedStep * lane);
        // Seed 10 gives the lanes the seeds 10, 377, 744 and 1111.
        SetLane(lane, Rand(static_cast<int32_t>(laneSeed)));
    }
}

void RandLanes::Get(uint32_t out[kLaneCount])
{
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
        // Taken before x is overwritten; likewise z receives the old w before w changes.
        const uint32_t t = x[lane] ^ (x[lane] << 11);
        x[lane] = y[lane];
        y[lane] = z[lane];
        z[lane] = w[lane];
        w[lane] = w[lane] ^ (w[lane] >> 19) ^ t ^ (t >> 8);
        out[lane] = w[lane];
    }
}

void RandLanes::GetFloat(float out[kLaneCount])
{
    static constexpr float kScale = std::bit_cast<float>(0x34000001u);
    uint32_t bits[kLaneCount];
    Get(bits);
    for (int lane = 0; lane < kLaneCount; ++lane)
        out[lane] = static_cast<float>(bits[lane] & 0x7FFFFFu) * kScale;
}

// A copy: drawing from it does not advance the lane until SetLane stores it back.
Rand RandLanes::GetLane(int lane) const
{
    Rand rand;
    rand.x = x[lane];
    rand.y = y[lane];
    rand.z = z[lane];
    rand.w = w[lane];
    return rand;
}

void RandLanes::SetLane(int lane, const Rand& rand)
{
    x[lane] = rand.x;
    y[lane] = rand.y;
    z[lane] = rand.z;
    w[lane] = rand.w;
}
