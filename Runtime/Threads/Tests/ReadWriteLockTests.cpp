/*
 * Tests the lock through its packed state word as well as its behaviour. Helpers extract the
 * counts of active readers, waiting readers and writers from that word, which lets a test know
 * that another thread has queued before it goes on. Each test finally expects the whole word to be
 * zero, so a count left behind on the way shows up.
 */
#include "Runtime/ThreadPrimitives/ReadWriteLock.h"

#include "Runtime/Threads/Tests/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using ThreadTestSupport::WaitUntil;

namespace ReadWriteLockTestsImpl
{
// Shifts the wanted field down to bit 0 and masks off whatever lies above it; the three helpers
// differ only in the shift.
uint64_t ActiveReaders(uint64_t state)
{
    return (state >> ReadWriteLock::kActiveReaderShift) & ReadWriteLock::kCountMask;
}
uint64_t WaitingReaders(uint64_t state)
{
    return (state >> ReadWriteLock::kWaitingReaderShift) & ReadWriteLock::kCountMask;
}
uint64_t Writers(uint64_t state)
{
    return (state >> ReadWriteLock::kWriterShift) & ReadWriteLock::kCountMask;
}
} // namespace ReadWriteLockTestsImpl

using namespace ReadWriteLockTestsImpl;

TEST(ReadWriteLock, CountsReadersAndWritersInTheirBitFields)
{
    ReadWriteLock lock;
    lock.ReadLock();
    lock.ReadLock();
    EXPECT_EQ(ActiveReaders(lock.GetState()), 2u);
    lock.ReadUnlock();
    lock.ReadUnlock();
    EXPECT_EQ(lock.GetState(), 0u);
    lock.WriteLock();
    EXPECT_EQ(Writers(lock.GetState()), 1u);
    EXPECT_EQ(ActiveReaders(lock.GetState()), 0u);
    lock.WriteUnlock();
    EXPECT_EQ(lock.GetState(), 0u);
}

TEST(ReadWriteLock, HoldsBackNewReadersWhileAWriterWaits)
{
    ReadWriteLock lock;
    lock.ReadLock();
    std::atomic<bool> writerIn{false};
    std::atomic<bool> lateReaderIn{false};
    std::thread writer(
        [&]
        {
            lock.WriteLock();
            writerIn = true;
            lock.WriteUnlock();
        });
    // The writer is counted as soon as it queues, not only once it is inside: the field reaches 1
    // although the main thread still holds its read lock.
    ASSERT_TRUE(WaitUntil([&] { return Writers(lock.GetState()) == 1; }));
    std::thread lateReader(
        [&]
        {
            lock.ReadLock();
            lateReaderIn = true;
            lock.ReadUnlock();
        });
    // Seeing the reader in the waiting count proves that it is queued, so the checks below do not
    // depend on a sleep being long enough.
    ASSERT_TRUE(WaitUntil([&] { return WaitingReaders(lock.GetState()) == 1; }));
    EXPECT_FALSE(writerIn.load());
    EXPECT_FALSE(lateReaderIn.load()); // queued behind the waiting writer
    // This is the only active read lock. Releasing it admits the writer, whose unlock lets the
    // queued reader follow; joining either thread earlier would hang.
    lock.ReadUnlock();
    writer.join();
    lateReader.join();
    EXPECT_TRUE(writerIn.load());
    EXPECT_TRUE(lateReaderIn.load());
    EXPECT_EQ(lock.GetState(), 0u);
}

TEST(ReadWriteLock, KeepsWritersExclusiveUnderContention)
{
    ReadWriteLock lock;
    long first = 0, second = 0; // plain on purpose: only the lock keeps them equal
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    // Even indexes write and odd ones read, so six threads give three writers and
                    // a final count of 3 * 20000 = 60000.
                    if ((t & 1) == 0)
                    {
                        ReadWriteLock::AutoWriteLock hold(lock);
                        ++first;
                        ++second;
                    }
                    else
                    {
                        ReadWriteLock::AutoReadLock hold(lock);
                        // A reader let in between a writer's two increments would find the values
                        // one apart.
                        if (first != second)
                            ++torn;
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(first, 3 * 20000);
    EXPECT_EQ(lock.GetState(), 0u);
}
