/*
 * Runs index ranges through ScheduleParallelFor and RunParallelFor and tallies what the callbacks
 * were handed. Most tests build a private queue; the last two use the main queue, one with none
 * created and one with three workers. Callbacks may run on several threads at once, so they count
 * into atomics, and the test body asserts on the totals. The counters live on the test's stack and
 * are passed as user data, so they must outlive the jobs.
 */
#include "Runtime/Jobs/ParallelFor.h"

#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Jobs/Tests/JobTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

using JobTestSupport::WaitUntil;

namespace ParallelForTestsImpl
{
std::unique_ptr<JobQueue> MakeParallelForQueue(int workers)
{
    return std::make_unique<JobQueue>(workers, 65536, -1, 0, "Test", "Worker");
}

// Counts how often each index was handed out and checks every range it is given.
struct Coverage
{
    // Sizes the vector once, with the counts starting at zero. It can't grow later, because
    // atomics can be neither copied nor moved.
    explicit Coverage(size_t items) : hits(items) {}

    std::vector<std::atomic<int>> hits;
    std::atomic<int> badRanges{0};
    std::atomic<int> badJobIndices{0};
    // A plain value, not an atomic: it has to be set before the jobs are scheduled, as they read
    // it without a lock.
    size_t jobCount = 0;

    static void Range(void* userData, unsigned jobIndex, size_t begin, size_t end)
    {
        Coverage* coverage = static_cast<Coverage*>(userData);
        // An empty range counts as bad too. With 7 items [6, 7) passes, while [7, 7) and [6, 8)
        // are counted.
        if (begin >= end || end > coverage->hits.size())
            coverage->badRanges.fetch_add(1);
        if (jobIndex >= coverage->jobCount)
            coverage->badJobIndices.fetch_add(1);
        // The second bound keeps a range that runs too far from writing past the vector; it has
        // already been counted as bad above.
        for (size_t i = begin; i < end && i < coverage->hits.size(); ++i)
            coverage->hits[i].fetch_add(1);
    }
};
} // namespace ParallelForTestsImpl

using ParallelForTestsImpl::Coverage;
using ParallelForTestsImpl::MakeParallelForQueue;

TEST(ParallelFor, HandsOutEveryIndexOnceWhenRunOnQueuesOfAnySize)
{
    struct Case
    {
        size_t items;
        size_t minimum;
    };
    // The edges covered are a minimum of 0, a minimum equal to the item count (1000, 1000), one
    // item more than the minimum (1001, 1000) and a count that the minimum doesn't divide (7, 3).
    const Case cases[] = {{1, 1}, {2, 1}, {7, 3}, {100, 0}, {1000, 1}, {1000, 64}, {1000, 1000}, {1001, 1000},
                          {100000, 16}};
    // With 0 workers nobody but the waiting thread can run the ranges, so that case rests on
    // kSyncFenceHelp below.
    for (int workers : {0, 1, 3, 7})
    {
        std::unique_ptr<JobQueue> queue = MakeParallelForQueue(workers);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "workers " << workers << " items " << c.items << " minimum " << c.minimum);
            Coverage coverage(c.items);
            coverage.jobCount = GetParallelForJobCount(*queue, c.items, c.minimum);
            EXPECT_GE(coverage.jobCount, 1u);
            // The extra one is the thread that waits and helps: 3 workers allow at most 4 jobs.
            EXPECT_LE(coverage.jobCount, static_cast<size_t>(workers) + 1);
            EXPECT_LE(coverage.jobCount, kMaxBlockRanges);
            ParallelForJobData data;
            JobFence fence = ScheduleParallelFor(*queue, data, &Coverage::Range, &coverage, c.items, c.minimum,
                                                 JobFence(), kJobKickViaGroupQueue);
            // The jobs write through the pointer to coverage, so the wait must come before the
            // counts are read and before coverage and data go out of scope.
            queue->WaitForFence(fence, kSyncFenceHelp);
            EXPECT_EQ(coverage.badRanges.load(), 0);
            EXPECT_EQ(coverage.badJobIndices.load(), 0);
            size_t wrong = 0;
            // Both a missed index (0) and a repeated one (2 or more) add one here, so a failure
            // reports a single total for up to 100000 items.
            for (const std::atomic<int>& hit : coverage.hits)
                wrong += hit.load() != 1;
            EXPECT_EQ(wrong, 0u);
        }
    }
}

TEST(ParallelFor, SchedulesNothingWhenThereAreNoItems)
{
    std::unique_ptr<JobQueue> queue = MakeParallelForQueue(2);
    Coverage coverage(0);
    ParallelForJobData data;
    EXPECT_EQ(GetParallelForJobCount(*queue, 0, 1), 0u);
    JobFence fence = ScheduleParallelFor(*queue, data, &Coverage::Range, &coverage, 0, 1, JobFence(), 0);
    EXPECT_FALSE(fence.HasJob());
    EXPECT_EQ(coverage.badRanges.load(), 0);
}

