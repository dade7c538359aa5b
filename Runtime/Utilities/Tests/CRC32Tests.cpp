/*
 * Checks the CRC-32 functions against known values, across split input, on empty ranges and in
 * both lookup tables. The running state from CRC32Begin is passed through updates and becomes a
 * checksum only in CRC32End.
 */
#include "Runtime/Utilities/CRC32.h"

#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(CRC32, MatchesTheStandardCheckValuesWhenHashingKnownTexts)
{
    struct Case
    {
        const char* text;
        uint32_t crc;
    };
    // The IEEE 802.3 / zlib check values.
    const Case cases[] = {{"", 0x00000000u},
                          {"a", 0xE8B7BE43u},
                          {"abc", 0x352441C2u},
                          {"123456789", 0xCBF43926u},
                          {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const size_t length = strlen(c.text);
        EXPECT_EQ(CRC32End(CRC32Update(CRC32Begin(), c.text, length)), c.crc);
        // The same text again through the overload that takes a begin and end pointer and changes
        // the state in place.
        uint32_t state = CRC32Begin();
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(c.text);
        CRC32Update(&state, bytes, bytes + length);
        EXPECT_EQ(CRC32End(state), c.crc);
    }
}

TEST(CRC32, GivesTheSameValueWhenUpdatedPieceByPiece)
{
    const std::string text = "archive data, hashed in pieces of any size, gives one checksum";
    const uint32_t whole = ComputeCRC32(text.data(), text.size());
    // The text has 62 characters, so the splits run 0, 7 and so on to 56; the first makes the
    // leading piece empty.
    for (size_t split = 0; split <= text.size(); split += 7)
    {
        SCOPED_TRACE(split);
        uint32_t state = CRC32Update(CRC32Begin(), text.data(), split);
        state = CRC32Update(state, text.data() + split, text.size() - split);
        EXPECT_EQ(CRC32End(state), whole);
    }
}

TEST(CRC32, LeavesTheStateWhenTheInPlaceRangeIsEmptyOrReversed)
{
    const uint8_t bytes[4] = {1, 2, 3, 4};
    uint32_t state = 0x12345678u;
    CRC32Update(&state, bytes, bytes);
    // The begin pointer lies past the end pointer, which must count as nothing to read.
    CRC32Update(&state, bytes + 3, bytes + 1);
    EXPECT_EQ(state, 0x12345678u);
}

TEST(CRC32, BuildsTheStartupTableEqualToTheConstantOneWhenTheRegistryRuns)
{
    // The shared test main ran the start-up pass, which registered and ran the builder.
    EXPECT_EQ(memcmp(GetCRC32StartupTable(), GetCRC32ConstantTable(), 256 * sizeof(uint32_t)), 0);
    // Index 0x80 shifts right seven times to 1, and the eighth step shifts that out and xors in
    // the polynomial, so the entry is the polynomial itself.
    EXPECT_EQ(GetCRC32ConstantTable()[0x80], 0xEDB88320u); // the reflected polynomial
    RegisterCRC32Table();                                    // a second registration changes nothing
    EXPECT_EQ(memcmp(GetCRC32StartupTable(), GetCRC32ConstantTable(), 256 * sizeof(uint32_t)), 0);
}
