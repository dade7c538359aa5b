#include "Runtime/Jobs/BackgroundJobQueue.h"

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Jobs/Tests/JobTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using JobTestSupport::CallCounter;
using JobTestSupport::Gate;
using JobTestSupport::WaitUntil;

namespace BackgroundJobQueueTestsImpl
{
// A background job that hands its result to the main thread through a follow-up.
struct Work
{
    BackgroundJobQueue* queue = nullptr;
    std::atomic<bool> ranOnMainThread{true};
    std::atomic<bool> jobDone{false};
    std::atomic<int> followUps{0};
    std::atomic<int> followUpsOnMainThread{0};

    static void FollowUp(void* userData)
    {
        Work* work = static_cast<Work*>(userData);
        if (Thread::CurrentThreadIsMainThread())
            work->followUpsOnMainThread.fetch_add(1);
        work->followUps.fetch_add(1);
    }
    static void Job(void* userData)
    {
        Work* work = static_cast<Work*>(userData);
        work->ranOnMainThread.store(Thread::CurrentThreadIsMainThread());
        work->queue->ScheduleMainThreadJob(&FollowUp, work);
        work->jobDone.store(true);
    }
};

// Follow-ups that record the order they ran in.
struct OrderLog
{
    std::mutex mutex;
    std::vector<int> order;
    BackgroundJobQueue* queue = nullptr;

    void Add(int value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(value);
    }
};

struct OrderedFollowUp
{
    OrderLog* log;
    int value;
    OrderedFollowUp* addsThis = nullptr;  // scheduled from inside this follow-up

    static void Run(void* userData)
    {
        OrderedFollowUp* self = static_cast<OrderedFollowUp*>(userData);
        self->log->Add(self->value);
        if (self->addsThis != nullptr)
            self->log->queue->ScheduleMainThreadJob(&OrderedFollowUp::Run, self->addsThis);
    }
};
} // namespace BackgroundJobQueueTestsImpl

using namespace BackgroundJobQueueTestsImpl;

TEST(BackgroundJobQueue, RunsFollowUpOnMainThreadOnlyWhenMainThreadJobsExecuted)
{
    BackgroundJobQueue queue(2);
    Work work;
    work.queue = &queue;
    JobFence fence = queue.ScheduleJob(&Work::Job, &work);
    ASSERT_TRUE(WaitUntil([&] { return work.jobDone.load(); }));
    EXPECT_FALSE(work.ranOnMainThread.load());
    Thread::Sleep(0.005);
    EXPECT_EQ(work.followUps.load(), 0);  // waits for the main thread's call
    queue.ExecuteMainThreadJobs();
    EXPECT_EQ(work.followUps.load(), 1);
    EXPECT_EQ(work.followUpsOnMainThread.load(), 1);
    queue.ExecuteMainThreadJobs();
    EXPECT_EQ(work.followUps.load(), 1);  // ran once
    SyncFence(fence);
}

TEST(BackgroundJobQueue, RunsFollowUpsInOrderIncludingAddedOnesWhenExecuted)
{
    BackgroundJobQueue queue(1);
    OrderLog log;
    log.queue = &queue;
    OrderedFollowUp added{&log, 99};
    OrderedFollowUp steps[4] = {{&log, 0}, {&log, 1, &added}, {&log, 2}, {&log, 3}};
    for (OrderedFollowUp& step : steps)
        queue.ScheduleMainThreadJob(&OrderedFollowUp::Run, &step);
    queue.ExecuteMainThreadJobs();
    // The follow-up added by step 1 runs in the same call, after those already waiting.
    EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3, 99}));
}

TEST(BackgroundJobQueue, RunsEveryFollowUpOnceInEachThreadsOrderWhenAddedFromManyThreads)
{
    BackgroundJobQueue queue(1);
    OrderLog log;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::unique_ptr<OrderedFollowUp>> followUps;
    for (int i = 0; i < kThreads * kPerThread; ++i)
        followUps.push_back(std::make_unique<OrderedFollowUp>(OrderedFollowUp{&log, i}));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                queue.ScheduleMainThreadJob(&OrderedFollowUp::Run, followUps[t * kPerThread + i].get());
        });
    }
    // The main thread executes while they add, the way the frame loop would.
    for (int round = 0; round < 50; ++round)
        queue.ExecuteMainThreadJobs();
    for (std::thread& thread : threads)
        thread.join();
    queue.ExecuteMainThreadJobs();
    ASSERT_EQ(log.order.size(), static_cast<size_t>(kThreads * kPerThread));
    int last[kThreads] = {-1, -1, -1, -1};
    std::vector<int> seen(kThreads * kPerThread, 0);
    for (int value : log.order)
    {
        ++seen[value];
        EXPECT_GT(value, last[value / kPerThread]);
        last[value / kPerThread] = value;
    }
    for (int count : seen)
        EXPECT_EQ(count, 1);
}

TEST(BackgroundJobQueue, DropsFollowUpsWhenDestroyedBeforeExecution)
{
    CallCounter counter;
    {
        BackgroundJobQueue queue(1);
        for (int i = 0; i < 5; ++i)
            queue.ScheduleMainThreadJob(&CallCounter::Job, &counter);
    }
    EXPECT_EQ(counter.calls.load(), 0);
}

TEST(BackgroundJobQueue, FinishesQueuedJobsWhenShutDown)
{
    BackgroundJobQueue queue(2);
    Gate gate;
    queue.ScheduleJob(&Gate::Job, &gate);
    CallCounter counter;
    JobFence last;
    for (int i = 0; i < 20; ++i)
        last = queue.ScheduleJob(&CallCounter::Job, &counter, JobFence(), i % 2);
    gate.open.store(true);
    queue.Shutdown();
    EXPECT_EQ(counter.calls.load(), 20);
    EXPECT_EQ(counter.callsOnMainThread.load(), 0);
}

TEST(BackgroundJobQueue, WaitsForBackgroundFenceWhenSyncedThroughMainQueueFunctions)
{
    for (bool withMainQueue : {false, true})
    {
        SCOPED_TRACE(withMainQueue ? "with a main queue" : "without a main queue");
        if (withMainQueue)
            CreateJobQueue("Job", "Worker", 2);
        {
            BackgroundJobQueue queue(2);
            Gate gate;
            JobFence held = queue.ScheduleJob(&Gate::Job, &gate);
            CallCounter counter;
            JobFence dependent = queue.ScheduleJob(&CallCounter::Job, &counter, held);
            ASSERT_TRUE(WaitUntil([&] { return gate.entered.load() == 1; }));
            EXPECT_FALSE(IsFenceDone(dependent));
            std::thread opener([&] {
                Thread::Sleep(0.01);
                gate.open.store(true);
            });
            SyncFence(dependent);
            opener.join();
            EXPECT_EQ(counter.calls.load(), 1);
            EXPECT_TRUE(IsFenceDone(held));
        }
        if (withMainQueue)
            DestroyJobQueue();
    }
}

TEST(BackgroundJobQueue, ExistsWithSixteenLowPriorityWorkersWhenCreatedGlobally)
{
    ASSERT_EQ(GetBackgroundJobQueue(), nullptr);
    CreateBackgroundJobQueue();
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->GetJobQueue().GetWorkerCount(), 16);
    Work work;
    work.queue = queue;
    JobFence fence = queue->ScheduleJob(&Work::Job, &work);
    SyncFence(fence);
    queue->ExecuteMainThreadJobs();
    EXPECT_EQ(work.followUpsOnMainThread.load(), 1);
    DestroyBackgroundJobQueue();
    EXPECT_EQ(GetBackgroundJobQueue(), nullptr);
}
