/*
 * Exercises a byte stream held in chunks, where written bytes become readable once their chunk is
 * full or writing is finished. Writes append whatever position they are given, while reads name a
 * stream position and leave the bytes in place until DiscardBefore releases whole chunks for
 * reuse. With a chunk limit a full ring cuts a write short, and in blocking mode a writer without
 * space or a reader without data waits instead. The threaded tests check that a discard, new data,
 * the finish or switching blocking off ends such a wait.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/RingBufferMemoryFileData.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/Tests/MemoryFileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace RingBufferMemoryFileDataTests
{
using namespace MemoryFileTestSupport;
constexpr uint64_t kChunk = RingBufferMemoryFileData::kChunkSize;

// The ring starts out not blocking. Tests that need waiting or a chunk limit switch it on before
// any thread starts.
RingBufferMemoryFileData* MakeRing()
{
    return QUARN_NEW_ARGS(RingBufferMemoryFileData, kMemFile, kMemFile);
}
} // namespace RingBufferMemoryFileDataTests

using namespace RingBufferMemoryFileDataTests;

TEST(RingBufferMemoryFileData, ReadsOnlyPublishedBytesWhenNotBlocking)
{
    DataRef<RingBufferMemoryFileData> ring(MakeRing());
    const std::vector<uint8_t> bytes = Pattern(kChunk + 100);
    EXPECT_EQ(ring->Write(12345 /* ignored */, bytes.size(), bytes.data()), bytes.size());
    EXPECT_EQ(ring->GetSize(), kChunk); // the partial second chunk is unpublished

    std::vector<uint8_t> got(bytes.size());
    // The write accepted kChunk + 100 bytes, but a read gets only the published chunk, and asking
    // for the rest yields zero instead of waiting.
    EXPECT_EQ(ring->Read(0, got.size(), got.data()), kChunk);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + kChunk, bytes.begin()));
    EXPECT_EQ(ring->Read(kChunk, 100, got.data()), 0u);

    // Publishes the 100 bytes of the partial chunk and closes the stream to further writes.
    ring->FinishWriting();
    EXPECT_EQ(ring->GetSize(), bytes.size());
    EXPECT_EQ(ring->Read(kChunk, 200, got.data()), 100u);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 100, bytes.begin() + kChunk));
    // Reading does not consume.
    EXPECT_EQ(ring->Read(10, 20, got.data()), 20u);
    EXPECT_EQ(ring->Write(0, 5, bytes.data()), 0u); // finished: refused
}

TEST(RingBufferMemoryFileData, HandsOutFifthChunkOnlyAfterDiscardWhenBoundedToFour)
{
    DataRef<RingBufferMemoryFileData> ring(MakeRing());
    ring->SetUnbounded(false);
    const std::vector<uint8_t> bytes = Pattern(6 * kChunk);
    // Without blocking a full ring returns a short count, here four of the six chunks offered. The
    // caller has to offer the rest again.
    EXPECT_EQ(ring->Write(0, bytes.size(), bytes.data()), 4 * kChunk);
    EXPECT_EQ(ring->GetAllocatedChunkCount(), 4u);
    EXPECT_EQ(ring->Write(0, 1, bytes.data()), 0u);

    // Less than a chunk past the discarded bytes frees nothing.
    ring->DiscardBefore(kChunk - 1);
    EXPECT_EQ(ring->GetDiscardedBytes(), 0u);
    EXPECT_EQ(ring->Write(0, 1, bytes.data()), 0u);

    ring->DiscardBefore(kChunk + 10); // only the wholly passed chunk goes
    EXPECT_EQ(ring->GetDiscardedBytes(), kChunk);
    // Two chunks are offered, but the discard freed room for one. The source starts at 4 * kChunk
    // because that is where the stream stopped, so the read below can compare against the same
    // offset.
    EXPECT_EQ(ring->Write(0, 2 * kChunk, bytes.data() + 4 * kChunk), kChunk);
    EXPECT_EQ(ring->GetAllocatedChunkCount(), 4u); // recycled, not allocated

    std::vector<uint8_t> got(kChunk);
    EXPECT_EQ(ring->Read(0, 10, got.data()), 0u); // before the discarded bytes
    EXPECT_EQ(ring->Read(4 * kChunk, kChunk, got.data()), kChunk);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + 4 * kChunk));
    // The size is the end of the stream and not the bytes held: five chunks were published,
    // although the first is gone.
    EXPECT_EQ(ring->GetSize(), 5 * kChunk);

    ring->RaiseChunkLimit(2); // never lowers
    // Raising the limit from 4 to 5 makes room for one more chunk, which this time has to be
    // allocated.
    ring->RaiseChunkLimit(5);
    EXPECT_EQ(ring->Write(0, kChunk, bytes.data()), kChunk);
    EXPECT_EQ(ring->GetAllocatedChunkCount(), 5u);
}

