// The field value stream's rows of the game classes: their golden bytes and what reads back, through
// the stream's value entry points (the rows installed by the game module); every cut refused; the owner
// of the owned rows checked; a null inside a record raised before anything is written.
#include "Game/LevelScene/FieldValueGameRows.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace GameTests
{
namespace FieldValueGameRowsTests
{
using Brenvik::FieldValueStream;
using QuarnEngine::Vector2;
using Raw = std::vector<uint8_t>;

// The bytes as a managed array, the form the stream's reading constructor takes.
Ref<System::Array<uint8_t>> ArrayOf(const Raw& bytes)
{
    Ref<System::Array<uint8_t>> array = System::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    // An empty vector's data() may be null, which memcpy does not allow even for zero bytes; the
    // cut to 0 comes through here.
    if (!bytes.empty())
        std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

// The bytes WriteValue puts out for one value. WriteValue is static and takes no stream: it writes
// to the current one, which a stream becomes when it is made, so the stream must be made first.
Raw Written(const Ref<System::Object>& value)
{
    Ref<FieldValueStream> stream = ScriptRuntime::New<FieldValueStream>();
    FieldValueStream::WriteValue(value);
    Ref<System::Array<uint8_t>> bytes = stream->get_Bytes();
    return Raw(bytes->Data(), bytes->Data() + bytes->Length());
}

// The class name of the managed exception the call raises, or an empty string when it returns
// normally, so a missing exception fails the comparison too. Other C++ exceptions pass through.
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

// std::to_string keeps six decimals, so 0.5 gives "0.500000 ". Smaller differences would not show
// in this text; the golden bytes compare the exact bits.
std::string Floats(std::initializer_list<float> values)
{
    std::string text;
    for (float value : values)
        text += std::to_string(value) + " ";
    return text;
}

// Built from a pointer range, so zero bytes inside the array stay in the text instead of ending
// it.
std::string BytesOf(const Ref<System::Array<uint8_t>>& bytes)
{
    return bytes.IsNull() ? "null" : std::string(bytes->Data(), bytes->Data() + bytes->Length());
}

// What a read record holds, as text, so that one comparison serves every row.
std::string Describe(const Ref<System::Object>& value)
{
    using namespace Brenvik;
    System::Object* o = value.Get();
    if (auto p = ScriptRuntime::As<PointWithValue>(o))
        return "point " + Floats({p->point.x, p->point.y, p->value});
    if (auto p = ScriptRuntime::As<PairWithCount>(o))
        return "pair " + Floats({p->first, p->second}) + std::to_string(p->count);
    if (auto p = ScriptRuntime::As<NamedBridgeEntry>(o))
        return "bridge " + p->key->ToUtf8() + " " + BytesOf(p->bridgeData);
    if (auto p = ScriptRuntime::As<NamedPayloadEntry>(o))
        return "payload " + p->key->ToUtf8() + " " + BytesOf(ScriptRuntime::Cast<System::Array<uint8_t>>(p->payload.Get()));
    // The derived array is not among the golden bytes; its length is compared to show that a read
    // record has it built as the constructor does.
    if (auto p = ScriptRuntime::As<OwnedFlaggedPoint>(o))
        return std::string("flagged ") + (p->flag ? "1 " : "0 ") + Floats({p->value, p->point.x, p->point.y}) +
               std::to_string(p->derived->Length()) + (p->owner ? " owned" : " unowned");
    if (auto p = ScriptRuntime::As<OwnedPointWithValue>(o))
        return "owned " + Floats({p->point.x, p->point.y, p->value}) + (p->owner ? "owned" : "unowned");
    // A failed or mistyped read gives a text that matches no record's, instead of a crash.
    return value.IsNull() ? "null" : "other";
}

// One record with the type it is asked back as and the exact bytes it must give.
struct Row
{
    const char* what;
    Ref<System::Object> value;
    Ref<System::Type> declared;
    Raw bytes;
};

// Copies the floats as they lie in memory, so the golden bytes are little-endian on a
// little-endian machine: 1.0f gives 00 00 80 3F.
Raw FloatBytes(std::initializer_list<float> values)
{
    Raw bytes;
    for (float value : values)
    {
        uint8_t raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    return bytes;
}

// Joins golden byte runs; the left side is taken by value, so the caller's run stays as it was.
Raw operator+(Raw a, const Raw& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class FieldValueGameRowsTest : public SimulationSceneFixture
{
protected:
    void TearDown() override
    {
        // The current stream is static and would outlast the test, so it is cleared while the
        // script runtime's fixture is still up.
        FieldValueStream::set_Current(nullptr);
        SimulationSceneFixture::TearDown();
    }

    // One row for each game class. PairWithCount takes its count first but writes it last: (7,
    // 1.5, -1) gives two floats, then 07 00 00 00. The owned records are made with a null owner,
    // which leaves no trace in their bytes: the flagged point is one flag byte and three floats,
    // 13 bytes.
    std::vector<Row> Rows()
    {
        using namespace Brenvik;
        using ScriptRuntime::New;
        using ScriptRuntime::TypeOf;
        // A string is its byte count in four bytes, then its characters without a terminator: 2,
        // then "ky".
        const Raw key = {0x02, 0, 0, 0, 'k', 'y'};
        // Byte arrays have the same form. The bridge and the payload entry share these bytes, 6
        // for the key and 7 for the data, so the declared type alone tells them apart when read.
        const Raw data = {0x03, 0, 0, 0, 1, 2, 3};
        return {
            {"PointWithValue", Ref<System::Object>(New<PointWithValue>(Vector2{1.0f, 2.0f}, 0.5f).Get()),
             TypeOf<PointWithValue>(), FloatBytes({1.0f, 2.0f, 0.5f})},
            {"PairWithCount", Ref<System::Object>(New<PairWithCount>(7, 1.5f, -1.0f).Get()), TypeOf<PairWithCount>(),
             FloatBytes({1.5f, -1.0f}) + Raw{0x07, 0, 0, 0}},
            {"NamedBridgeEntry", Ref<System::Object>(New<NamedBridgeEntry>(System::String::FromUtf8("ky"), ArrayOf({1, 2, 3})).Get()),
             TypeOf<NamedBridgeEntry>(), key + data},
            {"NamedPayloadEntry",
             Ref<System::Object>(New<NamedPayloadEntry>(System::String::FromUtf8("ky"), Ref<System::Object>(ArrayOf({1, 2, 3}).GetObject())).Get()),
             TypeOf<NamedPayloadEntry>(), key + data},
            {"OwnedFlaggedPoint", Ref<System::Object>(New<OwnedFlaggedPoint>(true, nullptr, 0.25f, Vector2{3.0f, 4.0f}).Get()),
             TypeOf<OwnedFlaggedPoint>(), Raw{0x01} + FloatBytes({0.25f, 3.0f, 4.0f})},
            {"OwnedPointWithValue", Ref<System::Object>(New<OwnedPointWithValue>(nullptr, Vector2{5.0f, 6.0f}, 2.0f).Get()),
             TypeOf<OwnedPointWithValue>(), FloatBytes({5.0f, 6.0f, 2.0f})},
        };
    }
};

TEST_F(FieldValueGameRowsTest, EachGameRowWritesItsGoldenBytesAndReadsBackItsRecord)
{
    for (const Row& row : Rows())
    {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Written(row.value), row.bytes);
        // Making the reading stream also makes it current, which is how the static ReadValue finds
        // it.
        Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(ArrayOf(row.bytes));
        EXPECT_EQ(Describe(FieldValueStream::ReadValue(row.declared, nullptr)), Describe(row.value));
        // The read must use up the row exactly; a leftover byte would shift whatever follows it in
        // a longer stream.
        EXPECT_EQ(reading->get_Position(), static_cast<int32_t>(row.bytes.size()));
        // Tries every shorter length. A PointWithValue has 12 bytes, so the cuts run from 0 to 11.
        for (size_t cut = 0; cut < row.bytes.size(); ++cut)
        {
            SCOPED_TRACE("cut to " + std::to_string(cut));
            Ref<FieldValueStream> cutStream =
                ScriptRuntime::New<FieldValueStream>(ArrayOf(Raw(row.bytes.begin(), row.bytes.begin() + static_cast<std::ptrdiff_t>(cut))));
            EXPECT_EQ(RaisedBy([&] { FieldValueStream::ReadValue(row.declared, nullptr); }), "ArgumentException");
            // A refused read leaves the position at the start: with a point cut to 8 bytes, two
            // whole floats are there, yet the position is 0 and not 8.
            EXPECT_EQ(cutStream->get_Position(), 0);
        }
    }
    // A list of them: the count, then each.
    Ref<System::Collections::Generic::List<Brenvik::PointWithValue>> points =
        ScriptRuntime::New<System::Collections::Generic::List<Brenvik::PointWithValue>>();
    points->Add(ScriptRuntime::New<Brenvik::PointWithValue>(Vector2{1.0f, 2.0f}, 0.5f));
    points->Add(ScriptRuntime::New<Brenvik::PointWithValue>(Vector2{3.0f, 4.0f}, 1.0f));
    const Raw bytes = Written(Ref<System::Object>(points.Get()));
    // Four bytes of count and two points of 12 bytes, 28 in all, with no type mark or separator
    // between the points.
    EXPECT_EQ(bytes, (Raw{0x02, 0, 0, 0} + FloatBytes({1.0f, 2.0f, 0.5f, 3.0f, 4.0f, 1.0f})));
    Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(ArrayOf(bytes));
    auto read = ScriptRuntime::Cast<System::Collections::Generic::List<Brenvik::PointWithValue>>(
        FieldValueStream::ReadValue(ScriptRuntime::TypeOf<System::Collections::Generic::List<Brenvik::PointWithValue>>(), nullptr).Get());
    // An assertion, because the next check indexes the second element.
    ASSERT_EQ(read->Count(), 2);
    EXPECT_EQ(Describe(Ref<System::Object>((*read)[1].Get())), "point " + Floats({3.0f, 4.0f, 1.0f}));
}

// The owner comes from ReadValue's second argument, not from the bytes. A Transform is a component
// and is accepted; a string is not.
TEST_F(FieldValueGameRowsTest, TheOwnedRowsTakeAComponentOwnerAndRefuseAnyOther)
{
    using ScriptRuntime::TypeOf;
    Ref<QuarnEngine::Transform> owner = Make("owner")->get_transform();
    const Raw flagged = Raw{0x00} + FloatBytes({0.5f, 1.0f, 2.0f});
    Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(ArrayOf(flagged));
    Ref<Brenvik::OwnedFlaggedPoint> read = ScriptRuntime::Cast<Brenvik::OwnedFlaggedPoint>(
        FieldValueStream::ReadValue(TypeOf<Brenvik::OwnedFlaggedPoint>(), Ref<System::Object>(owner.Get())).Get());
    // The record must refer to the very object passed in, so the pointers are compared.
    EXPECT_EQ(read->owner.Get(), owner.Get());
    const Raw point = FloatBytes({1.0f, 2.0f, 3.0f});
    // Replaces the current stream with one that holds a complete point, so the exception can come
    // from the owner alone and not from missing bytes.
    reading = ScriptRuntime::New<FieldValueStream>(ArrayOf(point));
    EXPECT_EQ(RaisedBy([&] {
                  FieldValueStream::ReadValue(TypeOf<Brenvik::OwnedPointWithValue>(),
                                              Ref<System::Object>(System::String::FromUtf8("not a component").Get()));
              }),
              "InvalidCastException");
    // The refused owner costs no input: none of the 12 bytes is consumed.
    EXPECT_EQ(reading->get_Position(), 0);
}

TEST_F(FieldValueGameRowsTest, ANullKeyOrPayloadIsRaisedBeforeAnythingIsWritten)
{
    using namespace Brenvik;
    // A record with one unusable part and the exception class that writing it must raise.
    struct Case
    {
        const char* what;
        Ref<System::Object> value;
        const char* raised;
    };
    // The other part of each entry is valid. A null raises NullReferenceException, while a payload
    // of the wrong type raises InvalidCastException.
    const Case cases[] = {
        {"bridge entry without bytes", Ref<System::Object>(ScriptRuntime::New<NamedBridgeEntry>(System::String::FromUtf8("k"), nullptr).Get()),
         "NullReferenceException"},
        {"bridge entry without key", Ref<System::Object>(ScriptRuntime::New<NamedBridgeEntry>(nullptr, ArrayOf({1})).Get()),
         "NullReferenceException"},
        {"payload that is no byte array",
         Ref<System::Object>(ScriptRuntime::New<NamedPayloadEntry>(System::String::FromUtf8("k"), Ref<System::Object>(System::String::FromUtf8("x").Get())).Get()),
         "InvalidCastException"},
        {"payload entry without payload", Ref<System::Object>(ScriptRuntime::New<NamedPayloadEntry>(System::String::FromUtf8("k"), nullptr).Get()),
         "NullReferenceException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new stream for each case, so the length checked below counts this case's bytes alone.
        Ref<FieldValueStream> writing = ScriptRuntime::New<FieldValueStream>();
        EXPECT_EQ(RaisedBy([&] { FieldValueStream::WriteValue(c.value); }), c.raised);
        // The key comes first in the row, so a valid "k" would already have left five bytes here
        // if the second part were checked only after writing it.
        EXPECT_EQ(writing->get_Bytes()->Length(), 0);
    }
}
} // namespace FieldValueGameRowsTests
} // namespace GameTests
