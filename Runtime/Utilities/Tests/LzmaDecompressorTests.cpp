#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Tests/AllocationRecorder.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Utilities/Compression/Compression.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace LzmaDecompressorTests
{
using Bytes = std::vector<uint8_t>;

Bytes RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(generator());
    return bytes;
}

// Text-like data with repeats near and far (beyond the 1 MiB dictionary of the fixtures for the
// large case, so the decoder's window wraps).
Bytes CompressibleBytes(size_t size)
{
    static const char kWords[] = "joint link deck anchor cable truss road ";
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(kWords[(i * 7 / 5 + i / 1000) % (sizeof(kWords) - 1)]);
    return bytes;
}

// Raw LZMA1 as the archives store it: 5 property bytes, then the compressed bytes. Without the end
// mark the length is known only from outside, as in archive blocks.
Bytes EncodeLzma(const Bytes& data, bool endMark)
{
    lzma_options_lzma options;
    EXPECT_FALSE(lzma_lzma_preset(&options, 6));
    options.dict_size = 1u << 20;
    options.ext_flags = 0; // LZMA1EXT without LZMA_LZMA1EXT_ALLOW_EOPM: no end mark
    options.ext_size_low = 0;
    options.ext_size_high = 0;
    lzma_filter filters[2] = {{endMark ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA1EXT, &options},
                              {LZMA_VLI_UNKNOWN, nullptr}};
    Bytes stream(5);
    EXPECT_EQ(lzma_properties_encode(&filters[0], stream.data()), LZMA_OK);

    lzma_stream encoder = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_raw_encoder(&encoder, filters), LZMA_OK);
    encoder.next_in = data.data();
    encoder.avail_in = data.size();
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK)
    {
        uint8_t chunk[65536];
        encoder.next_out = chunk;
        encoder.avail_out = sizeof(chunk);
        result = lzma_code(&encoder, LZMA_FINISH);
        stream.insert(stream.end(), chunk, chunk + (sizeof(chunk) - encoder.avail_out));
    }
    EXPECT_EQ(result, LZMA_STREAM_END);
    lzma_end(&encoder);
    return stream;
}

void SetDictionarySize(Bytes& stream, uint32_t size)
{
    for (int i = 0; i < 4; ++i)
        stream[1 + i] = static_cast<uint8_t>(size >> (8 * i));
}

struct DecodeResult
{
    bool succeeded = false;
    size_t consumed = 0;
    Bytes output;
};

// One call over a copy of the input and a room of exactly the given size, so that a read or write
// past either buffer is caught by the sanitizer.
DecodeResult DecodeInOneCall(const Bytes& input, size_t room)
{
    const Bytes source = input;
    DecodeResult result;
    result.output.resize(room);
    size_t sourceSize = source.size();
    size_t outputSize = room;
    result.succeeded = LzmaDecompressor().Decompress(source.data(), &sourceSize, result.output.data(), &outputSize);
    if (result.succeeded)
    {
        result.consumed = sourceSize;
        result.output.resize(outputSize);
    }
    return result;
}

// Decodes the way an archive block reader does: input arrives in pieces of at most inputPiece
// bytes (at least the 5 property bytes first), output is asked for in windows of at most
// outputPiece bytes up to the expected size, and finish is set with the last piece of input.
// Input and output buffers are exactly sized copies, as in DecodeInOneCall.
DecodeResult DecodeInPieces(const Bytes& stream, size_t expectedSize, size_t inputPiece, size_t outputPiece)
{
    const LzmaDecompressor decompressor;
    void* state = nullptr;
    EXPECT_TRUE(decompressor.CreateStreamState(&state));
    const Bytes source = stream;
    DecodeResult result;
    result.output.resize(expectedSize);
    size_t position = 0;
    size_t produced = 0;
    int idleCalls = 0;
    while (produced < expectedSize && idleCalls < 2)
    {
        const size_t offered =
            std::min(std::max(inputPiece, position == 0 ? size_t(5) : size_t(1)), source.size() - position);
        const bool finish = position + offered == source.size();
        const size_t room = std::min(outputPiece, expectedSize - produced);
        size_t sourceSize = offered;
        size_t windowSize = room;
        if (!decompressor.DecompressStream(state, source.data() + position, &sourceSize,
                                           result.output.data() + produced, &windowSize, finish))
        {
            decompressor.ReleaseStreamState(state);
            return DecodeResult();
        }
        EXPECT_LE(sourceSize, offered);
        EXPECT_LE(windowSize, room);
        position += sourceSize;
        produced += windowSize;
        idleCalls = sourceSize == 0 && windowSize == 0 ? idleCalls + 1 : 0;
    }
    decompressor.ReleaseStreamState(state);
    result.succeeded = true;
    result.consumed = position;
    result.output.resize(produced);
    return result;
}

