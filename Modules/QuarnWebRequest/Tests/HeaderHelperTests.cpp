/*
 * Checks how HeaderHelper validates, stores and finds request headers. SetRequestHeader is the
 * strict way in, testing the name, then the value, then the list of system headers, and storing
 * nothing on a failure. SetHeader is the way around the system list and also joins or replaces
 * repeated names. Each test builds its own helpers, so no state passes between them.
 */
#include "Modules/QuarnWebRequest/HeaderHelper.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace
{
// Built from pointer and length, so the cases with an embedded NUL reach the helper whole; a plain
// C string would end at the NUL and test something else.
core::string Text(const std::string& text)
{
    return core::string(text.data(), text.size());
}

// The name and value are std::string and not char pointers because some cases hold a NUL, which
// needs an explicit length.
struct HeaderCase
{
    const char* label;
    std::string name;
    std::string value;
    QuarnWebRequestError code;
};
} // namespace

TEST(HeaderHelper, SetRequestHeaderAnswersTheCodeOfTheFirstFailingTestWhenGivenEachEdgeCase)
{
    using E = QuarnWebRequestError;
    // Rules the rows fix together: listed system names match by exact case, so "Host" is refused
    // and "host" passes, while the sec- and proxy- prefixes match in any case. A line break passes
    // only as CR LF followed by a space or tab. A parenthesised comment passes in User-Agent but
    // not in From or Accept-Language, unless it stands inside quotes. A backslash is accepted
    // inside quotes alone, and even there cannot escape a CR or LF.
    const HeaderCase cases[] = {
        {"comma and space in a value", "Accept", "text/html, text/plain", E::OK},
        {"space in a name", "X Custom", "1", E::HeaderNameContainsInvalidCharacters},
        {"empty name", "", "1", E::HeaderNameContainsInvalidCharacters},
        {"separator in a name", "X:Custom", "1", E::HeaderNameContainsInvalidCharacters},
        {"byte above 0x7E in a name", "X\x80", "1", E::HeaderNameContainsInvalidCharacters},
        {"NUL in a name", std::string("X\0Y", 3), "1", E::HeaderNameContainsInvalidCharacters},
        {"system header", "Host", "example.com", E::CannotOverrideSystemHeaders},
        {"system header in lower case", "host", "example.com", E::OK},
        {"sec- prefix in capitals", "SEC-Fetch-Mode", "cors", E::CannotOverrideSystemHeaders},
        {"sec- prefix mixed case", "Sec-Fetch-Site", "none", E::CannotOverrideSystemHeaders},
        {"proxy- prefix in capitals", "PROXY-Authorization", "x", E::CannotOverrideSystemHeaders},
        {"proxy- prefix mixed case", "Proxy-Connection", "x", E::CannotOverrideSystemHeaders},
        {"name test before value test", "Bad Name", "\t", E::HeaderNameContainsInvalidCharacters},
        {"value test before system test", "Host", "\t", E::HeaderValueContainsInvalidCharacters},
        {"nested comment", "User-Agent", "Game/1.0 (Linux (x86_64); en)", E::OK},
        {"comment in Accept-Language", "Accept-Language", "en (English)", E::HeaderValueContainsInvalidCharacters},
        {"comment in accept-language", "accept-language", "en (English)", E::HeaderValueContainsInvalidCharacters},
        {"parenthesis quoted in Accept-Language", "Accept-Language", "\"(en)\"", E::OK},
        {"comment in From", "From", "a@b (me)", E::HeaderValueContainsInvalidCharacters},
        {"closing parenthesis without opening", "User-Agent", "a)", E::HeaderValueContainsInvalidCharacters},
        {"unclosed comment", "User-Agent", "a (b", E::HeaderValueContainsInvalidCharacters},
        {"horizontal tab", "X-Custom", "a\tb", E::HeaderValueContainsInvalidCharacters},
        {"CR LF space in the middle", "X-Custom", "a\r\n b", E::OK},
        {"CR LF tab in the middle", "X-Custom", "a\r\n\tb", E::OK},
        {"trailing bare CR", "X-Custom", "a\r", E::HeaderValueContainsInvalidCharacters},
        {"CR LF at the end", "X-Custom", "a\r\n", E::HeaderValueContainsInvalidCharacters},
        {"CR LF starting a new field", "X-Custom", "a\r\nEvil: 1", E::HeaderValueContainsInvalidCharacters},
        {"bare LF", "X-Custom", "a\nEvil: 1", E::HeaderValueContainsInvalidCharacters},
        {"CR inside quotes not folded", "X-Custom", "\"a\rb\"", E::HeaderValueContainsInvalidCharacters},
        {"open quote", "X-Custom", "\"abc", E::HeaderValueContainsInvalidCharacters},
        {"backslash outside quotes", "X-Custom", "a\\b", E::HeaderValueContainsInvalidCharacters},
        {"backslash in quotes escaping a quote", "X-Custom", "\"a\\\"b\"", E::OK},
        {"backslash escaping LF in quotes", "X-Custom", "\"a\\\nEvil: 1\"", E::HeaderValueContainsInvalidCharacters},
        {"backslash escaping CR in quotes", "X-Custom", "\"a\\\r\nEvil: 1\"", E::HeaderValueContainsInvalidCharacters},
        {"backslash ending a quoted value", "X-Custom", "\"a\\", E::HeaderValueContainsInvalidCharacters},
        {"DEL in a value", "X-Custom", "a\x7F", E::HeaderValueContainsInvalidCharacters},
        {"NUL in a value", "X-Custom", std::string("a\0b", 3), E::HeaderValueContainsInvalidCharacters},
        {"empty value", "X-Custom", "", E::OK},
    };
    for (const HeaderCase& test : cases)
    {
        SCOPED_TRACE(test.label);
        // A fresh helper for each row, so the size of 0 expected after a refusal cannot be
        // disturbed by an earlier row.
        HeaderHelper headers;
        EXPECT_EQ(headers.SetRequestHeader(Text(test.name), Text(test.value), true), test.code);
        // Looked up before the code is examined, but used only for accepted rows; a refused row is
        // judged by the empty list instead.
        const core::string* found = headers.FindHeader(Text(test.name));
        if (test.code == QuarnWebRequestError::OK)
        {
            ASSERT_NE(found, nullptr);
            // Compared by length, which shows that an accepted value is kept byte for byte: "a\r\n
            // b" comes back with its line break and is not unfolded.
            EXPECT_EQ(std::string(found->c_str(), found->size()), test.value);
        }
        else
            EXPECT_EQ(headers.size(), 0u);
    }
}

