#pragma once
// The pooled records behind job fences: job nodes and job groups. Shared by every JobQueue; taken
// from and returned to the process-wide pools (JobPools). Never freed while the job system runs,
// so a thread holding a stale pointer may still read their atomic words.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/ThreadPrimitives/AtomicNode.h"
#include "Runtime/ThreadPrimitives/AtomicTaggedPointer.h"

#include <atomic>
#include <cstdint>

class JobQueue;
struct JobGroup;

// The index word of a job node: the job's index in the low 29 bits, its kind in the top 3.
namespace JobIndexWord
{
constexpr uint32_t kIndexMask = 0x1FFFFFFFu;
constexpr uint32_t kPassesIndex = 0x20000000u;  // alone decides whether the index is passed
constexpr uint32_t kPlainJob = 0u;
constexpr uint32_t kArrayJob = 0x40000000u;
constexpr uint32_t kForEachJob = 0x60000000u;
constexpr uint32_t kDependencyPlaceholder = 0xE0000000u;  // of a combined group: does nothing
// Of a for-each group: runs the group's jobs, claiming their indices from the group's cursor until
// none is left.
constexpr uint32_t kForEachClaimer = 0x80000000u;
constexpr uint32_t kKindMask = 0xE0000000u;
} // namespace JobIndexWord

// One job, or one thread waiting for a group (function = the wake marker, user data = the thread's
// Semaphore). Its next link chains the jobs of a group, the ready stacks and the pool. While a
// chain of nodes waits on a group's wait list, its first node's payload words hold the chain's
// last node and length (see JobChain), so the list is released chain by chain. One cache line
// each: jobs next to each other run on different threads.
struct alignas(64) JobNode : AtomicNode
{
    typedef void (*AnyFunction)();

    AnyFunction m_Function = nullptr;  // JobFunc or JobForEachFunc, as the index word says
    void* m_UserData = nullptr;
    uint32_t m_Index = 0;
    JobGroup* m_Group = nullptr;
};

// The payload words of a chain's first node while the chain waits on a wait list.
namespace JobChain
{
inline void Mark(JobNode* first, JobNode* last, uint32_t length)
{
    first->SetData(0, last);
    first->SetData(1, reinterpret_cast<void*>(static_cast<uintptr_t>(length)));
}
inline JobNode* Last(const JobNode* first)
{
    return static_cast<JobNode*>(first->GetData(0));
}
inline uint32_t Length(const JobNode* first)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(first->GetData(1)));
}
} // namespace JobChain

// A unit of scheduled work with one fence. Its state word is the only synchronisation point:
//   tag T, list = the group's jobs     scheduled, not started
//   tag T + 1, list = waiting nodes    started; the list holds dependent jobs and waiters
//   any other tag                      complete
// A use that starts with tag T hands out the fence version T + 2 and ends with tag T + 2.
struct alignas(64) JobGroup
{
    static constexpr uint32_t kQueuedBit = 0x80000000u;  // set while the group sits in a group queue
    static constexpr uint32_t kCountMask = 0x7FFFFFFFu;

    AtomicTaggedPointer m_State;
    JobNode* m_LastJob = nullptr;
    JobFunc* m_CompletionFunction = nullptr;  // runs once, after the last job, on its thread
    void* m_CompletionUserData = nullptr;
    AtomicNode* m_QueueNode = nullptr;  // payload word 0 points back to the group
    JobFence* m_DependencyFences = nullptr;  // combined groups only
    uint32_t m_DependencyFenceCount = 0;
    MemLabelId m_DependencyLabel = kMemJobScheduler;
    JobFence m_Dependency;
    uint8_t m_Mode = 0;
    // Read by threads holding fences of earlier uses, so atomic.
    std::atomic<bool> m_Manual{false};
    std::atomic<bool> m_IsDefaultDependency{false};
    std::atomic<JobQueue*> m_Queue{nullptr};
    // A for-each group's jobs, how many indices a claimer takes at a time and how many claimers
    // may run them at most.
    uint32_t m_ForEachCount = 0;
    uint32_t m_ForEachChunk = 1;
    uint32_t m_ForEachMaxClaimers = 1;
    // Unfinished jobs (job nodes: a for-each group counts its claimers), plus one while a
    // completion function is pending, plus kQueuedBit. Every job changes it, so it has a cache line
    // of its own: the fields above are read by every job.
    alignas(64) std::atomic<uint32_t> m_Count{0};
    // The next for-each index to claim, the claimers added (or one of the marks below) and those
    // that have begun to claim; changed by every claimer, so on a line of their own too.
    alignas(64) std::atomic<uint32_t> m_ForEachCursor{0};
    std::atomic<uint32_t> m_ForEachClaimers{0};
    std::atomic<uint32_t> m_ForEachStarted{0};
    // A group that adds no claimers; one whose first claimer is still to add the others; one whose
    // first claimer is adding them. After that the word holds the claimer count.
    static constexpr uint32_t kNoClaimersToAdd = 0;
    static constexpr uint32_t kClaimersToAdd = 1;
    static constexpr uint32_t kAddingClaimers = 0xFFFFFFFFu;
    bool ClaimersPending() const
    {
        const uint32_t claimers = m_ForEachClaimers.load(std::memory_order_acquire);
        if (claimers == kClaimersToAdd || claimers == kAddingClaimers)
            return true;
        // Added but not all taken: one may sit on the stack of a thread busy in the group's own jobs.
        return claimers > 1 && m_ForEachStarted.load(std::memory_order_acquire) < claimers;
    }

    // While free: the next group in a thread's cache or in a chain of the shared pool, and on a
    // chain's first group the chain's length. Only the pools touch these.
    JobGroup* m_PoolNext = nullptr;
    uint32_t m_PoolCount = 0;

    uint32_t LoadTag32() const { return static_cast<uint32_t>(m_State.LoadTag()); }
};

// True for a fence that stands for no work: null, or a queue's default dependency.
inline bool IsNoDependency(const JobFence& fence)
{
    return fence.m_Group == nullptr || fence.m_Group->m_IsDefaultDependency.load(std::memory_order_relaxed);
}
