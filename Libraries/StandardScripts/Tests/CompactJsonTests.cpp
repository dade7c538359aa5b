// The compact JSON reader and writer: plain values from text and back, broken input, depth and cycles.
#include "Libraries/StandardScripts/Json/CompactJson.h"
#include "Libraries/StandardScripts/Tests/JsonTestSupport.h"
#include "Tests/DeepJsonTexts.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/Decimal.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <limits>

namespace JsonTests
{
// Text goes in and a descriptive string comes out: Read chains Deserialize with Describe, which
// shows the kind of a value as well as its content, so an integer 1 and a double 1 cannot pass for
// one another. Write chains Serialize with a conversion to a UTF-8 std::string. Tables pair an
// input with the string expected from one of these helpers, and the last test joins both
// directions by reading back what the writer produced.
class CompactJsonTest : public JsonTest
{
};

using namespace Ostrevan;
using ScriptRuntime::Box;
using ScriptRuntime::New;
using ValueList = System::Collections::Generic::List<System::Object>;
using ValueMap = System::Collections::Generic::Dictionary<System::String, System::Object>;

namespace
{
// The value read, described with its kinds: {k:v}, [a,b], "text", 5L (integer), 1.5D (double), true, null.
std::string Describe(System::Object* value)
{
    using ScriptRuntime::Is;
    // Null has to be handled first, because the checks below call through the pointer. Broken text
    // and a JSON null both end up here, so an expected "null" can mean either.
    if (value == nullptr)
        return "null";
    if (Is<System::String>(value))
        return "\"" + static_cast<System::String*>(value)->ToUtf8() + "\"";
    if (Is<ValueList>(value))
    {
        std::string text = "[";
        // The comma goes in front of an item once the text holds more than the bracket: [1,2]
        // grows as "[", "[1L", "[1L,2L".
        for (const Ref<System::Object>& item : *static_cast<ValueList*>(value))
            text += (text.size() > 1 ? "," : "") + Describe(item.Get());
        return text + "]";
    }
    if (Is<ValueMap>(value))
    {
        std::string text = "{";
        // Members come in the dictionary's enumeration order, so the expected strings depend on
        // it. A repeated key keeps its first place and takes the last value, as in {a:3L,d:2L}.
        for (const auto& member : *static_cast<ValueMap*>(value))
            text += (text.size() > 1 ? "," : "") + member.get_Key()->ToUtf8() + ":" + Describe(member.get_Value().Get());
        return text + "}";
    }
    // Compares the exact class of the boxed value. A boxed 32-bit integer would fall through to
    // "?", which no expected string contains, so the integers must arrive as Int64.
    if (value->GetClass() == ScriptRuntime::ClassOf<int64_t>())
        return std::to_string(ScriptRuntime::Unbox<int64_t>(value)) + "L";
    if (value->GetClass() == ScriptRuntime::ClassOf<double>())
    {
        // A stream prints 1500.0 as "1500" and infinity as "inf", where std::to_string would pad
        // with zeros. The default format keeps six significant digits.
        std::ostringstream text;
        text << ScriptRuntime::Unbox<double>(value) << "D";
        return text.str();
    }
    if (value->GetClass() == ScriptRuntime::ClassOf<bool>())
        return ScriptRuntime::Unbox<bool>(value) ? "true" : "false";
    return "?";
}

std::string Read(const std::string& json)
{
    // The Ref returned by Deserialize is a temporary that lasts until the end of this statement,
    // so the raw pointer stays valid throughout Describe.
    return Describe(CompactJson::Deserialize(Text(json)).Get());
}

std::string Write(const Ref<System::Object>& value)
{
    return Utf8(CompactJson::Serialize(value));
}
} // namespace

TEST_F(CompactJsonTest, ReaderGivesPlainValuesOrNullWhenTextIsLenientOrBroken)
{
    struct Case
    {
        const char* text;
        const char* read;
    };
    // Two kinds of failure are kept apart. A number that does not parse becomes zero and reading
    // goes on, with the full stop choosing the kind: "1e5" gives 0L, "1.5.5" gives 0D. Broken
    // structure or a container cut short turns the whole result into null, however deep it lies.
    const Case cases[] = {
        {R"({"a":[1,-2.5,"x",true,false,null],"b":{}})", R"({a:[1L,-2.5D,"x",true,false,null],b:{}})"},
        {"[1 2]", "[1L,2L]"},                     // no comma needed
        {"[,,1,,]", "[1L]"},                      // extra commas ignored
        {"1e5", "0L"},                            // no full stop: an integer, and it does not parse
        {"1.5e3", "1500D"},
        {"-0", "0L"},
        {"9223372036854775808", "0L"},            // past Int64: 0
        {"1.5.5", "0D"},
        {R"("a\qb")", R"("ab")"},                 // an unknown escape drops both characters
        {R"("\u0041\/\"")", R"("A/"")"},
        {R"("open)", R"("open")"},                // reads to the end
        {R"({"a":1,"a":2})", "{a:2L}"},
        {R"([{"a":1},{"b":[2,3],"c":{}},[4,[5]],6])", R"([{a:1L},{b:[2L,3L],c:{}},[4L,[5L]],6L])"},
        {R"({"a":{"b":1,"c":[1,2,3,4,5,6]},"d":2,"a":3})", R"({a:3L,d:2L})"},
        {R"([[1,2],{"a":[3,4)", "null"},         // cut short three levels down: nothing is kept
        {"True", "null"},
        {"  \t\n ", "null"},
        {"", "null"},
        {"[1,2", "null"},                         // cut short: the array is dropped
        {R"({"a" 1})", "null"},                   // no colon
        {R"({"a":1,"b":[1,{]})", "null"},
        {"[1,x]", "null"},                        // a bare word that is no literal ends the array
        {"[1:2]", "null"},                        // a colon in an array is broken structure, not a loop
        {"[:", "null"},
        {R"({"a":[:]})", "null"},
        {"[\"\\", "null"},                        // a backslash at the end ends the string; the array is cut short
        // Where JSON is strict and the header says the reader is not:
        {"[0.1.2]", "[0D]"},                      // a number it cannot read is 0
        {"[0x1]", "[0L]"},
        {"[-]", "[0L]"},
        {"[1 true]", "[1L,true]"},
        {"\"", "\"\""},                           // a lone quotation mark: the empty string
        {"[\"a\x01\tb\"]", "[\"a\x01\tb\"]"},      // control characters are kept
        {"[1] [2", "[1L]"},                       // what follows the first value is not read
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Read(c.text), c.read);
    }
    EXPECT_TRUE(CompactJson::Deserialize(nullptr).IsNull());
    // The exponent is past the range of a double, so the reader yields infinity. The writer has no
    // JSON form for that and writes null, so the second reading below gives [null].
    EXPECT_EQ(Read("[1.0e999]"), "[infD]");
    EXPECT_EQ(Read(Write(CompactJson::Deserialize(Text("[1.0e999]")))), "[null]");
    // An escape with too few hexadecimal digits raises instead of giving null, whether a quotation
    // mark or the end of the text follows. Calling rfind with position 0 matches only at the
    // start, so this checks the exception's type name as a prefix.
    EXPECT_EQ(RaisedBy([] { CompactJson::Deserialize(Text(R"("\u12")")); }).rfind("System.FormatException", 0), 0u);
    EXPECT_EQ(RaisedBy([] { CompactJson::Deserialize(Text(R"("\u12)")); }).rfind("System.FormatException", 0), 0u);
}

TEST_F(CompactJsonTest, ReaderGivesNullWhenNestingPassesItsLimit)
{
    for (int depth : {CompactJson::kMaxDepth - 1, CompactJson::kMaxDepth, CompactJson::kMaxDepth + 1, 100000})
    {
        SCOPED_TRACE(depth);
        // Depth 2 gives "[[]]": the number of nested arrays equals depth, and kMaxDepth itself
        // must still be accepted.
        const std::string text = std::string(depth, '[') + std::string(depth, ']');
        const bool read = !CompactJson::Deserialize(Text(text)).IsNull();
        EXPECT_EQ(read, depth <= CompactJson::kMaxDepth);
    }
    // The outer array adds one level to the 1001 inside it. The complete first element [1] is not
    // kept either: passing the limit gives null for the whole text.
    EXPECT_EQ(Read("[[1]," + std::string(1001, '[') + std::string(1001, ']') + "]"), "null");
    for (const DeepJsonTexts::DeepText& deep : DeepJsonTexts::Make())
    {
        SCOPED_TRACE(deep.name);
        EXPECT_EQ(Read(deep.text), "null");
    }
}

TEST_F(CompactJsonTest, WriterWritesEveryKindWhenGivenPlainValues)
{
    Ref<ValueList> list = New<ValueList>();
    list->Add(Box(int32_t{1}));
    list->Add(Box(2.5f));
    list->Add(Box(char16_t{u'x'}));
    list->Add(nullptr);
    Ref<ValueMap> map = New<ValueMap>();
    map->Add(Text("k"), list);
    EXPECT_EQ(Write(map), R"({"k":[1,2.5,"x",null]})");
    EXPECT_EQ(Write(Text("é\n")), R"("\u00e9\n")");
    EXPECT_EQ(Write(Text(std::string("\x01\x7f", 2))), R"("\u0001\u007f")");

    struct Case
    {
        const char* name;
        Ref<System::Object> value;
        const char* text;
    };
    Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
    // JSON member names are strings, so the integer key 7 has to be written as "7".
    table->Add(Box(int32_t{7}), Text("seven"));
    Ref<System::Array<int32_t>> numbers = System::Array<int32_t>::New(2);
    (*numbers)[0] = 3;
    (*numbers)[1] = -4;
    // The integer rows include both ends of the 64-bit range. The smallest Int64 is spelled as a
    // subtraction because 9223372036854775808 does not fit a signed literal. The two thirds show
    // that a float is written with its own digits: widened to double first, it would give
    // 0.3333333432674408.
    const Case cases[] = {
        {"null", nullptr, "null"},
        {"true", Box(true), "true"},
        {"sbyte", Box(int8_t{-8}), "-8"},
        {"byte", Box(uint8_t{200}), "200"},
        {"short", Box(int16_t{-300}), "-300"},
        {"ushort", Box(uint16_t{60000}), "60000"},
        {"uint", Box(uint32_t{4000000000u}), "4000000000"},
        {"long", Box(int64_t{-9223372036854775807LL - 1}), "-9223372036854775808"},
        {"ulong", Box(uint64_t{18446744073709551615ULL}), "18446744073709551615"},
        {"double", Box(0.1), "0.1"},
        {"double third", Box(1.0 / 3.0), "0.3333333333333333"},
        {"float third", Box(1.0f / 3.0f), "0.33333334"},
        {"big double", Box(1e300), "1.0E+300"},
        {"small float", Box(1e-20f), "1.0E-20"},
        {"decimal", Box(System::Decimal{}), "0"},
        {"infinity", Box(std::numeric_limits<double>::infinity()), "null"}, // no JSON reader takes Infinity
        {"-infinity", Box(-std::numeric_limits<float>::infinity()), "null"},
        {"nan", Box(std::numeric_limits<double>::quiet_NaN()), "null"},
        {"int array", numbers, "[3,-4]"},
        {"hashtable", table, R"({"7":"seven"})"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Write(c.value), c.text);
    }
}

TEST_F(CompactJsonTest, WriterRaisesWhenValueContainsItselfAndWritesAnyDepthOtherwise)
{
    Ref<ValueList> outer = New<ValueList>();
    Ref<ValueMap> inner = New<ValueMap>();
    outer->Add(inner);
    inner->Add(Text("back"), outer);
    EXPECT_EQ(RaisedBy([&] { CompactJson::Serialize(outer); }).rfind("System.InvalidOperationException", 0), 0u);
    // Undoes the loop, so that the two containers no longer hold each other when the test ends.
    inner->Clear();

    Ref<ValueList> deep = New<ValueList>();
    Ref<ValueList> at = deep;
    // Each pass puts a new list into the innermost one and moves on to it, while deep stays at the
    // outermost. With that one, 100000 passes make 100001 pairs of brackets. The writer has no
    // depth limit here, unlike the reader, which would answer null to this text.
    for (int i = 0; i < 100000; ++i)
    {
        Ref<ValueList> next = New<ValueList>();
        at->Add(next);
        at = next;
    }
    EXPECT_EQ(Write(deep), std::string(100001, '[') + std::string(100001, ']'));
}

TEST_F(CompactJsonTest, ReaderReadsBackWhenTextIsTheWritersOwn)
{
    const char* texts[] = {R"({"a":[1,-2.5,"x\u00e9\n",true,false,null],"b":{"c":{}}})",
                           R"([0.1,1.0E+21,123456789.123456789,-9223372036854775808])"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        Ref<System::Object> value = CompactJson::Deserialize(Text(text));
        // Compares descriptions and not texts, so the spelling of a number may differ. A double
        // survives the trip as a double because the writer keeps a full stop, as in 1.0E+21;
        // without it the reader would take the number for an integer.
        EXPECT_EQ(Read(Write(value)), Describe(value.Get()));
    }
}
} // namespace JsonTests
