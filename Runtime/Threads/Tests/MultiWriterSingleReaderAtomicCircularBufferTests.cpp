#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Threads/Tests/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using ThreadTestSupport::WaitUntil;

TEST(MultiWriterSingleReaderAtomicCircularBuffer, OccupiesRoundedSizeAndReadsRoundedPayloadWhenLengthIsOdd)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(64);
    void* first = ring.ReserveSpace(5);
    ASSERT_NE(first, nullptr);
    ring.CommitRecord(first, "abcde", 5);
    // 4 bytes of length plus 5 rounded up to 8: the next record starts 12 bytes further on.
    void* second = ring.ReserveSpace(4);
    EXPECT_EQ(static_cast<char*>(second) - static_cast<char*>(first), 12);
    ring.CommitRecord(second, "wxyz", 4);

    char destination[16];
    memset(destination, '#', sizeof(destination));
    ASSERT_TRUE(ring.ReadRecord(destination));
    EXPECT_EQ(memcmp(destination, "abcde", 5), 0);
    EXPECT_EQ(destination[8], '#');  // 8 bytes copied, no more
    ASSERT_TRUE(ring.ReadRecord(destination));
    EXPECT_EQ(memcmp(destination, "wxyz", 4), 0);
    EXPECT_FALSE(ring.ReadRecord(destination));
}

TEST(MultiWriterSingleReaderAtomicCircularBuffer, RefusesRecordWhenItWouldReachReadPosition)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(8192);
    // 28-byte payloads make 32-byte records: 256 would fill the ring exactly, which is never allowed.
    uint32_t payload[7] = {};
    int accepted = 0;
    for (;;)
    {
        void* record = ring.ReserveSpace(sizeof(payload));
        if (record == nullptr)
            break;
        payload[0] = static_cast<uint32_t>(accepted++);
        ring.CommitRecord(record, payload, sizeof(payload));
        ASSERT_LT(accepted, 1000);
    }
    EXPECT_EQ(accepted, 255);
    EXPECT_EQ(ring.ReserveSpace(sizeof(payload)), nullptr);

    uint32_t destination[7];
    ASSERT_TRUE(ring.ReadRecord(destination));
    EXPECT_EQ(destination[0], 0u);
    void* record = ring.ReserveSpace(sizeof(payload));
    ASSERT_NE(record, nullptr);  // the space just read is free again
    ring.CommitRecord(record, payload, sizeof(payload));
    EXPECT_EQ(ring.ReserveSpace(sizeof(payload)), nullptr);
}

TEST(MultiWriterSingleReaderAtomicCircularBuffer, RefusesRecordWhenLargerThanRing)
{
    struct Case
    {
        uint32_t length;
        bool fits;
    };
    // A 64-byte ring holds at most 60 payload bytes, and only while empty (the record may not fill
    // the ring completely, so 60 is refused too).
    const Case cases[] = {{56, true}, {57, false}, {60, false}, {61, false}, {64, false}, {100, false},
                          {0xFFFFFFF0u, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "length " << c.length);
        MultiWriterSingleReaderAtomicCircularBuffer ring(64);
        // Start past the beginning, where an oversized record could wrap onto free-looking space.
        void* pad = ring.ReserveSpace(12);
        ring.CommitRecord(pad);
        char scratch[64];
        ASSERT_TRUE(ring.ReadRecord(scratch));
        EXPECT_EQ(ring.ReserveSpace(c.length) != nullptr, c.fits);
    }
}

TEST(MultiWriterSingleReaderAtomicCircularBuffer, ReadsRecordIntactWhenItWrapsPastBufferEnd)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(64);
    char scratch[64];
    // Move the positions to 48, so a 20-byte payload runs from 52 past the end to 8.
    void* pad = ring.ReserveSpace(44);
    ring.CommitRecord(pad);
    ASSERT_TRUE(ring.ReadRecord(scratch));
    const char text[21] = "0123456789abcdefghij";
    void* record = ring.ReserveSpace(20);
    ASSERT_NE(record, nullptr);
    // Written in two pieces through offsets, the second crossing the end.
    ring.WriteRecordData(record, text, 0, 6);
    ring.WriteRecordData(record, text + 6, 6, 14);
    ring.CommitRecord(record);
    char destination[20];
    ASSERT_TRUE(ring.ReadRecord(destination));
    EXPECT_EQ(memcmp(destination, text, 20), 0);
}

