#pragma once
// The job reflection record of a script job struct type: built once, before the type's first
// schedule, from its validation (the offsets the job runner patches in every copy of the struct) and
// its execute methods, which the native job compiler may later replace with compiled functions.
// Records sit in one global list until the script domain is about to unload.
//
// Threads: records are created on the scheduling thread (normally the main thread); compiled
// functions arrive on any thread and are stored atomically; job workers read records without a lock.
// The list's lock is exclusive to add and clear, shared to look up.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptJobs/JobStructValidation.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <atomic>
#include <cstdint>

constexpr int kJobExecuteSlotCount = 3;
// The job kind whose execute method runs once per index (parallel-for); the others run once.
constexpr int32_t kJobKindParallelFor = 1;

struct JobFieldOffsets
{
    const int32_t* offsets = nullptr; // into the record's own block
    uint32_t count = 0;
};

struct JobExecuteMethod
{
    ScriptingGCHandle handle;                     // strong, on the method delegate; empty when none
    ScriptingMethodPtr invokeMethod = nullptr;    // the delegate's "Invoke"
    std::atomic<void*> compiledFunction{nullptr}; // set by the native job compiler, at any time
};

// One block under the native-array label (record, then its offsets); never moved.
struct JobReflectionData
{
    JobFieldOffsets offsetLists[kJobOffsetListCount];
    int32_t structSize = 0;
    bool isParallelFor = false;
    JobExecuteMethod executeMethods[kJobExecuteSlotCount];
    // The first of three consecutive identifiers (one per execute slot); a multiple of 3.
    int32_t identifier = 0;
    ScriptingSystemTypePtr wrapperType = nullptr; // the producer type given at creation
    ScriptingDomainPtr domain = nullptr;
};

// Validates jobType and, when it passes, builds, registers and returns its record, then asks the
// native job compiler for each given execute method. On failure: null, the error in error, nothing
// registered. Execute methods may be null.
JobReflectionData* CreateJobReflectionData(ScriptingSystemTypePtr jobType, ScriptingSystemTypePtr producerType,
                                           int32_t jobKind, ScriptingObjectPtr executeMethod0,
                                           ScriptingObjectPtr executeMethod1, ScriptingObjectPtr executeMethod2,
                                           core::string& error);
// The script-callable form: a validation failure raises System.InvalidOperationException with the
// error text (the call never returns then).
JobReflectionData* JobsBindings_CreateJobReflectionData(ScriptingSystemTypePtr jobType,
                                                        ScriptingSystemTypePtr producerType, int32_t jobKind,
                                                        ScriptingObjectPtr executeMethod0,
                                                        ScriptingObjectPtr executeMethod1,
                                                        ScriptingObjectPtr executeMethod2);

// The native job compiler's completion callback: stores function in slot (identifier mod 3) of the
// record whose identifier is identifier rounded down to a multiple of 3. Kinds other than 32 and
// unknown identifiers change nothing.
void SetCompiledJobFunction(intptr_t identifier, int32_t kind, void* function);

// Releases every record (run before the script domain unloads; registered at start-up). Kicks the
// batched jobs first so queued jobs do not wait on records being freed.
void FreeAllJobReflectionData();
// How many records the list holds.
int32_t GetJobReflectionDataCount();

// Registers FreeAllJobReflectionData with the callbacks run before the script domain unloads (once).
void RegisterJobReflectionDataCallbacks();
