#include "Runtime/Jobs/ParallelFor.h"

#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>

static_assert(kMaxParallelForJobs == kMaxBlockRanges, "arrays sized by either hold every job");

namespace ParallelForImpl
{
// A claim takes this share of the items left for each job: large claims while much is left, so
// claiming costs nothing next to the work, and ever smaller ones toward the end, so the jobs finish
// together instead of one still working through a large last claim while the others wait.
constexpr size_t kClaimDivisorPerJob = 4;
// No claim is smaller than this share of a job's items (nor than the caller's minimum): the number
// of claims stays bounded when the minimum is tiny.
constexpr size_t kSmallestClaimsPerJob = 64;

size_t JobCount(int workers, size_t itemCount, size_t minimumPerClaim)
{
    if (itemCount == 0)
        return 0;
    const size_t minimum = std::max<size_t>(minimumPerClaim, 1);
    const size_t threads = static_cast<size_t>(std::max(workers, 0)) + 1;
    const size_t byMinimum = (itemCount - 1) / minimum + 1;
    return std::min({threads, byMinimum, kMaxParallelForJobs});
}

void ParallelForJob(void* userData, unsigned jobIndex)
{
    ParallelForJobData& data = *static_cast<ParallelForJobData*>(userData);
    // Relaxed: the items themselves are published by the scheduling and completion of the jobs.
    size_t begin = data.m_Cursor.load(std::memory_order_relaxed);
    for (;;)
    {
        if (begin >= data.m_ItemCount)
            return;
        const size_t left = data.m_ItemCount - begin;
        const size_t size = std::min(left, std::max(data.m_ClaimSize, left / data.m_ClaimDivisor));
        if (!data.m_Cursor.compare_exchange_weak(begin, begin + size, std::memory_order_relaxed))
            continue; // begin now holds the cursor another job moved
        data.m_Function(data.m_UserData, jobIndex, begin, begin + size);
        begin = data.m_Cursor.load(std::memory_order_relaxed);
    }
}

void Prepare(ParallelForJobData& data, JobRangeFunc* function, void* userData, size_t itemCount,
             size_t minimumPerClaim, size_t jobCount)
{
    data.m_Function = function;
    data.m_UserData = userData;
    data.m_ItemCount = itemCount;
    const size_t smallest = (itemCount - 1) / (jobCount * kSmallestClaimsPerJob) + 1;
    data.m_ClaimSize = std::max({minimumPerClaim, smallest, size_t(1)});
    data.m_ClaimDivisor = jobCount * kClaimDivisorPerJob;
    data.m_Cursor.store(0, std::memory_order_relaxed);
}
} // namespace ParallelForImpl

size_t GetParallelForJobCount(size_t itemCount, size_t minimumPerClaim)
{
    return ParallelForImpl::JobCount(GetJobWorkerCount(), itemCount, minimumPerClaim);
}

size_t GetParallelForJobCount(const JobQueue& queue, size_t itemCount, size_t minimumPerClaim)
{
    return ParallelForImpl::JobCount(queue.GetWorkerCount(), itemCount, minimumPerClaim);
}

JobFence ScheduleParallelFor(JobQueue& queue, ParallelForJobData& data, JobRangeFunc* function, void* userData,
                             size_t itemCount, size_t minimumPerClaim, const JobFence& dependsOn, int flags)
{
    const size_t jobCount = GetParallelForJobCount(queue, itemCount, minimumPerClaim);
    if (jobCount == 0)
        return JobFence();
    ParallelForImpl::Prepare(data, function, userData, itemCount, minimumPerClaim, jobCount);
    return queue.ScheduleJobForEachDepends(&ParallelForImpl::ParallelForJob, &data, static_cast<uint32_t>(jobCount),
                                           nullptr, dependsOn, flags);
}

void ScheduleParallelFor(JobFence& fence, ParallelForJobData& data, JobRangeFunc* function, void* userData,
                         size_t itemCount, size_t minimumPerClaim, const JobFence& dependsOn, int flags)
{
    if (fence.HasJob())
        SyncFence(fence);
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
    {
        WaitForFence(dependsOn);
        if (itemCount != 0)
            function(userData, 0, 0, itemCount);
        return;
    }
    fence = ScheduleParallelFor(*queue, data, function, userData, itemCount, minimumPerClaim, dependsOn, flags);
}

void RunParallelFor(JobRangeFunc* function, void* userData, size_t itemCount, size_t minimumPerClaim)
{
    ParallelForJobData data;
    JobFence fence;
    ScheduleParallelFor(fence, data, function, userData, itemCount, minimumPerClaim);
    SyncFence(fence);
}
