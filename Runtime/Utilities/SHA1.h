#pragma once
// SHA-1 (FIPS 180-4) of a byte sequence, fed in pieces of any size. Names derived from texts (the
// bundle cache's older entry names) are its digests; it is no protection against a chosen input.
// A hasher is used by one thread at a time.
#include "Runtime/Core/Containers/String.h"

#include <array>
#include <cstddef>
#include <cstdint>

class SHA1
{
public:
    using Digest = std::array<uint8_t, 20>;

    SHA1();
    void Update(const void* bytes, size_t length);
    // The digest of everything fed since construction; the hasher is spent afterwards.
    Digest Finish();

private:
    void ProcessBlock(const uint8_t* block);

    uint32_t m_State[5];
    uint64_t m_Length = 0; // bytes fed
    uint8_t m_Block[64];
    size_t m_BlockFill = 0;
};

// The 40 lower-case hexadecimal digits of the digest of the bytes.
core::string SHA1HexDigest(const void* bytes, size_t length);
