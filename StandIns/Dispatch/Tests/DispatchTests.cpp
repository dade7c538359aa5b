// The dispatch stand-in: blocks sent from four threads all run, on the queue's own threads, before
// the idle wait returns; a timer fires on its queue until cancelled; semaphores count.
#include "StandIns/Dispatch/Dispatch.h"

#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Tests share atomics or semaphores, held as locals and captured by reference, with blocks that
// run on the global queues. Each body first settles what is queued, by joining the senders,
// cancelling the timer or giving the last signal, then calls WaitUntilIdle before it reads the
// final values. That order keeps the results independent of timing and lets the locals outlive the
// blocks.
TEST(DispatchQueues, BlocksFromFourThreadsAllRunBeforeTheIdleWaitReturns)
{
    std::atomic<int> ran{0};
    std::atomic<int> onMain{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&ran, &onMain, t] {
            DispatchQueue& queue =
                DispatchQueue::Global(t % 2 == 0 ? DispatchQueuePriority::kHigh : DispatchQueuePriority::kLow);
            for (int i = 0; i < 250; ++i)
                queue.Async([&ran, &onMain] {
                    onMain += Thread::CurrentThreadIsMainThread() ? 1 : 0;
                    ++ran;
                });
        });
    for (std::thread& sender : senders)
        sender.join();
    DispatchQueue::WaitUntilIdle();
    EXPECT_EQ(ran.load(), 1000);
    EXPECT_EQ(onMain.load(), 0);
}

TEST(DispatchQueues, ATimerFiresOnItsQueueUntilCancelled)
{
    DispatchSemaphore fired;
    std::atomic<int> fires{0};
    DispatchTimerSource timer(DispatchQueue::Global(DispatchQueuePriority::kLow));
    timer.SetTimer(1000000, 1000000);
    timer.SetEventHandler([&] {
        // Just the first three firings signal, to match the three waits below; later ones only
        // raise the count.
        if (++fires <= 3)
            fired.Signal();
    });
    timer.Resume();
    for (int i = 0; i < 3; ++i)
        fired.Wait();
    timer.Cancel();
    DispatchQueue::WaitUntilIdle();
    const int afterCancel = fires.load();
    // More firings can land between the third signal and the cancel, so the count has only a lower
    // bound here.
    EXPECT_GE(afterCancel, 3);
    EXPECT_TRUE(timer.IsCancelled());
    DispatchQueue::WaitUntilIdle();
    EXPECT_EQ(fires.load(), afterCancel) << "no firing after the cancel was seen";
}

TEST(DispatchQueues, SemaphoreCountsSignalsGivenBeforeTheWait)
{
    // The count goes from 1 to 2 with the signal and the two waits bring it to 0, so the block's
    // own wait needs the later signal.
    DispatchSemaphore semaphore(1);
    semaphore.Signal();
    semaphore.Wait();
    semaphore.Wait();
    std::atomic<bool> passed{false};
    DispatchQueue::Global(DispatchQueuePriority::kHigh).Async([&] {
        semaphore.Wait();
        passed = true;
    });
    semaphore.Signal();
    DispatchQueue::WaitUntilIdle();
    EXPECT_TRUE(passed.load());
}
} // namespace