struct DataCase
{
    const char* name;
    Bytes data;
};

std::vector<DataCase> RoundTripCases()
{
    return {{"empty", {}},
            {"one byte", {0x5A}},
            {"small", CompressibleBytes(300)},
            {"large", CompressibleBytes(3 * 1024 * 1024 + 17)},
            {"incompressible", RandomBytes(100000, 1)}};
}
} // namespace LzmaDecompressorTests

TEST(LzmaDecompressor, RestoresDataWhenDecodedInOneCall)
{
    using namespace LzmaDecompressorTests;
    for (const DataCase& c : RoundTripCases())
    {
        for (const bool endMark : {true, false})
        {
            SCOPED_TRACE(testing::Message() << c.name << (endMark ? " with end mark" : " without end mark"));
            const Bytes stream = EncodeLzma(c.data, endMark);
            const DecodeResult exact = DecodeInOneCall(stream, c.data.size());
            ASSERT_TRUE(exact.succeeded);
            EXPECT_TRUE(exact.output == c.data);
            EXPECT_LE(exact.consumed, stream.size());
            if (!endMark && !c.data.empty())
            {
                EXPECT_EQ(exact.consumed, stream.size()); // the data ends with the stream
            }
            if (endMark)
            {
                // More room than data: the end mark stops the decoder, and every byte is used.
                const DecodeResult roomy = DecodeInOneCall(stream, c.data.size() + 64);
                ASSERT_TRUE(roomy.succeeded);
                EXPECT_TRUE(roomy.output == c.data);
                EXPECT_EQ(roomy.consumed, stream.size());
            }
        }
    }
}

TEST(LzmaDecompressor, StopsAtRoomWhenAskedForLessThanStreamHolds)
{
    using namespace LzmaDecompressorTests;
    const Bytes data = CompressibleBytes(50000);
    const Bytes stream = EncodeLzma(data, true);
    const size_t rooms[] = {0, 1, 4096, data.size() - 1};
    for (const size_t room : rooms)
    {
        SCOPED_TRACE(testing::Message() << "room=" << room);
        const DecodeResult result = DecodeInOneCall(stream, room);
        ASSERT_TRUE(result.succeeded);
        EXPECT_TRUE(std::equal(result.output.begin(), result.output.end(), data.begin()));
        EXPECT_EQ(result.output.size(), room);
        EXPECT_GE(result.consumed, 5u);
        EXPECT_LT(result.consumed, stream.size());
    }
}

TEST(LzmaDecompressor, RestoresDataWhenDecodedInPieces)
{
    using namespace LzmaDecompressorTests;
    struct PieceCase
    {
        size_t inputPiece;
        size_t outputPiece;
    };
    const PieceCase pieces[] = {{1, 1 << 30}, {7, 13}, {4096, 1}, {65536, 65536}, {1 << 30, 1000}, {1 << 30, 1 << 30}};
    for (const DataCase& c : RoundTripCases())
    {
        // One byte at a time is slow under the sanitizers; the large case runs with big pieces only.
        const bool large = c.data.size() > 1000000;
        for (const bool endMark : {true, false})
        {
            const Bytes stream = EncodeLzma(c.data, endMark);
            for (const PieceCase& p : pieces)
            {
                if (large && (p.inputPiece < 4096 || p.outputPiece < 1000))
                    continue;
                SCOPED_TRACE(testing::Message()
                             << c.name << (endMark ? " with end mark" : " without end mark") << " input piece "
                             << p.inputPiece << " output piece " << p.outputPiece);
                const DecodeResult result = DecodeInPieces(stream, c.data.size(), p.inputPiece, p.outputPiece);
                ASSERT_TRUE(result.succeeded);
                EXPECT_TRUE(result.output == c.data);
            }
        }
    }
}

