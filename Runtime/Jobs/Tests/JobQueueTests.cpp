#include "Runtime/Jobs/Internal/JobQueue.h"

#include "Runtime/Jobs/Tests/JobTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using JobTestSupport::CallCounter;
using JobTestSupport::Gate;
using JobTestSupport::WaitUntil;

namespace JobQueueTestsImpl
{
constexpr uint32_t kTempAllocatorSize = 65536;

std::unique_ptr<JobQueue> MakeQueue(int workers)
{
    return std::make_unique<JobQueue>(workers, kTempAllocatorSize, -1, 0, "Test", "Worker");
}

// A for-each group whose jobs count their indices and whose combine step checks that every job
// ran before it.
struct ForEachRecord
{
    explicit ForEachRecord(uint32_t count) : hits(count) {}

    std::vector<std::atomic<int>> hits;
    std::atomic<int> finished{0};
    std::atomic<int> combines{0};
    std::atomic<int> finishedAtCombine{-1};

    static void Job(void* userData, unsigned index)
    {
        ForEachRecord* record = static_cast<ForEachRecord*>(userData);
        record->hits[index].fetch_add(1);
        record->finished.fetch_add(1);
    }
    static void Combine(void* userData)
    {
        ForEachRecord* record = static_cast<ForEachRecord*>(userData);
        record->finishedAtCombine.store(record->finished.load());
        record->combines.fetch_add(1);
    }
};

// One group of a dependency graph: its jobs check that the group it depends on had finished all of
// its jobs before any of them started.
struct GraphGroup
{
    GraphGroup* dependsOn = nullptr;
    uint32_t jobCount = 0;
    std::atomic<uint32_t> finished{0};
    std::atomic<int> violations{0};
    std::atomic<int> combines{0};

    static void Job(void* userData, unsigned)
    {
        GraphGroup* group = static_cast<GraphGroup*>(userData);
        if (group->dependsOn != nullptr && group->dependsOn->finished.load() != group->dependsOn->jobCount)
            group->violations.fetch_add(1);
        group->finished.fetch_add(1);
    }
    static void Combine(void* userData)
    {
        GraphGroup* group = static_cast<GraphGroup*>(userData);
        if (group->finished.load() != group->jobCount)
            group->violations.fetch_add(1);
        group->combines.fetch_add(1);
    }
};

// Schedules a random dependency graph of groups (each depending on an earlier one or on nothing,
// kicked in either mode, some with a combine step), waits for random fences on the way, then for
// all of them. Returns the violations found.
void RunRandomGraph(JobQueue& queue, uint32_t seed, int groupCount)
{
    std::mt19937 random(seed);
    std::vector<std::unique_ptr<GraphGroup>> groups;
    std::vector<JobFence> fences;
    for (int i = 0; i < groupCount; ++i)
    {
        auto group = std::make_unique<GraphGroup>();
        group->jobCount = 1 + random() % 12;
        JobFence dependency;
        if (i > 0 && random() % 4 != 0)
        {
            const int target = static_cast<int>(random() % i);
            group->dependsOn = groups[target].get();
            dependency = fences[target];
        }
        const bool combine = random() % 3 == 0;
        const int mode = static_cast<int>(random() % 2);
        fences.push_back(queue.ScheduleJobForEachDepends(&GraphGroup::Job, group.get(), group->jobCount,
                                                         combine ? &GraphGroup::Combine : nullptr, dependency, mode));
        if (!combine)
            group->combines.store(1);
        groups.push_back(std::move(group));
        if (random() % 16 == 0)
            queue.WaitForFence(fences[random() % fences.size()], kSyncFenceHelp);
    }
    JobFence all = queue.CombineFences(fences.data(), static_cast<uint32_t>(fences.size()), kMemTempJobAlloc);
    queue.WaitForFence(all, kSyncFenceHelp);
    for (size_t i = 0; i < groups.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "group " << i);
        EXPECT_EQ(groups[i]->finished.load(), groups[i]->jobCount);
        EXPECT_EQ(groups[i]->violations.load(), 0);
        EXPECT_EQ(groups[i]->combines.load(), 1);
        EXPECT_TRUE(JobQueue::IsFenceDone(fences[i]));
    }
}
} // namespace JobQueueTestsImpl

