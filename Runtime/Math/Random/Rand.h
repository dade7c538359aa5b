#pragma once
// Marsaglia's xorshift128 over four 32-bit words: the engine's one pseudo-random generator. Not
// synchronized: each instance belongs to one user at a time. The state is the script API's
// Random.State, copied as its 16 bytes.
#include <bit>
#include <cstdint>

class Rand
{
public:
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t z = 0;
    uint32_t w = 0;

    Rand() = default;
    explicit Rand(int32_t seed) { SetSeed(seed); }

    // Each word from the previous by w' = w * 1812433253 + 1 (mod 2^32).
    void SetSeed(int32_t seed)
    {
        x = static_cast<uint32_t>(seed);
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // [0, 1]: the low 23 bits times one unit above 2^-23 (bits 34000001), so the largest 23-bit
    // value gives exactly 1.0.
    float GetFloat()
    {
        static constexpr float kScale = std::bit_cast<float>(0x34000001u);
        return static_cast<float>(Get() & 0x7FFFFFu) * kScale;
    }

    // t * first + (1 - t) * second: t = 0 gives second.
    float Range(float first, float second)
    {
        const float t = GetFloat();
        return t * first + (1.0f - t) * second;
    }

    // min < max: [min, max); min > max: (max, min]; min == max: min without drawing.
    int32_t RangeInt(int32_t min, int32_t max)
    {
        if (min == max)
            return min;
        const uint32_t r = Get();
        const uint32_t umin = static_cast<uint32_t>(min);
        const uint32_t umax = static_cast<uint32_t>(max);
        if (min < max)
            return static_cast<int32_t>(umin + r % (umax - umin));
        return static_cast<int32_t>(umin - r % (umin - umax));
    }
};

static_assert(sizeof(Rand) == 16, "Random.State copies the four words as 16 bytes");