TEST(LzmaDecompressor, ConsumesPropertiesOnlyWhenStreamStartsWithThemAlone)
{
    const LzmaDecompressor decompressor;
    const LzmaDecompressorTests::Bytes stream =
        LzmaDecompressorTests::EncodeLzma(LzmaDecompressorTests::CompressibleBytes(1000), true);
    uint8_t output[64];
    void* state = nullptr;
    ASSERT_TRUE(decompressor.CreateStreamState(&state));

    // Four bytes cannot hold the properties: refused, and the state still waits for them.
    size_t sourceSize = 4;
    size_t outputSize = sizeof(output);
    EXPECT_FALSE(decompressor.DecompressStream(state, stream.data(), &sourceSize, output, &outputSize, false));

    sourceSize = 5;
    outputSize = sizeof(output);
    ASSERT_TRUE(decompressor.DecompressStream(state, stream.data(), &sourceSize, output, &outputSize, false));
    EXPECT_EQ(sourceSize, 5u);
    EXPECT_EQ(outputSize, 0u);

    // The next call continues after the properties: they are not read again.
    sourceSize = stream.size() - 5;
    outputSize = sizeof(output);
    ASSERT_TRUE(decompressor.DecompressStream(state, stream.data() + 5, &sourceSize, output, &outputSize, false));
    EXPECT_EQ(outputSize, sizeof(output));
    EXPECT_TRUE(std::equal(output, output + sizeof(output), LzmaDecompressorTests::CompressibleBytes(64).begin()));
    decompressor.ReleaseStreamState(state);
}

TEST(LzmaDecompressor, FailsWhenStreamHasNoState)
{
    uint8_t input[8] = {0x5D, 0, 0, 1, 0, 0, 0, 0};
    uint8_t output[8];
    size_t sourceSize = sizeof(input);
    size_t outputSize = sizeof(output);
    EXPECT_FALSE(LzmaDecompressor().DecompressStream(nullptr, input, &sourceSize, output, &outputSize, false));
    LzmaDecompressor().ReleaseStreamState(nullptr); // ignored
}

TEST(LzmaDecompressor, ProducesNothingMoreWhenEndMarkWasReached)
{
    using namespace LzmaDecompressorTests;
    const LzmaDecompressor decompressor;
    const Bytes data = CompressibleBytes(2000);
    Bytes stream = EncodeLzma(data, true);
    const size_t streamSize = stream.size();
    stream.resize(streamSize + 16, 0xEE); // bytes after the stream belong to someone else
    void* state = nullptr;
    ASSERT_TRUE(decompressor.CreateStreamState(&state));
    Bytes output(data.size() + 100);
    size_t sourceSize = stream.size();
    size_t outputSize = output.size();
    ASSERT_TRUE(decompressor.DecompressStream(state, stream.data(), &sourceSize, output.data(), &outputSize, true));
    EXPECT_EQ(sourceSize, streamSize);
    ASSERT_EQ(outputSize, data.size());
    for (const bool finish : {false, true})
    {
        SCOPED_TRACE(testing::Message() << "finish=" << finish);
        sourceSize = 16;
        outputSize = output.size();
        EXPECT_TRUE(decompressor.DecompressStream(state, stream.data() + streamSize, &sourceSize, output.data(),
                                                  &outputSize, finish));
        EXPECT_EQ(sourceSize, 0u);
        EXPECT_EQ(outputSize, 0u);
    }
    decompressor.ReleaseStreamState(state);
}