using namespace JobQueueTestsImpl;

class JobQueueWorkers : public testing::TestWithParam<int>
{
};

INSTANTIATE_TEST_SUITE_P(WorkerCounts, JobQueueWorkers, testing::Values(0, 1, 3, 7));

TEST_P(JobQueueWorkers, RunsEveryIndexOnceAndCombineLastWhenForEachScheduled)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(GetParam());
    for (int mode : {kJobKickViaGroupQueue, kJobKickDirect})
    {
        for (uint32_t count : {1u, 2u, 100u})
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " count " << count);
            ForEachRecord record(count);
            JobFence fence =
                queue->ScheduleJobForEachDepends(&ForEachRecord::Job, &record, count, &ForEachRecord::Combine,
                                                 JobFence(), mode);
            ASSERT_TRUE(fence.HasJob());
            queue->WaitForFence(fence, kSyncFenceHelp);
            EXPECT_TRUE(JobQueue::IsFenceDone(fence));
            for (uint32_t i = 0; i < count; ++i)
                EXPECT_EQ(record.hits[i].load(), 1) << "index " << i;
            EXPECT_EQ(record.combines.load(), 1);
            EXPECT_EQ(record.finishedAtCombine.load(), static_cast<int>(count));
            // Workers decide when to sleep from this count: it must not drift.
            EXPECT_EQ(queue->GetPendingJobCount(), 0u);
        }
    }
}

TEST_P(JobQueueWorkers, RunsGroupsAfterTheirDependenciesWhenChained)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(GetParam());
    for (int mode : {kJobKickViaGroupQueue, kJobKickDirect})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        constexpr int kGroups = 20;
        std::vector<std::unique_ptr<GraphGroup>> groups;
        JobFence previous;
        for (int i = 0; i < kGroups; ++i)
        {
            auto group = std::make_unique<GraphGroup>();
            group->jobCount = 8;
            group->dependsOn = i > 0 ? groups.back().get() : nullptr;
            previous = queue->ScheduleJobForEachDepends(&GraphGroup::Job, group.get(), group->jobCount, nullptr,
                                                        previous, mode);
            groups.push_back(std::move(group));
        }
        // Waiting for the last one alone must bring the whole chain through.
        queue->WaitForFence(previous, kSyncFenceHelp);
        for (int i = 0; i < kGroups; ++i)
        {
            EXPECT_EQ(groups[i]->finished.load(), 8u) << "group " << i;
            EXPECT_EQ(groups[i]->violations.load(), 0) << "group " << i;
        }
        EXPECT_EQ(queue->GetPendingJobCount(), 0u);
    }
}

TEST_P(JobQueueWorkers, HonoursEveryDependencyWhenRandomGraphsAreScheduled)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(GetParam());
    for (uint32_t seed = 1; seed <= 5; ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        RunRandomGraph(*queue, seed, 300);
    }
}

// Several threads that are neither workers nor the main thread schedule and wait at once; they help
// and spin rather than sleep.
TEST_P(JobQueueWorkers, HonoursDependenciesWhenManyThreadsScheduleAndWait)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(GetParam());
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([&queue, t] { RunRandomGraph(*queue, 100 + t, 150); });
    RunRandomGraph(*queue, 99, 150);
    for (std::thread& thread : threads)
        thread.join();
}

TEST(JobQueue, ReturnsNullFenceAndWaitsNotWhenForEachCountIsZero)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(1);
    ForEachRecord record(1);
    JobFence fence = queue->ScheduleJobForEachDepends(&ForEachRecord::Job, &record, 0, &ForEachRecord::Combine,
                                                      JobFence(), kJobKickViaGroupQueue);
    EXPECT_FALSE(fence.HasJob());
    EXPECT_TRUE(JobQueue::IsFenceDone(fence));
    queue->WaitForFence(fence, kSyncFenceHelp);
    EXPECT_EQ(record.finished.load(), 0);
    EXPECT_EQ(record.combines.load(), 0);
}

