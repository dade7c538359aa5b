// The file range provider: sizes of 0 and past the end, offsets past the end, reads and seeks kept
// inside the range; the read chunk from a track's rates; the read-buffer pool's classes, reuse,
// aging and timer, and its counts kept by four threads at once.
#include "Modules/Video/Public/Base/VideoDataProvider.h"
#include "Modules/Video/Public/Base/VideoReadBufferPool.h"
#include "StandIns/AVFoundation/Tests/MediaContainerWriter.h"
#include "StandIns/Dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace VideoTests
{
// A file of 1000 bytes, byte i holding i % 251, removed when it goes.
std::unique_ptr<MediaContainerTests::TempMediaFile> WriteCountingFile(const char* name)
{
    std::vector<uint8_t> bytes(1000);
    // The pattern's period of 251 is not a power of two, so a read that is off by 256 shows: byte
    // 0 holds 0, byte 256 holds 5.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i % 251);
    auto file = std::make_unique<MediaContainerTests::TempMediaFile>(testing::TempDir() + name, bytes);
    EXPECT_TRUE(file->IsWritten());
    return file;
}

TEST(VideoDataFileProvider, RangeCoversWhatInitAskedWithinTheFile)
{
    const auto file = WriteCountingFile("range.bin");
    const std::string& path = file->Path();
    struct Case
    {
        uint64_t offset, size, expectedSize;
    };
    const Case cases[] = {{100, 0, 900},    // size 0: the rest after the offset
                          {100, 50, 50},    {100, 900, 900}, {100, 901, 900}, // past the end: the rest
                          {1000, 10, 0},    {5000, 0, 0},    // offset at or past the end: empty
                          {0, 1000, 1000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " size " << c.size);
        VideoDataFileProvider provider;
        // Init succeeds for an empty range too: offset 5000 of 1000 bytes gives size 0, not a
        // wrapped difference.
        ASSERT_TRUE(provider.Init(path.c_str(), c.offset, c.size));
        EXPECT_EQ(provider.GetSize(), c.expectedSize);
        EXPECT_EQ(provider.GetPosition(), 0u);
    }
    // A file that cannot be opened differs from an empty range in that Init and Seek return false.
    // The provider can still be called afterwards and reads nothing.
    VideoDataFileProvider missing;
    EXPECT_FALSE(missing.Init((testing::TempDir() + "no-such-file.bin").c_str(), 0, 0));
    EXPECT_EQ(missing.GetSize(), 0u);
    uint8_t byte = 0;
    EXPECT_EQ(missing.ReadAt(0, 1, &byte), 0u);
    EXPECT_FALSE(missing.Seek(0));
}

TEST(VideoDataFileProvider, ReadsAndSeeksStayInsideTheRange)
{
    VideoDataFileProvider provider;
    const auto file = WriteCountingFile("inside.bin");
    // The range is file bytes 200 to 299. Offsets given to the provider count from its start, so
    // its offset 0 is file byte 200.
    ASSERT_TRUE(provider.Init(file->Path().c_str(), 200, 100));
    uint8_t buffer[64] = {};
    EXPECT_EQ(provider.ReadAt(100, 10, buffer), 0u) << "at the size";
    EXPECT_EQ(provider.ReadAt(150, 10, buffer), 0u) << "past the size";
    // Offset 90 leaves 100 - 90 = 10 of the 64 bytes asked for. They come from file bytes 290 to
    // 299, which hold 39 to 48.
    EXPECT_EQ(provider.ReadAt(90, 64, buffer), 10u) << "across the end: the bytes inside";
    EXPECT_EQ(buffer[0], static_cast<uint8_t>(290 % 251));
    EXPECT_EQ(buffer[9], static_cast<uint8_t>(299 % 251));
    // Seeking too far is no failure: it returns true and clamps to the size, so the next read
    // returns 0 bytes.
    EXPECT_TRUE(provider.Seek(500));
    EXPECT_EQ(provider.GetPosition(), 100u) << "a seek past the end stops at it";
    EXPECT_EQ(provider.Read(10, buffer), 0u);
    EXPECT_TRUE(provider.Seek(95));
    // Position 95 leaves 5 bytes, the first being file byte 295, which holds 44.
    EXPECT_EQ(provider.Read(64, buffer), 5u);
    EXPECT_EQ(buffer[0], static_cast<uint8_t>(295 % 251));
}

TEST(VideoReadChunk, IsThePowerOfTwoNearestOneFrameWithinItsBounds)
{
    struct Case
    {
        double dataRate, frameRate;
        uint64_t chunk;
    };
    // The chunk follows from bytes per frame, dataRate / frameRate. 1.4 MiB goes down to 1 MiB and
    // 1.6 MiB up to 2 MiB. 1000 / 30 is about 33 bytes and is raised to the lower bound of 131072;
    // 1e12 is cut to the upper bound of 16777216. Rates of 0 must give the lower bound as well,
    // although 0 / 0 has no usable quotient.
    const Case cases[] = {{2097152.0 * 30, 30, 2097152},       {(1 << 20) * 1.4 * 25, 25, 1 << 20},
                          {(1 << 20) * 1.6 * 25, 25, 2 << 20}, {1000, 30, 131072},
                          {0, 0, 131072},                       {1e12, 1, 16777216}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dataRate << " / " << c.frameRate);
        EXPECT_EQ(ComputeVideoReadChunkSize(c.dataRate, c.frameRate), c.chunk);
    }
}

