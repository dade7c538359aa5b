// The regular expression: ECMAScript patterns searched anywhere in the input, on code points (a pair of
// surrogates is one character), and the exceptions of a bad pattern (groups nested past 64, stacked
// quantifiers and repeats the matcher takes exponential time over among them) and of null arguments.
#include "StandIns/ScriptRuntime/Regex.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <string>

using namespace ScriptRuntime;
using ScriptRuntimeTests::EnsureRuntime;
using System::Text::RegularExpressions::Regex;

TEST(Regex, IsMatchSearchesAnywhereInTheInputWithTheEcmaScriptGrammar)
{
    EnsureRuntime();
    const struct
    {
        const char* pattern;
        const char* input;
        bool matches;
    } cases[] = {
        {"[A-Za-z0-9 ]", "a", true},
        {"[A-Za-z0-9 ]", "#", false},
        {"[A-Za-z0-9 ]", "", false},
        {"b", "abc", true},                     // a search, not a whole-input match
        {"^b$", "abc", false},
        {"^.$", "\xF0\x9F\x8C\x89", true},      // one code point beyond the basic plane is one character
        {"\\d+", "level 12", true},
        {"^[^<>]*$", "a<b", false},
        {"", "anything", true},
        {"a*?b", "aab", true},                  // one '?' after a quantifier makes it lazy
        {"(ab)+c", "ababc", true},              // a repeat of a group with none inside
        {"^x(\\.y+)+$", "x.yy.y", true},        // repeats two deep, each pass taking a character
        {"(a?){3}b", "aab", true},              // neither '?' nor an exact count repeats
        {"a{2,}b{1}", "aab", true},
        {"(a)\\1", "baa", true},                // a back-reference's number is read
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pattern) + " in " + c.input);
        Ref<System::String> input = System::String::FromUtf8(c.input);
        EXPECT_EQ(New<Regex>(System::String::FromUtf8(c.pattern))->IsMatch(input), c.matches);
        EXPECT_EQ(Regex::IsMatch(input, System::String::FromUtf8(c.pattern)), c.matches);
    }
}

TEST(Regex, ABadPatternRaisesArgumentExceptionNamingItAndNullsRaiseArgumentNullException)
{
    EnsureRuntime();
    const std::string deep = std::string(65, '(') + "a" + std::string(65, ')');
    // Quantified quantifiers and repeats of repeating groups: exponential for the backtracking matcher.
    for (const char* pattern : {"[a-", "(unclosed", "*", deep.c_str(), "g***************~", "a**", "a*??", "a{2}{3}",
                                "(a*)*b", "(?:a?b{0,3})+", "((a+)+)+", "[)]((b*))+",
                                // numbers past what std::regex reads into a long
                                "(a)\\2222222222222222222", "a{12345678901}", "a{1,12345678901}"})
    {
        SCOPED_TRACE(pattern);
        try
        {
            New<Regex>(System::String::FromUtf8(pattern));
            ADD_FAILURE() << "a bad pattern raised nothing";
        }
        catch (const ManagedException& e)
        {
            EXPECT_TRUE(e.Is<System::ArgumentException>());
            EXPECT_FALSE(e.Is<System::ArgumentNullException>());
            EXPECT_NE(e.Get()->GetMessage()->ToUtf8().find(pattern), std::string::npos);
        }
    }
    try
    {
        New<Regex>(Ref<System::String>());
        ADD_FAILURE() << "a null pattern raised nothing";
    }
    catch (const ManagedException& e)
    {
        EXPECT_TRUE(e.Is<System::ArgumentNullException>());
    }
    Ref<Regex> any = New<Regex>(System::String::FromUtf8("."));
    EXPECT_THROW(any->IsMatch(Ref<System::String>()), ManagedException);
    EXPECT_EQ(any->ToString()->ToUtf8(), ".");
}