TEST(JobQueue, StaleFenceReadsCompleteWhenItsGroupIsReused)
{
    // No workers: the reused group's new use stays unstarted until the test runs it.
    std::unique_ptr<JobQueue> queue = MakeQueue(0);
    CallCounter counter;
    // Kicked directly: a group that went through the group queue is recycled only once taken out.
    JobFence old = queue->ScheduleJobDepends(&CallCounter::Job, &counter, JobFence(), kJobKickDirect);
    queue->WaitForFence(old, kSyncFenceHelp);
    JobFence reused = queue->ScheduleJobDepends(&CallCounter::Job, &counter, JobFence(), kJobKickViaGroupQueue);
    ASSERT_EQ(reused.m_Group, old.m_Group);  // the pool hands the recycled group out first
    EXPECT_NE(reused.m_Version, old.m_Version);
    EXPECT_FALSE(JobQueue::IsFenceDone(reused));
    EXPECT_TRUE(JobQueue::IsFenceDone(old));
    queue->WaitForFence(old, kSyncFenceHelp);  // returns at once: does not run the new use
    EXPECT_EQ(counter.calls.load(), 1);
    queue->WaitForFence(reused, kSyncFenceHelp);
    EXPECT_EQ(counter.calls.load(), 2);
}

TEST(JobQueue, RunsSingleJobOnWaitingMainThreadWhenGroupNotStarted)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(1);
    Gate gate;
    JobFence busy = queue->ScheduleJobDepends(&Gate::Job, &gate, JobFence(), kJobKickViaGroupQueue);
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load() == 1; }));  // the only worker is held
    CallCounter counter;
    JobFence fence = queue->ScheduleJobDepends(&CallCounter::Job, &counter, JobFence(), kJobKickViaGroupQueue);
    queue->WaitForFence(fence, kSyncFenceHelp);
    EXPECT_EQ(counter.callsOnMainThread.load(), 1);
    gate.open.store(true);
    queue->WaitForFence(busy, kSyncFenceHelp);
}

TEST(JobQueue, RunsCompletionOnceWhenLastJobsFinishTogether)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(2);
    struct Pair
    {
        std::atomic<int> arrived{0};
        std::atomic<int> finished{0};
        std::atomic<int> completions{0};
        std::atomic<int> early{0};
        int round = 0;
    };
    Pair pair;
    auto job = [](void* userData, unsigned) {
        Pair* p = static_cast<Pair*>(userData);
        // Both jobs leave together, so their decrements race.
        p->arrived.fetch_add(1);
        while (p->arrived.load() < 2 * (p->round + 1))
        {
        }
        p->finished.fetch_add(1);
    };
    auto completion = [](void* userData) {
        Pair* p = static_cast<Pair*>(userData);
        if (p->finished.load() != 2 * (p->round + 1))
            p->early.fetch_add(1);
        p->completions.fetch_add(1);
    };
    constexpr int kRounds = 300;
    for (int round = 0; round < kRounds; ++round)
    {
        pair.round = round;
        JobFence fence = queue->ScheduleJobForEachDepends(job, &pair, 2, completion, JobFence(), round % 2);
        queue->WaitForFence(fence, kSyncFenceHelp);
    }
    EXPECT_EQ(pair.completions.load(), kRounds);
    EXPECT_EQ(pair.early.load(), 0);
}

