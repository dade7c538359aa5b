/*
 * Runs tables of base, reference and expected target through ResolveUrlReference, and of texts
 * through HasUrlScheme. The two share a rule: a reference that has its own scheme replaces the
 * base entirely.
 */
#include "Runtime/Utilities/UrlReference.h"

#include <gtest/gtest.h>

TEST(UrlReference, ResolveUrlReferenceGivesTheTargetWhenGivenEachReference)
{
    struct Case
    {
        const char* base;
        const char* reference;
        const char* target;
    };
    // The normal and abnormal examples of RFC 3986 section 5.4, and the redirect forms seen in practice.
    const char* const b = "http://a/b/c/d;p?q";
    // For "../g" the base path /b/c/d;p loses its last segment, giving /b/c/, then ".." removes c
    // and leaves /b/g. Surplus ".." stops at the root. Dots count only as a whole segment, so "g."
    // and "..g" stay. "?y" keeps the path and replaces the query, while "#s" keeps both. A base
    // without a path still gets a slash before "path".
    const Case cases[] = {
        {b, "g:h", "g:h"},         {b, "g", "http://a/b/c/g"},       {b, "./g", "http://a/b/c/g"},
        {b, "g/", "http://a/b/c/g/"}, {b, "/g", "http://a/g"},       {b, "//g", "http://g"},
        {b, "?y", "http://a/b/c/d;p?y"}, {b, "g?y", "http://a/b/c/g?y"}, {b, "#s", "http://a/b/c/d;p?q#s"},
        {b, "g#s", "http://a/b/c/g#s"}, {b, ";x", "http://a/b/c/;x"}, {b, "", "http://a/b/c/d;p?q"},
        {b, ".", "http://a/b/c/"},   {b, "./", "http://a/b/c/"},      {b, "..", "http://a/b/"},
        {b, "../g", "http://a/b/g"}, {b, "../..", "http://a/"},        {b, "../../g", "http://a/g"},
        {b, "../../../g", "http://a/g"}, {b, "/./g", "http://a/g"},    {b, "/../g", "http://a/g"},
        {b, "g.", "http://a/b/c/g."}, {b, "..g", "http://a/b/c/..g"},   {b, "./../g", "http://a/b/g"},
        {b, "g/./h", "http://a/b/c/g/h"}, {b, "g/../h", "http://a/b/c/h"}, {b, "g;x=1/../y", "http://a/b/c/y"},
        {"http://h/x/y", "../a", "http://h/a"},
        {"http://h", "path", "http://h/path"},
        {"https://h/x", "https://other/z?k=v", "https://other/z?k=v"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(::testing::Message() << test.base << " + " << test.reference);
        EXPECT_STREQ(ResolveUrlReference(test.base, test.reference).c_str(), test.target);
    }
}

TEST(UrlReference, HasUrlSchemeHoldsOnlyWhenTheTextStartsWithAScheme)
{
    struct Case
    {
        const char* text;
        bool absolute;
    };
    // A scheme starts with a letter, so "1http" fails, and may go on with digits, '+', '-' or '.'.
    // The colon must come before any other character: in "a/b:c" and "?q:1" it belongs to the path
    // or query.
    const Case cases[] = {
        {"http://h/x", true}, {"file:///p", true}, {"g:h", true}, {"a+b-c.d:x", true},
        {"/x/y", false},      {"../a", false},     {"", false},  {"1http://h", false},
        {"?q:1", false},      {"//h/p", false},    {":x", false}, {"a/b:c", false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(HasUrlScheme(test.text), test.absolute);
    }
}
