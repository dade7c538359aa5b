// Level files and the save file, which share one scheme: round trips, and every damaged file refused
// with its result, nothing decompressed before the body was checked, and the log entry the result
// calls for. Each check runs over both codecs.
#include "Game/LevelData/ModelFileCodec.h"
#include "Game/LevelData/PlainModelCodec.h"
#include "Game/Saves/SaveDataSerializer.h"
#include "Game/Tests/LogCounting.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "Libraries/StandardScripts/Codecs/LzfCodec.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::ModelFileCodec;
using Brenvik::ModelFileResult;
using Brenvik::SaveDataSerializer;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

namespace
{
using Bytes = Ref<System::Array<uint8_t>>;

// An empty vector gives an array of length 0, not a null Ref; the "empty" and "null" cases below
// depend on that difference.
Bytes ArrayOf(const std::vector<uint8_t>& bytes)
{
    Bytes array = System::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return array;
}

std::vector<uint8_t> VectorOf(const Bytes& bytes)
{
    return std::vector<uint8_t>(bytes->Data(), bytes->Data() + bytes->Length());
}

Ref<System::String> Utf8(const char* text)
{
    return System::String::FromUtf8(text);
}

// Both levels hold the same SavedBridgeMessage object, so the written graph contains a shared
// reference. SharedSavedBridgesStaySharedAndNullDataFails checks that the reader restores it as
// one object, and also looks for the two levels and the property n = 7.
Ref<ModelRootMessage> SampleRoot()
{
    Ref<ModelRootMessage> root = ScriptRuntime::New<ModelRootMessage>();
    Ref<SavedBridgeMessage> shared = ScriptRuntime::New<SavedBridgeMessage>(Utf8("shared"));
    shared->Bridge = ScriptRuntime::New<BridgeModelMessage>();
    shared->Bridge->Segments->Add(ScriptRuntime::New<PackedSegment>());
    for (const char* name : {"one", "two"})
    {
        Ref<LevelProgressMessage> level = ScriptRuntime::New<LevelProgressMessage>(Utf8(name));
        level->SavedBridges->Add(shared);
        root->Levels->Add(level);
    }
    root->Properties->SetInt(Utf8("n"), 7);
    return root;
}

// The fifty identical nodes give the body plenty of repetition to compress and give the round-trip
// tests a count to compare.
Ref<LevelDocumentMessage> SampleLevel()
{
    Ref<LevelDocumentMessage> level = ScriptRuntime::New<LevelDocumentMessage>();
    level->Text = Utf8("level");
    for (int32_t i = 0; i < 50; ++i)
    {
        Ref<SceneNodeMessage> node = ScriptRuntime::New<SceneNodeMessage>();
        node->Name = Utf8("node");
        level->Nodes->Add(node);
    }
    return level;
}

// The two codecs behind one face: write a sample, read bytes back, and assemble a file by hand.
struct Codec
{
    const char* name;
    int32_t acceptedVersion;
    int32_t otherVersion; // a member of the version enumeration that is not accepted; 0 when none is
    // Plain function pointers, so the lambdas in kCodecs must not capture anything.
    Bytes (*write)();
    // gotModel tells whether the output Ref was set, whatever its message type, so a test can
    // check that a refused file leaves no model behind.
    ModelFileResult (*read)(const Bytes& bytes, bool& gotModel);
    // Returned as a plain Object so that Assemble can write either header type; the serializer
    // gets the real type from GetType().
    Ref<System::Object> (*header)(int32_t version, int32_t length, int32_t checksum);
};

// The order matters: the decompression limit test takes kCodecs[0] as the save file.
const Codec kCodecs[] = {
    {"save file", 4, 3,
     [] {
         Bytes bytes;
         // EXPECT_EQ rather than ASSERT_EQ, because a fatal assertion returns without a value and
         // would not compile in a lambda that returns Bytes.
         EXPECT_EQ(SaveDataSerializer::Serialize(SampleRoot(), Out(bytes)), ModelFileResult::Ok);
         return bytes;
     },
     [](const Bytes& bytes, bool& gotModel) {
         Ref<ModelRootMessage> root;
         const ModelFileResult result = SaveDataSerializer::Deserialize(bytes, Out(root));
         gotModel = !root.IsNull();
         return result;
     },
     [](int32_t version, int32_t length, int32_t checksum) {
         Ref<SaveFileHeaderMessage> header = ScriptRuntime::New<SaveFileHeaderMessage>();
         header->Version = static_cast<SaveFileFormatVersion>(version);
         header->BodyLength = length;
         header->BodyChecksum = checksum;
         return Ref<System::Object>(header);
     }},
    {"level file", 1, 0,
     [] {
         Bytes bytes;
         // A null pair list is valid input and still has to give Ok.
         EXPECT_EQ(ModelFileCodec::Serialize(SampleLevel(), Ref<System::Collections::Generic::List<StringStringPair>>(), Out(bytes)),
                   ModelFileResult::Ok);
         return bytes;
     },
     [](const Bytes& bytes, bool& gotModel) {
         Ref<LevelDocumentMessage> level;
         Ref<System::Collections::Generic::List<StringStringPair>> metadata;
         const ModelFileResult result = ModelFileCodec::Deserialize(bytes, Out(level), Out(metadata));
         gotModel = !level.IsNull();
         return result;
     },
     [](int32_t version, int32_t length, int32_t checksum) {
         Ref<LevelFileHeaderMessage> header = ScriptRuntime::New<LevelFileHeaderMessage>();
         header->Version = static_cast<LevelFileFormatVersion>(version);
         header->BodyLength = length;
         header->BodyChecksum = checksum;
         return Ref<System::Object>(header);
     }},
};

// [count][header][body] with the header's fields as given.
Bytes Assemble(const Codec& codec, int32_t version, int32_t length, int32_t checksum, const Bytes& body)
{
    Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>();
    Ref<System::Object> header = codec.header(version, length, checksum);
    // WriteDocument puts the byte count in front of the header, which is how a reader knows where
    // the header ends and the body begins. The body then follows as raw bytes, with no count of
    // its own; its length is in the header.
    ScriptRuntime::New<TessarineSerializer>()->WriteDocument(stream, header, header->GetType());
    stream->Write(body, 0, body->Length());
    return stream->ToArray();
}

// A body with a correct length and checksum in its header.
Bytes WithBody(const Codec& codec, const Bytes& body)
{
    // The sum starts from 1, as Adler-32 prescribes. The header field is signed, so the cast
    // carries the same 32 bits over, and a large sum may show as a negative number.
    return Assemble(codec, codec.acceptedVersion, body->Length(), static_cast<int32_t>(Ostrevan::Checksum::Adler32(body, 1)), body);
}
} // namespace