TEST(LzmaDecompressor, StartsOverWhenStateIsCreatedAgain)
{
    using namespace LzmaDecompressorTests;
    const LzmaDecompressor decompressor;
    const Bytes first = CompressibleBytes(40000);
    const Bytes second = RandomBytes(3000, 5);
    const Bytes firstStream = EncodeLzma(first, true);
    const Bytes secondStream = EncodeLzma(second, false);

    void* state = nullptr;
    ASSERT_TRUE(decompressor.CreateStreamState(&state));
    void* const record = state;
    Bytes output(1000);
    size_t sourceSize = firstStream.size();
    size_t outputSize = output.size();
    ASSERT_TRUE(
        decompressor.DecompressStream(state, firstStream.data(), &sourceSize, output.data(), &outputSize, false));

    // Halfway through the first stream: the same record now expects a new stream's properties.
    ASSERT_TRUE(decompressor.CreateStreamState(&state));
    EXPECT_EQ(state, record);
    output.assign(second.size(), 0);
    sourceSize = secondStream.size();
    outputSize = output.size();
    ASSERT_TRUE(
        decompressor.DecompressStream(state, secondStream.data(), &sourceSize, output.data(), &outputSize, true));
    EXPECT_EQ(sourceSize, secondStream.size());
    EXPECT_TRUE(output == second);
    decompressor.ReleaseStreamState(state);
}

TEST(LzmaDecompressor, FailsWhenInputIsCutOff)
{
    using namespace LzmaDecompressorTests;
    const Bytes data = RandomBytes(60000, 3); // stored nearly 1:1, so every cut loses output
    for (const bool endMark : {true, false})
    {
        const Bytes stream = EncodeLzma(data, endMark);
        const size_t cuts[] = {0, 4, 5, 6, stream.size() / 4, stream.size() / 2, stream.size() - 200};
        for (const size_t cut : cuts)
        {
            SCOPED_TRACE(testing::Message() << (endMark ? "with" : "without") << " end mark, cut at " << cut);
            const Bytes truncated(stream.begin(), stream.begin() + cut);
            EXPECT_FALSE(DecodeInOneCall(truncated, data.size()).succeeded);
            if (cut < 5)
                continue;
            // All of it offered with finish: the stream cannot be completed.
            EXPECT_FALSE(DecodeInPieces(truncated, data.size(), 1 << 30, 1 << 30).succeeded);
            EXPECT_FALSE(DecodeInPieces(truncated, data.size(), 1000, 777).succeeded);
        }
    }
}

TEST(LzmaDecompressor, ReturnsDecodedPrefixWhenStreamWaitsForMoreInput)
{
    using namespace LzmaDecompressorTests;
    const LzmaDecompressor decompressor;
    const Bytes data = RandomBytes(60000, 4);
    const Bytes stream = EncodeLzma(data, false);
    void* state = nullptr;
    ASSERT_TRUE(decompressor.CreateStreamState(&state));
    Bytes output(data.size());
    size_t sourceSize = stream.size() / 2;
    size_t outputSize = output.size();
    // Without finish a stalled decoder is not an error: the rest of the input may still come.
    ASSERT_TRUE(decompressor.DecompressStream(state, stream.data(), &sourceSize, output.data(), &outputSize, false));
    EXPECT_EQ(sourceSize, stream.size() / 2);
    EXPECT_GT(outputSize, 0u);
    EXPECT_LT(outputSize, data.size());
    EXPECT_TRUE(std::equal(output.begin(), output.begin() + outputSize, data.begin()));

    // A second call with nothing new makes no progress and is still not an error.
    const size_t producedSoFar = outputSize;
    sourceSize = 0;
    outputSize = output.size() - producedSoFar;
    ASSERT_TRUE(decompressor.DecompressStream(state, stream.data() + stream.size() / 2, &sourceSize,
                                              output.data() + producedSoFar, &outputSize, false));
    EXPECT_EQ(sourceSize, 0u);
    EXPECT_EQ(outputSize, 0u);

    // The rest arrives: decoding completes.
    sourceSize = stream.size() - stream.size() / 2;
    outputSize = output.size() - producedSoFar;
    ASSERT_TRUE(decompressor.DecompressStream(state, stream.data() + stream.size() / 2, &sourceSize,
                                              output.data() + producedSoFar, &outputSize, true));
    EXPECT_EQ(producedSoFar + outputSize, data.size());
    EXPECT_TRUE(output == data);
    decompressor.ReleaseStreamState(state);
}

