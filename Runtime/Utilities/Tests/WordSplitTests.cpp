/*
 * Checks cutting text at a separator and trimming bytes from both ends. One table of split cases
 * drives both the overload that fills a list of strings and the one that fills a list of
 * references, so the two must agree on every row. Results are converted to standard strings for
 * comparison, and the reference variants are also checked to stay inside the text they were cut
 * from.
 */
#include "Runtime/Utilities/WordSplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace WordSplitTestsLocal
{
// One input with the pieces expected from it, shared by the string and the reference tests.
struct SplitCase
{
    const char* text;
    // 0 means no limit. Otherwise the last permitted piece takes the rest of the text uncut:
    // "a,b,c" with 2 gives "a" and "b,c". Dropped empty pieces do not count, so ",a,b" with 2
    // still gives "a" and "b".
    size_t maxPieces;
    std::vector<std::string> expected;
};

// Cuts at ',' with and without a limit.
const SplitCase kSplitCases[] = {
    {"a,,b,", 0, {"a", "b"}},
    {"a,,b,", 2, {"a", ",b,"}},
    {"a,,b,", 1, {"a,,b,"}},
    {"", 0, {}},
    {"", 1, {}},
    {"", 2, {}},
    {",,,", 0, {}},
    {",,,", 1, {",,,"}}, // one piece means the whole text, separators and all
    {",,,", 2, {}},
    {"a", 0, {"a"}},
    {"a,b,c", 2, {"a", "b,c"}},
    {"a,b,c", 3, {"a", "b", "c"}},
    {"a,b,c", 4, {"a", "b", "c"}},
    {",a,b", 2, {"a", "b"}},
    {"a,,b", 2, {"a", ",b"}},
    {"a,", 2, {"a"}}, // nothing left after the last separator
    {"a", 2, {"a"}},
    {"key,value,with,commas", 2, {"key", "value,with,commas"}},
};

// Copies each piece by pointer and size, so a piece is compared at its full length without relying
// on a terminator.
std::vector<std::string> ToStd(const dynamic_array<core::string>& pieces)
{
    std::vector<std::string> result;
    for (const core::string& piece : pieces)
        result.emplace_back(piece.c_str(), piece.size());
    return result;
}
} // namespace WordSplitTestsLocal

TEST(WordSplit, SplitIntoStringsDropsEmptyPiecesAndHonoursLimit)
{
    for (const WordSplitTestsLocal::SplitCase& c : WordSplitTestsLocal::kSplitCases)
    {
        SCOPED_TRACE(testing::Message() << "text='" << c.text << "' max=" << c.maxPieces);
        // A new list per row is needed because Split appends to what the list already holds.
        dynamic_array<core::string> pieces;
        Split(c.text, ',', pieces, c.maxPieces);
        EXPECT_EQ(WordSplitTestsLocal::ToStd(pieces), c.expected);
        for (const core::string& piece : pieces)
            EXPECT_EQ(piece.get_memory_label(), kMemString);
    }
}

TEST(WordSplit, SplitIntoReferencesPointsIntoTextWhenCutting)
{
    for (const WordSplitTestsLocal::SplitCase& c : WordSplitTestsLocal::kSplitCases)
    {
        SCOPED_TRACE(testing::Message() << "text='" << c.text << "' max=" << c.maxPieces);
        // The pieces point into these characters, so the view is kept in a variable and its bounds
        // serve for the checks below.
        const std::string_view text(c.text);
        dynamic_array<core::string_ref> pieces;
        Split(text, ',', pieces, c.maxPieces);
        std::vector<std::string> asStd;
        for (core::string_ref piece : pieces)
        {
            asStd.emplace_back(piece.data(), piece.size());
            // A piece that had been copied elsewhere would have the right characters but fall
            // outside this range.
            EXPECT_GE(piece.data(), text.data());
            EXPECT_LE(piece.data() + piece.size(), text.data() + text.size());
        }
        EXPECT_EQ(asStd, c.expected);
    }
}

TEST(WordSplit, SplitAppendsWhenListAlreadyHoldsPieces)
{
    dynamic_array<core::string> pieces;
    // The earlier entry must come first and unchanged, which shows that Split neither clears nor
    // reorders the list.
    pieces.push_back(core::string("kept"));
    Split("x;y", ';', pieces, 0);
    EXPECT_EQ(WordSplitTestsLocal::ToStd(pieces), (std::vector<std::string>{"kept", "x", "y"}));
}

TEST(WordSplit, SplitOfBytesReadsOnlyGivenLength)
{
    const char bytes[7] = {'a', ' ', 'b', ' ', ' ', 'c', ' '}; // no NUL: a read past the end is caught
    // Five bytes end after the second space in a row, so 'c' at index 5 must not appear. The full
    // length in the next check brings it in, and the trailing space adds no empty piece.
    EXPECT_EQ(WordSplitTestsLocal::ToStd(Split(bytes, 5, ' ')), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(WordSplitTestsLocal::ToStd(Split(bytes, sizeof(bytes), ' ')), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(Split(bytes, 0, ' ').empty());
}

// The set is a group of single bytes, not a prefix or suffix: "yyyxa" with "xy" loses all four
// leading bytes. Bytes from the set that lie between kept ones stay, as in "a b".
TEST(WordSplit, TrimKeepsRangeBetweenFirstAndLastKeptByte)
{
    struct Case
    {
        const char* text;
        const char* set;
        const char* expected;
    };
    const Case cases[] = {
        {"  ", " ", ""},          {"xaby", "xy", "ab"},         {"", " ", ""},         {"", "", ""},
        {"  ab  ", "", "  ab  "}, // an empty set keeps everything
        {"  a b  ", " ", "a b"},  {"\t a\r\n", " \t\r\n", "a"}, {"abc", "xyz", "abc"}, {"yyyxa", "xy", "a"},
        {"ax", "x", "a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text='" << c.text << "' set='" << c.set << "'");
        // The result is stored so that its label can be checked as well as its text.
        const core::string trimmed = Trim(core::string(c.text), core::string(c.set));
        EXPECT_EQ(trimmed, c.expected);
        EXPECT_EQ(trimmed.get_memory_label(), kMemString);
        // Same input with the set given as a C string, which must give the same result.
        EXPECT_EQ(Trim(core::string(c.text), c.set), c.expected);

        const std::string_view text(c.text);
        // Trimming a view gives a reference into the same characters, so the text has to outlive
        // it.
        const core::string_ref view = Trim(text, c.set);
        EXPECT_EQ(std::string(view.data(), view.size()), c.expected);
        // An empty result has no characters to locate, so where its pointer lies is left open.
        if (!view.empty())
        {
            EXPECT_TRUE(view.data() >= text.data() && view.data() + view.size() <= text.data() + text.size());
        }
    }
}
