// The save file against its layout assembled byte by byte, the body-length bounds and the version
// notice; and the older bridge file, which either converts whole or gives no bridge at all.
#include "Game/BridgeData/LegacyBridgeReader.h"
#include "Game/Saves/SaveDataSerializer.h"
#include "Game/Tests/LogCounting.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::LegacyBridgeReader;
using Brenvik::ModelFileResult;
using Brenvik::SaveDataSerializer;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

namespace SaveFileFormat
{
using Bytes = Ref<System::Array<uint8_t>>;
using Raw = std::vector<uint8_t>;

Bytes ArrayOf(const Raw& bytes)
{
    // The managed array gets its own copy, so a test can reuse or change its vector afterwards.
    Bytes array = System::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return array;
}

// The first part is taken by value and extended, so the constants passed in, such as kHeader, stay
// as they are.
Raw Concat(Raw a, const Raw& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The body: [count 3][field 50 = true] (save data whose only set field is the flag), LZF-coded as one
// literal run of its 7 bytes. Adler-32 of these 8 bytes: 0x0204009E.
const Raw kBody = {0x06, 0x03, 0x00, 0x00, 0x00, 0x90, 0x03, 0x01};
// [count 9][version 4][length 8][checksum 0x0204009E as a varint].
const Raw kHeader = {0x09, 0x00, 0x00, 0x00, 0x08, 0x04, 0x10, 0x08, 0x18, 0x9E, 0x81, 0x90, 0x10};

// A header of version 4 announcing the given body length (checksum 0), as the reader meets it.
Raw HeaderWithLength(uint32_t length)
{
    // Keys in protocol buffer form: 0x08 is field 1 as a varint, here with the value 4, and 0x10
    // is field 2, whose value the loop below writes. No checksum field follows.
    Raw fields = {0x08, 0x04, 0x10};
    uint32_t value = length;
    // A varint holds seven bits a byte, lowest first, with the top bit set while more follow.
    // 104857601 gives 0x81, 0x80, 0x80, 0x32: a 1 in the lowest group, two empty groups, and 50 *
    // 2^21 = 104857600.
    while (value >= 0x80)
    {
        fields.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    fields.push_back(static_cast<uint8_t>(value));
    // The count is four bytes, lowest first. The fields take at most 3 + 5 = 8 bytes, so the first
    // byte holds it and the others are 0.
    return Concat({static_cast<uint8_t>(fields.size()), 0x00, 0x00, 0x00}, fields);
}

TEST(SaveDataSerializer, HandMadeFileReadsAndTheWriterLaysOutTheSameHeader)
{
    LogCapture log;
    Ref<ModelRootMessage> root;
    // ASSERT and not EXPECT, since the lines below use root.
    ASSERT_EQ(SaveDataSerializer::Deserialize(ArrayOf(Concat(kHeader, kBody)), Out(root)), ModelFileResult::Ok);
    ASSERT_FALSE(root.IsNull());
    EXPECT_TRUE(root->Flag);
    EXPECT_EQ(root->Levels->Count(), 0);
    EXPECT_EQ(log.GetEntries().size(), 0u);

    // The writer's file: [count][version 4, length L, checksum of the L bytes that follow].
    Bytes written;
    ASSERT_EQ(SaveDataSerializer::Serialize(root, Out(written)), ModelFileResult::Ok);
    const Raw file(written->Data(), written->Data() + written->Length());
    ASSERT_GT(file.size(), 8u);
    // Puts the four count bytes together, lowest first. The top byte is made unsigned before the
    // shift because a byte of 0x80 or more, moved 24 bits up, does not fit a signed int.
    const uint32_t headerLength = file[0] | (file[1] << 8) | (file[2] << 16) | (static_cast<uint32_t>(file[3]) << 24);
    // Makes sure that at least one body byte follows the header, so that the subtraction below
    // cannot wrap around.
    ASSERT_LT(headerLength + 4, file.size());
    EXPECT_EQ(Raw(file.begin() + 4, file.begin() + 7), Raw({0x08, 0x04, 0x10})) << "version 4, then the length";
    // What is left after the count and the header is the body. For the hand-made file that is 21 -
    // 4 - 9 = 8, the value of its byte 7. The writer's body bytes themselves are not compared,
    // only their number.
    EXPECT_EQ(file[7], file.size() - 4 - headerLength) << "a body this small has a one-byte length";
}

// Save data with a field of every record set, two level records sharing one saved bridge.
Ref<ModelRootMessage> FullImage()
{
    Ref<ModelRootMessage> root = ScriptRuntime::New<ModelRootMessage>();
    Ref<SavedBridgeMessage> shared = ScriptRuntime::New<SavedBridgeMessage>(System::String::FromUtf8("shared"));
    shared->Bridge = ScriptRuntime::New<BridgeModelMessage>();
    // Three segments that differ by index: the starts are (0, -2), (1.5, -2) and (3, -2), the ends
    // (1, 0.5), (2, 0.5) and (3, 0.5).
    for (int32_t i = 0; i < 3; ++i)
        shared->Bridge->Segments->Add(ScriptRuntime::New<PackedSegment>(i, ScriptRuntime::New<Vector2Message>(i * 1.5f, -2.0f),
                                                                        ScriptRuntime::New<Vector2Message>(i + 1.0f, 0.5f), 1));
    for (const char* name : {"first", "second"})
    {
        Ref<LevelProgressMessage> level = ScriptRuntime::New<LevelProgressMessage>(System::String::FromUtf8(name));
        level->FirstNumber = 7;
        // Both levels get the same object, not equal copies; the round-trip test checks that it is
        // still one object after reading.
        level->SavedBridges->Add(shared);
        root->Levels->Add(level);
    }
    Ref<NamedFlagMessage> flag = ScriptRuntime::New<NamedFlagMessage>(System::String::FromUtf8("group"));
    flag->Flag = true;
    root->NamedFlags->Add(flag);
    // Settings, Statistics and Properties are used without being made here, so a new image has to
    // come with these records.
    root->Settings->Factor1 = 0.25f;
    root->Settings->Switch2 = false;
    root->Settings->Text1 = System::String::FromUtf8("low");
    root->Statistics->Count3 = 3;
    root->Flag = true;
    root->Properties->SetString(System::String::FromUtf8("language"), System::String::FromUtf8("nl"));
    return root;
}

TEST(SaveDataSerializer, ImagesRoundTripToTheSameBytes)
{
    // The new image covers default values and empty lists, the full one covers set fields and a
    // shared object.
    for (const bool full : {false, true})
    {
        SCOPED_TRACE(full ? "full image" : "new image");
        LogCapture log;
        Bytes first;
        ASSERT_EQ(SaveDataSerializer::Serialize(full ? FullImage() : ScriptRuntime::New<ModelRootMessage>(), Out(first)), ModelFileResult::Ok);
        Ref<ModelRootMessage> read;
        ASSERT_EQ(SaveDataSerializer::Deserialize(first, Out(read)), ModelFileResult::Ok);
        ASSERT_FALSE(read.IsNull());
        Bytes again;
        ASSERT_EQ(SaveDataSerializer::Serialize(read, Out(again)), ModelFileResult::Ok);
        // Writing the image that was read must give the first bytes again, so a field lost or
        // changed on the way shows up even if no line below names it.
        EXPECT_EQ(Raw(again->Data(), again->Data() + again->Length()), Raw(first->Data(), first->Data() + first->Length()));
        EXPECT_EQ(log.GetEntries().size(), 0u);
        if (!full)
            continue;
        ASSERT_EQ(read->Levels->Count(), 2);
        // Compares addresses: two separate bridges with equal contents would pass the other checks
        // but fail this one.
        EXPECT_EQ((*(*read->Levels)[0]->SavedBridges)[0].Get(), (*(*read->Levels)[1]->SavedBridges)[0].Get())
            << "still one shared bridge";
        EXPECT_EQ((*(*read->Levels)[0]->SavedBridges)[0]->Bridge->Segments->Count(), 3);
        // An exact comparison works because 0.25 has an exact binary form.
        EXPECT_EQ(read->Settings->Factor1, 0.25f);
        EXPECT_FALSE(read->Settings->Switch2);
        EXPECT_EQ(read->Properties->GetString(System::String::FromUtf8("language"))->ToUtf8(), "nl");
    }
}

TEST(SaveDataSerializer, BodyLengthsOutsideOneTo100MiBAreRefusedBeforeTheBodyIsRead)
{
    // The bounds are tried from both sides: 0 is just below the smallest length, 104857601 is 100
    // * 1024 * 1024 + 1, and 9 is one more than the bytes present. Only 8 matches the body, so
    // that case gets as far as the checksum, where the header's 0 does not match 0x0204009E.
    struct Case
    {
        uint32_t length;
        ModelFileResult result;
    };
    // The body present is kBody (8 bytes): a length within the bounds but past the bytes is short.
    const Case cases[] = {{0, ModelFileResult::BadPayloadLength},         {104857601, ModelFileResult::BadPayloadLength},
                          {0x7FFFFFFF, ModelFileResult::BadPayloadLength}, {104857600, ModelFileResult::BadPayloadLength},
                          {9, ModelFileResult::BadPayloadLength},          {8, ModelFileResult::ChecksumMismatch}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        LogCapture log;
        // Starts as a real object, so the null check below shows that a refused file clears the
        // result and does not just leave it alone.
        Ref<ModelRootMessage> root = ScriptRuntime::New<ModelRootMessage>();
        EXPECT_EQ(SaveDataSerializer::Deserialize(ArrayOf(Concat(HeaderWithLength(c.length), kBody)), Out(root)), c.result);
        EXPECT_TRUE(root.IsNull());
        EXPECT_EQ(log.GetEntries().size(), 0u);
    }
}

TEST(SaveDataSerializer, OtherVersionIsRefusedWithANoticeNamingIt)
{
    Raw file = Concat(kHeader, kBody);
    // Byte 4 is the key of field 1 and byte 5 its value, the version. The checksum covers only the
    // body, so this change does not disturb it.
    file[5] = 0x03;
    LogCapture log;
    Ref<ModelRootMessage> root;
    EXPECT_EQ(SaveDataSerializer::Deserialize(ArrayOf(file), Out(root)), ModelFileResult::UnsupportedVersion);
    EXPECT_TRUE(root.IsNull());
    ASSERT_EQ(log.GetEntries().size(), 1u);
    // Another version is reported as a plain notice, not as an error.
    EXPECT_EQ(log.GetEntries()[0].type, LogType::Log);
    const std::string message = log.GetEntries()[0].message.c_str();
    EXPECT_NE(message.find("version 3"), std::string::npos) << message;
}

// A header of the given version bytes (field 1's varint) with kBody's length and checksum.
Raw HeaderWithVersion(const Raw& version)
{
    // After the version come length 8 and the checksum of kBody, so the version is the only thing
    // in the header that can be refused.
    Raw fields = Concat(Concat({0x08}, version), {0x10, 0x08, 0x18, 0x9E, 0x81, 0x90, 0x10});
    // One count byte is enough: the longest version used here takes ten bytes, which makes 1 + 10
    // + 7 = 18 bytes of fields.
    return Concat({static_cast<uint8_t>(fields.size()), 0x00, 0x00, 0x00}, fields);
}

// Every result Deserialize gives, with what it logs: a notice naming the version for one it does not
// support (also a number no version has), an error only for bytes that are no save file at all, nothing
// for the body's length and checksum (the caller reports those).
TEST(SaveDataSerializer, DeserializeGivesEachResultWithItsLogLine)
{
    Raw flipped = Concat(kHeader, kBody);
    // Changes one bit of the last body byte and leaves the length alone, so the file passes the
    // length check and fails at the checksum.
    flipped.back() ^= 0x01;
    struct Case
    {
        const char* name;
        Raw file;
        ModelFileResult result;
        int logged;              // entries in the log
        LogType type;            // of the entry, when there is one
        const char* text;        // in the entry, when there is one
    };
    // The version -1 takes ten bytes because a negative number is extended to 64 bits before it is
    // written as a varint. The bytes 0x80, 0x80, 0x80, 0x80, 0x10 mean 2^32; cut down to 32 bits
    // that would be 0 and give UnsupportedVersion, so the expected Failed shows that it is not
    // cut. The short read lacks the last of the eight body bytes, and "no header" has three bytes
    // where the count alone needs four.
    const Case cases[] = {
        {"a good file", Concat(kHeader, kBody), ModelFileResult::Ok, 0, LogType::Log, ""},
        {"version 3", Concat(HeaderWithVersion({0x03}), kBody), ModelFileResult::UnsupportedVersion, 1, LogType::Log, "version 3"},
        {"version 5", Concat(HeaderWithVersion({0x05}), kBody), ModelFileResult::UnsupportedVersion, 1, LogType::Log, "version 5"},
        {"version 0 in the data", Concat(HeaderWithVersion({0x00}), kBody), ModelFileResult::UnsupportedVersion, 1,
         LogType::Log, "version 0"},
        {"version -1", Concat(HeaderWithVersion({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), kBody),
         ModelFileResult::UnsupportedVersion, 1, LogType::Log, "version -1"},
        {"a version beyond 32 bits", Concat(HeaderWithVersion({0x80, 0x80, 0x80, 0x80, 0x10}), kBody), ModelFileResult::Failed,
         1, LogType::Error, "could not read the save data"},
        {"body length 0", Concat(HeaderWithLength(0), kBody), ModelFileResult::BadPayloadLength, 0, LogType::Log, ""},
        {"body length over 100 MiB", Concat(HeaderWithLength(104857601), kBody), ModelFileResult::BadPayloadLength, 0,
         LogType::Log, ""},
        {"a short read", Concat(kHeader, Raw(kBody.begin(), kBody.end() - 1)), ModelFileResult::BadPayloadLength, 0,
         LogType::Log, ""},
        {"a checksum mismatch", flipped, ModelFileResult::ChecksumMismatch, 0, LogType::Log, ""},
        {"no header", {0x02, 0x00, 0x00}, ModelFileResult::Failed, 1, LogType::Error, "could not read the save data"},
        {"no bytes", {}, ModelFileResult::Failed, 1, LogType::Error, "could not read the save data"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Ref<ModelRootMessage> root = ScriptRuntime::New<ModelRootMessage>();
        EXPECT_EQ(SaveDataSerializer::Deserialize(ArrayOf(c.file), Out(root)), c.result);
        // Checks both directions: an image comes back with Ok and with no other result, though
        // root held an object before the call.
        EXPECT_EQ(root.IsNull(), c.result != ModelFileResult::Ok);
        // The number of entries must be right before entry 0 is read; on a failure the captured
        // log is printed.
        ASSERT_EQ(log.GetEntries().size(), static_cast<size_t>(c.logged)) << log.GetConsoleText().c_str();
        if (c.logged == 0)
            continue;
        EXPECT_EQ(log.GetEntries()[0].type, c.type);
        const std::string message = log.GetEntries()[0].message.c_str();
        EXPECT_NE(message.find(c.text), std::string::npos) << message;
    }
}

// An older bridge file: [count][bridge header][count][older bridge].
Bytes OlderBridgeFile(const Ref<LegacyBridgeModelMessage>& legacy)
{
    Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>();
    Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
    Ref<BridgeFileHeaderMessage> header = ScriptRuntime::New<BridgeFileHeaderMessage>();
    header->Version = static_cast<BridgeFormatVersion>(2);
    // The header is written first and the bridge after it into the same stream, each as a document
    // with its own count.
    serializer->WriteDocument(stream, header, ScriptRuntime::TypeOf<BridgeFileHeaderMessage>());
    serializer->WriteDocument(stream, legacy, ScriptRuntime::TypeOf<LegacyBridgeModelMessage>());
    return stream->ToArray();
}

Ref<LegacySegmentMessage> OlderSegment(int32_t kind, float x, float y, int32_t mode)
{
    Ref<LegacySegmentMessage> segment = ScriptRuntime::New<LegacySegmentMessage>();
    segment->Kind = static_cast<SegmentKind>(kind);
    segment->Start = ScriptRuntime::New<Vector2Message>(x, y);
    // The end follows from the start, so a test can work it out: a start of (2, -1) gives an end
    // of (3.5, -3).
    segment->End = ScriptRuntime::New<Vector2Message>(x + 1.5f, y - 2.0f);
    segment->Mode = static_cast<SegmentMode>(mode);
    return segment;
}

TEST(LegacyBridgeReader, OlderBridgeWithoutLinksGivesAnEmptyBridge)
{
    LogCapture log;
    Ref<BridgeModelMessage> bridge;
    // A bridge with no segments is a valid file: the answer is true with an empty bridge, not
    // false.
    ASSERT_TRUE(LegacyBridgeReader::TryLoad(OlderBridgeFile(ScriptRuntime::New<LegacyBridgeModelMessage>()), Out(bridge)));
    ASSERT_FALSE(bridge.IsNull());
    EXPECT_EQ(bridge->Segments->Count(), 0);
    EXPECT_EQ(log.GetEntries().size(), 0u);
}

TEST(LegacyBridgeReader, LinksConvertInOrderWithTheirKindPointsAndMode)
{
    Ref<LegacyBridgeModelMessage> legacy = ScriptRuntime::New<LegacyBridgeModelMessage>();
    // The kinds go up 1, 2, 3 while the modes go down 2, 1, 0, and the starts move by 2, so
    // mixed-up fields or a changed order cannot pass.
    for (int32_t i = 0; i < 3; ++i)
        legacy->Segments->Add(OlderSegment(i + 1, i * 2.0f, -1.0f, 2 - i));
    Ref<BridgeModelMessage> bridge;
    ASSERT_TRUE(LegacyBridgeReader::TryLoad(OlderBridgeFile(legacy), Out(bridge)));
    ASSERT_EQ(bridge->Segments->Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        Ref<PackedSegment> segment = (*bridge->Segments)[i];
        EXPECT_EQ(segment->GetKind(), i + 1);
        EXPECT_EQ(segment->GetMode(), 2 - i);
        EXPECT_FLOAT_EQ(segment->GetStart().x, i * 2.0f);
        EXPECT_FLOAT_EQ(segment->GetStart().y, -1.0f);
        EXPECT_FLOAT_EQ(segment->GetEnd().x, i * 2.0f + 1.5f);
        // The start's -1 less the 2 that OlderSegment takes off.
        EXPECT_FLOAT_EQ(segment->GetEnd().y, -3.0f);
    }
}

TEST(LegacyBridgeReader, FileCutShortAtAnyByteGivesFalseAndNoBridgeWithOneError)
{
    Ref<LegacyBridgeModelMessage> legacy = ScriptRuntime::New<LegacyBridgeModelMessage>();
    for (int32_t i = 0; i < 3; ++i)
        legacy->Segments->Add(OlderSegment(i, 0.5f * i, 3.0f, 1));
    const Bytes whole = OlderBridgeFile(legacy);
    // Tries each shorter length from 0 up to one byte less than the whole, so the cuts fall inside
    // both counts, the header and the bridge, and also exactly between the two documents.
    for (int32_t length = 0; length < whole->Length(); ++length)
    {
        SCOPED_TRACE(length);
        Bytes cut = System::Array<uint8_t>::New(length);
        std::copy(whole->Data(), whole->Data() + length, cut->Data());
        LogCapture log;
        // Starts as a real bridge, so the null check shows that neither this one nor a partly
        // converted one is handed back.
        Ref<BridgeModelMessage> bridge = ScriptRuntime::New<BridgeModelMessage>();
        EXPECT_FALSE(LegacyBridgeReader::TryLoad(cut, Out(bridge)));
        EXPECT_TRUE(bridge.IsNull());
        // The log is new for each cut, so the count is of this one call: one error, not one for
        // each layer that fails.
        EXPECT_EQ(CountOf(log, LogType::Error), 1);
    }
    LogCapture log;
    Ref<BridgeModelMessage> bridge;
    // A null reference, unlike the empty array of length 0 in the loop above; it must give the
    // same answer and also one error.
    EXPECT_FALSE(LegacyBridgeReader::TryLoad(Bytes(), Out(bridge)));
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
}
} // namespace SaveFileFormat
} // namespace GameTests
