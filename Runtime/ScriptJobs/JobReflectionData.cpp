/*
 * Builds, publishes and releases the reflection records of script job types. A record is created
 * only once validation passes, is filled while no other thread can see it, then goes into a list
 * guarded by a spin lock, and only after that are compile requests sent. Each request carries an
 * identifier that leads a finished function back through the list to its record and slot. A
 * callback before domain unload releases everything.
 */
#include "Runtime/ScriptJobs/JobReflectionData.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/ScriptJobs/JobCompilerService.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/ThreadPrimitives/SpinLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>
#include <new>

namespace JobReflectionDataCpp
{
// Every record, until the domain unloads.
dynamic_array<JobReflectionData*> s_Records(kMemNativeArray);
SpinLock s_RecordsLock;
// Never reset, not even when the records are freed, so a completion that arrives late for a freed
// record does not match one created afterwards.
std::atomic<int32_t> s_NextIdentifier{0};
bool s_CallbacksRegistered = false;

JobReflectionData* AllocateRecord(const JobStructOffsets& offsets)
{
    size_t offsetCount = 0;
    for (const dynamic_array<int32_t>& list : offsets.lists)
        offsetCount += list.size();
    // With two offsets in list 7 and one in list 19, twelve bytes follow the record: list 7 points
    // at the first integer and list 19 at the third.
    const size_t size = sizeof(JobReflectionData) + offsetCount * sizeof(int32_t);
    void* block = AllocateWithLabel(size, kMemNativeArray, alignof(JobReflectionData), __FILE__, __LINE__);
    JobReflectionData* record = new (block) JobReflectionData();
    // The record itself holds 32-bit members, so the address just past it is aligned for int32_t.
    int32_t* next = reinterpret_cast<int32_t*>(record + 1);
    for (int i = 0; i < kJobOffsetListCount; ++i)
    {
        const dynamic_array<int32_t>& list = offsets.lists[i];
        record->offsetLists[i].count = static_cast<uint32_t>(list.size());
        record->offsetLists[i].offsets = list.empty() ? nullptr : next;
        if (!list.empty())
            std::memcpy(next, list.data(), list.size() * sizeof(int32_t));
        next += list.size();
    }
    return record;
}

void ReleaseRecord(JobReflectionData* record)
{
    // The record was built with placement new inside a larger block, so its handles, its
    // destructor and its memory are each released by a separate step, in this order.
    for (JobExecuteMethod& method : record->executeMethods)
        method.handle.Release();
    record->~JobReflectionData();
    FreeWithLabel(record, kMemNativeArray);
}

void ReleaseAtDomainUnload()
{
    FreeAllJobReflectionData();
}
} // namespace JobReflectionDataCpp

