/*
 * Forwards scheduling, combining and manual fences to the main job queue, and runs the work on the
 * calling thread when there is none. A fence passed in for reuse is first waited for and cleared,
 * then overwritten with the new one. Waiting instead goes to the queue recorded in the fence's
 * group, after a check that the pools holding the groups still exist.
 */
#include "Runtime/Jobs/Jobs.h"

#include "Runtime/Jobs/Internal/JobPools.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"

namespace JobsImpl
{
// Waits through the queue the fence's group runs on, so a fence of the background queue can be
// waited for here too.
void Wait(const JobFence& fence, int flags)
{
    // The pools are checked before the group is touched, because a fence points into pooled memory
    // that goes away with the last queue.
    if (IsNoDependency(fence) || !JobPools::IsAlive())
        return;
    JobQueue* queue = fence.m_Group->m_Queue.load(std::memory_order_relaxed);
    // The queue pointer is used only if the fence is still open after it was read; the group of a
    // completed fence may already serve another use.
    if (JobQueue::IsFenceDone(fence) || queue == nullptr)
        return;
    queue->WaitForFence(fence, flags);
}

void SyncPrevious(JobFence& fence)
{
    if (fence.HasJob())
    {
        Wait(fence, kSyncFenceHelp);
        // Clearing matters where no new fence follows: the paths without a queue return with this
        // null fence.
        fence.Clear();
    }
}
} // namespace JobsImpl

void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, int flags)
{
    ScheduleJobDepends(fence, function, userData, JobFence(), flags);
}

JobFence ScheduleJobAndGetFence(JobFunc* function, void* userData, int flags)
{
    JobFence fence;
    ScheduleJobDepends(fence, function, userData, JobFence(), flags);
    return fence;
}

void ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependsOn, int flags)
{
    JobsImpl::SyncPrevious(fence);
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
    {
        // The job runs right here, so its dependency has to be complete first; it may belong to
        // another queue, which Wait handles.
        JobsImpl::Wait(dependsOn, kSyncFenceHelp);
        function(userData);
        return;
    }
    fence = queue->ScheduleJobDepends(function, userData, dependsOn, flags);
}

void ScheduleJobArray(JobFence& fence, const JobArrayItem* items, uint32_t count, const JobFence& dependsOn, int flags)
{
    JobsImpl::SyncPrevious(fence);
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
    {
        // Unlike the for-each version, this waits for dependsOn even when count is 0.
        JobsImpl::Wait(dependsOn, kSyncFenceHelp);
        for (uint32_t i = 0; i < count; ++i)
            items[i].m_Function(items[i].m_UserData);
        return;
    }
    fence = queue->ScheduleJobArray(items, count, dependsOn, flags);
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, uint32_t count, JobFunc* combine,
                        int flags)
{
    ScheduleJobForEachDepends(fence, function, userData, count, combine, JobFence(), flags);
}

void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc* function, void* userData, uint32_t count,
                               JobFunc* combine, const JobFence& dependsOn, int flags)
{
    JobsImpl::SyncPrevious(fence);
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
    {
        // An empty loop returns before the wait, and combine is not called either.
        if (count == 0)
            return;
        JobsImpl::Wait(dependsOn, kSyncFenceHelp);
        for (uint32_t i = 0; i < count; ++i)
            function(userData, i);
        if (combine != nullptr)
            combine(userData);
        return;
    }
    fence = queue->ScheduleJobForEachDepends(function, userData, count, combine, dependsOn, flags);
}

JobFence CombineFences(const JobFence* fences, uint32_t count, MemLabelId label)
{
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
    {
        // Every fence is complete after this loop, so the null fence returned below truthfully
        // reads as done.
        for (uint32_t i = 0; i < count; ++i)
            JobsImpl::Wait(fences[i], kSyncFenceHelp);
        return JobFence();
    }
    return queue->CombineFences(fences, count, label);
}

void SyncFence(JobFence& fence, int flags)
{
    JobsImpl::Wait(fence, flags);
    fence.Clear();
}

void WaitForFence(const JobFence& fence)
{
    JobsImpl::Wait(fence, kSyncFenceHelp);
}

void SyncFences(const JobFence* fences, uint32_t count)
{
    if (count == 0)
        return;
    // One combined fence means one wait instead of one per fence. Without a main queue,
    // CombineFences has already done the waiting and SyncFence gets a null fence.
    JobFence combined = CombineFences(fences, count, kMemTempJobAlloc);
    SyncFence(combined);
}

bool IsFenceDone(const JobFence& fence)
{
    // Without the pools the group cannot be read, so every fence counts as done.
    if (!JobPools::IsAlive())
        return true;
    return JobQueue::IsFenceDone(fence);
}

bool RunOneQueuedJob()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr && queue->RunOneQueuedJob();
}

JobFence CreateManualJobFence()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr ? queue->CreateManualJobFenceGroup() : JobFence();
}

bool CompleteManualJobFence(JobFence& fence)
{
    JobQueue* queue = GetJobQueue();
    // On failure the fence keeps its value, so the caller can still wait for it; only a completed
    // manual fence is cleared.
    if (queue == nullptr || !queue->CompleteManualJobFenceGroup(fence))
        return false;
    fence.Clear();
    return true;
}

int GetJobWorkerCount()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr ? queue->GetWorkerCount() : 0;
}
