// Hash64Bytes and Hash64BytesWithSeed: reference values on every length branch (0 to 16, 17 to 32,
// 33 to 64, above 64 bytes), the seeded form's relation to the unseeded one, unaligned input.
#include "Runtime/Utilities/CityHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// The seeded column of the table below was made with this seed. Changing it means making that
// column again, along with the seeded literal in the empty-input test.
constexpr uint64_t kSeed = 1234567;
// This is the hash of an empty input and also the amount the seeded form subtracts before it
// mixes. Both uses share one value, so an empty input enters the seeded mix as 0.
constexpr uint64_t kK2 = 0x9ae16a3b2f90404full;

// The algorithm's own test bytes (its test program's generator).
std::vector<uint8_t> ReferenceBytes(size_t count)
{
    // The state starts the same on every call and count only decides where the loop stops. A
    // shorter result is therefore a prefix of a longer one: ReferenceBytes(300) equals the first
    // 300 bytes of ReferenceBytes(1000).
    std::vector<uint8_t> bytes(count);
    uint64_t a = 9;
    uint64_t b = 777;
    for (size_t i = 0; i < count; ++i)
    {
        // The order matters, because b adds the a that was just updated. In the first round a
        // becomes 9 + 777 = 786 and b becomes 777 + 786 = 1563, before either is multiplied. The
        // sums and products rely on unsigned wraparound modulo 2^64.
        a += b;
        b += a;
        a = (a ^ (a >> 41)) * 0xc3a5c85c97cb3127ull;
        b = (b ^ (b >> 41)) * 0xc3a5c85c97cb3127ull + i;
        // Keeps bits 37 to 44 of b; the cast drops everything above them.
        bytes[i] = static_cast<uint8_t>(b >> 37);
    }
    return bytes;
}
} // namespace

