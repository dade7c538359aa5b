// The field value stream's byte forms as golden arrays, one row per type (and enums, lists and arrays of
// them), each read back; every cut of each form refused without consuming anything; counts the bytes
// cannot hold refused before anything is made; a type without a row logged once; Current.
#include "Game/LevelData/FieldValueStream.h"
#include "Game/Tests/LevelPresentationTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Mesh.h"
#include "StandIns/ScriptRuntime/BitArray.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace GameTests
{
namespace FieldValueStreamTests
{
using Brenvik::FieldValueStream;
using QuarnEngine::Color;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
using Raw = std::vector<uint8_t>;
using System::Collections::Generic::List;

// Copies the bytes into a new managed array, so a stream built over it shares no storage with the
// golden bytes of the row.
Ref<System::Array<uint8_t>> ArrayOf(const Raw& bytes)
{
    // An empty vector may have a null data pointer, which memcpy must not be given, so the copy is
    // skipped and the zero-length array is returned as it is.
    Ref<System::Array<uint8_t>> array = System::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

// Takes a copy rather than a view. Tests that go on writing to a stream compare against this copy,
// which later writes cannot reach.
Raw RawOf(const Ref<System::Array<uint8_t>>& bytes)
{
    return Raw(bytes->Data(), bytes->Data() + bytes->Length());
}

// Constructing a stream makes it Current, and the static WriteValue writes into Current. That is
// why the construction must come directly before the write, and why the local stream afterwards
// holds the bytes.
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
        // Gives the short class name without its namespace, taken from the object actually raised.
        // A derived ArgumentOutOfRangeException therefore does not pass for an ArgumentException,
        // which the count tests depend on.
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

Ref<System::Object> ByteArray(const Raw& bytes)
{
    return Ref<System::Object>(ArrayOf(bytes).GetObject());
}

QuarnEngine::Rect RectOf(float x, float y, float width, float height)
{
    QuarnEngine::Rect rect{};
    rect.m_XMin = x;
    rect.m_YMin = y;
    rect.m_Width = width;
    rect.m_Height = height;
    return rect;
}

Brenvik::FourFieldValue Four(float a, int32_t b, float c, float d)
{
    Brenvik::FourFieldValue value{};
    value.Ctor(a, b, c, d);
    return value;
}

// The left operand is taken by value, so appending to a shared constant such as a huge count
// leaves that constant unchanged for the next case.
Raw operator+(Raw bytes, const Raw& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

// Appends the characters up to the terminating zero, without the zero itself. An empty text adds
// nothing, and a text with a zero byte inside would be cut there.
Raw operator+(Raw bytes, const char* text)
{
    bytes.insert(bytes.end(), text, text + std::strlen(text));
    return bytes;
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
    // The quotes keep a string that reads null apart from a null reference, and they make an empty
    // string visible as a pair of quotes.
    if (ScriptRuntime::Is<System::String>(value.Get()))
        return "\"" + ScriptRuntime::Cast<System::String>(value.Get())->ToUtf8() + "\"";
    const ScriptRuntime::Class* cls = value->GetClass();
    std::string text = cls->GetFullName();
    // Only lists of ints have their elements spelled out. An empty one gives just the class name,
    // which is what the negative list count case expects.
    if (ScriptRuntime::Is<List<int32_t>>(value.Get()))
    {
        Ref<List<int32_t>> list = ScriptRuntime::Cast<List<int32_t>>(value.Get());
        for (int32_t i = 0; i < list->Count(); ++i)
            text += " " + std::to_string((*list)[i]);
        return text;
    }
    // For an array the text holds the class and the length but no elements, so a test that cares
    // about element values has to check them itself.
    if (cls->IsArray())
    {
        text += " length " + std::to_string(static_cast<ScriptRuntime::ArrayObject*>(value.Get())->GetLength());
        return text;
    }
    if (ScriptRuntime::Is<System::Type>(value.Get()))
        return "type " + ScriptRuntime::Cast<System::Type>(value.Get())->get_FullName()->ToUtf8();
    text += " " + value->ToString()->ToUtf8();
    // A value's every byte, so that fields its text leaves out (or rounds) are compared too.
    if (cls->IsValueType())
    {
        const auto* data = static_cast<const uint8_t*>(ScriptRuntime::UnboxAddress(value.Get()));
        // Four characters hold a space, two hex digits and the terminating zero, for example "
        // 3f".
        char hex[4];
        for (int32_t i = 0; i < cls->GetValueSize(); ++i)
        {
            std::snprintf(hex, sizeof(hex), " %02x", data[i]);
            text += hex;
        }
    }
    return text;
}

// One type's entry in the golden table, used in both directions: value must write exactly bytes,
// and bytes read as declared must describe the same as readBack. The two values differ where the
// form loses something, as with enums and characters above U+00FF.
struct Row
{
    const char* what;
    Ref<System::Object> value;
    Ref<System::Type> declared;
    Raw bytes;
    // What reading the bytes as the declared type gives (an enum reads back as its int).
    Ref<System::Object> readBack;
};

// Makes new managed values on each call. The tests call it from their bodies, so the values are
// created after the fixture has been set up.
std::vector<Row> Rows()
{
    using ScriptRuntime::Box;
    using ScriptRuntime::TypeOf;
    // Numbers are little-endian: -2 is FE FF FF FF, and 1.0f, whose bits are 3F800000, is 00 00 80
    // 3F. Strings, lists and arrays start with a four-byte count. A string then has one byte per
    // UTF-16 unit, so the type name QuarnEngine.Color with its 17 characters starts with 11 00 00
    // 00.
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
        {"Color", Box(Color{1.0f, 0.0f, 0.5f, 2.0f}), TypeOf<Color>(),
         {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0, 0x40}, Box(Color{1.0f, 0.0f, 0.5f, 2.0f})},
        {"Rect", Box(RectOf(1.0f, 2.0f, 0.5f, 1.0f)), TypeOf<QuarnEngine::Rect>(),
         {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0x3F, 0, 0, 0x80, 0x3F}, Box(RectOf(1.0f, 2.0f, 0.5f, 1.0f))},
        // Stored as first, second, fourth, third.
        {"FourFieldValue", Box(Four(1.0f, 2, 3.0f, 4.0f)), TypeOf<Brenvik::FourFieldValue>(),
         {0, 0, 0x80, 0x3F, 0x02, 0, 0, 0, 0, 0, 0x80, 0x40, 0, 0, 0x40, 0x40}, Box(Four(1.0f, 2, 3.0f, 4.0f))},
        {"type", Ref<System::Object>(TypeOf<Color>().Get()), TypeOf<System::Type>(),
         Raw{0x11, 0, 0, 0} + "QuarnEngine.Color", Ref<System::Object>(TypeOf<Color>().Get())},
        {"byte array", ByteArray({7, 8}), TypeOf<System::Array<uint8_t>>(), {0x02, 0, 0, 0, 7, 8}, ByteArray({7, 8})},
    };
}

// Over the script bindings' fixture: meshes and curves are engine objects behind their script classes.
class FieldValueStreamTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void TearDown() override
    {
        // Current is static and would otherwise carry this test's stream into the next one. It is
        // cleared before the base fixture is torn down, while the runtime the stream belongs to is
        // still set up.
        FieldValueStream::set_Current(nullptr);
        ScriptAPIFixture::TearDown();
    }
};

TEST_F(FieldValueStreamTest, EachRowWritesItsGoldenBytesAndReadsBackItsValue)
{
    for (const Row& row : Rows())
    {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Written(row.value), row.bytes);
        // Written has left its own stream as Current, and this construction replaces it, so the
        // static ReadValue below reads the golden bytes and not what was just written. Reading
        // from the golden bytes also keeps a writer error from hiding a matching reader error.
        Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(ArrayOf(row.bytes));
        const Ref<System::Object> read = FieldValueStream::ReadValue(row.declared, Ref<System::Object>());
        EXPECT_EQ(Describe(read), Describe(row.readBack));
        EXPECT_EQ(reading->get_Position(), static_cast<int32_t>(row.bytes.size())) << "the whole form is consumed";
    }
    // A type without a reader or writer logs an error, so an empty log shows that each row of the
    // table was really handled.
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(FieldValueStreamTest, ListsAndArraysReadBackAsTheirDeclaredKindWithEveryElement)
{
    // The bytes are a count of 2 followed by the ints 1 and 7, the values of Slow and Fast. A lone
    // enum reads back as an int, but inside an array the elements keep the declared enum type,
    // which the cast below relies on.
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
    // Each element carries its own count: 4 bytes for the list, then 4 + 3 for each word, 18 in
    // all.
    EXPECT_EQ(bytes, (Raw{0x02, 0, 0, 0, 0x03, 0, 0, 0, 'o', 'n', 'e', 0x03, 0, 0, 0, 't', 'w', 'o'}));
    reading = ScriptRuntime::New<FieldValueStream>(ArrayOf(bytes));
    Ref<List<System::String>> read = ScriptRuntime::Cast<List<System::String>>(
        FieldValueStream::ReadValue(ScriptRuntime::TypeOf<List<System::String>>(), nullptr).Get());
    ASSERT_EQ(read->Count(), 2);
    EXPECT_EQ((*read)[1]->ToUtf8(), "two");
    // Reading could hand back a list whose storage just fits the two elements. Adding a third
    // shows that it still grows.
    read->Add(System::String::FromUtf8("three"));
    EXPECT_EQ(read->Count(), 3) << "a list that grows as any other";
}

TEST_F(FieldValueStreamTest, EveryCutOfAFormIsRefusedAndConsumesNothing)
{
    for (const Row& row : Rows())
    {
        // The cut stays below the full size, so the complete form is never among the cases. A
        // Vector3 gives cuts 0 to 11, and at cut 8 two whole floats are present.
        for (size_t cut = 0; cut < row.bytes.size(); ++cut)
        {
            // The empty string's form is its count alone, so every cut of it is a cut of the count.
            SCOPED_TRACE(std::string(row.what) + " cut to " + std::to_string(cut));
            Ref<FieldValueStream> reading =
                ScriptRuntime::New<FieldValueStream>(ArrayOf(Raw(row.bytes.begin(), row.bytes.begin() + cut)));
            EXPECT_EQ(RaisedBy([&] { FieldValueStream::ReadValue(row.declared, nullptr); }), "ArgumentException");
            // The position must be back at 0 even where the leading parts could be read. With
            // "abc" cut to 5 bytes the count of 3 is complete and one letter is there, yet neither
            // may stay consumed.
            EXPECT_EQ(reading->get_Position(), 0);
        }
    }
}

TEST_F(FieldValueStreamTest, CountsTheBytesCannotHoldAreRefusedAndNegativeCountsReadAsThePartSays)
{
    using ScriptRuntime::TypeOf;
    // One malformed form. An empty raised means the read must succeed and give readBack; otherwise
    // raised names the exception and readBack is not looked at.
    struct Case
    {
        const char* what;
        Raw bytes;
        Ref<System::Type> declared;
        const char* raised;
        const char* readBack;
    };
    // The size check has to be made against the bytes left, without overflow: 2^31-1 ints need
    // 2^33-4 bytes, which wraps to -4 in 32 bits and would pass a plain comparison. Two Vector3
    // need 24 bytes where 12 remain. Two strings need at least 8 bytes for their counts where 4
    // remain. Negative counts differ by kind: an array raises, while a list or a string comes out
    // empty.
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
        // A refused read must leave the position at 0. A read that succeeds has consumed its
        // count, so the position is checked only for the refused cases.
        if (*c.raised == '\0')
            EXPECT_EQ(Describe(read), c.readBack);
        else
            EXPECT_EQ(reading->get_Position(), 0);
    }
}

TEST_F(FieldValueStreamTest, ATypeWithoutARowLogsOneErrorAndWritesOrReadsNothing)
{
    Ref<FieldValueStream> writing = ScriptRuntime::New<FieldValueStream>();
    // Bounds is a plain value type that the stream has no row for, so this goes down the path for
    // unknown types: an error in the log, no exception and no bytes.
    FieldValueStream::WriteValue(ScriptRuntime::Box(QuarnEngine::Bounds{}));
    EXPECT_EQ(writing->get_Bytes()->Length(), 0);
    EXPECT_EQ(m_Log.GetEntries().size(), 1u);
    EXPECT_TRUE(m_Log.HasEntryContaining("Field value stream: no writer for the type QuarnEngine.Bounds"));

    Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(ArrayOf({1, 2, 3, 4}));
    // The four bytes offered stay unread. The reader cannot know how long an unknown form is, so
    // it gives null and leaves the position where it was.
    EXPECT_TRUE(FieldValueStream::ReadValue(ScriptRuntime::TypeOf<QuarnEngine::Bounds>(), nullptr).IsNull());
    EXPECT_EQ(reading->get_Position(), 0);
    EXPECT_TRUE(m_Log.HasEntryContaining("Field value stream: no reader for the type QuarnEngine.Bounds"));
    // The log is not cleared between the two halves, so two entries in total mean one for the
    // write and one for the read.
    EXPECT_EQ(m_Log.GetEntries().size(), 2u);

    // A null value has no class to choose a writer by, so it raises instead of logging. The same
    // holds for a null string inside a list, as the next lines check.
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
    // The second construction takes over Current although the first stream is still alive, so the
    // read below finds 9 and not the 5 written to the first.
    Ref<FieldValueStream> second = ScriptRuntime::New<FieldValueStream>(ArrayOf({0x09, 0, 0, 0}));
    EXPECT_EQ(FieldValueStream::get_Current().Get(), second.Get());
    EXPECT_EQ(FieldValueStream::ReadInt32(), 9);
    // Handing Current back lets the first stream go on where it stopped: the bool lands after the
    // four bytes of the 5.
    FieldValueStream::set_Current(first);
    FieldValueStream::WriteBool(true);
    EXPECT_EQ(RawOf(first->get_Bytes()), (Raw{0x05, 0, 0, 0, 0x01}));
    Ref<System::Array<uint8_t>> data = ArrayOf({0x01});
    Ref<FieldValueStream> over = ScriptRuntime::New<FieldValueStream>(data);
    // Compares the references, not the contents, so a copy with equal bytes would fail here.
    EXPECT_EQ(over->get_Bytes().Get(), data.Get()) << "a reading stream reads the data array itself";
}

// The in and out slopes differ in sign and the two wrap modes differ from each other, so a reader
// or writer that swapped either pair would change the description.
Ref<QuarnEngine::AnimationCurve> TwoKeyCurve()
{
    Ref<QuarnEngine::AnimationCurve> curve = ScriptRuntime::New<QuarnEngine::AnimationCurve>();
    QuarnEngine::Keyframe first{};
    first.Ctor(0.0f, 1.0f, 0.5f, -0.5f);
    QuarnEngine::Keyframe second{};
    second.Ctor(2.0f, 3.0f, 0.0f, 0.0f);
    curve->AddKey(first);
    curve->AddKey(second);
    curve->set_preWrapMode(QuarnEngine::WrapMode::Loop);
    curve->set_postWrapMode(QuarnEngine::WrapMode::PingPong);
    return curve;
}

// Puts the four floats of each key and both wrap modes into the text. A key's tangent mode is not
// part of it; the golden head bytes of the curve row cover the first key's.
std::string DescribeCurve(const Ref<QuarnEngine::AnimationCurve>& curve)
{
    std::string text = "keys";
    for (const QuarnEngine::Keyframe& key : *curve->get_keys())
        text += " (" + std::to_string(key.m_Time) + " " + std::to_string(key.m_Value) + " " +
                std::to_string(key.m_InSlope) + " " + std::to_string(key.m_OutSlope) + ")";
    return text + " wrap " + std::to_string(static_cast<int32_t>(curve->get_preWrapMode())) + " " +
           std::to_string(static_cast<int32_t>(curve->get_postWrapMode()));
}

// A mesh of three vertices with every channel the stream keeps and two sub-meshes of two topologies.
Ref<QuarnEngine::Mesh> FullMesh()
{
    Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    Ref<System::Array<Vector3>> positions = System::Array<Vector3>::New(3);
    Ref<System::Array<Vector3>> normals = System::Array<Vector3>::New(3);
    Ref<System::Array<Vector4>> tangents = System::Array<Vector4>::New(3);
    Ref<System::Array<Color>> colors = System::Array<Color>::New(3);
    Ref<System::Array<Vector2>> uvs[4] = {System::Array<Vector2>::New(3), System::Array<Vector2>::New(3),
                                          System::Array<Vector2>::New(3), System::Array<Vector2>::New(3)};
    // Values vary by vertex, and the uv values by set as well, so channels written in the wrong
    // order show up. For vertex 1 in set 2 the pair is (1 + 2, 0.5 x 2), which is (3, 1).
    for (int32_t i = 0; i < 3; ++i)
    {
        const float f = static_cast<float>(i);
        (*positions)[i] = Vector3{f, f + 1.0f, f + 2.0f};
        (*normals)[i] = Vector3{0.0f, 0.0f, f - 1.0f};
        (*tangents)[i] = Vector4{1.0f, f, 0.0f, -1.0f};
        (*colors)[i] = Color{f / 4.0f, 0.5f, 1.0f, 0.25f};
        for (int32_t set = 0; set < 4; ++set)
            (*uvs[set])[i] = Vector2{f + static_cast<float>(set), 0.5f * static_cast<float>(set)};
    }
    mesh->set_vertices(positions);
    mesh->set_normals(normals);
    mesh->set_tangents(tangents);
    mesh->set_colors(colors);
    mesh->set_uv(uvs[0]);
    mesh->set_uv2(uvs[1]);
    mesh->set_uv3(uvs[2]);
    mesh->set_uv4(uvs[3]);
    // The count is raised before the indices are given, because SetIndices addresses a sub-mesh by
    // number and number 1 exists only once there are two.
    mesh->set_subMeshCount(2);
    Ref<System::Array<int32_t>> triangle = System::Array<int32_t>::New(3);
    // The indices run 2, 1, 0, so a form that sorted them or rebuilt them from a counter would not
    // compare equal.
    for (int32_t i = 0; i < 3; ++i)
        (*triangle)[i] = 2 - i;
    mesh->SetIndices(triangle, QuarnEngine::MeshTopology::Triangles, 0);
    Ref<System::Array<int32_t>> line = System::Array<int32_t>::New(2);
    (*line)[0] = 0;
    (*line)[1] = 2;
    mesh->SetIndices(line, QuarnEngine::MeshTopology::Lines, 1);
    return mesh;
}

// Reads the array as a flat run of floats, so T must consist of floats and nothing else. Three
// Vector3 are 36 bytes and give nine numbers. The element count comes first, so an absent channel
// shows as "0:" and not as an empty text.
template <class T> std::string FloatsOf(const Ref<System::Array<T>>& values)
{
    std::string text = std::to_string(values->Length()) + ":";
    const float* floats = reinterpret_cast<const float*>(values->Data());
    for (size_t i = 0; i < values->Length() * sizeof(T) / sizeof(float); ++i)
        text += " " + std::to_string(floats[i]);
    return text;
}

std::string DescribeMesh(const Ref<QuarnEngine::Mesh>& mesh)
{
    // A null mesh is answered first, since the getters below need a mesh to ask.
    if (!mesh)
        return "no mesh";
    std::string text = "vertices " + FloatsOf(mesh->get_vertices()) + " colors " + FloatsOf(mesh->get_colors()) +
                       " normals " + FloatsOf(mesh->get_normals()) + " tangents " + FloatsOf(mesh->get_tangents()) +
                       " uv " + FloatsOf(mesh->get_uv()) + " uv2 " + FloatsOf(mesh->get_uv2()) + " uv3 " +
                       FloatsOf(mesh->get_uv3()) + " uv4 " + FloatsOf(mesh->get_uv4());
    // The topology goes into the text as its number, ahead of the indices, so two sub-meshes with
    // equal indices but different topologies still differ.
    for (int32_t i = 0; i < mesh->get_subMeshCount(); ++i)
    {
        text += " sub-mesh " + std::to_string(static_cast<int32_t>(mesh->GetTopology(i))) + ":";
        for (int32_t index : *mesh->GetIndices(i))
            text += " " + std::to_string(index);
    }
    return text;
}

// Bits 0 and 3 make the first byte 1 + 8 = 0x09, and bits 8 and 9 make the second 1 + 2 = 0x03.
// Ten bits do not fill two bytes, so the form has to round up.
Ref<System::Collections::BitArray> TenBits()
{
    Ref<System::Collections::BitArray> bits = ScriptRuntime::New<System::Collections::BitArray>(10);
    for (int32_t i : {0, 3, 8, 9})
        bits->Set(i, true);
    return bits;
}

std::string DescribeBits(const Ref<System::Collections::BitArray>& bits)
{
    // The length leads the text because it changes on the way through the stream, from 10 to 16.
    std::string text = std::to_string(bits->get_Length()) + ":";
    for (int32_t i = 0; i < bits->get_Length(); ++i)
        text += bits->Get(i) ? "1" : "0";
    return text;
}

// Describes the types whose ToString or raw bytes would not do for a comparison, and passes the
// rest on to Describe.
std::string DescribeObject(const Ref<System::Object>& value)
{
    if (value.IsNull())
        return "null";
    if (ScriptRuntime::Is<QuarnEngine::AnimationCurve>(value.Get()))
        return DescribeCurve(ScriptRuntime::Cast<QuarnEngine::AnimationCurve>(value.Get()));
    if (ScriptRuntime::Is<QuarnEngine::Mesh>(value.Get()))
        return DescribeMesh(ScriptRuntime::Cast<QuarnEngine::Mesh>(value.Get()));
    if (ScriptRuntime::Is<System::Collections::BitArray>(value.Get()))
        return DescribeBits(ScriptRuntime::Cast<System::Collections::BitArray>(value.Get()));
    if (ScriptRuntime::Is<QuarnEngine::ParticleSystem::MinMaxCurve>(value.Get()))
    {
        // Describe would print the raw bytes of this value type, including its references to curve
        // objects, and those differ between two equal values. The fields are written out here
        // instead, with the upper curve by its keys and the lower one only as present or absent.
        const auto& curve = ScriptRuntime::Unbox<QuarnEngine::ParticleSystem::MinMaxCurve>(value.Get());
        return "mode " + std::to_string(static_cast<int32_t>(curve.m_Mode)) + " x" +
               std::to_string(curve.m_CurveMultiplier) + " " + DescribeCurve(curve.m_CurveMax) +
               (curve.m_CurveMin.IsNull() ? " no minimum" : " a minimum") + " " + std::to_string(curve.m_ConstantMin) +
               " " + std::to_string(curve.m_ConstantMax);
    }
    return Describe(value);
}

QuarnEngine::ParticleSystem::MinMaxCurve CurveTimes(float multiplier)
{
    QuarnEngine::ParticleSystem::MinMaxCurve curve{};
    curve.Ctor(multiplier, TwoKeyCurve());
    return curve;
}

// A row for types whose form is too long to spell out in full. Only the total length and the first
// bytes are golden; the rest is checked by reading the form back.
struct ObjectRow
{
    const char* what;
    Ref<System::Object> value;
    Ref<System::Type> declared;
    // The written form's length, and the bytes it starts with.
    size_t length;
    Raw head;
};

std::vector<ObjectRow> ObjectRows()
{
    using ScriptRuntime::TypeOf;
    // The min-max curve is its multiplier and the 52 bytes of the curve, 56 in all, so 2.0f as 00
    // 00 00 40 is followed by the key count 2. The bits are a byte count and two bytes. The mesh
    // sum comes to 337: 185 up to the tangents, 112 for the four uv sets, 4 for the sub-mesh
    // count, then 20 and 16 for the sub-meshes.
    return {
        // 4 + 2 x 20 + 8 bytes: the count, two keys of four floats and a tangent mode 0, the wrap modes.
        {"two-key curve", Ref<System::Object>(TwoKeyCurve().Get()), TypeOf<QuarnEngine::AnimationCurve>(), 52,
         {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x3F, 0, 0, 0, 0xBF, 0, 0, 0, 0}},
        {"min-max curve", ScriptRuntime::Box(CurveTimes(2.0f)), TypeOf<QuarnEngine::ParticleSystem::MinMaxCurve>(), 56,
         {0, 0, 0, 0x40, 0x02, 0, 0, 0}},
        {"ten bits", Ref<System::Object>(TenBits().Get()), TypeOf<System::Collections::BitArray>(), 6,
         {0x02, 0, 0, 0, 0x09, 0x03}},
        // flag, 3 vertices, then 3 colours, normals, tangents and uvs of each set, 2 sub-meshes.
        {"full mesh", Ref<System::Object>(FullMesh().Get()), TypeOf<QuarnEngine::Mesh>(),
         1 + 4 + 36 + 4 + 48 + 4 + 36 + 4 + 48 + 4 * (4 + 24) + 4 + (4 + 12 + 4) + (4 + 8 + 4), {0x01, 0x03, 0, 0, 0}},
    };
}

TEST_F(FieldValueStreamTest, EachObjectRowWritesItsFormAndReadsBackAnEqualObject)
{
    for (const ObjectRow& row : ObjectRows())
    {
        SCOPED_TRACE(row.what);
        const Raw bytes = Written(row.value);
        // An assertion that stops the test, because the next line forms an iterator head.size()
        // bytes into the form and a shorter form would be overrun.
        ASSERT_EQ(bytes.size(), row.length);
        EXPECT_EQ(Raw(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(row.head.size())), row.head);
        Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(ArrayOf(bytes));
        const Ref<System::Object> read = FieldValueStream::ReadValue(row.declared, nullptr);
        std::string expected = DescribeObject(row.value);
        // The form counts bytes, not bits, so the original length of 10 is lost and the six added
        // bits read as 0.
        if (ScriptRuntime::Is<System::Collections::BitArray>(row.value.Get()))
            expected = "16:1001000011000000"; // whole bytes: the length grows to 16
        // Looking for the text from position 0 alone makes this a prefix test. It pins mode 1 and
        // the multiplier as fixed values, where the comparison below only says that both sides
        // agree.
        if (ScriptRuntime::Is<QuarnEngine::ParticleSystem::MinMaxCurve>(row.value.Get()))
            EXPECT_EQ(DescribeObject(read).rfind("mode 1 x2.000000", 0), 0u) << "a curve-mode value";
        EXPECT_EQ(DescribeObject(read), expected);
        EXPECT_EQ(reading->get_Position(), static_cast<int32_t>(bytes.size()));
        // Cut anywhere, the form is refused and consumes nothing.
        for (size_t cut = 0; cut < bytes.size(); ++cut)
        {
            SCOPED_TRACE("cut to " + std::to_string(cut));
            Ref<FieldValueStream> cutStream =
                ScriptRuntime::New<FieldValueStream>(ArrayOf(Raw(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))));
            // The reading side has to undo more than one step here: a cut late in the mesh comes
            // after whole channels have been read, and the position must still return to 0.
            const std::string raised = RaisedBy([&] { FieldValueStream::ReadValue(row.declared, nullptr); });
            EXPECT_EQ(raised, "ArgumentException");
            EXPECT_EQ(cutStream->get_Position(), 0);
        }
    }
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(FieldValueStreamTest, ANullOrDestroyedMeshIsTheFlagAloneAndReadsAsNull)
{
    Ref<FieldValueStream> writing = ScriptRuntime::New<FieldValueStream>();
    // The null goes through WriteMesh because WriteValue raises on null, having no class to go by.
    FieldValueStream::WriteMesh(nullptr);
    Ref<QuarnEngine::Mesh> destroyed = FullMesh();
    // Destroying removes the engine object but leaves the script reference non-null, so WriteValue
    // still sees a Mesh. The writer must notice that nothing stands behind it and write the same
    // single zero byte.
    QuarnEngine::Object::DestroyImmediate(destroyed);
    FieldValueStream::WriteValue(Ref<System::Object>(destroyed.Get()));
    EXPECT_EQ(RawOf(writing->get_Bytes()), (Raw{0x00, 0x00}));
    Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(ArrayOf({0x00}));
    EXPECT_TRUE(FieldValueStream::ReadValue(ScriptRuntime::TypeOf<QuarnEngine::Mesh>(), nullptr).IsNull());
    // The flag alone is the complete form, so one byte is consumed even though the result is null.
    EXPECT_EQ(reading->get_Position(), 1);

    // A mesh without the optional channels writes empty ones and reads back without them, quietly.
    Ref<QuarnEngine::Mesh> bare = ScriptRuntime::New<QuarnEngine::Mesh>();
    // One vertex at the origin is enough: each of the other channels is then absent while the mesh
    // itself is not.
    Ref<System::Array<Vector3>> positions = System::Array<Vector3>::New(1);
    bare->set_vertices(positions);
    const Raw bytes = Written(Ref<System::Object>(bare.Get()));
    reading = ScriptRuntime::New<FieldValueStream>(ArrayOf(bytes));
    Ref<QuarnEngine::Mesh> read = FieldValueStream::ReadMesh();
    EXPECT_EQ(DescribeMesh(read), DescribeMesh(bare));
    // An empty channel in the form must not become a channel of zeros in the mesh. The description
    // shows only lengths and values, so the attribute is asked for directly as well.
    EXPECT_FALSE(read->HasVertexAttribute(QuarnEngine::Rendering::VertexAttribute::Normal));
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// A mesh of count vertices whose every channel value is seed plus its place, so that two meshes of one
// count differ everywhere; withNormals false leaves the normals out (an uneven form).
Ref<QuarnEngine::Mesh> SeededMesh(int32_t count, float seed, bool withNormals)
{
    Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    Ref<System::Array<Vector3>> positions = System::Array<Vector3>::New(count);
    Ref<System::Array<Vector3>> normals = System::Array<Vector3>::New(count);
    Ref<System::Array<Vector4>> tangents = System::Array<Vector4>::New(count);
    Ref<System::Array<Color>> colors = System::Array<Color>::New(count);
    Ref<System::Array<Vector2>> uvs = System::Array<Vector2>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const float f = seed + static_cast<float>(i);
        (*positions)[i] = Vector3{f, f + 0.5f, -f};
        (*normals)[i] = Vector3{0.0f, 1.0f, f};
        (*tangents)[i] = Vector4{f, 0.0f, 1.0f, -1.0f};
        (*colors)[i] = Color{0.25f, f, 0.5f, 1.0f};
        (*uvs)[i] = Vector2{f, -f};
    }
    mesh->set_vertices(positions);
    // Leaving the normals out makes the form uneven: their count is 0 while the neighbouring
    // channels have one entry per vertex.
    if (withNormals)
        mesh->set_normals(normals);
    mesh->set_tangents(tangents);
    mesh->set_colors(colors);
    mesh->set_uv(uvs);
    mesh->set_uv2(uvs);
    mesh->set_uv3(uvs);
    mesh->set_uv4(uvs);
    Ref<System::Array<int32_t>> indices = System::Array<int32_t>::New(3);
    // The remainder keeps the indices within the mesh whatever the seed. Seed 7 with 4 vertices
    // gives 3, 0, 1, and with a single vertex all three are 0.
    for (int32_t i = 0; i < 3; ++i)
        (*indices)[i] = (static_cast<int32_t>(seed) + i) % count;
    mesh->SetIndices(indices, QuarnEngine::MeshTopology::Triangles, 0);
    return mesh;
}

// The stream keeps the floats a mesh passes through from one mesh to the next: a smaller or an uneven
// mesh after a larger one must neither write nor read any of the larger one's values.
TEST_F(FieldValueStreamTest, MeshesInTurnWriteAndReadBackOnlyTheirOwnValues)
{
    struct Case
    {
        const char* what;
        int32_t count;
        float seed;
        bool withNormals;
    };
    // The order is the point of the table. The large mesh comes first so that the smaller ones run
    // over storage holding its values, and the uneven one checks that its missing normals are not
    // filled from the meshes before it.
    const Case cases[] = {{"large", 300, 1.0f, true},          {"smaller after it", 4, 7.0f, true},
                          {"uneven after them", 40, 3.0f, false}, {"large again", 300, 11.0f, true},
                          {"one vertex", 1, 0.0f, true}};
    std::vector<Raw> firstForms;
    // The first pass records each form and the second compares with it. In the second pass the
    // large mesh follows the one-vertex mesh, so its form is also checked after a small
    // predecessor.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (size_t c = 0; c < sizeof(cases) / sizeof(cases[0]); ++c)
        {
            const Case& row = cases[c];
            SCOPED_TRACE(testing::Message() << row.what << " pass " << pass);
            Ref<QuarnEngine::Mesh> mesh = SeededMesh(row.count, row.seed, row.withNormals);
            const Raw bytes = Written(Ref<System::Object>(mesh.Get()));
            // The same mesh writes the same bytes whatever was written before it.
            if (pass == 0)
                firstForms.push_back(bytes);
            else
                EXPECT_EQ(bytes, firstForms[c]);
            Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(ArrayOf(bytes));
            Ref<QuarnEngine::Mesh> read = FieldValueStream::ReadMesh();
            // Compares with the mesh itself and not with stored text, so values left over from an
            // earlier mesh would show even if both passes had written the same wrong bytes.
            EXPECT_EQ(DescribeMesh(read), DescribeMesh(mesh));
            EXPECT_EQ(read->HasVertexAttribute(QuarnEngine::Rendering::VertexAttribute::Normal), row.withNormals);
            EXPECT_EQ(reading->get_Position(), static_cast<int32_t>(bytes.size()));
        }
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// The bytes handed over are the buffer's own storage when it is full, and a reading stream holds only its
// data until it is written to: what was handed out or read from must keep its bytes as the stream
// writes on.
TEST_F(FieldValueStreamTest, BytesHandedOutOrReadFromKeepTheirContentWhenTheStreamWritesOn)
{
    Ref<FieldValueStream> writing = ScriptRuntime::New<FieldValueStream>();
    FieldValueStream::WriteMesh(SeededMesh(2, 1.0f, true)); // grows the buffer to exactly its form
    const Ref<System::Array<uint8_t>> handed = writing->get_Bytes();
    // The copy is taken before the next write. Comparing the handed-out array with itself later
    // would prove nothing if the stream had written into it.
    const Raw form = RawOf(handed);
    FieldValueStream::WriteInt32(0x01020304);
    EXPECT_EQ(RawOf(handed), form);
    Raw longer = form;
    // The int 0x01020304 is stored low byte first, so it adds 04 03 02 01 at the end of the form.
    longer.insert(longer.end(), {0x04, 0x03, 0x02, 0x01});
    EXPECT_EQ(RawOf(writing->get_Bytes()), longer);

    const Ref<System::Array<uint8_t>> data = ArrayOf({0x07, 0, 0, 0});
    Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(data);
    EXPECT_EQ(FieldValueStream::ReadInt32(), 7);
    // Writing to a reading stream adds to the end and must move to storage of its own, because
    // until now it has used the caller's array directly.
    FieldValueStream::WriteBool(true);
    FieldValueStream::WriteString(System::String::FromUtf8("ab"));
    EXPECT_EQ(RawOf(data), (Raw{0x07, 0, 0, 0}));
    EXPECT_EQ(RawOf(reading->get_Bytes()), (Raw{0x07, 0, 0, 0, 0x01, 0x02, 0, 0, 0, 'a', 'b'}));
    // The writes have left the read position at 4, just behind the int. The next read therefore
    // takes the bool that was written there and ends at 5.
    EXPECT_EQ(FieldValueStream::ReadBool(), true);
    EXPECT_EQ(reading->get_Position(), 5);
}

TEST_F(FieldValueStreamTest, CountsOfTheObjectRowsTheBytesCannotHoldAreRefusedBeforeAnythingIsMade)
{
    using ScriptRuntime::TypeOf;
    // Little-endian counts: huge is 0x7FFFFFFF, the largest positive int, and negative is -1.
    const Raw huge = {0xFF, 0xFF, 0xFF, 0x7F};
    const Raw negative = {0xFF, 0xFF, 0xFF, 0xFF};
    // The start of a mesh form with one vertex: the flag, a count of 1 and the position (1, 0, 0),
    // 1 + 4 + 12 = 17 bytes.
    const Raw meshHead = {0x01, 0x01, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0};
    // Builds a mesh form that is well formed up to the chosen count. Each channel before it gets a
    // zero count, so channel 3 puts 12 zero bytes after the head and the tested count is that of
    // the first uv set.
    auto meshWith = [&](int channel, const Raw& count)
    {
        Raw bytes = meshHead;
        for (int i = 0; i < channel; ++i)
            bytes.insert(bytes.end(), {0, 0, 0, 0});
        bytes.insert(bytes.end(), count.begin(), count.end());
        return bytes;
    };
    struct Case
    {
        // The text is owned by the case because the loop below builds some of the names at run
        // time, and a plain pointer to them would not outlive the statement.
        std::string what;
        Raw bytes;
        Ref<System::Type> declared;
        const char* raised;
    };
    std::vector<Case> cases = {
        {"byte array of 2^31-1", huge + "abc", TypeOf<System::Array<uint8_t>>(), "ArgumentException"},
        {"negative byte array", negative, TypeOf<System::Array<uint8_t>>(), "ArgumentOutOfRangeException"},
        {"bit array of 2^31-1 bytes", huge + "a", TypeOf<System::Collections::BitArray>(), "ArgumentException"},
        {"negative bit array", negative, TypeOf<System::Collections::BitArray>(), "ArgumentOutOfRangeException"},
        {"curve of 2^31-1 keys", huge + "abcdefgh", TypeOf<QuarnEngine::AnimationCurve>(), "ArgumentException"},
        {"mesh of 2^31-1 vertices", Raw{0x01} + "" , TypeOf<QuarnEngine::Mesh>(), "ArgumentException"},
    };
    // Completes the mesh case at the end of the list, flag first and then the huge vertex count.
    // It has to run before the loop adds more cases, since back() would then be another one.
    cases.back().bytes.insert(cases.back().bytes.end(), huge.begin(), huge.end());
    // Past the one vertex: colours, normals, tangents, the four uv sets, then the sub-mesh count.
    for (int channel = 0; channel < 8; ++channel)
    {
        cases.push_back({"mesh channel " + std::to_string(channel) + " of 2^31-1", meshWith(channel, huge),
                         TypeOf<QuarnEngine::Mesh>(), "ArgumentException"});
        cases.push_back({"negative mesh channel " + std::to_string(channel), meshWith(channel, negative),
                         TypeOf<QuarnEngine::Mesh>(), "ArgumentOutOfRangeException"});
    }
    // Seven empty channels and a sub-mesh count of 1, 17 + 28 + 4 = 49 bytes. The huge count added
    // below is then read as the index count of that sub-mesh.
    Raw oneSubMesh = meshWith(7, {0x01, 0, 0, 0});
    cases.push_back({"sub-mesh indices of 2^31-1", oneSubMesh + "", TypeOf<QuarnEngine::Mesh>(), "ArgumentException"});
    cases.back().bytes.insert(cases.back().bytes.end(), huge.begin(), huge.end());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(ArrayOf(c.bytes));
        EXPECT_EQ(RaisedBy([&] { FieldValueStream::ReadValue(c.declared, nullptr); }), c.raised);
        // Even the cases that fail at the last count, after a whole vertex and seven channels,
        // must give back what they have read.
        EXPECT_EQ(reading->get_Position(), 0);
    }
    // A curve's negative key count is no key, as its key loop reads it.
    Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(ArrayOf(negative + Raw{2, 0, 0, 0, 4, 0, 0, 0}));
    Ref<QuarnEngine::AnimationCurve> curve = FieldValueStream::ReadAnimationCurve();
    EXPECT_EQ(curve->get_length(), 0);
    // The count and both wrap modes are consumed, 4 + 4 + 4 bytes, although no key was read.
    EXPECT_EQ(reading->get_Position(), 12);
}

TEST_F(FieldValueStreamTest, ATypeNameResolvesInTheGameFirstThenAsItStands)
{
    // A name as it stands in the bytes and the full name of the type it must find. An empty
    // resolved means that the read gives null and does not raise.
    struct Case
    {
        const char* name;
        const char* resolved;
    };
    using ScriptRuntime::TypeOf;
    // The nested type is found by its name with the plus sign, yet its own full name is only
    // MinMaxCurve. The last two names fail in different places, one for the class and one for the
    // image after the comma.
    const Case cases[] = {
        {"Brenvik.FieldValueStream", "Brenvik.FieldValueStream"},
        {"QuarnEngine.Color", "QuarnEngine.Color"},
        {"QuarnEngine.ParticleSystem+MinMaxCurve", "MinMaxCurve"},
        {"System.Int32", "System.Int32"},
        {"QuarnEngine.Color, QuarnEngine.CoreModule.dll", "QuarnEngine.Color"},
        {"Brenvik.NoSuchClass", ""},
        {"QuarnEngine.Color, NoSuchImage", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<FieldValueStream> writing = ScriptRuntime::New<FieldValueStream>();
        // A type is stored in the same form as a string, so WriteString can place names in the
        // stream that no existing type would produce.
        FieldValueStream::WriteString(System::String::FromUtf8(c.name));
        Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(writing->get_Bytes());
        Ref<System::Type> type = FieldValueStream::ReadType();
        EXPECT_EQ(type.IsNull() ? std::string() : type->get_FullName()->ToUtf8(), c.resolved);
    }
    // A nested class is written by the name that finds it again.
    Ref<FieldValueStream> writing = ScriptRuntime::New<FieldValueStream>();
    FieldValueStream::WriteValue(Ref<System::Object>(TypeOf<QuarnEngine::ParticleSystem::MinMaxCurve>().Get()));
    Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(writing->get_Bytes());
    // Types are compared as objects: the name written must lead back to the very same type, which
    // the short name MinMaxCurve alone would not ensure.
    EXPECT_EQ(FieldValueStream::ReadValue(TypeOf<System::Type>(), nullptr).Get(),
              TypeOf<QuarnEngine::ParticleSystem::MinMaxCurve>().Get());
}

TEST_F(FieldValueStreamTest, VectorsReadFromGivenBytesMoveCurrentsPosition)
{
    Ref<FieldValueStream> stream = ScriptRuntime::New<FieldValueStream>(ArrayOf({0xAA}));
    // Moves Current to position 1, so the reads below show that they start from its position and
    // not from the beginning of the array they are given.
    FieldValueStream::ReadByte();
    // The filler byte lines the floats up with position 1. Seven floats follow, making 29 bytes.
    Raw floats = {0xAA};
    for (float f : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f})
    {
        uint8_t raw[4];
        std::memcpy(raw, &f, 4);
        floats.insert(floats.end(), raw, raw + 4);
    }
    // Takes bytes 1 to 12 of the given array, and the Vector4 read then takes 13 to 28. Current's
    // own data is a single byte, so the values can only come from the argument, while the position
    // that advances is Current's.
    const Vector3 v3 = FieldValueStream::ReadVector3From(ArrayOf(floats));
    EXPECT_EQ((std::vector<float>{v3.x, v3.y, v3.z}), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    const Vector4 v4 = FieldValueStream::ReadVector4From(ArrayOf(floats));
    EXPECT_EQ((std::vector<float>{v4.x, v4.y, v4.z, v4.w}), (std::vector<float>{4.0f, 5.0f, 6.0f, 7.0f}));
    EXPECT_EQ(stream->get_Position(), 29);
    // The position is at the end of the 29 bytes, so another vector does not fit. The read is
    // refused and the position stays.
    EXPECT_EQ(RaisedBy([&] { FieldValueStream::ReadVector3From(ArrayOf(floats)); }), "ArgumentException");
    EXPECT_EQ(stream->get_Position(), 29);
}

TEST_F(FieldValueStreamTest, CurrentFromAnotherThreadIsRefused)
{
    Ref<FieldValueStream> stream = ScriptRuntime::New<FieldValueStream>();
    std::string raised;
    std::thread other([&] {
        // The new thread is attached to the runtime before it touches managed code, since the
        // refusal itself arrives as a managed exception.
        ScriptRuntime::AttachCurrentThread();
        // RaisedBy catches the exception inside the thread. One that left the thread function
        // would end the whole test program.
        raised = RaisedBy([] { FieldValueStream::WriteInt32(1); });
    });
    // Joining before raised is read means the other thread has finished writing it, so no lock is
    // needed.
    other.join();
    EXPECT_EQ(raised, "InvalidOperationException");
    // The refusal must come before the write, so the stream made on the test's own thread is still
    // empty.
    EXPECT_EQ(stream->get_Bytes()->Length(), 0);
}
} // namespace FieldValueStreamTests
} // namespace GameTests
