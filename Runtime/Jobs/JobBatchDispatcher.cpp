/*
 * Links the queue nodes of newly scheduled groups into a private chain and passes the whole chain
 * to the job queue in one call. Scheduling acquires a group, fills it, takes its fence, counts its
 * jobs as pending and appends it; a kick, whether asked for, forced by the limit or made by the
 * destructor, enqueues the chain and empties the batch. Without a queue the same calls wait for
 * the dependency and run the jobs on the spot.
 */
#include "Runtime/Jobs/JobBatchDispatcher.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>

namespace JobBatchDispatcherImpl
{
JobBatchDispatcher* s_Global = nullptr;  // main thread
} // namespace JobBatchDispatcherImpl

JobBatchDispatcher::JobBatchDispatcher(int flags, int maximumJobsPerBatch, JobQueue* queue)
    : m_Queue(queue != nullptr ? queue : GetJobQueue()), m_MaximumJobs(maximumJobsPerBatch)
{
    if (m_Queue != nullptr && (flags & kNoDefaultDependency) == 0)
        m_DefaultDependency = m_Queue->GetDefaultDependency();
    // A queue with 0 workers gives a limit of 1, since Append takes 0 or less as no limit.
    if (m_MaximumJobs == kWorkerCountLimit)
        m_MaximumJobs = std::max(m_Queue != nullptr ? m_Queue->GetWorkerCount() : 0, 1);
}

JobBatchDispatcher::~JobBatchDispatcher()
{
    KickJobs();
}

void JobBatchDispatcher::ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData,
                                            const JobFence& dependsOn)
{
    // When dependsOn is the same object as fence, it is waited for and cleared here, and the new
    // job then falls back to the default dependency.
    if (fence.HasJob())
        SyncFence(fence);
    if (m_Queue == nullptr)
    {
        WaitForFence(dependsOn);
        function(userData);
        return;
    }
    JobGroup* group = m_Queue->AcquireGroup(1, dependsOn.HasJob() ? dependsOn : m_DefaultDependency);
    JobNode* node = JobQueue::FirstJob(group);
    node->m_Function = reinterpret_cast<JobNode::AnyFunction>(function);
    node->m_UserData = userData;
    node->m_Index = JobIndexWord::kPlainJob;
    // Read before Append: a kick there may let the group finish and be reused.
    const JobFence result = JobQueue::FenceOf(group);
    // Counted before Append, because EnqueueGroups expects jobs already counted as pending and
    // Append may kick at once.
    m_Queue->AddPendingJobs(1);
    Append(group, 1);
    fence = result;
}

void JobBatchDispatcher::ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, uint32_t count,
                                            JobFunc* combine, const JobFence& dependsOn)
{
    if (fence.HasJob())
        SyncFence(fence);
    if (count == 0)
        return;
    if (m_Queue == nullptr)
    {
        WaitForFence(dependsOn);
        for (uint32_t i = 0; i < count; ++i)
            function(userData, i);
        if (combine != nullptr)
            combine(userData);
        return;
    }
    uint32_t nodeCount = 0;
    JobGroup* group = m_Queue->AcquireForEachGroup(count, dependsOn.HasJob() ? dependsOn : m_DefaultDependency,
                                                   function, userData, combine, nodeCount);
    const JobFence result = JobQueue::FenceOf(group);
    // The two counts differ: 100 indices add nodeCount, which is 1, to the pending jobs, but 100
    // to the batch size that the limit is compared with.
    m_Queue->AddPendingJobs(nodeCount);
    Append(group, count);
    fence = result;
}

void JobBatchDispatcher::Append(JobGroup* group, uint32_t jobCount)
{
    // Batched groups always travel through the group queue; the queued bit keeps a group that a
    // waiter runs before the kick from being recycled while its node is still in the batch.
    group->m_Mode = kJobKickViaGroupQueue;
    group->m_Count.fetch_or(JobGroup::kQueuedBit, std::memory_order_relaxed);
    AtomicNode* queueNode = group->m_QueueNode;
    queueNode->SetData(0, group);
    // This node becomes the tail, so its link is cleared before the old tail points to it.
    queueNode->m_Next.store(nullptr, std::memory_order_release);
    if (m_LastGroup != nullptr)
        m_LastGroup->m_Next.store(queueNode, std::memory_order_release);
    else
        m_FirstGroup = queueNode;
    m_LastGroup = queueNode;
    m_BatchedJobs += static_cast<int>(jobCount);
    // Checked after the group is added, so a group is not split: with a limit of 4, groups of 3
    // and 2 jobs leave together as 5.
    if (m_MaximumJobs > 0 && m_BatchedJobs >= m_MaximumJobs)
        KickJobs();
}

void JobBatchDispatcher::KickJobs()
{
    if (m_FirstGroup == nullptr)
        return;
    m_Queue->EnqueueGroups(m_FirstGroup, m_LastGroup, static_cast<uint32_t>(m_BatchedJobs));
    m_FirstGroup = nullptr;
    m_LastGroup = nullptr;
    m_BatchedJobs = 0;
}

void CombineDependencies(JobFence& out, JobBatchDispatcher& dispatcher, const JobFence* fences, uint32_t count,
                         MemLabelId label)
{
    if (count == 0)
    {
        out = JobFence();
        return;
    }
    // With a single fence the loop body does not run, so that fence is returned without a new
    // group.
    bool allEqual = true;
    for (uint32_t i = 1; i < count && allEqual; ++i)
        allEqual = fences[i] == fences[0];
    if (allEqual)
    {
        out = fences[0];
        return;
    }
    dispatcher.KickJobs();
    JobQueue* queue = dispatcher.GetQueue();
    // Without a dispatcher queue, the free function combines on the main queue if there is one by
    // now; otherwise it waits for each fence here and returns a null one.
    out = queue != nullptr ? queue->CombineFences(fences, count, label) : CombineFences(fences, count, label);
}

JobBatchDispatcher* GetJobBatchDispatcher()
{
    return JobBatchDispatcherImpl::s_Global;
}

void CreateJobBatchDispatcher()
{
    // The null queue argument is resolved once, in the constructor, so the main queue must exist
    // before this call.
    if (JobBatchDispatcherImpl::s_Global == nullptr)
        JobBatchDispatcherImpl::s_Global =
            QUARN_NEW_ARGS(JobBatchDispatcher, kMemJobScheduler, 0, JobBatchDispatcher::kNoLimit, nullptr);
}

void DestroyJobBatchDispatcher()
{
    QUARN_DELETE(JobBatchDispatcherImpl::s_Global, kMemJobScheduler);
    JobBatchDispatcherImpl::s_Global = nullptr;
}

void ScheduleBatchedJobs()
{
    if (JobBatchDispatcher* dispatcher = GetJobBatchDispatcher())
        dispatcher->KickJobs();
}
