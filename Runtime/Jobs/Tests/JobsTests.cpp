/*
 * Exercises scheduling, dependencies and fences with small jobs that leave evidence of when and
 * where they ran. The fixture's tests share a main queue setup with three workers, and one test
 * runs with no queue at all. Job data lives in the test's own locals, so each test waits on its
 * fences before that data goes away.
 */
#include "Runtime/Jobs/Jobs.h"

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Tests/JobTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

using JobTestSupport::CallCounter;
using JobTestSupport::Gate;
using JobTestSupport::WaitUntil;

namespace JobsTestsImpl
{
// The main queue with a known worker count for the length of one test.
class JobsOnMainQueue : public testing::Test
{
protected:
    // Three is the number the gate test needs, since it blocks three jobs at the same time
    // whatever the machine has.
    void SetUp() override { CreateJobQueue("Job", "Worker", 3); }
    // The queue is global, and the test that runs without one asserts that none is left.
    void TearDown() override { DestroyJobQueue(); }
};

// Two jobs that reveal their order: secondSawFirst ends as 1 if First had finished, as 0 if Second
// came too early, and stays -1 if Second never ran.
struct Sequence
{
    std::atomic<int> firstDone{0};
    std::atomic<int> secondSawFirst{-1};

    static void First(void* userData)
    {
        // Gives Second time to overtake on another worker, so that missing ordering shows up as 0
        // rather than passing by luck.
        Thread::Sleep(0.01);
        static_cast<Sequence*>(userData)->firstDone.store(1);
    }
    static void Second(void* userData)
    {
        Sequence* sequence = static_cast<Sequence*>(userData);
        sequence->secondSawFirst.store(sequence->firstDone.load());
    }
};
} // namespace JobsTestsImpl

using JobsTestsImpl::JobsOnMainQueue;
using JobsTestsImpl::Sequence;

TEST_F(JobsOnMainQueue, WaitsForPreviousJobWhenFenceStillHoldsOne)
{
    EXPECT_EQ(GetJobWorkerCount(), 3);
    for (int flags : {0, kJobKickDirect, kJobNoDefaultDependency})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        Sequence sequence;
        JobFence fence;
        ScheduleJob(fence, &Sequence::First, &sequence, flags);
        ScheduleJob(fence, &Sequence::Second, &sequence, flags);  // no dependency: only the wait orders them
        SyncFence(fence);
        EXPECT_FALSE(fence.HasJob());
        EXPECT_EQ(sequence.secondSawFirst.load(), 1);
    }
}

TEST_F(JobsOnMainQueue, RunsJobAfterDependencyWhenScheduledDepending)
{
    Sequence sequence;
    JobFence first = ScheduleJobAndGetFence(&Sequence::First, &sequence);
    JobFence second;
    ScheduleJobDepends(second, &Sequence::Second, &sequence, first);
    WaitForFence(second);
    EXPECT_TRUE(second.HasJob());  // WaitForFence leaves the fence as it is
    EXPECT_TRUE(IsFenceDone(second));
    // Nothing waited on this fence directly; it must be done because second depends on it.
    EXPECT_TRUE(IsFenceDone(first));
    EXPECT_EQ(sequence.secondSawFirst.load(), 1);
}

TEST_F(JobsOnMainQueue, WaitsForEveryFenceWhenSyncFencesCalled)
{
    Gate gates[3];
    JobFence fences[3];
    for (int i = 0; i < 3; ++i)
        ScheduleJob(fences[i], &Gate::Job, &gates[i]);
    // Each job holds its worker inside a closed gate, so the sum reaches 3 only when all three are
    // blocked together. The fences are still pending until the loop below opens the gates.
    ASSERT_TRUE(WaitUntil([&] { return gates[0].entered + gates[1].entered + gates[2].entered == 3; }));
    for (Gate& gate : gates)
        gate.open.store(true);
    SyncFences(fences, 3);
    for (const JobFence& fence : fences)
        EXPECT_TRUE(IsFenceDone(fence));
    SyncFences(fences, 0);  // nothing to do
}

TEST_F(JobsOnMainQueue, ClearsFenceWhenManualFenceCompleted)
{
    JobFence manual = CreateManualJobFence();
    CallCounter counter;
    JobFence dependent;
    ScheduleJobDepends(dependent, &CallCounter::Job, &counter, manual);
    EXPECT_FALSE(IsFenceDone(manual));
    // Completing clears the fence it is given. The copy keeps the handle, so the test can still
    // query it and try to complete it a second time.
    JobFence copy = manual;
    EXPECT_TRUE(CompleteManualJobFence(manual));
    EXPECT_FALSE(manual.HasJob());
    EXPECT_TRUE(IsFenceDone(copy));
    SyncFence(dependent);
    EXPECT_EQ(counter.calls.load(), 1);

    // Has to exist before the second completion, whose message it records.
    LogCapture capture;
    EXPECT_FALSE(CompleteManualJobFence(copy));
    EXPECT_TRUE(copy.HasJob());  // a failed completion leaves the fence alone
    EXPECT_TRUE(capture.HasEntryContaining("was called on a fence that has already completed"));
}

