/*
 * Tests a spin lock with exclusive and shared modes, both by its raw word and by what threads can
 * observe under it. The word is 0 when free, a marker when held exclusively, and otherwise the
 * number of shared holders. Contention tests run six threads over one shared block and compare
 * totals after the joins. The blocking tests hold the lock on the main thread while a helper tries
 * to enter in the other mode.
 */
#include "Runtime/ThreadPrimitives/SpinLock.h"

#include "Runtime/Threads/Tests/ThreadTestSupport.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

using ThreadTestSupport::WaitUntil;

namespace SpinLockTestsImpl
{
constexpr int kThreads = 6;
constexpr int kRounds = 20000;

struct Shared
{
    SpinLock lock;
    // Plain on purpose: only the lock keeps them consistent.
    long counter = 0;
    long first = 0;
    long second = 0;
    std::atomic<int> tornReads{0};
    // Hands out arrival numbers from which WriteOrRead picks a role; every thread that enters is
    // counted, writers included.
    std::atomic<int> readers{0};
};

void* IncrementExclusive(void* userData)
{
    Shared* shared = static_cast<Shared*>(userData);
    for (int i = 0; i < kRounds; ++i)
    {
        SpinLock::AutoLock lock(shared->lock);
        ++shared->counter;
    }
    return nullptr;
}

// Half the threads write two values that must always match, half read them under the shared lock.
void* WriteOrRead(void* userData)
{
    Shared* shared = static_cast<Shared*>(userData);
    // The arrival numbers run from 0 to 5 and even ones write, so exactly three threads write and
    // three read, in whatever order they start.
    const bool writer = shared->readers.fetch_add(1) % 2 == 0;
    for (int i = 0; i < kRounds; ++i)
    {
        if (writer)
        {
            SpinLock::AutoLock lock(shared->lock);
            ++shared->first;
            ++shared->second;
        }
        else
        {
            SpinLock::AutoLockShared lock(shared->lock);
            const uint64_t word = shared->lock.GetWord();
            // While this reader is inside, the word must hold a count of shared holders, here 1 to
            // 3. A free or exclusive word is therefore counted as an error just like an unequal
            // pair.
            if (shared->first != shared->second || word == 0 || word == SpinLock::kExclusiveMarker)
                shared->tornReads.fetch_add(1);
        }
    }
    return nullptr;
}

struct ExclusiveProbe
{
    SpinLock* lock = nullptr;
    std::atomic<bool> trying{false};
    std::atomic<bool> acquired{false};
};

void* LockExclusive(void* userData)
{
    ExclusiveProbe* probe = static_cast<ExclusiveProbe*>(userData);
    // Announces the attempt only; the thread may still be short of the lock call when a test sees
    // this.
    probe->trying = true;
    probe->lock->Lock();
    probe->acquired = true;
    probe->lock->Unlock();
    return nullptr;
}

void* LockSharedOnce(void* userData)
{
    ExclusiveProbe* probe = static_cast<ExclusiveProbe*>(userData);
    probe->trying = true;
    probe->lock->LockShared();
    probe->acquired = true;
    probe->lock->UnlockShared();
    return nullptr;
}
} // namespace SpinLockTestsImpl

TEST(SpinLock, StoresDocumentedWordValuesWhenLockedAndReleased)
{
    SpinLock lock;
    EXPECT_EQ(lock.GetWord(), 0u);
    lock.Lock();
    // The number is written out instead of using the constant, so a change to the stored value
    // fails here.
    EXPECT_EQ(lock.GetWord(), 0xFFFFFFF1u);
    // The calling thread already holds the lock, yet is refused: unlike the mutex, this lock is
    // not recursive.
    EXPECT_FALSE(lock.TryLock());
    lock.Unlock();
    EXPECT_EQ(lock.GetWord(), 0u);
    lock.LockShared();
    lock.LockShared(); // a second shared holder enters at once
    EXPECT_EQ(lock.GetWord(), 2u);
    // Shared holders keep an exclusive attempt out, even one made by the thread that holds both
    // shares.
    EXPECT_FALSE(lock.TryLock());
    lock.UnlockShared();
    lock.UnlockShared();
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
}

TEST(SpinLock, KeepsCounterExactWhenExclusiveHoldersContend)
{
    SpinLockTestsImpl::Shared shared;
    Thread threads[SpinLockTestsImpl::kThreads];
    for (Thread& thread : threads)
        thread.Run(&SpinLockTestsImpl::IncrementExclusive, &shared);
    for (Thread& thread : threads)
        thread.WaitForExit();
    EXPECT_EQ(shared.counter, static_cast<long>(SpinLockTestsImpl::kThreads) * SpinLockTestsImpl::kRounds);
    EXPECT_EQ(shared.lock.GetWord(), 0u);
}

TEST(SpinLock, NeverShowsReaderHalfWrittenStateWhenReadersAndWritersContend)
{
    SpinLockTestsImpl::Shared shared;
    Thread threads[SpinLockTestsImpl::kThreads];
    for (Thread& thread : threads)
        thread.Run(&SpinLockTestsImpl::WriteOrRead, &shared);
    for (Thread& thread : threads)
        thread.WaitForExit();
    EXPECT_EQ(shared.tornReads.load(), 0);
    // Only half of the six threads write, so each value must end at 3 * 20000 = 60000.
    const long writes = static_cast<long>(SpinLockTestsImpl::kThreads / 2) * SpinLockTestsImpl::kRounds;
    EXPECT_EQ(shared.first, writes);
    EXPECT_EQ(shared.second, writes);
    EXPECT_EQ(shared.lock.GetWord(), 0u);
}

TEST(SpinLock, MakesExclusiveLockWaitWhenSharedHoldersAreInside)
{
    SpinLock lock;
    lock.LockShared();
    lock.LockShared();
    SpinLockTestsImpl::ExclusiveProbe probe;
    probe.lock = &lock;
    Thread thread;
    thread.Run(&SpinLockTestsImpl::LockExclusive, &probe);
    ASSERT_TRUE(WaitUntil([&] { return probe.trying.load(); }));
    // The flag is set just before the lock call, so this pause gives the helper time to reach it;
    // a lock that wrongly let it in would then show in acquired.
    Thread::Sleep(0.02);
    EXPECT_FALSE(probe.acquired);
    // The word drops from 2 to 1, which must still keep the exclusive locker out; only the second
    // release may admit it.
    lock.UnlockShared();
    Thread::Sleep(0.02);
    EXPECT_FALSE(probe.acquired); // one shared holder is still inside
    lock.UnlockShared();
    thread.WaitForExit();
    EXPECT_TRUE(probe.acquired);
    EXPECT_EQ(lock.GetWord(), 0u);
}

TEST(SpinLock, MakesSharedLockWaitWhenExclusiveHolderIsInside)
{
    SpinLock lock;
    lock.Lock();
    SpinLockTestsImpl::ExclusiveProbe probe;
    probe.lock = &lock;
    Thread thread;
    thread.Run(&SpinLockTestsImpl::LockSharedOnce, &probe);
    ASSERT_TRUE(WaitUntil([&] { return probe.trying.load(); }));
    Thread::Sleep(0.02);
    EXPECT_FALSE(probe.acquired);
    // The helper can finish only after this release, so joining it any earlier would hang.
    lock.Unlock();
    thread.WaitForExit();
    EXPECT_TRUE(probe.acquired);
    EXPECT_EQ(lock.GetWord(), 0u);
}
