#pragma once
// Four xorshift128 generators side by side for four-wide code (particles): the words are laid out
// by word, x of lanes 0-3, then y, then z, then w. Lane k behaves exactly like a Rand of its own.
// Not synchronized.
#include "Runtime/Math/Random/Rand.h"

#include <cstdint>

class RandLanes
{
public:
    static constexpr int kLaneCount = 4;
    // Seed offset between neighbouring lanes.
    static constexpr int32_t kLaneSeedStep = 367;

    uint32_t x[kLaneCount] = {};
    uint32_t y[kLaneCount] = {};
    uint32_t z[kLaneCount] = {};
    uint32_t w[kLaneCount] = {};

    // Lane k is seeded like Rand::SetSeed(seed + 367 k).
    void SetSeed(int32_t seed);
    // One draw in every lane; out[k] is lane k's value.
    void Get(uint32_t out[kLaneCount]);
    void GetFloat(float out[kLaneCount]);

    Rand GetLane(int lane) const;
    void SetLane(int lane, const Rand& rand);
};
