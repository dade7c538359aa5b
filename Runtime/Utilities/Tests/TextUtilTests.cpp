/*
 * Checks two layers of UTF-8 to UTF-16 conversion: the raw converter, which writes into a caller's
 * buffer, and the UTF16String class, which owns or borrows its units. Results go through Units so
 * they compare by value as std::u16string, whatever buffer holds them. The allocation tests
 * construct an AllocationRecorder first and let the strings die in an inner scope, so the counts
 * read afterwards include their frees.
 */
#include "Runtime/Utilities/TextUtil.h"

#include "Runtime/Core/Tests/AllocationRecorder.h"
#include "Runtime/Utilities/UTF8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace TextUtilTests
{
std::u16string Units(const UTF16String& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.GetText()), size_t(text.GetLength()));
}

// Drops records of other kinds, so an index into the result counts allocations alone, in the order
// they were made.
std::vector<RecordedAllocation> AllocationsOf(const AllocationRecorder& recorder)
{
    std::vector<RecordedAllocation> allocations;
    for (const RecordedAllocation& record : recorder.Records())
        if (record.kind == RecordedAllocation::Kind::Allocate)
            allocations.push_back(record);
    return allocations;
}
} // namespace TextUtilTests

TEST(ConvertUTF8toUTF16, MakesOneUnitPerCodePointAndPairsAboveTheBasicPlane)
{
    struct Case
    {
        const char* utf8;
        std::u16string units;
    };
    const Case cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"gr\xC3\xBC\xC3\x9F", u"gr\u00FC\u00DF"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", std::u16string(u"\xD83D\xDE00")}, // U+1F600
        {"\xF4\x8F\xBF\xBF", std::u16string(u"\xDBFF\xDFFF")}, // U+10FFFF
        // Malformed: one replacement per offending byte, then decoding resumes.
        {"a\x80z", u"a\uFFFDz"},
        {"\xC3", u"\uFFFD"},                          // cut off
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                // overlong "/"
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},      // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        const size_t length = strlen(c.utf8);
        uint16_t out[16];
        // Starts at a value no case expects, so the empty input passes only if the converter
        // writes a count of 0.
        size_t count = 99;
        // Malformed input counts as success too; it shows up only as U+FFFD in the output.
        EXPECT_TRUE(ConvertUTF8toUTF16(c.utf8, length, out, count));
        EXPECT_LE(count, length); // one unit of room per byte always suffices
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out), count), c.units);
    }
}

TEST(UTF16String, OwnsConvertedTextAndNothingForEmptyText)
{
    using namespace TextUtilTests;
    UTF16String empty("", kMemUTF16String);
    EXPECT_EQ(empty.GetText(), nullptr);
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_FALSE(empty.OwnsText());
    UTF16String emoji("\xF0\x9F\x98\x80", kMemUTF16String);
    EXPECT_EQ(emoji.GetLength(), 2);
    EXPECT_TRUE(emoji.OwnsText());
    UTF16String copy(emoji, kMemString);
    EXPECT_EQ(Units(copy), Units(emoji));
    // Equal units at different addresses: the copy has its own buffer, so either string can die
    // first.
    EXPECT_NE(copy.GetText(), emoji.GetText());
    EXPECT_EQ(copy.GetMemoryLabel(), kMemString);
    UTF16String assigned("x", kMemUTF16String);
    assigned = emoji;
    EXPECT_EQ(Units(assigned), Units(emoji));
    assigned.Assign("abc", 2);
    EXPECT_EQ(Units(assigned), u"ab");
    // A zero length gives up the buffer and leaves null, the same state as constructing from "".
    assigned.Assign("abc", 0);
    EXPECT_EQ(assigned.GetText(), nullptr);
}

TEST(UTF16String, AllocatesTwoBytesPerInputByteUnderItsLabelAtTheNamedSite)
{
    AllocationRecorder recorder;
    {
        UTF16String text("h\xC3\xA9llo", kMemUTF16String); // 6 bytes
        UTF16String copy(text, kMemUTF16String);
    }
    const std::vector<RecordedAllocation> allocations = TextUtilTests::AllocationsOf(recorder);
    ASSERT_EQ(allocations.size(), 2u);
    // Room is reserved from the byte count before decoding: 6 bytes * 2 = 12. The two-byte
    // \xC3\xA9 becomes one unit, so 5 units are used and the copy needs only 10 bytes.
    EXPECT_EQ(allocations[0].size, 12u);
    EXPECT_EQ(allocations[0].alignment, 16u);
    EXPECT_EQ(allocations[0].label, kMemUTF16String);
    EXPECT_STREQ(allocations[0].file, "Runtime/Utilities/TextUtil.cpp");
    // The expected line numbers are literals, so a change to the line these allocations report
    // must be matched here.
    EXPECT_EQ(allocations[0].line, 16);
    EXPECT_EQ(allocations[1].size, 10u); // the copy holds the 5 units made
    EXPECT_EQ(allocations[1].line, 81);
    EXPECT_EQ(recorder.Frees(), 2u);
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

TEST(UTF16String, FreesNothingWhenItOnlyBorrowedText)
{
    using namespace TextUtilTests;
    const char16_t outside[] = u"borrowed";
    AllocationRecorder recorder;
    {
        UTF16String text("owned", kMemUTF16String);
        // The length is in UTF-16 units without the terminator. The array must outlive the string,
        // which keeps the pointer itself.
        text.BorrowUTF16(outside, 8);
        EXPECT_FALSE(text.OwnsText());
        EXPECT_EQ(reinterpret_cast<const char16_t*>(text.GetText()), outside);
        EXPECT_EQ(Units(text), u"borrowed");
    }
    EXPECT_EQ(recorder.Allocations(), 1u); // "owned"
    EXPECT_EQ(recorder.Frees(), 1u);       // freed at the borrow, not at destruction
    UTF16String none("x", kMemUTF16String);
    // A null pointer overrides the length given with it, so 5 becomes 0.
    none.BorrowUTF16(nullptr, 5);
    EXPECT_EQ(none.GetText(), nullptr);
    EXPECT_EQ(none.GetLength(), 0);
}
