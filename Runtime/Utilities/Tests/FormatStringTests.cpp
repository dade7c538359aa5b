/*
 * Formats printf-style text through FormatString and VFormatString and checks the content, the
 * memory label and the cut at kFormatStringMaxLength. A result with text carries kMemTempAlloc, an
 * empty one kMemString.
 */
#include "Runtime/Utilities/FormatString.h"

#include <gtest/gtest.h>

#include <string>

namespace FormatStringTestsLocal
{
// The attribute makes the compiler check the arguments against the format. It needs this separate
// declaration because GCC does not accept it in this position on a definition.
core::string ThroughVaList(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string ThroughVaList(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    core::string result = VFormatString(format, arguments);
    va_end(arguments);
    return result;
}
} // namespace FormatStringTestsLocal

TEST(FormatString, FormatsIntoTempAllocStringWhenTextIsNotEmpty)
{
    const core::string text = FormatString("%d-%s-%.2f", 7, "x", 1.25);
    EXPECT_EQ(text, "7-x-1.25");
    EXPECT_EQ(text.get_memory_label(), kMemTempAlloc);

    const core::string viaList = FormatStringTestsLocal::ThroughVaList("%u|%c", 42u, 'z');
    EXPECT_EQ(viaList, "42|z");
    EXPECT_EQ(viaList.get_memory_label(), kMemTempAlloc);
}

TEST(FormatString, GivesEmptyStringLabelledStringWhenNothingIsFormatted)
{
    const core::string fromEmptyFormat = FormatString("%s", "");
    EXPECT_EQ(fromEmptyFormat.size(), 0u);
    EXPECT_EQ(fromEmptyFormat.get_memory_label(), kMemString);
}

TEST(FormatString, CutsTextWhenLongerThanLimit)
{
    // The limit counts characters without the NUL: a text of exactly kFormatStringMaxLength stays
    // whole, and one character more is cut back to it.
    const size_t lengths[] = {kFormatStringMaxLength - 1, kFormatStringMaxLength, kFormatStringMaxLength + 1,
                              3 * kFormatStringMaxLength};
    for (size_t length : lengths)
    {
        SCOPED_TRACE(testing::Message() << "length=" << length);
        const std::string source(length, 'q');
        const core::string text = FormatString("%s", source.c_str());
        const size_t kept = length < kFormatStringMaxLength ? length : kFormatStringMaxLength;
        ASSERT_EQ(text.size(), kept);
        EXPECT_EQ(std::string(text.c_str(), text.size()), source.substr(0, kept));
    }
}
