// Bytes the serializer must refuse: each gives its error kind, never a crash, and no allocation sized
// by a claim the data cannot back (the sanitizer build would report one).
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/LevelModel/Messages/ValueMessages.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "Libraries/LevelModel/Tests/LevelModelTestSupport.h"
#include "Libraries/LevelModel/Tests/Peer/level_model_peer.pb.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

namespace LevelModelTests
{
using namespace KolvaneProtocolBuffersModel;

namespace
{
using Kind = ModelSerializationErrorKind;

template <class T> std::function<void()> Reading(Bytes message)
{
    return [message] { ReadMessage(message, ScriptRuntime::TypeOf<T>()); };
}

// count groups of field 2 inside one another around nothing, as an unknown field of a packed segment.
Bytes NestedGroups(int count)
{
    Bytes bytes(count, 0x13);
    bytes.insert(bytes.end(), count, 0x14);
    return bytes;
}

Ref<System::Object> ReadDocumentBytes(const Bytes& document)
{
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(document.size()));
    std::copy(document.begin(), document.end(), bytes->Data());
    return ScriptRuntime::New<TessarineSerializer>()->ReadDocument(ScriptRuntime::New<System::IO::MemoryStream>(bytes, false),
                                                                   ScriptRuntime::TypeOf<PackedSegment>());
}
} // namespace

