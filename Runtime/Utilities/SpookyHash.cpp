/*
 * Hashes a byte range to 128 bits by one of two routes chosen by length: HashShort keeps four
 * words of state for inputs below 192 bytes, HashLong keeps twelve for the rest. Both take their
 * seeds from hash1 and hash2 and leave the result there, which is what lets calls be chained. The
 * quantized hashes first turn floats into integers and then hash those, while CombineHash128
 * chains two calls over a copy of its seed. Rotation counts, constants and the order of the mixing
 * steps all decide the value, so changing one changes stored fingerprints.
 */
#include "Runtime/Utilities/SpookyHash.h"

#include "Runtime/Utilities/UnalignedLoad.h"

#include <cstring>
#include <limits>

namespace SpookyHashCpp
{
constexpr size_t kVariableCount = 12;                 // words of state of the long form
constexpr size_t kBlockSize = kVariableCount * 8;     // bytes consumed per long-form round
constexpr size_t kShortLimit = 2 * kBlockSize;        // inputs below this take the short form
constexpr uint64_t kConstant = 0xdeadbeefdeadbeefull; // odd, with an irregular bit pattern

// k must lie between 1 and 63: a k of 0 would shift right by 64, which is undefined.
inline uint64_t Rotate(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

// Twelve steps of one pattern: rotate a word, add its neighbour, xor the sum into a third word.
// Each step can be undone, so two different states never become the same one here. The steps read
// words changed just before them and cannot be reordered.
inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h2 = Rotate(h2, 50);
    h2 += h3;
    h0 ^= h2;
    h3 = Rotate(h3, 52);
    h3 += h0;
    h1 ^= h3;
    h0 = Rotate(h0, 30);
    h0 += h1;
    h2 ^= h0;
    h1 = Rotate(h1, 41);
    h1 += h2;
    h3 ^= h1;
    h2 = Rotate(h2, 54);
    h2 += h3;
    h0 ^= h2;
    h3 = Rotate(h3, 48);
    h3 += h0;
    h1 ^= h3;
    h0 = Rotate(h0, 38);
    h0 += h1;
    h2 ^= h0;
    h1 = Rotate(h1, 37);
    h1 += h2;
    h3 ^= h1;
    h2 = Rotate(h2, 62);
    h2 += h3;
    h0 ^= h2;
    h3 = Rotate(h3, 34);
    h3 += h0;
    h1 ^= h3;
    h0 = Rotate(h0, 5);
    h0 += h1;
    h2 ^= h0;
    h1 = Rotate(h1, 36);
    h1 += h2;
    h3 ^= h1;
}

// Closes the short form. It ends on h0 and h1, the two words HashShort returns, after c and d have
// been worked into them.
inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2;
    h2 = Rotate(h2, 15);
    h3 += h2;
    h0 ^= h3;
    h3 = Rotate(h3, 52);
    h0 += h3;
    h1 ^= h0;
    h0 = Rotate(h0, 26);
    h1 += h0;
    h2 ^= h1;
    h1 = Rotate(h1, 51);
    h2 += h1;
    h3 ^= h2;
    h2 = Rotate(h2, 28);
    h3 += h2;
    h0 ^= h3;
    h3 = Rotate(h3, 9);
    h0 += h3;
    h1 ^= h0;
    h0 = Rotate(h0, 47);
    h1 += h0;
    h2 ^= h1;
    h1 = Rotate(h1, 54);
    h2 += h1;
    h3 ^= h2;
    h2 = Rotate(h2, 32);
    h3 += h2;
    h0 ^= h3;
    h3 = Rotate(h3, 25);
    h0 += h3;
    h1 ^= h0;
    h0 = Rotate(h0, 63);
    h1 += h0;
}

// The state is a and b from the seeds and c and d from the constant. Input enters 16 bytes at a
// time, into c and d before a ShortMix and into a and b after it. For 53 bytes, one 32-byte group
// and one 16-byte half are consumed and 5 bytes are left for the switch. With length 0 nothing is
// read through p, so it may be null.
void HashShort(const uint8_t* p, size_t length, uint64_t& hash1, uint64_t& hash2)
{
    size_t remainder = length % 32;
    uint64_t a = hash1;
    uint64_t b = hash2;
    uint64_t c = kConstant;
    uint64_t d = kConstant;

    if (length > 15)
    {
        // Rounded down to whole groups; for 16 to 31 bytes end equals p and the loop is skipped.
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32) // every complete 32-byte group
        {
            c += LoadUnaligned64(p);
            d += LoadUnaligned64(p + 8);
            ShortMix(a, b, c, d);
            a += LoadUnaligned64(p + 16);
            b += LoadUnaligned64(p + 24);
        }
        if (remainder >= 16) // a 16-byte half group
        {
            c += LoadUnaligned64(p);
            d += LoadUnaligned64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The last 0 to 15 bytes, and the length.
    d += static_cast<uint64_t>(length) << 56;
    // The length already sits in the top byte of d. It is below 192 when called through
    // ComputeSpookyHash128, so it fits that byte, and the highest tail byte, p[14], stops at bit
    // 55 just beneath it. Bytes 0 to 7 of the tail go to c and bytes 8 to 14 to d.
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
        d += LoadUnaligned32(p + 8);
        c += LoadUnaligned64(p);
        // Must not fall through: the two loads cover bytes 0 to 11, which the cases below would
        // add again.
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
        c += LoadUnaligned64(p);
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
        c += LoadUnaligned32(p);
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
        // No tail bytes are left, so the constant is added in their place.
        c += kConstant;
        d += kConstant;
        break;
    }
    ShortEnd(a, b, c, d);
    hash1 = a;
    hash2 = b;
}

