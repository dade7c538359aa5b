/*
 * Compares ComputeSpookyHash128 with fixed values at lengths on both sides of the change from the
 * short to the long form, then checks what such values do not show: that alignment has no effect,
 * that seeds and length do, and that calls can be chained. One form of the function starts from
 * zero seeds and returns a Hash128. The other takes two words by reference, reads them as seeds
 * and overwrites them with the hash; the Seeded helper wraps it.
 */
#include "Runtime/Utilities/SpookyHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
// The halves of the result serve as the in-out words: they go in holding the seeds and come back
// holding the hash, so the caller's own values stay unchanged.
Hash128 Seeded(const void* data, size_t length, uint64_t seed1, uint64_t seed2)
{
    Hash128 hash;
    hash.halves[0] = seed1;
    hash.halves[1] = seed2;
    ComputeSpookyHash128(data, length, hash.halves[0], hash.halves[1]);
    return hash;
}

// The published algorithm's own check: bytes i + 128, both seeds 0, the low 32 bits of hash1.
uint32_t LowWordOfPattern(size_t length)
{
    // length must not exceed these 512 bytes; the longest asked for is 199. The pattern wraps in
    // the cast: byte 127 is 255 and byte 128 is 0.
    uint8_t bytes[512];
    for (size_t i = 0; i < sizeof(bytes); ++i)
        bytes[i] = static_cast<uint8_t>(i + 128);
    // For length 0 the half is 0x232706fc6bf50919, which is cut to 0x6bf50919, the first value in
    // the table below.
    return static_cast<uint32_t>(ComputeSpookyHash128(bytes, length).halves[0]);
}
} // namespace

TEST(SpookyHash, MatchesThePublishedValuesWhenInputIsShort)
{
    // The entry at index n belongs to the first n bytes of the pattern, so the 32 entries cover
    // lengths 0 to 31 and their order must not change.
    const uint32_t expected[] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e,
                                 0x53fe88a1, 0xf9f1a233, 0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886,
                                 0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9, 0xf274736c, 0x7e9ac0df,
                                 0xc7aed250, 0xb1015811, 0xe23470f5, 0x48ac20c4, 0xe2ab3cd5, 0x608f8363,
                                 0xd0639e68, 0xc4e8e7ab, 0x863c7c5b, 0x4ea63579, 0x99ae8622, 0x170c658b,
                                 0x149ba493, 0x027bca7c};
    for (size_t length = 0; length < sizeof(expected) / sizeof(expected[0]); ++length)
    {
        SCOPED_TRACE(testing::Message() << "length " << length);
        EXPECT_EQ(LowWordOfPattern(length), expected[length]);
    }
}

// Around 192 bytes the long form (12-word state, 96-byte blocks) takes over from the short one.
TEST(SpookyHash, MatchesReferenceValuesWhenInputCrossesToTheLongForm)
{
    // These belong to lengths 190 to 199: the first two still take the short form, the rest the
    // long one.
    const uint32_t expected[] = {0x11efbbae, 0xe13d9e19, 0x77e012bd, 0x2d05114c, 0xaecf2ddd,
                                 0xb2a2b4aa, 0xb9429546, 0x55dce815, 0xc89138f8, 0x46dcae20};
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
    {
        SCOPED_TRACE(testing::Message() << "length " << 190 + i);
        EXPECT_EQ(LowWordOfPattern(190 + i), expected[i]);
    }
}

TEST(SpookyHash, GivesBothHalvesWhenSeedsAreZero)
{
    // 300 bytes take the long form, while the 5-byte text takes the short one, so both halves are
    // checked in each.
    uint8_t counting[300];
    for (size_t i = 0; i < sizeof(counting); ++i)
        counting[i] = static_cast<uint8_t>(i);
    const Hash128 text = ComputeSpookyHash128("Quarn", 5);
    EXPECT_EQ(text.halves[0], 0x4984d9d7bc2ec8a3ull);
    EXPECT_EQ(text.halves[1], 0x066405fc93e5328bull);
    const Hash128 bytes = ComputeSpookyHash128(counting, sizeof(counting));
    EXPECT_EQ(bytes.halves[0], 0x7c863b3733cc61faull);
    EXPECT_EQ(bytes.halves[1], 0xcc0a758a5f29e7cfull);
}

TEST(SpookyHash, ReadsUnalignedInputLikeAlignedInput)
{
    // One byte more than the longest input, so that reading 259 bytes from storage + 1 stays
    // inside. As the array is aligned to 16, storage + 1 never is.
    alignas(16) uint8_t storage[260];
    for (size_t i = 0; i < sizeof(storage); ++i)
        storage[i] = static_cast<uint8_t>(i * 13 + 5);
    alignas(16) uint8_t copy[259];
    std::memcpy(copy, storage + 1, sizeof(copy));
    // 7 and 31 stay in the short form, 200 and 259 reach the long one.
    for (size_t length : {7u, 31u, 200u, 259u})
    {
        const Hash128 unaligned = ComputeSpookyHash128(storage + 1, length);
        const Hash128 aligned = ComputeSpookyHash128(copy, length);
        EXPECT_EQ(unaligned, aligned) << "length " << length;
    }
}

