// System.Text.Encoding's two UTF-8 behaviours (replacing and strict) on malformed bytes and unpaired
// surrogates in both directions, UTF-32 little-endian with its replacements, US-ASCII with its question
// marks, char.IsWhiteSpace over Unicode, and StringReader's lines.
#include "StandIns/ScriptRuntime/Char.h"
#include "StandIns/ScriptRuntime/Encoding.h"
#include "StandIns/ScriptRuntime/TextReader.h"

#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace EncodingTests
{
using ScriptRuntime::Ref;
using ScriptRuntimeTests::BytesOf;
using ScriptRuntimeTests::RaisedBy;
using ScriptRuntimeTests::TextOf;
using ScriptRuntimeTests::RuntimeTest;
using System::Text::ASCIIEncoding;
using System::Text::Encoding;
using System::Text::UTF32Encoding;
using System::Text::UTF8Encoding;

using EncodingTest = RuntimeTest;

TEST_F(EncodingTest, DecodesMalformedBytesToReplacementsOrRaisesWhenStrict)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::u16string replaced; // what the replacing decoder gives
    };
    // The decoder gives one replacement per malformed byte, not one per broken sequence. After ED
    // the second byte may be at most 9F, and after F4 at most 8F, so in those rows the lead byte
    // fails first and each byte behind it then fails as a stray.
    const Case cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded high surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated at the end", "ok\xE2\x82", u"ok\uFFFD\uFFFD"},
    };
    // The first argument turns the byte order mark off, and the second makes malformed input
    // raise.
    Ref<Encoding> strict = ScriptRuntime::New<UTF8Encoding>(false, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encoding::get_UTF8()->GetString(BytesOf(c.bytes))->View(), c.replaced);
        EXPECT_EQ(RaisedBy([&] { strict->GetString(BytesOf(c.bytes)); }), "System.Text.DecoderFallbackException");
    }
    // Well-formed text, a four-byte sequence among it, decodes the same both ways.
    const std::string good = "Br\xC3\xBC" "cke \xF0\x9F\x98\x80";
    // The literal above is split before cke because a hex escape would otherwise take the c as
    // another digit.
    EXPECT_EQ(strict->GetString(BytesOf(good))->View(), u"Br\u00FCcke \U0001F600");
    // Index and count are in bytes: the two bytes from index 2 are C3 BC, which make one
    // character.
    EXPECT_EQ(Encoding::get_UTF8()->GetString(BytesOf(good), 2, 2)->View(), u"\u00FC");
}

TEST_F(EncodingTest, EncodesUnpairedSurrogatesAsReplacementsOrRaisesWhenStrict)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        std::string replaced;
    };
    // EF BF BD is U+FFFD in UTF-8. Each unpaired surrogate gives one replacement, and an ordinary
    // character next to it is kept, not swallowed as the missing half.
    const Case cases[] = {
        {"lone high at the end", u"a\xD800", "a\xEF\xBF\xBD"},
        {"lone low", u"\xDC00z", "\xEF\xBF\xBDz"},
        {"high before a non-surrogate", u"\xD83Dx", "\xEF\xBF\xBDx"},
        {"two highs", u"\xD83D\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    Ref<Encoding> strict = ScriptRuntime::New<UTF8Encoding>(false, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<System::String> text = System::String::New(c.text);
        EXPECT_EQ(TextOf(Encoding::get_UTF8()->GetBytes(text)), c.replaced);
        EXPECT_EQ(RaisedBy([&] { strict->GetBytes(text); }), "System.Text.EncoderFallbackException");
    }
    // The string holds two UTF-16 units, D83D and DE00, which join into one code point of four
    // bytes. Encoding each half by itself would give six.
    Ref<System::String> pair = System::String::New(u"\U0001F600");
    EXPECT_EQ(TextOf(strict->GetBytes(pair)), "\xF0\x9F\x98\x80");
    EXPECT_EQ(strict->GetByteCount(pair), 4);
}

