// The small JSON codec: texts read back through the encoder as a table, the conversion errors it
// raises, what each kind of value encodes to, and the error excerpt.
#include "Libraries/AudioToolkit/JsonCodec.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Decimal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace AudioToolkitTests
{
using OstrevanAudio::JsonCodec;
using ScriptRuntime::Ref;

namespace
{
Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

// Rows are matched against this by address, not by content, so a failing row has to name kFails
// itself rather than repeat its text.
constexpr const char* kFails = "<fails>";
} // namespace

// Covers what the decoder tolerates as well as what it refuses. Failures in this table come back
// as a null value with the success flag off; the malformed input that raises an exception is in
// the next test.
TEST(JsonCodecTest, DecodedTextsEncodeBackAsTheirValues)
{
    struct Case
    {
        const char* text;
        const char* encoded; // the decoded value encoded again, or kFails
    };
    // Missing or surplus commas are accepted, a repeated key keeps its last value, an unknown
    // escape such as \q yields nothing, and text after a complete value is ignored. A missing
    // colon, a key that is not text and an end of input inside a value fail. Numbers come back in
    // their shortest form, so -2.5e1 reads as -25.
    const std::vector<Case> cases = {
        {"[1,,2]", "[1,2]"},
        {"[1 2]", "[1,2]"},
        {"{\"a\":1,\"a\":2}", "{\"a\":2}"},
        {"{,\"a\":[true,false,null],,}", "{\"a\":[true,false,null]}"},
        {"\"\\q\"", "\"\""},
        {"\"\\u00e9\\n\\/\"", "\"\\u00e9\\n/\""},
        // A character beyond the first plane is written as its two units' escapes and read back as them.
        {"\"\\ud83d\\ude00!\"", "\"\\ud83d\\ude00!\""},
        {"\"\\u12", kFails},
        {"\"abc", kFails},
        {"\"abc\\", kFails},
        {"tru", kFails},
        {"nul", kFails},
        {"", kFails},
        {"]", kFails},
        {"{\"a\" 1}", kFails},
        {"{1:2}", kFails},
        {"[1,2", kFails},
        {" \t\r\n true", "true"},
        {"-2.5e1 trailing", "-25"},
        {"null", "null"},
    };
    for (const Case& c : cases)
    {
        const Ref<System::Object> value = JsonCodec::Decode(Text(c.text));
        // Pointer comparison: it holds only for rows that were given the constant kFails.
        if (c.encoded == kFails)
        {
            EXPECT_TRUE(value.IsNull()) << c.text;
            EXPECT_FALSE(JsonCodec::DecodeSucceeded()) << c.text;
            continue;
        }
        // The flag is needed beside the value, because the text "null" is a successful decode
        // whose result encodes as null again.
        EXPECT_TRUE(JsonCodec::DecodeSucceeded()) << c.text;
        EXPECT_EQ(JsonCodec::LastErrorPosition(), JsonCodec::kNoError) << c.text;
        EXPECT_EQ(Utf8(JsonCodec::Encode(value)), c.encoded) << c.text;
    }
}

TEST(JsonCodecTest, MalformedNumbersAndEscapesRaiseFormatException)
{
    // After two malformed numbers and a non-hex escape come the surrogate cases: a high unit
    // alone, a low unit before a high one, a high unit followed by an ordinary character or by
    // another high one, a pair split by an x, and a second escape with three digits before the
    // closing quote. An escape cut off by the end of the text, as in the table above, fails
    // without raising.
    for (const char* text : {"-", "1.2.3", "[1e]", "\"\\uzz12\"", "\"\\ud800\"", "\"\\udc00\\ud800\"",
                             "\"\\ud800\\u0041\"", "\"\\ud800\\ud800\"", "\"\\ud800x\\udc00\"", "\"\\ud83d\\ude0\""})
    {
        try
        {
            JsonCodec::Decode(Text(text));
            // Reached only when Decode returns normally. The failure is non-fatal, so the loop
            // goes on to the remaining texts.
            ADD_FAILURE() << text << ": nothing raised";
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            EXPECT_TRUE(e.Is<System::FormatException>()) << text;
        }
    }
}

TEST(JsonCodecTest, TypedDecodesGiveNullForOtherKinds)
{
    EXPECT_FALSE(JsonCodec::DecodeToMap(Text("{\"a\":1}")).IsNull());
    // The list is valid JSON, so null here means the wrong kind of value, not a parse error.
    EXPECT_TRUE(JsonCodec::DecodeToMap(Text("[1]")).IsNull());
    EXPECT_FALSE(JsonCodec::DecodeToList(Text("[1]")).IsNull());
    EXPECT_TRUE(JsonCodec::DecodeToList(Text("{}")).IsNull());
    // A null text gives a null result and raises nothing.
    EXPECT_TRUE(JsonCodec::Decode(nullptr).IsNull());
}

TEST(JsonCodecTest, EachKindOfValueEncodesAsItsJsonText)
{
    const auto numbers = [] {
        auto map = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, double>>();
        map->set_Item(Text("a"), 2.5);
        return Ref<System::Object>(map);
    };
    const auto texts = [] {
        auto map = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, System::String>>();
        map->set_Item(Text("k"), Text("v\"w"));
        return Ref<System::Object>(map);
    };
    const auto decimal = [] {
        System::Decimal value{};
        // The arguments are the low, middle and high words, the sign and the scale: 15 with scale
        // 1 is 15 / 10 = 1.5.
        value.Ctor(15, 0, 0, false, 1);
        return ScriptRuntime::Box(value);
    };
    const auto nested = [] {
        auto list = ScriptRuntime::New<JsonCodec::ValueList>();
        // One element that cannot be encoded must fail the whole list, so no partial text such as
        // "[" comes back.
        list->Add(Ref<System::Object>(ScriptRuntime::New<System::Text::StringBuilder>()));
        return Ref<System::Object>(list);
    };
    struct Case
    {
        const char* what;
        // A factory rather than a value, so each object is created when its row is checked.
        std::function<Ref<System::Object>()> value;
        const char* encoded;
    };
    // Decimals, characters and the doubles in a text-to-double map are written in quotes, while a
    // boxed integer or float is written bare.
    const std::vector<Case> cases = {
        {"a character", [] { return ScriptRuntime::Box(u'x'); }, "\"x\""},
        {"a decimal", decimal, "\"1.5\""},
        {"a map of text to double", numbers, "{\"a\":\"2.5\"}"},
        {"a map of text to text", texts, "{\"k\":\"v\\\"w\"}"},
        {"an integer", [] { return ScriptRuntime::Box(int32_t{-3}); }, "-3"},
        {"a float", [] { return ScriptRuntime::Box(0.5f); }, "0.5"},
        {"a text outside ASCII", [] { return Ref<System::Object>(System::String::New(u"\u00e9\t")); }, "\"\\u00e9\\t\""},
        {"null", [] { return Ref<System::Object>(); }, "null"},
        {"an unsupported object", [] { return Ref<System::Object>(ScriptRuntime::New<System::Text::StringBuilder>()); }, "<null>"},
        {"a list holding an unsupported object", nested, "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(JsonCodec::Encode(c.value())), c.encoded) << c.what;
}

TEST(JsonCodecTest, NestingBeyondTheBoundFailsBothWays)
{
    // One bracket more than the bound on each side. With a bound of 3 this would be "[[[[]]]]",
    // and the fourth bracket, at index 3, is the one refused, which is why the error position
    // equals kMaxDepth.
    const std::string deep = std::string(JsonCodec::kMaxDepth + 1, '[') + std::string(JsonCodec::kMaxDepth + 1, ']');
    EXPECT_TRUE(JsonCodec::Decode(Text(deep.c_str())).IsNull());
    EXPECT_EQ(JsonCodec::LastErrorPosition(), JsonCodec::kMaxDepth);
    // Exactly at the bound the text must survive decoding and encoding unchanged, which pins the
    // limit from the other side.
    const std::string bound = std::string(JsonCodec::kMaxDepth, '[') + std::string(JsonCodec::kMaxDepth, ']');
    EXPECT_EQ(Utf8(JsonCodec::Encode(JsonCodec::Decode(Text(bound.c_str())))), bound);
    const Ref<JsonCodec::ValueList> itself = ScriptRuntime::New<JsonCodec::ValueList>();
    // Such a list has no innermost level, so encoding it can end only by giving up.
    itself->Add(itself);
    EXPECT_TRUE(JsonCodec::Encode(itself).IsNull()) << "a list holding itself";
    // Takes the list's reference to itself away again once the check is done.
    itself->Clear();
}

TEST(JsonCodecTest, EncodeContainerAppendsOnlyMapsAndLists)
{
    const Ref<System::Text::StringBuilder> builder = ScriptRuntime::New<System::Text::StringBuilder>();
    builder->Ctor();
    // The three calls share one builder, so the final comparison also shows that the two refused
    // values appended nothing.
    EXPECT_TRUE(JsonCodec::EncodeContainer(JsonCodec::Decode(Text("[1,\"a\"]")), builder));
    EXPECT_FALSE(JsonCodec::EncodeContainer(ScriptRuntime::Box(1.0), builder));
    EXPECT_FALSE(JsonCodec::EncodeContainer(nullptr, builder));
    EXPECT_EQ(Utf8(builder->ToString()), "[1,\"a\"]");
}

TEST(JsonCodecTest, ExcerptSpansFiveBeforeToFifteenAfterTheErrorWithinTheText)
{
    struct Case
    {
        const char* text;
        int32_t position;
        const char* excerpt;
    };
    // The excerpt runs from position - 5 through position + 15, cut at the ends of the text. For
    // position 11 that is indices 6 to 26, 21 characters; for position 30 in a text of 31
    // characters it is 25 to 30; for position 3 in a text of 10 it is the whole text.
    const std::vector<Case> cases = {
        {"[1,}456789", 3, "[1,}456789"},
        {"[0,1,2,3,4,5,6,7,8,9,10,11,12,}", 30, "1,12,}"},
        {"[0,1,2,3,4,:,6,7,8,9,10,11,12]", 11, ",3,4,:,6,7,8,9,10,11,"},
    };
    for (const Case& c : cases)
    {
        // Position and excerpt are static state describing the latest decode, so both are read
        // before the next row decodes.
        JsonCodec::Decode(Text(c.text));
        EXPECT_EQ(JsonCodec::LastErrorPosition(), c.position) << c.text;
        EXPECT_EQ(Utf8(JsonCodec::LastErrorExcerpt()), c.excerpt) << c.text;
    }
    JsonCodec::Decode(Text("[]"));
    EXPECT_EQ(Utf8(JsonCodec::LastErrorExcerpt()), "");
}
} // namespace AudioToolkitTests