TEST(SpookyHash, ChangesWhenEitherSeedChanges)
{
    const Hash128 base = Seeded("job", 3, 0, 0);
    EXPECT_EQ(base, ComputeSpookyHash128("job", 3)) << "the two-argument form starts from seeds 0 and 0";
    EXPECT_FALSE(Seeded("job", 3, 1, 0) == base);
    EXPECT_FALSE(Seeded("job", 3, 0, 1) == base);
}

TEST(SpookyHash, DiffersWhenOnlyTrailingZeroBytesDiffer)
{
    // The length is hashed too, so zero padding (the tail block is zero-filled) cannot collide.
    const unsigned char zeros[400] = {};
    // Each length is compared with the next one up. 191 and 192 lie on either side of the change
    // of form, and 287 grows into 288, exactly three 96-byte blocks.
    for (size_t length : {0u, 15u, 31u, 191u, 200u, 287u})
    {
        SCOPED_TRACE(testing::Message() << "length " << length);
        EXPECT_FALSE(ComputeSpookyHash128(zeros, length) == ComputeSpookyHash128(zeros, length + 1));
    }
}

// Both words, bytes i + 128, at the short form's edges and past them. Made once by a small program
// calling SpookyHash::Hash128 of Bob Jenkins' SpookyV2.cpp (the npm package spookyhash 2.0.0, its
// src/ folder) on the same bytes and seeds:
//   g++ -O1 make_tables.cpp SpookyV2.cpp && ./a.out
// Zero bytes from seeds 0 and 0 give the empty message's hash, not 0.
TEST(SpookyHash, MatchesReferenceWordsWhenLengthIsAtTheFormsEdges)
{
    // Both 64-bit words are compared in full here, where the tables above keep only 32 bits of the
    // first.
    struct Case
    {
        size_t length;
        uint64_t seed1;
        uint64_t seed2;
        uint64_t hash1;
        uint64_t hash2;
    };
    const Case cases[] = {
        {0, 0x0000000000000000ull, 0x0000000000000000ull, 0x232706fc6bf50919ull, 0x8b72ee65b4e851c7ull},
        {1, 0x0000000000000000ull, 0x0000000000000000ull, 0xa3bf77d970de1d26ull, 0x7585c07813503b1bull},
        {191, 0x0000000000000000ull, 0x0000000000000000ull, 0x57067b56e13d9e19ull, 0x2f4af0dc8be304d6ull},
        {192, 0x0000000000000000ull, 0x0000000000000000ull, 0x246ed6ee77e012bdull, 0xd3aeed226839e477ull},
        {1000, 0x0000000000000000ull, 0x0000000000000000ull, 0xa7b4843f78852c1bull, 0x6644df49ececbd74ull},
        {0, 0x0123456789abcdefull, 0xfedcba9876543210ull, 0x9650bc819f542799ull, 0xf0d126948b81e07full},
        {1000, 0x0123456789abcdefull, 0xfedcba9876543210ull, 0x10990eb72ddcccd5ull, 0x104892099291ca13ull},
    };
    // As long as the longest case: 1000 bytes are ten 96-byte blocks and a tail of 40.
    uint8_t bytes[1000];
    for (size_t i = 0; i < sizeof(bytes); ++i)
        bytes[i] = static_cast<uint8_t>(i + 128);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "length " << c.length << ", seeds " << c.seed1 << ", " << c.seed2);
        const Hash128 hash = Seeded(bytes, c.length, c.seed1, c.seed2);
        EXPECT_EQ(hash.halves[0], c.hash1);
        EXPECT_EQ(hash.halves[1], c.hash2);
    }
}

// The words carry the first value's hash into the second's: the fingerprint of the sequence.
TEST(SpookyHash, FingerprintsTheSequenceWhenCallsChain)
{
    uint64_t hash1 = 0;
    uint64_t hash2 = 0;
    ComputeSpookyHash128("probe", 5, hash1, hash2);
    const Hash128 first = ComputeSpookyHash128("probe", 5);
    EXPECT_EQ(hash1, first.halves[0]);
    EXPECT_EQ(hash2, first.halves[1]);
    // The words are deliberately not reset: they still hold the hash of "probe", which becomes the
    // seed of this call.
    ComputeSpookyHash128("light", 5, hash1, hash2);
    const Hash128 sequence = Seeded("light", 5, first.halves[0], first.halves[1]);
    EXPECT_EQ(hash1, sequence.halves[0]);
    EXPECT_EQ(hash2, sequence.halves[1]);
    // The same two values in the other order must give another fingerprint, so the order counts as
    // well as the content.
    const Hash128 reversed = Seeded("probe", 5, ComputeSpookyHash128("light", 5).halves[0],
                                    ComputeSpookyHash128("light", 5).halves[1]);
    EXPECT_FALSE(reversed == sequence);
    EXPECT_FALSE(sequence == ComputeSpookyHash128("probelight", 10)) << "a sequence is not the concatenation";
}
