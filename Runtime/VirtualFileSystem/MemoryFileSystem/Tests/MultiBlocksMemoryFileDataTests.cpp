/*
 * Exercises byte storage that is split into fixed-size blocks, with memory allocated for a block
 * only when it is written. Expected bytes come from Pattern, or from a plain vector put through
 * the same operations, and are compared with what Read, ReadAll or LockData returns. The last two
 * tests share one object between threads. They keep the threads in an inner scope, and the checks
 * after it rely on those threads having ended.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/Tests/MemoryFileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace MultiBlocksMemoryFileDataTests
{
using namespace MemoryFileTestSupport;
constexpr uint32_t kBlock = MultiBlocksMemoryFileData::kDefaultBlockSize;

// The new object starts with one reference, which the DataRef at the call site takes over.
MultiBlocksMemoryFileData* MakeData(uint32_t blockSize = kBlock)
{
    return QUARN_NEW_ARGS(MultiBlocksMemoryFileData, kMemFile, kMemFile, blockSize);
}

// Counts its destructions, to see the shared base destroy exactly once.
class CountingData : public MultiBlocksMemoryFileData
{
public:
    // The counter must outlive the object, because the destructor writes to it.
    explicit CountingData(std::atomic<int>* destroyed) : MultiBlocksMemoryFileData(kMemFile), m_Destroyed(destroyed) {}

protected:
    // Protected, so outside code cannot delete the object directly and destruction has to come
    // from the last Release.
    ~CountingData() override { m_Destroyed->fetch_add(1); }

private:
    std::atomic<int>* m_Destroyed;
};
} // namespace MultiBlocksMemoryFileDataTests

using namespace MultiBlocksMemoryFileDataTests;

TEST(MultiBlocksMemoryFileData, ReadsZerosEverywhereNotWrittenWhenWrittenOnlyFarIn)
{
    DataRef<MultiBlocksMemoryFileData> data(MakeData());
    const std::vector<uint8_t> tail = Pattern(10);
    EXPECT_EQ(data->Write(20000, tail.size(), tail.data()), 10u);
    EXPECT_EQ(data->GetSize(), 20010u);
    // Blocks 0 and 1 were never written; block 2 was, but only from 20000 on.
    EXPECT_EQ(data->GetAllocatedBlockCount(), 1u);

    // The read has to supply zeros for blocks that have no memory at all as well as for the
    // unwritten front of block 2.
    std::vector<uint8_t> contents = ReadAll(*data.get());
    ASSERT_EQ(contents.size(), 20010u);
    EXPECT_TRUE(std::all_of(contents.begin(), contents.begin() + 20000, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), contents.begin() + 20000));
}

// Runs the same 400 operations on the data and on a vector that serves as the model. Sizes are
// compared after each step, read results as they come, and the whole contents at the end. Of ten
// values of op, five write, two resize and three read.
TEST(MultiBlocksMemoryFileData, MatchesPlainByteArrayWhenWrittenResizedAndReadAtRandom)
{
    // Small blocks so that nearly every operation crosses block seams.
    for (uint32_t blockSize : {16u, 100u, kBlock})
    {
        SCOPED_TRACE(testing::Message() << "block size " << blockSize);
        DataRef<MultiBlocksMemoryFileData> data(MakeData(blockSize));
        std::vector<uint8_t> model;
        // The fixed seed makes each run repeat the same operations, so a step number in a failure
        // message can be reproduced.
        uint32_t random = 7;
        auto next = [&random](uint32_t bound)
        {
            // The multiplication is meant to wrap at 32 bits. The low eight bits are dropped
            // because the low bits of such a generator repeat after a short cycle. The result lies
            // in 0 to bound - 1, so bound must not be zero.
            random = random * 1664525u + 1013904223u;
            return (random >> 8) % bound;
        };
        // Positions stay within six blocks and a write covers at most two, so the contents never
        // grow past eight. With blocks of 16 the furthest write starts at 95 and ends at 127.
        const uint32_t span = blockSize * 6;
        for (int step = 0; step < 400; ++step)
        {
            const uint32_t op = next(10);
            if (op < 5)
            {
                const uint32_t position = next(span);
                // Adding 1 keeps a write from being empty. Lengths run from 1 to two whole blocks.
                const std::vector<uint8_t> bytes = Pattern(next(blockSize * 2) + 1, static_cast<uint32_t>(step));
                ASSERT_EQ(data->Write(position, bytes.size(), bytes.data()), bytes.size());
                // A write inside the contents must not shrink them, so the model is only ever
                // grown here. Any gap before the position is filled with zeros, as the data must
                // do.
                if (model.size() < position + bytes.size())
                    model.resize(position + bytes.size(), 0);
                std::copy(bytes.begin(), bytes.end(), model.begin() + position);
            }
            else if (op < 7)
            {
                // Shrinking and growing again must not bring old bytes back.
                const uint32_t size = next(span);
                data->SetSize(size);
                model.resize(size, 0);
            }
            else
            {
                const uint32_t position = next(span);
                const uint32_t size = next(blockSize * 3);
                // The filler is not zero, so a Read that counts the zeros of a gap without storing
                // them is caught by the comparison.
                std::vector<uint8_t> got(size, 0xAB);
                const uint64_t count = data->Read(position, size, got.data());
                // With a model of 50 bytes, reading 30 from 40 yields 10, and reading from 50
                // yields 0. The position is tested first because the unsigned subtraction would
                // wrap for a start past the end.
                const uint64_t expected =
                    position < model.size() ? std::min<uint64_t>(size, model.size() - position) : 0;
                ASSERT_EQ(count, expected) << "step " << step;
                // Only with bytes to compare: past the end of the model its iterator cannot be offset.
                if (count > 0)
                {
                    ASSERT_TRUE(std::equal(got.begin(), got.begin() + count, model.begin() + position)) << "step " << step;
                }
            }
            ASSERT_EQ(data->GetSize(), model.size()) << "step " << step;
        }
        EXPECT_EQ(ReadAll(*data.get()), model);
    }
}

TEST(MultiBlocksMemoryFileData, ReadStopsAtTheEndWhenAskedAcrossIt)
{
    DataRef<MultiBlocksMemoryFileData> data(MakeData());
    const std::vector<uint8_t> bytes = Pattern(100);
    data->Write(0, bytes.size(), bytes.data());
    struct Case
    {
        uint64_t position;
        uint64_t size;
        uint64_t expected;
    };
    // Starting at 99 leaves 100 - 99 = 1 byte. In the last case position plus size wraps round to
    // 9, which would pass for a range inside the contents if the sum were compared with the size.
    const Case cases[] = {{0, 100, 100}, {0, 500, 100}, {99, 10, 1},        {100, 10, 0},
                          {101, 10, 0},  {50, 0, 0},    {UINT64_MAX, 10, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " size " << c.size);
        // The extra byte keeps the buffer pointer from being null when the size is zero.
        std::vector<uint8_t> got(c.size + 1);
        EXPECT_EQ(data->Read(c.position, c.size, got.data()), c.expected);
    }
}

TEST(MultiBlocksMemoryFileData, RefusesWriteWhenItsEndWouldPassSixtyFourBits)
{
    DataRef<MultiBlocksMemoryFileData> data(MakeData());
    const uint8_t byte = 1;
    // The end would be UINT64_MAX + 1, which wraps to 0. The write must be refused whole, without
    // touching the size.
    EXPECT_EQ(data->Write(UINT64_MAX, 1, &byte), 0u);
    EXPECT_EQ(data->GetSize(), 0u);
}

TEST(MultiBlocksMemoryFileData, LockDataGivesWholeContentsContiguouslyWhenLocked)
{
    struct Case
    {
        size_t size;
        bool viaSetSize;
    };
    // The sizes sit on and around block seams: exactly one block, one byte more, and several
    // blocks with a partial last one. The entries with true have a size but no written block, so
    // the locked view must be made up of zeros.
    const Case cases[] = {{0, false},
                          {1, false},
                          {kBlock, false},
                          {kBlock + 1, false},
                          {3 * kBlock + 17, false},
                          {500, true},
                          {2 * kBlock + 3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << c.size << (c.viaSetSize ? " (sized, never written)" : ""));
        DataRef<MultiBlocksMemoryFileData> data(MakeData());
        std::vector<uint8_t> expected(c.size, 0);
        if (c.viaSetSize)
            data->SetSize(c.size);
        else
        {
            expected = Pattern(c.size, 3);
            data->Write(0, expected.size(), expected.data());
        }
        // Starts out non-null so that the empty case proves LockData itself stores the null.
        void* locked = reinterpret_cast<void*>(1);
        ASSERT_TRUE(data->LockData(locked));
        if (c.size == 0)
            EXPECT_EQ(locked, nullptr);
        else
        {
            ASSERT_NE(locked, nullptr);
            EXPECT_EQ(memcmp(locked, expected.data(), c.size), 0);
        }
        // UnlockData needs the pointer that LockData gave out, and it accepts the null of the
        // empty case too.
        data->UnlockData(locked);
        // Unlocking freed only the temporary copy: the data still reads back whole.
        EXPECT_EQ(ReadAll(*data.get()), expected);
    }
}

TEST(MultiBlocksMemoryFileData, CloneIsIndependentCopyUnderFileLabelWhenOriginalChangesLater)
{
    // Made under kMemTest so that finding kMemFile on the copy shows that Clone does not inherit
    // the source's label.
    DataRef<MultiBlocksMemoryFileData> data(QUARN_NEW_ARGS(MultiBlocksMemoryFileData, kMemTest, kMemTest, 64u));
    const std::vector<uint8_t> original = Pattern(300, 5);
    // With blocks of 64 bytes, 1000 to 1299 touches blocks 15 to 20. Six blocks are allocated, and
    // the fifteen before them stay empty.
    data->Write(1000, original.size(), original.data());
    DataRef<MemoryFileData> copy(data->Clone());
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_TRUE(copy->GetMemLabel() == kMemFile);
    EXPECT_EQ(static_cast<MultiBlocksMemoryFileData*>(copy.get())->GetBlockSize(), 64u);
    // Never-written blocks stay unallocated in the copy.
    EXPECT_EQ(static_cast<MultiBlocksMemoryFileData*>(copy.get())->GetAllocatedBlockCount(),
              data->GetAllocatedBlockCount());

    // The snapshot must be taken before the source changes. The overwrite covers all 1300 bytes
    // and SetSize then cuts the source to 10, so a copy that shared blocks with it would differ
    // from the snapshot.
    const std::vector<uint8_t> before = ReadAll(*data.get());
    const std::vector<uint8_t> overwrite = Pattern(2000, 9);
    data->Write(0, overwrite.size(), overwrite.data());
    data->SetSize(10);
    EXPECT_EQ(ReadAll(*copy.get()), before);
}

TEST(MultiBlocksMemoryFileData, DestroyedOnceWhenReferencesComeAndGoOnManyThreads)
{
    std::atomic<int> destroyed{0};
    // This pointer keeps the initial reference while the threads run. The count therefore never
    // falls below 1, and no thread can call AddRef on a destroyed object.
    MultiBlocksMemoryFileData* data = QUARN_NEW_ARGS(CountingData, kMemFile, &destroyed);
    {
        std::vector<std::unique_ptr<TestThread>> threads;
        for (int t = 0; t < 6; ++t)
            threads.push_back(std::make_unique<TestThread>(
                [data]
                {
                    for (int i = 0; i < 20000; ++i)
                    {
                        data->AddRef();
                        data->Release();
                    }
                }));
    }
    // Each AddRef was matched by a Release, so only the initial reference is left. A lost update
    // would show up as a wrong count or an early destruction.
    EXPECT_EQ(destroyed.load(), 0);
    EXPECT_EQ(data->GetRefCount(), 1);
    // Gives up the last reference, after which data must not be used. The counter lives outside
    // the object and can still be read.
    data->Release();
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(MultiBlocksMemoryFileData, KeepsEveryWriteWhenThreadsWriteDisjointRangesAtOnce)
{
    // With blocks of 256, the first slice ends at 5000, inside block 19, which covers 4864 to
    // 5119. The second slice begins in that same block, so two threads write to it.
    DataRef<MultiBlocksMemoryFileData> data(MakeData(256));
    constexpr int kThreads = 4;
    constexpr size_t kSlice = 5000; // not a multiple of the block: slices share blocks
    {
        std::vector<std::unique_ptr<TestThread>> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.push_back(std::make_unique<TestThread>(
                [&data, t]
                {
                    // Each thread passes its own second argument to Pattern, and the check at the
                    // end rebuilds the same bytes from it.
                    const std::vector<uint8_t> bytes = Pattern(kSlice, static_cast<uint32_t>(t + 10));
                    // In small pieces, from the far end first, so the table grows under contention.
                    for (size_t done = kSlice; done > 0;)
                    {
                        // Pieces of 37 bytes do not line up with blocks of 256, so some cross a
                        // seam. As 5000 = 135 * 37 + 5, the last piece, at the front of the slice,
                        // has 5 bytes.
                        const size_t piece = std::min<size_t>(37, done);
                        done -= piece;
                        data->Write(t * kSlice + done, piece, bytes.data() + done);
                        // The probe is not compared. It makes reads run beside the other threads'
                        // writes, and the contents are checked once the threads have ended.
                        std::vector<uint8_t> probe(piece);
                        data->Read(t * kSlice + done, piece, probe.data());
                    }
                }));
    }
    const std::vector<uint8_t> contents = ReadAll(*data.get());
    ASSERT_EQ(contents.size(), kThreads * kSlice);
    for (int t = 0; t < kThreads; ++t)
    {
        const std::vector<uint8_t> bytes = Pattern(kSlice, static_cast<uint32_t>(t + 10));
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), contents.begin() + t * kSlice)) << "slice " << t;
    }
}
