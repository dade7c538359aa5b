#pragma once
// Runs short jobs on a fixed set of worker threads, lock-free. Jobs come in groups, each with one
// JobFence; a group may depend on another fence and then runs only after it. A thread waiting for a
// fence runs ready jobs meanwhile (wait-and-help) and sleeps only when none is left for it; where a
// worker looks for work is at the class. Owned by its creator (the job system, the background job
// queue, a test); created and shut down on one thread. Every other member: any thread. Job nodes and
// groups come from the process-wide pools (JobPools) shared by all queues.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Jobs/Internal/JobGroup.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/ThreadPrimitives/CappedSemaphore.h"
#include "Runtime/ThreadPrimitives/ThreadPriority.h"

#include <atomic>
#include <cstdint>

class AtomicStack;
class AtomicQueue;
class Semaphore;

// Runnable jobs sit on ready stacks (last in, first out, so jobs released by a finishing group run
// while their data is hot): every worker has its own, where the jobs it makes runnable go, and one
// more takes those made runnable by other threads. A worker serves its own stack first, then the
// shared one, then steals a few jobs at a time from the other workers' stacks; only with every ready
// stack empty does it start a kicked group, which waits whole in the group queue (first in, first
// out).
class JobQueue
{
public:
    enum : int
    {
        kStateRunning = 0,
        kStateQuitNow = 1,         // workers stop after the job in hand; queued work is dropped
        kStateFinishAndQuit = 2,   // workers leave only when they find no work
    };

    // workerCount 0 is allowed: then only threads that wait run jobs. firstProcessor negative: no
    // affinity. flags: stored only. Worker i is named "<prefix>.<workerName> <i>". stackSize is each
    // worker's stack in bytes: 0 gives the system's default (the main and background queues); the
    // platform raises a smaller one to its minimum.
    JobQueue(int workerCount, uint32_t tempAllocatorSize, int firstProcessor, uint32_t flags, const char* prefix,
             const char* workerName, uint32_t stackSize = 0);
    // Shuts down with kStateQuitNow unless already shut down.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // The creator's thread.
    void SetWorkerPriority(ThreadPriority level);
    // The creator's thread. Nothing when a state is already set. Nothing may be scheduled on the
    // queue afterwards.
    void Shutdown(int state);

    int GetWorkerCount() const { return m_WorkerCount; }
    int GetState() const { return m_State.load(std::memory_order_acquire); }
    uint32_t GetFlags() const { return m_Flags; }
    // An empty group that stands for "no dependency".
    const JobFence& GetDefaultDependency() const { return m_DefaultDependency; }
    // Scheduled jobs that have not started; it may change the moment it is read.
    uint32_t GetPendingJobCount() const;

    // Scheduling: a null dependsOn means the default dependency, or none with kJobNoDefaultDependency.
    // Bit 0 of flags is the kick mode. A null fence comes back when nothing was scheduled.
    JobFence ScheduleJobDepends(JobFunc* function, void* userData, const JobFence& dependsOn, int flags);
    // count jobs calling function(userData, i); combine(userData), when given, runs once after all.
    JobFence ScheduleJobForEachDepends(JobForEachFunc* function, void* userData, uint32_t count, JobFunc* combine,
                                       const JobFence& dependsOn, int flags);
    JobFence ScheduleJobArray(const JobArrayItem* items, uint32_t count, const JobFence& dependsOn, int flags);
    // A group without jobs of its own that completes once every fence has; the array is copied
    // under label. Null for count 0.
    JobFence CombineFences(const JobFence* fences, uint32_t count, MemLabelId label);
    // A running group that only CompleteManualJobFenceGroup completes.
    JobFence CreateManualJobFenceGroup();
    // False, after logging, for a fence that is not a running manual group.
    bool CompleteManualJobFenceGroup(const JobFence& fence);

    // Returns once the fence is complete; flags kSyncFenceHelp or kSyncFenceSleep. A fence of
    // another queue is waited for on that queue.
    void WaitForFence(const JobFence& fence, int flags);
    static bool IsFenceDone(const JobFence& fence);
    // Runs one ready job, or starts one queued group, on the calling thread; true when it did.
    bool RunOneQueuedJob();

