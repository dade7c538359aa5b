// The field value stream's byte forms as golden arrays, one row per type built (and enums, lists and
// arrays of them), each read back; every cut of each form refused without consuming anything; counts the
// bytes cannot hold refused before anything is made; a type without a row logged once; Current.
#include "Game/LevelData/FieldValueStream.h"
#include "Game/Tests/LevelPresentationTestScripts.h"
#include "Runtime/Logging/Sink/LogCapture.h"
#include "ScriptAPI/Color.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace GameTests
{
namespace FieldValueStreamTests
{
using Brenvik::FieldValueStream;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
using Raw = std::vector<uint8_t>;
using System::Collections::Generic::List;

Ref<System::Array<uint8_t>> ArrayOf(const Raw& bytes)
{
    Ref<System::Array<uint8_t>> array = System::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

Raw RawOf(const Ref<System::Array<uint8_t>>& bytes)
{
    return Raw(bytes->Data(), bytes->Data() + bytes->Length());
}

Raw Written(const Ref<System::Object>& value)
{
    Ref<FieldValueStream> stream = ScriptRuntime::New<FieldValueStream>();
    FieldValueStream::WriteValue(value);
    return RawOf(stream->get_Bytes());
}

// The class name and message of what the call raised ("" when nothing).
std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ScriptRuntime::ManagedException& raised)
    {
        return std::string(raised.Get()->GetClass()->GetName());
    }
    return "";
}

Ref<System::Object> IntList(std::initializer_list<int32_t> values)
{
    Ref<List<int32_t>> list = ScriptRuntime::New<List<int32_t>>();
    for (int32_t value : values)
        list->Add(value);
    return Ref<System::Object>(list.Get());
}

Ref<System::Object> Vector2Array(std::initializer_list<Vector2> values)
{
    Ref<System::Array<Vector2>> array = System::Array<Vector2>::New(static_cast<int32_t>(values.size()));
    int32_t index = 0;
    for (Vector2 value : values)
        (*array)[index++] = value;
    return Ref<System::Object>(array.GetObject());
}

Ref<System::Object> Text(const char* text)
{
    return Ref<System::Object>(System::String::FromUtf8(text).Get());
}

// What a value read back holds, as text, so that one comparison serves every row.
std::string Describe(const Ref<System::Object>& value)
{
    if (value.IsNull())
        return "null";
    if (ScriptRuntime::Is<System::String>(value.Get()))
        return "\"" + ScriptRuntime::Cast<System::String>(value.Get())->ToUtf8() + "\"";
    const ScriptRuntime::Class* cls = value->GetClass();
    std::string text = cls->GetFullName();
    if (ScriptRuntime::Is<List<int32_t>>(value.Get()))
    {
        Ref<List<int32_t>> list = ScriptRuntime::Cast<List<int32_t>>(value.Get());
        for (int32_t i = 0; i < list->Count(); ++i)
            text += " " + std::to_string((*list)[i]);
        return text;
    }
    if (cls->IsArray())
    {
        text += " length " + std::to_string(static_cast<ScriptRuntime::ArrayObject*>(value.Get())->GetLength());
        return text;
    }
    return text + " " + value->ToString()->ToUtf8();
}

struct Row
{
    const char* what;
    Ref<System::Object> value;
    Ref<System::Type> declared;
    Raw bytes;
    // What reading the bytes as the declared type gives (an enum reads back as its int).
    Ref<System::Object> readBack;
};

std::vector<Row> Rows()
{
    using ScriptRuntime::Box;
    using ScriptRuntime::TypeOf;
    return {
        {"byte", Box(uint8_t{0xAB}), TypeOf<uint8_t>(), {0xAB}, Box(uint8_t{0xAB})},
        {"int 1", Box(int32_t{1}), TypeOf<int32_t>(), {0x01, 0x00, 0x00, 0x00}, Box(int32_t{1})},
        {"int -2", Box(int32_t{-2}), TypeOf<int32_t>(), {0xFE, 0xFF, 0xFF, 0xFF}, Box(int32_t{-2})},
        {"uint", Box(uint32_t{0x80000001u}), TypeOf<uint32_t>(), {0x01, 0x00, 0x00, 0x80}, Box(uint32_t{0x80000001u})},
        {"float 1", Box(1.0f), TypeOf<float>(), {0x00, 0x00, 0x80, 0x3F}, Box(1.0f)},
        {"double 1", Box(1.0), TypeOf<double>(), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, Box(1.0)},
        {"bool true", Box(true), TypeOf<bool>(), {0x01}, Box(true)},
        {"bool false", Box(false), TypeOf<bool>(), {0x00}, Box(false)},
        {"string abc", Text("abc"), TypeOf<System::String>(), {0x03, 0, 0, 0, 'a', 'b', 'c'}, Text("abc")},
        {"empty string", Text(""), TypeOf<System::String>(), {0, 0, 0, 0}, Text("")},
        // U+00E9 keeps its byte; U+0100 loses its high byte and reads back as U+0000.
        {"string beyond ASCII", Text("\xC3\xA9\xC4\x80"), TypeOf<System::String>(), {0x02, 0, 0, 0, 0xE9, 0x00},
         Ref<System::Object>(System::String::FromUtf8(std::string("\xC3\xA9") + '\0').Get())},
        {"Vector2", Box(Vector2{1.0f, 2.0f}), TypeOf<Vector2>(), {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}, Box(Vector2{1.0f, 2.0f})},
        {"Vector3", Box(Vector3{1.0f, 0.0f, -2.0f}), TypeOf<Vector3>(),
         {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0}, Box(Vector3{1.0f, 0.0f, -2.0f})},
        {"Vector4", Box(Vector4{0.0f, 1.0f, 2.0f, 0.5f}), TypeOf<Vector4>(),
         {0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0x3F}, Box(Vector4{0.0f, 1.0f, 2.0f, 0.5f})},
        {"Quaternion", Box(Quaternion{0.0f, 0.0f, 0.0f, 1.0f}), TypeOf<Quaternion>(),
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F}, Box(Quaternion{0.0f, 0.0f, 0.0f, 1.0f})},
        {"enum", Box(DialMode::Fast), TypeOf<DialMode>(), {0x07, 0, 0, 0}, Box(int32_t{7})},
        {"list of ints", IntList({1, 2, 3}), TypeOf<List<int32_t>>(),
         {0x03, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0, 0, 0, 0x03, 0, 0, 0}, IntList({1, 2, 3})},
        {"empty list", IntList({}), TypeOf<List<int32_t>>(), {0, 0, 0, 0}, IntList({})},
        {"array of Vector2", Vector2Array({{1.0f, 2.0f}}), TypeOf<System::Array<Vector2>>(),
         {0x01, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}, Vector2Array({{1.0f, 2.0f}})},
    };
}

