#pragma once
// How the audio side runs script audio jobs: through the script-job runner's first execute slot,
// with an AudioJobCall as the additional data telling the job's code which operation is meant, and
// with the running job's allocation list in a per-thread slot so allocations it makes are tracked.
//
// Threads: any; the allocation-list slot is per thread.
#include "Runtime/ScriptJobs/ExecuteScriptJob.h"

#include <cstdint>

// The operations a job's code tells apart by selector.
enum class AudioJobSelector : int32_t
{
    kUpdate = 0,
    kExecuteNode = 1,
    kDisposeNode = 2,
    kDisposeOutput = 3,
    kInitialiseOutput = 4,
};

struct AudioJobCall
{
    void* context = nullptr;
    AudioJobSelector selector = AudioJobSelector::kUpdate;
};

// One allocation made by a running audio job: this header precedes the caller's bytes.
struct JobAllocation
{
    JobAllocation* next = nullptr;
};

// The running job's list head on this thread, or null.
JobAllocation** GetJobAllocationList();
// Points this thread's slot at list for the scope's lifetime, also when the job fails.
class JobAllocationListScope
{
public:
    explicit JobAllocationListScope(JobAllocation** list);
    ~JobAllocationListScope();
    JobAllocationListScope(const JobAllocationListScope&) = delete;
    JobAllocationListScope& operator=(const JobAllocationListScope&) = delete;

private:
    JobAllocation** m_Previous;
};

// Allocation and free for job code (audio label), linked into the running job's list when there is one.
void* AllocateAudioJobMemory(size_t size);
void FreeAudioJobMemory(void* memory);
// Frees memory only when it is on the running job's list on this thread; false (nothing freed) otherwise.
bool FreeAudioJobMemoryInContext(void* memory);
// Frees every allocation left on list and returns how many there were.
uint32_t FreeJobAllocations(JobAllocation*& list);

// Runs jobs (1 to 3 structs) with context and selector under the allocation list list.
void RunAudioJob(const ScriptJobInstance* jobs, int32_t jobCount, void* context, AudioJobSelector selector,
                 JobAllocation** list);
