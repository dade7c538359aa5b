/*
 * Owns the global pointer to the main job queue and brings the queues and the batch dispatcher up
 * and down in a fixed order. The main queue is created first because the dispatcher looks it up
 * when constructed, and it is deleted last. Shutdown stops the workers but leaves the objects and
 * the pointer in place until cleanup.
 */
#include "Runtime/Jobs/JobSystem.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Bootstrap/BootParameter.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/ThreadPrimitives/ProcessorCount.h"

#include <algorithm>
#include <atomic>

namespace JobSystemImpl
{
// Scratch memory for job-local work on each main worker.
constexpr uint32_t kWorkerTempAllocatorSize = 262144;
// Stored by the queue; no operation reads it.
constexpr uint32_t kMainQueueFlags = 3;

// Written on the main thread at start-up and shutdown; read from any thread.
std::atomic<JobQueue*> s_JobQueue{nullptr};
} // namespace JobSystemImpl

int JobQueueWorkerCount(int requested, int processorCount)
{
    // For -1, 8 processors give 7 workers, and 1 processor gives 0, which the next line raises to
    // 1. A request for 500 ends at 128.
    const int count = requested == -1 ? processorCount - 1 : requested;
    return std::max(std::clamp(count, 0, kMaxJobQueueWorkers), 1);
}

void CreateJobQueue(const char* prefix, const char* workerName, int workerCount)
{
    using namespace JobSystemImpl;
    const int count = JobQueueWorkerCount(workerCount, workerCount == -1 ? GetProcessorCount() : 0);
    JobQueue* queue = QUARN_NEW_ARGS(JobQueue, kMemJobScheduler, count, kWorkerTempAllocatorSize, -1,
                                     kMainQueueFlags, prefix, workerName);
    // The release store pairs with the acquire load in GetJobQueue, so a thread that sees the
    // pointer also sees the constructed queue.
    s_JobQueue.store(queue, std::memory_order_release);
}

void DestroyJobQueue()
{
    using namespace JobSystemImpl;
    JobQueue* queue = s_JobQueue.load(std::memory_order_acquire);
    if (queue == nullptr)
        return;
    // Does nothing when ShutdownJobSystem has already stopped the queue. The global pointer is
    // cleared only afterwards, so GetJobQueue still finds the queue while its workers stop.
    queue->Shutdown(JobQueue::kStateQuitNow);
    s_JobQueue.store(nullptr, std::memory_order_release);
    QUARN_DELETE(queue, kMemJobScheduler);
}

JobQueue* GetJobQueue()
{
    return JobSystemImpl::s_JobQueue.load(std::memory_order_acquire);
}

int ConfiguredJobWorkerCount()
{
    static const BootParameter<int32_t> s_WorkerCount("job-worker-count", -1);
    return s_WorkerCount.Get();
}

void InitializeJobSystem()
{
    CreateJobQueue("Job", "Worker", ConfiguredJobWorkerCount());
    CreateBackgroundJobQueue();
    CreateJobBatchDispatcher();
}

void ShutdownJobSystem()
{
    // Kicked first, because nothing may be scheduled on the queue once it is shut down.
    if (JobBatchDispatcher* dispatcher = GetJobBatchDispatcher())
        dispatcher->KickJobs();
    if (JobQueue* queue = GetJobQueue())
        queue->Shutdown(JobQueue::kStateQuitNow);
    if (BackgroundJobQueue* background = GetBackgroundJobQueue())
        background->Shutdown();
}

void CleanupJobSystem()
{
    DestroyJobBatchDispatcher();
    DestroyBackgroundJobQueue();
    DestroyJobQueue();
}