// A job released by a finishing group goes onto the ready stack, which a worker serves before the
// group queue.
TEST(JobQueue, RunsReleasedDependentBeforeQueuedGroupWhenDependencyCompletes)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(1);
    struct Order
    {
        std::atomic<int> next{0};
        int position[3] = {-1, -1, -1};
    };
    Order order;
    struct Step
    {
        Order* order;
        int id;
        Gate* gate;
    };
    Gate gate;
    auto job = [](void* userData) {
        Step* step = static_cast<Step*>(userData);
        if (step->gate != nullptr)
            Gate::Job(step->gate);
        step->order->position[step->id] = step->order->next.fetch_add(1);
    };
    Step first{&order, 0, &gate};
    Step dependent{&order, 1, nullptr};
    Step queued{&order, 2, nullptr};
    JobFence running = queue->ScheduleJobDepends(job, &first, JobFence(), kJobKickViaGroupQueue);
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load() == 1; }));
    JobFence dependentFence = queue->ScheduleJobDepends(job, &dependent, running, kJobKickDirect);
    JobFence queuedFence = queue->ScheduleJobDepends(job, &queued, JobFence(), kJobKickViaGroupQueue);
    EXPECT_FALSE(JobQueue::IsFenceDone(dependentFence));
    gate.open.store(true);
    // Wait with sleeping, so the main thread does not take the work itself; the dependent first,
    // as waiting for the queued group would start it on the ready stack.
    queue->WaitForFence(dependentFence, kSyncFenceSleep);
    queue->WaitForFence(queuedFence, kSyncFenceSleep);
    EXPECT_EQ(order.position[0], 0);
    EXPECT_EQ(order.position[1], 1);
    EXPECT_EQ(order.position[2], 2);
}

TEST(JobQueue, LeavesJobsToWorkersWhenMainThreadWaitsWithSleepFlag)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(2);
    CallCounter counter;
    for (int mode : {kJobKickViaGroupQueue, kJobKickDirect})
    {
        std::vector<JobArrayItem> items(50, JobArrayItem{&CallCounter::Job, &counter});
        JobFence fence = queue->ScheduleJobArray(items.data(), 50, JobFence(), mode);
        queue->WaitForFence(fence, kSyncFenceSleep);
    }
    EXPECT_EQ(counter.calls.load(), 100);
    EXPECT_EQ(counter.callsOnMainThread.load(), 0);
}

TEST(JobQueue, RunsOneJobPerCallWhenRunOneQueuedJobIsCalled)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(0);
    CallCounter counter;
    std::vector<JobArrayItem> items(3, JobArrayItem{&CallCounter::Job, &counter});
    JobFence fence = queue->ScheduleJobArray(items.data(), 3, JobFence(), kJobKickViaGroupQueue);
    for (int expected = 1; expected <= 3; ++expected)
    {
        EXPECT_TRUE(queue->RunOneQueuedJob());
        EXPECT_EQ(counter.calls.load(), expected);
    }
    EXPECT_FALSE(queue->RunOneQueuedJob());
    EXPECT_TRUE(JobQueue::IsFenceDone(fence));
}

TEST(JobQueue, CompletesCombinedFenceOnlyAfterEveryFenceWhenCombined)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(3);
    Gate gates[3];
    JobFence fences[5];
    for (int i = 0; i < 3; ++i)
        fences[i] = queue->ScheduleJobDepends(&Gate::Job, &gates[i], JobFence(), i % 2);
    fences[3] = JobFence();                     // no work
    fences[4] = queue->GetDefaultDependency();  // no work either
    JobFence combined = queue->CombineFences(fences, 5, kMemTempJobAlloc);
    ASSERT_TRUE(WaitUntil([&] { return gates[0].entered.load() + gates[1].entered.load() + gates[2].entered.load() == 3; }));
    for (int i = 0; i < 3; ++i)
    {
        Thread::Sleep(0.002);
        EXPECT_FALSE(JobQueue::IsFenceDone(combined)) << "after opening " << i << " gates";
        gates[i].open.store(true);
    }
    queue->WaitForFence(combined, kSyncFenceHelp);
    EXPECT_TRUE(JobQueue::IsFenceDone(combined));
}