    // Building blocks of JobBatchDispatcher.
    // A group of jobCount nodes (fields left to the caller) depending on dependency; its state is
    // (tag, first node). Visible to no other thread.
    JobGroup* AcquireGroup(uint32_t jobCount, const JobFence& dependency);
    static JobNode* FirstJob(const JobGroup* group) { return static_cast<JobNode*>(group->m_State.LoadPointer()); }
    // A group of count for-each jobs calling function(userData, i) depending on dependency; a
    // combine function, when given, runs once after the last of them. Its jobs are run by claimer
    // nodes, each taking job indices from the group's cursor until none is left, so a claimer held
    // up on a busy core holds back only the job in its hands. The group starts with one claimer;
    // when it starts, it adds the others (to the ready stack of the thread running it), one per
    // thread that may run jobs (the workers and a waiting thread) at most, so the thread
    // scheduling the group makes one node, not one per job. nodeCount receives 1 (what
    // the group counts as its jobs and as pending when kicked).
    JobGroup* AcquireForEachGroup(uint32_t count, const JobFence& dependency, JobForEachFunc* function, void* userData,
                                  JobFunc* combine, uint32_t& nodeCount);
    static JobFence FenceOf(const JobGroup* group)
    {
        return JobFence(const_cast<JobGroup*>(group), static_cast<uint32_t>(group->m_State.LoadTag() + 2));
    }
    void AddPendingJobs(uint32_t count) { m_PendingShared.count.fetch_add(count, std::memory_order_relaxed); }
    // Publishes a group for the kick: mode 1 puts its jobs on the ready stack (or behind its
    // dependency), mode 0 puts the group in the group queue. Counts its jobs as pending and wakes
    // workers. Null fence (and the group recycled) when it has no jobs.
    JobFence KickGroup(JobGroup* group, int mode);
    // Puts a chain of groups' queue nodes, already marked queued and counted as pending, into the
    // group queue with one operation, and wakes workers for jobCount jobs.
    void EnqueueGroups(AtomicNode* first, AtomicNode* last, uint32_t jobCount);
    void WakeWorkers(uint32_t jobCount);

private:
    struct Worker;

    static void* WorkerEntry(void* userData);
    void WorkerLoop(int workerIndex);
    void WaitForGroup(JobGroup* group, uint32_t version, int flags);
    bool RunQueuedGroup();
    // Returns true when it ran the first job on this thread; onlyJob then says whether that was
    // the group's only job.
    static bool StartGroup(JobGroup* group, JobNode* firstJob, uint64_t tag, uint32_t decrement, bool runFirst,
                           bool* onlyJob);
    static void ChainAfterDependency(const JobFence& dependency, JobNode* first, JobNode* last, uint32_t length);
    static void RunJob(JobNode* node, uint64_t completedTag, uint32_t decrement);
    static void RunForEachClaims(const JobNode* claimer);
    static void ReleaseWaitList(JobNode* list);
    static bool AddWaiter(JobGroup* group, uint32_t version, Semaphore* semaphore);
    static void RecycleFinishedGroup(JobGroup* group);
    void PushReady(JobNode* first, JobNode* last, uint32_t length);
    // The ready stack the calling thread puts jobs on: its own when it is a worker of this queue.
    AtomicStack& ReadyStackOfCallingThread();
    // A ready job for the calling thread, or null: see the class comment for the order.
    JobNode* TakeReadyJob();
    // One job from stack; a worker (self >= 0) takes a few and keeps the rest on its own stack.
    JobNode* TakeReadyJobFrom(AtomicStack& stack, int self);
    void DropQueuedWork();
    void ChangeActiveCount(int delta);

    int m_WorkerCount;
    uint32_t m_Flags;
    AtomicStack* m_ReadyStack;  // jobs made runnable by threads that are not workers of this queue
    AtomicStack* m_WorkerStacks = nullptr;  // m_WorkerCount stacks, one per worker
    AtomicQueue* m_GroupQueue;
    JobFence m_DefaultDependency;
    Worker** m_Workers = nullptr;
    CappedSemaphore m_WakeSemaphore;
    CappedSemaphore m_ParkSemaphore;
    // The pending-job count is kept in parts that add up to it (modulo 2^32: a worker's part only
    // ever goes down and wraps): every worker subtracts the jobs it starts on a line of its own
    // (it is the only writer there), everything else goes through the shared part. One shared
    // counter changed by every job would be fought over by all workers.
    struct alignas(64) PendingPart
    {
        std::atomic<uint32_t> count{0};
    };
    PendingPart m_PendingShared;
    PendingPart* m_PendingPerWorker = nullptr;  // m_WorkerCount parts
    // Low half: workers not sleeping; high half: how many may be active (the worker count).
    alignas(64) std::atomic<uint64_t> m_Activity{0};
    std::atomic<int> m_State{kStateRunning};
};
