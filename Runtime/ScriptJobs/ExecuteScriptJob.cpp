/*
 * Runs one execute slot for one to three job structs, through a compiled function when one is
 * present and allowed, otherwise through the script method. A run first checks its input, then
 * enters an abort scope, whose slot supplies both the thread index written into the job data and
 * the jump target for a failing compiled job. The job data is patched in place before the call, so
 * it must be writable and belong to this run. The scope is left after a normal return and after an
 * abort alike.
 */
#include "Runtime/ScriptJobs/ExecuteScriptJob.h"


#include "Runtime/ScriptJobs/ScriptJobAbort.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ManagedTempMemScope.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"

#include <atomic>
#include <csetjmp>
#include <cstring>

namespace ExecuteScriptJobCpp
{
std::atomic<bool> s_CompiledJobsAllowed{true};

bool IsRunnable(const ScriptJobInstance* jobs, int32_t jobCount, int32_t executeSlot)
{
    // The array pointer and count are checked before the loop below reads the entries.
    if (jobs == nullptr || jobCount < 1 || jobCount > 3 || executeSlot < 0 || executeSlot >= kJobExecuteSlotCount)
        return false;
    for (int32_t i = 0; i < jobCount; ++i)
    {
        if (jobs[i].data == nullptr || jobs[i].reflection == nullptr)
            return false;
    }
    return true;
}

void WriteThreadIndex(const JobReflectionData& record, void* jobData, int32_t value)
{
    // The record lists byte offsets into the job struct, one for each field that receives the
    // index. An empty list writes nothing, and memcpy needs no alignment of the fields.
    const JobFieldOffsets& list = record.offsetLists[kJobOffsetsThreadIndices];
    for (uint32_t i = 0; i < list.count; ++i)
        std::memcpy(static_cast<char*>(jobData) + list.offsets[i], &value, sizeof(value));
}

// A failing compiled job jumps back into this frame, past every frame it called, so nothing here or
// in what it calls before the compiled function may need a destructor.
void RunCompiledJob(void* function, const ScriptJobInstance* jobs, int32_t jobCount, void* additionalData,
                    void* patchData, jmp_buf& abortContext)
{
    // setjmp returns 0 on the direct call, which goes on to run the job, and a nonzero value when
    // the job jumps back. The context stays valid only while this frame is active, so the call has
    // to be made from here and not from a helper that returns first.
    if (setjmp(abortContext) != 0)
        return; // the job reported an exception and left; it counts as finished
    switch (jobCount)
    {
    case 1:
        reinterpret_cast<CompiledScriptJob1>(function)(jobs[0].data, additionalData, patchData, nullptr, -1);
        break;
    case 2:
        reinterpret_cast<CompiledScriptJob2>(function)(jobs[0].data, jobs[1].data, additionalData, patchData, nullptr,
                                                       -1);
        break;
    // Stands for three jobs: IsRunnable has already limited the count to 1 to 3.
    default:
        reinterpret_cast<CompiledScriptJob3>(function)(jobs[0].data, jobs[1].data, jobs[2].data, additionalData,
                                                       patchData, nullptr, -1);
        break;
    }
}

void RunScriptMethod(const JobExecuteMethod& method, const ScriptJobInstance* jobs, int32_t jobCount,
                     void* additionalData, void* patchData)
{
    // The attachment covers the handle lookup and the invocation, and ends when this function
    // returns.
    ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
    ScriptingObjectPtr target = method.handle.Resolve();
    QUARN_FAIL_RETURN_VOID_IF(target == nullptr || method.invokeMethod == nullptr,
                              "The script job has no execute method for this run");
    ScriptingInvocation invocation(target, method.invokeMethod);
    // The arguments go in the order of the compiled signatures. Two jobs give six: data 0, data 1,
    // additional data, patch data, 0 and -1.
    for (int32_t i = 0; i < jobCount; ++i)
        invocation.AddIntPtr(reinterpret_cast<intptr_t>(jobs[i].data));
    invocation.AddIntPtr(reinterpret_cast<intptr_t>(additionalData));
    invocation.AddIntPtr(reinterpret_cast<intptr_t>(patchData));
    invocation.AddIntPtr(0); // no job ranges
    invocation.AddInt(-1);   // no job index
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception); // logs the exception itself
}
} // namespace ExecuteScriptJobCpp

