// ManagedStreamHelpers as the engine's stream reader reaches it: its three members found by name and
// invoked with a result address, over a memory stream, a closed one and one that cannot seek. Every
// refusal leaves the result slot as it was.
#include "ScriptAPI/Core/ManagedStreamHelpers.h"

#include "ScriptAPI/Core/Tests/ScriptAPITestRuntime.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ManagedStreamHelpersTests
{
using QuarnEngine::ManagedStreamHelpers;
using ScriptRuntime::Ref;
using System::IO::SeekOrigin;
using System::IO::Stream;

// Readable, never seekable: what a network or pipe stream looks like to the reader.
class ForwardOnlyStream final : public Stream
{
    SCRIPT_CLASS(ForwardOnlyStream, Stream)

public:
    bool get_CanRead() override { return true; }
    bool get_CanSeek() override { return false; }
    int64_t get_Length() override { return 0; }
    int64_t get_Position() override { return 0; }
    void set_Position(int64_t) override {}
    int32_t Read(Ref<System::Array<uint8_t>>, int32_t, int32_t) override { return 0; }
    int64_t Seek(int64_t, SeekOrigin) override { return 0; }
};

class ManagedStreamHelpersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ScriptAPITests::EnsureCoreModuleScripts();
        static const bool s_Registered = [] {
            ScriptRuntime::DefineClass<ForwardOnlyStream>(ScriptRuntime::RegisterImage("StreamHelperTests.dll"),
                                                          "StreamHelperTests", "ForwardOnlyStream");
            return true;
        }();
        (void)s_Registered;
    }
    void TearDown() override { ScriptRuntime::DrainDeferredReleases(); }

    static const ScriptRuntime::Method* Member(const char* name, int32_t paramCount)
    {
        return ScriptRuntime::ClassOf<ManagedStreamHelpers>()->FindMethod(name, paramCount);
    }

    static Ref<Stream> MemoryStreamOfTenBytes()
    {
        Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(10);
        for (int32_t i = 0; i < 10; ++i)
            (*bytes)[i] = static_cast<uint8_t>(10 + i);
        return ScriptRuntime::New<System::IO::MemoryStream>(bytes);
    }

    struct Outcome
    {
        std::string exception; // the class's full name, "" when none
        std::string message;   // without the parameter line
        std::string paramName;
    };
    static Outcome Invoke(const ScriptRuntime::Method* method, std::vector<void*> args)
    {
        System::Exception* thrown = nullptr;
        ScriptRuntime::InvokeMethod(method, nullptr, nullptr, args.data(), &thrown);
        Outcome outcome;
        if (thrown == nullptr)
            return outcome;
        outcome.exception = thrown->GetClass()->GetFullName();
        if (Ref<System::String> message = thrown->System::Exception::GetMessage())
            outcome.message = message->ToUtf8();
        if (auto* argument = ScriptRuntime::As<System::ArgumentException>(thrown).Get())
            if (Ref<System::String> param = argument->GetParamName())
                outcome.paramName = param->ToUtf8();
        return outcome;
    }
};

TEST_F(ManagedStreamHelpersTest, WritesEachResultToTheAddressWhenTheStreamReadsAndSeeks)
{
    const ScriptRuntime::Method* read = Member("ManagedStreamRead", 5);
    const ScriptRuntime::Method* seek = Member("ManagedStreamSeek", 4);
    const ScriptRuntime::Method* length = Member("ManagedStreamLength", 2);
    ASSERT_TRUE(read != nullptr && seek != nullptr && length != nullptr);
    EXPECT_TRUE(read->IsStatic());

    Ref<Stream> stream = MemoryStreamOfTenBytes();
    System::Object* streamObject = stream.GetObject();

    int64_t lengthResult = -1;
    void* lengthAddress = &lengthResult;
    EXPECT_EQ(Invoke(length, {streamObject, &lengthAddress}).exception, "");
    EXPECT_EQ(lengthResult, 10);

    // The reader's slot may sit at any address: an int32 result one byte into a buffer.
    Ref<System::Array<uint8_t>> buffer = System::Array<uint8_t>::New(6);
    unsigned char slot[8] = {};
    void* readAddress = slot + 1;
    int32_t offset = 1;
    int32_t count = 4;
    EXPECT_EQ(Invoke(read, {buffer.GetObject(), &offset, &count, streamObject, &readAddress}).exception, "");
    int32_t readResult = 0;
    std::memcpy(&readResult, slot + 1, sizeof(readResult));
    EXPECT_EQ(readResult, 4);
    EXPECT_EQ((*buffer)[0], 0);
    EXPECT_EQ((*buffer)[1], 10);
    EXPECT_EQ((*buffer)[4], 13);

    struct Case
    {
        int64_t offset;
        uint32_t origin;
        int64_t position;
    };
    const Case cases[] = {{2, 1, 6}, {-3, 2, 7}, {0, 0, 0}, {12, 0, 12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.origin);
        int64_t seekOffset = c.offset;
        uint32_t origin = c.origin;
        int64_t position = -1;
        void* seekAddress = &position;
        EXPECT_EQ(Invoke(seek, {&seekOffset, &origin, streamObject, &seekAddress}).exception, "");
        EXPECT_EQ(position, c.position);
    }
    // At 12, past the end: the read succeeds with nothing read.
    readResult = -1;
    void* plainAddress = &readResult;
    EXPECT_EQ(Invoke(read, {buffer.GetObject(), &offset, &count, streamObject, &plainAddress}).exception, "");
    EXPECT_EQ(readResult, 0);
}

