/*
 * Runs the replace and truncated-copy helpers through tables of inputs and exact results. Replace
 * edits its string in place, so every check builds a new string, calls it and compares the
 * contents, in places also the memory label. The copy tests fill a buffer with '#' beforehand, so
 * that any byte written outside the expected result shows up as a changed marker.
 */
#include "Runtime/Utilities/WordReplace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(WordReplace, ReplacesEveryOccurrenceFromStartWithoutOverlap)
{
    struct Case
    {
        const char* text;
        const char* find;
        const char* replacement;
        // Matching begins at this index and the characters before it stay as they are. In the
        // first row the X at index 1 survives a start of 2, while the one at index 3 becomes "--".
        size_t start;
        const char* expected;
    };
    // Rows cover equal, shorter and longer replacements, since each moves the tail differently.
    // For "aaaa" with "aa" to "a", the matches at 0 and 2 give "aa"; searching the output again
    // would shrink it to "a".
    const Case cases[] = {
        {"aXbXc", "X", "--", 2, "aXb--c"},
        {"aXbXc", "X", "Y", 0, "aYbYc"},
        {"aXbXc", "X", "Y", 2, "aXbYc"},
        {"aXbXc", "X", "", 0, "abc"},
        {"abab", "ab", "cd", 0, "cdcd"},
        {"abab", "ab", "cd", 1, "abcd"},
        {"aaa", "aa", "b", 0, "ba"}, // occurrences never overlap
        {"aaa", "aa", "bb", 0, "bba"},
        {"aaaa", "aa", "a", 0, "aa"},    // replaced text is not searched again
        {"abc", "", "x", 0, "abc"},      // an empty find changes nothing
        {"abc", "c", "xyz", 2, "abxyz"}, // the start position itself is searched
        {"abc", "a", "xyz", 1, "abc"},
        {"abc", "b", "x", 3, "abc"},   // start at the end
        {"abc", "b", "xy", 10, "abc"}, // start past the end
        {"abc", "b", "x", 10, "abc"},
        {"", "a", "b", 0, ""},
        {"abc", "abcd", "x", 0, "abc"},
        {"short", "o", "a much longer replacement text", 0, "sha much longer replacement textrt"},
        {"a/b/c/d", "/", "\\", 0, "a\\b\\c\\d"},
    };
    for (const Case& c : cases)
    {
        // Adds the row's values to a failure message, because all rows share the same expectation
        // line.
        SCOPED_TRACE(testing::Message() << "text='" << c.text << "' find='" << c.find << "' replacement='"
                                        << c.replacement << "' start=" << c.start);
        core::string text(c.text);
        Replace(text, c.find, c.replacement, c.start);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(WordReplace, KeepsLabelOfTextWhenLengthChanges)
{
    // The label is given explicitly so that the check below can tell a kept label from one picked
    // up while the text was being rebuilt at a larger size.
    core::string grown("x.x.x", 5, kMemTempAlloc);
    Replace(grown, ".", "::::::::::::::::", 0);
    EXPECT_EQ(grown, "x::::::::::::::::x::::::::::::::::x");
    EXPECT_EQ(grown.get_memory_label(), kMemTempAlloc);

    const char longText[] = "a long text that becomes short";
    // The array size includes the terminator, so one is subtracted to get the text length.
    core::string shrunk(longText, sizeof(longText) - 1, kMemTempAlloc);
    Replace(shrunk, " long text that becomes", "", 0);
    EXPECT_EQ(shrunk, "a short");
    EXPECT_EQ(shrunk.get_memory_label(), kMemTempAlloc);
}

TEST(WordReplace, LeavesReferencedCharactersUntouchedWhenTextIsReference)
{
    // A string that references outside characters must take its own copy before any write.
    char outside[] = "aXbXc";
    // Equal lengths need no move of the tail, so this is the case where writing straight through
    // the reference would be easiest; the outside array would then change.
    core::string sameLength = core::string::create_from_external(outside, 5);
    Replace(sameLength, "X", "Y", 0);
    EXPECT_EQ(sameLength, "aYbYc");

    core::string sameLengthLonger = core::string::create_from_external(outside, 5);
    Replace(sameLengthLonger, "Xb", "Zz", 0);
    EXPECT_EQ(sameLengthLonger, "aZzXc");

    // Here the text grows from 5 to 7 characters, which the five referenced ones could not hold.
    core::string otherLength = core::string::create_from_external(outside, 5);
    Replace(otherLength, "X", "--", 0);
    EXPECT_EQ(otherLength, "a--b--c");

    // Checked after all three replacements, so a write through any of the references would be seen
    // here.
    EXPECT_STREQ(outside, "aXbXc");
}

TEST(WordReplace, CopyStringTruncatedCopiesWhatFitsWithTerminator)
{
    struct Case
    {
        size_t destinationSize;
        const char* expected;
    };
    // The size counts the terminator: 5 leaves room for "hell" plus NUL, and 6 is the first size
    // that holds all of "hello". Larger sizes change nothing more.
    const Case cases[] = {{1, ""}, {2, "h"}, {5, "hell"}, {6, "hello"}, {7, "hello"}, {16, "hello"}};
    const char source[5] = {'h', 'e', 'l', 'l', 'o'}; // no NUL: only the given length is read
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "destinationSize=" << c.destinationSize);
        // One byte longer than the largest size in the table, so even that row has a marker beyond
        // its limit.
        char destination[17];
        memset(destination, '#', sizeof(destination));
        CopyStringTruncated(destination, source, c.destinationSize, sizeof(source));
        EXPECT_STREQ(destination, c.expected);
        // Everything from here on must still be '#'. For "hell" that is bytes 5 to 16, which also
        // rules out padding the rest with zeros.
        const size_t written = strlen(c.expected) + 1;
        for (size_t i = written; i < sizeof(destination); ++i)
            EXPECT_EQ(destination[i], '#') << "byte " << i << " written past the terminator";
    }
}

TEST(WordReplace, CopyStringTruncatedLeavesBufferWhenDestinationSizeIsZero)
{
    char destination[4] = {'#', '#', '#', '#'};
    CopyStringTruncated(destination, "abc", 0, 3);
    // With size 0 not even a terminator is written, so the buffer is compared by explicit length
    // and not as a C string.
    EXPECT_EQ(std::string(destination, sizeof(destination)), "####");

    // An empty source with room in the destination still gets its terminator, and only that one
    // byte changes.
    CopyStringTruncated(destination, "abc", sizeof(destination), 0);
    EXPECT_EQ(destination[0], 0);
    EXPECT_EQ(destination[1], '#');
}
