/*
 * Checks the worker-count rule on its own, then the life of the process-wide queues built with it.
 * Each start-up goes through InitializeJobSystem, ShutdownJobSystem and CleanupJobSystem in that
 * order, and the queues must be gone at the end because other tests assert that none exists. Work
 * is sent to both the main and the background queue to see which threads run it.
 */
#include "Runtime/Jobs/JobSystem.h"

#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Jobs/Tests/JobTestSupport.h"
#include "Runtime/ThreadPrimitives/ProcessorCount.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>

using JobTestSupport::CallCounter;

TEST(JobSystem, KeepsWorkerCountWithinLimitsWhenComputedFromProcessors)
{
    struct Case
    {
        int requested;
        int processors;
        int expected;
    };
    // A request of -1 means one worker per processor but one, held between 1 and 128: 8 processors
    // give 7, 1 gives 1 instead of 0, and 200 give 128. Other requests ignore the processors, so 5
    // on 2 processors stays 5, while 0 and -7 rise to 1.
    const Case cases[] = {
        {-1, 1, 1},   {-1, 2, 1},    {-1, 3, 2},  {-1, 8, 7},   {-1, 129, 128},
        {-1, 200, 128}, {0, 8, 1},   {1, 8, 1},   {5, 2, 5},    {128, 1, 128},
        {129, 1, 128},  {-7, 8, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "requested " << c.requested << " processors " << c.processors);
        EXPECT_EQ(JobQueueWorkerCount(c.requested, c.processors), c.expected);
    }
}

TEST(JobSystem, CreatesAndRemovesGlobalQueuesWhenInitializedAndCleanedUp)
{
    ASSERT_EQ(GetJobQueue(), nullptr);
    InitializeJobSystem();
    ASSERT_NE(GetJobQueue(), nullptr);
    ASSERT_NE(GetBackgroundJobQueue(), nullptr);
    ASSERT_NE(GetJobBatchDispatcher(), nullptr);
    EXPECT_EQ(GetJobWorkerCount(), JobQueueWorkerCount(-1, GetProcessorCount()));
    EXPECT_EQ(GetBackgroundJobQueue()->GetJobQueue().GetWorkerCount(), BackgroundJobQueue::kWorkerCount);
    EXPECT_EQ(GetJobBatchDispatcher()->GetMaximumJobsPerBatch(), JobBatchDispatcher::kNoLimit);

    // Workers are named "<prefix>.<worker> <index>".
    struct Names
    {
        std::mutex mutex;
        std::set<std::string> names;
    };
    Names names;
    auto record = [](void* userData, unsigned) {
        // A Linux thread name has at most 15 characters and a terminator. "Job.Worker " takes 11,
        // which leaves four for the index.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        Names* n = static_cast<Names*>(userData);
        std::lock_guard<std::mutex> lock(n->mutex);
        n->names.insert(name);
        Thread::Sleep(0.0005);
    };
    JobFence fence;
    ScheduleJobForEach(fence, record, &names, 64);
    // Once this returns no callback is running, so the set can be read without the mutex.
    SyncFence(fence, kSyncFenceSleep);
    ASSERT_FALSE(names.names.empty());
    for (const std::string& name : names.names)
        EXPECT_EQ(name.rfind("Job.Worker ", 0), 0u) << name;

    CallCounter background;
    // Nobody waits on this fence before the shutdown, so the count of 1 below depends on
    // ShutdownJobSystem not dropping the job.
    JobFence backgroundFence = GetBackgroundJobQueue()->ScheduleJob(&CallCounter::Job, &background);
    ShutdownJobSystem();  // the background queue finishes its work
    EXPECT_EQ(background.calls.load(), 1);
    EXPECT_EQ(background.callsOnMainThread.load(), 0);
    CleanupJobSystem();
    EXPECT_EQ(GetJobQueue(), nullptr);
    EXPECT_EQ(GetBackgroundJobQueue(), nullptr);
    EXPECT_EQ(GetJobBatchDispatcher(), nullptr);
    EXPECT_TRUE(IsFenceDone(backgroundFence));  // no job system: nothing to wait for
}

TEST(JobSystem, SizesTheMainQueueByTheJobWorkerCountBootOption)
{
    struct Case
    {
        const char* value; // null: the key absent
        int expected;      // -1: one per processor but one
    };
    // (The clamp at the top is JobQueueWorkerCount's, checked above without making the threads.)
    const Case cases[] = {{"7", 7}, {"1", 1}, {"0", 1}, {"-3", 1}, {"many", -1}, {nullptr, -1}};
    BootConfig& config = GetBootConfig();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value != nullptr ? c.value : "absent");
        // The config is global, so the previous round's value would otherwise still be there when
        // the key should be absent.
        config.Clear();
        if (c.value != nullptr)
            config.Set("job-worker-count", c.value);
        InitializeJobSystem();
        // "many" is no number and acts like an absent key, while "-3" is read as a number and ends
        // at the minimum of 1.
        EXPECT_EQ(GetJobWorkerCount(), c.expected < 0 ? JobQueueWorkerCount(-1, GetProcessorCount()) : c.expected);
        ShutdownJobSystem();
        CleanupJobSystem();
    }
    config.Clear();
}