TEST(PackagedModelFile, WrittenFilesReadBackOk)
{
    for (const Codec& codec : kCodecs)
    {
        SCOPED_TRACE(codec.name);
        // Opened before codec.write() runs, so the empty log checked below covers writing as well
        // as reading. A new capture per codec keeps one codec's entries out of the other's count.
        LogCapture log;
        bool gotModel = false;
        EXPECT_EQ(codec.read(codec.write(), gotModel), ModelFileResult::Ok);
        EXPECT_TRUE(gotModel);
        EXPECT_EQ(log.GetEntries().size(), 0u);
    }
}

// Takes a good file apart into header and body, then puts it together again with one thing wrong
// at a time, so that a case can be refused for that reason alone. Expected results are the same
// for both codecs, apart from the version case, which needs a second enumeration member.
TEST(PackagedModelFile, DamagedHeadersAndBodiesAreRefusedWithTheirResult)
{
    for (const Codec& codec : kCodecs)
    {
        const Bytes good = codec.write();
        Bytes header;
        {
            // The good file's body, found behind its header.
            Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>(good, false);
            // The header made here with zeros serves only to supply the message type; the values
            // come from the good file.
            Ref<System::Object> read = ScriptRuntime::New<TessarineSerializer>()->ReadDocument(
                stream, codec.header(codec.acceptedVersion, 0, 0)->GetType());
            ASSERT_FALSE(read.IsNull());
            // After ReadDocument the stream stands just behind the header, so its position is the
            // size of count and header together. Only the length of this array is used, to find
            // where the body starts.
            header = ArrayOf(std::vector<uint8_t>(good->Data(), good->Data() + stream->get_Position()));
        }
        const std::vector<uint8_t> body(good->Data() + header->Length(), good->Data() + good->Length());
        const int32_t checksum = static_cast<int32_t>(Ostrevan::Checksum::Adler32(ArrayOf(body), 1));
        std::vector<uint8_t> flipped = body;
        // Flips one bit in the middle. The size stays the same, so the length check passes and the
        // checksum is what has to catch it.
        flipped[flipped.size() / 2] ^= 0x10;
        std::vector<uint8_t> longer = VectorOf(good);
        // A byte after the body is accepted: the reader goes by the length in the header, not by
        // the end of the file.
        longer.push_back(0xEE);

        struct Case
        {
            const char* name;
            Bytes file;
            ModelFileResult result;
        };
        // The length cases keep the true body and checksum and change only the stated length. Zero
        // and negative lengths are refused, as is one far beyond the body present. Cutting the
        // last byte does the reverse: the header still states n bytes while n - 1 are left. Since
        // a wrong length is reported as BadPayloadLength, the checksum case has to state the true
        // size to reach its own result.
        std::vector<Case> cases = {
            {"length 0", Assemble(codec, codec.acceptedVersion, 0, checksum, ArrayOf(body)), ModelFileResult::BadPayloadLength},
            {"length 200000000", Assemble(codec, codec.acceptedVersion, 200000000, checksum, ArrayOf(body)),
             ModelFileResult::BadPayloadLength},
            {"length -1", Assemble(codec, codec.acceptedVersion, -1, checksum, ArrayOf(body)), ModelFileResult::BadPayloadLength},
            {"one body byte short", ArrayOf(std::vector<uint8_t>(good->Data(), good->Data() + good->Length() - 1)),
             ModelFileResult::BadPayloadLength},
            {"checksum mismatch", Assemble(codec, codec.acceptedVersion, static_cast<int32_t>(body.size()), checksum, ArrayOf(flipped)),
             ModelFileResult::ChecksumMismatch},
            {"bytes after the body", ArrayOf(longer), ModelFileResult::Ok},
        };
        // The level codec has 0 here and skips the case. A level version outside the enumeration
        // ends as Failed instead, which PairsRoundTripInOrderAndTheHeaderReadsAlone covers.
        if (codec.otherVersion != 0)
            cases.push_back({"other version", Assemble(codec, codec.otherVersion, static_cast<int32_t>(body.size()), checksum, ArrayOf(body)),
                             ModelFileResult::UnsupportedVersion});
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(codec.name) + ": " + c.name);
            LogCapture log;
            bool gotModel = true;
            EXPECT_EQ(codec.read(c.file, gotModel), c.result);
            // A refusal must leave the model null, so a caller cannot pick up a half-read one.
            EXPECT_EQ(gotModel, c.result == ModelFileResult::Ok);
            EXPECT_EQ(CountOf(log, LogType::Error), 0) << "refusals are results, not errors";
            // An unsupported version leaves one plain log entry; the other results here leave
            // none.
            EXPECT_EQ(CountOf(log, LogType::Log), c.result == ModelFileResult::UnsupportedVersion ? 1 : 0);
        }
    }
}

