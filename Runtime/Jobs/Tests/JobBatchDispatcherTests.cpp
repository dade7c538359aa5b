#include "Runtime/Jobs/JobBatchDispatcher.h"

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Jobs/Tests/JobTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using JobTestSupport::CallCounter;
using JobTestSupport::Gate;
using JobTestSupport::WaitUntil;

namespace JobBatchDispatcherTestsImpl
{
class JobBatchDispatcherOnMainQueue : public testing::Test
{
protected:
    void SetUp() override { CreateJobQueue("Job", "Worker", 3); }
    void TearDown() override { DestroyJobQueue(); }
};

void CountIndex(void* userData, unsigned)
{
    CallCounter::Job(userData);
}
} // namespace JobBatchDispatcherTestsImpl

using namespace JobBatchDispatcherTestsImpl;

TEST_F(JobBatchDispatcherOnMainQueue, HoldsJobsBackUntilKickedWhenBatched)
{
    JobBatchDispatcher dispatcher;
    CallCounter counter;
    JobFence single;
    JobFence forEach;
    dispatcher.ScheduleJobDepends(single, &CallCounter::Job, &counter, JobFence());
    dispatcher.ScheduleJobForEach(forEach, &CountIndex, &counter, 5, nullptr, JobFence());
    EXPECT_EQ(dispatcher.GetBatchedJobCount(), 6);
    Thread::Sleep(0.02);
    EXPECT_EQ(counter.calls.load(), 0);  // no worker has seen them
    EXPECT_FALSE(IsFenceDone(single));
    dispatcher.KickJobs();
    EXPECT_EQ(dispatcher.GetBatchedJobCount(), 0);
    SyncFence(single, kSyncFenceSleep);
    SyncFence(forEach, kSyncFenceSleep);
    EXPECT_EQ(counter.calls.load(), 6);
    EXPECT_EQ(counter.callsOnMainThread.load(), 0);
}

TEST_F(JobBatchDispatcherOnMainQueue, KicksAfterEveryWorkerCountJobsWhenMaximumIsWorkerCount)
{
    JobBatchDispatcher dispatcher(0, JobBatchDispatcher::kWorkerCountLimit);
    EXPECT_EQ(dispatcher.GetMaximumJobsPerBatch(), 3);
    CallCounter counter;
    JobFence fences[6];
    const int expectedBatched[6] = {1, 2, 0, 1, 2, 0};
    for (int i = 0; i < 6; ++i)
    {
        dispatcher.ScheduleJobDepends(fences[i], &CallCounter::Job, &counter, JobFence());
        EXPECT_EQ(dispatcher.GetBatchedJobCount(), expectedBatched[i]) << "after job " << i;
    }
    SyncFences(fences, 6);
    EXPECT_EQ(counter.calls.load(), 6);
}

TEST_F(JobBatchDispatcherOnMainQueue, RunsBatchedGroupOnWaitingThreadWhenWaitedForBeforeKick)
{
    CallCounter counter;
    JobFence fence;
    {
        JobBatchDispatcher dispatcher;
        dispatcher.ScheduleJobDepends(fence, &CallCounter::Job, &counter, JobFence());
        SyncFence(fence);
        EXPECT_EQ(counter.callsOnMainThread.load(), 1);
        // The kick still hands the finished group over; whoever takes it only recycles it.
        dispatcher.KickJobs();
    }
    // The recycled group serves new work correctly.
    for (int i = 0; i < 20; ++i)
        ScheduleJob(fence, &CallCounter::Job, &counter);
    SyncFence(fence);
    EXPECT_EQ(counter.calls.load(), 21);
}

TEST_F(JobBatchDispatcherOnMainQueue, KicksRemainingJobsWhenDestroyed)
{
    CallCounter counter;
    JobFence fence;
    {
        JobBatchDispatcher dispatcher;
        dispatcher.ScheduleJobForEach(fence, &CountIndex, &counter, 4, &CallCounter::Job, JobFence());
    }
    SyncFence(fence, kSyncFenceSleep);
    EXPECT_EQ(counter.calls.load(), 5);
}

TEST_F(JobBatchDispatcherOnMainQueue, RunsBatchedGroupAfterBatchedDependencyWhenKickedTogether)
{
    struct Order
    {
        std::atomic<int> firstDone{0};
        std::atomic<int> sawFirst{-1};
    };
    Order order;
    auto first = [](void* userData) {
        Thread::Sleep(0.005);
        static_cast<Order*>(userData)->firstDone.store(1);
    };
    auto second = [](void* userData, unsigned) {
        Order* o = static_cast<Order*>(userData);
        o->sawFirst.store(o->firstDone.load());
    };
    JobBatchDispatcher dispatcher;
    JobFence firstFence;
    JobFence secondFence;
    dispatcher.ScheduleJobDepends(firstFence, first, &order, JobFence());
    dispatcher.ScheduleJobForEach(secondFence, second, &order, 3, nullptr, firstFence);
    dispatcher.KickJobs();
    SyncFence(secondFence, kSyncFenceSleep);
    EXPECT_EQ(order.sawFirst.load(), 1);
    EXPECT_TRUE(IsFenceDone(firstFence));
}

TEST_F(JobBatchDispatcherOnMainQueue, CombinesOnlyDistinctFencesWhenDependenciesCombined)
{
    JobBatchDispatcher dispatcher;
    Gate gates[2];
    JobFence a;
    JobFence b;
    dispatcher.ScheduleJobDepends(a, &Gate::Job, &gates[0], JobFence());
    dispatcher.ScheduleJobDepends(b, &Gate::Job, &gates[1], JobFence());

    JobFence out;
    CombineDependencies(out, dispatcher, nullptr, 0, kMemTempJobAlloc);
    EXPECT_FALSE(out.HasJob());
    const JobFence same[3] = {a, a, a};
    CombineDependencies(out, dispatcher, same, 3, kMemTempJobAlloc);
    EXPECT_TRUE(out == a);  // no new group
    EXPECT_EQ(dispatcher.GetBatchedJobCount(), 2);  // and no kick
    CombineDependencies(out, dispatcher, &b, 1, kMemTempJobAlloc);
    EXPECT_TRUE(out == b);

    const JobFence both[2] = {a, b};
    CombineDependencies(out, dispatcher, both, 2, kMemTempJobAlloc);
    EXPECT_EQ(dispatcher.GetBatchedJobCount(), 0);  // kicked so the combined groups can start
    EXPECT_FALSE(out == a);
    EXPECT_FALSE(out == b);
    ASSERT_TRUE(WaitUntil([&] { return gates[0].entered.load() + gates[1].entered.load() == 2; }));
    gates[0].open.store(true);
    SyncFence(a);
    Thread::Sleep(0.005);
    EXPECT_FALSE(IsFenceDone(out));
    gates[1].open.store(true);
    SyncFence(out);
    EXPECT_TRUE(IsFenceDone(b));
}
