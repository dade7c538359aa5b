#pragma once
// Running script job structs: one entry point prepares every copy of a job struct for this run (the
// executing thread's index, deferred arrays), then calls the execute slot's natively compiled
// function inside an abort scope that a failing compiled job jumps back to, or the slot's script
// method through a script invocation. Any thread; nested runs on one thread (a job that runs another)
// keep the enclosing run's abort context.
#include "Runtime/ScriptJobs/JobReflectionData.h"

#include <cstdint>

// One job struct copy and the record of its type.
struct ScriptJobInstance
{
    void* data = nullptr;
    const JobReflectionData* reflection = nullptr;
};

// The compiled functions' signatures for one, two and three jobs: the job data pointers, the
// additional data, the buffer-range patch data, the job ranges (null here) and the job index (-1).
extern "C"
{
    using CompiledScriptJob1 = void (*)(void* job, void* additionalData, void* patchData, void* ranges,
                                        int32_t jobIndex);
    using CompiledScriptJob2 = void (*)(void* job1, void* job2, void* additionalData, void* patchData, void* ranges,
                                        int32_t jobIndex);
    using CompiledScriptJob3 = void (*)(void* job1, void* job2, void* job3, void* additionalData, void* patchData,
                                        void* ranges, int32_t jobIndex);
}

// Runs execute slot executeSlot (0-2) of the first job's record for 1 to 3 jobs. The script method is
// "Invoke" of the slot's delegate with the job data pointers, additionalData, bufferRangePatchData,
// null and -1; its exception is logged by the invocation. callerContext is the caller's own and not
// read. A bad job count or slot, or no free thread-index slot, is logged and nothing runs.
void ExecuteScriptJob(const ScriptJobInstance* jobs, int32_t jobCount, int32_t executeSlot, void* additionalData,
                      void* bufferRangePatchData, void* callerContext);

// For every deferred-array field of the record: when the field's pointer has bit value 1 set, the
// rest addresses a list header {buffer pointer, int32 length}; the field becomes that buffer and the
// 32-bit word after the pointer that length. Other fields stay as they are.
void ResolveDeferredArrays(const JobReflectionData& record, void* jobData);

// Whether compiled functions are used (on by default); off, every job runs its script method.
void SetCompiledScriptJobsAllowed(bool allowed);
bool AreCompiledScriptJobsAllowed();
