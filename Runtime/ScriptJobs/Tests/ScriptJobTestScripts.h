#pragma once
// Script-side job structs, containers and execute methods of the script job tests, written as script
// code writes them. Their registration into "ScriptJobTests.dll" is generated from this header
// (Generated/ScriptJobTestScripts.cpp).
#include "ScriptAPI/Core/Collections/JobSafetyAttributes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace ScriptJobTests
{
using namespace Quarn::Collections;
using namespace Quarn::Collections::LowLevel::Unsafe;

// Containers ---------------------------------------------------------------------------------------
// A plain array: freed after a job on request, and may still point at a list when scheduled.
struct SCRIPT_ATTR(NativeContainer) SCRIPT_ATTR(NativeContainerSupportsDeallocateOnJobCompletion)
    SCRIPT_ATTR(NativeContainerSupportsDeferredConvertListToArray) TestArray
{
    SCRIPT_STRUCT(TestArray)
    void* m_Buffer;
    int32_t m_Length;
    int32_t m_AllocatorLabel;
};

struct SCRIPT_ATTR(NativeContainer) SCRIPT_ATTR(NativeContainerIsAtomicWriteOnly) TestCounter
{
    SCRIPT_STRUCT(TestCounter)
    void* m_Buffer;
};

struct SCRIPT_ATTR(NativeContainer) SCRIPT_ATTR(NativeContainerSupportsMinMaxWriteRestriction) TestRangeArray
{
    SCRIPT_STRUCT(TestRangeArray)
    void* m_Buffer;
    int32_t m_MinIndex;
    int32_t m_MaxIndex;
};

struct SCRIPT_ATTR(NativeContainer) SCRIPT_ATTR(NativeContainerIsReadOnly) TestConstantArray
{
    SCRIPT_STRUCT(TestConstantArray)
    void* m_Buffer;
};

// Claims two write kinds at once: no job may use it.
struct SCRIPT_ATTR(NativeContainer) SCRIPT_ATTR(NativeContainerIsAtomicWriteOnly)
    SCRIPT_ATTR(NativeContainerSupportsMinMaxWriteRestriction) TestTwoKinds
{
    SCRIPT_STRUCT(TestTwoKinds)
    void* m_Buffer;
};

// Per-thread storage: its m_ThreadIndex sits inside a nested header.
struct TestThreadHeader
{
    SCRIPT_STRUCT(TestThreadHeader)
    int32_t m_Capacity;
    int32_t m_ThreadIndex;
};
struct SCRIPT_ATTR(NativeContainer) SCRIPT_ATTR(NativeContainerNeedsThreadIndex)
    SCRIPT_ATTR(NativeContainerIsAtomicWriteOnly) TestPerThread
{
    SCRIPT_STRUCT(TestPerThread)
    void* m_Buffer;
    TestThreadHeader m_Header;
};

struct SCRIPT_ATTR(NativeContainer) SCRIPT_ATTR(NativeContainerNeedsThreadIndex)
    SCRIPT_ATTR(NativeContainerIsReadOnly) TestNoThreadIndex
{
    SCRIPT_STRUCT(TestNoThreadIndex)
    void* m_Buffer;
};

struct SCRIPT_ATTR(NativeContainer) TestNotFreeable
{
    SCRIPT_STRUCT(TestNotFreeable)
    void* m_Buffer;
    int32_t m_AllocatorLabel;
};

struct SCRIPT_ATTR(NativeContainer) SCRIPT_ATTR(NativeContainerSupportsDeallocateOnJobCompletion) TestMislabelled
{
    SCRIPT_STRUCT(TestMislabelled)
    void* m_Buffer;
    int32_t m_Label; // not the name the job runner needs
};

// Job structs --------------------------------------------------------------------------------------
struct Inputs
{
    SCRIPT_STRUCT(Inputs)
    float m_Scale;
    TestArray m_Values;
};

// Every kind of field a job may hold, each in the place its offset list expects.
struct FullJob
{
    SCRIPT_STRUCT(FullJob)
    SCRIPT_ATTR(ReadOnly) TestArray input;
    TestArray output;
    SCRIPT_ATTR(NativeSetThreadIndex) int32_t threadIndex;
    SCRIPT_ATTR(NativeSetThreadIndex) int32_t otherThreadIndex;
    SCRIPT_ATTR(ReadOnly) Inputs inputs;
    SCRIPT_ATTR(DeallocateOnJobCompletion) TestArray scratch;
    TestPerThread perThread;
    SCRIPT_ATTR(NativeSetClassTypeToNullOnSchedule) ScriptRuntime::Ref<System::Object> owner;
    double weight;
    void* userData;
};

// What a parallel-for job may write: read-only, atomic, ranged, or with the checks turned off.
struct ParallelReaderJob
{
    SCRIPT_STRUCT(ParallelReaderJob)
    SCRIPT_ATTR(ReadOnly) TestArray input;
    TestConstantArray constants;
    TestCounter counter;
    TestRangeArray ranged;
    SCRIPT_ATTR(NativeDisableParallelForRestriction) TestArray scattered;
    SCRIPT_ATTR(NativeDisableContainerSafetyRestriction) TestArray unchecked;
};

struct ParallelWriterJob
{
    SCRIPT_STRUCT(ParallelWriterJob)
    TestArray output;
};

struct StringJob
{
    SCRIPT_STRUCT(StringJob)
    int32_t count;
    ScriptRuntime::Ref<System::String> name;
};

struct ArrayFieldJob
{
    SCRIPT_STRUCT(ArrayFieldJob)
    ScriptRuntime::Ref<System::Array<int32_t>> values;
};

// Read-only and write-only together, on a container that also claims two kinds: the first rule wins.
struct ReadWriteJob
{
    SCRIPT_STRUCT(ReadWriteJob)
    SCRIPT_ATTR(ReadOnly) SCRIPT_ATTR(WriteOnly) TestTwoKinds both;
};

struct TwoKindsJob
{
    SCRIPT_STRUCT(TwoKindsJob)
    TestTwoKinds both;
};

struct LongThreadIndexJob
{
    SCRIPT_STRUCT(LongThreadIndexJob)
    SCRIPT_ATTR(NativeSetThreadIndex) int64_t threadIndex;
};

struct MissingThreadIndexJob
{
    SCRIPT_STRUCT(MissingThreadIndexJob)
    TestNoThreadIndex values;
};

struct NotFreeableJob
{
    SCRIPT_STRUCT(NotFreeableJob)
    SCRIPT_ATTR(DeallocateOnJobCompletion) TestNotFreeable values;
};

struct MislabelledJob
{
    SCRIPT_STRUCT(MislabelledJob)
    SCRIPT_ATTR(DeallocateOnJobCompletion) TestMislabelled values;
};

// Freed after the job as a whole: the containers inside inherit it.
struct InheritedFreeJob
{
    SCRIPT_STRUCT(InheritedFreeJob)
    int32_t count;
    SCRIPT_ATTR(DeallocateOnJobCompletion) Inputs inputs;
};

// The job the run tests execute: two numbers in, their sum and the executing thread out.
struct SumJob
{
    SCRIPT_STRUCT(SumJob)
    int32_t a;
    int32_t b;
    int32_t sum;
    SCRIPT_ATTR(NativeSetThreadIndex) int32_t threadIndex;
    SCRIPT_ATTR(NativeSetThreadIndex) int32_t sameThreadIndex;
    SCRIPT_ATTR(ReadOnly) TestArray deferred;
};

// The producer types (what scripts schedule through; their names are the error texts' subjects).
class JobProducer : public System::Object
{
    SCRIPT_CLASS(JobProducer, System::Object)
};

// Execute methods -----------------------------------------------------------------------------------
class JobMethods : public System::Object
{
    SCRIPT_CLASS(JobMethods, System::Object)

public:
    // Adds a and b of one SumJob, and records the call.
    static void ExecuteSum(void* job, void* additionalData, void* patchData, void* ranges, int32_t jobIndex);
    // Adds a and b of two SumJobs.
    static void ExecuteSumPair(void* job1, void* job2, void* additionalData, void* patchData, void* ranges,
                               int32_t jobIndex);
    // Raises System.InvalidOperationException.
    static void ExecuteFailing(void* job, void* additionalData, void* patchData, void* ranges, int32_t jobIndex);
    // Methods the compiled-jobs test library has functions for: as scripts, the sum and a plain return.
    static void ExecuteCompiledSum(void* job, void* additionalData, void* patchData, void* ranges, int32_t jobIndex);
    static void ExecuteCompiledFailing(void* job, void* additionalData, void* patchData, void* ranges,
                                       int32_t jobIndex);

    SCRIPT_HIDDEN static inline int32_t s_Calls = 0;
    SCRIPT_HIDDEN static inline void* s_AdditionalData = nullptr;
    SCRIPT_HIDDEN static inline void* s_PatchData = nullptr;
    SCRIPT_HIDDEN static inline void* s_Ranges = nullptr;
    SCRIPT_HIDDEN static inline int32_t s_JobIndex = 0;
};

// The test scripts' registration, after QuarnEngine::RegisterCoreModuleScripts().
void RegisterScriptJobTestScripts();
} // namespace ScriptJobTests
