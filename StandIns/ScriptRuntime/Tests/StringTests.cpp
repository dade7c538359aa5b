/*
 * Checks the runtime's string class: decoding from UTF-8 and encoding back, range checks,
 * comparison with and without case, and editing such as trim, split, replace and join. Most tests
 * walk a table that sets inputs beside expected texts, and SCOPED_TRACE names the running row so
 * that a failure points at it. Tests that create script strings call EnsureRuntime first; the
 * encoder test works on plain buffers and does without it. Non-ASCII text is spelled as escapes,
 * which keeps the expectations independent of the source file's encoding.
 */
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <string>

using namespace ScriptRuntime;
using ScriptRuntimeTests::Text;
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
        // Length counts UTF-16 code units, not characters or bytes: U+1F600 is four bytes of UTF-8
        // and has length 2.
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
        // Owning strings, unlike the literals in the test above, because two rows are built at run
        // time from longText.
        std::string utf8;
        std::u16string utf16;
    };
    std::string longText;
    std::u16string longUnits;
    for (int i = 0; i < 300; ++i) // past the decoder's stack scratch
        longText += "\xC3\xA9", longUnits += u'\u00E9';
    // A rejected lead costs one U+FFFD and decoding resumes at the very next byte. In E2 28 A1 the
    // lead is replaced, 28 is read afresh as '(', and A1 is then a stray byte with a replacement
    // of its own.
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
        // Rows hold invalid bytes and one is over 600 bytes long, so the trace prints an escaped
        // form of the first 16 bytes only.
        SCOPED_TRACE(testing::PrintToString(c.utf8.substr(0, 16)));
        EXPECT_EQ(std::u16string(System::String::FromUtf8(c.utf8)->View()), c.utf16);
        System::String* engineString = NewStringFromUtf8(c.utf8.data(), c.utf8.size());
        ASSERT_NE(engineString, nullptr);
        // A replacement character in the expected text marks the row as malformed. This holds only
        // while no row feeds in a validly encoded U+FFFD, which would be taken for a bad one.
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
    // A hex escape swallows every hex digit after it, so the letter behind \xD800 has to be one
    // like y; a letter from a to f would join the number. The last row sits on a length boundary:
    // U+07FF is the last code point with two bytes, U+0800 the first with three.
    const Case cases[] = {
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {u"x\xD800y", "x\xEF\xBF\xBDy"}, // an unpaired high surrogate becomes U+FFFD
        {u"\xDC00", "\xEF\xBF\xBD"},     // an unpaired low surrogate too
        {u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
    };
    for (const Case& c : cases)
    {
        // The encoder is given no buffer size, so the buffer must be large enough for every row.
        // One code unit needs at most three bytes, and a surrogate pair four for its two units, so
        // 64 bytes hold any 21 units.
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
    // The start is valid, but 4 + 3 = 7 runs past the six units of "bridge".
    EXPECT_THROW(text->Substring(4, 3), ManagedException);
    // Index 6 is one past the last unit and raises; it does not read as a terminator.
    EXPECT_THROW((*text)[6], ManagedException);
    EXPECT_EQ(System::String::Concat(text.Get(), nullptr)->ToUtf8(), "bridge");
    // The two strings are separate objects, so equality here, and the hash codes below, must come
    // from the content.
    EXPECT_TRUE(System::String::Equals(text.Get(), System::String::FromUtf8("bridge").Get()));
    EXPECT_TRUE(text->Equals(System::String::FromUtf8("bridge").GetObject()));
    EXPECT_EQ(text->GetHashCode(), System::String::FromUtf8("bridge")->GetHashCode());
    EXPECT_LT(System::String::CompareOrdinal(nullptr, text.Get()), 0);
    // The first pass records the literal's address and the second compares with it, so both passes
    // must go through the same SCRIPT_STR line.
    System::Object* first = nullptr;
    for (int i = 0; i < 2; ++i) // a literal is made once
    {
        const Ref<System::String>& literal = SCRIPT_STR("bridge");
        first = first ? first : literal.GetObject();
        EXPECT_EQ(literal.GetObject(), first);
    }
}

namespace
{
Ref<System::Array<char16_t>> Units(std::u16string_view units)
{
    auto array = System::Array<char16_t>::New(static_cast<int32_t>(units.size()));
    for (size_t i = 0; i < units.size(); ++i)
        (*array)[static_cast<int32_t>(i)] = units[i];
    return array;
}

// The brackets make empty pieces visible: ",a" split at the comma reads "[][a]", where plain
// joining would give just "a".
std::string Joined(const Ref<System::Array<System::String>>& pieces)
{
    std::string all;
    for (const Ref<System::String>& piece : *pieces)
        all += "[" + piece->ToUtf8() + "]";
    return all;
}
} // namespace

TEST(String, TrimSplitReplaceAndJoinMakeTheExpectedTexts)
{
    EnsureRuntime();
    struct Case
    {
        const char* name;
        std::string result;
        std::string expected;
    };
    // The results are computed while the table is built, so an exception from any row ends the
    // test before a trace can name it. In the rescan row "aa" matches at 0 and the search goes on
    // at index 2, giving "aa"; rescanning would shrink it to "a". Final sigma (CF 82) goes up to
    // CE A3, which comes down as the ordinary sigma (CF 83).
    const Case cases[] = {
        {"trim white space, Unicode too", Text(" \t\xC2\xA0x y\xE3\x80\x80\n")->Trim()->ToUtf8(), "x y"},
        {"trim given characters", Text("--x-")->Trim(Units(u"-").Get())->ToUtf8(), "x"},
        {"trim start", Text("  x  ")->TrimStart(nullptr)->ToUtf8(), "x  "},
        {"trim end", Text("  x  ")->TrimEnd(nullptr)->ToUtf8(), "  x"},
        {"trim of white space only", Text("   ")->Trim()->ToUtf8(), ""},
        {"split keeps empty pieces", Joined(Text(",a,,b,")->Split(Units(u",").Get())), "[][a][][b][]"},
        {"split drops empty pieces", Joined(Text(",a,,b,")->Split(Units(u",;").Get(), System::StringSplitOptions::RemoveEmptyEntries)), "[a][b]"},
        {"split on white space by default", Joined(Text("a b\tc")->Split(nullptr)), "[a][b][c]"},
        {"split of the empty text", Joined(Text("")->Split(Units(u",").Get())), "[]"},
        {"replace every occurrence", Text("aXbXXc")->Replace(Text("X").Get(), Text("--").Get())->ToUtf8(), "a--b----c"},
        {"replace does not rescan its output", Text("aaa")->Replace(Text("aa").Get(), Text("a").Get())->ToUtf8(), "aa"},
        {"replace with null removes", Text("a.b.")->Replace(Text(".").Get(), nullptr)->ToUtf8(), "ab"},
        {"replace a character", Text("a.b.")->Replace(u'.', u'/')->ToUtf8(), "a/b/"},
        {"join", System::String::Join(Text(", ").Get(), [] {
             // Element 1 is left null on purpose: Join treats it as empty but still writes both
             // separators around it.
             auto values = System::Array<System::String>::New(3);
             (*values)[0] = Text("a");
             (*values)[2] = Text("c");
             return values;
         }().Get())->ToUtf8(), "a, , c"},
        {"upper, Latin and Greek", Text("abz\xC3\xA9\xCF\x82")->ToUpperInvariant()->ToUtf8(), "ABZ\xC3\x89\xCE\xA3"},
        {"lower", Text("ABZ\xC3\x89\xCE\xA3")->ToLowerInvariant()->ToUtf8(), "abz\xC3\xA9\xCF\x83"},
        {"case leaves surrogate pairs", Text("\xF0\x90\x90\x80")->ToLower()->ToUtf8(), "\xF0\x90\x90\x80"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
    // Only the text searched for is strict. A null replacement is accepted and removes the
    // matches, as the table shows.
    EXPECT_THROW(Text("a")->Replace(Text("").Get(), nullptr), ManagedException);
    EXPECT_THROW(Text("a")->Replace(nullptr, nullptr), ManagedException);
    EXPECT_THROW(System::String::Join(nullptr, nullptr), ManagedException);
}

TEST(String, ComparisonsAndSearchesHonourCaseAsAsked)
{
    EnsureRuntime();
    using System::StringComparison;
    struct Case
    {
        const char* a;
        const char* b;
        StringComparison comparison;
        bool equal;
    };
    const Case cases[] = {
        {"Hello", "hELLO", StringComparison::OrdinalIgnoreCase, true},
        {"Hello", "hELLO", StringComparison::Ordinal, false},
        {"Hello", "hELLO", StringComparison::CurrentCultureIgnoreCase, true},
        {"Hello", "hELLO", StringComparison::InvariantCulture, false},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", StringComparison::InvariantCultureIgnoreCase, true},
        {"abc", "abcd", StringComparison::OrdinalIgnoreCase, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(System::String::Equals(Text(c.a).Get(), Text(c.b).Get(), c.comparison), c.equal);
        // Compare must return zero in exactly the cases where Equals says true, for each kind of
        // comparison.
        EXPECT_EQ(System::String::Compare(Text(c.a).Get(), Text(c.b).Get(), c.comparison) == 0, c.equal);
    }
    // The last argument asks to ignore case. By plain code units 'a' (97) would sort after 'A'
    // (65) and the sign would flip; ignoring case, c against D decides.
    EXPECT_LT(System::String::Compare(Text("abc").Get(), Text("ABD").Get(), true), 0);
    EXPECT_LT(System::String::Compare(nullptr, Text("").Get(), false), 0);
    // The texts are equal, so the unknown comparison value must be rejected even where the answer
    // would seem obvious.
    EXPECT_THROW(System::String::Equals(Text("a").Get(), Text("a").Get(), static_cast<StringComparison>(9)),
                 ManagedException);

    Ref<System::String> path = Text("dir/file.TXT");
    EXPECT_TRUE(path->EndsWith(Text(".TXT").Get()));
    EXPECT_FALSE(path->EndsWith(Text(".txt").Get()));
    EXPECT_TRUE(path->EndsWith(Text(".txt").Get(), StringComparison::OrdinalIgnoreCase));
    // The suffix has 14 units and the text 12, so a longer suffix must give false rather than a
    // negative start.
    EXPECT_FALSE(path->EndsWith(Text("a/dir/file.TXT").Get()));
    EXPECT_TRUE(path->StartsWith(Text("DIR").Get(), StringComparison::OrdinalIgnoreCase));
    EXPECT_THROW(path->EndsWith(nullptr), ManagedException);
    EXPECT_EQ(path->LastIndexOf(u'/'), 3);
    EXPECT_EQ(path->LastIndexOf(u'#'), -1);
    EXPECT_EQ(Text("abcabc")->LastIndexOf(Text("bc").Get()), 4);
    EXPECT_EQ(Text("abcabc")->LastIndexOf(Text("x").Get()), -1);
    EXPECT_EQ(Text("abcabc")->IndexOf(Text("ca").Get()), 2);
}
