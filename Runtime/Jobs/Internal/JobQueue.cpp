#include "Runtime/Jobs/Internal/JobQueue.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Bootstrap/BootParameter.h"
#include "Runtime/Jobs/Internal/JobPools.h"
#include "Runtime/Jobs/Internal/JobThreadState.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/ThreadPrimitives/SpinWaitHint.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/CompositeFormat.h"

#include <algorithm>
#include <new>

namespace JobQueueImpl
{
// Marks a waiter node; only its address matters.
void WakeMarker()
{
}

// The job of a combined group's dependency placeholder: nothing to do.
void DependencyPlaceholder(void*, unsigned)
{
}

const JobNode::AnyFunction kWakeMarker = &WakeMarker;

// The queue whose worker the calling thread is, and its index there (see JobQueue::PendingPart).
thread_local JobQueue* t_WorkerQueue = nullptr;
thread_local int t_WorkerIndex = -1;

void ReportError(const char* message, int line)
{
    LogWithMode(kModeError, message, "Runtime/Jobs/Internal/JobQueue", line);
}

// Jobs a group's count stands for, without the queued bit and the completion slot.
uint32_t JobsOf(const JobGroup* group, uint32_t count)
{
    return (count & JobGroup::kCountMask) - (group->m_CompletionFunction != nullptr ? 1 : 0);
}

// Most jobs a worker takes at once from a stack not its own. It takes half of what is there, runs
// the first and keeps the rest on its own stack, where others may steal them in turn: a long chain
// spreads over the workers in a few steps instead of every job being fought over on one stack head.
constexpr uint32_t kStealCount = 8;

// Jobs per claimer below which a for-each group of more jobs than threads gets fewer claimers, once it
// holds more jobs than a block split makes.
constexpr uint32_t kMinJobsPerClaimer = 4;

// A for-each claimer takes about 1/kChunksPerClaimer of its share of the jobs at a time.
constexpr uint32_t kChunksPerClaimer = 8;

// Processor yield hints per idle pass of a worker: a few microseconds.
constexpr int kIdleSpinCount = 64;
// Empty passes before a worker may sleep because there is less pending work than active workers.
constexpr int32_t kPassesBeforeEarlySleep = 3;
// Idle passes (of kIdleSpinCount hints each) a helping waiter spins, watching its group, before it
// sleeps: about what a sleep and a wake-up cost, so a group that ends meanwhile is seen at once and
// the next one is scheduled while the workers still spin.
constexpr int kWaiterSpinPasses = 32;

BootParameter<int32_t>& IdleLoopsParameter()
{
    static BootParameter<int32_t> s_IdleLoops("max-num-loops-no-job-before-going-idle", 10);
    return s_IdleLoops;
}
} // namespace JobQueueImpl

struct JobQueue::Worker
{
    Thread thread;
    JobQueue* queue = nullptr;
    int index = 0;
};

JobQueue::JobQueue(int workerCount, uint32_t tempAllocatorSize, int firstProcessor, uint32_t flags,
                   const char* prefix, const char* workerName, uint32_t stackSize)
    : m_WorkerCount(std::max(workerCount, 0)), m_Flags(flags), m_WakeSemaphore(std::max(workerCount, 0)),
      m_ParkSemaphore(std::max(workerCount, 0))
{
    JobPools::Retain();
    m_ReadyStack = CreateAtomicStack();
    m_GroupQueue = CreateAtomicQueue(kMemJobScheduler);
    JobGroup* defaultGroup = AcquireGroup(0, JobFence());
    defaultGroup->m_IsDefaultDependency.store(true, std::memory_order_relaxed);
    m_DefaultDependency = FenceOf(defaultGroup);
    m_Activity.store(static_cast<uint64_t>(m_WorkerCount) << 32, std::memory_order_relaxed);

    if (m_WorkerCount == 0)
        return;
    void* parts = AllocateWithLabel(sizeof(PendingPart) * m_WorkerCount, kMemJobScheduler, 64, __FILE__, __LINE__);
    m_PendingPerWorker = new (parts) PendingPart[m_WorkerCount];
    void* stacks = AllocateWithLabel(sizeof(AtomicStack) * m_WorkerCount, kMemJobScheduler, 64, __FILE__, __LINE__);
    m_WorkerStacks = new (stacks) AtomicStack[m_WorkerCount];
    m_Workers = static_cast<Worker**>(
        AllocateWithLabel(sizeof(Worker*) * m_WorkerCount, kMemJobScheduler, 16, __FILE__, __LINE__));
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        Worker* worker = QUARN_NEW(Worker, kMemJobScheduler);
        worker->queue = this;
        worker->index = i;
        const core::string name = FormatToString("{0}.{1} {2}", prefix, workerName, i);
        worker->thread.SetName(name.c_str());
        worker->thread.SetTempAllocatorSize(tempAllocatorSize);
        m_Workers[i] = worker;
    }
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        const int processorMask = firstProcessor < 0 ? -1 : static_cast<int>(1u << ((firstProcessor + i) % 32));
        m_Workers[i]->thread.Run(&JobQueue::WorkerEntry, m_Workers[i], stackSize, processorMask);
    }
}

JobQueue::~JobQueue()
{
    Shutdown(kStateQuitNow);
    FreeWithLabel(m_PendingPerWorker, kMemJobScheduler);
    JobPools::Release();
}

