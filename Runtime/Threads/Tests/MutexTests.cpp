/*
 * Checks a recursive mutex from both sides: the test thread takes the lock, and a short-lived
 * helper thread reports what a thread that does not own it sees. Probes live on the test's stack
 * and reach the thread entries as untyped user data, so the threads have to be joined before their
 * probe goes away. The later tests cover waiting for a release without keeping the lock, and
 * exclusion while several threads contend.
 */
#include "Runtime/ThreadPrimitives/Mutex.h"

#include "Runtime/Threads/Tests/ThreadTestSupport.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

using ThreadTestSupport::WaitUntil;

namespace MutexTestsImpl
{
struct TryProbe
{
    Mutex* mutex = nullptr;
    bool taken = false;
};

void* TryOnce(void* userData)
{
    TryProbe* probe = static_cast<TryProbe*>(userData);
    probe->taken = probe->mutex->TryLock();
    // A successful try is undone on the thread that made it, so the probe leaves the mutex as it
    // found it and can be used again on the same one.
    if (probe->taken)
        probe->mutex->Unlock();
    return nullptr;
}

bool TryLockFromOtherThread(Mutex& mutex)
{
    TryProbe probe;
    probe.mutex = &mutex;
    Thread thread;
    thread.Run(&TryOnce, &probe);
    // The join orders the helper's write to the plain bool before the read below.
    thread.WaitForExit();
    return probe.taken;
}

struct HolderProbe
{
    Mutex mutex;
    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};
};

void* HoldBriefly(void* userData)
{
    HolderProbe* probe = static_cast<HolderProbe*>(userData);
    Mutex::AutoLock lock(probe->mutex);
    probe->holding = true;
    Thread::Sleep(0.05);
    // Set while the lock is still held, since AutoLock releases only on return; a thread that then
    // finds the mutex free must also see this flag true.
    probe->released = true;
    return nullptr;
}

struct CounterProbe
{
    Mutex mutex;
    long counter = 0; // plain on purpose: only the mutex keeps the increments whole
};

constexpr int kIncrementsPerThread = 20000;

void* Increment(void* userData)
{
    CounterProbe* probe = static_cast<CounterProbe*>(userData);
    for (int i = 0; i < kIncrementsPerThread; ++i)
    {
        Mutex::AutoLock outer(probe->mutex);
        Mutex::AutoLock inner(probe->mutex); // recursion must not deadlock or unlock early
        ++probe->counter;
    }
    return nullptr;
}
} // namespace MutexTestsImpl

TEST(Mutex, LocksAgainOnOwningThreadWhenRecursive)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    // This is the third level held by the thread; the two unlocks below bring the depth from 3 to
    // 1, so another thread is still refused.
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
    mutex.Unlock();
    EXPECT_FALSE(MutexTestsImpl::TryLockFromOtherThread(mutex)); // one lock still held
    mutex.Unlock();
    EXPECT_TRUE(MutexTestsImpl::TryLockFromOtherThread(mutex));
}

TEST(Mutex, RefusesTryLockFromOtherThreadWhenHeld)
{
    Mutex mutex;
    {
        Mutex::AutoLock lock(mutex);
        EXPECT_FALSE(MutexTestsImpl::TryLockFromOtherThread(mutex));
    }
    EXPECT_TRUE(MutexTestsImpl::TryLockFromOtherThread(mutex));
}

TEST(Mutex, ReturnsFromBlockUntilUnlockedOnlyWhenHolderReleased)
{
    MutexTestsImpl::HolderProbe probe;
    Thread holder;
    holder.Run(&MutexTestsImpl::HoldBriefly, &probe);
    // Without this wait, BlockUntilUnlocked could run before the holder has locked and return at
    // once with released still false.
    ASSERT_TRUE(WaitUntil([&] { return probe.holding.load(); }));
    probe.mutex.BlockUntilUnlocked();
    EXPECT_TRUE(probe.released);
    EXPECT_TRUE(probe.mutex.TryLock()); // BlockUntilUnlocked left it unlocked
    probe.mutex.Unlock();
    holder.WaitForExit();
}

TEST(Mutex, ReturnsAtOnceFromBlockUntilUnlockedWhenFreeOrOwned)
{
    Mutex mutex;
    mutex.BlockUntilUnlocked();
    Mutex::AutoLock lock(mutex);
    mutex.BlockUntilUnlocked(); // the owner passes through its own recursive lock
    EXPECT_FALSE(MutexTestsImpl::TryLockFromOtherThread(mutex));
}

TEST(Mutex, KeepsCounterExactWhenThreadsContend)
{
    MutexTestsImpl::CounterProbe probe;
    constexpr int kThreads = 4;
    Thread threads[kThreads];
    for (Thread& thread : threads)
        thread.Run(&MutexTestsImpl::Increment, &probe);
    for (Thread& thread : threads)
        thread.WaitForExit();
    // Four threads with 20000 increments each must give exactly 80000; a lost update would leave
    // less.
    EXPECT_EQ(probe.counter, static_cast<long>(kThreads) * MutexTestsImpl::kIncrementsPerThread);
}