TEST_F(ManagedStreamHelpersTest, RaisesBeforeTouchingTheStreamWhenTheAddressOrStreamIsUnusable)
{
    Ref<Stream> open = MemoryStreamOfTenBytes();
    Ref<Stream> closed = MemoryStreamOfTenBytes();
    closed->Close();
    Ref<Stream> forwardOnly = ScriptRuntime::New<ForwardOnlyStream>();

    struct Case
    {
        const char* name;
        System::Object* stream;
        bool zeroAddress;
        const char* exception;
        const char* message;
    };
    const Case cases[] = {
        // The address is checked first, even when the stream is missing too.
        {"zero address", nullptr, true, "System.ArgumentException", "Return value address cannot be 0."},
        {"zero address, good stream", open.GetObject(), true, "System.ArgumentException",
         "Return value address cannot be 0."},
        {"null stream", nullptr, false, "System.ArgumentNullException", "Stream reference cannot be null."},
        {"closed stream", closed.GetObject(), false, "System.ArgumentException", "Stream must be readable."},
        {"unseekable stream", forwardOnly.GetObject(), false, "System.ArgumentException", "Stream must be seekable."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int64_t result = 77;
        void* address = c.zeroAddress ? nullptr : &result;
        const std::string expectedParam = c.zeroAddress ? "returnValueAddress" : "stream";

        Outcome length = Invoke(Member("ManagedStreamLength", 2), {c.stream, &address});
        EXPECT_EQ(length.exception, c.exception);
        EXPECT_EQ(length.message, c.message);
        EXPECT_EQ(length.paramName, expectedParam);

        int64_t offset = 0;
        uint32_t origin = 0;
        Outcome seek = Invoke(Member("ManagedStreamSeek", 4), {&offset, &origin, c.stream, &address});
        EXPECT_EQ(seek.exception, c.exception);
        EXPECT_EQ(seek.paramName, expectedParam);

        Ref<System::Array<uint8_t>> buffer = System::Array<uint8_t>::New(4);
        int32_t start = 0;
        int32_t count = 4;
        Outcome read = Invoke(Member("ManagedStreamRead", 5), {buffer.GetObject(), &start, &count, c.stream, &address});
        EXPECT_EQ(read.exception, c.exception);
        EXPECT_EQ(read.paramName, expectedParam);

        EXPECT_EQ(result, 77);
    }
}

TEST_F(ManagedStreamHelpersTest, PassesTheStreamsOwnExceptionOnWhenTheStreamRefuses)
{
    Ref<Stream> stream = MemoryStreamOfTenBytes();
    int64_t result = 77;
    void* address = &result;
    int64_t offset = -1;
    uint32_t origin = 0;
    EXPECT_EQ(Invoke(Member("ManagedStreamSeek", 4), {&offset, &origin, stream.GetObject(), &address}).exception,
              "System.IO.IOException");
    origin = 3;
    offset = 0;
    EXPECT_EQ(Invoke(Member("ManagedStreamSeek", 4), {&offset, &origin, stream.GetObject(), &address}).exception,
              "System.ArgumentException");
    Ref<System::Array<uint8_t>> buffer = System::Array<uint8_t>::New(4);
    int32_t start = 2;
    int32_t count = 4;
    EXPECT_EQ(Invoke(Member("ManagedStreamRead", 5), {buffer.GetObject(), &start, &count, stream.GetObject(), &address})
                  .exception,
              "System.ArgumentException");
    EXPECT_EQ(result, 77);
}
} // namespace ManagedStreamHelpersTests
