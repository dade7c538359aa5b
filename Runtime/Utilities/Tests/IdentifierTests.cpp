// 128-bit identifiers and hashes, and their hexadecimal texts.
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/HexString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

// Within each byte the low digit comes first, so 0x1F becomes "f1" and 0xAB becomes "ba". The
// bytes themselves keep their order in memory.
TEST(GUID, WritesEachByteLowDigitFirstWhenMadeIntoText)
{
    GUID guid;
    const uint8_t bytes[16] = {0x1F, 0x00, 0xAB, 0xCD, 0x01, 0x02, 0x03, 0x04,
                               0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87};
    memcpy(guid.data, bytes, sizeof(bytes));
    EXPECT_STREQ(GUIDToString(guid).c_str(), "f100badc102030400f1e2d3c4b5a6978");
    EXPECT_EQ(GUIDToString(guid).size(), 32u);
    EXPECT_EQ(HashGUID(guid), guid.data[0] ^ guid.data[1] ^ guid.data[2] ^ guid.data[3]);
    EXPECT_STREQ(GUIDToString(GUID()).c_str(), "00000000000000000000000000000000");
}

TEST(GUID, GeneratesDistinctRandomVersionFourIdentifiers)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
    {
        const GUID guid = GenerateGUID();
        EXPECT_TRUE(guid.IsValid());
        uint8_t bytes[16];
        memcpy(bytes, guid.data, sizeof(bytes));
        EXPECT_EQ(bytes[6] >> 4, 4);           // version 4: random
        // The top two bits of byte 8 must be 1 and 0; the mask ignores the six random bits below
        // them.
        EXPECT_EQ(bytes[8] & 0xC0, 0x80);      // the RFC 4122 variant
        seen.insert(GUIDToString(guid).c_str());
    }
    EXPECT_EQ(seen.size(), 200u);
}

// Unlike a GUID, a hash writes the high digit first: 0x01 becomes "01" and 0xAB becomes "ab".
TEST(Hash128, WritesBytesInOrderHighDigitFirstWhenMadeIntoText)
{
    Hash128 hash;
    const uint8_t bytes[] = {0x01, 0xAB};
    Hash128FromBytes(hash, bytes, sizeof(bytes));
    EXPECT_STREQ(Hash128ToString(hash).c_str(), "01ab0000000000000000000000000000");
    EXPECT_EQ(HashHash128(hash), hash.halves[0] ^ hash.halves[1]);
}

TEST(Hash128, CopiesAtMostSixteenBytesAndZeroesTheRest)
{
    uint8_t bytes[20];
    for (int i = 0; i < 20; ++i)
        bytes[i] = uint8_t(i + 1);
    for (size_t length : {size_t(0), size_t(5), size_t(16), size_t(20)})
    {
        SCOPED_TRACE(length);
        Hash128 hash;
        // Starts with all bits set, so a byte that Hash128FromBytes left unwritten would show as
        // 0xFF instead of 0.
        hash.halves[0] = hash.halves[1] = ~uint64_t(0);
        Hash128FromBytes(hash, bytes, length);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(hash.bytes[i], i < length ? bytes[i] : 0);
    }
    EXPECT_TRUE(Hash128() == Hash128());
}

TEST(HexString, ConvertsBytesToTextAndBackWhenDigitsAreOfEitherCase)
{
    const uint8_t bytes[] = {0x00, 0x7F, 0x80, 0xFF, 0x3C};
    // Exactly ten digits with no room for a NUL: this overload writes two characters for each byte
    // and nothing after them, so the text has to be read with an explicit length.
    char text[10];
    BytesToHexString(bytes, sizeof(bytes), text);
    EXPECT_EQ(std::string(text, 10), "007f80ff3c");
    EXPECT_STREQ(BytesToHexString(bytes, sizeof(bytes)).c_str(), "007f80ff3c");
    EXPECT_STREQ(BytesToHexString(bytes, 0).c_str(), "");
    uint8_t back[5] = {};
    // The count is in bytes, not digits: 5 reads ten characters.
    HexStringToBytes("007F80fF3c", 5, back);
    EXPECT_EQ(memcmp(back, bytes, 5), 0);
    // Letters past "f" count on from 10: defined, if meaningless, values.
    uint8_t odd = 0;
    HexStringToBytes("g0", 1, &odd);
    EXPECT_EQ(odd, 0x00u); // 16 << 4 wraps to 0
    // "z" lies 25 letters after "a", so it counts as 10 + 25 = 35.
    HexStringToBytes("0z", 1, &odd);
    EXPECT_EQ(odd, 35u);
}
