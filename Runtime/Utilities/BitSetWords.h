#pragma once
// Word arithmetic of bit sets: arrays of 32-bit words holding bit i in word i / 32 at position
// i mod 32. Free functions over caller-owned words; any thread.
#include <cstddef>
#include <cstdint>

constexpr size_t BitSetWordCount(size_t bitCount)
{
    return (bitCount + 31) / 32;
}

inline void BitSetClear(uint32_t* words, size_t bitCount)
{
    for (size_t i = 0, n = BitSetWordCount(bitCount); i < n; ++i)
        words[i] = 0;
}

inline void BitSetCopy(const uint32_t* source, size_t bitCount, uint32_t* destination)
{
    for (size_t i = 0, n = BitSetWordCount(bitCount); i < n; ++i)
        destination[i] = source[i];
}

// destination = destination AND NOT source, word by word.
inline void BitSetRemove(const uint32_t* source, size_t bitCount, uint32_t* destination)
{
    for (size_t i = 0, n = BitSetWordCount(bitCount); i < n; ++i)
        destination[i] &= ~source[i];
}
