/*
 * Execute methods that leave evidence for the tests: AddUp writes its result into the job struct,
 * while Record stores the other arguments in JobMethods' static fields. Those fields hold the
 * latest call only; s_Calls counts the calls since the fixture's reset.
 */
#include "Runtime/ScriptJobs/Tests/ScriptJobTestScripts.h"

namespace ScriptJobTests
{
namespace
{
void Record(void* additionalData, void* patchData, void* ranges, int32_t jobIndex)
{
    ++JobMethods::s_Calls;
    JobMethods::s_AdditionalData = additionalData;
    JobMethods::s_PatchData = patchData;
    JobMethods::s_Ranges = ranges;
    JobMethods::s_JobIndex = jobIndex;
}

// The pointer must address a SumJob; a = 2 and b = 3 give sum = 5.
void AddUp(void* job)
{
    SumJob* sum = static_cast<SumJob*>(job);
    sum->sum = sum->a + sum->b;
}
} // namespace

void JobMethods::ExecuteSum(void* job, void* additionalData, void* patchData, void* ranges, int32_t jobIndex)
{
    AddUp(job);
    Record(additionalData, patchData, ranges, jobIndex);
}

void JobMethods::ExecuteSumPair(void* job1, void* job2, void* additionalData, void* patchData, void* ranges,
                                int32_t jobIndex)
{
    AddUp(job1);
    AddUp(job2);
    // One record for both jobs, so s_Calls rises by one.
    Record(additionalData, patchData, ranges, jobIndex);
}

void JobMethods::ExecuteFailing(void* job, void* additionalData, void* patchData, void* ranges, int32_t jobIndex)
{
    // Recorded before the throw, so the failed call still counts.
    Record(additionalData, patchData, ranges, jobIndex);
    ScriptRuntime::ThrowInvalidOperation("the script job failed");
}

void JobMethods::ExecuteCompiledSum(void* job, void* additionalData, void* patchData, void* ranges, int32_t jobIndex)
{
    AddUp(job);
    Record(additionalData, patchData, ranges, jobIndex);
}

void JobMethods::ExecuteCompiledFailing(void* job, void* additionalData, void* patchData, void* ranges,
                                        int32_t jobIndex)
{
    Record(additionalData, patchData, ranges, jobIndex);
}
} // namespace ScriptJobTests
