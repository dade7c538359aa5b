/*
 * Hashes a byte range to 64 bits, with a separate routine for each length band: up to 16, 17 to
 * 32, 33 to 64 and above 64 bytes. Hash64Bytes picks the band, and each routine relies on its
 * minimum length for loads measured back from the end. Those loads overlap the ones from the
 * front, so no routine needs a byte-wise tail loop. HashLen16 is the finishing mix for most bands
 * and also folds in a seed. Constants, shifts and statement order all shape the value, so changing
 * one changes the resulting hashes.
 */
#include "Runtime/Utilities/CityHash.h"

#include "Runtime/Utilities/UnalignedLoad.h"

#include <utility>

namespace CityHashCpp
{
// The algorithm's odd constants ("k0" to "k2"), each with an irregular bit pattern.
constexpr uint64_t k0 = 0xc3a5c85c97cb3127ull;
constexpr uint64_t k1 = 0xb492b66fbe98f273ull;
constexpr uint64_t k2 = 0x9ae16a3b2f90404full;
constexpr uint64_t kMul = 0x9ddfea08eb382d69ull; // of the 128-to-64-bit mix

inline uint64_t Rotate(uint64_t value, int shift)
{
    // Shift 0 is handled apart because shifting a 64-bit value by 64 is undefined.
    return shift == 0 ? value : ((value >> shift) | (value << (64 - shift)));
}

inline uint64_t ShiftMix(uint64_t value)
{
    return value ^ (value >> 47);
}

inline uint64_t ByteSwap(uint64_t value)
{
    return __builtin_bswap64(value);
}

// The Murmur-style 16-byte mix with a multiplier of the caller's choice.
inline uint64_t HashLen16(uint64_t u, uint64_t v, uint64_t mul)
{
    uint64_t a = (u ^ v) * mul;
    a ^= a >> 47;
    uint64_t b = (v ^ a) * mul;
    b ^= b >> 47;
    b *= mul;
    return b;
}

inline uint64_t HashLen16(uint64_t u, uint64_t v)
{
    return HashLen16(u, v, kMul);
}

uint64_t HashLen0to16(const uint8_t* s, size_t length)
{
    // Two 8-byte loads cover 8 to 16 bytes by overlapping: at length 11 they read bytes 0 to 7 and
    // 3 to 10. The length enters through mul, so it affects the result as well as the bytes do.
    if (length >= 8)
    {
        const uint64_t mul = k2 + length * 2;
        const uint64_t a = LoadUnaligned64(s) + k2;
        const uint64_t b = LoadUnaligned64(s + length - 8);
        const uint64_t c = Rotate(b, 37) * mul + a;
        const uint64_t d = (Rotate(a, 25) + b) * mul;
        return HashLen16(c, d, mul);
    }
    // The same overlap with 4-byte loads: length 5 reads bytes 0 to 3 and 1 to 4.
    if (length >= 4)
    {
        const uint64_t mul = k2 + length * 2;
        const uint64_t a = LoadUnaligned32(s);
        return HashLen16(length + (a << 3), LoadUnaligned32(s + length - 4), mul);
    }
    // Three picks cover 1 to 3 bytes: length 1 takes byte 0 three times, length 2 takes bytes 0, 1
    // and 1, and length 3 takes each byte once.
    if (length > 0)
    {
        const uint8_t a = s[0];
        const uint8_t b = s[length >> 1];
        const uint8_t c = s[length - 1];
        const uint32_t y = static_cast<uint32_t>(a) + (static_cast<uint32_t>(b) << 8);
        const uint32_t z = static_cast<uint32_t>(length) + (static_cast<uint32_t>(c) << 2);
        return ShiftMix(y * k2 ^ z * k0) * k2;
    }
    // Empty input returns here without touching s, which is what lets the caller pass null.
    return k2;
}

// Reads the first 16 and the last 16 bytes; at length 20 those are bytes 0 to 15 and 4 to 19.
// Below 16 bytes the load at length - 16 would start before the buffer.
uint64_t HashLen17to32(const uint8_t* s, size_t length)
{
    const uint64_t mul = k2 + length * 2;
    const uint64_t a = LoadUnaligned64(s) * k1;
    const uint64_t b = LoadUnaligned64(s + 8);
    const uint64_t c = LoadUnaligned64(s + length - 8) * mul;
    const uint64_t d = LoadUnaligned64(s + length - 16) * k2;
    return HashLen16(Rotate(a + b, 43) + Rotate(c, 30) + d, a + Rotate(b + k2, 18) + c, mul);
}

// A quick 16-byte hash of 48 bytes: four words and two seeds.
inline std::pair<uint64_t, uint64_t> WeakHashLen32WithSeeds(uint64_t w, uint64_t x, uint64_t y, uint64_t z, uint64_t a,
                                                            uint64_t b)
{
    a += w;
    b = Rotate(b + a + z, 21);
    // Keeps a as it stands after w alone; the second result needs this value, so it must be taken
    // before x and y are added.
    const uint64_t c = a;
    a += x;
    a += y;
    b += Rotate(a, 44);
    return {a + z, b + c};
}

inline std::pair<uint64_t, uint64_t> WeakHashLen32WithSeeds(const uint8_t* s, uint64_t a, uint64_t b)
{
    return WeakHashLen32WithSeeds(LoadUnaligned64(s), LoadUnaligned64(s + 8), LoadUnaligned64(s + 16), LoadUnaligned64(s + 24), a, b);
}

// Reads the first 32 and the last 32 bytes, which overlap below 64: at length 40 they are bytes 0
// to 31 and 8 to 39.
uint64_t HashLen33to64(const uint8_t* s, size_t length)
{
    const uint64_t mul = k2 + length * 2;
    uint64_t a = LoadUnaligned64(s) * k2;
    uint64_t b = LoadUnaligned64(s + 8);
    const uint64_t c = LoadUnaligned64(s + length - 24);
    const uint64_t d = LoadUnaligned64(s + length - 32);
    const uint64_t e = LoadUnaligned64(s + 16) * k2;
    const uint64_t f = LoadUnaligned64(s + 24) * 9;
    const uint64_t g = LoadUnaligned64(s + length - 8);
    const uint64_t h = LoadUnaligned64(s + length - 16) * mul;
    const uint64_t u = Rotate(a + g, 43) + (Rotate(b, 30) + c) * 9;
    const uint64_t v = ((a + g) ^ d) + f + 1;
    const uint64_t w = ByteSwap((u + v) * mul) + h;
    const uint64_t x = Rotate(e + f, 42) + c;
    const uint64_t y = (ByteSwap((v + w) * mul) + g) * mul;
    const uint64_t z = e + f + c;
    a = ByteSwap((x + z) * mul + y) + b;
    b = ShiftMix((z + a) * mul + d + h) * mul;
    return b + x;
}

// Above 64 bytes: the last 64 bytes seed 56 bytes of state (v, w, x, y, z), then every 64-byte
// chunk from the front is mixed in; a last partial chunk is covered by the tail already hashed.
uint64_t HashLong(const uint8_t* s, size_t length)
{
    uint64_t x = LoadUnaligned64(s + length - 40);
    uint64_t y = LoadUnaligned64(s + length - 16) + LoadUnaligned64(s + length - 56);
    uint64_t z = HashLen16(LoadUnaligned64(s + length - 48) + length, LoadUnaligned64(s + length - 24));
    std::pair<uint64_t, uint64_t> v = WeakHashLen32WithSeeds(s + length - 64, length, z);
    std::pair<uint64_t, uint64_t> w = WeakHashLen32WithSeeds(s + length - 32, y + k1, x);
    x = x * k1 + LoadUnaligned64(s);

    // Using length - 1 leaves an exact last chunk to the tail: 65 and 128 both give 64, hence one
    // round, and 129 gives 128. The length must be above 64, because a start value of 0 would wrap
    // at the first subtraction in the do loop.
    size_t remaining = (length - 1) & ~static_cast<size_t>(63); // down to a multiple of 64
    do
    {
        // These steps form a chain: y and z are updated from the old state, then v and w take the
        // new x, y and z. Reordering them, or moving the swap, changes the hash.
        x = Rotate(x + y + v.first + LoadUnaligned64(s + 8), 37) * k1;
        y = Rotate(y + v.second + LoadUnaligned64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + LoadUnaligned64(s + 40);
        z = Rotate(z + w.first, 33) * k1;
        v = WeakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = WeakHashLen32WithSeeds(s + 32, z + w.second, y + LoadUnaligned64(s + 16));
        std::swap(z, x);
        s += 64;
        remaining -= 64;
    } while (remaining != 0);
    return HashLen16(HashLen16(v.first, w.first) + ShiftMix(y) * k1 + z, HashLen16(v.second, w.second) + x);
}
} // namespace CityHashCpp

uint64_t Hash128To64(uint64_t low, uint64_t high)
{
    return CityHashCpp::HashLen16(low, high);
}

uint64_t Hash64Bytes(const void* data, size_t length)
{
    using namespace CityHashCpp;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The tests run from short to long, so each routine receives only lengths within its band.
    if (length <= 16)
        return HashLen0to16(bytes, length);
    if (length <= 32)
        return HashLen17to32(bytes, length);
    if (length <= 64)
        return HashLen33to64(bytes, length);
    return HashLong(bytes, length);
}

uint64_t Hash64BytesWithSeed(const void* data, size_t length, uint64_t seed)
{
    // The subtraction wraps modulo 2^64. Empty data hashes to k2, so the mix then receives 0 and
    // the seed.
    return Hash128To64(Hash64Bytes(data, length) - CityHashCpp::k2, seed);
}