// The first bytes of ReferenceBytes, unseeded and with kSeed. Made once by a small program calling
// absl::hash_internal::CityHash64 and CityHash64WithSeed (CityHash 1.1 as Debian 12 ships it in
// Abseil, libabsl20220623) on the same bytes:
//   g++ -O1 make_tables.cpp /usr/lib/x86_64-linux-gnu/libabsl_city.so.20220623 && ./a.out
// Length 0 is also the first row of the algorithm's published test table.
TEST(Hash64Bytes, MatchesReferenceValuesWhenLengthIsOnEveryBranch)
{
    struct Case
    {
        size_t length;
        uint64_t hash;
        uint64_t seeded;
    };
    // The lengths run without a gap from 0 to 65, so both sides of 16, 32 and 64 are covered. 127,
    // 128 and 129 then surround a multiple of 64, and 1000 takes the long-input path through many
    // blocks.
    const Case cases[] = {
        {0, 0x9ae16a3b2f90404full, 0x75106db890237a4aull},   {1, 0xf592025a96e41782ull, 0x6454bf2bf3887eadull},
        {2, 0x3dd1fc3f768cb689ull, 0x410b559c4d39f2bfull},   {3, 0x87cbba12f9cfba24ull, 0xfd0a3052b5e20d71ull},
        {4, 0x0bbd10179d5f1bb5ull, 0xba7dafde99c57c0aull},   {5, 0xac4cfd70d68fdce0ull, 0x9d924eb8d2d01307ull},
        {6, 0xb5f924fe440f3058ull, 0x8edb0116464a498dull},   {7, 0x5d913e0b64412450ull, 0x181dfc3a91dda47cull},
        {8, 0xec8e16f499899345ull, 0x564c07a451124037ull},   {9, 0xbdfb4a93277911f1ull, 0x2fe1da4ac369a7e7ull},
        {10, 0x50f080cfd185cfeaull, 0x66f4195ab89eac5cull},  {11, 0x0925492a8206e725ull, 0x3b4035d1105cb82aull},
        {12, 0x5a33ae8529cdfc06ull, 0x817d138b68702616ull},  {13, 0xce3d0c0aca295a27ull, 0x84b7a38a57222873ull},
        {14, 0x1ee31a52d126df0cull, 0xcc60e25a4edc95f8ull},  {15, 0x1069c03a33af7ab1ull, 0xd78044b5182a1043ull},
        {16, 0xb16cbeb13d01a441ull, 0x56993ffee70c0e73ull},  {17, 0xc5aa7ea87bfee0c4ull, 0x3ed47fd5149f765bull},
        {18, 0x5f1b06186735a921ull, 0x84a65f5a759a7d79ull},  {19, 0x795a1af5726e8a93ull, 0xb43ae9f203e2b304ull},
        {20, 0x5217f0003c789709ull, 0x69ce3be606c912b3ull},  {21, 0xf59d9d372cecfefeull, 0xc140ba4c33281be4ull},
        {22, 0x5e2ba01296c902abull, 0x77846c98257c319full},  {23, 0x14e6e9dc8f90547aull, 0x313238d4a5cb2b8full},
        {24, 0x007bc9206a2aaa7aull, 0x001f59d602337a8dull},  {25, 0xf223b8e77e7edacbull, 0x43d3e9ea7f0397d8ull},
        {26, 0xa599e6cd37f09a80ull, 0x201848ff1ff4666bull},  {27, 0x6e2bcc2b0911aecdull, 0x12e6d4a0c479d221ull},
        {28, 0x61f97e1d6c3ec58aull, 0xec06d2875f72e1efull},  {29, 0xfdeb66741fdbee44ull, 0x1c37ee7276085699ull},
        {30, 0xa49ffce84e660570ull, 0x4e6a7c5560957057ull},  {31, 0x06e65024d181ada0ull, 0xcc1578f9dec0d5a4ull},
        {32, 0xdfd34f271d38b837ull, 0xd1c77c2c826baccdull},  {33, 0x1b0c9524abb4f39full, 0xffc889acad65e33dull},
        {34, 0x5d804ca635cc4a3cull, 0x1a4a318e05401083ull},  {35, 0x975cf1140829f764ull, 0x05ffdadf2da6291full},
        {36, 0xcec014f2830a68f1ull, 0x748d2319a761d2ebull},  {37, 0x93808ebef8fa44aaull, 0x64ad742fa12919acull},
        {38, 0x64230bb31b904bc3ull, 0xb6494cd8fb614744ull},  {39, 0xf6a7876164009975ull, 0x3392366a9c972ff4ull},
        {40, 0x3f9e95ef634cd4e9ull, 0xe23243075998342full},  {41, 0x151f63c812a598e8ull, 0xb7972a79345a4994ull},
        {42, 0xe5c29e92475460f2ull, 0x79c82b06c83f23f7ull},  {43, 0xa2b87440950f7159ull, 0x301c8a9620225722ull},
        {44, 0x7df54dd9fb8d43a9ull, 0x71051298830560a8ull},  {45, 0x1471970c0fd34b00ull, 0x1c8a2973786a8988ull},
        {46, 0x80a985a3f7d0920eull, 0x0f37fdad77c93f6full},  {47, 0x6245772b68f82a4dull, 0x2733f0bd76d556c3ull},
        {48, 0xa5f63d91c6fd93c6ull, 0x9de3a897be7791d0ull},  {49, 0x76974faf5d2a7babull, 0x92766674b3591eb4ull},
        {50, 0x99fc4f6e082e2db1ull, 0xd0373ae2806bc6adull},  {51, 0x6de2b16e8ffc8f87ull, 0xbbf4223eabc8fe0aull},
        {52, 0xd080fee341843682ull, 0xadad22d313ff3964ull},  {53, 0x0916d299676abc45ull, 0xc4301c81c8def4c6ull},
        {54, 0xb5c5e7d47e32880full, 0x7dc1bd42daac8569ull},  {55, 0xb7c6b8c8e4fe72bcull, 0x8602401e422f37d6ull},
        {56, 0x4e80184783e372b0ull, 0xe71dcf56ef981a6dull},  {57, 0x3857ba4e62671686ull, 0xb864792f2b7e5393ull},
        {58, 0x60d22dbc5df7c6d0ull, 0xa1a1d335bbb273f5ull},  {59, 0x57e86004615e34daull, 0xf962243692c2ea63ull},
        {60, 0x2a1d1f1a2b20fffbull, 0xb6ff92ab36a8b5d5ull},  {61, 0xbeeae8392d3b07eaull, 0x2b0e07b4766385fdull},
        {62, 0x0da96b1eaba945deull, 0xa18c358f446ab1fcull},  {63, 0xc3878e9ea97d4c23ull, 0xa91789c279fb3d31ull},
        {64, 0x2c4b8589f2e6f719ull, 0xf67dd1758c76366cull},  {65, 0xb75b0f2c52c8896aull, 0x65fbfd7b7d4030b1ull},
        {127, 0xf9e32c2ef13b2a80ull, 0xae31c03f27829724ull}, {128, 0x280a58e5e0296ea3ull, 0x6bfc0e770f3d7355ull},
        {129, 0x8c9c117bdcf04da6ull, 0xa24a87291386431cull}, {1000, 0x6b9e250d097cafe3ull, 0x93bb5534918d6f8full},
    };
    // Each row hashes a prefix of this one buffer, so it must stay at least as long as the largest
    // length in the table.
    const std::vector<uint8_t> bytes = ReferenceBytes(1000);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "length " << c.length);
        EXPECT_EQ(Hash64Bytes(bytes.data(), c.length), c.hash);
        EXPECT_EQ(Hash64BytesWithSeed(bytes.data(), c.length, kSeed), c.seeded);
    }
}

