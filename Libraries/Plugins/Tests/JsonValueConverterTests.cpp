// JSON text read into plain values (nested shapes kept, numbers as doubles, a top level that is no
// object refused) and plain values written back as text (no escaping, none refused, self-holding and
// over-deep values refused rather than overflowing the stack).
#include "Libraries/Plugins/Data/JsonValueConverter.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "Tests/DeepJsonTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace PluginsTests
{
using OstrevanPlugins::JsonValueConverter;
using ScriptRuntime::Ref;
using ValueList = JsonValueConverter::ValueList;
using ValueMap = JsonValueConverter::ValueMap;

class JsonValueConverterTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }
    // The exception's class name and message, or "no exception".
    template <class F> static std::string Failure(F&& call)
    {
        // Only script exceptions are turned into text; any other C++ exception passes through and
        // fails the test.
        try
        {
            call();
        }
        catch (const ScriptRuntime::ManagedException& exception)
        {
            // A null reference is reported by its bare name, without a message. It has no colon,
            // so a search for "Exception: " does not mistake it for a refusal with a message.
            if (exception.Is<System::NullReferenceException>())
                return "NullReferenceException";
            return "Exception: " + exception.Get()->GetMessage()->ToUtf8();
        }
        return "no exception";
    }
};
// One text holds each kind of value, and every nested container is cast before it is read, so a
// wrong shape stops the test at the cast.
TEST_F(JsonValueConverterTest, NestedObjectsAndArraysKeepTheirShapeWithNumbersAsDoubles)
{
    Ref<ValueMap> map = JsonValueConverter::Parse(
        Text(R"({"n": 3, "f": -0.5, "t": true, "s": "x", "z": null, "a": [1, [2], {"k": false}], "o": {"p": {}}})"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Count(), 7);
    // The 3 is written as a whole number and still has to come back as a boxed double, like the
    // -0.5.
    EXPECT_EQ(ScriptRuntime::Unbox<double>(map->get_Item(Text("n")).Get()), 3.0);
    EXPECT_EQ(ScriptRuntime::Unbox<double>(map->get_Item(Text("f")).Get()), -0.5);
    EXPECT_TRUE(ScriptRuntime::Unbox<bool>(map->get_Item(Text("t")).Get()));
    EXPECT_EQ(ScriptRuntime::Cast<System::String>(map->get_Item(Text("s")))->ToUtf8(), "x");
    // The key is present and its value is null, which is how a JSON null is told from a missing
    // key.
    EXPECT_TRUE(map->ContainsKey(Text("z")));
    EXPECT_FALSE(map->get_Item(Text("z")));
    Ref<ValueList> list = ScriptRuntime::Cast<ValueList>(map->get_Item(Text("a")));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(ScriptRuntime::Unbox<double>((*list)[0].Get()), 1.0);
    Ref<ValueList> inner = ScriptRuntime::Cast<ValueList>((*list)[1]);
    ASSERT_TRUE(inner);
    EXPECT_EQ(ScriptRuntime::Unbox<double>((*inner)[0].Get()), 2.0);
    Ref<ValueMap> innerMap = ScriptRuntime::Cast<ValueMap>((*list)[2]);
    ASSERT_TRUE(innerMap);
    EXPECT_FALSE(ScriptRuntime::Unbox<bool>(innerMap->get_Item(Text("k")).Get()));
    Ref<ValueMap> o = ScriptRuntime::Cast<ValueMap>(map->get_Item(Text("o")));
    ASSERT_TRUE(o);
    Ref<ValueMap> p = ScriptRuntime::Cast<ValueMap>(o->get_Item(Text("p")));
    ASSERT_TRUE(p);
    // An empty object comes back as an empty map and not as null.
    EXPECT_EQ(p->Count(), 0);
}

// Each text has to be refused with a message. The last two are cut off inside an object that sits
// in an array: the array is the outermost container, so the inner object must not be returned in
// its place.
TEST_F(JsonValueConverterTest, ATextWhoseTopLevelIsNoObjectFails)
{
    // An open array is an array: the parser gives the outermost container of the text.
    const char* const texts[] = {"[1, 2]", "\"text\"", "", "no brackets", "[{\"a\":1", "[1,{\"a\":2"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        EXPECT_NE(Failure([&] { JsonValueConverter::Parse(Text(text)); }).find("Exception: "), std::string::npos);
    }
}

TEST_F(JsonValueConverterTest, WritingKeepsTextsUnchangedAndFailsOnNone)
{
    Ref<ValueMap> map = ScriptRuntime::New<ValueMap>();
    map->Add(Text("q"), Text("say \"hi\""));
    // The quotes inside the text are written through as they stand, with no backslashes.
    EXPECT_EQ(JsonValueConverter::DictionaryToText(map)->ToUtf8(), "{\"q\":\"say \"hi\"\"}");

    Ref<ValueList> list = ScriptRuntime::New<ValueList>();
    list->Add(ScriptRuntime::Box(2.5));
    list->Add(ScriptRuntime::Box(true));
    list->Add(ScriptRuntime::New<ValueList>());
    map->Add(Text("l"), list);
    // Entries come out in the order they were added. A boolean is written as True with a capital,
    // and an empty list as [].
    EXPECT_EQ(JsonValueConverter::ValueToText(map)->ToUtf8(), "{\"q\":\"say \"hi\"\",\"l\":[2.5,True,[]]}");

    // A single null value makes the whole dictionary fail. Parse does accept null, so a map read
    // from text is not always one that can be written.
    map->Add(Text("none"), nullptr);
    EXPECT_EQ(Failure([&] { JsonValueConverter::DictionaryToText(map); }), "NullReferenceException");
    EXPECT_EQ(Failure([&] { JsonValueConverter::ValueToText(nullptr); }), "NullReferenceException");
}

// Compares the written text with the input minus its spaces. The input holds no null and no
// boolean, because a null cannot be written and a boolean would come back as True or False.
TEST_F(JsonValueConverterTest, ReadingBackWhatWasWrittenGivesTheSameValues)
{
    Ref<ValueMap> map = JsonValueConverter::Parse(Text(R"({"a": [1.25, {"b": "c"}], "d": {}})"));
    EXPECT_EQ(JsonValueConverter::DictionaryToText(map)->ToUtf8(), R"({"a":[1.25,{"b":"c"}],"d":{}})");
}

TEST_F(JsonValueConverterTest, AValueHoldingItselfOrNestedTooDeeplyFailsWithoutOverflowingTheStack)
{
    Ref<ValueList> list = ScriptRuntime::New<ValueList>();
    // The list is its own element, so writing it without a check would recurse without end.
    list->Add(list);
    EXPECT_NE(Failure([&] { JsonValueConverter::ListToText(list); }).find("holds itself"), std::string::npos);
    // Breaks the cycle, so the list no longer holds a reference to itself when the test lets go of
    // it.
    list->Clear();

    // The arrays sit inside an object, which is a level of its own. If kMaxDepth were 10, 11
    // arrays within the object would be refused here and the 8 further down accepted. The exact
    // limit between the two is left open.
    std::string deep(JsonValueConverter::kMaxDepth + 1, '[');
    deep = "{\"a\":" + deep + std::string(JsonValueConverter::kMaxDepth + 1, ']') + "}";
    EXPECT_NE(Failure([&] { JsonValueConverter::Parse(Text(deep.c_str())); }).find("nested too deeply"),
              std::string::npos);
    std::string fits(JsonValueConverter::kMaxDepth - 2, '[');
    fits = "{\"a\":" + fits + std::string(JsonValueConverter::kMaxDepth - 2, ']') + "}";
    EXPECT_EQ(Failure([&] { JsonValueConverter::Parse(Text(fits.c_str())); }), "no exception");
    for (const DeepJsonTexts::DeepText& text : DeepJsonTexts::Make())
    {
        SCOPED_TRACE(text.name);
        // The object around each text is never closed, so the depth has to be noticed on the way
        // down, before the missing end matters.
        const std::string inObject = "{\"a\":" + text.text;
        EXPECT_NE(Failure([&] { JsonValueConverter::Parse(Text(inObject.c_str())); }).find("nested too deeply"),
                  std::string::npos);
    }
}
} // namespace PluginsTests
