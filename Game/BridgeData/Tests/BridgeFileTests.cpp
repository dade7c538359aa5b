// Bridge files: the round trip, the layout, the older form behind versions other than 3, and every
// damaged file failing with exactly one logged error and no model.
#include "Game/BridgeData/BridgeFile.h"
#include "Game/Tests/LogCounting.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace GameTests
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::BridgeFile;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

namespace
{
using Bytes = Ref<System::Array<uint8_t>>;

// Three segments that differ in kind, points and mode, so that mixed-up order or fields show. The
// last, i = 2, has kind 2, start (1, -1), end (2, 3) and mode 2. The shift is set to something
// other than NotShifted, so losing it on the way shows too.
Ref<BridgeModelMessage> SampleBridge()
{
    Ref<BridgeModelMessage> model = ScriptRuntime::New<BridgeModelMessage>();
    for (int32_t i = 0; i < 3; ++i)
        model->Segments->Add(ScriptRuntime::New<PackedSegment>(i, ScriptRuntime::New<Vector2Message>(i * 0.5f, -1.0f),
                                                               ScriptRuntime::New<Vector2Message>(2.0f, i * 1.5f), i % 3));
    model->Shift = ShiftState::Shifted;
    return model;
}

Bytes Written(const Ref<BridgeModelMessage>& model)
{
    Bytes bytes;
    // EXPECT_TRUE, because ASSERT_TRUE needs a function that returns void; after a failed write
    // the caller gets null bytes.
    EXPECT_TRUE(BridgeFile::Write(model, Out(bytes)));
    return bytes;
}

// Copies the first bytes into a new array and leaves the source whole for the next cut. The length
// must not exceed the source's, as nothing here checks it.
Bytes Prefix(const Bytes& bytes, int32_t length)
{
    Bytes prefix = System::Array<uint8_t>::New(length);
    std::copy(bytes->Data(), bytes->Data() + length, prefix->Data());
    return prefix;
}

// A file of the older form: a header with the version, then the older bridge (when given).
Bytes OlderFile(int32_t version, const Ref<LegacyBridgeModelMessage>& legacy)
{
    Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>();
    Ref<TessarineSerializer> serializer = ScriptRuntime::New<TessarineSerializer>();
    Ref<BridgeFileHeaderMessage> header = ScriptRuntime::New<BridgeFileHeaderMessage>();
    // The cast lets a test write a version number freely, such as the 4 that Read then sends to
    // the older form.
    header->Version = static_cast<BridgeFormatVersion>(version);
    serializer->WriteDocument(stream, header, ScriptRuntime::TypeOf<BridgeFileHeaderMessage>());
    if (!legacy.IsNull())
        serializer->WriteDocument(stream, legacy, ScriptRuntime::TypeOf<LegacyBridgeModelMessage>());
    return stream->ToArray();
}

// Sets both points, which the converter requires; a segment made without this helper has neither,
// and the test of damaged files uses that.
Ref<LegacySegmentMessage> LegacySegment(SegmentKind kind, float x0, float y0, float x1, float y1, SegmentMode mode)
{
    Ref<LegacySegmentMessage> segment = ScriptRuntime::New<LegacySegmentMessage>();
    segment->Kind = kind;
    segment->Start = ScriptRuntime::New<Vector2Message>(x0, y0);
    segment->End = ScriptRuntime::New<Vector2Message>(x1, y1);
    segment->Mode = mode;
    return segment;
}

// Reads the file, expecting failure with one error and nothing else logged but the older form's warning.
void ExpectRefused(const Bytes& bytes, int warnings = 0)
{
    // A capture of its own for each call, so the entries of one bad file are not counted with the
    // next.
    LogCapture log;
    // Starts non-null, so the null check below proves that Read cleared it.
    Ref<BridgeModelMessage> model = ScriptRuntime::New<BridgeModelMessage>();
    EXPECT_FALSE(BridgeFile::Read(bytes, Out(model)));
    EXPECT_TRUE(model.IsNull());
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
    EXPECT_EQ(CountOf(log, LogType::Warning), warnings);
    // The total catches entries of other types: with one expected warning it must be 2.
    EXPECT_EQ(log.GetEntries().size(), static_cast<size_t>(1 + warnings));
}
} // namespace

TEST(BridgeFile, WrittenModelReadsBackEqual)
{
    Ref<BridgeModelMessage> model = SampleBridge();
    Bytes bytes = Written(model);
    Ref<BridgeModelMessage> read;
    // Begun after the write, so it is the read alone that must log nothing.
    LogCapture log;
    ASSERT_TRUE(BridgeFile::Read(bytes, Out(read)));
    EXPECT_EQ(log.GetEntries().size(), 0u);
    ASSERT_EQ(read->Segments->Count(), model->Segments->Count());
    // Both sides are compared in packed form, so rounding done when the sample was packed makes no
    // difference.
    for (int32_t i = 0; i < model->Segments->Count(); ++i)
        EXPECT_EQ((*read->Segments)[i]->Word, (*model->Segments)[i]->Word) << "segment " << i;
    EXPECT_EQ(read->Shift, ShiftState::Shifted);
}

TEST(BridgeFile, FileStartsWithTheHeadersLengthThenAVersionThreeHeader)
{
    // Fixes the layout byte for byte: a 4-byte count, 3 header bytes and another 4-byte count, 11
    // in all. A round trip alone would still pass if writer and reader changed together.
    Bytes bytes = Written(ScriptRuntime::New<BridgeModelMessage>());
    const std::vector<uint8_t> expected{0x03, 0x00, 0x00, 0x00, 0xA8, 0x01, 0x03, // header: field 21 = 3
                                        0x00, 0x00, 0x00, 0x00};                  // an empty bridge is no bytes
    EXPECT_EQ(std::vector<uint8_t>(bytes->Data(), bytes->Data() + bytes->Length()), expected);
}