class FieldValueStreamTest : public testing::Test
{
protected:
    void TearDown() override { FieldValueStream::set_Current(nullptr); }
    LogCapture m_Log;
};

TEST_F(FieldValueStreamTest, EachRowWritesItsGoldenBytesAndReadsBackItsValue)
{
    for (const Row& row : Rows())
    {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Written(row.value), row.bytes);
        Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(ArrayOf(row.bytes));
        const Ref<System::Object> read = FieldValueStream::ReadValue(row.declared, Ref<System::Object>());
        EXPECT_EQ(Describe(read), Describe(row.readBack));
        EXPECT_EQ(reading->get_Position(), static_cast<int32_t>(row.bytes.size())) << "the whole form is consumed";
    }
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(FieldValueStreamTest, ListsAndArraysReadBackAsTheirDeclaredKindWithEveryElement)
{
    Ref<FieldValueStream> reading =
        ScriptRuntime::New<FieldValueStream>(ArrayOf({0x02, 0, 0, 0, 0x01, 0, 0, 0, 0x07, 0, 0, 0}));
    Ref<System::Object> modes = FieldValueStream::ReadValue(ScriptRuntime::TypeOf<System::Array<DialMode>>(), nullptr);
    Ref<System::Array<DialMode>> array = ScriptRuntime::Cast<System::Array<DialMode>>(modes.Get());
    ASSERT_EQ(array->Length(), 2);
    EXPECT_EQ((*array)[0], DialMode::Slow);
    EXPECT_EQ((*array)[1], DialMode::Fast);

    Ref<List<System::String>> words = ScriptRuntime::New<List<System::String>>();
    words->Add(System::String::FromUtf8("one"));
    words->Add(System::String::FromUtf8("two"));
    const Raw bytes = Written(Ref<System::Object>(words.Get()));
    EXPECT_EQ(bytes, (Raw{0x02, 0, 0, 0, 0x03, 0, 0, 0, 'o', 'n', 'e', 0x03, 0, 0, 0, 't', 'w', 'o'}));
    reading = ScriptRuntime::New<FieldValueStream>(ArrayOf(bytes));
    Ref<List<System::String>> read = ScriptRuntime::Cast<List<System::String>>(
        FieldValueStream::ReadValue(ScriptRuntime::TypeOf<List<System::String>>(), nullptr).Get());
    ASSERT_EQ(read->Count(), 2);
    EXPECT_EQ((*read)[1]->ToUtf8(), "two");
    read->Add(System::String::FromUtf8("three"));
    EXPECT_EQ(read->Count(), 3) << "a list that grows as any other";
}