// The first two cases carry a correct length and checksum, so they pass those checks and fail
// later, in decompression or in reading the message. The other three never yield a header.
// Wherever the failure happens, the caller sees Failed, no model and exactly one error, so a
// failure must not be logged a second time on its way up.
TEST(PackagedModelFile, BodiesThatAreNoModelFailWithOneError)
{
    // Compressed properly before use, so that decompression succeeds and the message reader is the
    // one to fail.
    std::vector<uint8_t> notAMessage = {0x00, 0x05, 0x00, 0x00, 0x00};
    for (const Codec& codec : kCodecs)
    {
        struct Case
        {
            const char* name;
            Bytes file;
        };
        const Case cases[] = {
            {"not LZF", WithBody(codec, ArrayOf({0x40, 0x00, 0x01}))}, // a back reference before the start
            {"not a model", WithBody(codec, Ostrevan::LzfCodec::Compress(ArrayOf(notAMessage)))},
            {"not a header", ArrayOf({0x01, 0x02, 0x03})},
            {"empty", ArrayOf({})},
            {"null", Bytes()},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(codec.name) + ": " + c.name);
            LogCapture log;
            // Starts as true so that the EXPECT_FALSE below cannot pass on a value nobody set.
            bool gotModel = true;
            EXPECT_EQ(codec.read(c.file, gotModel), ModelFileResult::Failed);
            EXPECT_FALSE(gotModel);
            EXPECT_EQ(CountOf(log, LogType::Error), 1);
        }
    }
}

