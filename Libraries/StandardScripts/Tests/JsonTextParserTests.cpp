// The JSON text parser of the document tree: what it builds from well-formed and lenient text, the two
// errors it raises, and its numbers read exactly.
#include "Libraries/StandardScripts/Json/Json.h"
#include "Libraries/StandardScripts/Json/JsonNumberText.h"
#include "Libraries/StandardScripts/Tests/JsonTestSupport.h"
#include "Tests/DeepJsonTexts.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace JsonTests
{
class JsonNodeParseTest : public JsonTest
{
};

using namespace Ostrevan;

TEST_F(JsonNodeParseTest, BuildsTheDocumentWhenTextIsWellFormedOrLenient)
{
    struct Case
    {
        const char* text;
        const char* compact; // of the result, "<null>" for none
    };
    const Case cases[] = {
        {R"({"a":1,"b":[true,null,"x"]})", R"({"a":1,"b":[true,null,"x"]})"},
        {R"({" a ":2})", R"({"a":2})"},                 // keys are trimmed
        {R"({"a":""})", R"({"a":""})"},                 // an empty quoted value is a string
        {"[TRUE,True,true,FALSE,NULL]", "[true,true,true,false,null]"},
        {"[1e3,-2.5E-1,abc,1e5]", "[1000,-0.25,\"abc\",100000]"},
        {"[ 1 , 2 ]", "[1,2]"},
        {"[\"1\"]", "[\"1\"]"},                        // quoted numbers stay text
        {"42", "<null>"},                               // no bracket, nothing built
        {"", "<null>"},
        {"[1}", "[1]"},                                 // bracket kinds are not compared
        {"[1][2]", "[2]"},                              // the second container is the result
        {"[\"a\nb\"]", "[\"ab\"]"},                     // raw line breaks vanish, also inside quotes
        {R"(["a\nb"])", R"(["a\nb"])"},
        {R"(["\u0041\t\"\/\q"])", R"(["A\t\"/q"])"},
        {"[1\\,2]", "[12]"},                            // outside quotes a backslash swallows the next character
        {R"({"a":{"b":[]},"c":1)", R"({"a":{"b":[]},"c":1})"}, // left open: the end closes the root
        {"[1,,2,]", "[1,2]"},
        {R"({"a":{"b":[1,{"c":2}],"d":3},"e":[]})", R"({"a":{"b":[1,{"c":2}],"d":3},"e":[]})"},
        {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"}, // a repeated key replaces the value in its place
        {"[1]2,", "[1,2]"},                             // a scalar after the root closed still joins it
        {R"({"a":[1,2)", R"({"a":[1,2]})"},             // left open twice: the outermost, with all it got
        {"[1,2", "[1,2]"},
        {R"([1,{"a":2)", R"([1,{"a":2}])"},
        {"[1][2", "[2]"},                               // the outermost container the text left open
        {R"({"x"})", "{\"\":\"x\"}"},                   // a value without a name is stored under a fresh key
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Ref<JsonNode> node = Json::Parse(Text(c.text));
        std::string compact = Compact(node);
        if (!node.IsNull() && node->get_IsObject() && std::string(c.compact).find("\"\":") != std::string::npos)
        {
            ASSERT_EQ(node->get_Count(), 1); // the fresh key is random: compare the rest
            compact = "{\"\":" + Compact(node->get_Item(0)) + "}";
        }
        EXPECT_EQ(compact, c.compact);
    }
}

// The parser keeps its own stack, so any depth the memory holds is read; the end of the text closes what
// is left open, and the outermost container is the result.
TEST_F(JsonNodeParseTest, ReadsTheDeepTextsToTheirOutermostContainer)
{
    for (const DeepJsonTexts::DeepText& deep : DeepJsonTexts::Make())
    {
        SCOPED_TRACE(deep.name);
        Ref<JsonNode> node = Json::Parse(Text(deep.text));
        ASSERT_FALSE(node.IsNull());
        EXPECT_TRUE(node->get_IsArray());
        EXPECT_EQ(node->get_Count(), 1);
    }
}

TEST_F(JsonNodeParseTest, RaisesWhenBracketsQuotesOrEscapesAreBroken)
{
    struct Case
    {
        const char* text;
        const char* raised;
    };
    const Case cases[] = {
        {"[1]]", "System.Exception: JSON parse: too many closing brackets."},
        {"]", "System.Exception: JSON parse: too many closing brackets."},
        {"[\"open]", "System.Exception: JSON parse: unbalanced quotation marks."},
        {"[\"a\\", "System.IndexOutOfRangeException"},
        {"[\"\\u12", "System.ArgumentOutOfRangeException"},
        {"[\"\\u12xy\"]", "System.FormatException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RaisedBy([&] { JsonNode::Parse(Text(c.text)); }).rfind(c.raised, 0), 0u)
            << RaisedBy([&] { JsonNode::Parse(Text(c.text)); });
    }
}

TEST_F(JsonNodeParseTest, ReadsNumbersInvariantWhenTextHasManyDigits)
{
    Ref<JsonNode> node = JsonNode::Parse(Text("[0.1,123456789.123456789,1E+21,-0,5e-324,1.7976931348623157E+308]"));
    ASSERT_FALSE(node.IsNull());
    const double expected[] = {0.1, 123456789.123456789, 1e21, -0.0, 5e-324, 1.7976931348623157e308};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(node->get_Item(i)->get_AsDouble(), expected[i]);
        EXPECT_EQ(Compact(JsonNode::Parse(Text("[" + Compact(node->get_Item(i)) + "]"))->get_Item(0)),
                  Compact(node->get_Item(i)));
    }
    // Group separators are no part of a number in the parser: the comma separates elements.
    EXPECT_EQ(Compact(JsonNode::Parse(Text("[1,000]"))), "[1,0]");
}

TEST_F(JsonNodeParseTest, ReadsDecimalsBitForBitAsTheGeneralReaderDoes)
{
    // Short decimals take a quicker way than long ones, exponents or separators: every one must give
    // from_chars' double, the sign of zero included. Around 2^53 digits and 22 fraction digits the way
    // changes.
    const char* const texts[] = {"0",    "-0",   "-0.0", "3.500000", "-3.500000", "0.1", "0.3", "5.", ".5", "00012.50",
                                 "1.2345678901234567", "123456789.123456789", "9007199254740992",
                                 "9007199254740993", "-9007199254740993", "0.0000000000000000000001",
                                 "0.00000000000000000000001", "4503599627370497.5", "2.2250738585072014"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        const std::string plain = text;
        double expected = 0.0;
        ASSERT_EQ(std::from_chars(plain.data(), plain.data() + plain.size(), expected).ec, std::errc());
        const std::u16string wide(plain.begin(), plain.end());
        for (NumberGroups groups : {NumberGroups::Refused, NumberGroups::Allowed})
        {
            double parsed = 1.0;
            ASSERT_TRUE(ParseInvariantDouble(wide, groups, parsed));
            EXPECT_EQ(std::bit_cast<uint64_t>(parsed), std::bit_cast<uint64_t>(expected));
        }
    }
    double untouched = 7.0;
    for (const std::u16string_view bad : {u".", u"-", u"1.2.3", u"1.5x", u""})
        EXPECT_FALSE(ParseInvariantDouble(bad, NumberGroups::Refused, untouched));
    EXPECT_EQ(untouched, 7.0);
    double grouped = 0.0;
    EXPECT_TRUE(ParseInvariantDouble(u"1,234.5", NumberGroups::Allowed, grouped));
    EXPECT_EQ(grouped, 1234.5);
}
} // namespace JsonTests
