#include "Runtime/Utilities/SpookyHash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace SpookyHashTestsLocal
{
// The published reference: the low 32 bits of hash1 (seeds 0) over the first n bytes of a buffer
// holding (i + 128) mod 256 at byte i, for n = 0 to 31.
constexpr uint32_t kReference[32] = {
    0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e, 0x53fe88a1, 0xf9f1a233,
    0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886, 0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9,
    0xf274736c, 0x7e9ac0df, 0xc7aed250, 0xb1015811, 0xe23470f5, 0x48ac20c4, 0xe2ab3cd5, 0x608f8363,
    0xd0639e68, 0xc4e8e7ab, 0x863c7c5b, 0x4ea63579, 0x99ae8622, 0x170c658b, 0x149ba493, 0x027bca7c,
};

struct ReferenceBuffer
{
    unsigned char bytes[512];
    ReferenceBuffer()
    {
        for (int i = 0; i < 512; ++i)
            bytes[i] = static_cast<unsigned char>(i + 128);
    }
};
} // namespace SpookyHashTestsLocal

TEST(SpookyHash, MatchesPublishedValuesWhenInputIsShort)
{
    using namespace SpookyHashTestsLocal;
    const ReferenceBuffer buffer;
    for (size_t length = 0; length < 32; ++length)
    {
        SCOPED_TRACE(testing::Message() << "length=" << length);
        EXPECT_EQ(static_cast<uint32_t>(ComputeSpookyHash128(buffer.bytes, length).halves[0]), kReference[length]);
    }
}

TEST(SpookyHash, IgnoresAlignmentWhenInputStartsAtOddAddress)
{
    // Both paths (short below 192 bytes, blocks above) read unaligned words through copies.
    using namespace SpookyHashTestsLocal;
    const ReferenceBuffer buffer;
    alignas(16) unsigned char shifted[520];
    for (size_t length : {5u, 31u, 191u, 192u, 300u, 500u})
    {
        SCOPED_TRACE(testing::Message() << "length=" << length);
        memcpy(shifted + 3, buffer.bytes, length);
        EXPECT_EQ(ComputeSpookyHash128(shifted + 3, length), ComputeSpookyHash128(buffer.bytes, length));
    }
}

TEST(SpookyHash, ChangesEveryHalfWhenOneByteOrSeedChanges)
{
    using namespace SpookyHashTestsLocal;
    ReferenceBuffer buffer;
    for (size_t length : {1u, 40u, 191u, 192u, 287u, 288u, 511u})
    {
        SCOPED_TRACE(testing::Message() << "length=" << length);
        const Hash128 original = ComputeSpookyHash128(buffer.bytes, length);
        buffer.bytes[length - 1] ^= 1;
        const Hash128 flipped = ComputeSpookyHash128(buffer.bytes, length);
        buffer.bytes[length - 1] ^= 1;
        EXPECT_NE(original.halves[0], flipped.halves[0]);
        EXPECT_NE(original.halves[1], flipped.halves[1]);
        EXPECT_NE(original.halves[0], ComputeSpookyHash128(buffer.bytes, length, 1, 0).halves[0]);
        EXPECT_NE(original.halves[1], ComputeSpookyHash128(buffer.bytes, length, 0, 1).halves[1]);
    }
}

TEST(SpookyHash, DiffersWhenOnlyTrailingZeroBytesDiffer)
{
    // The length is hashed too, so zero padding (the tail block is zero-filled) cannot collide.
    const unsigned char zeros[400] = {};
    for (size_t length : {0u, 15u, 31u, 191u, 200u, 287u})
    {
        SCOPED_TRACE(testing::Message() << "length=" << length);
        EXPECT_NE(ComputeSpookyHash128(zeros, length), ComputeSpookyHash128(zeros, length + 1));
    }
}