uint32_t JobQueue::GetPendingJobCount() const
{
    uint32_t pending = m_PendingShared.count.load(std::memory_order_relaxed);
    for (int i = 0; m_PendingPerWorker != nullptr && i < m_WorkerCount; ++i)
        pending += m_PendingPerWorker[i].count.load(std::memory_order_relaxed);
    // The parts are read one after another, so the sum may briefly come out below zero.
    return static_cast<int32_t>(pending) > 0 ? pending : 0;
}

void JobQueue::SetWorkerPriority(ThreadPriority level)
{
    for (int i = 0; m_Workers != nullptr && i < m_WorkerCount; ++i)
        m_Workers[i]->thread.SetPriority(level);
}

void JobQueue::Shutdown(int state)
{
    int expected = kStateRunning;
    if (!m_State.compare_exchange_strong(expected, state, std::memory_order_acq_rel))
        return;
    // Parked workers must come back to see the state.
    uint64_t activity = m_Activity.load(std::memory_order_relaxed);
    while (!m_Activity.compare_exchange_weak(activity,
                                             (activity & 0xFFFFFFFFu) | (static_cast<uint64_t>(m_WorkerCount) << 32),
                                             std::memory_order_acq_rel))
    {
    }
    m_ParkSemaphore.Signal(m_WorkerCount);
    m_WakeSemaphore.Signal(m_WorkerCount);
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        m_Workers[i]->thread.WaitForExit(true);
        QUARN_DELETE(m_Workers[i], kMemJobScheduler);
    }
    FreeWithLabel(m_Workers, kMemJobScheduler);
    m_Workers = nullptr;

    DropQueuedWork();
    for (int i = 0; m_WorkerStacks != nullptr && i < m_WorkerCount; ++i)
        m_WorkerStacks[i].~AtomicStack();
    FreeWithLabel(m_WorkerStacks, kMemJobScheduler);
    m_WorkerStacks = nullptr;
    // Its fence was never "complete"; moving the tag on makes copies of it read as complete once
    // the group is reused.
    JobGroup* defaultGroup = m_DefaultDependency.m_Group;
    TaggedPointer defaultState = defaultGroup->m_State.Load();
    while (!defaultGroup->m_State.CompareExchange(defaultState, TaggedPointer{defaultState.tag + 2, nullptr}))
    {
    }
    defaultGroup->m_IsDefaultDependency.store(false, std::memory_order_relaxed);
    JobPools::FreeGroup(defaultGroup);
    m_DefaultDependency.Clear();
    DestroyAtomicQueue(m_GroupQueue, kMemJobScheduler);
    DestroyAtomicStack(m_ReadyStack);
    m_GroupQueue = nullptr;
    m_ReadyStack = nullptr;
}

// After the workers left: what a quit-at-once shutdown dropped goes back to the pools. Groups
// whose jobs had started stay incomplete.
void JobQueue::DropQueuedWork()
{
    while (AtomicNode* node = m_ReadyStack->Pop())
        JobPools::FreeNode(static_cast<JobNode*>(node));
    for (int i = 0; m_WorkerStacks != nullptr && i < m_WorkerCount; ++i)
    {
        while (AtomicNode* node = m_WorkerStacks[i].Pop())
            JobPools::FreeNode(static_cast<JobNode*>(node));
    }
    while (AtomicNode* queueNode = m_GroupQueue->Dequeue())
    {
        JobGroup* group = static_cast<JobGroup*>(queueNode->GetData(0));
        group->m_QueueNode = queueNode;
        TaggedPointer state = group->m_State.Load();
        uint32_t count = group->m_Count.fetch_sub(JobGroup::kQueuedBit, std::memory_order_acq_rel) - JobGroup::kQueuedBit;
        if ((state.tag & 1) == 0 && state.pointer != nullptr &&
            group->m_State.CompareExchange(state, TaggedPointer{state.tag + 2, nullptr}))
        {
            // Never started: its fences now read as complete, and nothing else refers to it.
            JobPools::FreeNodes(static_cast<JobNode*>(state.pointer), group->m_LastJob);
            group->m_Count.store(0, std::memory_order_relaxed);
            count = 0;
        }
        if (count == 0)
            RecycleFinishedGroup(group);
    }
}

void* JobQueue::WorkerEntry(void* userData)
{
    Worker* worker = static_cast<Worker*>(userData);
    worker->queue->WorkerLoop(worker->index);
    return nullptr;
}

void JobQueue::ChangeActiveCount(int delta)
{
    m_Activity.fetch_add(static_cast<uint64_t>(static_cast<int64_t>(delta)), std::memory_order_acq_rel);
}

