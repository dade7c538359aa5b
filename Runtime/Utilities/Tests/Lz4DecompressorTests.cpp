/*
 * Checks that LZ4 blocks decode back to their data and that bad blocks, short rooms and oversized
 * lengths are refused. Test data comes from two repeatable generators and goes through the real
 * compressor, so the tests rely on both directions agreeing on the block format. Both size
 * arguments of a decode call go in as the bytes available and come out as the bytes used, so they
 * are set afresh before each call. Buffers are mostly sized to the byte, which lets a sanitizer
 * notice an access outside them.
 */
#include "Runtime/Utilities/Compression/Lz4Decompressor.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/Lz4Compressor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace Lz4DecompressorTests
{
// The standard fixes the sequence of mt19937, so a seed gives the same bytes on every platform and
// a failing case can be repeated.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(generator());
    return bytes;
}

// Text-like data with long repeats, so LZ4 finds matches near and far.
std::vector<uint8_t> CompressibleBytes(size_t size)
{
    static const char kWords[] = "joint link deck anchor cable truss road ";
    std::vector<uint8_t> bytes(size);
    // The step 7/5 in whole numbers skips some letters: i = 0 to 5 picks 0, 1, 2, 4, 5, 7. Within
    // a stretch of 1000 bytes the pattern repeats after 200, as 200 * 7 / 5 = 280 is a multiple of
    // the 40 characters. i / 1000 then shifts it by one letter per stretch. The - 1 keeps the
    // terminating zero out of the data.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(kWords[(i * 7 / 5 + i / 1000) % (sizeof(kWords) - 1)]);
    return bytes;
}

// The room is the compressor's own bound, so even incompressible data fits. The final resize cuts
// the block to the bytes written, which matters because a block carries no length of its own and
// the tests pass block.size() as the source size. The check is an EXPECT because gtest's ASSERT
// macros need a function that returns void.
std::vector<uint8_t> CompressLz4(const std::vector<uint8_t>& data)
{
    const Lz4Compressor compressor;
    std::vector<uint8_t> block(compressor.GetMaxCompressedSize(data.size()));
    size_t written = block.size();
    EXPECT_TRUE(compressor.Compress(data.data(), data.size(), block.data(), &written, 0));
    block.resize(written);
    return block;
}
} // namespace Lz4DecompressorTests

TEST(Lz4Decompressor, RestoresDataWhenRoundTrippedThroughEachLz4Code)
{
    using namespace Lz4DecompressorTests;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {{"one byte", {0x5A}},
                          {"small", CompressibleBytes(100)},
                          {"large", CompressibleBytes(3 * 1024 * 1024 + 17)},
                          {"incompressible", RandomBytes(200000, 1)}};
    // Both codes are fed blocks from the same compressor: LZ4 and LZ4HC differ in how matches are
    // searched, not in the block format.
    const CompressionType codes[] = {CompressionType::Lz4, CompressionType::Lz4HC};
    for (const CompressionType code : codes)
    {
        IDecompressor* decompressor = CreateDecompressor(code, kMemFile);
        ASSERT_NE(decompressor, nullptr);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << " code=" << static_cast<int>(code));
            const std::vector<uint8_t> block = CompressLz4(c.data);
            // Room beyond the data: the result reports the real size.
            std::vector<uint8_t> output(c.data.size() + 100);
            size_t sourceSize = block.size();
            size_t outputSize = output.size();
            ASSERT_TRUE(decompressor->Decompress(block.data(), &sourceSize, output.data(), &outputSize));
            EXPECT_EQ(sourceSize, block.size());
            ASSERT_EQ(outputSize, c.data.size());
            output.resize(outputSize);
            EXPECT_TRUE(output == c.data);
        }
        // The label has to match the one given to CreateDecompressor.
        QUARN_DELETE(decompressor, kMemFile);
    }
}

TEST(Lz4Decompressor, FailsWhenBlockDecodesToNothing)
{
    // An empty input compresses to a one-byte block; decoding it yields nothing, which counts as
    // failure so that a caller never takes an empty decode for a stored block's content.
    const std::vector<uint8_t> block = Lz4DecompressorTests::CompressLz4({});
    ASSERT_EQ(block.size(), 1u);
    uint8_t output[16];
    size_t sourceSize = block.size();
    size_t outputSize = sizeof(output);
    EXPECT_FALSE(Lz4Decompressor().Decompress(block.data(), &sourceSize, output, &outputSize));
    // Even on failure the output size is written: it drops from 16 to 0.
    EXPECT_EQ(outputSize, 0u);
}

