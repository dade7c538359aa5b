/*
 * Compares the string joining helpers with std::string results or literal texts, and checks which
 * memory label each result carries. Concat, ConcatCStrings and Join return strings under
 * kMemString, while JoinWithSeparator passes on the label of its first argument. Comparisons that
 * build a std::string from pointer and size also catch a wrong length, which a plain C string
 * comparison could miss.
 */
#include "Runtime/Utilities/WordConcat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(WordConcat, ConcatenatesBothPartsWhenLengthsSpanInlineBuffer)
{
    struct Case
    {
        const char* a;
        const char* b;
    };
    // Totals of 0, 1, 14, 15 and 16 characters: either side of the inline capacity.
    const Case cases[] = {
        {"", ""},
        {"a", ""},
        {"", "b"},
        {"1234567", "8901234"},
        {"1234567", "89012345"},
        {"12345678", "90123456"},
        {"a long first part of text", " and a long second part"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "a='" << c.a << "' b='" << c.b << "'");
        const std::string expected = std::string(c.a) + c.b;

        const core::string fromCStrings = ConcatCStrings(c.a, c.b);
        EXPECT_EQ(std::string(fromCStrings.c_str(), fromCStrings.size()), expected);
        EXPECT_EQ(fromCStrings.get_memory_label(), kMemString);

        // The first part has a different label on purpose: a result that inherited it would fail
        // the kMemString check below.
        const core::string fromCore = Concat(core::string(c.a, strlen(c.a), kMemTempAlloc), c.b);
        EXPECT_EQ(std::string(fromCore.c_str(), fromCore.size()), expected);
        EXPECT_EQ(fromCore.get_memory_label(), kMemString);
    }
}

TEST(WordConcat, JoinWithSeparatorAddsSeparatorOnlyWhenBothSidesHaveText)
{
    struct Case
    {
        const char* a;
        const char* separator;
        const char* b;
        const char* expected;
    };
    // The separator appears only between two non-empty sides, so a blank side leaves no stray ", "
    // at either end.
    const Case cases[] = {
        {"a", ", ", "b", "a, b"},
        {"", ", ", "b", "b"},
        {"a", ", ", "", "a"},
        {"", ", ", "", ""},
        {"a", "", "b", "ab"},
        {"a fairly long left part", "/", "and a right part", "a fairly long left part/and a right part"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "a='" << c.a << "' b='" << c.b << "'");
        const core::string joined = JoinWithSeparator(core::string(c.a), core::string(c.separator), core::string(c.b));
        EXPECT_EQ(joined, c.expected);
    }
}

TEST(WordConcat, JoinWithSeparatorKeepsLabelOfFirstPart)
{
    const core::string a("left", 4, kMemTempAlloc);
    EXPECT_EQ(JoinWithSeparator(a, core::string("-"), core::string("right")).get_memory_label(), kMemTempAlloc);
    // Even an empty first part decides the label, although all of the text then comes from the
    // right side.
    const core::string empty(kMemTempAlloc);
    EXPECT_EQ(JoinWithSeparator(empty, core::string("-"), core::string("right")).get_memory_label(), kMemTempAlloc);
}

TEST(WordConcat, JoinPutsSeparatorBetweenEachTwoElements)
{
    struct Case
    {
        std::vector<const char*> elements;
        const char* separator;
        const char* expected;
    };
    // Here separators follow the number of elements, not their text: n elements give n - 1
    // separators, so two empty strings still yield ";". JoinWithSeparator would leave it out.
    const Case cases[] = {
        {{}, ", ", ""},
        {{"one"}, ", ", "one"},
        {{"a", "b", "c"}, ", ", "a, b, c"},
        {{"a", "", "b"}, ",", "a,,b"}, // empty elements keep their place
        {{"", ""}, ";", ";"},
        {{"a", "b"}, "", "ab"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "expected='" << c.expected << "'");
        dynamic_array<core::string> elements(kMemTempAlloc);
        for (const char* element : c.elements)
            elements.push_back(core::string(element));
        const core::string joined = Join(elements, c.separator);
        EXPECT_EQ(joined, c.expected);
        EXPECT_EQ(joined.get_memory_label(), kMemString);
    }
}

TEST(WordConcat, JoinKeepsEveryByteWhenResultIsLong)
{
    dynamic_array<core::string> elements;
    std::string expected;
    for (int i = 0; i < 300; ++i)
    {
        // Lengths cycle through 1 to 7 and letters through a to z: "a", "bb", "ccc". As 7 and 26
        // share no factor, a length and letter pair repeats only after 182 elements, so a dropped
        // or swapped neighbour shows up.
        const std::string element(i % 7 + 1, static_cast<char>('a' + i % 26));
        elements.push_back(core::string(element.c_str()));
        // The parentheses are needed, as + binds tighter than ?:. The total is 1197 letters plus
        // 299 separators of 3 characters, 2094 in all.
        expected += (i == 0 ? "" : " | ") + element;
    }
    const core::string joined = Join(elements, " | ");
    EXPECT_EQ(std::string(joined.c_str(), joined.size()), expected);
}