JobReflectionData* CreateJobReflectionData(ScriptingSystemTypePtr jobType, ScriptingSystemTypePtr producerType,
                                           int32_t jobKind, ScriptingObjectPtr executeMethod0,
                                           ScriptingObjectPtr executeMethod1, ScriptingObjectPtr executeMethod2,
                                           core::string& error)
{
    using namespace JobReflectionDataCpp;
    ScriptingClassPtr jobClass = ScriptingClassFromSystemType(jobType);
    ScriptingClassPtr producerClass = ScriptingClassFromSystemType(producerType);
    if (jobClass == nullptr)
    {
        error = "The job type passed to create its reflection data is null.";
        return nullptr;
    }
    const bool isParallelFor = jobKind == kJobKindParallelFor;
    // Validation errors name the producer type, not the job struct; without a producer the name in
    // them is empty.
    const char* displayName = producerClass != nullptr ? ScriptingClassGetName(producerClass) : "";
    JobStructOffsets offsets;
    error = ValidateJobStruct(jobClass, isParallelFor, 0, false, displayName, offsets, 0);
    if (!error.empty())
        return nullptr;

    // Nothing is allocated before this point, so the failure returns above have nothing to
    // release.
    JobReflectionData* record = AllocateRecord(offsets);
    record->structSize = ScriptingSystemTypeGetInstanceDataSize(jobType);
    record->isParallelFor = isParallelFor;
    const ScriptingObjectPtr methods[kJobExecuteSlotCount] = {executeMethod0, executeMethod1, executeMethod2};
    for (int slot = 0; slot < kJobExecuteSlotCount; ++slot)
    {
        JobExecuteMethod& method = record->executeMethods[slot];
        // A skipped slot keeps its defaults: an empty handle and a null invoke method.
        if (methods[slot] == nullptr)
            continue;
        method.handle.AcquireStrong(methods[slot]);
        method.invokeMethod = ScriptingClassGetMethodByName(ScriptingObjectGetClass(methods[slot]), "Invoke", -1);
    }
    record->wrapperType = producerType;
    record->domain = ScriptingGetRootDomain();
    // Steps by three: the first record owns 0 to 2, the next 3 to 5. Relaxed order is enough
    // because only uniqueness matters here; the list's lock publishes the record.
    record->identifier = s_NextIdentifier.fetch_add(kJobExecuteSlotCount, std::memory_order_relaxed);
    {
        // The record must be in the list before compilation is requested, since the completion
        // looks it up there. The scope ends first because the completion takes this lock too.
        SpinLock::AutoLock lock(s_RecordsLock);
        s_Records.push_back(record);
    }

    for (int slot = 0; slot < kJobExecuteSlotCount; ++slot)
    {
        if (methods[slot] != nullptr)
            GetJobCompilerService().CompileDelegate(producerType, methods[slot], record->identifier + slot,
                                                    kJobCompilerJobOptions, &SetCompiledJobFunction,
                                                    &LogJobCompilerMessage);
    }
    return record;
}

JobReflectionData* JobsBindings_CreateJobReflectionData(ScriptingSystemTypePtr jobType,
                                                        ScriptingSystemTypePtr producerType, int32_t jobKind,
                                                        ScriptingObjectPtr executeMethod0,
                                                        ScriptingObjectPtr executeMethod1,
                                                        ScriptingObjectPtr executeMethod2)
{
    core::string error;
    JobReflectionData* record =
        CreateJobReflectionData(jobType, producerType, jobKind, executeMethod0, executeMethod1, executeMethod2, error);
    if (record == nullptr)
        ScriptingRaiseInvalidOperationException("%s", error.c_str());
    return record;
}

void SetCompiledJobFunction(intptr_t identifier, int32_t kind, void* function)
{
    using namespace JobReflectionDataCpp;
    // Remainders of negative numbers are negative in C++: -1 would round to record 0 and index
    // slot -1.
    if (kind != kJobCompilerFunctionKindJob || identifier < 0)
        return;
    // Identifier 8 gives record 6 and slot 2.
    const intptr_t first = identifier - identifier % kJobExecuteSlotCount;
    // Sharing is enough, as the list stays unchanged and the slot is atomic. Holding the lock
    // through the store keeps the record from being freed meanwhile.
    SpinLock::AutoLockShared lock(s_RecordsLock);
    for (JobReflectionData* record : s_Records)
    {
        if (record->identifier == first)
        {
            record->executeMethods[identifier % kJobExecuteSlotCount].compiledFunction.store(function,
                                                                                             std::memory_order_release);
            return;
        }
    }
}

void FreeAllJobReflectionData()
{
    using namespace JobReflectionDataCpp;
    // The count takes and drops the shared lock by itself, before the exclusive lock is taken
    // below.
    if (GetJobReflectionDataCount() == 0)
        return;
    ScheduleBatchedJobs();
    SpinLock::AutoLock lock(s_RecordsLock);
    for (JobReflectionData* record : s_Records)
        ReleaseRecord(record);
    s_Records.clear_dealloc();
}

int32_t GetJobReflectionDataCount()
{
    using namespace JobReflectionDataCpp;
    SpinLock::AutoLockShared lock(s_RecordsLock);
    return static_cast<int32_t>(s_Records.size());
}

void RegisterJobReflectionDataCallbacks()
{
    using namespace JobReflectionDataCpp;
    if (s_CallbacksRegistered)
        return;
    GetGlobalCallbacks().beforeDomainUnload.Register(&ReleaseAtDomainUnload);
    s_CallbacksRegistered = true;
}
