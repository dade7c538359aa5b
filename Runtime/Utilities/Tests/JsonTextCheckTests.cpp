// The look at outside JSON text before rapidjson builds a document: the nesting counted outside strings
// only, the limit at 256 levels, and a zero byte anywhere in the text's length.
#include "Runtime/Utilities/JsonTextCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The depth peaks at exactly the given number and returns to zero, so no bracket is left open.
std::string Nested(int levels)
{
    return std::string(levels, '[') + std::string(levels, ']');
}
} // namespace

TEST(JsonTextCheck, FindsTooDeepNestingOutsideStringsAndAnyZeroByte)
{
    struct Case
    {
        const char* name;
        std::string text;
        JsonTextFault fault;
    };
    // Objects and arrays share one count: 128 + 129 open levels make 257, a fault even though none
    // is closed. Two runs of 200 open 400 brackets but never stand deeper than 200. If the escaped
    // quotation mark ended the string, the 300 braces after it would count and give TooDeep. The
    // zero-byte texts pass their length, since a std::string built from the bare literal would
    // stop at the first zero.
    const Case cases[] = {
        {"255 levels", Nested(255), JsonTextFault::None},
        {"256 levels", Nested(256), JsonTextFault::None},
        {"257 levels", Nested(257), JsonTextFault::TooDeep},
        {"257 levels of objects and arrays", std::string(128, '[') + std::string(129, '{'), JsonTextFault::TooDeep},
        {"closed levels do not add up", Nested(200) + Nested(200), JsonTextFault::None},
        {"brackets inside a string", "[\"" + std::string(300, '[') + "\"]", JsonTextFault::None},
        {"an escaped quotation mark keeps the string open", "[\"\\\"" + std::string(300, '{') + "\"]",
         JsonTextFault::None},
        {"a zero byte at the end", std::string("{}\0", 3), JsonTextFault::ZeroByte},
        {"a zero byte inside a string", std::string("[\"a\0\"]", 6), JsonTextFault::ZeroByte},
        {"a zero byte after a backslash", std::string("[\"\\\0\"]", 6), JsonTextFault::ZeroByte},
        {"empty", "", JsonTextFault::None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindJsonTextFault(c.text), c.fault);
    }
    EXPECT_STREQ(DescribeJsonTextFault(JsonTextFault::TooDeep), "it nests deeper than 256 levels");
    EXPECT_STREQ(DescribeJsonTextFault(JsonTextFault::None), "");
}
