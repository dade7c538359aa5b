// Wire compatibility both ways with classes protoc generates from a proto2 file written from the
// model's tables (Peer/level_model_peer.proto): our bytes parse to the same values there and re-serialise
// to the same bytes; bytes written there read to the same values here.
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/LevelModel/Messages/ValueMessages.h"
#include "Libraries/LevelModel/Tests/LevelModelTestSupport.h"

#include "Libraries/LevelModel/Tests/Peer/level_model_peer.pb.h"

#include <gtest/gtest.h>

#include <string>

namespace LevelModelTests
{
using namespace KolvaneProtocolBuffersModel;

namespace
{
// A bridge with every kind of word: empty, small, every bit of the top set, and the shift state.
Ref<BridgeModelMessage> SampleBridge(ShiftState shift)
{
    // Assigning Word directly bypasses the coordinate coding, so these segments can carry bit
    // patterns the setters do not produce, such as ones in the top four bits.
    Ref<BridgeModelMessage> model = ScriptRuntime::New<BridgeModelMessage>();
    const uint64_t words[] = {0, 1, 0x0123456789ABCDEFull, ~uint64_t{0}};
    for (uint64_t word : words)
    {
        Ref<PackedSegment> segment = ScriptRuntime::New<PackedSegment>();
        segment->Word = word;
        model->Segments->Add(segment);
    }
    // This one goes through the coding: the start becomes codes 0 and 16383, the two ends of the
    // range, and the end becomes 8217 and 8191 (12.5 * 2 + 8192 and -0.5 * 2 + 8192).
    Ref<PackedSegment> coded = ScriptRuntime::New<PackedSegment>(3, ScriptRuntime::New<Vector2Message>(-4096.0f, 4095.5f),
                                                                  ScriptRuntime::New<Vector2Message>(12.5f, -0.5f), 2);
    model->Segments->Add(coded);
    model->Shift = shift;
    return model;
}

// The first segment has every member set and the second has none, so the tests see both a full
// record and an empty one.
Ref<LegacyBridgeModelMessage> SampleLegacyBridge()
{
    Ref<LegacyBridgeModelMessage> model = ScriptRuntime::New<LegacyBridgeModelMessage>();
    Ref<LegacySegmentMessage> full = ScriptRuntime::New<LegacySegmentMessage>();
    full->Kind = SegmentKind::Kind3;
    full->Mode = SegmentMode::Drivable;
    full->Start = ScriptRuntime::New<Vector2Message>(-1.5f, 2.25f);
    // Legacy points are plain floats without the packed range, so 1e30 must survive. The -0.0
    // compares equal to the default 0.0 and is left out, which loses its sign: a reader gets +0.0.
    full->End = ScriptRuntime::New<Vector2Message>(1e30f, -0.0f);
    model->Segments->Add(full);
    model->Segments->Add(ScriptRuntime::New<LegacySegmentMessage>());
    return model;
}
} // namespace

TEST(PeerWireCompatibility, OurBridgeBytesParseThereToTheSameValuesAndTheSameBytes)
{
    // One of the two states is the default and may be missing from the bytes; running both covers
    // the written and the omitted form.
    for (ShiftState shift : {ShiftState::NotShifted, ShiftState::Shifted})
    {
        SCOPED_TRACE(static_cast<int>(shift));
        Ref<BridgeModelMessage> model = SampleBridge(shift);
        const Bytes ours = Write(model);
        levelmodelpeer::BridgeModelMessage peer;
        ASSERT_TRUE(peer.ParseFromString(AsString(ours)));
        // A fatal check, because the loop below indexes the peer's list by our count.
        ASSERT_EQ(peer.segments_size(), model->Segments->Count());
        for (int32_t i = 0; i < model->Segments->Count(); ++i)
            EXPECT_EQ(peer.segments(i).word(), (*model->Segments)[i]->Word) << "segment " << i;
        // The two enums are unrelated types, so their numbers are compared. Those numbers are what
        // goes over the wire and have to match in both definitions.
        EXPECT_EQ(static_cast<int>(peer.shift()), static_cast<int>(shift));
        EXPECT_EQ(AsBytes(peer.SerializeAsString()), ours);
    }
}

TEST(PeerWireCompatibility, OurLegacyBridgeAndHeaderBytesParseThereAndBack)
{
    Ref<LegacyBridgeModelMessage> legacy = SampleLegacyBridge();
    const Bytes ours = Write(legacy);
    levelmodelpeer::LegacyBridgeModelMessage peer;
    ASSERT_TRUE(peer.ParseFromString(AsString(ours)));
    ASSERT_EQ(peer.segments_size(), 2);
    EXPECT_EQ(peer.segments(0).kind(), levelmodelpeer::KIND_3);
    EXPECT_EQ(peer.segments(0).mode(), levelmodelpeer::DRIVABLE);
    EXPECT_EQ(peer.segments(0).start().x(), -1.5f);
    EXPECT_EQ(peer.segments(0).start().y(), 2.25f);
    EXPECT_EQ(peer.segments(0).end().x(), 1e30f);
    EXPECT_FALSE(peer.segments(0).end().has_y()) << "negative zero is the default";
    // The second segment's Start is null, and a null message is left out altogether instead of
    // being written with length 0.
    EXPECT_FALSE(peer.segments(1).has_start());
    EXPECT_EQ(AsBytes(peer.SerializeAsString()), ours);

    Ref<BridgeFileHeaderMessage> header = ScriptRuntime::New<BridgeFileHeaderMessage>();
    header->Version = BridgeFormatVersion::Version3;
    levelmodelpeer::BridgeFileHeaderMessage peerHeader;
    ASSERT_TRUE(peerHeader.ParseFromString(AsString(Write(header))));
    EXPECT_EQ(peerHeader.version(), levelmodelpeer::VERSION_3);
    // The header is written a second time for this comparison, so the test also relies on writing
    // being repeatable.
    EXPECT_EQ(AsBytes(peerHeader.SerializeAsString()), Write(header));
}

TEST(PeerWireCompatibility, PeerBytesReadHereToTheSameValues)
{
    levelmodelpeer::BridgeModelMessage peer;
    // The words reach from 0 to all ones and include the top bit alone, which a signed or 32-bit
    // step in the reader would damage.
    const uint64_t words[] = {0, 7, ~uint64_t{0}, uint64_t{1} << 63};
    for (uint64_t word : words)
        peer.add_segments()->set_word(word);
    peer.add_segments(); // a segment without its word
    peer.set_shift(levelmodelpeer::SHIFTED);
    Ref<BridgeModelMessage> model = Read<BridgeModelMessage>(AsBytes(peer.SerializeAsString()));
    ASSERT_EQ(model->Segments->Count(), 5);
    // The bound is the number of words, not of segments. The fifth segment has no word field and
    // is checked separately, where the absent word must read as 0.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ((*model->Segments)[i]->Word, words[i]) << "segment " << i;
    EXPECT_EQ((*model->Segments)[4]->Word, 0u);
    EXPECT_EQ(model->Shift, ShiftState::Shifted);

    levelmodelpeer::LegacySegmentMessage segment;
    segment.set_kind(levelmodelpeer::KIND_2);
    // Our writer leaves a default coordinate out, but the reader has to accept one that is spelled
    // out. Start must exist afterwards because its record was present, even though its only value
    // is 0.
    segment.mutable_start()->set_x(0.0f); // written there although it is the default
    segment.mutable_end()->set_y(-7.5f);
    // The same holds for an enum member sent with the value NotSet: it reads as if it had been
    // omitted.
    segment.set_mode(levelmodelpeer::NOT_SET);
    Ref<LegacySegmentMessage> legacy = Read<LegacySegmentMessage>(AsBytes(segment.SerializeAsString()));
    EXPECT_EQ(legacy->Kind, SegmentKind::Kind2);
    EXPECT_EQ(legacy->Mode, SegmentMode::NotSet);
    ASSERT_FALSE(legacy->Start.IsNull());
    EXPECT_EQ(legacy->Start->X, 0.0f);
    EXPECT_EQ(legacy->End->Y, -7.5f);

    levelmodelpeer::StringIntPair pair;
    pair.set_key("offset");
    pair.set_value(-123456);
    // The pair is a value type, so it comes back boxed and the Read helper, which casts to a Ref,
    // does not fit. The box stays in a local while read is in use, since read may refer into it.
    Ref<System::Object> boxed = ReadMessage(AsBytes(pair.SerializeAsString()), ScriptRuntime::TypeOf<StringIntPair>());
    const StringIntPair& read = ScriptRuntime::Unbox<StringIntPair>(boxed.GetObject());
    EXPECT_EQ(read.Key->ToUtf8(), "offset");
    EXPECT_EQ(read.Value, -123456);

    // Only x and w are sent. The expected 0.0 for y shows that a gap in the fields does not shift
    // the later ones.
    levelmodelpeer::Vector4Message rotation;
    rotation.set_x(0.5f);
    rotation.set_w(-1.0f);
    Ref<Vector4Message> vector = Read<Vector4Message>(AsBytes(rotation.SerializeAsString()));
    EXPECT_EQ(vector->X, 0.5f);
    EXPECT_EQ(vector->Y, 0.0f);
    EXPECT_EQ(vector->W, -1.0f);
}

TEST(PeerWireCompatibility, PairsAndSixteenBitValuesMatchBothWays)
{
    levelmodelpeer::StringFloatPair floatPair;
    // Value types have to be boxed before WriteMessage can take them, and the type is passed
    // explicitly. The float's bits travel unchanged, so comparing with 9.81f exactly is right.
    ASSERT_TRUE(floatPair.ParseFromString(AsString(
        WriteMessage(ScriptRuntime::Box(StringFloatPair{System::String::FromUtf8("g"), 9.81f}),
                     ScriptRuntime::TypeOf<StringFloatPair>()))));
    EXPECT_EQ(floatPair.key(), "g");
    EXPECT_EQ(floatPair.value(), 9.81f);
    levelmodelpeer::UInt16Message value;
    // 40000 lies above 32767. Handled as a signed 16-bit number it would turn into -25536, so this
    // value shows that the field is unsigned on both sides.
    ASSERT_TRUE(value.ParseFromString(
        AsString(WriteMessage(ScriptRuntime::Box(UInt16Message{40000}), ScriptRuntime::TypeOf<UInt16Message>()))));
    EXPECT_EQ(value.value(), 40000u);
    // The pair has no key at all, which must not keep the reader from taking the value.
    levelmodelpeer::StringBoolPair boolPair;
    boolPair.set_value(true);
    EXPECT_TRUE(ScriptRuntime::Unbox<StringBoolPair>(
                    ReadMessage(AsBytes(boolPair.SerializeAsString()), ScriptRuntime::TypeOf<StringBoolPair>()).GetObject())
                    .Value);
}
} // namespace LevelModelTests