void JobQueue::WorkerLoop(int workerIndex)
{
    JobPools::ScopedNodeBatch nodeBatch;
    JobQueueImpl::t_WorkerQueue = this;
    JobQueueImpl::t_WorkerIndex = workerIndex;
    JobThreadState::AcquireThreadIndex();
    JobThreadState::SetJobWorkerThread(true);
    const int32_t maxIdleLoops = JobQueueImpl::IdleLoopsParameter().Get();
    ChangeActiveCount(1);
    int32_t idleLoops = 0;
    while (m_State.load(std::memory_order_acquire) != kStateQuitNow)
    {
        const uint64_t activity = m_Activity.load(std::memory_order_acquire);
        if ((activity & 0xFFFFFFFFu) > (activity >> 32))
        {
            ChangeActiveCount(-1);
            m_ParkSemaphore.WaitForSignal();
            ChangeActiveCount(1);
            continue;
        }
        if (JobNode* job = TakeReadyJob())
        {
            RunJob(job, job->m_Group->m_State.LoadTag() + 1, 1);
            idleLoops = 0;
            continue;
        }
        if (RunQueuedGroup())
        {
            idleLoops = 0;
            continue;
        }
        if (m_State.load(std::memory_order_acquire) == kStateFinishAndQuit)
            break;
        // Less pending work than active workers sends a worker to sleep early, but only after a
        // few empty passes: a kick that comes while it still spins costs no wake-up, and a thread
        // that schedules many small groups in a row would otherwise pay one for almost every kick.
        const uint32_t active = static_cast<uint32_t>(m_Activity.load(std::memory_order_acquire) & 0xFFFFFFFFu);
        if (idleLoops == maxIdleLoops ||
            (idleLoops >= JobQueueImpl::kPassesBeforeEarlySleep && GetPendingJobCount() < active))
        {
            ChangeActiveCount(-1);
            m_WakeSemaphore.WaitForSignal();
            ChangeActiveCount(1);
            idleLoops = 0;
        }
        else
        {
            // A zero-length sleep: a short spin, then the processor is given up once. (Thread::Sleep(0)
            // returns at once here, which would make the idle passes too short to catch the next
            // kick, and every missed kick costs a sleep and a wake-up.)
            for (int spin = 0; spin < JobQueueImpl::kIdleSpinCount; ++spin)
                SpinWaitHint();
            Thread::YieldThread();
            ++idleLoops;
        }
    }
    ChangeActiveCount(-1);
    JobThreadState::SetJobWorkerThread(false);
    JobThreadState::ReleaseThreadIndex();
    JobQueueImpl::t_WorkerQueue = nullptr;
    JobQueueImpl::t_WorkerIndex = -1;
}

void JobQueue::WakeWorkers(uint32_t jobCount)
{
    if (m_WorkerCount == 0 || jobCount == 0)
        return;
    m_WakeSemaphore.Signal(static_cast<int32_t>(std::min<uint32_t>(jobCount, static_cast<uint32_t>(m_WorkerCount))));
}

AtomicStack& JobQueue::ReadyStackOfCallingThread()
{
    return JobQueueImpl::t_WorkerQueue == this ? m_WorkerStacks[JobQueueImpl::t_WorkerIndex] : *m_ReadyStack;
}

void JobQueue::PushReady(JobNode* first, JobNode* last, uint32_t length)
{
    ReadyStackOfCallingThread().PushAll(first, last);
    WakeWorkers(length);
}

JobNode* JobQueue::TakeReadyJob()
{
    const int self = JobQueueImpl::t_WorkerQueue == this ? JobQueueImpl::t_WorkerIndex : -1;
    if (self >= 0)
    {
        if (AtomicNode* node = m_WorkerStacks[self].Pop())
            return static_cast<JobNode*>(node);
    }
    if (JobNode* job = TakeReadyJobFrom(*m_ReadyStack, self))
        return job;
    // Victims in turn from the next worker on, so thieves spread over them.
    for (int i = 1; i <= m_WorkerCount; ++i)
    {
        const int victim = (self + i) % m_WorkerCount;
        if (victim == self)
            continue;
        if (JobNode* job = TakeReadyJobFrom(m_WorkerStacks[victim], self))
            return job;
    }
    return nullptr;
}

JobNode* JobQueue::TakeReadyJobFrom(AtomicStack& stack, int self)
{
    // A plain read first: a compare-and-swap on an empty stack would still take its cache line.
    if (stack.IsEmpty())
        return nullptr;
    if (self < 0)
        return static_cast<JobNode*>(stack.Pop());
    AtomicNode* last = nullptr;
    uint32_t count = 0;
    AtomicNode* first = stack.PopHalf(JobQueueImpl::kStealCount, last, count);
    if (first != nullptr && count > 1)
    {
        // While they were in no stack another worker may have found nothing and gone to sleep; this
        // thread is about to run the first, so the rest need a thread that is awake.
        m_WorkerStacks[self].PushAll(first->Next(), last);
        WakeWorkers(count - 1);
    }
    return static_cast<JobNode*>(first);
}

JobGroup* JobQueue::AcquireGroup(uint32_t jobCount, const JobFence& dependency)
{
    JobGroup* group = JobPools::AllocateGroup();
    JobNode* first;
    JobNode* last;
    JobPools::AllocateNodes(jobCount, first, last);
    for (JobNode* node = first; node != nullptr; node = static_cast<JobNode*>(node->Next()))
        node->m_Group = group;
    group->m_Count.store(jobCount, std::memory_order_relaxed);
    group->m_LastJob = last;
    group->m_CompletionFunction = nullptr;
    group->m_CompletionUserData = nullptr;
    group->m_Dependency = dependency;
    group->m_Mode = 0;
    group->m_Manual.store(false, std::memory_order_relaxed);
    group->m_IsDefaultDependency.store(false, std::memory_order_relaxed);
    group->m_Queue.store(this, std::memory_order_relaxed);
    group->m_ForEachClaimers.store(JobGroup::kNoClaimersToAdd, std::memory_order_relaxed);
    group->m_ForEachStarted.store(0, std::memory_order_relaxed);
    // Atomic although nobody else may change it now: a thread holding a fence of an earlier use
    // may still read the word.
    TaggedPointer state = group->m_State.Load();
    while (!group->m_State.CompareExchange(state, TaggedPointer{state.tag, first}))
    {
    }
    return group;
}