TEST(RingBufferMemoryFileData, ConservesStreamWhenWriterAndReaderThreadsRunAtOnce)
{
    DataRef<RingBufferMemoryFileData> ring(MakeRing());
    ring->SetUnbounded(false); // four chunks for a stream of many: the writer must wait for the reader
    ring->SetBlocking(true);
    const std::vector<uint8_t> stream = Pattern(40 * kChunk + 1234, 21);

    std::vector<uint8_t> received;
    received.reserve(stream.size());
    std::atomic<bool> writerDone{false};
    {
        TestThread writer(
            [&]
            {
                size_t offset = 0;
                uint32_t piece = 1;
                while (offset < stream.size())
                {
                    piece = (piece * 7919u + 13u) % 50000u + 1u; // odd sizes that straddle chunks
                    const size_t count = std::min<size_t>(piece, stream.size() - offset);
                    // A blocking write waits for space partway through if it must, so it returns
                    // the full count even when the ring is full.
                    const uint64_t written = ring->Write(0, count, stream.data() + offset);
                    ASSERT_EQ(written, count);
                    offset += count;
                }
                // Without this the reader would never get the zero that ends its loop and would
                // wait for good.
                ring->FinishWriting();
                writerDone = true;
            });
        TestThread reader(
            [&]
            {
                std::vector<uint8_t> buffer(30000);
                for (;;)
                {
                    // Reads do not advance the stream, so the number of bytes received so far
                    // serves as the next position.
                    const uint64_t got = ring->Read(received.size(), buffer.size(), buffer.data());
                    if (got == 0)
                        break; // end of the finished stream: a blocking reader returns
                    received.insert(received.end(), buffer.begin(), buffer.begin() + got);
                    // This is what lets a waiting writer go on. It must follow the copy into
                    // received, because the passed chunks may be overwritten at once.
                    ring->DiscardBefore(received.size());
                }
            });
    }
    EXPECT_TRUE(writerDone.load());
    EXPECT_LE(ring->GetAllocatedChunkCount(), RingBufferMemoryFileData::kInitialChunkLimit);
    ASSERT_EQ(received.size(), stream.size());
    EXPECT_TRUE(received == stream);
    EXPECT_EQ(ring->GetSize(), stream.size());
}

TEST(RingBufferMemoryFileData, ReleasesWaitingWriterWhenBlockingIsSwitchedOff)
{
    DataRef<RingBufferMemoryFileData> ring(MakeRing());
    ring->SetUnbounded(false);
    ring->SetBlocking(true);
    const std::vector<uint8_t> bytes = Pattern(5 * kChunk);
    // No write here can return this value, so the final check also proves that the result was
    // stored.
    std::atomic<uint64_t> written{~0ull};
    TestThread writer([&] { written = ring->Write(0, bytes.size(), bytes.data()); });
    // The writer fills the four chunks, then waits for a fifth that never comes.
    while (ring->GetSize() < 4 * kChunk)
        Thread::Sleep(0.001);
    // The writer may already be waiting or just about to. In both cases it must return with the
    // four chunks it placed, or the Join below would never end.
    ring->SetBlocking(false);
    writer.Join();
    EXPECT_EQ(written.load(), 4 * kChunk);
}

TEST(RingBufferMemoryFileData, WakesWaitingReaderWhenDataArrivesOrWritingFinishes)
{
    DataRef<RingBufferMemoryFileData> ring(MakeRing());
    ring->SetBlocking(true);
    const std::vector<uint8_t> bytes = Pattern(kChunk + 10);
    std::vector<uint8_t> got(2 * kChunk);
    // Both start values differ from the expected results, kChunk and 10, so a read that never
    // returned would be noticed.
    std::atomic<uint64_t> first{0};
    std::atomic<uint64_t> second{~0ull};
    TestThread reader(
        [&]
        {
            first = ring->Read(0, kChunk, got.data());                // waits for the first chunk
            second = ring->Read(kChunk, kChunk, got.data() + kChunk); // waits, then gets the tail at the finish
        });
    // Gives the reader time to start waiting. The results do not depend on it, since a late reader
    // gets the same counts.
    Thread::Sleep(0.01);
    // This fills the first chunk and ends the first wait. The 10 bytes after it stay unpublished,
    // so the second read goes on waiting until the finish.
    ring->Write(0, bytes.size(), bytes.data());
    Thread::Sleep(0.01);
    ring->FinishWriting();
    reader.Join();
    EXPECT_EQ(first.load(), kChunk);
    EXPECT_EQ(second.load(), 10u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), got.begin()));
}

TEST(RingBufferMemoryFileData, OffersNoContiguousViewSizeOrCopy)
{
    DataRef<RingBufferMemoryFileData> ring(MakeRing());
    ring->Write(0, 3, "abc");
    // Publishes the three bytes, so the size of 3 below shows that SetSize(0) was ignored.
    ring->FinishWriting();
    // Starts out non-null so that the check proves a refused lock clears the pointer.
    void* locked = reinterpret_cast<void*>(1);
    EXPECT_FALSE(ring->LockData(locked));
    EXPECT_EQ(locked, nullptr);
    ring->SetSize(0);
    EXPECT_EQ(ring->GetSize(), 3u);
    EXPECT_EQ(ring->Clone(), nullptr);
}
