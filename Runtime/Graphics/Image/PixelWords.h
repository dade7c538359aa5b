#pragma once
// Unaligned reads and writes of the words and floats inside pixel data (little-endian, as the
// pixel layouts are defined). Header only; any thread.
#include <cstdint>
#include <cstring>

namespace PixelWords
{
inline uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}
inline void Store16(uint8_t* p, uint16_t v)
{
    memcpy(p, &v, 2);
}
inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v)
{
    memcpy(p, &v, 4);
}
// Float element i of a pixel.
inline float LoadFloat(const uint8_t* p, int i)
{
    float v;
    memcpy(&v, p + 4 * i, 4);
    return v;
}
inline void StoreFloat(uint8_t* p, int i, float v)
{
    memcpy(p + 4 * i, &v, 4);
}
} // namespace PixelWords