TEST(MultiWriterSingleReaderAtomicCircularBuffer, RoundsSizeUpAndReportsWhenNotPowerOfTwo)
{
    LogCapture capture;
    MultiWriterSingleReaderAtomicCircularBuffer ring(100);
    EXPECT_EQ(ring.GetSize(), 128u);
    EXPECT_TRUE(capture.HasEntryContaining("Circular buffer size 100 is not a power of two; using 128"));
}

TEST(MultiWriterSingleReaderAtomicCircularBuffer, PublishesInReservationOrderWhenLaterWriterCommitsFirst)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(256);
    void* recordA = ring.ReserveSpace(4);
    void* recordB = ring.ReserveSpace(4);
    ASSERT_NE(recordA, nullptr);
    ASSERT_NE(recordB, nullptr);

    std::atomic<bool> committedB{false};
    std::thread writerB([&] {
        ring.CommitRecord(recordB, "BBBB", 4);
        committedB.store(true);
    });
    // B's commit must wait for A: nothing is readable and B has not returned.
    Thread::Sleep(0.05);
    char destination[4];
    EXPECT_FALSE(committedB.load());
    EXPECT_FALSE(ring.ReadRecord(destination));

    ring.CommitRecord(recordA, "AAAA", 4);
    EXPECT_TRUE(WaitUntil([&] { return committedB.load(); }));
    writerB.join();
    ASSERT_TRUE(ring.ReadRecord(destination));
    EXPECT_EQ(memcmp(destination, "AAAA", 4), 0);
    ASSERT_TRUE(ring.ReadRecord(destination));
    EXPECT_EQ(memcmp(destination, "BBBB", 4), 0);
}

// Writers of records of many lengths race for space while the reader drains them: every record
// arrives once, intact, in each writer's order.
TEST(MultiWriterSingleReaderAtomicCircularBuffer, DeliversEveryRecordIntactWhenWritersContend)
{
    constexpr int kWriters = 4;
    constexpr uint32_t kPerWriter = 3000;
    MultiWriterSingleReaderAtomicCircularBuffer ring(8192);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
    {
        writers.emplace_back([&ring, w] {
            for (uint32_t i = 0; i < kPerWriter; ++i)
            {
                // Header (writer, sequence, length) then a pattern; lengths 12..75 exercise rounding
                // and wrapping.
                const uint32_t length = 12 + (i * 7 + w) % 64;
                uint8_t record[80];
                const uint32_t header[3] = {static_cast<uint32_t>(w), i, length};
                memcpy(record, header, sizeof(header));
                for (uint32_t b = 12; b < length; ++b)
                    record[b] = static_cast<uint8_t>(w * 31 + i + b);
                void* space;
                while ((space = ring.ReserveSpace(length)) == nullptr)
                    std::this_thread::yield();
                ring.CommitRecord(space, record, length);
            }
        });
    }

    uint32_t nextSequence[kWriters] = {};
    int corrupt = 0;
    uint32_t received = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (received < kWriters * kPerWriter && std::chrono::steady_clock::now() < deadline)
    {
        uint8_t record[80];
        if (!ring.ReadRecord(record))
            continue;
        ++received;
        uint32_t header[3];
        memcpy(header, record, sizeof(header));
        const uint32_t w = header[0];
        const uint32_t i = header[1];
        if (w >= kWriters || i != nextSequence[w] || header[2] != 12 + (i * 7 + w) % 64)
        {
            ++corrupt;
            continue;
        }
        ++nextSequence[w];
        for (uint32_t b = 12; b < header[2]; ++b)
            corrupt += record[b] != static_cast<uint8_t>(w * 31 + i + b);
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(received, kWriters * kPerWriter);
    EXPECT_EQ(corrupt, 0);
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(nextSequence[w], kPerWriter);
}