TEST(SaveDataSerializer, BodyDecompressingPastTheLimitFailsWithOneError)
{
    // A literal, then back references of 264 bytes each, 3 bytes apiece: a 3 MiB body that would grow
    // past 256 MiB.
    std::vector<uint8_t> huge = {0x00, 'a'};
    // The division rounds down, so the extra references carry the total over the limit. At 256 MiB
    // it gives 1016800; with 2 more, 1016802 * 264 = 268435728 bytes, plus the literal, against a
    // limit of 268435456. The compressed body is 2 + 3 * 1016802 = 3050408 bytes.
    const int64_t references = (Ostrevan::LzfCodec::kMaxDecompressedBytes / 264) + 2;
    for (int64_t i = 0; i < references; ++i)
        huge.insert(huge.end(), {0xE0, 0xFF, 0x00});
    LogCapture log;
    bool gotModel = true;
    // WithBody states the true compressed length and checksum, so the file gets as far as
    // decompression and the limit there has to stop it.
    EXPECT_EQ(kCodecs[0].read(WithBody(kCodecs[0], ArrayOf(huge)), gotModel), ModelFileResult::Failed);
    EXPECT_FALSE(gotModel);
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
}

TEST(SaveDataSerializer, SharedSavedBridgesStaySharedAndNullDataFails)
{
    Bytes bytes;
    ASSERT_EQ(SaveDataSerializer::Serialize(SampleRoot(), Out(bytes)), ModelFileResult::Ok);
    Ref<ModelRootMessage> root;
    ASSERT_EQ(SaveDataSerializer::Deserialize(bytes, Out(root)), ModelFileResult::Ok);
    ASSERT_EQ(root->Levels->Count(), 2);
    // Compares the object pointers, not the contents: two equal copies would fail here.
    EXPECT_EQ((*(*root->Levels)[0]->SavedBridges)[0].Get(), (*(*root->Levels)[1]->SavedBridges)[0].Get());
    EXPECT_EQ(root->Properties->GetInt(Utf8("n")), 7);

    LogCapture log;
    // bytes still holds the good file from above, so the null check that follows shows that a
    // failed Serialize does not leave earlier output in place.
    EXPECT_EQ(SaveDataSerializer::Serialize(Ref<ModelRootMessage>(), Out(bytes)), ModelFileResult::Failed);
    EXPECT_TRUE(bytes.IsNull());
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
}

// DeserializeOrNew never hands its caller a null for these files: it falls back to new save data.
TEST(SaveDataSerializer, FailedLoadStartsFromNewSaveDataWithOneError)
{
    Bytes good;
    ASSERT_EQ(SaveDataSerializer::Serialize(SampleRoot(), Out(good)), ModelFileResult::Ok);
    // The two levels show that a good file is loaded and not replaced by new data, which would
    // have none.
    EXPECT_EQ(SaveDataSerializer::DeserializeOrNew(good)->Levels->Count(), 2);
    const std::vector<uint8_t> whole = VectorOf(good);
    // Deserialize treats these two differently: the shortened file is a quiet BadPayloadLength,
    // while the three bytes are a Failed that is already logged. Through DeserializeOrNew both
    // must end with one error, neither none nor two.
    for (const Bytes& damaged : {ArrayOf(std::vector<uint8_t>(whole.begin(), whole.end() - 1)), ArrayOf({1, 2, 3})})
    {
        LogCapture log;
        Ref<ModelRootMessage> root = SaveDataSerializer::DeserializeOrNew(damaged);
        ASSERT_FALSE(root.IsNull());
        EXPECT_EQ(root->Levels->Count(), 0);
        // New save data comes with its Settings filled in, so callers can read them without a null
        // check.
        EXPECT_EQ(root->Settings->Factor1, 1.0f);
        EXPECT_EQ(CountOf(log, LogType::Error), 1);
    }
}

