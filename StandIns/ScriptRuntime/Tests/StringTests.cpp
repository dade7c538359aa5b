#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <string>

using namespace ScriptRuntime;
using ScriptRuntimeTests::EnsureRuntime;

TEST(String, Utf8ConvertsToUtf16IncludingSurrogatePairs)
{
    EnsureRuntime();
    struct Case
    {
        const char* utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},   // two-byte sequences
        {"\xE2\x82\xAC", u"\u20AC"},               // three bytes
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},     // U+1F600: a surrogate pair
        {"a\xF4\x8F\xBF\xBFz", u"a\xDBFF\xDFFFz"}, // U+10FFFF, the last code point
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        Ref<System::String> text = System::String::FromUtf8(c.utf8);
        EXPECT_EQ(std::u16string(text->View()), c.utf16);
        EXPECT_EQ(text->GetLength(), static_cast<int32_t>(c.utf16.size()));
        EXPECT_EQ(text->ToUtf8(), std::string(c.utf8)); // and back
    }
}

// Script code's strings keep the text around a bad byte; the engine's access layer keeps its rule
// that any bad sequence gives the empty string.
TEST(String, EachMalformedLeadByteBecomesOneReplacementWhenScriptCodeDecodes)
{
    EnsureRuntime();
    struct Case
    {
        std::string utf8;
        std::u16string utf16;
    };
    std::string longText;
    std::u16string longUnits;
    for (int i = 0; i < 300; ++i) // past the decoder's stack scratch
        longText += "\xC3\xA9", longUnits += u'\u00E9';
    const Case cases[] = {
        {"\x80", u"\xFFFD"},                                 // stray continuation byte
        {"ab\xC3", u"ab\xFFFD"},                             // truncated sequence
        {"\xC0\xAF", u"\xFFFD\xFFFD"},                       // overlong '/': the lead, then a stray byte
        {"\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},             // overlong three-byte
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},             // an encoded surrogate (U+D800)
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"}, // above U+10FFFF
        {"\xFF", u"\xFFFD"},
        {"ok\xE2\x28\xA1", u"ok\xFFFD(\xFFFD"}, // bad continuation in the middle: '(' survives
        {"\xF0\x9F\x98\x80\xFF", u"\xD83D\xDE00\xFFFD"},
        {longText + "\xFF", longUnits + u"\xFFFD"},
        {longText, longUnits},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.utf8.substr(0, 16)));
        EXPECT_EQ(std::u16string(System::String::FromUtf8(c.utf8)->View()), c.utf16);
        System::String* engineString = NewStringFromUtf8(c.utf8.data(), c.utf8.size());
        ASSERT_NE(engineString, nullptr);
        const bool wellFormed = c.utf16.find(u'\xFFFD') == std::u16string::npos;
        EXPECT_EQ(std::u16string(engineString->View()), wellFormed ? c.utf16 : u"");
    }
    DrainDeferredReleases();
}

TEST(String, Utf16ToUtf8MatchesTheStandardConversion)
{
    struct Case
    {
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {u"x\xD800y", "x\xEF\xBF\xBDy"}, // an unpaired high surrogate becomes U+FFFD
        {u"\xDC00", "\xEF\xBF\xBD"},     // an unpaired low surrogate too
        {u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
    };
    for (const Case& c : cases)
    {
        char buffer[64];
        size_t written = EncodeUtf16ToUtf8(c.utf16.data(), c.utf16.size(), buffer);
        EXPECT_EQ(std::string(buffer, written), c.utf8);
    }
}

TEST(String, OperationsRaiseOnBadRangesAndCompareOrdinally)
{
    EnsureRuntime();
    Ref<System::String> text = System::String::FromUtf8("bridge");
    EXPECT_EQ(text->Substring(1, 3)->ToUtf8(), "rid");
    EXPECT_EQ(text->IndexOf(u'g'), 4);
    EXPECT_EQ(text->IndexOf(u'z'), -1);
    EXPECT_THROW(text->Substring(4, 3), ManagedException);
    EXPECT_THROW((*text)[6], ManagedException);
    EXPECT_EQ(System::String::Concat(text.Get(), nullptr)->ToUtf8(), "bridge");
    EXPECT_TRUE(System::String::Equals(text.Get(), System::String::FromUtf8("bridge").Get()));
    EXPECT_TRUE(text->Equals(System::String::FromUtf8("bridge").GetObject()));
    EXPECT_EQ(text->GetHashCode(), System::String::FromUtf8("bridge")->GetHashCode());
    EXPECT_LT(System::String::CompareOrdinal(nullptr, text.Get()), 0);
    System::Object* first = nullptr;
    for (int i = 0; i < 2; ++i) // a literal is made once
    {
        const Ref<System::String>& literal = SCRIPT_STR("bridge");
        first = first ? first : literal.GetObject();
        EXPECT_EQ(literal.GetObject(), first);
    }
}
