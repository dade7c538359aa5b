#include "Runtime/Utilities/Compression/Lz4Compressor.h"

#include "Runtime/Utilities/Compression/Lz4Decompressor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace Lz4CompressorTests
{
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(generator());
    return bytes;
}
} // namespace Lz4CompressorTests

TEST(Lz4Compressor, GivesLz4BoundWhenAskedForMaxCompressedSize)
{
    struct Case
    {
        size_t size;
        size_t bound;
    };
    // size + size/255 + 16 up to LZ4's input limit 0x7E000000; above it, 0 (no size wraps).
    const Case cases[] = {{0, 16},
                          {1, 17},
                          {255, 272},
                          {65536, 65536 + 257 + 16},
                          {0x7E000000u, 0x7E000000u + 0x7E000000u / 255 + 16},
                          {0x7E000001u, 0},
                          {0x100000000ull, 0},
                          {SIZE_MAX, 0}};
    const Lz4Compressor compressor;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size=" << c.size);
        EXPECT_EQ(compressor.GetMaxCompressedSize(c.size), c.bound);
    }
}

TEST(Lz4Compressor, FailsWithoutOverflowWhenIncompressibleDataGetsRoomOfInputSize)
{
    // The archive writer passes a room equal to the input to learn whether a block shrinks; the
    // buffers are exactly sized so that a write past the room is caught by the sanitizer.
    const std::vector<uint8_t> data = Lz4CompressorTests::RandomBytes(4096, 7);
    std::vector<uint8_t> room(data.size());
    size_t written = room.size();
    EXPECT_FALSE(Lz4Compressor().Compress(data.data(), data.size(), room.data(), &written, 0));
}

TEST(Lz4Compressor, SucceedsWhenRoomIsTheBoundForIncompressibleData)
{
    const Lz4Compressor compressor;
    const std::vector<uint8_t> data = Lz4CompressorTests::RandomBytes(4096, 8);
    std::vector<uint8_t> room(compressor.GetMaxCompressedSize(data.size()));
    size_t written = room.size();
    ASSERT_TRUE(compressor.Compress(data.data(), data.size(), room.data(), &written, 0));
    EXPECT_GT(written, data.size()); // stored with LZ4's literal overhead
    EXPECT_LE(written, room.size());
}

TEST(Lz4Compressor, RefusesBeforeTouchingBuffersWhenSizeExceedsIntRange)
{
    struct Case
    {
        size_t sourceSize;
        size_t room;
    };
    // The buffers are small: a wrapper that passed the sizes on would read or write past them.
    const Case cases[] = {{0x7FFFFFFFu, 64}, {16, 0x7FFFFFFFu}, {16, SIZE_MAX}, {0x100000010ull, 64}};
    uint8_t source[16] = {};
    uint8_t destination[64];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "source=" << c.sourceSize << " room=" << c.room);
        size_t written = c.room;
        EXPECT_FALSE(Lz4Compressor().Compress(source, c.sourceSize, destination, &written, 0));
    }
    // At the limit the room is accepted; LZ4 itself only writes what it produces.
    size_t written = 0x7FFFFFFE;
    EXPECT_TRUE(Lz4Compressor().Compress(source, sizeof(source), destination, &written, 0));
}

TEST(Lz4Compressor, ProducesSameBlockWhenLevelDiffers)
{
    const Lz4Compressor compressor;
    const std::vector<uint8_t> data(10000, 'q');
    std::vector<uint8_t> first(compressor.GetMaxCompressedSize(data.size()));
    std::vector<uint8_t> second(first.size());
    size_t firstSize = first.size();
    size_t secondSize = second.size();
    ASSERT_TRUE(compressor.Compress(data.data(), data.size(), first.data(), &firstSize, 0));
    ASSERT_TRUE(compressor.Compress(data.data(), data.size(), second.data(), &secondSize, 9));
    ASSERT_EQ(firstSize, secondSize);
    first.resize(firstSize);
    second.resize(secondSize);
    EXPECT_EQ(first, second);
}

TEST(Lz4Compressor, RefusesStreamingWhenAskedForState)
{
    const Lz4Compressor compressor;
    void* state = nullptr;
    EXPECT_FALSE(compressor.CreateStreamState(&state, 0));
    EXPECT_EQ(state, nullptr);
    compressor.ReleaseStreamState(nullptr);
    uint8_t source[4] = {1, 2, 3, 4};
    uint8_t destination[32];
    size_t sourceSize = sizeof(source);
    size_t destinationSize = sizeof(destination);
    EXPECT_FALSE(compressor.CompressStream(nullptr, source, &sourceSize, destination, &destinationSize, true));
}