TEST(Lz4Decompressor, FailsWithoutOverrunWhenRoomIsSmallerThanData)
{
    using namespace Lz4DecompressorTests;
    const std::vector<uint8_t> data = CompressibleBytes(5000);
    const std::vector<uint8_t> block = CompressLz4(data);
    // For 5000 bytes these are 0, 1, 2500 and 4999. One missing byte is enough to fail: a decode
    // that does not fit is never reported as a shorter success. With room 0 the vector's data
    // pointer may be null.
    const size_t rooms[] = {0, 1, data.size() / 2, data.size() - 1};
    for (const size_t room : rooms)
    {
        SCOPED_TRACE(testing::Message() << "room=" << room);
        std::vector<uint8_t> output(room); // exactly sized: a write past it is caught
        size_t sourceSize = block.size();
        size_t outputSize = room;
        EXPECT_FALSE(Lz4Decompressor().Decompress(block.data(), &sourceSize, output.data(), &outputSize));
    }
}

TEST(Lz4Decompressor, FailsQuietlyWhenBlockIsCutOffOrCorrupt)
{
    using namespace Lz4DecompressorTests;
    const std::vector<uint8_t> data = CompressibleBytes(20000);
    const std::vector<uint8_t> block = CompressLz4(data);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> input;
    };
    // One literal, then a match 0x7FFF bytes back: before the start of the output.
    const std::vector<uint8_t> badOffset = {0x1F, 'a', 0xFF, 0x7F, 0x00, 0x00};
    // With the bad offset only one byte has been produced when the match is reached, so there is
    // nothing that far back to copy. An LZ4 block ends in literals, so cutting one byte leaves the
    // last run short of what its token announces.
    std::vector<Case> cases = {{"offset before start", badOffset},
                               {"empty", {}},
                               {"cut to 1 byte", {block.begin(), block.begin() + 1}},
                               {"cut in half", {block.begin(), block.begin() + block.size() / 2}},
                               {"cut by 1 byte", {block.begin(), block.end() - 1}}};
    for (uint32_t seed = 1; seed <= 4; ++seed)
        cases.push_back({"random bytes", RandomBytes(64 * seed, seed)});

    // Created before the loop, so that a log entry from any of the cases is counted at the end.
    LogCapture capture;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> input = c.input; // exactly sized: a read past it is caught
        // Room for the whole data, so the cut blocks fail because of their input and not for lack
        // of space.
        std::vector<uint8_t> output(data.size());
        size_t sourceSize = input.size();
        size_t outputSize = output.size();
        EXPECT_FALSE(Lz4Decompressor().Decompress(input.data(), &sourceSize, output.data(), &outputSize));
    }
    EXPECT_EQ(capture.GetEntries().size(), 0u); // the caller decides what a failed block means
}

TEST(Lz4Decompressor, RefusesWhenSizeExceedsIntRange)
{
    using namespace Lz4DecompressorTests;
    const std::vector<uint8_t> block = CompressLz4(CompressibleBytes(64));
    std::vector<uint8_t> output(64);
    struct Case
    {
        size_t sourceSize;
        size_t room;
    };
    // 0x100000000 + n would wrap to n in an int and decode "successfully".
    const Case cases[] = {
        {block.size() + 0x100000000ull, 64}, {block.size(), 0x100000040ull}, {block.size(), 0x7FFFFFFFu}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "source=" << c.sourceSize << " room=" << c.room);
        size_t sourceSize = c.sourceSize;
        size_t outputSize = c.room;
        EXPECT_FALSE(Lz4Decompressor().Decompress(block.data(), &sourceSize, output.data(), &outputSize));
    }
}

// Only whole blocks can be decoded. A caller that asks for a stream gets false and its state
// pointer stays null; releasing that null is allowed, so cleanup needs no special case.
TEST(Lz4Decompressor, RefusesStreamingWhenAskedForState)
{
    const Lz4Decompressor decompressor;
    void* state = nullptr;
    EXPECT_FALSE(decompressor.CreateStreamState(&state));
    EXPECT_EQ(state, nullptr);
    decompressor.ReleaseStreamState(nullptr);
    uint8_t source[4] = {0x40, 'a', 'b', 'c'};
    uint8_t destination[32];
    size_t sourceSize = sizeof(source);
    size_t destinationSize = sizeof(destination);
    EXPECT_FALSE(decompressor.DecompressStream(nullptr, source, &sourceSize, destination, &destinationSize, true));
}