// The pool is static and shared by the process, so it is emptied on both sides of a test; buffers
// left by another one would upset the exact counts.
class VideoReadBufferPoolTest : public testing::Test
{
protected:
    void SetUp() override { VideoReadBufferPool::FreeAllForTests(); }
    void TearDown() override
    {
        VideoReadBufferPool::FreeAllForTests();
        // Work still on the dispatch queue finishes here instead of running into the next test.
        DispatchQueue::WaitUntilIdle();
    }
};

TEST_F(VideoReadBufferPoolTest, RequestsTakeTheirClassAndAReleasedBufferServesAgain)
{
    struct Case
    {
        uint64_t bytes;
        uint32_t sizeClass;
    };
    // Class n holds 131072 << n bytes, and a request takes the smallest class it fits. 131072 fits
    // class 0 exactly, one byte more needs class 1, and 16777216, the largest read chunk, is
    // 131072 << 7.
    const Case cases[] = {{0, 0},          {131072, 0},     {131073, 1},     {200 * 1024, 1},
                          {262144, 1},     {262145, 2},     {8388608, 6},    {16777216, 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(VideoReadBufferPool::SizeClassOf(c.bytes), c.sizeClass);
    }
    void* first = VideoReadBufferPool::AcquireReadBuffer(200 * 1024);
    static_cast<uint8_t*>(first)[262143] = 1; // the class's whole 256 KiB are there
    // A buffer that is handed out is not pooled, so there is nothing to age yet.
    EXPECT_FALSE(VideoReadBufferPool::IsTrimTimerRunning());
    VideoReadBufferPool::ReleaseReadBuffer(first, 200 * 1024);
    EXPECT_EQ(VideoReadBufferPool::GetPooledCount(), 1);
    EXPECT_TRUE(VideoReadBufferPool::IsTrimTimerRunning()) << "the first pooled buffer starts the timer";
    // 150 KiB and 200 KiB both lie between 128 and 256 KiB, so they share class 1 and the same
    // pointer comes back.
    void* again = VideoReadBufferPool::AcquireReadBuffer(150 * 1024);
    EXPECT_EQ(again, first);
    EXPECT_EQ(VideoReadBufferPool::GetPooledCount(), 0);
    VideoReadBufferPool::ReleaseReadBuffer(again, 150 * 1024);
}

TEST_F(VideoReadBufferPoolTest, TicksFreeALoneBufferAfterTenAndTheOldestOfTwelveAfterOne)
{
    // With the timer off, only the explicit calls below age the buffers, which makes the tick
    // counts exact.
    VideoReadBufferPool::AllowTrimTimerForTests(false);
    // 1000 bytes fall in class 0, the class the loop watches.
    void* lone = VideoReadBufferPool::AcquireReadBuffer(1000);
    VideoReadBufferPool::ReleaseReadBuffer(lone, 1000);
    int ticks = 0;
    // The cap of 100 ends the loop even if nothing is ever freed; the check on ticks then fails.
    while (VideoReadBufferPool::GetPooledCountOfClass(0) > 0 && ticks < 100)
    {
        VideoReadBufferPool::TrimReadBuffers();
        ++ticks;
    }
    // Kept while its age is at most max(10 − 1, 1): freed at the eleventh tick, aged 10.
    EXPECT_EQ(ticks, 11);

    // All twelve are acquired before the first release. Releasing each one at once would hand the
    // same buffer out again and pool only one.
    std::vector<void*> buffers;
    for (int i = 0; i < 12; ++i)
        buffers.push_back(VideoReadBufferPool::AcquireReadBuffer(300 * 1024));
    for (void* buffer : buffers)
        VideoReadBufferPool::ReleaseReadBuffer(buffer, 300 * 1024);
    const uint32_t sizeClass = VideoReadBufferPool::SizeClassOf(300 * 1024);
    // Threshold of the oldest among twelve: max(10 − 12 + 0, 1) = 1, so it goes once older than one tick.
    while (VideoReadBufferPool::GetAgeOfEntry(sizeClass, 0) <= 1)
        VideoReadBufferPool::TrimReadBuffers();
    // The loop ends with the entries aged 2 and nothing freed yet, as a trim compares the age
    // before raising it.
    EXPECT_EQ(VideoReadBufferPool::GetPooledCountOfClass(sizeClass), 12u);
    // Entry i is kept up to age max(10 - 12 + i, 1). That is 1 for entries 0 to 3, which go at age
    // 2, and 2 for entry 4, which stays with those after it: 12 - 4 = 8.
    VideoReadBufferPool::TrimReadBuffers();
    EXPECT_EQ(VideoReadBufferPool::GetPooledCountOfClass(sizeClass), 8u) << "the four whose threshold is 1";
    // The switch is static too, and tests that expect the timer to start may run later.
    VideoReadBufferPool::AllowTrimTimerForTests(true);
}

TEST(VideoReadBufferPoolThreads, FourThreadsKeepEveryBufferAccounted)
{
    // No fixture empties the pool here, so the test does it itself before and after.
    VideoReadBufferPool::FreeAllForTests();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            std::vector<std::pair<void*, uint64_t>> held;
            for (int i = 0; i < 400; ++i)
            {
                // Sizes run from 1000 to at most 600999 bytes, so requests spread over classes 0
                // to 3, and t shifts the sequence for each thread.
                const uint64_t bytes = 1000u + static_cast<uint64_t>((i * 7919 + t * 131) % 600000);
                void* buffer = VideoReadBufferPool::AcquireReadBuffer(bytes);
                // Writing the last byte requested touches the far end of the buffer.
                static_cast<uint8_t*>(buffer)[bytes - 1] = static_cast<uint8_t>(t);
                held.emplace_back(buffer, bytes);
                // Each thread keeps its three newest buffers, so acquires and releases of
                // different threads interleave while others are still held.
                if (held.size() > 3)
                {
                    VideoReadBufferPool::ReleaseReadBuffer(held.front().first, held.front().second);
                    held.erase(held.begin());
                }
                // Eight trims per thread run against the other threads' acquires and releases.
                if (i % 50 == 0)
                    VideoReadBufferPool::TrimReadBuffers();
            }
            for (const std::pair<void*, uint64_t>& entry : held)
                VideoReadBufferPool::ReleaseReadBuffer(entry.first, entry.second);
        });
    for (std::thread& thread : threads)
        thread.join();
    DispatchQueue::WaitUntilIdle();
    // The total and the per-class counts must agree once the threads have joined. The check for
    // more than 0 keeps an empty pool from passing as 0 == 0.
    int64_t sum = 0;
    for (uint32_t c = 0; c < VideoReadBufferPool::kClassCount; ++c)
        sum += VideoReadBufferPool::GetPooledCountOfClass(c);
    EXPECT_EQ(VideoReadBufferPool::GetPooledCount(), sum);
    EXPECT_GT(sum, 0);
    VideoReadBufferPool::FreeAllForTests();
    EXPECT_EQ(VideoReadBufferPool::GetPooledCount(), 0);
    // Emptying the pool must stop the timer as well.
    EXPECT_FALSE(VideoReadBufferPool::IsTrimTimerRunning());
}
} // namespace VideoTests
