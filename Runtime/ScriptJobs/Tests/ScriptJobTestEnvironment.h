#pragma once
// Shared set-up of the script job tests: the object model, the script runtime with the core module
// and the job test scripts, and one scripting manager over them, started once per test binary and
// never torn down (like the engine's). The native binding the compiled-jobs test library calls is
// announced to the binding observers first, as binding registration at start-up would.
#include "Runtime/ScriptJobs/JobReflectionData.h"
#include "Runtime/ScriptJobs/Tests/ScriptJobTestScripts.h"

#include <gtest/gtest.h>

namespace ScriptJobTests
{
// The native binding the compiled-jobs test library resolves by name: returns a + b.
constexpr const char* kAddBindingName = "ScriptJobTests.NativeMath::Add";
int32_t NativeAdd(int32_t a, int32_t b);

template <class T> ScriptingSystemTypePtr SystemTypeOf()
{
    return ScriptRuntime::TypeOf<T>().Get();
}

// The script method of JobMethods named name.
ScriptingMethodPtr JobMethod(const char* name);

using ExecuteOne = System::Action<void*, void*, void*, void*, int32_t>;
using ExecuteTwo = System::Action<void*, void*, void*, void*, void*, int32_t>;
// A delegate of a JobMethods method, as scripts pass execute methods.
ScriptRuntime::Ref<ExecuteOne> ExecuteDelegate(const char* name);
ScriptRuntime::Ref<ExecuteTwo> ExecutePairDelegate(const char* name);

// Frees the records a test made, and resets what the execute methods recorded.
class ScriptJobFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The record of T (produced by JobProducer) with the given execute method, or null (the test fails).
    template <class T> JobReflectionData* MakeRecord(ScriptingObjectPtr execute0, int32_t jobKind = 0)
    {
        core::string error;
        JobReflectionData* record = CreateJobReflectionData(SystemTypeOf<T>(), SystemTypeOf<JobProducer>(), jobKind,
                                                            execute0, nullptr, nullptr, error);
        EXPECT_NE(record, nullptr) << error.c_str();
        return record;
    }
};
} // namespace ScriptJobTests
