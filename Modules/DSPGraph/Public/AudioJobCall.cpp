/*
 * Tracks the memory a script audio job allocates, by linking a small header in front of each block
 * into a list whose head the job's owner keeps. RunAudioJob points the thread's slot at that head
 * while the job runs; allocation and free find the list through the slot. What the job leaves
 * behind stays on the list for FreeJobAllocations.
 */
#include "Modules/DSPGraph/Public/AudioJobCall.h"

#include "Runtime/Allocator/AllocationFunctions.h"

namespace
{
thread_local JobAllocation** t_JobAllocationList = nullptr;
constexpr size_t kHeaderSize = 16; // keeps the caller's bytes 16-byte aligned
} // namespace

JobAllocation** GetJobAllocationList()
{
    return t_JobAllocationList;
}

JobAllocationListScope::JobAllocationListScope(JobAllocation** list) : m_Previous(t_JobAllocationList)
{
    t_JobAllocationList = list;
}

JobAllocationListScope::~JobAllocationListScope()
{
    t_JobAllocationList = m_Previous;
}

// A header at 0x1000 gives the caller 0x1010, and HeaderOf takes the same 16 bytes off again.
// Outside a job the block is linked nowhere.
void* AllocateAudioJobMemory(size_t size)
{
    auto* header = static_cast<JobAllocation*>(QUARN_MALLOC(kMemAudio, size + kHeaderSize));
    header->next = nullptr;
    if (JobAllocation** list = t_JobAllocationList)
    {
        header->next = *list;
        *list = header;
    }
    return reinterpret_cast<char*>(header) + kHeaderSize;
}

namespace
{
JobAllocation* HeaderOf(void* memory)
{
    return reinterpret_cast<JobAllocation*>(static_cast<char*>(memory) - kHeaderSize);
}

// Takes header off the running job's list; false when it is not there (or no job runs).
bool Unlink(JobAllocation* header)
{
    JobAllocation** list = t_JobAllocationList;
    if (list == nullptr)
        return false;
    // link is the pointer that leads to the current header, either the list head or a
    // predecessor's next, so the first element needs no special case. The header sought is only
    // compared, not read.
    for (JobAllocation** link = list; *link != nullptr; link = &(*link)->next)
        if (*link == header)
        {
            *link = header->next;
            return true;
        }
    return false;
}
} // namespace

void FreeAudioJobMemory(void* memory)
{
    if (memory == nullptr)
        return;
    JobAllocation* header = HeaderOf(memory);
    // The result is ignored: a block allocated outside a job is on no list and is freed all the
    // same. Only the running job's list is searched, so the block must not be on another one.
    Unlink(header);
    QUARN_FREE(kMemAudio, header);
}

bool FreeAudioJobMemoryInContext(void* memory)
{
    if (memory == nullptr)
        return false;
    JobAllocation* header = HeaderOf(memory);
    if (!Unlink(header))
        return false;
    QUARN_FREE(kMemAudio, header);
    return true;
}

uint32_t FreeJobAllocations(JobAllocation*& list)
{
    uint32_t count = 0;
    while (list != nullptr)
    {
        // Read before the free, which takes the link away with the header.
        JobAllocation* next = list->next;
        QUARN_FREE(kMemAudio, list);
        list = next;
        ++count;
    }
    return count;
}

void RunAudioJob(const ScriptJobInstance* jobs, int32_t jobCount, void* context, AudioJobSelector selector,
                 JobAllocation** list)
{
    // Restores the previous list on return, so a job run from inside another leaves the outer
    // job's tracking intact.
    JobAllocationListScope scope(list);
    AudioJobCall call{context, selector};
    ExecuteScriptJob(jobs, jobCount, 0, &call, nullptr, nullptr);
}