TEST(JobQueue, RunsUnstartedGroupsWhenCombinedFenceIsAwaitedWithoutWorkers)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(0);
    CallCounter counter;
    JobFence fences[3];
    for (int i = 0; i < 3; ++i)
        fences[i] = queue->ScheduleJobDepends(&CallCounter::Job, &counter, JobFence(), kJobKickViaGroupQueue);
    JobFence combined = queue->CombineFences(fences, 3, kMemTempJobAlloc);
    queue->WaitForFence(combined, kSyncFenceHelp);
    EXPECT_EQ(counter.calls.load(), 3);
    EXPECT_EQ(queue->CombineFences(fences, 0, kMemTempJobAlloc).HasJob(), false);
}

TEST(JobQueue, FinishesQueuedWorkWhenShutDownWithFinishAndQuit)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(1);
    Gate gate;
    queue->ScheduleJobDepends(&Gate::Job, &gate, JobFence(), kJobKickViaGroupQueue);
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load() == 1; }));
    CallCounter counter;
    for (int i = 0; i < 10; ++i)
        queue->ScheduleJobDepends(&CallCounter::Job, &counter, JobFence(), i % 2);
    gate.open.store(true);
    queue->Shutdown(JobQueue::kStateFinishAndQuit);
    EXPECT_EQ(counter.calls.load(), 10);
    EXPECT_EQ(counter.callsOnMainThread.load(), 0);
}

namespace JobQueueTestsImpl
{
// The stack of the thread that runs the job: its whole size, and the room left below the job's
// frame for the job's own calls.
struct StackProbe
{
    size_t stackSize = 0;
    size_t roomBelowJob = 0;

    static void Job(void* userData)
    {
        StackProbe* probe = static_cast<StackProbe*>(userData);
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0)
            return;
        void* lowest = nullptr;
        pthread_attr_getstack(&attributes, &lowest, &probe->stackSize);
        pthread_attr_destroy(&attributes);
        probe->roomBelowJob = static_cast<size_t>(static_cast<char*>(__builtin_frame_address(0)) -
                                                  static_cast<char*>(lowest));
    }
};

size_t DefaultThreadStackSize()
{
    pthread_attr_t attributes;
    size_t size = 0;
    pthread_getattr_default_np(&attributes);
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
}

// What the worker's own frames (thread entry, worker loop, job call) may take above a job.
constexpr size_t kWorkerFrames = 8 * 1024;
} // namespace JobQueueTestsImpl

// The requested size is the room the jobs get, whatever the thread library keeps on the same stack.
TEST(JobQueue, GivesJobsTheRequestedStackWhenCreatedWithStackSize)
{
    using JobQueueTestsImpl::StackProbe;
    const size_t defaultSize = JobQueueTestsImpl::DefaultThreadStackSize();
    const size_t least = static_cast<size_t>(PTHREAD_STACK_MIN);
    struct Case
    {
        uint32_t requested;
        size_t room;  // at least this much below the job
    };
    const Case cases[] = {
        {0, 0},  // the system's default: the main and background queues
        {0x8000, 0x8000},
        {0x40000, 0x40000},
        {1024, least},  // raised to the platform's least
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "requested " << c.requested);
        JobQueue queue(1, kTempAllocatorSize, -1, 0, "Test", "Worker", c.requested);
        StackProbe probe;
        queue.ScheduleJobDepends(&StackProbe::Job, &probe, JobFence(), kJobKickViaGroupQueue);
        // Nobody waits for the fence, so the worker runs the job; the shutdown lets it finish first.
        queue.Shutdown(JobQueue::kStateFinishAndQuit);
        ASSERT_NE(probe.stackSize, 0u) << "the worker never ran the job";
        if (c.requested == 0)
        {
            EXPECT_EQ(probe.stackSize, defaultSize);
            continue;
        }
        EXPECT_LT(probe.stackSize, defaultSize);
        EXPECT_GE(probe.roomBelowJob + JobQueueTestsImpl::kWorkerFrames, c.room);
    }
}