void ExecuteScriptJob(const ScriptJobInstance* jobs, int32_t jobCount, int32_t executeSlot, void* additionalData,
                      void* bufferRangePatchData, void*)
{
    using namespace ExecuteScriptJobCpp;
    QUARN_FAIL_RETURN_VOID_IF(
        !IsRunnable(jobs, jobCount, executeSlot),
        Format("A script job run needs 1 to 3 jobs with their data and records, and an execute slot 0 "
               "to 2 (got %d jobs, slot %d)",
               jobCount, executeSlot)
            .c_str());
    // The first job's record alone chooses the code to run; the records of the other jobs serve
    // only to patch their own data.
    const JobExecuteMethod& method = jobs[0].reflection->executeMethods[executeSlot];
    // The pointer is read once, so the mode entered below and the branch taken later agree even if
    // the setting changes during the run.
    void* compiled = AreCompiledScriptJobsAllowed() ? method.compiledFunction.load(std::memory_order_acquire) : nullptr;

    JobAbortScope scope;
    QUARN_FAIL_RETURN_VOID_IF(!EnterJobAbortScope(scope, compiled != nullptr
                                                             ? JobThreadState::kThreadIndexCompiledJobMode
                                                             : JobThreadState::kThreadIndexScriptJobMode),
                              "A script job cannot run: every thread-index slot is taken");
    // Slots count from 0 and the index given to jobs from 1, so slot 0 is written as 1.
    const int32_t threadIndex = static_cast<int32_t>(GetJobAbortSlot(scope.word)) + 1;
    for (int32_t i = 0; i < jobCount; ++i)
    {
        // Each struct is patched with the offsets of its own record, since the jobs may be of
        // different types.
        WriteThreadIndex(*jobs[i].reflection, jobs[i].data, threadIndex);
        ResolveDeferredArrays(*jobs[i].reflection, jobs[i].data);
    }

    if (compiled != nullptr)
    {
        // Compiled code's script allocations take the thread's temporary memory for the run. The scope
        // lives in this frame, so the abort jump (which only unwinds RunCompiledJob's callees) leaves
        // it intact and it closes after either outcome.
        ManagedTempMemScope tempMemScope(false);
        RunCompiledJob(compiled, jobs, jobCount, additionalData, bufferRangePatchData,
                       GetJobAbortContext(GetJobAbortSlot(scope.word)));
    }
    else
        RunScriptMethod(method, jobs, jobCount, additionalData, bufferRangePatchData);

    // Reached after an aborted compiled job too, because RunCompiledJob returns normally in both
    // cases.
    LeaveJobAbortScope(scope);
}

void ResolveDeferredArrays(const JobReflectionData& record, void* jobData)
{
    const JobFieldOffsets& list = record.offsetLists[kJobOffsetsDeferredArrays];
    for (uint32_t i = 0; i < list.count; ++i)
    {
        char* field = static_cast<char*>(jobData) + list.offsets[i];
        uint64_t word;
        std::memcpy(&word, field, sizeof(word));
        // Bit 0 can serve as a mark because a header address is even. A word of 0x1001 means a
        // header at 0x1000, while 0x1000 is taken as an ordinary pointer and left alone. Once a
        // field holds an even buffer address, a second call does not change it.
        if ((word & 1) == 0)
            continue;
        const char* header = reinterpret_cast<const char*>(static_cast<uintptr_t>(word & ~uint64_t(1)));
        void* buffer;
        int32_t length;
        std::memcpy(&buffer, header, sizeof(buffer));
        // With 8-byte pointers the header has the buffer at byte 0 and the length at byte 8, and
        // the field receives the same layout.
        std::memcpy(&length, header + sizeof(void*), sizeof(length));
        std::memcpy(field, &buffer, sizeof(buffer));
        std::memcpy(field + sizeof(void*), &length, sizeof(length));
    }
}

void SetCompiledScriptJobsAllowed(bool allowed)
{
    // Relaxed order is enough for a flag that publishes no other data. A run that has already read
    // its compiled function is not affected.
    ExecuteScriptJobCpp::s_CompiledJobsAllowed.store(allowed, std::memory_order_relaxed);
}

bool AreCompiledScriptJobsAllowed()
{
    return ExecuteScriptJobCpp::s_CompiledJobsAllowed.load(std::memory_order_relaxed);
}
