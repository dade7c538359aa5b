// The JSON text parser of the document tree: what it builds from well-formed and lenient text, and the
// two errors it raises.
#include "Libraries/StandardScripts/Json/Json.h"
#include "Libraries/StandardScripts/Tests/JsonTestSupport.h"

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
        {R"({"a":{"b":[]},"c":1)", R"({"a":{"b":[]}})"}, // left open: the root, without the unfinished scalar
        {"[1,,2,]", "[1,2]"},
        {R"({"a":{"b":[1,{"c":2}],"d":3},"e":[]})", R"({"a":{"b":[1,{"c":2}],"d":3},"e":[]})"},
        {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"}, // a repeated key replaces the value in its place
        {"[1]2,", "[1,2]"},                             // a scalar after the root closed still joins it
        {R"({"a":[1,2)", "[1]"},                        // left open twice: the innermost, with what it got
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
} // namespace JsonTests