TEST_F(EncodingTest, RaisesOnNullAndBadRanges)
{
    Ref<Encoding> utf8 = Encoding::get_UTF8();
    Ref<System::Array<uint8_t>> four = BytesOf("abcd");
    EXPECT_EQ(RaisedBy([&] { utf8->GetBytes(nullptr); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedBy([&] { utf8->GetString(nullptr); }), "System.ArgumentNullException");
    // A negative index is out of range by itself. In the next check both numbers are fine alone,
    // but 3 + 2 = 5 runs past the four bytes, and that gives the plain ArgumentException.
    EXPECT_EQ(RaisedBy([&] { utf8->GetString(four, -1, 1); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { utf8->GetString(four, 3, 2); }), "System.ArgumentException");
    EXPECT_EQ(utf8->get_WebName()->View(), u"utf-8");
}

TEST(Char, IsWhiteSpaceFollowsUnicodeWhenGivenSeparatorsAndControls)
{
    struct Case
    {
        char16_t c;
        bool white;
    };
    // The rows sit on the edges of ranges: 84 is not white space but 85 is, and 200A is but 200B
    // is not. 1F shows that not every control counts, and FEFF is refused although its name calls
    // it a space.
    const Case cases[] = {{u' ', true},     {u'\t', true},    {u'\r', true},    {0x0B, true},     {0x1F, false},
                          {0x85, true},     {0xA0, true},     {0x1680, true},   {0x2000, true},   {0x200A, true},
                          {0x200B, false},  {0x2028, true},   {0x202F, true},   {0x205F, true},   {0x3000, true},
                          {0xFEFF, false},  {u'x', false},    {0x84, false}};
    for (const Case& c : cases)
    {
        // The cast makes the stream print a hexadecimal number, which it would not do for a
        // char16_t.
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<int>(c.c));
        EXPECT_EQ(System::Char::IsWhiteSpace(c.c), c.white);
    }
}

// Its ASCII answers come without the category look-up: they must be the categories' answers, and
// the letters and digits past ASCII still found.
TEST(Char, IsLetterOrDigitIsALetterOrADecimalDigitForEveryLatinUnit)
{
    for (int32_t unit = 0; unit < 0x250; ++unit)
    {
        const char16_t c = static_cast<char16_t>(unit);
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << unit);
        EXPECT_EQ(System::Char::IsLetterOrDigit(c), System::Char::IsLetter(c) || System::Char::IsDigit(c));
    }
    // The loop compares two answers and would pass if both were wrong in the same way, so these
    // are fixed expectations. The second one also lies beyond the loop's range.
    EXPECT_TRUE(System::Char::IsLetterOrDigit(u'\u00E9'));
    EXPECT_TRUE(System::Char::IsLetterOrDigit(u'\u0663')); // ARABIC-INDIC DIGIT THREE
}

TEST_F(EncodingTest, StringReaderSplitsLinesAtEveryLineEndWhenRead)
{
    Ref<System::IO::StringReader> reader =
        ScriptRuntime::New<System::IO::StringReader>(System::String::New(u"a\r\nb\rc\n\nd"));
    // A carriage return with its line feed ends one line, not two, while two line feeds in a row
    // leave an empty line between them.
    const char16_t* expected[] = {u"a", u"b", u"c", u"", u"d"};
    for (const char16_t* line : expected)
    {
        Ref<System::String> read = reader->ReadLine();
        ASSERT_FALSE(read.IsNull());
        EXPECT_EQ(read->View(), line);
    }
    // The end is a null string, which keeps it apart from the empty line read earlier.
    EXPECT_TRUE(reader->ReadLine().IsNull());
    EXPECT_EQ(reader->Peek(), -1);

    Ref<System::IO::StringReader> rest = ScriptRuntime::New<System::IO::StringReader>(System::String::New(u"xy\nz"));
    EXPECT_EQ(rest->Read(), u'x');
    // Goes on from the character after the one already read, and keeps the line end that ReadLine
    // would drop.
    EXPECT_EQ(rest->ReadToEnd()->View(), u"y\nz");
    rest->Close();
    EXPECT_EQ(RaisedBy([&] { rest->Read(); }), "System.ObjectDisposedException");
}
// Four bytes per code point, lowest byte first, no mark; a pair of surrogates is one code point.
TEST_F(EncodingTest, Utf32WritesFourLittleEndianBytesPerCodePointWithoutAMark)
{
    // The arguments choose little-endian order and no byte order mark.
    Ref<Encoding> utf32 = ScriptRuntime::New<UTF32Encoding>(false, false);
    // The length is given because the text contains zero bytes and would otherwise stop at the
    // first. Three code points of four bytes make 12, and the last group, 00 F6 01 00, reads as
    // 1F600.
    const std::string expected("A\0\0\0\xFC\0\0\0\x00\xF6\x01\0", 12);
    EXPECT_EQ(TextOf(utf32->GetBytes(System::String::New(u"A\u00FC\U0001F600"))), expected);
    EXPECT_EQ(utf32->GetString(BytesOf(expected))->View(), u"A\u00FC\U0001F600");
    // The unpaired surrogate becomes U+FFFD, written as FD FF 00 00.
    EXPECT_EQ(TextOf(utf32->GetBytes(System::String::New(u"a\xD800"))), std::string("a\0\0\0\xFD\xFF\0\0", 8));
    EXPECT_EQ(utf32->get_WebName()->View(), u"utf-32");
}

TEST_F(EncodingTest, Utf32DecodesWhatIsNoCodePointToReplacements)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::u16string decoded;
    };
    // The first four bytes read as 110000, one past the highest code point. Bytes left over at the
    // end give one replacement together, unlike the UTF-8 decoder's one for each byte.
    const Case cases[] = {
        {"above U+10FFFF", std::string("\0\0\x11\0z\0\0\0", 8), u"\uFFFDz"},
        {"a surrogate", std::string("\0\xD8\0\0", 4), u"\uFFFD"},
        {"top bit set", std::string("\xFF\xFF\xFF\xFF", 4), u"\uFFFD"},
        {"three bytes left over", std::string("b\0\0\0c\0\0", 7), u"b\uFFFD"},
    };
    Ref<Encoding> utf32 = ScriptRuntime::New<UTF32Encoding>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf32->GetString(BytesOf(c.bytes))->View(), c.decoded);
    }
    // Big-endian order is refused by the constructor, so no such encoding object ever comes into
    // use.
    EXPECT_EQ(RaisedBy([] { ScriptRuntime::New<UTF32Encoding>(true, false); }), "System.ArgumentException");
}