TEST(Hash64Bytes, GivesTheAlgorithmsConstantWhenInputIsEmpty)
{
    // A null pointer is valid input as long as the length is 0, so the hash must not read through
    // it before it has looked at the length.
    EXPECT_EQ(Hash64Bytes(nullptr, 0), kK2);
    // Follows from the seeded relation: the unseeded hash minus kK2 is 0 here, so this is the mix
    // of 0 and kSeed. It is the seeded value of the table's first row.
    EXPECT_EQ(Hash64BytesWithSeed(nullptr, 0, kSeed), 0x75106db890237a4aull);
}

// The seeded form is the 128-to-64-bit mix of (unseeded hash minus k2, seed), on every branch.
TEST(Hash64BytesWithSeed, EqualsTheMixOfTheUnseededHashWhenSeeded)
{
    const std::vector<uint8_t> bytes = ReferenceBytes(300);
    // The bound is inclusive, so 301 lengths are tried, from the empty input up to the whole
    // buffer.
    for (size_t length = 0; length <= bytes.size(); ++length)
    {
        SCOPED_TRACE(testing::Message() << "length " << length);
        // Seed 0 is mixed like any other seed, so it is not a shortcut to the unseeded hash. The
        // subtraction in the expected value may wrap: at length 2 the hash 0x3dd1fc3f768cb689 is
        // smaller than kK2, and the unsigned result is still the one the mix needs.
        for (uint64_t seed : {uint64_t{0}, kSeed, ~uint64_t{0}})
            EXPECT_EQ(Hash64BytesWithSeed(bytes.data(), length, seed),
                      Hash128To64(Hash64Bytes(bytes.data(), length) - kK2, seed));
    }
    // The loop compares against Hash128To64 and would also pass if that mix ignored its second
    // argument. This line shows that the seed does reach the result.
    EXPECT_NE(Hash64BytesWithSeed(bytes.data(), 40, 1), Hash64BytesWithSeed(bytes.data(), 40, 2));
}

TEST(Hash64Bytes, ReadsUnalignedInputLikeAlignedInput)
{
    // One byte more than the longest length, because the hashed input starts at offset 1. That
    // offset makes the address odd, so any load wider than a byte is unaligned.
    const std::vector<uint8_t> bytes = ReferenceBytes(400);
    alignas(16) uint8_t copy[399];
    std::memcpy(copy, bytes.data() + 1, sizeof(copy));
    // 3, 7, 15, 31 and 63 each sit just below a power of two, which leaves odd tails to read; 399
    // uses the whole copy.
    for (size_t length : {3u, 7u, 15u, 31u, 63u, 200u, 399u})
    {
        SCOPED_TRACE(testing::Message() << "length " << length);
        EXPECT_EQ(Hash64Bytes(bytes.data() + 1, length), Hash64Bytes(copy, length));
    }
}

// Every byte counts, on each branch: the head, the middle and the tail.
TEST(Hash64Bytes, ChangesWhenAnyByteChanges)
{
    std::vector<uint8_t> bytes = ReferenceBytes(1000);
    for (size_t length : {1u, 5u, 16u, 17u, 32u, 33u, 64u, 65u, 1000u})
    {
        // Computed once per length, so each flip below must be undone before the next position is
        // tried.
        const uint64_t base = Hash64Bytes(bytes.data(), length);
        // For length 1 all three positions are byte 0; the repeat is harmless because the byte is
        // restored each time.
        for (size_t at : {size_t{0}, length / 2, length - 1})
        {
            SCOPED_TRACE(testing::Message() << "length " << length << ", byte " << at);
            bytes[at] ^= 0x01;
            EXPECT_NE(Hash64Bytes(bytes.data(), length), base);
            // The same XOR a second time restores the byte, so the next position again differs
            // from base by a single bit.
            bytes[at] ^= 0x01;
        }
    }
}
