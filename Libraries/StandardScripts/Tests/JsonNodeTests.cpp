// The JSON document tree: placeholders, members and positions, conversions, equality, escaping, the text
// forms and the walks over any depth.
#include "Libraries/StandardScripts/Json/Json.h"
#include "Libraries/StandardScripts/Json/JsonNumberText.h"
#include "Libraries/StandardScripts/Tests/JsonTestSupport.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace JsonTests
{
// Exercises the JSON document tree in memory and in its text forms. Reading a missing key gives a
// placeholder that acts like null, and writing through it attaches real nodes to its parent.
// Further tests cover member positions, removal, equality by identity, typed conversions, number
// text and escaping. The last ones check that writers and walks detect cycles and cope with very
// deep nesting. Compact gives the text without whitespace that most tree checks compare.
class JsonNodeTest : public JsonTest
{
};

using namespace Ostrevan;
using ScriptRuntime::New;

namespace
{
// Joins the keys in member order, so one string such as "adc" shows both which members exist and
// where they stand.
std::string Keys(JsonObject& object)
{
    std::string keys;
    for (const auto& member : object.GetMembers())
        keys += Utf8(member.get_Key());
    return keys;
}

// An array nested depth levels deep around a number.
Ref<JsonNode> DeepArray(int depth)
{
    // Builds from the inside out in a loop: each pass wraps the previous result, so a depth of 3
    // gives [[[1]]] and 0 gives the bare number.
    Ref<JsonNode> inner = JsonNode::From(1);
    for (int i = 0; i < depth; ++i)
    {
        Ref<JsonArray> outer = New<JsonArray>();
        outer->Add(inner);
        inner = outer;
    }
    return inner;
}
} // namespace

TEST_F(JsonNodeTest, JsonObjectGivesPlaceholderWhenKeyIsMissing)
{
    Ref<JsonObject> root = New<JsonObject>();
    // Reading must not change the object: the count is still 0 at the end of the test.
    Ref<JsonNode> missing = root->get_Item(Text("x"));
    EXPECT_EQ(missing->get_Tag(), JsonNodeType::None);
    EXPECT_TRUE(JsonNode::ToText(missing).IsNull());
    EXPECT_EQ(JsonNode::ToInt(missing), 0);
    // The reference itself is not null, as the calls on it above show; it is the node's own
    // equality that treats a placeholder as null.
    EXPECT_TRUE(JsonNode::op_Equality(missing, nullptr));
    EXPECT_EQ(root->get_Count(), 0);
}

TEST_F(JsonNodeTest, PlaceholderAttachesInnermostFirstWhenWrittenThrough)
{
    Ref<JsonObject> root = New<JsonObject>();
    // The placeholder remembers root and "a". Setting "b" on it makes an object, puts the value
    // there and attaches the object under "a".
    root->get_Item(Text("a"))->set_Item(Text("b"), JsonNode::From(Text("s")));
    EXPECT_EQ(Compact(root), R"({"a":{"b":"s"}})");

    Ref<JsonObject> nested = New<JsonObject>();
    // Two placeholders in a row: writing 5 attaches the number under "b" of the first, which in
    // turn attaches itself to root under "a".
    nested->get_Item(Text("a"))->get_Item(Text("b"))->set_AsInt(5);
    EXPECT_EQ(Compact(nested), R"({"a":{"b":5}})");

    Ref<JsonArray> array = New<JsonArray>();
    // An index past the end appends and leaves no gap, so index 5 on an empty array gives one
    // element.
    array->set_Item(5, JsonNode::From(1));
    EXPECT_EQ(Compact(array), "[1]");
    array->get_Item(9)->set_AsBool(true);
    EXPECT_EQ(Compact(array), "[1,true]");
}

TEST_F(JsonNodeTest, PlaceholderWrittenTwiceWritesToTheNodeItAttachedWhenWrittenAgain)
{
    Ref<JsonObject> root = New<JsonObject>();
    Ref<JsonNode> placeholder = root->get_Item(Text("a"));
    placeholder->set_Item(Text("b"), JsonNode::From(1));
    // The first write already attached an object under "a". This one has to go into that same
    // object; attaching a fresh one would lose "b".
    placeholder->set_Item(Text("c"), JsonNode::From(2));
    placeholder->Add(Text("d"), JsonNode::From(3));
    EXPECT_EQ(Compact(root), R"({"a":{"b":1,"c":2,"d":3}})");

    Ref<JsonNode> number = root->get_Item(Text("n"));
    number->set_AsDouble(1.5);
    number->set_AsDouble(2.5);
    EXPECT_EQ(root->get_Count(), 2);
    EXPECT_EQ(Compact(root->get_Item(Text("n"))), "2.5");
    // The placeholder can be read after the write as well: it passes the read to the attached 2.5,
    // which is cut to 2.
    EXPECT_EQ(number->get_AsInt(), 2);
}

TEST_F(JsonNodeTest, ContainerStoresJsonNullWhenGivenNullLikeNode)
{
    Ref<JsonObject> root = New<JsonObject>();
    root->set_Item(Text("a"), nullptr);
    root->set_Item(Text("b"), New<JsonNull>());
    // The third kind of null: a placeholder for a missing key, which must be stored as a JSON null
    // without adding "missing" to the object.
    root->set_Item(Text("c"), root->get_Item(Text("missing")));
    EXPECT_EQ(Compact(root), R"({"a":null,"b":null,"c":null})");
    for (const char* key : {"a", "b", "c"})
    {
        SCOPED_TRACE(key);
        EXPECT_TRUE(root->get_Item(Text(key))->get_IsNull());
        EXPECT_TRUE(JsonNode::op_Equality(root->get_Item(Text(key)), nullptr));
    }
}

TEST_F(JsonNodeTest, JsonObjectKeepsPositionsWhenMembersAreReplacedRemovedAndAdded)
{
    Ref<JsonObject> root = New<JsonObject>();
    for (const char* key : {"a", "b", "c"})
        root->Add(Text(key), JsonNode::From(Text(key)));
    root->Remove(Text("b"));
    // The new member takes the place freed by "b" instead of going to the end, hence "adc" and not
    // "acd".
    root->Add(Text("d"), JsonNode::From(4));
    EXPECT_EQ(Keys(*root), "adc");
    // Replacing a value leaves its key where it was.
    root->set_Item(Text("a"), JsonNode::From(9));
    EXPECT_EQ(Keys(*root), "adc");
    EXPECT_EQ(Compact(root->get_Item(0)), "9");

    Ref<JsonObject> two = New<JsonObject>();
    Ref<JsonNode> a = JsonNode::From(1);
    two->Add(Text("a"), a);
    two->Add(Text("b"), JsonNode::From(2));
    // Remove hands back the very node that was stored, not a copy.
    EXPECT_EQ(two->Remove(0).Get(), a.Get());
    // Positions count the members that remain, so "b" moves from 1 to 0 after the removal. A
    // position past the end gives null and does not raise.
    EXPECT_EQ(Compact(two->get_Item(0)), "2");
    EXPECT_TRUE(two->get_Item(1).IsNull());
    EXPECT_TRUE(two->Remove(5).IsNull());
}

TEST_F(JsonNodeTest, JsonObjectAddsUnderFreshKeysWhenKeyIsEmpty)
{
    Ref<JsonObject> root = New<JsonObject>();
    root->Add(JsonNode::From(1));
    // Both nodes are added without a key. Each gets a fresh one, otherwise the second would
    // replace the first.
    root->Add(JsonNode::From(2));
    ASSERT_EQ(root->get_Count(), 2);
    std::vector<std::string> keys;
    for (const auto& member : root->GetMembers())
        keys.push_back(Utf8(member.get_Key()));
    EXPECT_NE(keys[0], keys[1]);
    for (const std::string& key : keys)
    {
        SCOPED_TRACE(key);
        ASSERT_EQ(key.size(), 36u);
        // The generated key has the usual GUID layout: 32 lower-case hexadecimal digits with
        // hyphens at 8, 13, 18 and 23.
        for (size_t i = 0; i < key.size(); ++i)
            EXPECT_TRUE((i == 8 || i == 13 || i == 18 || i == 23) ? key[i] == '-' : std::isxdigit(key[i]) && !std::isupper(key[i]));
    }
}

TEST_F(JsonNodeTest, RemoveByNodeTakesSameOrNullLikeMemberWhenOneMatches)
{
    Ref<JsonObject> root = New<JsonObject>();
    Ref<JsonNode> same = JsonNode::From(Text("x"));
    root->Add(Text("a"), JsonNode::From(Text("x")));
    root->Add(Text("b"), nullptr);
    root->Add(Text("c"), same);
    // The member "a" comes first and holds equal text, but the match is by identity, so "c" is the
    // one removed.
    EXPECT_EQ(root->Remove(same).Get(), same.Get());
    EXPECT_EQ(Keys(*root), "ab");
    // This JsonNull was never in the object; it still matches the null stored under "b", because
    // null-like nodes count as equal.
    EXPECT_FALSE(root->Remove(New<JsonNull>()).IsNull());
    EXPECT_EQ(Keys(*root), "a");
    EXPECT_TRUE(root->Remove(JsonNode::From(Text("x"))).IsNull()); // equal text is not the same node

    Ref<JsonArray> array = New<JsonArray>();
    array->Add(JsonNode::From(1));
    array->Add(nullptr);
    array->Remove(New<JsonNull>());
    EXPECT_EQ(Compact(array), "[1]");
}

TEST_F(JsonNodeTest, EqualityHoldsWhenSameObjectOrBothNullLike)
{
    Ref<JsonNode> a = JsonNode::From(Text("t"));
    EXPECT_FALSE(JsonNode::op_Equality(a, JsonNode::From(Text("t"))));
    EXPECT_TRUE(JsonNode::op_Equality(a, a));
    // Two separate JsonNull objects are equal, unlike two strings with the same text.
    EXPECT_TRUE(JsonNode::op_Equality(New<JsonNull>(), New<JsonNull>()));
    EXPECT_TRUE(JsonNode::op_Inequality(a, nullptr));
    Ref<JsonLazyCreator> placeholder = JsonLazyCreator::Create(New<JsonObject>().Get(), Text("k"));
    EXPECT_TRUE(JsonLazyCreator::op_Equality(placeholder, nullptr));
    // The placeholder's own operator is narrower than the one in JsonNode: it equals a null
    // reference but not a JsonNull object.
    EXPECT_FALSE(JsonLazyCreator::op_Equality(placeholder, New<JsonNull>()));
}

TEST_F(JsonNodeTest, TypedConversionsReadTheTextWhenKindHasNoValueOfItsOwn)
{
    struct Case
    {
        const char* text;
        bool asBool;
        double asDouble;
    };
    // The bool does not follow the number: "0x10" and "inf" give 0 as a double, since they cannot
    // be read, yet true as a bool. Among these texts only "" and "false" are false.
    const Case cases[] = {{"yes", true, 0},         {"", false, 0},          {" TRUE ", true, 0},
                          {"false", false, 0},      {" -1.5e2 ", true, -150}, {"1,000.5", true, 1000.5},
                          {"0x10", true, 0},        {"inf", true, 0},        {"Infinity", true, INFINITY}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Ref<JsonNode> node = JsonNode::From(Text(c.text));
        EXPECT_EQ(node->get_AsBool(), c.asBool);
        EXPECT_EQ(node->get_AsDouble(), c.asDouble);
    }
    // Cut towards zero; rounding down would give -3.
    EXPECT_EQ(JsonNode::From(-2.7)->get_AsInt(), -2);
    Ref<JsonNode> flag = JsonNode::From(true);
    // The value text uses a capital letter, while the JSON form must be the lower-case literal.
    EXPECT_EQ(Utf8(flag->get_Value()), "True");
    EXPECT_EQ(Compact(flag), "true");
    flag->set_Value(Text("maybe"));
    EXPECT_TRUE(flag->get_AsBool());
    Ref<JsonNode> number = New<JsonNumber>(Text("nonsense"));
    EXPECT_EQ(number->get_AsDouble(), 0.0);
    number->set_Value(Text("2.5"));
    // Text that cannot be read leaves the earlier 2.5 in place, while a number created from such
    // text starts at 0.
    number->set_Value(Text("x"));
    EXPECT_EQ(number->get_AsDouble(), 2.5);
}

TEST_F(JsonNodeTest, NumbersAreWrittenAsShortestTextThatReadsBackWhenAnyDoubleIsStored)
{
    const double values[] = {0.1, 1.0 / 3.0, 123456789.123456789, 1e300, 5e-324, -0.0, 1e15, 1e21, 0.0001, 42};
    for (double value : values)
    {
        SCOPED_TRACE(value);
        Ref<JsonNode> node = JsonNode::From(value);
        double back = 0.0;
        const std::string written = Utf8(node->get_Value());
        // Read back with the standard library, so an error in the tree's own parser cannot hide
        // one in its writer. The end pointer is checked because from_chars stops without an error
        // at the first character it cannot use.
        const auto read = std::from_chars(written.data(), written.data() + written.size(), back);
        ASSERT_TRUE(read.ec == std::errc() && read.ptr == written.data() + written.size()) << written;
        // The sign is checked apart because -0.0 and 0.0 compare equal.
        EXPECT_EQ(std::signbit(back), std::signbit(value));
        EXPECT_EQ(back, value);
        EXPECT_EQ(Compact(node), Utf8(node->get_Value()));
    }
    EXPECT_EQ(Utf8(JsonNode::From(0.1)->get_Value()), "0.1");
    EXPECT_EQ(Utf8(JsonNode::From(1e21)->get_Value()), "1E+21");
    EXPECT_EQ(Utf8(JsonNode::From(1.0 / 3.0)->get_Value()), "0.3333333333333333");
}

TEST_F(JsonNodeTest, NumberTextIsTheRuntimesRoundTripTextWhenDoublesAreAnyMagnitude)
{
    // The writer's own layout of the common magnitudes against the runtime's "R" format.
    std::mt19937_64 random(54);
    // Drawing the exponent, not the value, covers the decades from 1e-8 to 1e18 evenly; evenly
    // drawn values would nearly all lie close to the top.
    std::uniform_real_distribution<double> exponent(-8.0, 18.0);
    std::uniform_int_distribution<uint64_t> bits;
    for (int i = 0; i < 20000; ++i)
    {
        double value = std::pow(10.0, exponent(random)) * (i % 2 == 0 ? 1.0 : -1.0);
        if (i % 5 == 0)
        {
            const uint64_t raw = bits(random);
            std::memcpy(&value, &raw, sizeof(value)); // any bit pattern, NaN and infinities included
        }
        // Rounding to three decimals adds values with short texts, which random doubles hardly
        // ever have.
        if (i % 7 == 0)
            value = std::round(value * 1000.0) / 1000.0;
        std::u16string ours;
        AppendRoundTripText(value, ours);
        const std::string runtime = ScriptRuntime::FormatDoubleToUtf8(value, "R");
        // Texts are compared, not numbers, so NaN can be checked too, although it is unequal to
        // itself.
        ASSERT_EQ(std::string(ours.begin(), ours.end()), runtime) << value;
    }
}

TEST_F(JsonNodeTest, EscapeWritesEveryControlCharacterAsEscapeWhenTextHasThem)
{
    EXPECT_EQ(Utf8(JsonNode::Escape(Text("a\tb\"c\\"))), "a\\tb\\\"c\\\\");
    EXPECT_EQ(Utf8(JsonNode::Escape(Text(std::string("\x01\x1f\b\f\n\r", 6)))), "\\u0001\\u001f\\b\\f\\n\\r");
    EXPECT_EQ(Utf8(JsonNode::Escape(Text("é/"))), "é/");
    EXPECT_NE(RaisedBy([] { JsonNode::Escape(nullptr); }).find("NullReferenceException"), std::string::npos);
}

TEST_F(JsonNodeTest, IndentedFormPutsEachChildOnItsOwnLineWhenIndentIsGiven)
{
    Ref<JsonNode> root = JsonNode::Parse(Text(R"({"a":[1,{}],"b":"x"})"));
    // An empty object still spans two lines, with its closing brace on a line of its own.
    EXPECT_EQ(Utf8(root->ToString(Text("  "))), "{\n  \"a\": [\n    1,\n    {\n    }\n  ],\n  \"b\": \"x\"\n}");
    // The second argument is written after each line break but not before the first line, so the
    // text can continue a line that is already indented.
    EXPECT_EQ(Utf8(root->ToString(Text("\t"), Text(">"))), "{\n>\t\"a\": [\n>\t\t1,\n>\t\t{\n>\t\t}\n>\t],\n>\t\"b\": \"x\"\n>}");
    EXPECT_EQ(Compact(root), R"({"a":[1,{}],"b":"x"})");
}

TEST_F(JsonNodeTest, DeepChildrenListsEveryDescendantParentFirstWhenTreeIsNested)
{
    Ref<JsonNode> root = JsonNode::Parse(Text(R"({"a":[1,[2]],"b":{"c":3},"d":4})"));
    std::string walked;
    for (const Ref<JsonNode>& node : *root->get_DeepChildren())
        walked += Compact(node) + " ";
    // The root is not listed. Each container comes just before its own children, so [2] is
    // followed by 2 before the walk moves on to "b".
    EXPECT_EQ(walked, R"([1,[2]] 1 [2] 2 {"c":3} 3 4 )");
    EXPECT_EQ(JsonNode::From(1)->get_DeepChildren()->Count(), 0);
}

TEST_F(JsonNodeTest, WritersRaiseWhenContainerContainsItself)
{
    Ref<JsonArray> outer = New<JsonArray>();
    Ref<JsonObject> inner = New<JsonObject>();
    outer->Add(inner);
    // Closes the loop from outer to inner and back to outer. Without detection each of the walks
    // below would never end.
    inner->Add(Text("back"), outer);
    EXPECT_NE(RaisedBy([&] { outer->ToString(); }).find("InvalidOperationException"), std::string::npos);
    EXPECT_NE(RaisedBy([&] { outer->ToString(Text(" ")); }).find("InvalidOperationException"), std::string::npos);
    EXPECT_NE(RaisedBy([&] { outer->SaveToBase64(); }).find("InvalidOperationException"), std::string::npos);
    EXPECT_NE(RaisedBy([&] { outer->get_DeepChildren(); }).find("InvalidOperationException"), std::string::npos);
    inner->Remove(Text("back")); // breaks the cycle so the nodes are freed
    EXPECT_EQ(Compact(outer), "[{}]"); // the failed walks left no container marked as open

    // The same node twice, side by side, is no cycle.
    Ref<JsonArray> shared = New<JsonArray>();
    shared->Add(JsonNode::From(1));
    Ref<JsonArray> twice = New<JsonArray>();
    twice->Add(shared);
    twice->Add(shared);
    // Only a container met again while it is still being written counts as a cycle; shared is
    // finished before it comes up the second time.
    EXPECT_EQ(Compact(twice), "[[1],[1]]");
}

TEST_F(JsonNodeTest, ArrayRoundTripsWhenNestedHundredThousandDeep)
{
    // Deep enough that a walk calling itself once per level could exhaust the stack, so parsing,
    // writing, saving, loading and listing are each run on it.
    const int depth = 100000;
    const std::string text = std::string(depth, '[') + "1" + std::string(depth, ']');
    Ref<JsonNode> parsed = JsonNode::Parse(Text(text));
    ASSERT_FALSE(parsed.IsNull());
    EXPECT_EQ(Compact(parsed), text);
    // Indented without indent text: two line breaks a level, so the size stays linear in the depth.
    EXPECT_EQ(parsed->ToString(Text(""))->GetLength(), static_cast<int32_t>(text.size() + 2 * depth));
    Ref<JsonNode> loaded = JsonNode::LoadFromBase64(parsed->SaveToBase64());
    EXPECT_EQ(Compact(loaded), text);
    // The 100000 arrays without the root, plus the number in the middle, make exactly depth nodes.
    EXPECT_EQ(loaded->get_DeepChildren()->Count(), depth);
    EXPECT_EQ(Compact(DeepArray(3)), "[[[1]]]");
}
} // namespace JsonTests
