#pragma once
// Loads of 32- and 64-bit words from any byte address, in the host's byte order (little-endian here,
// as the published hash algorithms expect). memcpy, so neither alignment nor type punning matters.
#include <cstdint>
#include <cstring>

inline uint64_t LoadUnaligned64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline uint32_t LoadUnaligned32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
