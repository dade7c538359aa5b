#pragma once
// Collects job groups without waking any worker and hands them to the job queue together, so code
// that schedules many small jobs in a row pays for one queue operation and one wake-up. The groups
// become visible to workers only at KickJobs (or when the batch reaches its maximum); waiting for a
// batched fence before that runs the group on the waiting thread. Belongs to one thread at a time.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/JobTypes.h"

#include <cstdint>

class JobQueue;
struct AtomicNode;
struct JobGroup;

class JobBatchDispatcher
{
public:
    // Kick after this many batched jobs; kNoLimit never kicks on its own.
    static constexpr int kNoLimit = -1;
    // At construction: the queue's worker count, at least 1.
    static constexpr int kWorkerCountLimit = -2;
    // Construction flag: no default dependency for jobs scheduled without one.
    static constexpr int kNoDefaultDependency = 2;

    // queue: null for the main queue. Without any queue, jobs run at once on the calling thread.
    explicit JobBatchDispatcher(int flags = 0, int maximumJobsPerBatch = kNoLimit, JobQueue* queue = nullptr);
    // Kicks what is left.
    ~JobBatchDispatcher();
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    // A one-job group depending on dependsOn (or the dispatcher's default dependency when null).
    void ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependsOn);
    // A group of count jobs calling function(userData, i), then combine(userData) when given.
    void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, uint32_t count,
                            JobFunc* combine, const JobFence& dependsOn);
    // Hands every batched group to the group queue with one operation and wakes workers for them.
    void KickJobs();

    JobQueue* GetQueue() const { return m_Queue; }
    int GetMaximumJobsPerBatch() const { return m_MaximumJobs; }
    int GetBatchedJobCount() const { return m_BatchedJobs; }

private:
    void Append(JobGroup* group, uint32_t jobCount);

    JobQueue* m_Queue;
    AtomicNode* m_FirstGroup = nullptr;  // queue nodes of the batched groups, linked in order
    AtomicNode* m_LastGroup = nullptr;
    JobFence m_DefaultDependency;
    int m_MaximumJobs;
    int m_BatchedJobs = 0;
};

// out: null for count 0; the fence itself for count 1 or when all fences are equal; otherwise the
// dispatcher is kicked (so the fences' groups can start) and the fences are combined under label.
void CombineDependencies(JobFence& out, JobBatchDispatcher& dispatcher, const JobFence* fences, uint32_t count,
                         MemLabelId label);

// The global dispatcher of the main queue (flags 0, no limit); null outside InitializeJobSystem and
// CleanupJobSystem. Main thread.
JobBatchDispatcher* GetJobBatchDispatcher();
void CreateJobBatchDispatcher();
void DestroyJobBatchDispatcher();
// Kicks the global dispatcher: what a script's request to schedule batched jobs does.
void ScheduleBatchedJobs();