TEST(TessarineSerializer, MalformedOrOutOfRangeMessagesRaiseTheirKind)
{
    struct Case
    {
        const char* name;
        std::function<void()> read;
        Kind kind;
    };
    const Case cases[] = {
        {"header version 5", Reading<BridgeFileHeaderMessage>({0xA8, 0x01, 0x05}), Kind::Enumeration},
        {"header version 0 in the data", Reading<BridgeFileHeaderMessage>({0xA8, 0x01, 0x00}), Kind::Enumeration},
        {"shift 2", Reading<BridgeModelMessage>({0xA8, 0x01, 0x02}), Kind::Enumeration},
        {"negative mode", Reading<LegacySegmentMessage>(Concat({{0x20}, Varint(static_cast<uint64_t>(int64_t{-1}))})),
         Kind::Enumeration},
        {"bool 2", Reading<StringBoolPair>({0x10, 0x02}), Kind::Overflow},
        {"int32 of 2^31", Reading<StringIntPair>(Concat({{0x10}, Varint(uint64_t{1} << 31)})), Kind::Overflow},
        {"int32 of 2^32 in 64 fixed bits", Reading<StringIntPair>({0x11, 0, 0, 0, 0, 1, 0, 0, 0}), Kind::Overflow},
        {"uint16 of 65536", Reading<UInt16Message>(Concat({{0x08}, Varint(65536)})), Kind::Overflow},
        {"double beyond float", Reading<Vector2Message>(Concat({{0x09}, {0, 0, 0, 0, 0, 0, 0xF0, 0x7E}})), Kind::Overflow},
        {"float sent as varint", Reading<Vector2Message>({0x08, 0x01}), Kind::WireType},
        {"string sent as 32-bit", Reading<StringStringPair>({0x0D, 0x61, 0x62, 0x63, 0x64}), Kind::WireType},
        {"number sent length-delimited", Reading<PackedSegment>({0x0A, 0x01, 0x01}), Kind::WireType},
        {"segment sent as 32-bit", Reading<BridgeModelMessage>({0x0D, 0, 0, 0, 0}), Kind::WireType},
        {"field number 0", Reading<PackedSegment>({0x02, 0x00}), Kind::Malformed},
        {"a 0 byte where a tag belongs", Reading<PackedSegment>({0x08, 0x01, 0x00}), Kind::Malformed},
        {"a 0 byte inside a sub-message", Reading<BridgeModelMessage>({0x0A, 0x01, 0x00}), Kind::Malformed},
        {"wire type 6", Reading<PackedSegment>({0x0E}), Kind::Malformed},
        {"wire type 7", Reading<PackedSegment>({0x0F}), Kind::Malformed},
        {"end-group with no group", Reading<PackedSegment>({0x0C}), Kind::Malformed},
        {"end-group of another field", Reading<BridgeModelMessage>({0x0B, 0x14}), Kind::Malformed},
        {"group left open", Reading<BridgeModelMessage>({0x0B, 0x08, 0x01}), Kind::Malformed},
        {"length beyond the data", Reading<BridgeModelMessage>({0x0A, 0x05, 0x08}), Kind::Malformed},
        {"a 2^32 + 1 length", Reading<BridgeModelMessage>(Concat({{0x0A}, Varint((uint64_t{1} << 32) + 1), {0x08}})),
         Kind::Malformed},
        {"unknown field's length beyond the data", Reading<PackedSegment>(Concat({{0x12}, Varint(1u << 30)})), Kind::Malformed},
        {"text length beyond the data", Reading<StringStringPair>({0x0A, 0x7F, 0x61}), Kind::Malformed},
        {"sub-message ends inside its number", Reading<BridgeModelMessage>({0x0A, 0x02, 0x08, 0x80, 0x01}), Kind::Malformed},
        {"varint cut short", Reading<PackedSegment>({0x08, 0xFF}), Kind::Malformed},
        {"varint of eleven bytes", Reading<PackedSegment>({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
         Kind::Malformed},
        {"32 bits cut short", Reading<Vector2Message>({0x0D, 0x00, 0x00}), Kind::Malformed},
        {"tag cut short", Reading<PackedSegment>({0x80}), Kind::Malformed},
        // Tags too long or too large at the top are in the table of tag encodings below.
        {"tag worth more than 32 bits in a sub-message", Reading<BridgeModelMessage>({0x0A, 0x06, 0x88, 0x80, 0x80, 0x80, 0x10, 0x07}),
         Kind::Malformed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KindRaisedBy(c.read), c.kind);
    }
}

// A tag is a varint of at most five bytes worth at most 32 bits: field 1 padded to every length up to
// five is read, the longest field number included; six bytes are refused as too long though the value
// fits, five bytes worth more than 32 bits as too large. The peer library refuses the long ones too, but
// reads the large one as its low 32 bits (field 1 here), a guess the reader does not make.
TEST(TessarineSerializer, TagsOfUpToFiveBytesAreReadAndLongerOrLargerOnesRefusedWithTheirReason)
{
    struct Case
    {
        const char* name;
        Bytes message;
        const char* refusal; // null: read, the word 7
        bool peerReads;
    };
    const Case cases[] = {
        {"one byte", {0x08, 0x07}, nullptr, true},
        {"two bytes for field 1", {0x88, 0x00, 0x07}, nullptr, true},
        {"three bytes for field 1", {0x88, 0x80, 0x00, 0x07}, nullptr, true},
        {"four bytes for field 1", {0x88, 0x80, 0x80, 0x00, 0x07}, nullptr, true},
        {"five bytes for field 1", {0x88, 0x80, 0x80, 0x80, 0x00, 0x07}, nullptr, true},
        {"the last field number, skipped", {0xF8, 0xFF, 0xFF, 0xFF, 0x0F, 0x01, 0x08, 0x07}, nullptr, true},
        {"six bytes for field 1", {0x88, 0x80, 0x80, 0x80, 0x80, 0x00, 0x07}, "a tag longer than five bytes", false},
        {"ten bytes for field 1", {0x88, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0x07},
         "a tag longer than five bytes", false},
        {"five bytes worth 2^32 + 8", {0x88, 0x80, 0x80, 0x80, 0x10, 0x07}, "a tag beyond 32 bits", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        levelmodelpeer::PackedSegment peer;
        EXPECT_EQ(peer.ParseFromString(AsString(c.message)), c.peerReads) << "the peer's verdict";
        try
        {
            Ref<PackedSegment> segment = Read<PackedSegment>(c.message);
            EXPECT_EQ(c.refusal, nullptr) << "read";
            ASSERT_FALSE(segment.IsNull());
            EXPECT_EQ(segment->Word, 7u);
        }
        catch (const ScriptRuntime::ManagedException& raised)
        {
            auto* failure = raised.As<ModelSerializationException>();
            ASSERT_NE(failure, nullptr);
            ASSERT_NE(c.refusal, nullptr) << failure->GetMessage()->ToUtf8();
            EXPECT_EQ(failure->get_Kind(), Kind::Malformed);
            EXPECT_EQ(failure->GetMessage()->ToUtf8(), c.refusal);
        }
    }
}

// A number that is no member travels with its error, so a reader can name the version a header holds.
TEST(TessarineSerializer, EnumerationErrorsCarryTheNumberThatIsNoMember)
{
    struct Case
    {
        const char* name;
        Bytes message;
        int64_t number;
    };
    const Case cases[] = {{"version 5", {0xA8, 0x01, 0x05}, 5},
                          {"version 0", {0xA8, 0x01, 0x00}, 0},
                          {"version -2", Concat({{0xA8, 0x01}, Varint(static_cast<uint64_t>(int64_t{-2}))}), -2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            ReadMessage(c.message, ScriptRuntime::TypeOf<BridgeFileHeaderMessage>());
            ADD_FAILURE() << "read";
        }
        catch (const ScriptRuntime::ManagedException& raised)
        {
            auto* failure = raised.As<ModelSerializationException>();
            ASSERT_NE(failure, nullptr);
            EXPECT_EQ(failure->get_Kind(), Kind::Enumeration);
            EXPECT_EQ(failure->get_Number(), c.number);
        }
    }
}

// Unknown groups nest to any depth: they are skipped with a stack of our own, and each must close.
TEST(TessarineSerializer, UnknownGroupsNestedToAnyDepthAreSkipped)
{
    for (const int count : {100, 101, 100000})
    {
        SCOPED_TRACE(count);
        EXPECT_EQ(KindRaisedBy(Reading<PackedSegment>(NestedGroups(count))), std::nullopt);
        // Inside a message that is itself a group of the message around it.
        EXPECT_EQ(KindRaisedBy(Reading<BridgeModelMessage>(Concat({{0x0B}, NestedGroups(count), {0x0C}}))), std::nullopt);
        Bytes unclosed = NestedGroups(count);
        unclosed.pop_back();
        EXPECT_EQ(KindRaisedBy(Reading<PackedSegment>(unclosed)), Kind::Malformed);
    }
}

TEST(TessarineSerializer, DocumentCountsBeyondTheStreamAreRefusedBeforeAllocating)
{
    struct Case
    {
        const char* name;
        Bytes document;
    };
    const Case cases[] = {
        {"count cut short", {0x02, 0x00}},
        {"count beyond the bytes left", {0x05, 0x00, 0x00, 0x00, 0x08, 0x01}},
        {"count of 2 GiB", {0x00, 0x00, 0x00, 0x80, 0x08}},
        {"count of 4 GiB - 1", {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KindRaisedBy([&] { ReadDocumentBytes(c.document); }), Kind::Malformed);
    }
}
} // namespace LevelModelTests
