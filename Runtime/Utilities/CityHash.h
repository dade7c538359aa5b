#pragma once
// CityHash64 of CityHash 1.1 (Geoff Pike and Jyrki Alakuijala's published algorithm, 2011): a fast
// 64-bit hash over byte ranges, not cryptographic. Values are compared with values computed earlier
// and serve as cache keys, so this is the published algorithm bit for bit, little-endian. Free
// functions, no state; any thread.
#include <cstddef>
#include <cstdint>

// CityHash64 of length bytes at data (data may be null when length is 0).
uint64_t Hash64Bytes(const void* data, size_t length);

// CityHash64WithSeed: the 128-to-64-bit mix of (Hash64Bytes minus 0x9ae16a3b2f90404f, seed).
uint64_t Hash64BytesWithSeed(const void* data, size_t length, uint64_t seed);

// The algorithm's 128-to-64-bit mix of (low, high), the step that folds a seed in.
uint64_t Hash128To64(uint64_t low, uint64_t high);
