// Adler-32 of bytes and texts against zlib's, and the byte hash's known values.
#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "Libraries/StandardScripts/Tests/ByteArrays.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace StandardScriptsTests::ChecksumTestsCpp
{
using Ostrevan::Checksum;
using ScriptRuntime::Ref;


TEST(Checksum, Adler32EqualsZlibWhenSeedHalvesAreReduced)
{
    // Lengths around the reduction block (3800) and zlib's (5552); seeds 1 (a new checksum) and others
    // whose halves are below 65521, where zlib agrees.
    const size_t lengths[] = {1, 2, 3799, 3800, 3801, 5552, 5553, 100000};
    const uint32_t seeds[] = {1u, 0u, 0x1234ABCDu, (65520u << 16) | 65520u};
    for (size_t length : lengths)
        for (uint32_t seed : seeds)
        {
            SCOPED_TRACE(testing::Message() << "length=" << length << " seed=" << seed);
            const ByteVector bytes = RandomBytes(length, static_cast<uint32_t>(length) ^ seed);
            EXPECT_EQ(Checksum::Adler32(ByteArray(bytes), seed), adler32(seed, bytes.data(), static_cast<uInt>(length)));
        }
    // All 0xFF bytes make the sums grow fastest: still within 32 bits between reductions.
    const ByteVector ones(20000, 0xFF);
    EXPECT_EQ(Checksum::Adler32(ByteArray(ones), 1u), adler32(1u, ones.data(), static_cast<uInt>(ones.size())));
}

TEST(Checksum, Adler32GivesTheBlockRulesValuesWhenGivenKnownInputs)
{
    // The values of the reduce-after-every-block rule, worked out apart from zlib; the seeds of the last
    // rows have halves of 65521 or more, which the sums reduce with the first block.
    struct Case
    {
        ByteVector bytes;
        uint32_t seed;
        uint32_t expected;
    };
    ByteVector counting;
    for (int repeat = 0; repeat < 40; ++repeat)
        for (int value = 0; value < 256; ++value)
            counting.push_back(static_cast<uint8_t>(value));
    const Case cases[] = {
        {ByteVector{'a'}, 1u, 0x00620062u},
        {ByteVector{'a', 'b', 'c'}, 1u, 0x024D0127u},
        {ByteVector{'W', 'i', 'k', 'i', 'p', 'e', 'd', 'i', 'a'}, 1u, 0x11E60398u},
        {counting, 0x0000FFFFu, 0xFC93ED2Bu},
        {ByteVector{0xFF}, 0xFFFFFFFFu, 0x011B010Du},
        {ByteVector(20, 0xFF), 0xFFF1FFF1u, 0xD12E13ECu},
        {ByteVector(20000, 0xFF), 0xFFFFFFFFu, 0x973BD671u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "length=" << c.bytes.size() << " seed=" << c.seed);
        EXPECT_EQ(Checksum::Adler32(ByteArray(c.bytes), c.seed), c.expected);
        std::u16string text(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(Checksum::Adler32(System::String::New(text), c.seed), c.expected);
    }
}

TEST(Checksum, Adler32ReturnsTheSeedUnchangedWhenInputIsEmpty)
{
    // zlib reduces seed halves of 65521 or more; the library keeps the seed as given.
    for (uint32_t seed : {1u, 0u, 0xFFFFFFFFu, 0xFFF1FFF1u})
    {
        SCOPED_TRACE(seed);
        EXPECT_EQ(Checksum::Adler32(ByteArray(ByteVector{}), seed), seed);
        EXPECT_EQ(Checksum::Adler32(System::String::New(u""), seed), seed);
    }
}

TEST(Checksum, Adler32TakesTheLowByteOfEachCharacterWhenGivenText)
{
    const std::u16string text = u"Level \u00e9\u0141\u20ac\U0001F600 \u0100\u01ff end";
    ByteVector lowBytes;
    for (char16_t c : text)
        lowBytes.push_back(static_cast<uint8_t>(c & 0xFF));
    EXPECT_EQ(Checksum::Adler32(System::String::New(text), 1u), Checksum::Adler32(ByteArray(lowBytes), 1u));
    EXPECT_EQ(Checksum::Adler32(System::String::New(text), 77u), Checksum::Adler32(ByteArray(lowBytes), 77u));
    // A long text, with high bytes that must be dropped, continues one sum across many pieces.
    std::u16string longText;
    ByteVector longLowBytes;
    for (size_t i = 0; i < 10000; ++i)
    {
        longText += static_cast<char16_t>(0x0100 * (i % 7) + (i * 31) % 256);
        longLowBytes.push_back(static_cast<uint8_t>((i * 31) % 256));
    }
    EXPECT_EQ(Checksum::Adler32(System::String::New(longText), 0xFFFFFFFFu),
              Checksum::Adler32(ByteArray(longLowBytes), 0xFFFFFFFFu));
}

TEST(Checksum, Hash32GivesItsKnownValuesWhenInputIsEmptyOrAbc)
{
    EXPECT_EQ(Checksum::Hash32(ByteArray(ByteVector{})), -1494218850);
    EXPECT_EQ(Checksum::Hash32(ByteArray("abc")), -34757373);
}

TEST(Checksum, RaisesNullReferenceWhenInputIsNull)
{
    using ScriptAPIFixtures::RaisedBy;
    EXPECT_EQ(RaisedBy([] { Checksum::Adler32(Ref<System::Array<uint8_t>>(), 1u); }).className,
              "NullReferenceException");
    EXPECT_EQ(RaisedBy([] { Checksum::Adler32(Ref<System::String>(), 1u); }).className,
              "NullReferenceException");
    EXPECT_EQ(RaisedBy([] { Checksum::Hash32(Ref<System::Array<uint8_t>>()); }).className,
              "NullReferenceException");
}
} // namespace StandardScriptsTests::ChecksumTestsCpp
