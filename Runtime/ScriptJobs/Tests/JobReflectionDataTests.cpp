/*
 * Exercises job reflection records from creation to release: what a record stores, how identifiers
 * map to its execute slots, what a failed validation leaves behind and when records let go of
 * their delegates. Records come from the fixture's MakeRecord, or from the creation functions
 * directly where a failure is expected. The two lifetime tests follow a delegate through a weak
 * handle, which observes the object without keeping it alive.
 */
#include "Runtime/ScriptJobs/JobReflectionData.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/ScriptJobs/JobCompilerService.h"
#include "Runtime/ScriptJobs/Tests/ScriptJobTestEnvironment.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace ScriptJobTests
{
using JobReflectionDataTests = ScriptJobFixture;

TEST_F(JobReflectionDataTests, RecordsTheStructAndItsExecuteMethodsWhenTheTypeIsValid)
{
    ScriptRuntime::Ref<ExecuteOne> execute = ExecuteDelegate("ExecuteSum");
    // The count is compared as a difference, so the check does not depend on how many records
    // exist when the test starts.
    const int32_t before = GetJobReflectionDataCount();
    JobReflectionData* record = MakeRecord<SumJob>(execute.GetObject(), kJobKindParallelFor);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GetJobReflectionDataCount(), before + 1);
    EXPECT_EQ(record->structSize, static_cast<int32_t>(sizeof(SumJob)));
    EXPECT_TRUE(record->isParallelFor);
    // The base identifier is a multiple of the slot count, so base + n names slot n of this
    // record. SetCompiledJobFunction is addressed this way in a later test.
    EXPECT_EQ(record->identifier % kJobExecuteSlotCount, 0);
    EXPECT_EQ(record->wrapperType, SystemTypeOf<JobProducer>());
    // SumJob marks two fields with NativeSetThreadIndex. Entry 1 is the later-declared one, so the
    // list keeps declaration order.
    EXPECT_EQ(record->offsetLists[kJobOffsetsThreadIndices].count, 2u);
    EXPECT_EQ(record->offsetLists[kJobOffsetsThreadIndices].offsets[1],
              static_cast<int32_t>(offsetof(SumJob, sameThreadIndex)));

    const JobExecuteMethod& slot0 = record->executeMethods[0];
    EXPECT_EQ(slot0.handle.Resolve(), execute.GetObject());
    ASSERT_NE(slot0.invokeMethod, nullptr);
    EXPECT_STREQ(ScriptingMethodGetName(slot0.invokeMethod), "Invoke");
    EXPECT_EQ(slot0.compiledFunction.load(), nullptr); // the test library has no function for ExecuteSum
    // MakeRecord passes null for the second and third execute methods; such a slot has neither a
    // handle target nor an invoke method.
    EXPECT_FALSE(record->executeMethods[1].handle.HasTarget());
    EXPECT_EQ(record->executeMethods[1].invokeMethod, nullptr);
}

TEST_F(JobReflectionDataTests, HandsOutThreeIdentifiersPerRecord)
{
    // A null execute delegate is accepted: the record is still made and still takes its full block
    // of identifiers.
    JobReflectionData* first = MakeRecord<SumJob>(nullptr);
    JobReflectionData* second = MakeRecord<SumJob>(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->identifier, first->identifier + kJobExecuteSlotCount);
}

TEST_F(JobReflectionDataTests, RegistersNothingWhenValidationFails)
{
    const int32_t before = GetJobReflectionDataCount();
    core::string error;
    // The error's subject is the producer type's name, not StringJob, although the offending field
    // is StringJob's string reference. The unchanged count then shows that the failed call left no
    // record behind.
    JobReflectionData* record =
        CreateJobReflectionData(SystemTypeOf<StringJob>(), SystemTypeOf<JobProducer>(), 0,
                                ExecuteDelegate("ExecuteSum").GetObject(), nullptr, nullptr, error);
    EXPECT_EQ(record, nullptr);
    EXPECT_STREQ(error.c_str(), "JobProducer is not a value type. Job structs may not contain any reference types.");
    EXPECT_EQ(GetJobReflectionDataCount(), before);
}

