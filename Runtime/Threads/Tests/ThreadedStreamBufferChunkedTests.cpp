// Chunked blocks on the writer's side: what a finished block leaves published for the reader.
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(ThreadedStreamBufferChunked, LeavesNothingUnpublishedOnceABlockIsWritten)
{
    struct Case
    {
        const char* name;
        uint32_t size;
        uint32_t alignment;
    };
    // Chunks of 64 bytes in a ring of 256: a block of one chunk, one of several that wraps, an odd
    // tail, and an empty block, whose length alone is its content.
    const Case cases[] = {
        {"empty", 0, 4},
        {"one byte", 1, 4},
        {"exactly one chunk", 64, 4},
        {"one chunk and a byte", 65, 8},
        {"several chunks, wrapping", 200, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::Mode::Circular, 256, kMemTest);
        const std::vector<uint8_t> source(c.size, 0x5A);
        for (int block = 0; block < 3; ++block)
        {
            // An item written before the block and not submitted: the block's publication carries it.
            stream.WriteValueType<uint32_t>(7);
            stream.WriteChunked(source.data(), c.size, c.alignment, 64);
            ASSERT_EQ(stream.GetUnsubmittedBytes(), 0u) << "a reader would wait for bytes already written";
            EXPECT_EQ(stream.ReadValueType<uint32_t>(), 7u);
            std::vector<uint8_t> destination(c.size, 0);
            stream.ReadChunked(destination.data(), c.size, c.alignment, 64);
            EXPECT_EQ(destination, source);
            stream.ReleaseRead();
        }
    }
}