// The job that takes the first claim stops there until the test lets it go; with fixed blocks its
// whole block would wait with it. Here the other jobs must finish every other item meanwhile.
TEST(ParallelFor, LeavesNothingButItsOwnClaimToAJobHeldUpOnItsCore)
{
    struct Held
    {
        std::atomic<bool> release{false};
        std::atomic<size_t> heldClaim{~size_t(0)};
        std::atomic<size_t> doneItems{0};
        std::atomic<int> holders{0};

        static void Range(void* userData, unsigned, size_t begin, size_t end)
        {
            Held* held = static_cast<Held*>(userData);
            // Ranges don't overlap, so just one callback can begin at index 0 and become the
            // holder.
            if (begin == 0)
            {
                // The claim's end is stored before holders is raised; a test thread that sees
                // holders at 1 therefore also sees the real claim and not the initial ~0.
                held->heldClaim.store(end);
                held->holders.fetch_add(1);
                WaitUntil([held] { return held->release.load(); });
            }
            // The holder gets here after its release, so its items are missing from doneItems
            // while it waits. With a claim of 100 the others bring the count to 9900.
            held->doneItems.fetch_add(end - begin);
        }
    };
    constexpr size_t kItems = 10000;
    std::unique_ptr<JobQueue> queue = MakeParallelForQueue(3);
    Held held;
    ParallelForJobData data;
    JobFence fence = ScheduleParallelFor(*queue, data, &Held::Range, &held, kItems, 1, JobFence(), kJobKickDirect);
    ASSERT_TRUE(WaitUntil([&] { return held.holders.load() == 1; }));
    const size_t claim = held.heldClaim.load();
    EXPECT_LT(claim, kItems / 4);  // a claim is far smaller than a block of a four-way split
    EXPECT_TRUE(WaitUntil([&] { return held.doneItems.load() == kItems - claim; }));
    EXPECT_FALSE(JobQueue::IsFenceDone(fence));
    // The held job is part of the fence, so the release has to come before the wait.
    held.release.store(true);
    queue->WaitForFence(fence, kSyncFenceHelp);
    EXPECT_EQ(held.doneItems.load(), kItems);
}

// Claims of a fixed size left one job working through a large last claim while the others had
// nothing left: every claim must hold no more than a quarter of each job's share of what was left when
// it was taken (but for the floor of 1/64 of a job's items, or the caller's minimum), so the jobs end
// within a small claim of one another.
TEST(ParallelFor, ShrinksItsClaimsAsTheItemsRunOut)
{
    struct Claims
    {
        size_t items = 0;
        size_t largestAllowedAtFloor = 0;
        size_t jobCount = 1;
        std::atomic<size_t> covered{0};
        std::atomic<int> tooLarge{0};

        static void Range(void* userData, unsigned, size_t begin, size_t end)
        {
            Claims* claims = static_cast<Claims*>(userData);
            // Claims are taken in ascending order, so items - begin is what was left at the time
            // of the claim. For 100000 items and 4 jobs the first claim may hold 100000 / 16 =
            // 6250 items; one that begins at 84000 may hold 1000.
            const size_t leftShare = (claims->items - begin) / (claims->jobCount * 4);
            if (end - begin > std::max(leftShare, claims->largestAllowedAtFloor))
                claims->tooLarge.fetch_add(1);
            claims->covered.fetch_add(end - begin);
        }
    };
    struct Case
    {
        size_t items;
        size_t minimum;
    };
    for (int workers : {0, 3, 7})
        for (const Case c : {Case{100000, 1}, Case{1000000, 16384}, Case{640, 1}})
        {
            SCOPED_TRACE(testing::Message() << "workers " << workers << " items " << c.items << " minimum " << c.minimum);
            std::unique_ptr<JobQueue> queue = MakeParallelForQueue(workers);
            Claims claims;
            claims.items = c.items;
            claims.jobCount = GetParallelForJobCount(*queue, c.items, c.minimum);
            // A division rounded up, with the caller's minimum winning when larger. With 4 jobs,
            // 640 items give 639 / 256 + 1 = 3, and 1000000 items give 3907, which the minimum of
            // 16384 replaces.
            claims.largestAllowedAtFloor = std::max(c.minimum, (c.items - 1) / (claims.jobCount * 64) + 1);
            ParallelForJobData data;
            JobFence fence = ScheduleParallelFor(*queue, data, &Claims::Range, &claims, c.items, c.minimum, JobFence(),
                                                 kJobKickDirect);
            queue->WaitForFence(fence, kSyncFenceHelp);
            EXPECT_EQ(claims.covered.load(), c.items);
            EXPECT_EQ(claims.tooLarge.load(), 0);
        }
}

TEST(ParallelFor, RunsAtOnceAsOneRangeWhenNoMainQueueExists)
{
    // The test needs a process without a main queue, so one left behind by another test stops it
    // here.
    ASSERT_EQ(GetJobWorkerCount(), 0);
    EXPECT_EQ(GetParallelForJobCount(500, 1), 1u);
    Coverage coverage(500);
    coverage.jobCount = 1;
    ParallelForJobData data;
    JobFence fence;
    // Without a queue the range runs inside this call, which is why the fence has no job and the
    // hits can be read without a wait.
    ScheduleParallelFor(fence, data, &Coverage::Range, &coverage, 500, 1);
    EXPECT_FALSE(fence.HasJob());
    for (const std::atomic<int>& hit : coverage.hits)
        ASSERT_EQ(hit.load(), 1);
}

TEST(ParallelFor, CoversEveryIndexWhenRunOnMainQueue)
{
    CreateJobQueue("Job", "Worker", 3);
    Coverage coverage(5000);
    coverage.jobCount = GetParallelForJobCount(5000, 10);
    // Three workers and the calling thread.
    EXPECT_EQ(coverage.jobCount, 4u);
    EXPECT_LE(coverage.jobCount, GetBlockCount(5000, 10));
    RunParallelFor(&Coverage::Range, &coverage, 5000, 10);
    // Leaves no main queue behind, the state the previous test asserts at its start.
    DestroyJobQueue();
    EXPECT_EQ(coverage.badRanges.load(), 0);
    EXPECT_EQ(coverage.badJobIndices.load(), 0);
    for (const std::atomic<int>& hit : coverage.hits)
        ASSERT_EQ(hit.load(), 1);
}