TEST_F(JobReflectionDataTests, RaisesInvalidOperationWhenScriptsCreateAnInvalidJob)
{
    try
    {
        JobsBindings_CreateJobReflectionData(SystemTypeOf<TwoKindsJob>(), SystemTypeOf<JobProducer>(), 0, nullptr,
                                             nullptr, nullptr);
        // Reached only when the binding returns normally, so a missing exception fails the test
        // instead of passing unnoticed.
        ADD_FAILURE() << "no exception raised";
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        EXPECT_TRUE(exception.Is<System::InvalidOperationException>());
        EXPECT_NE(exception.Get()->GetMessage()->ToUtf8().find(
                      "NativeContainer can not be NativeContainerSupportsAtomicWrite"),
                  std::string::npos);
    }
}

TEST_F(JobReflectionDataTests, StoresACompiledFunctionOnlyForItsSlotAndKind)
{
    JobReflectionData* record = MakeRecord<SumJob>(nullptr);
    ASSERT_NE(record, nullptr);
    int marker = 0;
    // The address of a local serves only as a recognisable non-null value: the test compares the
    // pointer and runs no job that could call it.
    void* function = &marker;

    SetCompiledJobFunction(record->identifier + 1, 7, function); // not a job function
    SetCompiledJobFunction(record->identifier + 1000 * kJobExecuteSlotCount, kJobCompilerFunctionKindJob,
                           function); // no such record
    for (const JobExecuteMethod& method : record->executeMethods)
        EXPECT_EQ(method.compiledFunction.load(), nullptr);

    // Base + 2 selects slot 2 alone; slots 0 and 1 must stay null.
    SetCompiledJobFunction(record->identifier + 2, kJobCompilerFunctionKindJob, function);
    EXPECT_EQ(record->executeMethods[0].compiledFunction.load(), nullptr);
    EXPECT_EQ(record->executeMethods[1].compiledFunction.load(), nullptr);
    EXPECT_EQ(record->executeMethods[2].compiledFunction.load(), function);
}

TEST_F(JobReflectionDataTests, FreesEveryRecordAndItsHandlesBeforeTheDomainUnloads)
{
    ScriptRuntime::Ref<ExecuteOne> execute = ExecuteDelegate("ExecuteSum");
    JobReflectionData* record = MakeRecord<SumJob>(execute.GetObject());
    ASSERT_NE(record, nullptr);
    ScriptingGCHandle weak;
    // The weak handle has to be taken while execute still refers to the delegate, because the next
    // step gives up the test's own reference.
    weak.AcquireWeak(execute.GetObject());
    execute = nullptr; // the record's strong handle is now the only owner

    GetGlobalCallbacks().beforeDomainUnload.Invoke();
    EXPECT_EQ(GetJobReflectionDataCount(), 0);
    // Objects can stay valid until the thread's next safe point, so the weak handle is checked
    // only after reaching it.
    ScriptingReachSafePoint();
    EXPECT_EQ(weak.Resolve(), nullptr);
    weak.Release();
}
// The player stops the script runtime once, after the engine's objects went: the records and the
// delegates they hold go then. The runtime is started again for the tests that follow.
TEST_F(JobReflectionDataTests, FreesEveryRecordWhenTheScriptRuntimeStops)
{
    ScriptRuntime::Ref<ExecuteOne> execute = ExecuteDelegate("ExecuteSum");
    ASSERT_NE(MakeRecord<SumJob>(execute.GetObject()), nullptr);
    ScriptingGCHandle weak;
    weak.AcquireWeak(execute.GetObject());
    execute = nullptr;

    // No domain unload callback is invoked by the test here, so stopping the runtime has to free
    // the records by itself.
    CleanupScriptingRuntime();
    EXPECT_EQ(GetJobReflectionDataCount(), 0);
    const char* const arguments[] = {""};
    ASSERT_TRUE(InitializeScriptingRuntime("", "", 1, arguments));
    ScriptingReachSafePoint();
    EXPECT_EQ(weak.Resolve(), nullptr);
    weak.Release();
}
} // namespace ScriptJobTests
