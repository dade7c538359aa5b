#include "Runtime/Utilities/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Base64, DecodesKnownTextsAndSkipsBlanksWhenGivenRoom)
{
    struct Case
    {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {{"QQ==", "A"},
                          {"QUI=", "AB"},
                          {"QUJD", "ABC"},
                          {"QU JD", "ABC"},
                          {"QUJD\r\nRA==", "ABCD"},
                          {"\tQUJDRA", "ABCD"},           // padding may be left out
                          {"QQ==QUI=", "AAB"},            // "=" ends a group; reading goes on
                          {"TWFu", "Man"},
                          {"+/+/", std::string("\xfb\xff\xbf", 3)},
                          {"Q", ""}};                      // one character makes no byte
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        char out[32];
        memset(out, '#', sizeof(out));
        const size_t written = Base64Decode(c.text, strlen(c.text), out, sizeof(out));
        EXPECT_EQ(std::string(out, written), c.bytes);
        EXPECT_EQ(out[written], '#'); // nothing written past the result
        EXPECT_EQ(Base64Decode(c.text, strlen(c.text), nullptr, 0), c.bytes.size());
    }
}

TEST(Base64, ReturnsZeroWhenAnyCharacterIsOutsideTheAlphabet)
{
    for (const char* text : {"QU*D", "QUJD!", "-_==", "QU\x80J"})
    {
        SCOPED_TRACE(text);
        char out[16];
        EXPECT_EQ(Base64Decode(text, strlen(text), out, sizeof(out)), 0u);
        EXPECT_EQ(Base64Decode(text, strlen(text), nullptr, 0), 0u);
    }
}

TEST(Base64, AnswersSizesWithoutDecodingWhenGivenNoOutputOrNoText)
{
    char out[8];
    EXPECT_EQ(Base64Decode("QUJD", 0, out, sizeof(out)), 0u);
    EXPECT_EQ(Base64Decode(nullptr, 8, out, sizeof(out)), 8u * 3 / 4 + 3);
    EXPECT_EQ(Base64Decode("QUJD", 4, out, 0), 3u);
    // Room below both the bound and the exact length: nothing.
    EXPECT_EQ(Base64Decode("QUJDRA==", 8, out, 3), 0u);
    // Room for the exact length, though below the bound: decoded.
    EXPECT_EQ(Base64Decode("QUJDRA==", 8, out, 4), 4u);
    EXPECT_EQ(std::string(out, 4), "ABCD");
}
