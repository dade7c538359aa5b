#pragma once
// The first outputs of the particle random generator seeded with seed + perUseConstant, each as
// ParticleRandom01 scales it: settings that draw several numbers for one particle and one use take
// the generator's first, second and third outputs.
#include <bit>
#include <cstdint>

template <int Count> inline void ParticleRandomOutputs(uint32_t seed, uint32_t perUseConstant, float (&out)[Count])
{
    static constexpr uint32_t kSeedStep = 1812433253u;
    static constexpr float kScale = std::bit_cast<float>(0x34000001u);
    uint32_t x = seed + perUseConstant;
    uint32_t y = kSeedStep * x + 1u;
    uint32_t z = kSeedStep * y + 1u;
    uint32_t w = kSeedStep * z + 1u;
    for (int i = 0; i < Count; ++i)
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        out[i] = static_cast<float>(w & 0x7FFFFFu) * kScale;
    }
}