TEST_F(FieldValueStreamTest, EveryCutOfAFormIsRefusedAndConsumesNothing)
{
    for (const Row& row : Rows())
    {
        for (size_t cut = 0; cut < row.bytes.size(); ++cut)
        {
            // The empty string's form is its count alone, so every cut of it is a cut of the count.
            SCOPED_TRACE(std::string(row.what) + " cut to " + std::to_string(cut));
            Ref<FieldValueStream> reading =
                ScriptRuntime::New<FieldValueStream>(ArrayOf(Raw(row.bytes.begin(), row.bytes.begin() + cut)));
            EXPECT_EQ(RaisedBy([&] { FieldValueStream::ReadValue(row.declared, nullptr); }), "ArgumentException");
            EXPECT_EQ(reading->get_Position(), 0);
        }
    }
}

TEST_F(FieldValueStreamTest, CountsTheBytesCannotHoldAreRefusedAndNegativeCountsReadAsThePartSays)
{
    using ScriptRuntime::TypeOf;
    struct Case
    {
        const char* what;
        Raw bytes;
        Ref<System::Type> declared;
        const char* raised;
        const char* readBack;
    };
    const Case cases[] = {
        {"a list of 2^31-1 ints over four bytes", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4}, TypeOf<List<int32_t>>(),
         "ArgumentException", ""},
        {"an array of two Vector3 over one", {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         TypeOf<System::Array<Vector3>>(), "ArgumentException", ""},
        {"a string of 2^31-1 units over three bytes", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c'}, TypeOf<System::String>(),
         "ArgumentException", ""},
        {"a list of strings, each at least its count", {0x02, 0, 0, 0, 0, 0, 0, 0}, TypeOf<List<System::String>>(),
         "ArgumentException", ""},
        {"a negative array count", {0xFF, 0xFF, 0xFF, 0xFF}, TypeOf<System::Array<int32_t>>(),
         "ArgumentOutOfRangeException", ""},
        {"a negative list count", {0xFE, 0xFF, 0xFF, 0xFF}, TypeOf<List<int32_t>>(), "", "System.Collections.Generic.List`1"},
        {"a negative string length", {0xFE, 0xFF, 0xFF, 0xFF}, TypeOf<System::String>(), "", "\"\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(ArrayOf(c.bytes));
        Ref<System::Object> read;
        EXPECT_EQ(RaisedBy([&] { read = FieldValueStream::ReadValue(c.declared, nullptr); }), c.raised);
        if (*c.raised == '\0')
            EXPECT_EQ(Describe(read), c.readBack);
        else
            EXPECT_EQ(reading->get_Position(), 0);
    }
}

TEST_F(FieldValueStreamTest, ATypeWithoutARowLogsOneErrorAndWritesOrReadsNothing)
{
    Ref<FieldValueStream> writing = ScriptRuntime::New<FieldValueStream>();
    FieldValueStream::WriteValue(ScriptRuntime::Box(QuarnEngine::Color{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(writing->get_Bytes()->Length(), 0);
    EXPECT_EQ(m_Log.GetEntries().size(), 1u);
    EXPECT_TRUE(m_Log.HasEntryContaining("Field value stream: no writer for the type QuarnEngine.Color"));

    Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(ArrayOf({1, 2, 3, 4}));
    EXPECT_TRUE(FieldValueStream::ReadValue(ScriptRuntime::TypeOf<QuarnEngine::Color>(), nullptr).IsNull());
    EXPECT_EQ(reading->get_Position(), 0);
    EXPECT_TRUE(m_Log.HasEntryContaining("Field value stream: no reader for the type QuarnEngine.Color"));
    EXPECT_EQ(m_Log.GetEntries().size(), 2u);

    EXPECT_EQ(RaisedBy([] { FieldValueStream::WriteValue(nullptr); }), "NullReferenceException");
    Ref<List<System::String>> withNull = ScriptRuntime::New<List<System::String>>();
    withNull->Add(Ref<System::String>());
    EXPECT_EQ(RaisedBy([&] { FieldValueStream::WriteValue(Ref<System::Object>(withNull.Get())); }),
              "NullReferenceException");
}

TEST_F(FieldValueStreamTest, EveryConstructionRedirectsTheStaticReadsAndWrites)
{
    Ref<FieldValueStream> first = ScriptRuntime::New<FieldValueStream>();
    FieldValueStream::WriteInt32(5);
    Ref<FieldValueStream> second = ScriptRuntime::New<FieldValueStream>(ArrayOf({0x09, 0, 0, 0}));
    EXPECT_EQ(FieldValueStream::get_Current().Get(), second.Get());
    EXPECT_EQ(FieldValueStream::ReadInt32(), 9);
    FieldValueStream::set_Current(first);
    FieldValueStream::WriteBool(true);
    EXPECT_EQ(RawOf(first->get_Bytes()), (Raw{0x05, 0, 0, 0, 0x01}));
    Ref<System::Array<uint8_t>> data = ArrayOf({0x01});
    Ref<FieldValueStream> over = ScriptRuntime::New<FieldValueStream>(data);
    EXPECT_EQ(over->get_Bytes().Get(), data.Get()) << "a reading stream reads the data array itself";
}
} // namespace FieldValueStreamTests
} // namespace GameTests
