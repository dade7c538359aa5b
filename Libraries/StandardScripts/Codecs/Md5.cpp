/*
 * Computes MD5 digests in layers: CompressWords mixes sixteen words into a four-word state,
 * CompressBlock loads those words from 64 bytes, Finish pads and emits the digest, and Digest runs
 * the whole sequence. The array and text methods check their arguments, then call these
 * plain-memory functions, which check nothing themselves. Hashing in pieces needs a fixed order:
 * the initial state, each full block in message order, then one finishing call with the total
 * length in bits. The only state is what the caller passes in, and it is updated in place.
 */
#include "Libraries/StandardScripts/Codecs/Md5.h"

#include <bit>
#include <cstring>

namespace Ostrevan
{
namespace Md5Cpp
{
// RFC 1321's sine-derived constants, one per step.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Built by shifts, so neither the machine's byte order nor the alignment of p matters: bytes 01 02
// 03 04 give 0x04030201.
inline uint32_t LoadLittle(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void StoreLittle(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The four rounds' functions, written so the compiler keeps them branch-free.
inline uint32_t F(uint32_t b, uint32_t c, uint32_t d) { return d ^ (b & (c ^ d)); }
// Each bit of d picks the bit of b (1) or of c (0), the same result as (b & d) | (c & ~d) in
// StepG.
inline uint32_t G(uint32_t b, uint32_t c, uint32_t d) { return c ^ (d & (b ^ c)); }
inline uint32_t H(uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; }
inline uint32_t I(uint32_t b, uint32_t c, uint32_t d) { return c ^ (b | ~d); }

// Only a is assigned; the calls rotate the four names instead of moving values between variables.
// Sums wrap modulo 2^32, as MD5 requires. The macro reads x and kSine from the surrounding scope.
#define MD5_STEP(f, a, b, c, d, k, s, t) a = b + std::rotl(a + f(b, c, d) + x[k] + kSine[t], s)

// The steps depend on one another, so their order is part of the result. In the first round, step
// t takes word t.
void CompressWords(uint32_t state[4], const uint32_t x[16])
{
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    MD5_STEP(F, a, b, c, d, 0, 7, 0);    MD5_STEP(F, d, a, b, c, 1, 12, 1);
    MD5_STEP(F, c, d, a, b, 2, 17, 2);   MD5_STEP(F, b, c, d, a, 3, 22, 3);
    MD5_STEP(F, a, b, c, d, 4, 7, 4);    MD5_STEP(F, d, a, b, c, 5, 12, 5);
    MD5_STEP(F, c, d, a, b, 6, 17, 6);   MD5_STEP(F, b, c, d, a, 7, 22, 7);
    MD5_STEP(F, a, b, c, d, 8, 7, 8);    MD5_STEP(F, d, a, b, c, 9, 12, 9);
    MD5_STEP(F, c, d, a, b, 10, 17, 10); MD5_STEP(F, b, c, d, a, 11, 22, 11);
    MD5_STEP(F, a, b, c, d, 12, 7, 12);  MD5_STEP(F, d, a, b, c, 13, 12, 13);
    MD5_STEP(F, c, d, a, b, 14, 17, 14); MD5_STEP(F, b, c, d, a, 15, 22, 15);

    // Second round: step t takes word (5t + 1) mod 16, so step 17 takes 86 mod 16 = 6.
    MD5_STEP(G, a, b, c, d, 1, 5, 16);   MD5_STEP(G, d, a, b, c, 6, 9, 17);
    MD5_STEP(G, c, d, a, b, 11, 14, 18); MD5_STEP(G, b, c, d, a, 0, 20, 19);
    MD5_STEP(G, a, b, c, d, 5, 5, 20);   MD5_STEP(G, d, a, b, c, 10, 9, 21);
    MD5_STEP(G, c, d, a, b, 15, 14, 22); MD5_STEP(G, b, c, d, a, 4, 20, 23);
    MD5_STEP(G, a, b, c, d, 9, 5, 24);   MD5_STEP(G, d, a, b, c, 14, 9, 25);
    MD5_STEP(G, c, d, a, b, 3, 14, 26);  MD5_STEP(G, b, c, d, a, 8, 20, 27);
    MD5_STEP(G, a, b, c, d, 13, 5, 28);  MD5_STEP(G, d, a, b, c, 2, 9, 29);
    MD5_STEP(G, c, d, a, b, 7, 14, 30);  MD5_STEP(G, b, c, d, a, 12, 20, 31);

    // Third round: step t takes word (3t + 5) mod 16, so step 33 takes 104 mod 16 = 8.
    MD5_STEP(H, a, b, c, d, 5, 4, 32);   MD5_STEP(H, d, a, b, c, 8, 11, 33);
    MD5_STEP(H, c, d, a, b, 11, 16, 34); MD5_STEP(H, b, c, d, a, 14, 23, 35);
    MD5_STEP(H, a, b, c, d, 1, 4, 36);   MD5_STEP(H, d, a, b, c, 4, 11, 37);
    MD5_STEP(H, c, d, a, b, 7, 16, 38);  MD5_STEP(H, b, c, d, a, 10, 23, 39);
    MD5_STEP(H, a, b, c, d, 13, 4, 40);  MD5_STEP(H, d, a, b, c, 0, 11, 41);
    MD5_STEP(H, c, d, a, b, 3, 16, 42);  MD5_STEP(H, b, c, d, a, 6, 23, 43);
    MD5_STEP(H, a, b, c, d, 9, 4, 44);   MD5_STEP(H, d, a, b, c, 12, 11, 45);
    MD5_STEP(H, c, d, a, b, 15, 16, 46); MD5_STEP(H, b, c, d, a, 2, 23, 47);

    // Fourth round: step t takes word 7t mod 16, so step 49 takes 343 mod 16 = 7.
    MD5_STEP(I, a, b, c, d, 0, 6, 48);   MD5_STEP(I, d, a, b, c, 7, 10, 49);
    MD5_STEP(I, c, d, a, b, 14, 15, 50); MD5_STEP(I, b, c, d, a, 5, 21, 51);
    MD5_STEP(I, a, b, c, d, 12, 6, 52);  MD5_STEP(I, d, a, b, c, 3, 10, 53);
    MD5_STEP(I, c, d, a, b, 10, 15, 54); MD5_STEP(I, b, c, d, a, 1, 21, 55);
    MD5_STEP(I, a, b, c, d, 8, 6, 56);   MD5_STEP(I, d, a, b, c, 15, 10, 57);
    MD5_STEP(I, c, d, a, b, 6, 15, 58);  MD5_STEP(I, b, c, d, a, 13, 21, 59);
    MD5_STEP(I, a, b, c, d, 4, 6, 60);   MD5_STEP(I, d, a, b, c, 11, 10, 61);
    MD5_STEP(I, c, d, a, b, 2, 15, 62);  MD5_STEP(I, b, c, d, a, 9, 21, 63);
    // The block's result is added to the incoming state, not stored over it, which chains each
    // block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}
#undef MD5_STEP

void CheckNotNull(const void* argument, const char* name)
{
    if (argument == nullptr)
        ScriptRuntime::ThrowArgumentNull(name);
}

// The null test must come before Length is read. Longer arrays pass; only their first four words
// are used.
void CheckState(const Ref<System::Array<uint32_t>>& state)
{
    CheckNotNull(state.Get(), "state");
    if (state->Length() < 4)
        ScriptRuntime::ThrowIndexOutOfRange();
}

// offset and count must name bytes inside the array.
void CheckRange(const System::Array<uint8_t>& bytes, int32_t offset, int64_t count)
{
    // The sum is taken in 64 bits: offset 2147483647 plus 64 would overflow int32_t and could slip
    // past the test. A count of 0 at offset == Length() is accepted.
    if (offset < 0 || count < 0 || int64_t(offset) + count > bytes.Length())
        ScriptRuntime::ThrowIndexOutOfRange();
}

Ref<System::Array<uint8_t>> DigestArray(const uint8_t digest[16])
{
    Ref<System::Array<uint8_t>> result = System::Array<uint8_t>::New(Md5::kDigestBytes);
    std::memcpy(result->Data(), digest, Md5::kDigestBytes);
    return result;
}

// High half first, so 0xAF becomes "AF" and leading zeros stay.
Ref<System::String> UpperHex(const System::Array<uint8_t>& bytes)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string text;
    text.reserve(size_t(bytes.Length()) * 2);
    for (uint8_t b : bytes)
    {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return System::String::New(text);
}
} // namespace Md5Cpp

void Md5::InitialState(uint32_t state[4])
{
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
}

// Reads exactly 64 bytes at block, which needs no particular alignment.
void Md5::CompressBlock(uint32_t state[4], const uint8_t* block)
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = Md5Cpp::LoadLittle(block + 4 * i);
    Md5Cpp::CompressWords(state, x);
}

// Leaves state changed: afterwards it holds the digest's words and can't continue the message.
void Md5::Finish(uint32_t state[4], const uint8_t* tail, size_t count, uint64_t bitLength, uint8_t digest[16])
{
    uint8_t block[kBlockBytes] = {};
    if (count > 0)
        std::memcpy(block, tail, count);
    // The marker byte is written even for an empty tail, which is why count must stay below 64.
    block[count] = 0x80;
    // A tail of 55 bytes plus the marker and the eight length bytes fills 64 exactly; 56 no longer
    // fits.
    if (count > 55) // no room for the length: it goes in a second block
    {
        // This block ends the message's bytes and the marker; clearing it leaves the second block
        // all zeros up to the length.
        CompressBlock(state, block);
        std::memset(block, 0, sizeof(block));
    }
    // The length goes in low byte first: a 3-byte message has 24 bits, so block[56] is 0x18 and
    // the other seven are 0.
    for (int i = 0; i < 8; ++i)
        block[56 + i] = uint8_t(bitLength >> (8 * i));
    CompressBlock(state, block);
    for (int i = 0; i < 4; ++i)
        Md5Cpp::StoreLittle(digest + 4 * i, state[i]);
}

void Md5::Digest(const uint8_t* bytes, size_t count, uint8_t digest[16])
{
    uint32_t state[4];
    InitialState(state);
    size_t offset = 0;
    // offset never passes count, so the unsigned difference can't wrap. With 130 bytes, two blocks
    // are compressed here and Finish gets a tail of 2 with 1040 bits; with 128 the tail is empty
    // and padding fills a block of its own.
    for (; count - offset >= size_t(kBlockBytes); offset += kBlockBytes)
        CompressBlock(state, bytes + offset);
    Finish(state, bytes + offset, count - offset, uint64_t(count) * 8, digest);
}

Ref<System::Array<uint8_t>> Md5::ComputeHash(Ref<System::Array<uint8_t>> bytes)
{
    Md5Cpp::CheckNotNull(bytes.Get(), "bytes");
    uint8_t digest[kDigestBytes];
    Digest(bytes->Data(), size_t(bytes->Length()), digest);
    return Md5Cpp::DigestArray(digest);
}

Ref<System::Array<uint8_t>> Md5::ComputeHash(Ref<System::String> text)
{
    return ComputeHash(text, ScriptRuntime::New<System::Text::UTF8Encoding>());
}

Ref<System::Array<uint8_t>> Md5::ComputeHash(Ref<System::String> text, Ref<System::Text::Encoding> encoding)
{
    Md5Cpp::CheckNotNull(text.Get(), "text");
    Md5Cpp::CheckNotNull(encoding.Get(), "encoding");
    // The digest covers the encoded bytes, so the same text can hash differently under another
    // encoding.
    return ComputeHash(encoding->GetBytes(text));
}

Ref<System::String> Md5::ComputeHashHex(Ref<System::Array<uint8_t>> bytes)
{
    return Md5Cpp::UpperHex(*ComputeHash(bytes));
}

Ref<System::String> Md5::ComputeHashHex(Ref<System::String> text)
{
    return Md5Cpp::UpperHex(*ComputeHash(text));
}

Ref<System::String> Md5::ComputeHashHex(Ref<System::String> text, Ref<System::Text::Encoding> encoding)
{
    return Md5Cpp::UpperHex(*ComputeHash(text, encoding));
}

// All checks run before the state is touched, so a call that raises leaves it as it was.
void Md5::TransformBlock(Ref<System::Array<uint8_t>> bytes, Ref<System::Array<uint32_t>> state, int32_t offset)
{
    Md5Cpp::CheckNotNull(bytes.Get(), "bytes");
    Md5Cpp::CheckState(state);
    Md5Cpp::CheckRange(*bytes, offset, kBlockBytes);
    CompressBlock(state->Data(), bytes->Data() + offset);
}

// bitLength counts the whole message, not just this tail: for 100 bytes, call TransformBlock at 0,
// then this with offset 64, count 36 and bitLength 800. The caller's state array is overwritten.
Ref<System::Array<uint8_t>> Md5::FinalBlock(Ref<System::Array<uint8_t>> bytes, int32_t offset, int32_t count,
                                            Ref<System::Array<uint32_t>> state, int64_t bitLength)
{
    Md5Cpp::CheckNotNull(bytes.Get(), "bytes");
    Md5Cpp::CheckState(state);
    Md5Cpp::CheckRange(*bytes, offset, count);
    if (count >= kBlockBytes) // the padding byte must fit the block
        ScriptRuntime::ThrowIndexOutOfRange();
    uint8_t digest[kDigestBytes];
    Finish(state->Data(), bytes->Data() + offset, size_t(count), uint64_t(bitLength), digest);
    return Md5Cpp::DigestArray(digest);
}

// Gives the words in the order CompressBlock uses, ready to be passed as x to the step functions.
Ref<System::Array<uint32_t>> Md5::ReadBlockWords(Ref<System::Array<uint8_t>> bytes, int32_t offset)
{
    Md5Cpp::CheckNotNull(bytes.Get(), "bytes");
    Md5Cpp::CheckRange(*bytes, offset, kBlockBytes);
    Ref<System::Array<uint32_t>> words = System::Array<uint32_t>::New(16);
    for (int32_t i = 0; i < 16; ++i)
        (*words)[i] = Md5Cpp::LoadLittle(bytes->Data() + offset + 4 * i);
    return words;
}

// The mask keeps the low five bits: 33 rotates by 1, and -1 by 31.
uint32_t Md5::RotateLeft(uint32_t x, int32_t shift)
{
    return std::rotl(x, shift & 31);
}

// One step of MD5_STEP as a function: the caller supplies the message word and constant and stores
// the result as the new a. Here b selects between c and d, bit by bit, as F does.
uint32_t Md5::StepF(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int32_t shift, uint32_t constant)
{
    return b + RotateLeft(a + ((b & c) | (~b & d)) + x + constant, shift);
}

uint32_t Md5::StepG(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int32_t shift, uint32_t constant)
{
    return b + RotateLeft(a + ((b & d) | (c & ~d)) + x + constant, shift);
}

uint32_t Md5::StepH(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int32_t shift, uint32_t constant)
{
    return b + RotateLeft(a + (b ^ c ^ d) + x + constant, shift);
}

uint32_t Md5::StepI(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int32_t shift, uint32_t constant)
{
    return b + RotateLeft(a + (c ^ (b | ~d)) + x + constant, shift);
}
} // namespace Ostrevan