// US-ASCII replaces with '?' both ways; a surrogate pair is one character, so one '?'.
TEST_F(EncodingTest, AsciiReplacesWhatIsNotAsciiWithAQuestionMark)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        std::string bytes;
    };
    // 7F is the highest ASCII value and must pass unchanged.
    const Case cases[] = {
        {"plain", u"a %+~\x7F", "a %+~\x7F"},
        {"a Latin letter", u"caf\u00E9", "caf?"},
        {"a surrogate pair", u"x\U0001F600y", "x?y"},
        {"an unpaired surrogate", u"x\xD800", "x?"},
    };
    // Runs the same checks on the shared instance and on one built directly, so the two cannot
    // drift apart.
    for (const Ref<Encoding>& ascii : {Encoding::get_ASCII(), Ref<Encoding>(ScriptRuntime::New<ASCIIEncoding>())})
    {
        EXPECT_EQ(ascii->get_WebName()->View(), u"us-ascii");
        EXPECT_EQ(ascii->get_CodePage(), 20127);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(TextOf(ascii->GetBytes(System::String::New(c.text))), c.bytes);
        }
        // Decoding works byte by byte, so 80 and FF each give their own question mark, not U+FFFD.
        EXPECT_EQ(ascii->GetString(BytesOf(std::string("A\x80\xFFz", 4)))->View(), u"A??z");
    }
    // Compares addresses: both calls must return the same object.
    EXPECT_EQ(Encoding::get_ASCII().Get(), Encoding::get_ASCII().Get()) << "made once";
}

} // namespace EncodingTests