JobFence JobQueue::KickGroup(JobGroup* group, int mode)
{
    const TaggedPointer state = group->m_State.Load();
    JobNode* first = static_cast<JobNode*>(state.pointer);
    if (first == nullptr)
    {
        JobPools::FreeGroup(group);
        return JobFence();
    }
    // Everything the kick needs is read now: once published, the group may finish and be reused.
    const uint32_t jobs = JobQueueImpl::JobsOf(group, group->m_Count.load(std::memory_order_relaxed));
    const JobFence fence(group, static_cast<uint32_t>(state.tag + 2));
    JobNode* last = group->m_LastJob;
    AddPendingJobs(jobs);
    group->m_Mode = static_cast<uint8_t>(mode);
    // Jobs behind an unfinished dependency cannot run: the dependency's completion wakes
    // workers for them. Until then waking more than the one worker that moves the group out of the
    // group queue only makes sleeping workers race for it and fall asleep again.
    const bool waitsForDependency = !IsNoDependency(group->m_Dependency) && !IsFenceDone(group->m_Dependency);
    if (mode == kJobKickDirect)
    {
        TaggedPointer expected = state;
        group->m_State.CompareExchange(expected, TaggedPointer{state.tag + 1, nullptr});
        // Both wake workers for whatever they make runnable.
        if (!IsNoDependency(group->m_Dependency))
            ChainAfterDependency(group->m_Dependency, first, last, jobs);
        else
            PushReady(first, last, jobs);
    }
    else
    {
        group->m_Count.fetch_or(JobGroup::kQueuedBit, std::memory_order_relaxed);
        AtomicNode* queueNode = group->m_QueueNode;
        queueNode->SetData(0, group);
        m_GroupQueue->Enqueue(queueNode);
        WakeWorkers(waitsForDependency ? 1 : jobs);
    }
    return fence;
}

void JobQueue::EnqueueGroups(AtomicNode* first, AtomicNode* last, uint32_t jobCount)
{
    m_GroupQueue->EnqueueAll(first, last);
    WakeWorkers(jobCount);
}

bool JobQueue::StartGroup(JobGroup* group, JobNode* firstJob, uint64_t tag, uint32_t decrement, bool runFirst,
                          bool* onlyJob)
{
    TaggedPointer expected{tag, firstJob};
    if (firstJob != nullptr && group->m_State.CompareExchange(expected, TaggedPointer{tag + 1, nullptr}))
    {
        JobQueue* owner = group->m_Queue.load(std::memory_order_relaxed);
        JobNode* last = group->m_LastJob;
        const uint32_t jobs = JobQueueImpl::JobsOf(group, group->m_Count.load(std::memory_order_relaxed));
        if (!IsNoDependency(group->m_Dependency))
        {
            ChainAfterDependency(group->m_Dependency, firstJob, last, jobs);
        }
        else if (!runFirst)
        {
            owner->PushReady(firstJob, last, jobs);
        }
        else
        {
            const bool single = firstJob == last;
            if (!single)
                owner->PushReady(static_cast<JobNode*>(firstJob->Next()), last, jobs - 1);
            // A for-each claimer may have added others that still run.
            if (onlyJob != nullptr)
                *onlyJob = single && ((firstJob->m_Index & JobIndexWord::kKindMask) != JobIndexWord::kForEachClaimer ||
                                      group->m_ForEachMaxClaimers <= 1);
            RunJob(firstJob, tag + 2, decrement);
            return true;
        }
    }
    if ((decrement & JobGroup::kQueuedBit) != 0)
    {
        const uint32_t remaining =
            group->m_Count.fetch_sub(JobGroup::kQueuedBit, std::memory_order_acq_rel) - JobGroup::kQueuedBit;
        if (remaining == 0)
            RecycleFinishedGroup(group);
    }
    return false;
}

// The last job may still be swapping the state word to the completed tag when the count reached 0.
void JobQueue::RecycleFinishedGroup(JobGroup* group)
{
    while ((group->m_State.LoadTag() & 1) != 0)
        SpinWaitHint();
    JobPools::FreeGroup(group);
}

void JobQueue::ChainAfterDependency(const JobFence& dependency, JobNode* first, JobNode* last, uint32_t length)
{
    JobFence target = dependency;
    while (!IsNoDependency(target))
    {
        JobGroup* group = target.m_Group;
        const uint32_t version = target.m_Version;
        TaggedPointer state = group->m_State.Load();
        bool tookJobs = false;
        for (;;)
        {
            const uint32_t tag = static_cast<uint32_t>(state.tag);
            if (tag == version - 1)
            {
                // Running: the chain waits on its list and is released when it completes.
                JobChain::Mark(first, last, length);
                last->m_Next.store(static_cast<JobNode*>(state.pointer), std::memory_order_release);
                if (group->m_State.CompareExchange(state, TaggedPointer{state.tag, first}))
                    return;
                continue;
            }
            if (tag == version - 2 && state.pointer != nullptr)
            {
                // Not started: take its jobs and leave the chain on its list in their place.
                JobChain::Mark(first, last, length);
                last->m_Next.store(nullptr, std::memory_order_release);
                JobNode* dependencyJobs = static_cast<JobNode*>(state.pointer);
                if (group->m_State.CompareExchange(state, TaggedPointer{state.tag + 1, first}))
                {
                    first = dependencyJobs;
                    last = group->m_LastJob;
                    length = JobQueueImpl::JobsOf(group, group->m_Count.load(std::memory_order_relaxed));
                    target = group->m_Dependency;
                    tookJobs = true;
                    break;
                }
                continue;
            }
            break;  // complete
        }
        if (!tookJobs)
            break;
    }
    first->m_Group->m_Queue.load(std::memory_order_relaxed)->PushReady(first, last, length);
}

