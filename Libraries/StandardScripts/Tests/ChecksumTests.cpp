// Adler-32 of bytes and texts against zlib's, and the byte hash's known values.
#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "Libraries/StandardScripts/Tests/ByteArrays.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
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
