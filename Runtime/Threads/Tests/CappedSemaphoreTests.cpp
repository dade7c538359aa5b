/*
 * Checks a semaphore whose count stops at a maximum and goes below zero by one for each sleeper.
 * Signal returns how far the count really rose, which covers sleepers first and stores the rest.
 */
#include "Runtime/ThreadPrimitives/CappedSemaphore.h"

#include "Runtime/Threads/Tests/ThreadTestSupport.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

using ThreadTestSupport::WaitUntil;

namespace CappedSemaphoreTestsImpl
{
struct Sleepers
{
    CappedSemaphore semaphore{4};
    std::atomic<int> woken{0};
};

void* WaitOnce(void* userData)
{
    Sleepers* sleepers = static_cast<Sleepers*>(userData);
    sleepers->semaphore.WaitForSignal();
    sleepers->woken.fetch_add(1);
    return nullptr;
}
} // namespace CappedSemaphoreTestsImpl

TEST(CappedSemaphore, StoresAtMostMaximumWhenSignalledWithoutSleepers)
{
    struct Case
    {
        int32_t maximum;
        int32_t signal;
        int32_t expectedRise;
    };
    // With a maximum of 3, a signal of 4 or of the largest int32_t raises the count by 3; zero and
    // negative signals change nothing.
    const Case cases[] = {{3, 2, 2}, {3, 3, 3}, {3, 4, 3}, {3, 0x7FFFFFFF, 3}, {3, 0, 0}, {3, -2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "maximum " << c.maximum << " signal " << c.signal);
        CappedSemaphore semaphore(c.maximum);
        EXPECT_EQ(semaphore.Signal(c.signal), c.expectedRise);
        EXPECT_EQ(semaphore.GetCount(), c.expectedRise);
    }
}

TEST(CappedSemaphore, ReturnsZeroWhenAlreadyAtMaximum)
{
    CappedSemaphore semaphore(2);
    EXPECT_EQ(semaphore.Signal(1), 1);
    EXPECT_EQ(semaphore.Signal(5), 1);
    EXPECT_EQ(semaphore.Signal(1), 0);
    EXPECT_EQ(semaphore.GetCount(), 2);
    // Stored wake-ups are taken without sleeping.
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(CappedSemaphore, WakesOnlyCoveredSleepersWhenSignalled)
{
    CappedSemaphoreTestsImpl::Sleepers sleepers;
    constexpr int kSleepers = 3;
    Thread threads[kSleepers];
    for (Thread& thread : threads)
        thread.Run(&CappedSemaphoreTestsImpl::WaitOnce, &sleepers);
    // A count of -3 shows that all three threads are registered as waiting; signalling earlier
    // would change the expected rises.
    ASSERT_TRUE(WaitUntil([&] { return sleepers.semaphore.GetCount() == -kSleepers; }));

    EXPECT_EQ(sleepers.semaphore.Signal(2), 2); // -3 -> -1: two sleepers covered
    EXPECT_EQ(sleepers.semaphore.GetCount(), -1);
    ASSERT_TRUE(WaitUntil([&] { return sleepers.woken.load() == 2; }));
    // Gives a wrongly woken third thread time to show up in woken.
    Thread::Sleep(0.02);
    EXPECT_EQ(sleepers.woken.load(), 2); // the third is still uncovered

    EXPECT_EQ(sleepers.semaphore.Signal(100), 5); // -1 -> the maximum 4: one sleeper, four stored
    EXPECT_EQ(sleepers.semaphore.GetCount(), 4);
    // Joining first makes the final count reliable, as each thread raises woken only after it
    // wakes.
    for (Thread& thread : threads)
        thread.WaitForExit();
    EXPECT_EQ(sleepers.woken.load(), kSleepers);
}