void JobQueue::RunJob(JobNode* node, uint64_t completedTag, uint32_t decrement)
{
    JobGroup* group = node->m_Group;
    JobQueue* owner = group->m_Queue.load(std::memory_order_relaxed);
    if (owner == JobQueueImpl::t_WorkerQueue)
    {
        // Only this worker writes its part: no read-modify-write needed.
        std::atomic<uint32_t>& part = owner->m_PendingPerWorker[JobQueueImpl::t_WorkerIndex].count;
        part.store(part.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    else
    {
        owner->m_PendingShared.count.fetch_sub(1, std::memory_order_relaxed);
    }
    // Read while this job still keeps the group from completing and being reused.
    JobFunc* completion = group->m_CompletionFunction;
    void* completionData = group->m_CompletionUserData;

    if ((node->m_Index & JobIndexWord::kKindMask) == JobIndexWord::kForEachClaimer)
        RunForEachClaims(node);
    else if ((node->m_Index & JobIndexWord::kPassesIndex) != 0)
        reinterpret_cast<JobForEachFunc*>(node->m_Function)(node->m_UserData, node->m_Index & JobIndexWord::kIndexMask);
    else
        reinterpret_cast<JobFunc*>(node->m_Function)(node->m_UserData);

    uint32_t remaining = group->m_Count.fetch_sub(decrement, std::memory_order_acq_rel) - decrement;
    if (completion != nullptr && (remaining & JobGroup::kCountMask) == 1)
    {
        completion(completionData);
        remaining = group->m_Count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
    if ((remaining & JobGroup::kCountMask) != 0)
    {
        JobPools::FreeNode(node);
        return;
    }
    const TaggedPointer released = group->m_State.Exchange(TaggedPointer{completedTag, nullptr});
    ReleaseWaitList(static_cast<JobNode*>(released.pointer));
    // With the queued bit still set, the thread that took the group from the queue recycles it.
    if (remaining == 0)
        JobPools::FreeGroup(group);
    JobPools::FreeNode(node);
}

void JobQueue::RunForEachClaims(const JobNode* claimer)
{
    JobGroup* group = claimer->m_Group;
    JobForEachFunc* function = reinterpret_cast<JobForEachFunc*>(claimer->m_Function);
    void* userData = claimer->m_UserData;
    const uint32_t count = group->m_ForEachCount;
    const uint32_t chunk = group->m_ForEachChunk;
    // The first claimer to start adds the others, before any job runs here: the jobs of a small
    // group may wait for one another, so every claimer must be out for other threads to take. It
    // makes them from its own thread's cache, where the nodes are hot, all in one chain with one
    // wake-up, rather than each new claimer adding the next one steal later.
    const uint32_t maxClaimers = group->m_ForEachMaxClaimers;
    if (maxClaimers > 1)
        group->m_ForEachStarted.fetch_add(1, std::memory_order_release);
    if (maxClaimers > 1 && group->m_ForEachClaimers.load(std::memory_order_relaxed) == JobGroup::kClaimersToAdd &&
        group->m_ForEachClaimers.exchange(JobGroup::kAddingClaimers, std::memory_order_relaxed) ==
            JobGroup::kClaimersToAdd)
    {
        const uint32_t added = maxClaimers - 1;
        // The group cannot complete meanwhile: this claimer is still counted.
        group->m_Count.fetch_add(added, std::memory_order_relaxed);
        JobNode* first;
        JobNode* last;
        JobPools::AllocateNodes(added, first, last);
        for (JobNode* node = first; node != nullptr; node = static_cast<JobNode*>(node->Next()))
        {
            node->m_Function = claimer->m_Function;
            node->m_UserData = userData;
            node->m_Index = JobIndexWord::kForEachClaimer;
            node->m_Group = group;
        }
        JobQueue* owner = group->m_Queue.load(std::memory_order_relaxed);
        owner->AddPendingJobs(added);
        owner->PushReady(first, last, added);
        // Only now may a helping waiter give up looking for them and sleep.
        group->m_ForEachClaimers.store(maxClaimers, std::memory_order_release);
    }
    for (;;)
    {
        // Relaxed: the group's fields came with the claimer node, and its count's decrement after
        // the loop publishes the jobs' work to whoever completes the group.
        const uint32_t begin = group->m_ForEachCursor.fetch_add(chunk, std::memory_order_relaxed);
        if (begin >= count)
            return;
        const uint32_t end = count - begin > chunk ? begin + chunk : count;
        for (uint32_t index = begin; index < end; ++index)
            function(userData, index);
    }
}

void JobQueue::ReleaseWaitList(JobNode* list)
{
    // Chain by chain (waiters are chains of one): every chain holds the jobs of one group.
    JobNode* first = nullptr;
    JobNode* last = nullptr;
    JobQueue* queue = nullptr;
    uint32_t length = 0;
    while (list != nullptr)
    {
        JobNode* chainLast = JobChain::Last(list);
        JobNode* next = static_cast<JobNode*>(chainLast->Next());
        if (list->m_Function == JobQueueImpl::kWakeMarker)
        {
            Semaphore* semaphore = static_cast<Semaphore*>(list->m_UserData);
            JobPools::FreeNode(list);
            semaphore->Signal();
        }
        else
        {
            const uint32_t chainLength = JobChain::Length(list);
            JobQueue* owner = list->m_Group->m_Queue.load(std::memory_order_relaxed);
            if (queue == nullptr)
                queue = owner;
            if (owner == queue)
            {
                chainLast->m_Next.store(nullptr, std::memory_order_release);
                if (last != nullptr)
                    last->m_Next.store(list, std::memory_order_release);
                else
                    first = list;
                last = chainLast;
                length += chainLength;
            }
            else
            {
                // A dependent of another queue's group runs on its own queue.
                owner->PushReady(list, chainLast, chainLength);
            }
        }
        list = next;
    }
    if (first != nullptr)
        queue->PushReady(first, last, length);
}

bool JobQueue::AddWaiter(JobGroup* group, uint32_t version, Semaphore* semaphore)
{
    JobNode* node = JobPools::AllocateNode();
    node->m_Function = JobQueueImpl::kWakeMarker;
    node->m_UserData = semaphore;
    node->m_Index = 0;
    node->m_Group = group;
    JobChain::Mark(node, node, 1);
    TaggedPointer state = group->m_State.Load();
    for (;;)
    {
        const uint32_t tag = static_cast<uint32_t>(state.tag);
        if (tag == version - 2)
        {
            StartGroup(group, static_cast<JobNode*>(state.pointer), state.tag, 1, false, nullptr);
            state = group->m_State.Load();
            continue;
        }
        if (tag != version - 1)
        {
            JobPools::FreeNode(node);
            return false;
        }
        node->m_Next.store(static_cast<JobNode*>(state.pointer), std::memory_order_release);
        if (group->m_State.CompareExchange(state, TaggedPointer{state.tag, node}))
            return true;
    }
}

void JobQueue::WaitForFence(const JobFence& fence, int flags)
{
    if (IsNoDependency(fence))
        return;
    WaitForGroup(fence.m_Group, fence.m_Version, flags);
}

void JobQueue::WaitForGroup(JobGroup* group, uint32_t version, int flags)
{
    TaggedPointer state = group->m_State.Load();
    uint32_t tag = static_cast<uint32_t>(state.tag);
    if (tag != version - 2 && tag != version - 1)
        return;
    // The helping below must take jobs from the queue the group runs on.
    JobQueue* owner = group->m_Queue.load(std::memory_order_relaxed);
    if (owner != this && owner != nullptr)
    {
        owner->WaitForGroup(group, version, flags);
        return;
    }
    if (tag == version - 2)
    {
        bool onlyJob = false;
        if (StartGroup(group, static_cast<JobNode*>(state.pointer), state.tag, 1, flags != kSyncFenceSleep, &onlyJob) &&
            onlyJob)
            return;
    }
    JobPools::ScopedNodeBatch nodeBatch;
    const bool isWorker = JobThreadState::IsJobWorkerThread();
    // Without workers only waiting threads run jobs: one that slept (or left the jobs to others)
    // could wait for good on jobs another waiting thread made ready just before it stopped waiting.
    const bool hasWorkers = m_WorkerCount > 0;
    const bool mayHelp = flags != kSyncFenceSleep || isWorker || !hasWorkers;
    const bool maySleep =
        hasWorkers && !isWorker && (flags == kSyncFenceSleep || Thread::CurrentThreadIsMainThread());
    int spinPassesLeft = mayHelp ? JobQueueImpl::kWaiterSpinPasses : 0;
    while (group->LoadTag32() == version - 1)
    {
        if (flags == kSyncFenceSleep)
            WakeWorkers(GetPendingJobCount());
        if (mayHelp)
        {
            if (JobNode* job = TakeReadyJob())
            {
                RunJob(job, job->m_Group->m_State.LoadTag() + 1, 1);
                continue;
            }
        }
        // A for-each group's first claimer adds the others to a ready stack after it starts; a helping
        // waiter that slept before they were out would leave one to threads that may all be busy in the
        // group's own jobs, so it keeps looking until they are.
        if (maySleep && !(mayHelp && group->ClaimersPending()) && spinPassesLeft > 0)
        {
            --spinPassesLeft;
            for (int spin = 0; spin < JobQueueImpl::kIdleSpinCount && group->LoadTag32() == version - 1; ++spin)
                SpinWaitHint();
        }
        else if (maySleep && !(mayHelp && group->ClaimersPending()))
        {
            Semaphore& semaphore = JobThreadState::GetWaitSemaphore();
            if (AddWaiter(group, version, &semaphore))
                semaphore.WaitForSignal();
        }
        else
        {
            SpinWaitHint();
        }
    }
}

bool JobQueue::IsFenceDone(const JobFence& fence)
{
    if (IsNoDependency(fence))
        return true;
    const uint32_t tag = fence.m_Group->LoadTag32();
    return tag != fence.m_Version - 2 && tag != fence.m_Version - 1;
}

bool JobQueue::RunOneQueuedJob()
{
    if (JobNode* job = TakeReadyJob())
    {
        RunJob(job, job->m_Group->m_State.LoadTag() + 1, 1);
        return true;
    }
    return RunQueuedGroup();
}

bool JobQueue::RunQueuedGroup()
{
    AtomicNode* queueNode = m_GroupQueue->Dequeue();
    if (queueNode == nullptr)
        return false;
    // The node that comes out of the queue is the group's from now on.
    JobGroup* group = static_cast<JobGroup*>(queueNode->GetData(0));
    group->m_QueueNode = queueNode;
    const TaggedPointer state = group->m_State.Load();
    if ((state.tag & 1) == 0 && state.pointer != nullptr)
    {
        StartGroup(group, static_cast<JobNode*>(state.pointer), state.tag, 1 | JobGroup::kQueuedBit, true, nullptr);
        return true;
    }
    // Started by a waiter or a dependent meanwhile: only the queued bit is ours to clear.
    const uint32_t remaining =
        group->m_Count.fetch_sub(JobGroup::kQueuedBit, std::memory_order_acq_rel) - JobGroup::kQueuedBit;
    if (remaining == 0)
        RecycleFinishedGroup(group);
    return true;
}

JobFence JobQueue::ScheduleJobDepends(JobFunc* function, void* userData, const JobFence& dependsOn, int flags)
{
    const JobFence& dependency =
        dependsOn.HasJob() || (flags & kJobNoDefaultDependency) != 0 ? dependsOn : m_DefaultDependency;
    JobGroup* group = AcquireGroup(1, dependency);
    JobNode* node = FirstJob(group);
    node->m_Function = reinterpret_cast<JobNode::AnyFunction>(function);
    node->m_UserData = userData;
    node->m_Index = JobIndexWord::kPlainJob;
    return KickGroup(group, flags & kJobKickDirect);
}

JobFence JobQueue::ScheduleJobForEachDepends(JobForEachFunc* function, void* userData, uint32_t count,
                                             JobFunc* combine, const JobFence& dependsOn, int flags)
{
    if (count == 0)
        return JobFence();
    const JobFence& dependency =
        dependsOn.HasJob() || (flags & kJobNoDefaultDependency) != 0 ? dependsOn : m_DefaultDependency;
    uint32_t nodeCount = 0;
    JobGroup* group = AcquireForEachGroup(count, dependency, function, userData, combine, nodeCount);
    return KickGroup(group, flags & kJobKickDirect);
}

JobGroup* JobQueue::AcquireForEachGroup(uint32_t count, const JobFence& dependency, JobForEachFunc* function,
                                        void* userData, JobFunc* combine, uint32_t& nodeCount)
{
    count &= JobIndexWord::kIndexMask;
    nodeCount = count != 0 ? 1 : 0;
    JobGroup* group = AcquireGroup(nodeCount, dependency);
    // A claimer for every job while every job may have a thread of its own (jobs of a small group
    // may wait for one another). Beyond that, a claimer for every thread while the group is no larger
    // than a block split (BlockRange.h: at most 16 long blocks, 4 for one worker, which fewer claimers
    // would leave to fewer threads); larger groups get claimers enough for a few jobs each, as one
    // claimer for every thread would cost more than tiny jobs do.
    const uint32_t threads = static_cast<uint32_t>(m_WorkerCount) + 1;
    const uint32_t forFewJobsEach = std::max<uint32_t>((count - 1) / JobQueueImpl::kMinJobsPerClaimer + 1,
                                                       static_cast<uint32_t>(kMaxBlockRanges));
    const uint32_t maxClaimers = count <= threads ? count : std::min(threads, forFewJobsEach);
    group->m_ForEachCount = count;
    group->m_ForEachMaxClaimers = maxClaimers;
    // One index at a time while there are few jobs per claimer (jobs of a small group may wait
    // for one another, so each needs a claimer of its own); larger groups in chunks that keep
    // the cursor from being fought over for every job.
    group->m_ForEachChunk = std::max<uint32_t>(count / (std::max(maxClaimers, 1u) * JobQueueImpl::kChunksPerClaimer), 1);
    group->m_ForEachCursor.store(0, std::memory_order_relaxed);
    group->m_ForEachClaimers.store(maxClaimers > 1 ? JobGroup::kClaimersToAdd : JobGroup::kNoClaimersToAdd,
                                   std::memory_order_relaxed);
    if (JobNode* node = FirstJob(group))
    {
        node->m_Function = reinterpret_cast<JobNode::AnyFunction>(function);
        node->m_UserData = userData;
        node->m_Index = JobIndexWord::kForEachClaimer;
    }
    if (combine != nullptr)
    {
        group->m_CompletionFunction = combine;
        group->m_CompletionUserData = userData;
        group->m_Count.fetch_add(1, std::memory_order_relaxed);
    }
    return group;
}

JobFence JobQueue::ScheduleJobArray(const JobArrayItem* items, uint32_t count, const JobFence& dependsOn, int flags)
{
    if (count == 0)
        return JobFence();
    const JobFence& dependency =
        dependsOn.HasJob() || (flags & kJobNoDefaultDependency) != 0 ? dependsOn : m_DefaultDependency;
    JobGroup* group = AcquireGroup(count, dependency);
    uint32_t index = 0;
    for (JobNode* node = FirstJob(group); node != nullptr; node = static_cast<JobNode*>(node->Next()), ++index)
    {
        node->m_Function = reinterpret_cast<JobNode::AnyFunction>(items[index].m_Function);
        node->m_UserData = items[index].m_UserData;
        node->m_Index = JobIndexWord::kArrayJob | (index & JobIndexWord::kIndexMask);
    }
    return KickGroup(group, flags & kJobKickDirect);
}

JobFence JobQueue::CombineFences(const JobFence* fences, uint32_t count, MemLabelId label)
{
    if (count == 0)
        return JobFence();
    JobGroup* group = AcquireGroup(count, JobFence());
    group->m_DependencyFences = static_cast<JobFence*>(
        AllocateWithLabel(sizeof(JobFence) * count, label, alignof(JobFence), __FILE__, __LINE__));
    group->m_DependencyFenceCount = count;
    group->m_DependencyLabel = label;
    JobNode* first = FirstJob(group);
    uint32_t index = 0;
    for (JobNode* node = first; node != nullptr; node = static_cast<JobNode*>(node->Next()), ++index)
    {
        group->m_DependencyFences[index] = fences[index];
        node->m_Function = reinterpret_cast<JobNode::AnyFunction>(&JobQueueImpl::DependencyPlaceholder);
        node->m_UserData = nullptr;
        node->m_Index = JobIndexWord::kDependencyPlaceholder | (index & JobIndexWord::kIndexMask);
    }
    AddPendingJobs(count);
    TaggedPointer state = group->m_State.Load();
    while (!group->m_State.CompareExchange(state, TaggedPointer{state.tag + 1, nullptr}))
    {
    }
    const JobFence fence(group, static_cast<uint32_t>(state.tag + 2));
    // The caller's array, not the group's copy: the group may complete and be reused before the
    // loop ends.
    JobNode* node = first;
    for (uint32_t i = 0; i < count; ++i)
    {
        JobNode* next = static_cast<JobNode*>(node->Next());
        if (IsNoDependency(fences[i]))
            ReadyStackOfCallingThread().Push(node);
        else
            ChainAfterDependency(fences[i], node, node, 1);
        node = next;
    }
    WakeWorkers(count);
    return fence;
}

JobFence JobQueue::CreateManualJobFenceGroup()
{
    JobGroup* group = AcquireGroup(1, JobFence());
    JobNode* own = FirstJob(group);
    own->m_Function = reinterpret_cast<JobNode::AnyFunction>(&JobQueueImpl::DependencyPlaceholder);
    own->m_UserData = nullptr;
    own->m_Index = JobIndexWord::kDependencyPlaceholder;
    group->m_Manual.store(true, std::memory_order_relaxed);
    JobChain::Mark(own, own, 1);
    // Running from the start, with its own node on its wait list.
    TaggedPointer state = group->m_State.Load();
    while (!group->m_State.CompareExchange(state, TaggedPointer{state.tag + 1, own}))
    {
    }
    return JobFence(group, static_cast<uint32_t>(state.tag + 2));
}

bool JobQueue::CompleteManualJobFenceGroup(const JobFence& fence)
{
    using JobQueueImpl::ReportError;
    JobGroup* group = fence.m_Group;
    const uint32_t version = fence.m_Version;
    if (group == nullptr)
    {
        ReportError("JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed", __LINE__);
        return false;
    }
    // The second read is sequentially consistent, in place of a fence between the reads (which
    // ThreadSanitizer cannot see): it reads no tag older than a compare-exchange ordered before it.
    const uint64_t before = group->m_State.LoadTag();
    const uint64_t after = group->m_State.LoadTag(__ATOMIC_SEQ_CST);
    if (before != after)
    {
        ReportError("JobQueue::CompleteManualJobFenceGroup tag changed on another thread", __LINE__);
        return false;
    }
    const uint32_t tag = static_cast<uint32_t>(after);
    if (tag != version - 1 && tag != version - 2)
    {
        ReportError("JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed", __LINE__);
        return false;
    }
    if (!group->m_Manual.load(std::memory_order_relaxed))
    {
        ReportError("JobQueue::CompleteManualJobFenceGroup was called on a non-manual JobFence", __LINE__);
        return false;
    }
    TaggedPointer state = group->m_State.Load();
    for (;;)
    {
        if (static_cast<uint32_t>(state.tag) != version - 1)
        {
            ReportError("JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed.",
                        __LINE__);
            return false;
        }
        if (group->m_State.CompareExchange(state, TaggedPointer{state.tag + 1, nullptr}))
            break;
    }
    // The group's own node sits somewhere on the list (waiters and dependents were added in front).
    JobNode* list = static_cast<JobNode*>(state.pointer);
    JobNode* previous = nullptr;
    for (JobNode* node = list; node != nullptr; node = static_cast<JobNode*>(node->Next()))
    {
        if (node->m_Group == group && node->m_Function != JobQueueImpl::kWakeMarker)
        {
            if (previous != nullptr)
                previous->m_Next.store(node->Next(), std::memory_order_release);
            else
                list = static_cast<JobNode*>(node->Next());
            JobPools::FreeNode(node);
            break;
        }
        previous = node;
    }
    ReleaseWaitList(list);
    group->m_Manual.store(false, std::memory_order_relaxed);
    JobPools::FreeGroup(group);
    return true;
}
