#pragma once
// Long-running, low-priority work on a job queue of its own (16 "Background Job.Worker <i>" threads
// at the lowest priority), and the main-thread follow-ups of that work: functions that any thread
// hands in and that the main thread runs, in order, once per frame (ExecuteMainThreadJobs, from the
// player loop's EarlyUpdate step "ExecuteMainThreadJobs"). One global instance, created and
// destroyed by the job system on the main thread.
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/JobTypes.h"

#include <cstdint>

class AtomicQueue;
class AtomicStack;
class JobQueue;

class BackgroundJobQueue
{
public:
    static constexpr int kWorkerCount = 16;
    // Scratch memory of each background worker.
    static constexpr uint32_t kWorkerTempAllocatorSize = 32768;

    // workerCount: kWorkerCount in the engine; tests use fewer.
    explicit BackgroundJobQueue(int workerCount = kWorkerCount);
    // Lets the workers finish every queued job, then drops follow-ups that never ran.
    ~BackgroundJobQueue();
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    // Any thread. A one-job group on the background queue; wait for it with SyncFence.
    JobFence ScheduleJob(JobFunc* function, void* userData, const JobFence& dependsOn = JobFence(),
                         int mode = kJobKickViaGroupQueue);
    // Any thread. function(userData) runs on the main thread at the next ExecuteMainThreadJobs.
    void ScheduleMainThreadJob(JobFunc* function, void* userData);
    // Main thread. Runs every follow-up in the order they were added, including those added while
    // it runs.
    void ExecuteMainThreadJobs();

    // Creator's thread. The workers finish every queued job and leave; nothing may be scheduled
    // afterwards.
    void Shutdown();
    JobQueue& GetJobQueue() { return *m_Queue; }

private:
    struct FollowUp;

    JobQueue* m_Queue;
    AtomicQueue* m_MainThreadJobs;  // nodes carry a FollowUp record in payload word 0
    AtomicStack* m_FreeNodes;       // each carries its FollowUp record in payload word 0
};

// The global instance; null outside CreateBackgroundJobQueue and DestroyBackgroundJobQueue.
BackgroundJobQueue* GetBackgroundJobQueue();
void CreateBackgroundJobQueue();
void DestroyBackgroundJobQueue();