TEST(LzmaDecompressor, FailsQuietlyWhenInputIsCorrupt)
{
    using namespace LzmaDecompressorTests;
    const Bytes data = CompressibleBytes(20000);
    const Bytes valid = EncodeLzma(data, true);
    struct Case
    {
        std::string name;
        Bytes input;
    };
    std::vector<Case> cases;
    // lc/lp/pb byte out of range (above 224), and lc + lp above 4, which liblzma refuses.
    for (const uint8_t properties : {uint8_t(225), uint8_t(0xFF), uint8_t((2 * 5 + 1) * 9 + 4)})
    {
        Bytes input = valid;
        input[0] = properties;
        cases.push_back({"property byte " + std::to_string(properties), input});
    }
    // A compressed stream begins with a zero byte; anything else is corrupt from the start.
    {
        Bytes input = valid;
        input[5] = 0x80;
        cases.push_back({"first range-coder byte", input});
    }
    for (uint32_t seed = 1; seed <= 6; ++seed)
    {
        Bytes input = RandomBytes(500 * seed, seed);
        std::copy(valid.begin(), valid.begin() + 5, input.begin()); // valid properties, random body
        input[5] = 0;
        cases.push_back({"random body " + std::to_string(seed), input});
    }

    LogCapture capture;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodeInOneCall(c.input, data.size()).succeeded);
        EXPECT_FALSE(DecodeInPieces(c.input, data.size(), 64, 4096).succeeded);
    }
    EXPECT_EQ(capture.GetEntries().size(), 0u); // the caller decides what a failed block means
}

TEST(LzmaDecompressor, StaysInsideBuffersWhenStreamBytesAreFlipped)
{
    using namespace LzmaDecompressorTests;
    // Raw LZMA has no checksum, so a flipped byte may still decode to something; what matters is
    // that the decoder neither crashes nor writes past the room.
    const Bytes data = CompressibleBytes(30000);
    const Bytes valid = EncodeLzma(data, true);
    std::mt19937 generator(11);
    for (int trial = 0; trial < 40; ++trial)
    {
        Bytes input = valid;
        const size_t at = 6 + generator() % (input.size() - 6);
        input[at] ^= static_cast<uint8_t>(1 + generator() % 255);
        SCOPED_TRACE(testing::Message() << "flipped byte " << at);
        const DecodeResult result = DecodeInOneCall(input, data.size());
        if (result.succeeded)
        {
            EXPECT_LE(result.output.size(), data.size());
        }
    }
}

TEST(LzmaDecompressor, AllocatesUnderFileLabelAndFreesWhenDone)
{
    using namespace LzmaDecompressorTests;
    const LzmaDecompressor decompressor;
    const Bytes data = CompressibleBytes(5000);
    const Bytes stream = EncodeLzma(data, true);
    AllocationRecorder recorder;

    ASSERT_TRUE(DecodeInOneCall(stream, data.size()).succeeded);
    EXPECT_GT(recorder.Allocations(), 0u);
    EXPECT_EQ(recorder.LiveBlocks(), 0u);

    void* state = nullptr;
    ASSERT_TRUE(decompressor.CreateStreamState(&state));
    Bytes output(100);
    size_t sourceSize = stream.size();
    size_t outputSize = output.size();
    ASSERT_TRUE(decompressor.DecompressStream(state, stream.data(), &sourceSize, output.data(), &outputSize, false));
    EXPECT_GT(recorder.LiveBlocks(), 1u); // the record and the decoder tables
    ASSERT_TRUE(decompressor.CreateStreamState(&state));
    EXPECT_EQ(recorder.LiveBlocks(), 1u); // the tables went; the record stays for reuse
    decompressor.ReleaseStreamState(state);
    EXPECT_EQ(recorder.LiveBlocks(), 0u);

    for (const RecordedAllocation& record : recorder.Records())
    {
        EXPECT_EQ(record.label, kMemFile);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record.block) % 16, 0u);
    }
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

