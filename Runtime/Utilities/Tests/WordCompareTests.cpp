#include "Runtime/Utilities/WordCompare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace WordCompareTestsLocal
{
struct CompareCase
{
    const char* a;
    const char* b;
    int expected;
};

struct BoundedCase
{
    const char* a;
    const char* b;
    size_t n;
    int expected;
};
} // namespace WordCompareTestsLocal

TEST(WordCompare, StrCmpReturnsUnsignedByteDifferenceWhenTextsDiffer)
{
    const WordCompareTestsLocal::CompareCase cases[] = {
        {"abc", "abc", 0},         {"", "", 0},
        {"abc", "abd", 'c' - 'd'}, {"b", "a", 1},
        {"", "a", -'a'},                                      // the shorter text differs at its NUL
        {"ab", "a", 'b'},          {"ABC", "abc", 'A' - 'a'}, // no folding
        {"\xC4", "a", 0xC4 - 'a'},                            // high bytes count as unsigned, so they sort after ASCII
        {"a", "\xFF", 'a' - 0xFF},
    };
    for (const WordCompareTestsLocal::CompareCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "a='" << c.a << "' b='" << c.b << "'");
        EXPECT_EQ(StrCmp(c.a, c.b), c.expected);
    }
}

TEST(WordCompare, StrICmpFoldsOnlyAsciiCapitalsWhenComparing)
{
    const WordCompareTestsLocal::CompareCase cases[] = {
        {"ABC", "abc", 0},
        {"Hello World", "hELLO wORLD", 0},
        {"", "", 0},
        {"B", "a", 1},
        {"_", "A", '_' - 'a'}, // the difference is taken after folding
        {"@", "`", '@' - '`'}, // neighbours of the letter ranges do not fold
        {"[", "{", '[' - '{'},
        {"Z", "z", 0},
        {"abc", "ABCD", -'d'},
        // Capital and small A with diaeresis in UTF-8 differ in their second byte, which stays as it is.
        {"\xC3\x84", "\xC3\xA4", 0x84 - 0xA4},
    };
    for (const WordCompareTestsLocal::CompareCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "a='" << c.a << "' b='" << c.b << "'");
        EXPECT_EQ(StrICmp(c.a, c.b), c.expected);
    }
}

TEST(WordCompare, BoundedComparesStopAtLimitOrEndOfText)
{
    const WordCompareTestsLocal::BoundedCase foldedCases[] = {
        {"abcX", "ABCy", 3, 0}, {"abcX", "ABCy", 4, 'x' - 'y'}, {"abc", "xyz", 0, 0}, {"ab", "ABC", 5, -'c'},
        {"abc", "ab", 5, 'c'},  {"abc", "ABC", 100, 0}, // stops at the NUL, never reads past it
    };
    for (const WordCompareTestsLocal::BoundedCase& c : foldedCases)
    {
        SCOPED_TRACE(testing::Message() << "StrNICmp a='" << c.a << "' b='" << c.b << "' n=" << c.n);
        EXPECT_EQ(StrNICmp(c.a, c.b, c.n), c.expected);
    }

    const WordCompareTestsLocal::BoundedCase exactCases[] = {
        {"abcX", "abcY", 3, 0}, {"abcX", "abcY", 4, 'X' - 'Y'}, {"abc", "ABC", 3, 'a' - 'A'},
        {"ab", "abc", 5, -'c'}, {"abc", "abc", 100, 0},         {"", "", 0, 0},
    };
    for (const WordCompareTestsLocal::BoundedCase& c : exactCases)
    {
        SCOPED_TRACE(testing::Message() << "StrNCmp a='" << c.a << "' b='" << c.b << "' n=" << c.n);
        EXPECT_EQ(StrNCmp(c.a, c.b, c.n), c.expected);
    }
}

