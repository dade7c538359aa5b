/*
 * Checks the conversions between UTF-8 text and the runtime's UTF-16 strings in both directions.
 * Most cases make a script string, compare its units or length, and convert it back to a core
 * string. The inputs sit at the edges: surrogate pairs, malformed UTF-8, unpaired surrogates,
 * lengths around the stack conversion limit, and null strings. Malformed UTF-8 empties the whole
 * string, while an unpaired surrogate costs only that one unit.
 */
#include "Runtime/Scripting/Backend/ScriptingString.h"

#include "Runtime/Scripting/Backend/Tests/BackendTestScripts.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace ScriptingStringTests
{
using BackendTestScripts::ScriptingTest;

// Builds the copy from the stored length and not up to a terminator, so a wrong length or an
// embedded null shows up in the comparison.
std::u16string Units(ScriptingStringPtr string)
{
    return std::u16string(ScriptingStringGetChars(string), static_cast<size_t>(ScriptingStringGetLength(string)));
}

class ScriptingStringFixture : public ScriptingTest
{
};

TEST_F(ScriptingStringFixture, SurrogatePairIsMadeWhenACodePointIsAboveTheBasicPlane)
{
    struct Case
    {
        const char* utf8;
        std::u16string units;
    };
    // The pair for U+1F600 comes from 0x1F600 - 0x10000 = 0xF600: the upper ten bits, 0x3D, give
    // 0xD83D and the lower ten, 0x200, give 0xDE00.
    const Case cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"gr\xC3\xBC\xC3\x9F", u"gr\u00FC\u00DF"},                 // two-byte forms
        {"\xE2\x82\xAC", u"\u20AC"},                               // three-byte form
        {"a\xF0\x9F\x98\x80z", std::u16string(u"a\xD83D\xDE00z")}, // U+1F600 as a pair
        {"\xF4\x8F\xBF\xBF", std::u16string(u"\xDBFF\xDFFF")},     // the last code point
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        ScriptingStringPtr string = ScriptingStringNew(c.utf8);
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(Units(string), c.units);
        EXPECT_EQ(ScriptingStringToCoreString(string), c.utf8); // and back to the same UTF-8
    }
}

TEST_F(ScriptingStringFixture, StringIsEmptyWhenTheUtf8IsInvalid)
{
    // In order: an overlong form, an encoded surrogate, a stray continuation byte after good text,
    // a four-byte form cut short, and a lead byte beyond U+10FFFF. The third shows that the valid
    // prefix "abc" is dropped too.
    const char* invalid[] = {"\xC0\xAF", "\xED\xA0\x80", "abc\x80", "\xF0\x9F\x98", "\xF5\x80\x80\x80"};
    for (size_t i = 0; i < std::size(invalid); ++i)
    {
        SCOPED_TRACE(testing::Message() << "case " << i);
        ScriptingStringPtr string = ScriptingStringNew(invalid[i]);
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(ScriptingStringGetLength(string), 0);
    }
}

TEST_F(ScriptingStringFixture, OnlyTheCountedBytesAreDecodedWhenACountIsGiven)
{
    // The count is in bytes of the narrow input, so 5 stops just before the space.
    ScriptingStringPtr string = ScriptingStringNewUTF16("hello world", 5);
    EXPECT_EQ(Units(string), u"hello");
}

TEST_F(ScriptingStringFixture, ConversionIsExactWhenTheLengthIsAroundTheStackLimit)
{
    // Each case ends in a surrogate pair so the pair straddles the scratch estimate at the boundary.
    for (int32_t length : {kScriptingStringStackConversionLimit - 1, kScriptingStringStackConversionLimit,
                           kScriptingStringStackConversionLimit + 1, 5000})
    {
        SCOPED_TRACE(length);
        // The pair takes the last two units, so length - 2 two-byte characters go before it. The
        // UTF-8 form then has 2 * (length - 2) + 4 bytes, twice the length: 10000 for 5000 units.
        std::u16string units(static_cast<size_t>(length - 2), u'\u00E9');
        units += u"\xD83D\xDE00";
        std::string expected;
        for (int32_t i = 0; i < length - 2; ++i)
            expected += "\xC3\xA9";
        expected += "\xF0\x9F\x98\x80";
        System::String* string = ScriptRuntime::NewStringFromUtf16(units.data(), static_cast<int32_t>(units.size()));
        ASSERT_EQ(ScriptingStringGetLength(string), length);
        core::string converted = ScriptingStringToCoreString(string);
        EXPECT_EQ(converted.size(), expected.size());
        EXPECT_TRUE(converted == expected.c_str());
        // The result carries the string label at every length, on either side of the limit.
        EXPECT_EQ(converted.get_memory_label(), kMemString);
    }
}

TEST_F(ScriptingStringFixture, ReplacementCharacterIsWrittenWhenASurrogateIsUnpaired)
{
    // 0xD800 opens a pair, but 'b' can't close it. The lone unit becomes U+FFFD, three bytes in
    // UTF-8, and 'b' is still converted.
    const char16_t units[] = {u'a', 0xD800, u'b'};
    System::String* string = ScriptRuntime::NewStringFromUtf16(units, 3);
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // \xBD escape.
    EXPECT_EQ(ScriptingStringToCoreString(string), "a\xEF\xBF\xBD"
                                                   "b");
}

TEST_F(ScriptingStringFixture, EmptyTextIsGivenWhenTheStringIsNull)
{
    EXPECT_TRUE(ScriptingStringToCoreString(nullptr).empty());
    BindingStringArgument none;
    EXPECT_TRUE(BindingStringToCoreString(none).empty());
    EXPECT_EQ(BindingStringGetLength(none), 0);
    EXPECT_EQ(BindingStringGetChars(none), nullptr);

    BindingStringArgument text{ScriptingStringNew("bound")};
    EXPECT_EQ(BindingStringToCoreString(text), "bound");
    EXPECT_EQ(BindingStringGetLength(text), 5);
}
} // namespace ScriptingStringTests
