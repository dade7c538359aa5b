// System.IO.BinaryReader and BinaryWriter: numbers and strings round-trip little-endian, the 7-bit
// length prefix at its byte boundaries, and each malformed prefix raising the class library's exception
// before a string of that length is allocated.
#include "StandIns/ScriptRuntime/BinaryReader.h"
#include "StandIns/ScriptRuntime/BinaryWriter.h"

#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace BinaryReaderTests
{
using ScriptRuntime::Ref;
using ScriptRuntimeTests::RaisedBy;
using ScriptRuntimeTests::RuntimeTest;
using System::IO::BinaryReader;
using System::IO::BinaryWriter;
using System::IO::MemoryStream;

class BinaryReaderTest : public RuntimeTest
{
protected:
    static Ref<MemoryStream> StreamOver(const std::vector<uint8_t>& bytes)
    {
        return ScriptRuntime::New<MemoryStream>(
            ScriptRuntimeTests::BytesOf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    }
    static Ref<BinaryReader> ReaderOver(const std::vector<uint8_t>& bytes)
    {
        return ScriptRuntime::New<BinaryReader>(StreamOver(bytes));
    }
    static std::vector<uint8_t> Written(const Ref<MemoryStream>& stream)
    {
        Ref<System::Array<uint8_t>> bytes = stream->ToArray();
        return std::vector<uint8_t>(bytes->Data(), bytes->Data() + bytes->Length());
    }
};

TEST_F(BinaryReaderTest, WritesAndReadsThePrefixAtEachByteBoundary)
{
    struct Case
    {
        int32_t value;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x80, 0x80, 0x01}},
        {INT32_MAX, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
        {-1, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        Ref<MemoryStream> stream = ScriptRuntime::New<MemoryStream>();
        ScriptRuntime::New<BinaryWriter>(stream)->Write7BitEncodedInt(c.value);
        EXPECT_EQ(Written(stream), c.bytes);
        EXPECT_EQ(ReaderOver(c.bytes)->Read7BitEncodedInt(), c.value);
    }
}

TEST_F(BinaryReaderTest, ReadsStringsWhosePrefixNeedsOneTwoOrThreeBytes)
{
    for (int32_t length : {127, 128, 16383, 16384})
    {
        SCOPED_TRACE(length);
        Ref<MemoryStream> stream = ScriptRuntime::New<MemoryStream>();
        Ref<BinaryWriter> writer = ScriptRuntime::New<BinaryWriter>(stream);
        writer->Write(System::String::New(std::u16string(static_cast<size_t>(length), u'q')));
        writer->Write(int32_t(-7));
        stream->set_Position(0);
        Ref<BinaryReader> reader = ScriptRuntime::New<BinaryReader>(stream);
        EXPECT_EQ(reader->ReadString()->GetLength(), length);
        EXPECT_EQ(reader->ReadInt32(), -7);
    }
}

TEST_F(BinaryReaderTest, RaisesBeforeAllocatingWhenThePrefixIsMalformed)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* exception;
    };
    const Case cases[] = {
        {"six bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, "System.FormatException"},
        {"negative", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, "System.IO.IOException"},
        {"beyond the data", {0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a', 'b'}, "System.IO.EndOfStreamException"},
        {"one byte short", {0x03, 'a', 'b'}, "System.IO.EndOfStreamException"},
        {"prefix cut off", {0x80}, "System.IO.EndOfStreamException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<BinaryReader> reader = ReaderOver(c.bytes);
        EXPECT_EQ(RaisedBy([&] { reader->ReadString(); }), c.exception);
    }
}

TEST_F(BinaryReaderTest, RoundTripsNumbersLittleEndianWhenWrittenInTurn)
{
    Ref<MemoryStream> stream = ScriptRuntime::New<MemoryStream>();
    Ref<BinaryWriter> writer = ScriptRuntime::New<BinaryWriter>(stream);
    writer->Write(int32_t(0x01020304));
    writer->Write(true);
    writer->Write(uint8_t(0xAB));
    writer->Write(int16_t(-2));
    writer->Write(int64_t(-3));
    writer->Write(1.5f);
    writer->Write(-0.25);
    writer->Write(System::String::New(u"\u00FC"));
    const std::vector<uint8_t> bytes = Written(stream);
    ASSERT_EQ(bytes.size(), 4u + 1 + 1 + 2 + 8 + 4 + 8 + 3);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 3, bytes.end()), (std::vector<uint8_t>{2, 0xC3, 0xBC}));

    Ref<BinaryReader> reader = ReaderOver(bytes);
    EXPECT_EQ(reader->ReadInt32(), 0x01020304);
    EXPECT_TRUE(reader->ReadBoolean());
    EXPECT_EQ(reader->ReadByte(), 0xAB);
    EXPECT_EQ(reader->ReadInt16(), -2);
    EXPECT_EQ(reader->ReadInt64(), -3);
    EXPECT_EQ(reader->ReadSingle(), 1.5f);
    EXPECT_EQ(reader->ReadDouble(), -0.25);
    EXPECT_EQ(reader->ReadString()->View(), u"\u00FC");
    EXPECT_EQ(RaisedBy([&] { reader->ReadInt32(); }), "System.IO.EndOfStreamException");
    EXPECT_EQ(reader->ReadBytes(5)->Length(), 0);
}

TEST_F(BinaryReaderTest, DecodesAndEncodesTextThroughItsEncoding)
{
    // The reader replaces malformed bytes by default; the writer refuses an unpaired surrogate.
    EXPECT_EQ(ReaderOver({2, 'a', 0xFF})->ReadString()->View(), u"a\uFFFD");
    Ref<BinaryReader> strict = ScriptRuntime::New<BinaryReader>(
        StreamOver({2, 'a', 0xFF}), ScriptRuntime::New<System::Text::UTF8Encoding>(false, true));
    EXPECT_EQ(RaisedBy([&] { strict->ReadString(); }), "System.Text.DecoderFallbackException");
    Ref<MemoryStream> stream = ScriptRuntime::New<MemoryStream>();
    Ref<BinaryWriter> writer = ScriptRuntime::New<BinaryWriter>(stream);
    EXPECT_EQ(RaisedBy([&] { writer->Write(System::String::New(u"\xD800")); }), "System.Text.EncoderFallbackException");
    EXPECT_EQ(stream->get_Length(), 0); // nothing written, not even the prefix
}

TEST_F(BinaryReaderTest, ClosesTheStreamUnlessLeftOpenWhenDisposed)
{
    Ref<MemoryStream> closed = ScriptRuntime::New<MemoryStream>();
    ScriptRuntime::New<BinaryWriter>(closed)->Dispose();
    EXPECT_FALSE(closed->get_CanWrite());
    Ref<MemoryStream> kept = ScriptRuntime::New<MemoryStream>();
    ScriptRuntime::New<BinaryReader>(kept, System::Text::Encoding::get_UTF8(), true)->Dispose();
    EXPECT_TRUE(kept->get_CanRead());
    Ref<BinaryReader> reader = ScriptRuntime::New<BinaryReader>(kept);
    reader->Close();
    EXPECT_EQ(RaisedBy([&] { reader->ReadByte(); }), "System.ObjectDisposedException");
}
} // namespace BinaryReaderTests