TEST(BridgeFile, WriteFailsWithOneErrorAndNoBytesWhenTheModelCannotBeWritten)
{
    Ref<BridgeModelMessage> unwritable = SampleBridge();
    unwritable->Shift = static_cast<ShiftState>(5);
    // The two fail at different points: the null model at the check before the try block, the
    // shift in the serializer, whose exception Write turns into the logged error.
    for (const Ref<BridgeModelMessage>& model : {Ref<BridgeModelMessage>(), unwritable})
    {
        SCOPED_TRACE(model.IsNull() ? "null model" : "shift 5");
        LogCapture log;
        // One byte to begin with, so null afterwards shows that Write cleared it.
        Bytes bytes = System::Array<uint8_t>::New(1);
        EXPECT_FALSE(BridgeFile::Write(model, Out(bytes)));
        EXPECT_TRUE(bytes.IsNull());
        EXPECT_EQ(CountOf(log, LogType::Error), 1);
    }
}

TEST(BridgeFile, OtherVersionsAreReadAsTheOlderFormAfterOneWarning)
{
    Ref<LegacyBridgeModelMessage> legacy = ScriptRuntime::New<LegacyBridgeModelMessage>();
    legacy->Segments->Add(LegacySegment(SegmentKind::Kind3, -1.5f, 2.0f, 4.25f, 0.0f, SegmentMode::NotDrivable));
    legacy->Segments->Add(LegacySegment(SegmentKind::Kind1, 0.0f, 0.0f, 1.0f, 1.0f, SegmentMode::NotSet));
    // 3 is left out as the current version; 4 shows that a higher number takes the older path too.
    for (int32_t version : {1, 2, 4})
    {
        SCOPED_TRACE(version);
        LogCapture log;
        Ref<BridgeModelMessage> model;
        ASSERT_TRUE(BridgeFile::Read(OlderFile(version, legacy), Out(model)));
        EXPECT_EQ(CountOf(log, LogType::Warning), 1);
        EXPECT_EQ(log.GetEntries().size(), 1u);
        ASSERT_EQ(model->Segments->Count(), 2);
        Ref<PackedSegment> first = (*model->Segments)[0];
        EXPECT_EQ(first->GetKind(), 3);
        EXPECT_EQ(first->GetMode(), 2);
        EXPECT_EQ(first->GetStart().x, -1.5f);
        EXPECT_EQ(first->GetEnd().x, 4.0f) << "4.25 codes to the even 4.0";
        EXPECT_EQ((*model->Segments)[1]->GetKind(), 1);
        // The converter never sets the shift, so this is the value a new model starts with.
        EXPECT_EQ(model->Shift, ShiftState::NotShifted);
    }
}

TEST(BridgeFile, MissingOrEmptyBytesFailWithOneError)
{
    // Null and zero length leave Read at the same early check, before a header is read, so no
    // warning is expected.
    ExpectRefused(Bytes());
    ExpectRefused(System::Array<uint8_t>::New(0));
}

TEST(BridgeFile, EveryTruncationOfAValidFileFailsWithOneError)
{
    Bytes bytes = Written(SampleBridge());
    // Starts at 1, since zero bytes have their own test, and stops one short of the full length,
    // which is a valid file. Lengths up to 6 fail in the header, 7 leaves no model, and longer
    // ones break inside the second document. None yields a readable version other than 3, so no
    // warning is expected.
    for (int32_t length = 1; length < bytes->Length(); ++length)
    {
        SCOPED_TRACE(testing::Message() << "first " << length << " of " << bytes->Length() << " bytes");
        ExpectRefused(Prefix(bytes, length));
    }
}

TEST(BridgeFile, FileEndingAfterItsHeaderFailsWithOneError)
{
    Bytes bytes = Written(SampleBridge());
    ExpectRefused(Prefix(bytes, 7)); // the count and the header, nothing after them
    // The older path logs its warning before LegacyBridgeReader finds no model and logs the error.
    ExpectRefused(OlderFile(2, Ref<LegacyBridgeModelMessage>()), 1);
}

TEST(BridgeFile, DamagedFilesFailWithOneError)
{
    Ref<LegacyBridgeModelMessage> pointless = ScriptRuntime::New<LegacyBridgeModelMessage>();
    // The file itself can be read, so the refusal must come from the converter's own check of the
    // points, after the version warning.
    pointless->Segments->Add(ScriptRuntime::New<LegacySegmentMessage>());
    // No warning is allowed for these, so each must fail without reaching the older form. Version
    // 5 is turned down while the header is read, unlike version 4, which is read as an older file.
    const std::vector<std::vector<uint8_t>> damaged = {
        {0x03, 0x00, 0x00, 0x00, 0xA8, 0x01, 0x05},                        // version 5 is no member
        {0x03, 0x00, 0x00, 0x00, 0xA8, 0x01, 0x03, 0x02, 0x00, 0x00, 0x00, 0xA8, 0x01}, // shift cut short
        {0x03, 0x00, 0x00, 0x00, 0xA8, 0x01, 0x03, 0xFF, 0xFF, 0xFF, 0x7F, 0x08},       // count beyond the file
        {0x01, 0x00, 0x00, 0x00, 0x00},                                    // field number 0 in the header
    };
    for (const std::vector<uint8_t>& file : damaged)
    {
        Bytes bytes = System::Array<uint8_t>::New(static_cast<int32_t>(file.size()));
        std::copy(file.begin(), file.end(), bytes->Data());
        ExpectRefused(bytes);
    }
    // An older segment without its points cannot be converted.
    ExpectRefused(OlderFile(1, pointless), 1);
}
} // namespace GameTests