TEST(ModelFileCodec, PairsRoundTripInOrderAndTheHeaderReadsAlone)
{
    auto pairs = ScriptRuntime::New<System::Collections::Generic::List<StringStringPair>>();
    // One key three times with the values b, a, b tells a plain list from the alternatives:
    // dropping duplicates would change the count of 3, and sorting would put "b" at index 1, where
    // "a" is expected.
    for (const char* value : {"b", "a", "b"})
    {
        StringStringPair pair{};
        pair.Key = Utf8("k");
        pair.Value = Utf8(value);
        pairs->Add(pair);
    }
    Bytes bytes;
    ASSERT_EQ(ModelFileCodec::Serialize(SampleLevel(), pairs, Out(bytes)), ModelFileResult::Ok);
    Ref<LevelDocumentMessage> level;
    Ref<System::Collections::Generic::List<StringStringPair>> metadata;
    ASSERT_EQ(ModelFileCodec::Deserialize(bytes, Out(level), Out(metadata)), ModelFileResult::Ok);
    EXPECT_EQ(level->Nodes->Count(), 50);
    ASSERT_EQ(metadata->Count(), 3);
    EXPECT_EQ((*metadata)[1].Value->ToUtf8(), "a");

    Ref<LevelFileHeaderMessage> header;
    EXPECT_EQ(ModelFileCodec::ReadHeader(bytes, Out(header)), ModelFileResult::Ok);
    ASSERT_FALSE(header.IsNull());
    // The pairs are stored in the header, so they can be read without touching the body.
    EXPECT_EQ(header->Properties->Count(), 3);
    // Empty data is Ok with a null header here, though Deserialize calls it Failed. Callers of
    // ReadHeader must therefore check the header as well as the result.
    EXPECT_EQ(ModelFileCodec::ReadHeader(ArrayOf({}), Out(header)), ModelFileResult::Ok);
    EXPECT_TRUE(header.IsNull());

    // Without pairs the reader still answers an empty list; a header of version 2 cannot be read.
    ASSERT_EQ(ModelFileCodec::Serialize(SampleLevel(), Ref<System::Collections::Generic::List<StringStringPair>>(), Out(bytes)),
              ModelFileResult::Ok);
    // metadata still holds the three pairs from the first read, so a count of 0 shows that the
    // list was replaced.
    ASSERT_EQ(ModelFileCodec::Deserialize(bytes, Out(level), Out(metadata)), ModelFileResult::Ok);
    ASSERT_FALSE(metadata.IsNull());
    EXPECT_EQ(metadata->Count(), 0);
    // The count takes bytes 0 to 3 and the tag byte 4, so the version is at index 5. The body and
    // its checksum stay as they were, which leaves the version as the one thing wrong.
    bytes->Data()[5] = 2; // the header's version field: [count 4][tag 0x08][version]
    LogCapture log;
    EXPECT_EQ(ModelFileCodec::Deserialize(bytes, Out(level), Out(metadata)), ModelFileResult::Failed);
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
    EXPECT_EQ(ModelFileCodec::ReadHeader(bytes, Out(header)), ModelFileResult::Failed);
    EXPECT_EQ(CountOf(log, LogType::Error), 1) << "the header reader does not log";
}

// This codec answers with a bool instead of a ModelFileResult.
TEST(PlainModelCodec, BareLevelRoundTripsAndRefusesOtherData)
{
    Bytes bytes;
    ASSERT_TRUE(Brenvik::PlainModelCodec::Serialize(SampleLevel(), Out(bytes)));
    Ref<LevelDocumentMessage> level;
    ASSERT_TRUE(Brenvik::PlainModelCodec::Deserialize(bytes, Out(level)));
    EXPECT_EQ(level->Nodes->Count(), 50);
    EXPECT_FALSE(Brenvik::PlainModelCodec::Deserialize(ArrayOf({}), Out(level)));
    // level held the fifty nodes until now: a refusal clears the output.
    EXPECT_TRUE(level.IsNull());
    LogCapture log;
    EXPECT_FALSE(Brenvik::PlainModelCodec::Deserialize(ArrayOf({0x09, 0, 0, 0, 1}), Out(level)));
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
}
} // namespace GameTests