// Takes in 96 bytes, one 8-byte word for each of the twelve words of s, which it updates in place.
// Every group of five lines adds a data word, stirs it into nearby words and rotates it; later
// groups use what earlier ones changed.
inline void Mix(const uint8_t* data, uint64_t* s)
{
    uint64_t& s0 = s[0];
    uint64_t& s1 = s[1];
    uint64_t& s2 = s[2];
    uint64_t& s3 = s[3];
    uint64_t& s4 = s[4];
    uint64_t& s5 = s[5];
    uint64_t& s6 = s[6];
    uint64_t& s7 = s[7];
    uint64_t& s8 = s[8];
    uint64_t& s9 = s[9];
    uint64_t& s10 = s[10];
    uint64_t& s11 = s[11];
    s0 += LoadUnaligned64(data + 0);
    s2 ^= s10;
    s11 ^= s0;
    s0 = Rotate(s0, 11);
    s11 += s1;
    s1 += LoadUnaligned64(data + 8);
    s3 ^= s11;
    s0 ^= s1;
    s1 = Rotate(s1, 32);
    s0 += s2;
    s2 += LoadUnaligned64(data + 16);
    s4 ^= s0;
    s1 ^= s2;
    s2 = Rotate(s2, 43);
    s1 += s3;
    s3 += LoadUnaligned64(data + 24);
    s5 ^= s1;
    s2 ^= s3;
    s3 = Rotate(s3, 31);
    s2 += s4;
    s4 += LoadUnaligned64(data + 32);
    s6 ^= s2;
    s3 ^= s4;
    s4 = Rotate(s4, 17);
    s3 += s5;
    s5 += LoadUnaligned64(data + 40);
    s7 ^= s3;
    s4 ^= s5;
    s5 = Rotate(s5, 28);
    s4 += s6;
    s6 += LoadUnaligned64(data + 48);
    s8 ^= s4;
    s5 ^= s6;
    s6 = Rotate(s6, 39);
    s5 += s7;
    s7 += LoadUnaligned64(data + 56);
    s9 ^= s5;
    s6 ^= s7;
    s7 = Rotate(s7, 57);
    s6 += s8;
    s8 += LoadUnaligned64(data + 64);
    s10 ^= s6;
    s7 ^= s8;
    s8 = Rotate(s8, 55);
    s7 += s9;
    s9 += LoadUnaligned64(data + 72);
    s11 ^= s7;
    s8 ^= s9;
    s9 = Rotate(s9, 54);
    s8 += s10;
    s10 += LoadUnaligned64(data + 80);
    s0 ^= s8;
    s9 ^= s10;
    s10 = Rotate(s10, 22);
    s9 += s11;
    s11 += LoadUnaligned64(data + 88);
    s1 ^= s9;
    s10 ^= s11;
    s11 = Rotate(s11, 46);
    s10 += s0;
}

// One closing pass over the twelve words without new input. Neighbours are added, xored and
// rotated in a ring, with h11 feeding back into h0 and h0 into h1.
inline void EndPartial(uint64_t* h)
{
    uint64_t& h0 = h[0];
    uint64_t& h1 = h[1];
    uint64_t& h2 = h[2];
    uint64_t& h3 = h[3];
    uint64_t& h4 = h[4];
    uint64_t& h5 = h[5];
    uint64_t& h6 = h[6];
    uint64_t& h7 = h[7];
    uint64_t& h8 = h[8];
    uint64_t& h9 = h[9];
    uint64_t& h10 = h[10];
    uint64_t& h11 = h[11];
    h11 += h1;
    h2 ^= h11;
    h1 = Rotate(h1, 44);
    h0 += h2;
    h3 ^= h0;
    h2 = Rotate(h2, 15);
    h1 += h3;
    h4 ^= h1;
    h3 = Rotate(h3, 34);
    h2 += h4;
    h5 ^= h2;
    h4 = Rotate(h4, 21);
    h3 += h5;
    h6 ^= h3;
    h5 = Rotate(h5, 38);
    h4 += h6;
    h7 ^= h4;
    h6 = Rotate(h6, 33);
    h5 += h7;
    h8 ^= h5;
    h7 = Rotate(h7, 10);
    h6 += h8;
    h9 ^= h6;
    h8 = Rotate(h8, 13);
    h7 += h9;
    h10 ^= h7;
    h9 = Rotate(h9, 38);
    h8 += h10;
    h11 ^= h8;
    h10 = Rotate(h10, 53);
    h9 += h11;
    h0 ^= h9;
    h11 = Rotate(h11, 42);
    h10 += h0;
    h1 ^= h10;
    h0 = Rotate(h0, 54);
}

