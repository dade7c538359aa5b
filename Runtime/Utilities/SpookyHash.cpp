#include "Runtime/Utilities/SpookyHash.h"

#include <cstring>

namespace SpookyHashCpp
{
// Inputs shorter than this take the short path; longer ones are mixed in 96-byte blocks.
constexpr size_t kBufferSize = 192;
constexpr size_t kVariableCount = 12;
constexpr size_t kBlockSize = kVariableCount * 8;
// Any odd constant that is not a simple pattern; the published one, so values match.
constexpr uint64_t kConstant = 0xdeadbeefdeadbeefull;

inline uint64_t Rotate(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

// Reads through memcpy: the input need not be aligned.
inline uint64_t Read64(const uint8_t* p)
{
    uint64_t value;
    memcpy(&value, p, sizeof(value));
    return value;
}

inline uint32_t Read32(const uint8_t* p)
{
    uint32_t value;
    memcpy(&value, p, sizeof(value));
    return value;
}

struct LongState
{
    uint64_t h[kVariableCount];
};

void Mix(const uint64_t* data, uint64_t* s)
{
    // One round per word; the rotation amounts are the published ones.
    static constexpr int kRotations[kVariableCount] = {11, 32, 43, 31, 17, 28, 39, 57, 55, 54, 22, 46};
    for (size_t i = 0; i < kVariableCount; ++i)
    {
        s[i] += data[i];
        s[(i + 2) % kVariableCount] ^= s[(i + 10) % kVariableCount];
        s[(i + 11) % kVariableCount] ^= s[i];
        s[i] = Rotate(s[i], kRotations[i]);
        s[(i + 11) % kVariableCount] += s[(i + 1) % kVariableCount];
    }
}

void EndPartial(uint64_t* h)
{
    static constexpr int kRotations[kVariableCount] = {44, 15, 34, 21, 38, 33, 10, 13, 38, 53, 42, 54};
    for (size_t i = 0; i < kVariableCount; ++i)
    {
        h[(i + 11) % kVariableCount] += h[(i + 1) % kVariableCount];
        h[(i + 2) % kVariableCount] ^= h[(i + 11) % kVariableCount];
        h[(i + 1) % kVariableCount] = Rotate(h[(i + 1) % kVariableCount], kRotations[i]);
    }
}

void End(const uint64_t* data, uint64_t* h)
{
    for (size_t i = 0; i < kVariableCount; ++i)
        h[i] += data[i];
    EndPartial(h);
    EndPartial(h);
    EndPartial(h);
}

// One line per round, as the algorithm is published.
// clang-format off
void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h2 = Rotate(h2, 50); h2 += h3; h0 ^= h2;
    h3 = Rotate(h3, 52); h3 += h0; h1 ^= h3;
    h0 = Rotate(h0, 30); h0 += h1; h2 ^= h0;
    h1 = Rotate(h1, 41); h1 += h2; h3 ^= h1;
    h2 = Rotate(h2, 54); h2 += h3; h0 ^= h2;
    h3 = Rotate(h3, 48); h3 += h0; h1 ^= h3;
    h0 = Rotate(h0, 38); h0 += h1; h2 ^= h0;
    h1 = Rotate(h1, 37); h1 += h2; h3 ^= h1;
    h2 = Rotate(h2, 62); h2 += h3; h0 ^= h2;
    h3 = Rotate(h3, 34); h3 += h0; h1 ^= h3;
    h0 = Rotate(h0, 5);  h0 += h1; h2 ^= h0;
    h1 = Rotate(h1, 36); h1 += h2; h3 ^= h1;
}

void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2; h2 = Rotate(h2, 15); h3 += h2;
    h0 ^= h3; h3 = Rotate(h3, 52); h0 += h3;
    h1 ^= h0; h0 = Rotate(h0, 26); h1 += h0;
    h2 ^= h1; h1 = Rotate(h1, 51); h2 += h1;
    h3 ^= h2; h2 = Rotate(h2, 28); h3 += h2;
    h0 ^= h3; h3 = Rotate(h3, 9);  h0 += h3;
    h1 ^= h0; h0 = Rotate(h0, 47); h1 += h0;
    h2 ^= h1; h1 = Rotate(h1, 54); h2 += h1;
    h3 ^= h2; h2 = Rotate(h2, 32); h3 += h2;
    h0 ^= h3; h3 = Rotate(h3, 25); h0 += h3;
    h1 ^= h0; h0 = Rotate(h0, 63); h1 += h0;
}
// clang-format on

