#pragma once
// A parallel-for over [0, itemCount): a few jobs, each claiming sub-ranges from one shared cursor
// until none is left, the claims shrinking as the items run out (so the jobs end together). Unlike
// fixed block ranges, a job whose core is busy elsewhere (or whose items cost more) holds back only
// the sub-range in its hands, never a whole block: the other jobs take the rest. Any thread.
#include "Runtime/Jobs/JobFence.h"

#include <atomic>
#include <cstddef>

class JobQueue;

// Most jobs one parallel-for starts (kMaxBlockRanges).
constexpr size_t kMaxParallelForJobs = 16;

// Called with [begin, end) and the index of the job that claimed it, below the job count (so a
// caller may keep one accumulator per job without locks; see GetParallelForJobCount).
typedef void JobRangeFunc(void* userData, unsigned jobIndex, size_t begin, size_t end);

// What the jobs of one parallel-for share. The caller keeps it alive, unmoved, until the fence
// completes (like user data).
struct ParallelForJobData
{
    JobRangeFunc* m_Function = nullptr;
    void* m_UserData = nullptr;
    size_t m_ItemCount = 0;
    size_t m_ClaimSize = 1;    // the fewest items a claim takes (but the last)
    size_t m_ClaimDivisor = 1; // a claim takes at least the items left over this
    // Claimed by every job, so on a line of its own.
    alignas(64) std::atomic<size_t> m_Cursor{0};
};

// Jobs a parallel-for over itemCount items starts on the main queue: one per thread that can run
// them (workers and the waiting thread), at most one per minimumPerClaim items (a minimum of 0
// counts as 1), at most kMaxBlockRanges, and for a minimum of 1 or more never more than
// GetBlockCount(itemCount, minimumPerClaim): arrays sized by either hold one slot per job. 1
// without workers, 0 for no items.
size_t GetParallelForJobCount(size_t itemCount, size_t minimumPerClaim);

// Schedules the parallel-for on the main queue; every claim holds at least minimumPerClaim items
// (but the last). Nothing is scheduled for no items. Without a main queue the calling thread runs
// it at once as one range of job 0 (after waiting for dependsOn) and the fence stays null. Bit 0 of
// flags is the kick mode, as for ScheduleJobForEach.
void ScheduleParallelFor(JobFence& fence, ParallelForJobData& data, JobRangeFunc* function, void* userData,
                         size_t itemCount, size_t minimumPerClaim, const JobFence& dependsOn = JobFence(),
                         int flags = 0);
// Schedules and waits, the calling thread taking claims too.
void RunParallelFor(JobRangeFunc* function, void* userData, size_t itemCount, size_t minimumPerClaim);

// The same on a given queue (the background queue, a queue of one's own).
size_t GetParallelForJobCount(const JobQueue& queue, size_t itemCount, size_t minimumPerClaim);
JobFence ScheduleParallelFor(JobQueue& queue, ParallelForJobData& data, JobRangeFunc* function, void* userData,
                             size_t itemCount, size_t minimumPerClaim, const JobFence& dependsOn, int flags);