void HashLong(const uint8_t* p, size_t length, uint64_t& hash1, uint64_t& hash2)
{
    uint64_t h[kVariableCount];
    // Fills the state with the pattern hash1, hash2, constant four times over, so both seeds reach
    // every part of it.
    for (size_t i = 0; i < kVariableCount; i += 3)
    {
        h[i] = hash1;
        h[i + 1] = hash2;
        h[i + 2] = kConstant;
    }
    // For 200 bytes this covers two blocks, 192 bytes, and leaves a remainder of 8.
    const uint8_t* end = p + (length / kBlockSize) * kBlockSize;
    for (; p < end; p += kBlockSize)
        Mix(p, h);

    // The last partial block, zero-padded, its length in the last byte.
    const size_t remainder = length % kBlockSize;
    uint8_t last[kBlockSize] = {};
    std::memcpy(last, p, remainder);
    // The remainder is at most 95, so this byte is never input. It tells a short tail from the
    // same tail followed by zeros.
    last[kBlockSize - 1] = static_cast<uint8_t>(remainder);
    for (size_t i = 0; i < kVariableCount; ++i)
        h[i] += LoadUnaligned64(last + i * 8);
    // Only h[0] and h[1] are returned; the passes carry the other ten words into them. Their
    // number is part of the hash's definition.
    EndPartial(h);
    EndPartial(h);
    EndPartial(h);
    hash1 = h[0];
    hash2 = h[1];
}
} // namespace SpookyHashCpp

void ComputeSpookyHash128(const void* data, size_t length, uint64_t& hash1, uint64_t& hash2)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Exactly 192 bytes already take the long form.
    if (length < SpookyHashCpp::kShortLimit)
        SpookyHashCpp::HashShort(bytes, length, hash1, hash2);
    else
        SpookyHashCpp::HashLong(bytes, length, hash1, hash2);
}

Hash128 ComputeSpookyHash128(const void* data, size_t length)
{
    Hash128 result;
    ComputeSpookyHash128(data, length, result.halves[0], result.halves[1]);
    return result;
}

namespace SpookyHashCpp
{
// Thousandths, rounded by adding a half and truncating toward zero: two float roundings (the build
// never fuses them into one, -ffp-contract=off), as the values key caches compared across builds.
// Out-of-range and NaN inputs would be undefined for the conversion, so they are pinned.
int32_t Quantize(float value)
{
    // For example, 1.2344 scales to about 1234.9 and gives 1234, while 1.2346 scales to about
    // 1235.1 and gives 1235. Both 0.0 and -0.0 become 0.5 and give 0, so they hash alike although
    // their bits differ.
    const float scaled = value * 1000.0f + 0.5f;
    // True only for NaN, which would also pass both range checks below unnoticed.
    if (scaled != scaled)
        return 0;
    // 2^31 as a float; every float below it converts exactly or truncates within range.
    constexpr float kLimit = 2147483648.0f;
    if (scaled >= kLimit)
        return std::numeric_limits<int32_t>::max();
    // Strictly below, because -2^31 itself is a valid int32_t and converts exactly.
    if (scaled < -kLimit)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

// Taking the array by reference keeps its size in the type, so sizeof(quantized) is the exact byte
// count: 64 for a matrix, 12 for a vector. Both use the short form.
template <size_t kCount> Hash128 HashQuantized(const float (&values)[kCount])
{
    int32_t quantized[kCount];
    for (size_t i = 0; i < kCount; ++i)
        quantized[i] = Quantize(values[i]);
    return ComputeSpookyHash128(quantized, sizeof(quantized));
}
} // namespace SpookyHashCpp

Hash128 HashMatrixQuantized(const float (&matrix)[16])
{
    return SpookyHashCpp::HashQuantized(matrix);
}

Hash128 HashVector3Quantized(const float (&vector)[3])
{
    return SpookyHashCpp::HashQuantized(vector);
}

Hash128 CombineHash128(const Hash128& seed, const Hash128& first, const Hash128& second)
{
    // A copy, so seed stays unchanged. The first call leaves its hash in result, and the second
    // call starts from that, which is why swapping first and second gives another value.
    Hash128 result = seed;
    ComputeSpookyHash128(first.bytes, sizeof(first.bytes), result.halves[0], result.halves[1]);
    ComputeSpookyHash128(second.bytes, sizeof(second.bytes), result.halves[0], result.halves[1]);
    return result;
}