void HashShort(const uint8_t* p, size_t length, uint64_t& hash1, uint64_t& hash2)
{
    size_t remainder = length % 32;
    uint64_t a = hash1;
    uint64_t b = hash2;
    uint64_t c = kConstant;
    uint64_t d = kConstant;

    if (length > 15)
    {
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            c += Read64(p);
            d += Read64(p + 8);
            ShortMix(a, b, c, d);
            a += Read64(p + 16);
            b += Read64(p + 24);
        }
        if (remainder >= 16)
        {
            c += Read64(p);
            d += Read64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The last 0 to 15 bytes, and the length in the top byte.
    d += static_cast<uint64_t>(length) << 56;
    switch (remainder)
    {
    case 15:
        d += static_cast<uint64_t>(p[14]) << 48;
        [[fallthrough]];
    case 14:
        d += static_cast<uint64_t>(p[13]) << 40;
        [[fallthrough]];
    case 13:
        d += static_cast<uint64_t>(p[12]) << 32;
        [[fallthrough]];
    case 12:
        d += Read32(p + 8);
        c += Read64(p);
        break;
    case 11:
        d += static_cast<uint64_t>(p[10]) << 16;
        [[fallthrough]];
    case 10:
        d += static_cast<uint64_t>(p[9]) << 8;
        [[fallthrough]];
    case 9:
        d += static_cast<uint64_t>(p[8]);
        [[fallthrough]];
    case 8:
        c += Read64(p);
        break;
    case 7:
        c += static_cast<uint64_t>(p[6]) << 48;
        [[fallthrough]];
    case 6:
        c += static_cast<uint64_t>(p[5]) << 40;
        [[fallthrough]];
    case 5:
        c += static_cast<uint64_t>(p[4]) << 32;
        [[fallthrough]];
    case 4:
        c += Read32(p);
        break;
    case 3:
        c += static_cast<uint64_t>(p[2]) << 16;
        [[fallthrough]];
    case 2:
        c += static_cast<uint64_t>(p[1]) << 8;
        [[fallthrough]];
    case 1:
        c += static_cast<uint64_t>(p[0]);
        break;
    case 0:
        c += kConstant;
        d += kConstant;
        break;
    }
    ShortEnd(a, b, c, d);
    hash1 = a;
    hash2 = b;
}
} // namespace SpookyHashCpp

Hash128 ComputeSpookyHash128(const void* data, size_t length, uint64_t seed1, uint64_t seed2)
{
    using namespace SpookyHashCpp;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    Hash128 result;
    if (length < kBufferSize)
    {
        uint64_t hash1 = seed1;
        uint64_t hash2 = seed2;
        HashShort(p, length, hash1, hash2);
        result.halves[0] = hash1;
        result.halves[1] = hash2;
        return result;
    }

    uint64_t h[kVariableCount];
    for (size_t i = 0; i < kVariableCount; i += 3)
    {
        h[i] = seed1;
        h[i + 1] = seed2;
        h[i + 2] = kConstant;
    }

    uint64_t block[kVariableCount];
    const size_t wholeBlocks = length / kBlockSize;
    for (size_t i = 0; i < wholeBlocks; ++i, p += kBlockSize)
    {
        memcpy(block, p, kBlockSize);
        Mix(block, h);
    }

    // The tail, zero-padded, with its length in the last byte.
    const size_t remainder = length - wholeBlocks * kBlockSize;
    uint8_t* tail = reinterpret_cast<uint8_t*>(block);
    memcpy(tail, p, remainder);
    memset(tail + remainder, 0, kBlockSize - remainder);
    tail[kBlockSize - 1] = static_cast<uint8_t>(remainder);
    End(block, h);
    result.halves[0] = h[0];
    result.halves[1] = h[1];
    return result;
}