TEST(JobQueue, DropsQueuedWorkWhenShutDownWithQuitNow)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(1);
    struct Holder
    {
        JobQueue* queue;
        std::atomic<bool> entered{false};
    };
    Holder holder{queue.get()};
    // Finishes only once shutdown has begun, so the worker sees the state right after it.
    auto job = [](void* userData) {
        Holder* h = static_cast<Holder*>(userData);
        h->entered.store(true);
        WaitUntil([h] { return h->queue->GetState() == JobQueue::kStateQuitNow; });
    };
    queue->ScheduleJobDepends(job, &holder, JobFence(), kJobKickViaGroupQueue);
    ASSERT_TRUE(WaitUntil([&] { return holder.entered.load(); }));
    CallCounter counter;
    JobFence dropped[10];
    for (int i = 0; i < 10; ++i)
        dropped[i] = queue->ScheduleJobDepends(&CallCounter::Job, &counter, JobFence(), kJobKickViaGroupQueue);
    queue->Shutdown(JobQueue::kStateQuitNow);
    EXPECT_EQ(counter.calls.load(), 0);
    queue->Shutdown(JobQueue::kStateFinishAndQuit);  // a second shutdown does nothing
    EXPECT_EQ(counter.calls.load(), 0);
    // Groups that never started read as complete, so nobody waits for them forever.
    for (const JobFence& fence : dropped)
        EXPECT_TRUE(JobQueue::IsFenceDone(fence));
}

TEST(JobQueue, ReleasesWaitersAndDependentsWhenManualFenceCompleted)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(2);
    JobFence manual = queue->CreateManualJobFenceGroup();
    ASSERT_TRUE(manual.HasJob());
    EXPECT_FALSE(JobQueue::IsFenceDone(manual));
    CallCounter counter;
    JobFence dependent = queue->ScheduleJobDepends(&CallCounter::Job, &counter, manual, kJobKickViaGroupQueue);
    Thread::Sleep(0.01);
    EXPECT_EQ(counter.calls.load(), 0);

    std::thread completer([&] {
        Thread::Sleep(0.02);
        EXPECT_TRUE(queue->CompleteManualJobFenceGroup(manual));
    });
    queue->WaitForFence(manual, kSyncFenceHelp);  // the main thread sleeps as a waiter
    completer.join();
    EXPECT_TRUE(JobQueue::IsFenceDone(manual));
    queue->WaitForFence(dependent, kSyncFenceHelp);
    EXPECT_EQ(counter.calls.load(), 1);

    LogCapture capture;
    EXPECT_FALSE(queue->CompleteManualJobFenceGroup(manual));
    EXPECT_TRUE(capture.HasEntryContaining(
        "JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed"));
}

TEST(JobQueue, ReportsAndChangesNothingWhenManualCompletionMisused)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(0);
    CallCounter counter;
    JobFence ordinary = queue->ScheduleJobDepends(&CallCounter::Job, &counter, JobFence(), kJobKickViaGroupQueue);
    struct Case
    {
        const char* name;
        JobFence fence;
        const char* message;
    };
    const Case cases[] = {
        {"ordinary group", ordinary, "JobQueue::CompleteManualJobFenceGroup was called on a non-manual JobFence"},
        {"null fence", JobFence(), "JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        EXPECT_FALSE(queue->CompleteManualJobFenceGroup(c.fence));
        EXPECT_TRUE(capture.HasEntryContaining(c.message));
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_STREQ(entries[0].file.c_str(), "Runtime/Jobs/Internal/JobQueue");
    }
    EXPECT_FALSE(JobQueue::IsFenceDone(ordinary));
    EXPECT_EQ(counter.calls.load(), 0);
    queue->WaitForFence(ordinary, kSyncFenceHelp);
    EXPECT_EQ(counter.calls.load(), 1);
}

namespace JobQueueTestsImpl
{
// Its job 0 waits until all but an eighth of the other jobs have finished.
struct HeldForEach
{
    static constexpr uint32_t kCount = 400;
    std::atomic<uint32_t> finished{0};
    std::atomic<bool> othersDoneWhileHeld{false};

