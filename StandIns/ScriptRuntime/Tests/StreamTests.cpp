// System.IO.MemoryStream through the Stream base: reads and seeks move one position, reads stop at
// the end, and each misuse raises the class library's exception without moving the position.
#include "StandIns/ScriptRuntime/Stream.h"

#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace StreamTests
{
using ScriptRuntime::ManagedException;
using ScriptRuntime::Ref;
using System::IO::MemoryStream;
using System::IO::SeekOrigin;
using System::IO::Stream;
using ScriptRuntimeTests::RaisedBy;
using ScriptRuntimeTests::RuntimeTest;

class MemoryStreamTest : public RuntimeTest
{
protected:
    // A stream over the ten bytes 0 to 9, seen as the base class.
    Ref<Stream> MakeStream()
    {
        // Each byte equals its index, so a value that was read tells the position it came from.
        Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(10);
        for (int32_t i = 0; i < 10; ++i)
            (*bytes)[i] = static_cast<uint8_t>(i);
        return ScriptRuntime::New<MemoryStream>(bytes);
    }
};

TEST_F(MemoryStreamTest, ReadsAndSeeksMoveOnePositionWhenUsedInTurn)
{
    Ref<Stream> stream = MakeStream();
    EXPECT_TRUE(stream->get_CanRead());
    EXPECT_TRUE(stream->get_CanSeek());
    EXPECT_EQ(stream->get_Length(), 10);

    Ref<System::Array<uint8_t>> buffer = System::Array<uint8_t>::New(8);
    // Bytes 0 to 3 land in slots 2 to 5, which is why slot 5 holds 3 and the position becomes 4.
    EXPECT_EQ(stream->Read(buffer, 2, 4), 4);
    EXPECT_EQ((*buffer)[1], 0); // before the offset: untouched
    EXPECT_EQ((*buffer)[2], 0);
    EXPECT_EQ((*buffer)[5], 3);
    EXPECT_EQ(stream->get_Position(), 4);

    struct Step
    {
        int64_t offset;
        SeekOrigin origin;
        int64_t position;
    };
    // The steps build on each other: 3 from the start, 3 + 2 = 5 from there, then 10 - 1 = 9 from
    // the end. The reads below rely on that last position.
    const Step steps[] = {{3, SeekOrigin::Begin, 3}, {2, SeekOrigin::Current, 5}, {-1, SeekOrigin::End, 9}};
    for (const Step& step : steps)
        EXPECT_EQ(stream->Seek(step.offset, step.origin), step.position);

    // One byte is left: a read of five gets it, the next gets nothing.
    EXPECT_EQ(stream->Read(buffer, 0, 5), 1);
    EXPECT_EQ((*buffer)[0], 9);
    EXPECT_EQ(stream->Read(buffer, 0, 5), 0);
    // Past the end is a position, not an error; reading there gives nothing.
    EXPECT_EQ(stream->Seek(5, SeekOrigin::End), 15);
    EXPECT_EQ(stream->Read(buffer, 0, 1), 0);
    // A count of zero is no misuse, even past the end.
    EXPECT_EQ(stream->Read(buffer, 0, 0), 0);
}

TEST_F(MemoryStreamTest, RaisesAndKeepsItsPositionWhenMisused)
{
    Ref<Stream> stream = MakeStream();
    // A position other than zero, so that a call which resets it or moves it in part would be
    // noticed.
    stream->Seek(4, SeekOrigin::Begin);
    Ref<System::Array<uint8_t>> buffer = System::Array<uint8_t>::New(10);
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* exception;
    };
    // Each call is wrapped so that it runs only inside RaisedBy. The ranges are judged against the
    // ten-byte buffer and position 4: 8 + 5 = 13 runs past the buffer, and 4 - 5 = -1 lies before
    // the start.
    const Case cases[] = {
        {"null buffer", [&] { stream->Read(Ref<System::Array<uint8_t>>(), 0, 1); }, "System.ArgumentNullException"},
        {"negative offset", [&] { stream->Read(buffer, -1, 1); }, "System.ArgumentOutOfRangeException"},
        {"negative count", [&] { stream->Read(buffer, 0, -1); }, "System.ArgumentOutOfRangeException"},
        {"range past the buffer", [&] { stream->Read(buffer, 8, 5); }, "System.ArgumentException"},
        {"before the start", [&] { stream->Seek(-5, SeekOrigin::Current); }, "System.IO.IOException"},
        {"unknown origin", [&] { stream->Seek(0, static_cast<SeekOrigin>(3)); }, "System.ArgumentException"},
        {"negative position", [&] { stream->set_Position(-1); }, "System.ArgumentOutOfRangeException"},
        {"no array", [] { ScriptRuntime::New<MemoryStream>(Ref<System::Array<uint8_t>>()); },
         "System.ArgumentNullException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RaisedBy(c.call), c.exception);
        // All cases share one stream, so the position is checked after each, and a move is blamed
        // on the case that made it.
        EXPECT_EQ(stream->get_Position(), 4);
    }
}

TEST_F(MemoryStreamTest, NeitherReadsNorSeeksWhenClosed)
{
    Ref<Stream> stream = MakeStream();
    stream->Dispose();
    // The two queries answer false on a closed stream, while reading, seeking and asking for the
    // length raise.
    EXPECT_FALSE(stream->get_CanRead());
    EXPECT_FALSE(stream->get_CanSeek());
    Ref<System::Array<uint8_t>> buffer = System::Array<uint8_t>::New(4);
    EXPECT_EQ(RaisedBy([&] { stream->Read(buffer, 0, 1); }), "System.ObjectDisposedException");
    EXPECT_EQ(RaisedBy([&] { stream->Seek(0, SeekOrigin::Begin); }), "System.ObjectDisposedException");
    EXPECT_EQ(RaisedBy([&] { stream->get_Length(); }), "System.ObjectDisposedException");
}

TEST_F(MemoryStreamTest, BaseClassMethodsDispatchToTheMemoryStreamWhenInvokedByName)
{
    ScriptRuntime::Class* streamClass = ScriptRuntime::ClassOf<Stream>();
    ASSERT_NE(streamClass, nullptr);
    EXPECT_TRUE(streamClass->IsAbstract());
    // Looked up on the abstract base with the parameter count. The record has no body of its own
    // to run for a MemoryStream, so the call has to dispatch on the object it is given.
    const ScriptRuntime::Method* seek = streamClass->FindMethod("Seek", 2);
    const ScriptRuntime::Method* length = streamClass->FindMethod("get_Length", 0);
    ASSERT_NE(seek, nullptr);
    ASSERT_NE(length, nullptr);

    Ref<Stream> stream = MakeStream();
    int64_t offset = -2;
    SeekOrigin origin = SeekOrigin::End;
    // Arguments are passed as addresses of the values, so the locals must live through the call.
    void* args[] = {&offset, &origin};
    System::Exception* exception = nullptr;
    System::Object* result = ScriptRuntime::InvokeMethod(seek, stream.GetObject(), nullptr, args, &exception);
    ASSERT_EQ(exception, nullptr);
    // The result comes back boxed and is opened only once no exception is known. Two before the
    // end of ten bytes is 8.
    EXPECT_EQ(ScriptRuntime::Unbox<int64_t>(result), 8);
    result = ScriptRuntime::InvokeMethod(length, stream.GetObject(), nullptr, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(ScriptRuntime::Unbox<int64_t>(result), 10);
}

TEST_F(MemoryStreamTest, GrowsAndFillsGapsWithZerosWhenWrittenPastTheEnd)
{
    // Made without an array, so the stream owns storage that can grow.
    Ref<MemoryStream> stream = ScriptRuntime::New<MemoryStream>();
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(3);
    (*bytes)[0] = 7;
    (*bytes)[1] = 8;
    (*bytes)[2] = 9;
    // Offset 1 skips the 7, so the stream starts with 8.
    stream->Write(bytes, 1, 2);  // 8 9
    stream->set_Position(300);    // past the first capacity
    // The byte goes to index 300, which makes the length 301. Indexes 2 to 299 were never written
    // and must read as zero.
    stream->WriteByte(5);
    EXPECT_EQ(stream->get_Length(), 301);
    EXPECT_EQ(stream->get_Position(), 301);
    Ref<System::Array<uint8_t>> copy = stream->ToArray();
    // The copy has the length of the content, not of the storage.
    ASSERT_EQ(copy->Length(), 301);
    EXPECT_EQ((*copy)[0], 8);
    EXPECT_EQ((*copy)[1], 9);
    EXPECT_EQ((*copy)[150], 0);
    EXPECT_EQ((*copy)[300], 5);

    stream->SetLength(1); // shrinks; a later longer length reads zeros, not the old bytes
    // The position was 301 and is pulled back to the new end.
    EXPECT_EQ(stream->get_Position(), 1);
    stream->SetLength(2);
    stream->set_Position(0);
    EXPECT_EQ(stream->ReadByte(), 8);
    EXPECT_EQ(stream->ReadByte(), 0);
    // At the end ReadByte gives -1, which sets it apart from the zero byte read just before.
    EXPECT_EQ(stream->ReadByte(), -1);
    stream->Close();
    EXPECT_EQ(stream->ToArray()->Length(), 2); // still answers once closed
    EXPECT_EQ(RaisedBy([&] { stream->WriteByte(1); }), "System.ObjectDisposedException");
}

TEST_F(MemoryStreamTest, RefusesToGrowOrWriteWhenMadeOverAnArray)
{
    Ref<System::Array<uint8_t>> backing = System::Array<uint8_t>::New(4);
    Ref<MemoryStream> fixed = ScriptRuntime::New<MemoryStream>(backing);
    // Shares the array with the other stream, but the false makes it refuse writes.
    Ref<MemoryStream> readOnly = ScriptRuntime::New<MemoryStream>(backing, false);
    Ref<System::Array<uint8_t>> two = System::Array<uint8_t>::New(2);
    (*two)[0] = 1;
    (*two)[1] = 2;
    // From 2, two bytes end exactly at the array's length of 4. One more would need a fifth byte,
    // so the next write raises and the length stays 4.
    fixed->set_Position(2);
    fixed->Write(two, 0, 2); // fits: writes through to the shared array
    EXPECT_EQ((*backing)[3], 2);
    EXPECT_EQ(RaisedBy([&] { fixed->Write(two, 0, 1); }), "System.NotSupportedException");
    EXPECT_EQ(fixed->get_Length(), 4);
    EXPECT_FALSE(readOnly->get_CanWrite());
    EXPECT_EQ(RaisedBy([&] { readOnly->Write(two, 0, 1); }), "System.NotSupportedException");
    // Refused although a length of 1 would fit: a stream that cannot be written cannot be
    // shortened either.
    EXPECT_EQ(RaisedBy([&] { readOnly->SetLength(1); }), "System.NotSupportedException");
}
} // namespace StreamTests
