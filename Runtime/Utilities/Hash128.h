#pragma once
// A 128-bit hash value: 16 bytes, also seen as two 64-bit halves. Keys of cached data. Free
// functions; any thread.
#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>

struct Hash128
{
    union
    {
        uint8_t bytes[16];
        uint64_t halves[2];
    };

    Hash128() : halves{0, 0} {}
    friend bool operator==(const Hash128& a, const Hash128& b)
    {
        return a.halves[0] == b.halves[0] && a.halves[1] == b.halves[1];
    }
};

// XOR of the two halves.
uint64_t HashHash128(const Hash128& hash);

// Copies min(length, 16) bytes and fills the rest of the 16 with zeros.
void Hash128FromBytes(Hash128& destination, const void* bytes, size_t length);

// 32 lower-case hexadecimal digits, two per byte in byte order, high digit first.
core::string Hash128ToString(const Hash128& hash);
