/*
 * Gathers input in m_Block and folds every full 64 bytes into the five words of m_State. Update
 * does the gathering and calls ProcessBlock; Finish sends the padding and the length through that
 * same Update, then writes the state out as bytes, high byte first. SHA1HexDigest runs the whole
 * sequence over a single buffer and spells the result in hexadecimal.
 */
#include "Runtime/Utilities/SHA1.h"

#include <algorithm>
#include <cstring>

namespace SHA1Cpp
{
constexpr size_t kBlockSize = 64;
constexpr size_t kLengthFieldSize = 8;

uint32_t RotateLeft(uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}
} // namespace SHA1Cpp

SHA1::SHA1() : m_State{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u} {}

void SHA1::Update(const void* bytes, size_t length)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    m_Length += length;
    while (length > 0)
    {
        // m_BlockFill is below 64 here, since a full block is processed and reset at once, so take
        // is at least 1 and the loop ends.
        const size_t take = std::min(length, SHA1Cpp::kBlockSize - m_BlockFill);
        std::memcpy(m_Block + m_BlockFill, data, take);
        m_BlockFill += take;
        data += take;
        length -= take;
        if (m_BlockFill == SHA1Cpp::kBlockSize)
        {
            ProcessBlock(m_Block);
            m_BlockFill = 0;
        }
    }
}

SHA1::Digest SHA1::Finish()
{
    using namespace SHA1Cpp;
    // Taken before the padding, because Update also adds the marker, zeros and length field to
    // m_Length.
    const uint64_t bits = m_Length * 8;
    const uint8_t marker = 0x80;
    const uint8_t zero = 0;
    Update(&marker, 1);
    // The zeros stop at byte 56, leaving room for the length. With 3 bytes of input the fill goes
    // from 4 to 56; with 60 it goes from 61 to 64, wraps to 0 and fills a second block up to 56.
    while (m_BlockFill != kBlockSize - kLengthFieldSize)
        Update(&zero, 1);
    uint8_t lengthField[kLengthFieldSize];
    for (size_t i = 0; i < kLengthFieldSize; ++i)
        lengthField[i] = static_cast<uint8_t>(bits >> (8 * (kLengthFieldSize - 1 - i)));
    Update(lengthField, kLengthFieldSize);
    Digest digest;
    for (size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<uint8_t>(m_State[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

void SHA1::ProcessBlock(const uint8_t* block)
{
    using SHA1Cpp::RotateLeft;
    uint32_t words[80];
    for (int i = 0; i < 16; ++i)
        words[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) |
                   (uint32_t(block[4 * i + 2]) << 8) | uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i)
        words[i] = RotateLeft(words[i - 3] ^ words[i - 8] ^ words[i - 14] ^ words[i - 16], 1);
    uint32_t a = m_State[0], b = m_State[1], c = m_State[2], d = m_State[3], e = m_State[4];
    for (int i = 0; i < 80; ++i)
    {
        uint32_t f = 0;
        uint32_t k = 0;
        if (i < 20)
            f = (b & c) | (~b & d), k = 0x5A827999u;
        else if (i < 40)
            f = b ^ c ^ d, k = 0x6ED9EBA1u;
        else if (i < 60)
            f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDCu;
        else
            f = b ^ c ^ d, k = 0xCA62C1D6u;
        const uint32_t next = RotateLeft(a, 5) + f + e + k + words[i];
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = next;
    }
    // The rounds worked on copies, so the state from before this block is still there to add to.
    m_State[0] += a;
    m_State[1] += b;
    m_State[2] += c;
    m_State[3] += d;
    m_State[4] += e;
}

core::string SHA1HexDigest(const void* bytes, size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    SHA1 hasher;
    hasher.Update(bytes, length);
    const SHA1::Digest digest = hasher.Finish();
    core::string text;
    for (uint8_t byte : digest)
    {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}
