/*
 * Parses colour names and # hex strings into 8-bit RGBA and compares the result and the output
 * colour exactly. Names match in full and ignore case, and hex forms have 3, 4, 6 or 8 digits. A
 * failed parse leaves opaque white in the output.
 */
#include "Runtime/Math/HtmlColor.h"

#include <gtest/gtest.h>

namespace HtmlColorTests
{
struct Case
{
    const char* text;
    bool parses;
    ColorRGBA32 color;
};

const ColorRGBA32 kWhite(255, 255, 255, 255);

TEST(HtmlColor, ParsesNamesAndHexFormsExactly)
{
    const Case cases[] = {
        {"red", true, {255, 0, 0, 255}},
        {"RED", true, {255, 0, 0, 255}},
        {"Red", true, {255, 0, 0, 255}},
        {"transparent", true, {0, 0, 0, 0}},
        {"lightblue", true, {173, 216, 230, 255}},
        {"darkblue", true, {0, 0, 160, 255}},
        {"Magenta", true, {255, 0, 255, 255}},
        {"grey", true, {128, 128, 128, 255}},
        {"#f80", true, {255, 136, 0, 255}},
        {"#f808", true, {255, 136, 0, 136}},
        {"#FF8800", true, {255, 136, 0, 255}},
        {"#FF880080", true, {255, 136, 0, 128}},
        {"#00000000", true, {0, 0, 0, 0}},
        {"#aBcDeF", true, {171, 205, 239, 255}},
    };
    // Short forms double each digit, so in #f80 the 8 becomes 0x88 = 136. Without alpha digits,
    // alpha is 255.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The starting colour matches none of the expected ones, so a parser that left the output
        // untouched would fail.
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_TRUE(ParseHtmlColor(core::string(c.text), &out));
        EXPECT_EQ(out, c.color);
    }
}

TEST(HtmlColor, FailsWhenTextIsNotAColour)
{
    const char* failures[] = {"reds", "re", "", "gray", "#", "#1", "#12", "#12345", "#1234567", "#1234567890",
                              "#12G", "#ff880g", "#ff 800", " red"};
    for (const char* text : failures)
    {
        SCOPED_TRACE(text);
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_FALSE(ParseHtmlColor(core::string(text), &out));
        EXPECT_EQ(out, kWhite);  // set to white before parsing
    }
    // An embedded NUL is part of the text, not its end.
    ColorRGBA32 out;
    // The explicit length 4 keeps the NUL in the string; built from the literal alone it would
    // stop at "red" and parse.
    EXPECT_FALSE(ParseHtmlColor(core::string("red\0", 4), &out));
}

TEST(HtmlColor, PackedWordHasRedInLowByte)
{
    EXPECT_EQ(ColorRGBA32(0x11, 0x22, 0x33, 0x44).GetUInt32(), 0x44332211u);
}
} // namespace HtmlColorTests