TEST(WordCompare, EndsWithCaseInsensitiveMatchesOnlyWholeSuffix)
{
    struct Case
    {
        const char* text;
        const char* suffix;
        bool expected;
    };
    const Case cases[] = {
        {"image.PNG", ".png", true},      {".png", ".PNG", true}, {"png", ".png", false}, // shorter than the suffix
        {"image.png.bak", ".png", false}, {"anything", "", true}, {"", "", true},         {"", "a", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text='" << c.text << "' suffix='" << c.suffix << "'");
        EXPECT_EQ(EndsWithCaseInsensitive(c.text, strlen(c.text), c.suffix, strlen(c.suffix)), c.expected);
    }
}

TEST(WordCompare, EndsWithCaseInsensitiveUsesGivenLengthWhenTextContinues)
{
    const char text[] = "name.TXT.tmp";
    EXPECT_TRUE(EndsWithCaseInsensitive(text, 8, ".txt", 4));
    EXPECT_FALSE(EndsWithCaseInsensitive(text, 12, ".txt", 4));
}

TEST(WordCompare, StrNStrFindsPatternOnlyWhollyInsideLimit)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        size_t limit;
        ptrdiff_t expectedOffset; // -1: not found
    };
    const Case cases[] = {
        {"hello world", "world", 11, 6},
        {"hello world", "world", 10, -1}, // the match would end past the limit
        {"hello world", "o", 100, 4},
        {"aab", "ab", 3, 1},
        {"abc", "", 0, 0},       // an empty pattern yields the text itself
        {"abc", "abcd", 10, -1}, // the text ends first
        {"abc", "bc", 1, -1},    // limit shorter than the pattern
        {"", "a", 5, -1},
        {"abcabc", "cab", 6, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text='" << c.text << "' pattern='" << c.pattern << "' limit=" << c.limit);
        const char* found = StrNStr(c.text, c.pattern, c.limit);
        if (c.expectedOffset < 0)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_EQ(found, c.text + c.expectedOffset);
    }
}

TEST(WordCompare, StrNStrStaysInsideLimitWhenTextIsNotTerminated)
{
    // No NUL anywhere: AddressSanitizer flags any read past the four bytes.
    const char bytes[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(StrNStr(bytes, "cd", sizeof(bytes)), bytes + 2);
    EXPECT_EQ(StrNStr(bytes, "de", sizeof(bytes)), nullptr);
    EXPECT_EQ(StrNStr(bytes, "x", sizeof(bytes)), nullptr);
}

TEST(WordCompare, HasURLSchemeNeedsLettersColonAndTwoSlashes)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"ab://x", true},        {"https://example.com/a", true},
        {"FILE:///tmp/x", true}, {"c://", true},
        {"c:/x", false},         {"1a://x", false},
        {"ab:x", false},         {"ab:/", false},
        {"a+b://x", false},      {"a-b://x", false},
        {"a.b://x", false},      {"a1://x", false},
        {"://x", false},         {"", false},
        {"abc", false},          {"ab:", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text='" << c.text << "'");
        EXPECT_EQ(HasURLScheme(core::string(c.text)), c.expected);
    }
}

TEST(WordCompare, PrefixAndSuffixTestsMatchByteForByteWhenGivenEdgeTexts)
{
    struct Case
    {
        const char* text;
        const char* part;
        bool begins;
        bool beginsIgnoringCase;
        bool ends;
    };
    const Case cases[] = {
        {"", "", true, true, true},         // an empty prefix or suffix always matches
        {"path", "", true, true, true},     //
        {"ab", "abc", false, false, false}, // the text is shorter: stops at its NUL
        {"abc", "abc", true, true, true},   //
        {"Assets/x", "assets/", false, true, false},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9", false, false, true}, // bytes above 127 are not folded
        {"\xC3\x89t", "\xC3\xA9", false, false, false},
        {"-batchmode", "-batch", true, true, false},
        {"shader.GLSL", ".glsl", false, false, false},
        {"shader.glsl", ".glsl", false, false, true},
        {"[x]", "[X", false, true, false}, // '[' sits between the cases; only letters fold
        {"@", "`", false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text='" << c.text << "' part='" << c.part << "'");
        EXPECT_EQ(BeginsWith(c.text, c.part), c.begins);
        EXPECT_EQ(BeginsWithCaseInsensitive(c.text, c.part), c.beginsIgnoringCase);
        EXPECT_EQ(EndsWith(c.text, strlen(c.text), c.part, strlen(c.part)), c.ends);
    }
}

TEST(WordCompare, EndsWithReadsNothingOutsideTheTextWhenTheSuffixIsLonger)
{
    // The text sits at the very start of its own allocation: a read before it would be reported
    // by the address sanitizer.
    std::vector<char> text = {'x', 'y'};
    EXPECT_FALSE(EndsWith(text.data(), text.size(), "wxy", 3));
    EXPECT_TRUE(EndsWith(text.data(), text.size(), "y", 1));
    const char withNul[] = {'a', '\0', 'b'};
    EXPECT_TRUE(EndsWith(withNul, 3, withNul + 1, 2)); // compares exactly the suffix's length
}
