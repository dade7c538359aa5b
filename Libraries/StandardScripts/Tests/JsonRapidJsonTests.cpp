// The library's JSON writers checked by the engine's JSON library: it reads what they write to the same
// values (control characters escaped, numbers that read back exactly, keys and order kept).
#include "Libraries/StandardScripts/Json/CompactJson.h"
#include "Libraries/StandardScripts/Tests/JsonTestSupport.h"
#include "Modules/JSONSerialize/Public/JSONValue.h"

#include <cmath>

namespace JsonTests
{
class JsonWritersTest : public JsonTest
{
};

using namespace Ostrevan;
using ScriptRuntime::New;

namespace
{
// A document with every kind, awkward texts and numbers, nested a few levels.
Ref<JsonNode> AwkwardDocument()
{
    Ref<JsonObject> root = New<JsonObject>();
    Ref<JsonArray> numbers = New<JsonArray>();
    for (double value : {0.1, 1.0 / 3.0, -2.5e-300, 1e21, 123456789.123456789, -0.0, 4503599627370497.0, 42.0})
        numbers->Add(JsonNode::From(value));
    root->Add(Text("numbers"), numbers);
    const char controls[] = {'a', 1, 2, 0x1f, 0x7f, '\t', '\n', '"', '\\', '/', 'z', 0};
    root->Add(Text(controls), JsonNode::From(Text(std::string(controls) + "é€😀")));
    Ref<JsonObject> nested = New<JsonObject>();
    nested->get_Item(Text("x"))->get_Item(Text("y"))->set_AsBool(true);
    nested->Add(Text("n"), nullptr);
    nested->Add(Text("empty"), New<JsonArray>());
    root->Add(Text("nested"), nested);
    return root;
}

// Compares a RapidJSON value with a tree node; the first difference as text, "" when equal.
std::string Difference(const JSONValue& value, JsonNode* node, const std::string& at)
{
    switch (node->get_Tag())
    {
        case JsonNodeType::Object:
        {
            if (!value.IsObject() || value.MemberCount() != static_cast<unsigned>(node->get_Count()))
                return at + ": not the same object";
            int32_t index = 0;
            for (const auto& member : static_cast<JsonObject*>(node)->GetMembers())
            {
                const auto& theirs = value.MemberBegin()[index++];
                if (theirs.name.GetString() != member.get_Key()->ToUtf8())
                    return at + ": key " + theirs.name.GetString();
                std::string inner = Difference(theirs.value, member.get_Value().Get(), at + "/" + theirs.name.GetString());
                if (!inner.empty())
                    return inner;
            }
            return "";
        }
        case JsonNodeType::Array:
        {
            if (!value.IsArray() || value.Size() != static_cast<unsigned>(node->get_Count()))
                return at + ": not the same array";
            for (int32_t i = 0; i < node->get_Count(); ++i)
            {
                std::string inner = Difference(value[i], node->get_Item(i).Get(), at + "/" + std::to_string(i));
                if (!inner.empty())
                    return inner;
            }
            return "";
        }
        case JsonNodeType::String:
            return value.IsString() && value.GetString() == node->get_Value()->ToUtf8() ? "" : at + ": text";
        case JsonNodeType::Number:
        {
            const double ours = node->get_AsDouble();
            // RapidJSON reads -0 as the integer 0, so the sign is compared only where it reads a double.
            return value.IsNumber() && value.GetDouble() == ours &&
                           (!value.IsDouble() || std::signbit(value.GetDouble()) == std::signbit(ours))
                       ? ""
                       : at + ": number " + std::to_string(ours);
        }
        case JsonNodeType::Boolean: return value.IsBool() && value.GetBool() == node->get_AsBool() ? "" : at + ": bool";
        case JsonNodeType::Null: return value.IsNull() ? "" : at + ": null";
        default: return at + ": unexpected kind";
    }
}

std::string ReadByRapidJson(const Ref<System::String>& text, JSONDocument& document)
{
    const std::string utf8 = text->ToUtf8();
    document.Parse<rapidjson::kParseFullPrecisionFlag>(utf8.c_str(), utf8.size());
    return document.HasParseError() ? "RapidJSON refused: " + utf8.substr(document.GetErrorOffset(), 20) : "";
}
} // namespace

TEST_F(JsonWritersTest, RapidJsonReadsTheSameValuesWhenTreeWritesItsTextForms)
{
    Ref<JsonNode> tree = AwkwardDocument();
    for (const Ref<System::String>& text : {tree->ToString(), tree->ToString(Text("  "))})
    {
        JSONDocument document;
        const std::string refused = ReadByRapidJson(text, document);
        ASSERT_EQ(refused, "");
        EXPECT_EQ(Difference(document, tree.Get(), ""), "");
    }
}

TEST_F(JsonWritersTest, RapidJsonReadsTheSameValuesWhenCompactWriterWritesThem)
{
    Ref<JsonNode> tree = AwkwardDocument();
    // The compact reader takes a number without a full stop for an integer: its own writer's form of 1e21.
    std::string text = Utf8(tree->ToString());
    text.replace(text.find("1E+21"), 5, "1.0E+21");
    Ref<System::Object> plain = CompactJson::Deserialize(Text(text));
    ASSERT_FALSE(plain.IsNull());
    JSONDocument document;
    const std::string refused = ReadByRapidJson(CompactJson::Serialize(plain), document);
    ASSERT_EQ(refused, "");
    // The plain values lose nothing RapidJSON can tell, except that whole numbers became integers.
    EXPECT_EQ(Difference(document, tree.Get(), ""), "");
}
} // namespace JsonTests