TEST(HeaderHelper, FindHeaderIgnoresLetterCaseWhenLookingUpAStoredName)
{
    HeaderHelper headers;
    headers.SetHeader("Content-Type", "text/plain", true);
    const core::string* found = headers.FindHeader("content-type");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->c_str(), "text/plain");
    // One letter short and one letter long must both miss, so the lookup compares whole names and
    // not a shared beginning.
    EXPECT_EQ(headers.FindHeader("Content-Typ"), nullptr);
    EXPECT_EQ(headers.FindHeader("Content-Types"), nullptr);
}

// The last argument chooses what a repeated name does: false joins the values, true replaces the
// old one.
TEST(HeaderHelper, SetHeaderJoinsOrReplacesWhenTheNameRepeatsInAnyCase)
{
    HeaderHelper joined;
    joined.SetHeader("Set-Cookie", "a=1", false);
    joined.SetHeader("set-cookie", "b=2", false);
    ASSERT_EQ(joined.size(), 1u);
    // The first spelling of the name stays when a later one differs in case, and the values are
    // joined by a comma without a space: "a=1" and "b=2" give "a=1,b=2".
    EXPECT_STREQ(joined[0].name.c_str(), "Set-Cookie");
    EXPECT_STREQ(joined[0].value.c_str(), "a=1,b=2");

    HeaderHelper replaced;
    replaced.SetHeader("X-Quarn-Version", "1", true);
    // SetHeader accepts X-Quarn-Version, which SetRequestHeader refuses as a system header; this
    // is how the engine side can set such names. The replaced header keeps its place at index 0.
    replaced.SetHeader("x-quarn-version", "2", true);
    replaced.SetHeader("Accept", "*/*", true);
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_STREQ(replaced[0].value.c_str(), "2");
    EXPECT_STREQ(replaced[1].name.c_str(), "Accept");
}

TEST(HeaderHelper, SystemHeadersCompareExactlyWhenCheckedByName)
{
    const char* const refused[] = {"Accept-Charset", "Access-Control-Request-Headers", "Access-Control-Request-Method",
                                   "Connection", "Content-Length", "Date", "DNT", "Expect", "Host", "Keep-Alive",
                                   "Origin", "Referer", "TE", "Trailer", "Transfer-Encoding", "Upgrade", "Via",
                                   "X-Quarn-Version"};
    for (const char* name : refused)
    {
        SCOPED_TRACE(name);
        HeaderHelper headers;
        EXPECT_EQ(headers.SetRequestHeader(name, "1", true), QuarnWebRequestError::CannotOverrideSystemHeaders);
        // One added letter, such as "Hostx", makes the name an ordinary one, so the list must be
        // compared in full and not as prefixes.
        core::string longer(name);
        longer += "x";
        EXPECT_EQ(headers.SetRequestHeader(longer, "1", true), QuarnWebRequestError::OK);
    }
}
