// The serializer's wire form against messages assembled by hand from the model's rules, so that a
// fault shared by our writer and reader cannot hide: defaults, field order, unknown fields, repeated
// fields, groups, the accepted alternative encodings, and the known-type table.
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/LevelModel/Messages/ValueMessages.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "Libraries/LevelModel/Tests/LevelModelTestSupport.h"

#include <gtest/gtest.h>

#include <bit>

namespace LevelModelTests
{
using namespace KolvaneProtocolBuffersModel;

namespace
{
Ref<PackedSegment> Segment(uint64_t word)
{
    Ref<PackedSegment> segment = ScriptRuntime::New<PackedSegment>();
    segment->Word = word;
    return segment;
}

// Shifting puts the lowest byte first whatever the host's byte order, as fixed 32-bit fields need:
// 0x3F800000, the bits of 1.0f, gives 00 00 80 3F.
Bytes Fixed32(uint32_t bits)
{
    return Bytes{static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
                 static_cast<uint8_t>(bits >> 24)};
}

// The low half goes first, so the two halves together form one 64-bit value with its lowest byte
// first.
Bytes Fixed64(uint64_t bits)
{
    return Concat({Fixed32(static_cast<uint32_t>(bits)), Fixed32(static_cast<uint32_t>(bits >> 32))});
}

Ref<System::String> Text(const char* utf8)
{
    return System::String::FromUtf8(utf8);
}

// The value is boxed because the serializer works on objects. The type goes along separately, and
// T has to match the boxed value exactly.
template <class T> Bytes WriteValue(const T& value)
{
    return WriteMessage(ScriptRuntime::Box(value), ScriptRuntime::TypeOf<T>());
}

// Unboxes as the same T that was asked for, so the result of a read can be compared as a plain
// value.
template <class T> T ReadValue(const Bytes& message)
{
    return ScriptRuntime::Unbox<T>(ReadMessage(message, ScriptRuntime::TypeOf<T>()).GetObject());
}
} // namespace

TEST(TessarineSerializer, BridgeModelWritesSegmentsThenAShiftOtherThanNotShifted)
{
    Ref<BridgeModelMessage> model = ScriptRuntime::New<BridgeModelMessage>();
    EXPECT_EQ(Write(model), Bytes{}) << "no segments and NotShifted write nothing";
    model->Segments->Add(Segment(300));
    // 300 takes two varint bytes: its low seven bits, 0x2C, with the continuation bit make 0xAC,
    // and the remaining 2 follows. With the tag 0x08 that is the segment's length of 3. The word 0
    // is left out of its segment, but the segment itself keeps its place in the list with a length
    // of 0.
    model->Segments->Add(Segment(0));
    model->Shift = ShiftState::Shifted;
    // Field 1 once per segment (an empty word writes an empty segment), then field 21 (tag 0xA8 0x01).
    EXPECT_EQ(Write(model), (Bytes{0x0A, 0x03, 0x08, 0xAC, 0x02, 0x0A, 0x00, 0xA8, 0x01, 0x01}));
}

// Whether a field is left out depends on its kind. Plain numbers and enumerations inside a message
// are dropped at zero, not at the constructor's initial value, which is why a new header still
// writes its version 4. The pairs write their value even at 0 or false, and drop a text only when
// it is null. An enumeration written alone is always given its field 1.
TEST(TessarineSerializer, FieldsAtTheirDefaultsAreLeftOutAndOthersWrittenInFieldOrder)
{
    struct Case
    {
        const char* name;
        Bytes written;
        Bytes expected;
    };
    Ref<BridgeFileHeaderMessage> header = ScriptRuntime::New<BridgeFileHeaderMessage>();
    Ref<LegacySegmentMessage> legacy = ScriptRuntime::New<LegacySegmentMessage>();
    legacy->Mode = SegmentMode::NotDrivable;
    // End is set before Start, yet the bytes expected below have field 2 before field 3: field
    // numbers decide the order, not assignments.
    legacy->End = ScriptRuntime::New<Vector2Message>(0.0f, 1.0f);
    // Both coordinates are zero, so the vector has no bytes of its own. It is still written as
    // 0x12 0x00, because a sub-message is present when its reference is set, whatever it contains.
    legacy->Start = ScriptRuntime::New<Vector2Message>();
    // The longer varints follow from seven bits per byte. 65535 has 16 bits, so 7 + 7 + 2 gives FF
    // FF 03. An int32 of -1 is first widened to 64 bits, so nine bytes of 0xFF carry 63 bits and a
    // final 0x01 carries the last.
    const Case cases[] = {
        {"new header (version 4, not 0)", Write(header), Bytes{0xA8, 0x01, 0x04}},
        {"empty vector", Write(ScriptRuntime::New<Vector4Message>()), Bytes{}},
        {"vector with y alone", Write(ScriptRuntime::New<Vector2Message>(0.0f, 1.0f)), Concat({{0x15}, Fixed32(0x3F800000)})},
        {"negative zero counts as zero", Write(ScriptRuntime::New<Vector2Message>(-0.0f, 0.0f)), Bytes{}},
        {"legacy segment: kind 0 left out, empty start written",
         Write(legacy), Concat({{0x12, 0x00, 0x1A, 0x05, 0x15}, Fixed32(0x3F800000), {0x20, 0x02}})},
        {"16-bit value 0", WriteValue(UInt16Message{0}), Bytes{}},
        {"16-bit value 65535", WriteValue(UInt16Message{65535}), Bytes{0x08, 0xFF, 0xFF, 0x03}},
        {"int pair of 0 still writes its value", WriteValue(StringIntPair{Text("a"), 0}), Bytes{0x0A, 0x01, 'a', 0x10, 0x00}},
        {"negative int32 takes ten bytes", WriteValue(StringIntPair{{}, -1}),
         Bytes{0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {"text pair without value writes its name", WriteValue(StringStringPair{Text("k"), {}}), Bytes{0x0A, 0x01, 'k'}},
        {"empty text is written", WriteValue(StringStringPair{{}, Text("")}), Bytes{0x12, 0x00}},
        {"bool pair false", WriteValue(StringBoolPair{{}, false}), Bytes{0x10, 0x00}},
        {"float pair 0", WriteValue(StringFloatPair{{}, 0.0f}), Concat({{0x15}, Fixed32(0)})},
        {"enumeration alone writes member 0", WriteValue(ShiftState::NotShifted), Bytes{0x08, 0x00}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.written, c.expected);
    }
}

TEST(TessarineSerializer, AbsentFieldsKeepTheConstructorsInitialValues)
{
    // An empty message must leave version 4 alone. A reader that filled absent fields with zero
    // would produce a version the enumeration does not have.
    Ref<BridgeFileHeaderMessage> header = Read<BridgeFileHeaderMessage>(Bytes{});
    EXPECT_EQ(header->Version, BridgeFormatVersion::Version4);
    Ref<BridgeModelMessage> model = Read<BridgeModelMessage>(Bytes{});
    ASSERT_FALSE(model->Segments.IsNull());
    EXPECT_EQ(model->Segments->Count(), 0);
    EXPECT_EQ(model->Shift, ShiftState::NotShifted);
    // A sub-message sent twice merges: the second keeps the first's x.
    Ref<LegacySegmentMessage> legacy = Read<LegacySegmentMessage>(
        Concat({{0x12, 0x05, 0x0D}, Fixed32(0x3F800000), {0x12, 0x05, 0x15}, Fixed32(0x40000000)}));
    // The first copy holds only x = 1.0f (tag 0x0D) and the second only y = 2.0f (tag 0x15). Were
    // the second read into a new vector, x would be 0 here.
    EXPECT_EQ(legacy->Start->X, 1.0f);
    EXPECT_EQ(legacy->Start->Y, 2.0f);
    // A sub-message that never arrives stays null, unlike one sent with length 0.
    EXPECT_TRUE(legacy->End.IsNull());
}

TEST(TessarineSerializer, UnknownFieldsOfEveryWireTypeAreSkipped)
{
    // The fixed values contain zero bytes, which must be passed over as data, since a zero where a
    // tag belongs is an error. In the group, 0x34 closes the inner field 6 before 0x2C closes the
    // outer field 5.
    const Bytes unknown = Concat({{0x10, 0x96, 0x01},                        // 2: varint
                                  {0x19}, Fixed64(0x1122334455667788),       // 3: 64-bit
                                  {0x22, 0x03, 0x01, 0x02, 0x03},            // 4: length-delimited
                                  {0x2B, 0x08, 0x01, 0x33, 0x0D}, Fixed32(7), {0x34, 0x2C}, // 5: a group with a group
                                  {0x35}, Fixed32(9)});                      // 6: 32-bit
    // The unknown fields stand on both sides of the word. A skip that takes a byte too many or too
    // few before it would lose the 42, and the second run checks that skipping also ends cleanly
    // at the end of the data.
    Ref<PackedSegment> segment = Read<PackedSegment>(Concat({unknown, {0x08, 0x2A}, unknown}));
    EXPECT_EQ(segment->Word, 42u);
    // Field 127 with a varint has the tag 127 * 8 = 1016, which needs two bytes, F8 07.
    Ref<BridgeModelMessage> model = Read<BridgeModelMessage>(Concat({{0xF8, 0x07, 0x05}, {0x0A, 0x02, 0x08, 0x01}}));
    ASSERT_EQ(model->Segments->Count(), 1) << "field 127 is skipped, field 1 still read";
}

TEST(TessarineSerializer, InterleavedRepeatedFieldsAllReachTheList)
{
    // The segments are split by the shift (A8 01 01) and by an unknown field 2 (10 00). The list
    // must keep growing across both, in the order sent, and the closing 0A 00 adds a segment with
    // the word 0.
    Ref<BridgeModelMessage> model = Read<BridgeModelMessage>(
        Bytes{0x0A, 0x02, 0x08, 0x01, 0xA8, 0x01, 0x01, 0x10, 0x00, 0x0A, 0x02, 0x08, 0x02, 0x0A, 0x00});
    ASSERT_EQ(model->Segments->Count(), 3);
    EXPECT_EQ((*model->Segments)[0]->Word, 1u);
    EXPECT_EQ((*model->Segments)[1]->Word, 2u);
    EXPECT_EQ((*model->Segments)[2]->Word, 0u);
    EXPECT_EQ(model->Shift, ShiftState::Shifted);
}

TEST(TessarineSerializer, SubMessagesSentAsGroupsReadLikeLengthDelimitedOnes)
{
    // 0x0B opens field 1 as a group and 0x0C closes it. The second segment uses a length instead,
    // so both forms must feed the same list.
    Ref<BridgeModelMessage> model = Read<BridgeModelMessage>(Bytes{0x0B, 0x08, 0x05, 0x0C, 0x0A, 0x02, 0x08, 0x06});
    ASSERT_EQ(model->Segments->Count(), 2);
    EXPECT_EQ((*model->Segments)[0]->Word, 5u);
    EXPECT_EQ((*model->Segments)[1]->Word, 6u);
    // A single sub-message takes the group form too: 0x1B and 0x1C enclose field 3, whose x is
    // 3.0f.
    Ref<LegacySegmentMessage> legacy = Read<LegacySegmentMessage>(Concat({{0x1B, 0x0D}, Fixed32(0x40400000), {0x1C}}));
    EXPECT_EQ(legacy->End->X, 3.0f);
}

TEST(TessarineSerializer, AlternativeNumberEncodingsAreAccepted)
{
    // A float as a double, narrowed.
    Ref<Vector2Message> vector = Read<Vector2Message>(Concat({{0x09}, Fixed64(std::bit_cast<uint64_t>(1.5)),
                                                              {0x11}, Fixed64(std::bit_cast<uint64_t>(0.1))}));
    EXPECT_EQ(vector->X, 1.5f);
    // 0.1 has no exact binary form, so this holds only if the double is rounded to the nearest
    // float, just as the literal 0.1f is.
    EXPECT_EQ(vector->Y, 0.1f);
    // An int32 as 32 or 64 fixed bits.
    EXPECT_EQ(ReadValue<StringIntPair>(Concat({{0x15}, Fixed32(static_cast<uint32_t>(-5))})).Value, -5);
    // All 64 bits are read as a signed number, which is accepted because -7 fits an int32. The
    // same encoding of 2^32 is refused as an overflow.
    EXPECT_EQ(ReadValue<StringIntPair>(Concat({{0x11}, Fixed64(static_cast<uint64_t>(int64_t{-7}))})).Value, -7);
    // An enumeration is read as an int32, so 32 fixed bits too.
    EXPECT_EQ(Read<BridgeFileHeaderMessage>(Concat({{0xAD, 0x01}, Fixed32(2)}))->Version, BridgeFormatVersion::Version2);
    EXPECT_TRUE(ReadValue<StringBoolPair>(Bytes{0x10, 0x01}).Value);
    EXPECT_EQ(ReadValue<UInt16Message>(Bytes{0x08, 0xFF, 0xFF, 0x03}).Value, 65535);
    // An enumeration read alone comes from field 1, where writing it alone puts it.
    EXPECT_EQ(ReadValue<SegmentMode>(Bytes{0x08, 0x02}), SegmentMode::NotDrivable);
}

TEST(TessarineSerializer, TextsArePairsOfUtf8)
{
    // The key is two bytes long but one character, so the length counts bytes of UTF-8.
    const StringStringPair pair = ReadValue<StringStringPair>(Bytes{0x0A, 0x02, 0xC3, 0xA9, 0x12, 0x00});
    EXPECT_EQ(pair.Key->ToUtf8(), "\xC3\xA9");
    ASSERT_FALSE(pair.Value.IsNull()) << "a length of 0 gives the empty text";
    EXPECT_EQ(pair.Value->ToUtf8(), "");
    // No field at all gives null, which keeps a missing text distinct from an empty one.
    EXPECT_TRUE(ReadValue<StringStringPair>(Bytes{}).Key.IsNull());
}

TEST(TessarineSerializer, KnownTypeTableAnswersKeysAndRefusesOtherTypes)
{
    Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
    // 0 is a real key, so callers must test for -1 to recognise a type outside the table.
    EXPECT_EQ(serializer->GetKeyImpl(ScriptRuntime::TypeOf<UInt16Message>()), 0);
    EXPECT_EQ(serializer->GetKeyImpl(ScriptRuntime::TypeOf<BridgeModelMessage>()), 5);
    EXPECT_EQ(serializer->GetKeyImpl(ScriptRuntime::TypeOf<PackedSegment>()), 8);
    EXPECT_EQ(serializer->GetKeyImpl(ScriptRuntime::TypeOf<ShiftState>()), 27);
    EXPECT_EQ(serializer->GetKeyImpl(ScriptRuntime::TypeOf<StringFloatPair>()), 36);
    EXPECT_EQ(serializer->GetKeyImpl(ScriptRuntime::TypeOf<SaveFileFormatVersion>()), 37);
    EXPECT_EQ(serializer->GetKeyImpl(ScriptRuntime::TypeOf<System::String>()), -1);
    // A null type gets the same answer as an unknown one instead of raising an error.
    EXPECT_EQ(serializer->GetKeyImpl(Ref<System::Type>()), -1);
}

TEST(TessarineSerializer, ValuesThatCannotBeWrittenFailTheWholeWriteAndWriteNothing)
{
    struct Case
    {
        const char* name;
        Ref<System::Object> value;
        Ref<System::Type> type;
        ModelSerializationErrorKind kind;
    };
    // The valid segment comes before the bad shift in field order, so the failure strikes after
    // there is already something to write. This is what shows that a partial message never reaches
    // the stream.
    Ref<BridgeModelMessage> badShift = ScriptRuntime::New<BridgeModelMessage>();
    badShift->Segments->Add(Segment(1));
    // The cast makes a value that no member has. The writer must check for this itself, as the
    // language lets it through.
    badShift->Shift = static_cast<ShiftState>(2);
    Ref<BridgeModelMessage> missingSegment = ScriptRuntime::New<BridgeModelMessage>();
    missingSegment->Segments->Add(Ref<PackedSegment>());
    Ref<LegacyBridgeModelMessage> badKind = ScriptRuntime::New<LegacyBridgeModelMessage>();
    // The bad kind sits one level down, so the error has to travel out of a sub-message.
    badKind->Segments->Add(ScriptRuntime::New<LegacySegmentMessage>());
    (*badKind->Segments)[0]->Kind = static_cast<SegmentKind>(4);
    // Two cases share badShift. Written as its own type it fails on the enumeration, but as a
    // PackedSegment it must fail with WrongType, so the class is checked before any field.
    const Case cases[] = {
        {"a shift that is no member", badShift, ScriptRuntime::TypeOf<BridgeModelMessage>(), ModelSerializationErrorKind::Enumeration},
        {"a nested kind that is no member", badKind, ScriptRuntime::TypeOf<LegacyBridgeModelMessage>(),
         ModelSerializationErrorKind::Enumeration},
        {"a missing list element", missingSegment, ScriptRuntime::TypeOf<BridgeModelMessage>(), ModelSerializationErrorKind::WrongType},
        {"a value of another class", badShift, ScriptRuntime::TypeOf<PackedSegment>(), ModelSerializationErrorKind::WrongType},
        {"a type outside the table", Text("x"), ScriptRuntime::TypeOf<System::String>(), ModelSerializationErrorKind::WrongType},
        {"a version 0 alone", ScriptRuntime::Box(static_cast<BridgeFormatVersion>(0)), ScriptRuntime::TypeOf<BridgeFormatVersion>(),
         ModelSerializationErrorKind::Enumeration},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new stream for each case ensures that the length checked below comes from that write
        // alone.
        Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>();
        Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
        EXPECT_EQ(KindRaisedBy([&] { serializer->WriteDocument(stream, c.value, c.type); }), c.kind);
        // Zero also rules out the four-byte count that stands before each document.
        EXPECT_EQ(stream->get_Length(), 0);
    }
}

TEST(TessarineSerializer, DocumentReadYieldsNothingAtTheEndOfTheStream)
{
    Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>();
    Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
    serializer->WriteDocument(stream, ScriptRuntime::New<BridgeFileHeaderMessage>(), ScriptRuntime::TypeOf<BridgeFileHeaderMessage>());
    serializer->WriteDocument(stream, ScriptRuntime::New<BridgeModelMessage>(), ScriptRuntime::TypeOf<BridgeModelMessage>());
    // Each document is a four-byte count and its message: three bytes for the header's version and
    // none for the empty model.
    EXPECT_EQ(stream->get_Length(), 4 + 3 + 4 + 0);
    // Writing left the position at the end, where the first read would yield nothing.
    stream->set_Position(0);
    EXPECT_FALSE(serializer->ReadDocument(stream, ScriptRuntime::TypeOf<BridgeFileHeaderMessage>()).IsNull());
    // A count of 0 still yields an object. Only a stream with no bytes left gives null, as the
    // third read shows.
    EXPECT_FALSE(serializer->ReadDocument(stream, ScriptRuntime::TypeOf<BridgeModelMessage>()).IsNull());
    EXPECT_TRUE(serializer->ReadDocument(stream, ScriptRuntime::TypeOf<BridgeModelMessage>()).IsNull());
}
} // namespace LevelModelTests