TEST(Jobs, RunsJobsAtOnceOnCallingThreadWhenNoQueueExists)
{
    ASSERT_EQ(GetJobQueue(), nullptr);
    EXPECT_EQ(GetJobWorkerCount(), 0);
    CallCounter counter;
    JobFence fence;
    ScheduleJob(fence, &CallCounter::Job, &counter);
    // The job has already run inside ScheduleJob, so there is nothing for the fence to hold.
    EXPECT_FALSE(fence.HasJob());
    EXPECT_EQ(counter.callsOnMainThread.load(), 1);
    auto forEach = [](void* userData, unsigned) { CallCounter::Job(userData); };
    ScheduleJobForEach(fence, forEach, &counter, 4, &CallCounter::Job);
    // The counter carries on from the first job: 1 from that, 4 from the iterations and 1 from the
    // final callback make 6.
    EXPECT_EQ(counter.callsOnMainThread.load(), 6);
    EXPECT_TRUE(IsFenceDone(fence));
    EXPECT_FALSE(RunOneQueuedJob());
    EXPECT_FALSE(CreateManualJobFence().HasJob());
}

namespace JobsTestsImpl
{
// Chains of small groups, each job reading what the same job of the previous group wrote: a job
// that runs early, late or not at all leaves a wrong value behind.
struct ChainSlice
{
    uint32_t* out = nullptr;
    const uint32_t* in = nullptr;

    static void Job(void* userData, unsigned index)
    {
        const ChainSlice* slice = static_cast<const ChainSlice*>(userData);
        // The first group of a chain has no input and starts from the index itself.
        const uint32_t previous = slice->in != nullptr ? slice->in[index] : index;
        // Unsigned arithmetic wraps, and an odd multiplier maps different inputs to different
        // results, so a wrong input cannot vanish in a right output. Index 0 gives 1 in the first
        // group and 2654435762 in the second.
        slice->out[index] = previous * 2654435761u + 1u;
    }
};
} // namespace JobsTestsImpl

TEST_F(JobsOnMainQueue, ProducesChainResultsWhenManySmallDependentGroupsRun)
{
    using JobsTestsImpl::ChainSlice;
    constexpr int kJobs = 10;
    constexpr int kChains = 8;
    constexpr int kSteps = 200;
    std::vector<uint32_t> data(kJobs * kChains * kSteps);
    std::vector<ChainSlice> slices(kChains * kSteps);
    for (int c = 0; c < kChains; ++c)
    {
        for (int s = 0; s < kSteps; ++s)
        {
            // Each group owns ten consecutive values: chain 1, step 2 is slice 202 and starts at
            // value 2020.
            slices[c * kSteps + s].out = &data[(c * kSteps + s) * kJobs];
            slices[c * kSteps + s].in = s > 0 ? slices[c * kSteps + s - 1].out : nullptr;
        }
    }
    for (int round = 0; round < 20; ++round)
    {
        // Without this, a job that never ran would leave the previous round's correct value and go
        // unnoticed.
        std::fill(data.begin(), data.end(), 0u);
        std::vector<JobFence> tails(kChains);
        for (int c = 0; c < kChains; ++c)
        {
            JobFence previous;
            for (int s = 0; s < kSteps; ++s)
            {
                JobFence fence;
                // The last argument alternates between 0 and 1, so ten rounds run with each.
                ScheduleJobForEachDepends(fence, &ChainSlice::Job, &slices[c * kSteps + s], kJobs, nullptr, previous,
                                          round % 2);
                previous = fence;
            }
            // Every group depends on the one before it, so the last fence stands for the whole
            // chain.
            tails[c] = previous;
        }
        SyncFences(tails.data(), kChains);
        int wrong = 0;
        for (int c = 0; c < kChains; ++c)
        {
            for (int s = 0; s < kSteps; ++s)
            {
                for (int j = 0; j < kJobs; ++j)
                {
                    uint32_t expected = static_cast<uint32_t>(j);
                    // Repeats the chain's arithmetic serially, s + 1 times from the index, so step
                    // 2 applies it three times.
                    for (int k = 0; k <= s; ++k)
                        expected = expected * 2654435761u + 1u;
                    // Adds 1 for each mismatch, so a bad round reports one total instead of up to
                    // 16000 failures.
                    wrong += data[(c * kSteps + s) * kJobs + j] != expected;
                }
            }
        }
        ASSERT_EQ(wrong, 0) << "round " << round;
    }
}
