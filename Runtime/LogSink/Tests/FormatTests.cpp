/*
 * Checks where the formatters cut, how they terminate and what they return. Format is tried around
 * its fixed limit, FormatToBuffer with small sizes and marker bytes that reveal a write too far.
 */
#include "Runtime/LogSink/Format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Format, CutsOutputAt10239CharactersWhenTextIsLonger)
{
    struct Case
    {
        size_t length;
        size_t expected;
    };
    // The limit is the 10240-byte buffer less its NUL, so 10239 characters still fit and 10240 is
    // the first length to lose one.
    const Case cases[] = {{0, 0}, {10238, 10238}, {10239, 10239}, {10240, 10239}, {20000, 10239}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "length=" << c.length);
        std::string text(c.length, 'x');
        core::string result = Format("%s", text.c_str());
        EXPECT_EQ(result.size(), c.expected);
        EXPECT_EQ(std::string(result.c_str()), text.substr(0, c.expected));
    }
}

TEST(Format, FormatsArgumentsUnderTempAllocWhenBuildingMessages)
{
    // The %05.1f pads 2.5 with zeros to five characters, 002.5, and %x turns 255 into ff.
    core::string result = Format("%s %d %05.1f %x", "joint", -3, 2.5, 255u);
    EXPECT_STREQ(result.c_str(), "joint -3 002.5 ff");
    EXPECT_EQ(result.get_memory_label(), kMemTempAlloc);
}

TEST(FormatToBuffer, ReturnsSmallerOfSizeAndLengthAndTerminatesWhenFormatting)
{
    struct Case
    {
        const char* text;
        int expectedResult;
        const char* expectedBuffer;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"abc", 3, "abc"},
        {"abcdefg", 7, "abcdefg"},  // fills the buffer exactly, NUL in the last byte
        {"abcdefgh", 8, "abcdefg"}, // one too long: cut, result is the size
        {"abcdefghijklmnop", 8, "abcdefg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // One byte larger than the size passed below, so that the last '#' shows whether the call
        // stayed within its 8 bytes.
        char buffer[9];
        memset(buffer, '#', sizeof(buffer));
        int result = FormatToBuffer(buffer, 8, "%s", c.text);
        EXPECT_EQ(result, c.expectedResult);
        EXPECT_STREQ(buffer, c.expectedBuffer);
        EXPECT_EQ(buffer[8], '#'); // nothing written past the given size
    }
}

TEST(FormatToBuffer, WritesNothingWhenBufferIsEmpty)
{
    char buffer[2] = {'#', '#'};
    EXPECT_EQ(FormatToBuffer(buffer, 0, "%s", "abc"), 0);
    EXPECT_EQ(buffer[0], '#');

    // Size 1 has room for the NUL alone. The result 1 equals the size, which marks the text as
    // cut.
    EXPECT_EQ(FormatToBuffer(buffer, 1, "%s", "abc"), 1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], '#');
}