TEST(LzmaDecompressor, SizesDictionaryByRoomWhenDecodingInOneCall)
{
    // Corrupt or hostile properties may ask for 4 GiB; found by fuzzing, where each such block
    // reserved gigabytes. A decoder never reaches back further than its output, so the room is
    // enough, and the bytes come out the same.
    using namespace LzmaDecompressorTests;
    const Bytes data = CompressibleBytes(20000);
    Bytes stream = EncodeLzma(data, true);
    SetDictionarySize(stream, 0xFFFFFFFFu);
    for (size_t room : {data.size(), size_t(1000), size_t(10)})
    {
        SCOPED_TRACE(testing::Message() << "room " << room);
        AllocationRecorder recorder;
        const DecodeResult result = DecodeInOneCall(stream, room);
        ASSERT_TRUE(result.succeeded);
        EXPECT_TRUE(std::equal(result.output.begin(), result.output.end(), data.begin()));
        EXPECT_EQ(result.output.size(), room);
        for (const RecordedAllocation& record : recorder.Records())
            EXPECT_LT(record.size, size_t(1) << 20); // the dictionary and liblzma's own tables
    }
}

namespace LzmaDecompressorTests
{
// Runs in a death-test child whose allocations above 1 GiB fail: decodes, in pieces (the one-call
// decoder sizes the dictionary by its room), a valid stream whose properties ask for a 4 GiB
// dictionary. Exit 0: the decode failed cleanly. Exit 1: the dictionary was allocated after all,
// so the setup did not take. The fatal out-of-memory report would end the process otherwise.
void DecodeWithUnobtainableDictionary()
{
#if !defined(QUARN_ADDRESS_SANITIZER) && !defined(QUARN_THREAD_SANITIZER)
    // Without a sanitizer's allocator options, cap the address space a little above what is in use.
    long pages = 0;
    if (FILE* statm = fopen("/proc/self/statm", "r"))
    {
        if (fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        fclose(statm);
    }
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1ull << 30);
    const rlimit addressSpace = {limit, limit};
    setrlimit(RLIMIT_AS, &addressSpace);
#endif
    const Bytes data = CompressibleBytes(1000);
    Bytes input = EncodeLzma(data, true);
    SetDictionarySize(input, 0xFFFFFFFFu);
    std::_Exit(DecodeInPieces(input, data.size(), 64, 64).succeeded ? 1 : 0);
}
} // namespace LzmaDecompressorTests

TEST(LzmaDecompressor, FailsWithoutFatalReportWhenDictionaryCannotBeAllocated)
{
#if defined(QUARN_ADDRESS_SANITIZER) || defined(QUARN_THREAD_SANITIZER)
    // The sanitizer's allocator decides before the system does; make it refuse large blocks (and
    // return null rather than abort) in the child, which re-executes with this environment.
#if defined(QUARN_ADDRESS_SANITIZER)
    const char* const variable = "ASAN_OPTIONS";
#else
    const char* const variable = "TSAN_OPTIONS";
#endif
    const char* const previous = getenv(variable);
    const std::string saved = previous != nullptr ? previous : "";
    std::string options = saved.empty() ? "" : saved + ":";
    options += "allocator_may_return_null=1:max_allocation_size_mb=1024";
    setenv(variable, options.c_str(), 1);
#endif
    EXPECT_EXIT(LzmaDecompressorTests::DecodeWithUnobtainableDictionary(), testing::ExitedWithCode(0), "");
#if defined(QUARN_ADDRESS_SANITIZER) || defined(QUARN_THREAD_SANITIZER)
    if (previous != nullptr)
        setenv(variable, saved.c_str(), 1);
    else
        unsetenv(variable);
#endif
}
