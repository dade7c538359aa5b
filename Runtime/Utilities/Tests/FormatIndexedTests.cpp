#include "Runtime/Utilities/FormatIndexed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace FormatIndexedTestsLocal
{
// Passes every slot, padded with nulls, so a table row can hold any argument count up to eleven.
core::string FormatWith(const char* format, const std::vector<const char*>& arguments)
{
    const char* a[11] = {};
    for (size_t i = 0; i < arguments.size() && i < 11; ++i)
        a[i] = arguments[i];
    return FormatIndexed(format, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], nullptr);
}
} // namespace FormatIndexedTestsLocal

TEST(FormatIndexed, ReplacesPlaceholdersWhenArgumentsExist)
{
    struct Case
    {
        const char* format;
        std::vector<const char*> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"{0} and {1}", {"a", "b"}, "a and b"},
        {"{1}{0}{1}", {"a", "b"}, "bab"},
        {"{0}.{1} {2}", {"Job", "Worker", "3"}, "Job.Worker 3"},
        {"[{0}]", {""}, "[]"}, // an empty argument still counts
        {"", {"a"}, ""},
        {"plain", {"a"}, "plain"},
        {"{12}", {"a", "b"}, "b"}, // only the first digit is the index
        {"{0x}", {"a"}, "a"},      // the rest up to "}" is skipped
        {"{9}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, "9"},
        {"{0}{9}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "09"}, // eleventh ignored
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format='" << c.format << "'");
        const core::string result = FormatIndexedTestsLocal::FormatWith(c.format, c.arguments);
        EXPECT_EQ(std::string(result.c_str(), result.size()), c.expected);
        EXPECT_EQ(result.get_memory_label(), kMemString);
    }
}

TEST(FormatIndexed, HandlesBracesAndBadPlaceholdersWhenFormatIsUnusual)
{
    struct Case
    {
        const char* format;
        std::vector<const char*> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"{2}", {"a", "b"}, "{2}"}, // a missing argument stays visible
        {"x{5", {"a"}, "x{5}"},     // ... and gets its closing brace even at the end
        {"{5 and more", {"a"}, "{5 and more}"},
        {"{{0}}", {"a"}, "{0}"},
        {"x{y}z", {"a"}, "xz"},
        {"{0", {"a"}, "a"},
        {"{}", {"a"}, ""},
        {"x{", {"a"}, "x"}, // a trailing "{" is dropped
        {"a}b", {"a"}, "a}b"},
        {"a}}b", {"a"}, "a}b"},
        {"}", {"a"}, "}"},
        {"{{", {"a"}, "{"},
        {"{{{0}}}", {"v"}, "{v}"},
        {"{0}{1}", {"a", nullptr, "b"}, "a{1}"}, // the first null ends the arguments
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format='" << c.format << "'");
        const core::string result = FormatIndexedTestsLocal::FormatWith(c.format, c.arguments);
        EXPECT_EQ(std::string(result.c_str(), result.size()), c.expected);
    }
}

TEST(FormatIndexed, ReturnsFormatUnchangedWhenThereAreNoArguments)
{
    const char* formats[] = {"{{0}}", "{0}", "x{", "a}b", "", "{}"};
    for (const char* format : formats)
    {
        SCOPED_TRACE(testing::Message() << "format='" << format << "'");
        const core::string result = FormatIndexed(format, nullptr);
        EXPECT_EQ(result, format);
        EXPECT_EQ(result.get_memory_label(), kMemString);
    }
}

TEST(FormatIndexed, WritesWholeTextWhenResultCrossesStackBufferSize)
{
    // Result lengths around the point where the buffer (text plus NUL) leaves the stack.
    const size_t lengths[] = {1997, 1998, 1999, 2000, 70000};
    for (size_t length : lengths)
    {
        SCOPED_TRACE(testing::Message() << "length=" << length);
        const std::string filler(length - 2, 'x');
        const core::string result = FormatIndexed("<{0}>", filler.c_str(), nullptr);
        ASSERT_EQ(result.size(), length);
        EXPECT_EQ(std::string(result.c_str(), result.size()), "<" + filler + ">");
    }
}
