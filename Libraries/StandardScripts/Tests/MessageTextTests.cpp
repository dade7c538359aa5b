// Message texts: quoting, scene paths of components, joining and unescaping.
#include "Libraries/StandardScripts/Formats/ComponentPath.h"
#include "Libraries/StandardScripts/Formats/StringQuote.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

namespace StandardScriptsTests
{
using Ostrevan::ComponentPath;
using Ostrevan::StringQuote;

namespace MessageTextTestsCpp
{
Ref<System::String> Text(const char* utf8)
{
    return System::String::FromUtf8(utf8);
}

// A null text gets a visible form of its own, so a failed check shows null apart from empty and
// nothing is called on a null reference.
std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

class MessageTextTest : public StandardScriptsFixture
{
};

// The path runs from the topmost parent down, joined by slashes, and a component adds a dot and
// its type name. A game object passed to StringQuote::Describe gives the path alone, and a null
// gives a fixed text instead of raising.
TEST_F(MessageTextTest, ComponentIsDescribedByItsScenePathAndTypeName)
{
    Ref<QuarnEngine::GameObject> level = Make("Level");
    Ref<QuarnEngine::GameObject> car = Make("Car", level);
    Ref<RoutineHost> mover = car->AddComponent<RoutineHost>();
    EXPECT_EQ(Utf8(ComponentPath::Describe(Ref<QuarnEngine::Component>(mover))), "Level/Car.RoutineHost");
    EXPECT_EQ(Utf8(ComponentPath::OfGameObject(level)), "Level");
    EXPECT_EQ(Utf8(StringQuote::Describe(Ref<System::Object>(car))), "Level/Car");
    EXPECT_EQ(Utf8(StringQuote::Describe(Ref<System::Object>())), "(null)");
}

TEST_F(MessageTextTest, QuotingAndJoiningGiveTheirTexts)
{
    EXPECT_EQ(Utf8(StringQuote::Quote(Text("abc"))), "\"abc\"");
    // A null is quoted like an empty text, so the result is still a pair of quotes.
    EXPECT_EQ(Utf8(StringQuote::Quote(Ref<System::String>())), "\"\"");
    Ref<System::Array<System::String>> texts = System::Array<System::String>::New(2);
    (*texts)[0] = Text("a");
    (*texts)[1] = Text("b");
    // The line break follows each element, the last included, so two elements give two breaks and
    // an empty array gives an empty text.
    EXPECT_EQ(Utf8(StringQuote::JoinLines(Ref<System::Object>(texts))), "a\nb\n");
    EXPECT_EQ(Utf8(StringQuote::JoinLines(Ref<System::Object>(System::Array<System::String>::New(0)))), "");
    // Describe quotes the strings of an array before putting them on their lines, which JoinLines
    // does not.
    EXPECT_EQ(Utf8(StringQuote::Describe(Ref<System::Object>(texts))), "\"a\"\n\"b\"\n");
    Ref<System::Array<int32_t>> numbers = System::Array<int32_t>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        (*numbers)[i] = i + 1;
    // Unlike JoinLines, the separator stands only between elements. The elements here are plain
    // integers, so the array need not hold objects.
    EXPECT_EQ(Utf8(StringQuote::Join(Ref<System::Object>(numbers), Text(","))), "1,2,3");
    EXPECT_TRUE(StringQuote::StartsWithOrdinal(Text("abc"), Text("")));
    EXPECT_TRUE(StringQuote::EndsWithOrdinal(Text("abc"), Text("bc")));
    // The text is shorter than the suffix, so the answer must be false without looking before its
    // first character.
    EXPECT_FALSE(StringQuote::EndsWithOrdinal(Text("c"), Text("bc")));
}

TEST_F(MessageTextTest, UnescapeReplacesTheTablesPairsOnly)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // The third case is a doubled backslash followed by n: the pair becomes one backslash and the
    // n stays a letter, so the text is read once from left to right and a result is not unescaped
    // again. An unknown pair and a lone backslash at the end are kept as they are.
    const Case cases[] = {
        {"a\\tb", "a\tb"},         {"line\\n", "line\n"},     {"\\\\n", "\\n"},
        {"say \\\"hi\\\"", "say \"hi\""}, {"keep \\x", "keep \\x"}, {"ends \\", "ends \\"},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8(StringQuote::Unescape(Text(c.text))), c.expected);
    }
    // This text has a backslash but no pair from the table, so the search finds nothing to replace
    // and the input itself comes back.
    Ref<System::String> unchanged = Text("no pairs \\x");
    EXPECT_EQ(StringQuote::Unescape(unchanged).GetObject(), unchanged.GetObject()); // the same object
    // A null goes through as null; it is neither raised on nor turned into an empty text.
    EXPECT_TRUE(StringQuote::Unescape(Ref<System::String>()).IsNull());
}

} // namespace MessageTextTestsCpp

} // namespace StandardScriptsTests
