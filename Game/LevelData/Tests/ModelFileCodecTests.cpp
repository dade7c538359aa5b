// Level files assembled byte by byte, so the codec is checked against the layout itself rather than
// against its own writer: the writer's exact bytes, and one table of every way a reader meets a file.
#include "Game/LevelData/ModelFileCodec.h"
#include "Game/Tests/LogCounting.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::ModelFileCodec;
using Brenvik::ModelFileResult;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

namespace HandMadeLevelFiles
{
using Bytes = Ref<System::Array<uint8_t>>;
using Pairs = System::Collections::Generic::List<StringStringPair>;
using Raw = std::vector<uint8_t>;

// The document: a level whose Text is "a" ([count 3][tag 3, length 1, 'a']), LZF-coded as one literal
// run of its 7 bytes; the Adler-32 of these 8 bytes is 0x00FE0086.
const Raw kBody = {0x06, 0x03, 0x00, 0x00, 0x00, 0x1A, 0x01, 'a'};
// Header fields are kept as separate pieces, so that a case can leave one out or swap it while the
// rest stays the same.
const Raw kVersion1 = {0x08, 0x01};
const Raw kVersion2 = {0x08, 0x02};
const Raw kLengthAndChecksum = {0x10, 0x08, 0x18, 0x86, 0x81, 0xF8, 0x07};
// Differs from kLengthAndChecksum in the length alone, so the case that uses it can fail only for
// that reason.
const Raw kLength0AndChecksum = {0x10, 0x00, 0x18, 0x86, 0x81, 0xF8, 0x07};
const Raw kPairKV = {0x22, 0x06, 0x0A, 0x01, 'k', 0x12, 0x01, 'v'};

Raw Concat(std::initializer_list<Raw> parts)
{
    Raw out;
    for (const Raw& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// [count][header fields][body].
Raw File(const Raw& headerFields, const Raw& body)
{
    // The count covers the header fields and not the body, and is written as four bytes, lowest
    // first. kVersion1 with kLengthAndChecksum is 2 + 7 = 9 bytes, so the file starts 9, 0, 0, 0.
    const uint32_t count = static_cast<uint32_t>(headerFields.size());
    return Concat({{uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)}, headerFields, body});
}

Bytes ArrayOf(const Raw& bytes)
{
    Bytes array = System::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return array;
}

Raw RawOf(const Bytes& bytes)
{
    // A null array reads as no bytes, so a comparison with expected bytes fails cleanly instead of
    // dereferencing null. Where null itself matters, the tests check IsNull.
    return bytes.IsNull() ? Raw() : Raw(bytes->Data(), bytes->Data() + bytes->Length());
}

// A list and not a map: order and repeated keys are kept, and the round-trip case depends on both.
Ref<Pairs> PairsOf(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    Ref<Pairs> pairs = ScriptRuntime::New<Pairs>();
    for (const auto& [key, value] : entries)
    {
        StringStringPair pair{};
        pair.Key = System::String::FromUtf8(key);
        pair.Value = System::String::FromUtf8(value);
        pairs->Add(pair);
    }
    return pairs;
}

// "k=v;..." in list order; "(null)" for no list.
std::string Describe(const Ref<Pairs>& pairs)
{
    // Keeps a missing list apart from an empty one, which gives "". The reader's cases use both
    // results.
    if (pairs.IsNull())
        return "(null)";
    std::string text;
    for (int32_t i = 0; i < pairs->Count(); ++i)
        text += (*pairs)[i].Key->ToUtf8() + "=" + (*pairs)[i].Value->ToUtf8() + ";";
    return text;
}

Ref<LevelDocumentMessage> LevelA()
{
    Ref<LevelDocumentMessage> level = ScriptRuntime::New<LevelDocumentMessage>();
    level->Text = System::String::FromUtf8("a");
    return level;
}

TEST(ModelFileCodec, WritesTheLayoutByteForByteWhenGivenPairsOrNone)
{
    Bytes data;
    ASSERT_EQ(ModelFileCodec::Serialize(LevelA(), PairsOf({{"k", "v"}}), Out(data)), ModelFileResult::Ok);
    // Compares the whole file, so the order of the header fields is checked as well as their
    // content.
    EXPECT_EQ(RawOf(data), File(Concat({kVersion1, kLengthAndChecksum, kPairKV}), kBody));
    ASSERT_EQ(ModelFileCodec::Serialize(LevelA(), Ref<Pairs>(), Out(data)), ModelFileResult::Ok);
    EXPECT_EQ(RawOf(data), File(Concat({kVersion1, kLengthAndChecksum}), kBody)) << "no pairs: no field 4";

    LogCapture log;
    // The array from the previous call is still in data, so the null check after this proves that
    // a failed write clears its out argument.
    EXPECT_EQ(ModelFileCodec::Serialize(Ref<System::Object>(), PairsOf({}), Out(data)), ModelFileResult::Failed);
    EXPECT_TRUE(data.IsNull());
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
}

TEST(ModelFileCodec, ReadsEveryKindOfFileWithItsResultPairsAndLogEntries)
{
    const Raw good = File(Concat({kVersion1, kLengthAndChecksum, kPairKV}), kBody);
    Raw changed = good;
    // Flipping one bit leaves the length as declared, so the file gets past the length check and
    // fails on the checksum.
    changed[changed.size() - 2] ^= 0x01; // inside the body
    Bytes written;
    // The keys b, a, b are neither sorted nor unique, so sorting or merging the pairs would show
    // in the description.
    ASSERT_EQ(ModelFileCodec::Serialize(LevelA(), PairsOf({{"b", "1"}, {"a", "2"}, {"b", "3"}}), Out(written)), ModelFileResult::Ok);

    struct Case
    {
        const char* name;
        Bytes data;
        ModelFileResult result;
        const char* text;  // the level's Text; nullptr: no level
        const char* pairs; // Describe of the metadata
        int errors;
        // ReadHeader has its own expected result, because it can succeed on files whose body
        // Deserialize refuses.
        ModelFileResult headerResult;
        bool headerPresent;
    };
    // A wrong length or checksum is reported by the result alone, without a log entry, and the
    // pairs from the header are still handed out. When the header cannot be read, the pairs are
    // null and one error is logged. The empty array differs between the two readers: Deserialize
    // fails, while ReadHeader answers Ok with no header, so its callers must check for null.
    const Case cases[] = {
        {"hand-made file", ArrayOf(good), ModelFileResult::Ok, "a", "k=v;", 0, ModelFileResult::Ok, true},
        {"round trip keeps pairs in order, duplicates too", written, ModelFileResult::Ok, "a", "b=1;a=2;b=3;", 0,
         ModelFileResult::Ok, true},
        {"no field 4 reads an empty list", ArrayOf(File(Concat({kVersion1, kLengthAndChecksum}), kBody)), ModelFileResult::Ok, "a", "",
         0, ModelFileResult::Ok, true},
        {"no field 1 is version 1", ArrayOf(File(kLengthAndChecksum, kBody)), ModelFileResult::Ok, "a", "", 0, ModelFileResult::Ok,
         true},
        {"bytes after the body are ignored", ArrayOf(Concat({good, {0xEE, 0x00, 0x01}})), ModelFileResult::Ok, "a", "k=v;", 0,
         ModelFileResult::Ok, true},
        {"version 2 cannot be decoded", ArrayOf(File(Concat({kVersion2, kLengthAndChecksum}), kBody)), ModelFileResult::Failed,
         nullptr, "(null)", 1, ModelFileResult::Failed, false},
        {"empty array", ArrayOf({}), ModelFileResult::Failed, nullptr, "(null)", 1, ModelFileResult::Ok, false},
        {"null array", Bytes(), ModelFileResult::Failed, nullptr, "(null)", 1, ModelFileResult::Failed, false},
        {"length 0", ArrayOf(File(Concat({kVersion1, kLength0AndChecksum, kPairKV}), kBody)), ModelFileResult::BadPayloadLength,
         nullptr, "k=v;", 0, ModelFileResult::Ok, true},
        {"one byte short", ArrayOf(Raw(good.begin(), good.end() - 1)), ModelFileResult::BadPayloadLength, nullptr, "k=v;", 0,
         ModelFileResult::Ok, true},
        {"a changed body byte", ArrayOf(changed), ModelFileResult::ChecksumMismatch, nullptr, "k=v;", 0, ModelFileResult::Ok, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the error counts start from zero.
        LogCapture log;
        // Both out arguments start with stale content. A reader that returned early without
        // clearing them would leave "a" or "stale=x;" behind and fail the checks.
        Ref<LevelDocumentMessage> level = LevelA();
        Ref<Pairs> metadata = PairsOf({{"stale", "x"}});
        EXPECT_EQ(ModelFileCodec::Deserialize(c.data, Out(level), Out(metadata)), c.result);
        // A level that is null where one was expected is recorded as a failure and not
        // dereferenced, so the remaining cases still run.
        if (c.text == nullptr)
            EXPECT_TRUE(level.IsNull());
        else if (!level.IsNull())
            EXPECT_EQ(level->Text->ToUtf8(), c.text);
        else
            ADD_FAILURE() << "no level";
        EXPECT_EQ(Describe(metadata), c.pairs);
        EXPECT_EQ(CountOf(log, LogType::Error), c.errors);

        // Starts as a real object for the same reason: the cases without a header pass only if
        // ReadHeader sets it to null.
        Ref<LevelFileHeaderMessage> header = ScriptRuntime::New<LevelFileHeaderMessage>();
        EXPECT_EQ(ModelFileCodec::ReadHeader(c.data, Out(header)), c.headerResult);
        EXPECT_EQ(!header.IsNull(), c.headerPresent);
        // The capture still holds the errors of Deserialize, so the count must be unchanged and
        // not zero.
        EXPECT_EQ(CountOf(log, LogType::Error), c.errors) << "the header reader never logs";
    }
}
} // namespace HandMadeLevelFiles
} // namespace GameTests