    static void Job(void* userData, unsigned index)
    {
        HeldForEach* held = static_cast<HeldForEach*>(userData);
        if (index == 0)
            held->othersDoneWhileHeld.store(WaitUntil([held] { return held->finished.load() >= kCount - kCount / 8; }));
        held->finished.fetch_add(1);
    }
};

// A for-each group whose jobs each wait until as many jobs of it have started as there are threads to
// run them: it finishes only when the group is spread over every thread, not run on fewer.
struct SpreadForEach
{
    int needed = 0;
    std::atomic<int> entered{0};
    std::atomic<int> spread{0};

    static void Job(void* userData, unsigned)
    {
        SpreadForEach* group = static_cast<SpreadForEach*>(userData);
        group->entered.fetch_add(1);
        if (WaitUntil([group] { return group->entered.load() >= group->needed; }))
            group->spread.fetch_add(1);
    }
};
} // namespace JobQueueTestsImpl

// Engine code splits its work into min(2 x workers + 2, 16) blocks (BlockRange.h): each such group
// is spread over every thread of the queue, the helping waiter included, so that 4 blocks on 1 worker
// take two threads rather than one.
TEST(JobQueue, SpreadsABlockSplitOverEveryThreadWhenForEachScheduled)
{
    struct Case
    {
        int workers;
        uint32_t blocks;
    };
    for (const Case c : {Case{1, 4}, Case{1, 16}, Case{3, 8}, Case{3, 16}, Case{7, 16}})
    {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.blocks << " blocks");
        std::unique_ptr<JobQueue> queue = MakeQueue(c.workers);
        SpreadForEach group;
        group.needed = c.workers + 1;
        JobFence fence = queue->ScheduleJobForEachDepends(&SpreadForEach::Job, &group, c.blocks, nullptr, JobFence(),
                                                          kJobKickViaGroupQueue);
        queue->WaitForFence(fence, kSyncFenceHelp);
        EXPECT_EQ(group.spread.load(), static_cast<int>(c.blocks))
            << group.entered.load() << " jobs entered; a job that saw fewer than " << group.needed
            << " waited out its bound";
    }
}

// A for-each group's jobs are claimed by index from a shared cursor: a job held up on its thread
// keeps back at most the few indices claimed with it, never a fixed share of the group.
TEST(JobQueue, RunsOtherJobsOfForEachGroupWhileOneIsHeldUp)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(3);
    HeldForEach held;
    JobFence fence = queue->ScheduleJobForEachDepends(&HeldForEach::Job, &held, HeldForEach::kCount, nullptr,
                                                      JobFence(), kJobKickViaGroupQueue);
    queue->WaitForFence(fence, kSyncFenceHelp);
    EXPECT_TRUE(held.othersDoneWhileHeld.load());
    EXPECT_EQ(held.finished.load(), HeldForEach::kCount);
}

// Without workers nobody else will run the jobs: a thread that waits with the sleep flag, or the
// main thread with nothing ready at that moment, must run them itself rather than sleep for good.
TEST(JobQueue, RunsJobsItselfWhenWaitingWithSleepFlagOnQueueWithoutWorkers)
{
    std::unique_ptr<JobQueue> queue = MakeQueue(0);
    CallCounter counter;
    for (int mode : {kJobKickViaGroupQueue, kJobKickDirect})
    {
        std::vector<JobArrayItem> items(3, JobArrayItem{&CallCounter::Job, &counter});
        JobFence fence = queue->ScheduleJobArray(items.data(), 3, JobFence(), mode);
        queue->WaitForFence(fence, kSyncFenceSleep);
        EXPECT_TRUE(JobQueue::IsFenceDone(fence));
    }
    EXPECT_EQ(counter.calls.load(), 6);
    EXPECT_EQ(counter.callsOnMainThread.load(), 6);
}
