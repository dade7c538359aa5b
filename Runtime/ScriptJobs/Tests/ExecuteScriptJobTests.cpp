/*
 * Drives ExecuteScriptJob with hand-made SumJobs and reflection records, then reads the result
 * from the job's fields, the call counters, the captured log and the calling thread's word.
 * Compiled code is played by extern "C" functions whose addresses CompiledRecord stores straight
 * in a record, so no library takes part. A failing one leaves through ReportJobCompilerException
 * and must come out behind its own run. Two further tests call ResolveDeferredArrays and the
 * exception report directly. The counters are plain globals that SetUp clears, so a test reads
 * only its own calls.
 */
#include "Runtime/ScriptJobs/ExecuteScriptJob.h"

#include "Runtime/Jobs/Internal/JobThreadState.h"
#include "Runtime/ScriptJobs/ScriptJobAbort.h"
#include "Runtime/ScriptJobs/Tests/ScriptJobTestEnvironment.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Logging/LogType.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace ScriptJobTests
{
namespace
{
// What the compiled test functions saw.
int g_CompiledCalls = 0;
// Raised by the statement after a report. It stays 0 as long as the report jumps away, and a
// report that returned would make it 1.
int g_PassedAbortPoint = 0;
// Taken while the job runs, because the runner has restored the word by the time it returns.
uint32_t g_WordInsideJob = 0;
// The record CompiledNestedFailing runs. SetUp does not clear it, so a test must set it before it
// starts that function.
const JobReflectionData* g_InnerRecord = nullptr;

// A job with every other field at zero, so that a sum of 0 means no execute method wrote a result
// and a thread index of 0 means the runner never filled it in.
SumJob MakeSum(int32_t a, int32_t b)
{
    SumJob job;
    std::memset(&job, 0, sizeof(job));
    job.a = a;
    job.b = b;
    return job;
}
} // namespace

// The natively compiled functions of these tests, as the compiled-jobs library would hold them.
extern "C" void CompiledSum(void* job, void*, void*, void*, int32_t)
{
    // Counts entries, not results: it rises before anything else, so a run that was started shows
    // even if it fails later.
    ++g_CompiledCalls;
    g_WordInsideJob = JobThreadState::GetThreadIndexWord();
    SumJob* sum = static_cast<SumJob*>(job);
    // For 2 and 3 this stores 50, where the script method stores 5.
    sum->sum = (sum->a + sum->b) * 10; // differs from the script method's result
}

extern "C" void CompiledFailing(void* job, void*, void*, void*, int32_t)
{
    ++g_CompiledCalls;
    // Control leaves here by a jump that runs no destructors, so this frame must hold no local
    // that needs one.
    ReportJobCompilerException("System.IndexOutOfRangeException", "Index 7 is out of range");
    ++g_PassedAbortPoint; // never reached: the report leaves the job
    static_cast<SumJob*>(job)->sum = -1;
}

// Runs an inner compiled job that fails, then fails itself: each failure must return to its own run.
extern "C" void CompiledNestedFailing(void* job, void*, void*, void*, int32_t)
{
    ++g_CompiledCalls;
    SumJob inner = MakeSum(1, 1);
    // The instance points at a job on this frame. That is sound because the inner run ends, by its
    // own jump, before this function does.
    ScriptJobInstance instance{&inner, g_InnerRecord};
    // The inner run uses the same thread slot and saves its context over the outer one. Leaving
    // its scope must put the outer context back before this call returns.
    ExecuteScriptJob(&instance, 1, 0, nullptr, nullptr, nullptr);
    static_cast<SumJob*>(job)->sum = 42; // the inner failure came back here
    // Has to land in the outer run's context. If the inner run had left its own behind, the jump
    // would go to a frame that has already returned.
    ReportJobCompilerException("System.InvalidOperationException", "outer");
    ++g_PassedAbortPoint;
}

// Starts each test with cleared counters and compiled jobs allowed, and can make a record that
// already has its compiled function.
class ExecuteScriptJobTests : public ScriptJobFixture
{
protected:
    void SetUp() override
    {
        ScriptJobFixture::SetUp();
        g_CompiledCalls = 0;
        g_PassedAbortPoint = 0;
        g_WordInsideJob = 0;
        // The switch is not part of the fixture and outlives a test. It is set here and again in
        // TearDown, so a test that turns it off changes nothing for the next one.
        SetCompiledScriptJobsAllowed(true);
    }
    void TearDown() override
    {
        SetCompiledScriptJobsAllowed(true);
        ScriptJobFixture::TearDown();
    }

    // Makes a normal record for ExecuteSum and then overwrites the compiled function of execute
    // slot 0. The script method stays in the record behind it, which lets a test see which of the
    // two the runner picks. The result may be null, so callers assert on it before use.
    JobReflectionData* CompiledRecord(void (*function)(void*, void*, void*, void*, int32_t))
    {
        JobReflectionData* record = MakeRecord<SumJob>(ExecuteDelegate("ExecuteSum").GetObject());
        if (record != nullptr)
            record->executeMethods[0].compiledFunction.store(reinterpret_cast<void*>(function));
        return record;
    }
};

TEST_F(ExecuteScriptJobTests, RunsTheScriptMethodWithTheJobAndItsArgumentsWhenNothingIsCompiled)
{
    JobReflectionData* record = MakeRecord<SumJob>(ExecuteDelegate("ExecuteSum").GetObject());
    ASSERT_NE(record, nullptr);
    SumJob job = MakeSum(2, 3);
    ScriptJobInstance instance{&job, record};
    // Only the addresses of these two matter: the runner must hand them to the script method
    // unchanged.
    int additional = 0;
    int patch = 0;
    ASSERT_EQ(JobThreadState::GetThreadIndexWord(), 0u); // the main thread holds no slot

    ExecuteScriptJob(&instance, 1, 0, &additional, &patch, nullptr);

    EXPECT_EQ(job.sum, 5);
    EXPECT_EQ(JobMethods::s_Calls, 1);
    EXPECT_EQ(JobMethods::s_AdditionalData, &additional);
    EXPECT_EQ(JobMethods::s_PatchData, &patch);
    EXPECT_EQ(JobMethods::s_Ranges, nullptr);
    // The caller gives no job index, and the method is told -1 rather than 0, which would look
    // like a real first index.
    EXPECT_EQ(JobMethods::s_JobIndex, -1);
    // Both thread-index fields got the slot the run took, plus one; the slot went back afterwards.
    EXPECT_GT(job.threadIndex, 0);
    // Slots count from 0 and the field holds the slot plus one, so slot 0 gives 1 and the last
    // slot gives kThreadIndexSlotCount itself. Hence the bound is inclusive.
    EXPECT_LE(job.threadIndex, JobThreadState::kThreadIndexSlotCount);
    EXPECT_EQ(job.sameThreadIndex, job.threadIndex);
    EXPECT_EQ(JobThreadState::GetThreadIndexWord(), 0u);
}

TEST_F(ExecuteScriptJobTests, PassesEveryJobWhenTwoRunTogether)
{
    JobReflectionData* record = MakeRecord<SumJob>(ExecutePairDelegate("ExecuteSumPair").GetObject());
    ASSERT_NE(record, nullptr);
    SumJob first = MakeSum(1, 2);
    SumJob second = MakeSum(10, 20);
    const ScriptJobInstance instances[] = {{&first, record}, {&second, record}};
    // Both jobs go into one call. The different inputs give 3 and 30, so passing one job twice
    // would show in a sum.
    ExecuteScriptJob(instances, 2, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(first.sum, 3);
    EXPECT_EQ(second.sum, 30);
    // One run holds one slot, so both jobs must carry the same index.
    EXPECT_EQ(second.threadIndex, first.threadIndex);
}

TEST_F(ExecuteScriptJobTests, LogsTheScriptExceptionAndRestoresTheThreadWhenTheMethodThrows)
{
    JobReflectionData* record = MakeRecord<SumJob>(ExecuteDelegate("ExecuteFailing").GetObject());
    ASSERT_NE(record, nullptr);
    SumJob job = MakeSum(1, 1);
    ScriptJobInstance instance{&job, record};
    LogCapture capture;
    ExecuteScriptJob(&instance, 1, 0, nullptr, nullptr, nullptr);
    // The method was entered once, so the exception logged below comes from the script and not
    // from a refused run.
    EXPECT_EQ(JobMethods::s_Calls, 1);
    // Looks for one entry that has both the scripting-exception flag and the right condition.
    // Other entries may stand beside it without failing the test.
    bool loggedException = false;
    for (const CapturedLogEntry& entry : capture.GetEntries())
        loggedException |= (entry.mode & kLogScriptingException) != 0 && entry.condition == "InvalidOperationException";
    EXPECT_TRUE(loggedException);
    // The throw must not skip the end of the run: a word of 0 shows that the slot was given back.
    EXPECT_EQ(JobThreadState::GetThreadIndexWord(), 0u);
}

TEST_F(ExecuteScriptJobTests, CallsTheCompiledFunctionInACompiledModeScopeWhenOneIsDelivered)
{
    JobReflectionData* record = CompiledRecord(&CompiledSum);
    ASSERT_NE(record, nullptr);
    SumJob job = MakeSum(2, 3);
    ScriptJobInstance instance{&job, record};
    ExecuteScriptJob(&instance, 1, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(job.sum, 50);
    EXPECT_EQ(g_CompiledCalls, 1);
    // The compiled function replaces the script method. If both ran, this count would be 1.
    EXPECT_EQ(JobMethods::s_Calls, 0);
    EXPECT_NE(g_WordInsideJob & JobThreadState::kThreadIndexCompiledJobMode, 0u);
    EXPECT_NE(g_WordInsideJob & JobThreadState::kThreadIndexMarker, 0u);
    // Ties the two views of the slot together: slot 4 in the thread word must appear as 5 in the
    // job.
    EXPECT_EQ(static_cast<int32_t>(GetJobAbortSlot(g_WordInsideJob)) + 1, job.threadIndex);
}

TEST_F(ExecuteScriptJobTests, RunsTheScriptMethodWhenCompiledJobsAreTurnedOff)
{
    JobReflectionData* record = CompiledRecord(&CompiledSum);
    ASSERT_NE(record, nullptr);
    // The compiled function is still in the record, so the switch alone decides: 5 comes from the
    // script method, and 50 would mean the compiled one ran.
    SetCompiledScriptJobsAllowed(false);
    SumJob job = MakeSum(2, 3);
    ScriptJobInstance instance{&job, record};
    ExecuteScriptJob(&instance, 1, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(job.sum, 5);
    EXPECT_EQ(g_CompiledCalls, 0);
}

TEST_F(ExecuteScriptJobTests, ReturnsToTheRunnerAndLogsTheExceptionWhenACompiledJobFails)
{
    JobReflectionData* record = CompiledRecord(&CompiledFailing);
    ASSERT_NE(record, nullptr);
    SumJob job = MakeSum(2, 3);
    ScriptJobInstance instance{&job, record};
    LogCapture capture;

    ExecuteScriptJob(&instance, 1, 0, nullptr, nullptr, nullptr);

    EXPECT_EQ(g_CompiledCalls, 1);
    EXPECT_EQ(g_PassedAbortPoint, 0);
    // MakeSum left 0 here and the function would store -1 after its report, so 0 confirms that the
    // rest of its body was skipped.
    EXPECT_EQ(job.sum, 0);
    EXPECT_EQ(JobThreadState::GetThreadIndexWord(), 0u);
    const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
    // One failure gives one entry: the runner adds none of its own after the jump.
    ASSERT_EQ(entries.size(), 1u);
    // A result of 0 means that the message begins with this text; the newline separates it from
    // the compiler note checked next.
    EXPECT_EQ(entries[0].message.find("System.IndexOutOfRangeException: Index 7 is out of range\n"), 0u);
    EXPECT_NE(entries[0].message.find("native job compiler"), core::string::npos);
    EXPECT_EQ(entries[0].mode, 0x460100);
    // The report knows no source position, so line and column are -1 and the file name is empty.
    EXPECT_EQ(entries[0].line, -1);
    EXPECT_EQ(entries[0].column, -1);
    EXPECT_STREQ(entries[0].file.c_str(), "");

    // The thread runs the next job as if nothing had happened.
    JobReflectionData* plain = MakeRecord<SumJob>(ExecuteDelegate("ExecuteSum").GetObject());
    ASSERT_NE(plain, nullptr);
    SumJob next = MakeSum(4, 4);
    ScriptJobInstance nextInstance{&next, plain};
    ExecuteScriptJob(&nextInstance, 1, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(next.sum, 8);
}

TEST_F(ExecuteScriptJobTests, KeepsTheThreadsSlotAndModeWhenTheThreadAlreadyHeldOne)
{
    ASSERT_TRUE(JobThreadState::AcquireThreadIndex()); // as a job worker holds one for its life
    // Kept whole, so the comparison after the run covers the slot and the mode bits together.
    const uint32_t workerWord = JobThreadState::GetThreadIndexWord();
    JobReflectionData* record = CompiledRecord(&CompiledFailing);
    ASSERT_NE(record, nullptr);
    SumJob job = MakeSum(2, 3);
    ScriptJobInstance instance{&job, record};
    {
        LogCapture capture;
        ExecuteScriptJob(&instance, 1, 0, nullptr, nullptr, nullptr);
    }
    // The scope took no slot here and must put back the word it found. Clearing the word would
    // cost the thread a slot it still owns, and leaving it as it was would keep the compiled-mode
    // bit set.
    EXPECT_EQ(JobThreadState::GetThreadIndexWord(), workerWord);
    EXPECT_EQ(job.threadIndex, static_cast<int32_t>(GetJobAbortSlot(workerWord)) + 1);
    // The run left the slot held, so the test gives it back. Otherwise later tests on this thread
    // would not start with a word of 0.
    JobThreadState::ReleaseThreadIndex();
}

TEST_F(ExecuteScriptJobTests, ReturnsEachFailureToItsOwnRunWhenCompiledJobsNest)
{
    JobReflectionData* inner = CompiledRecord(&CompiledFailing);
    JobReflectionData* outer = CompiledRecord(&CompiledNestedFailing);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(outer, nullptr);
    // Must be set before the outer run, since the compiled function reads it to find its inner
    // job.
    g_InnerRecord = inner;
    SumJob job = MakeSum(0, 0);
    ScriptJobInstance instance{&job, outer};
    LogCapture capture;

    ExecuteScriptJob(&instance, 1, 0, nullptr, nullptr, nullptr);

    // One entry for the outer function and one for the inner.
    EXPECT_EQ(g_CompiledCalls, 2);
    // Both functions raise this counter after their report, so 0 covers both jumps.
    EXPECT_EQ(g_PassedAbortPoint, 0);
    EXPECT_EQ(job.sum, 42); // the outer job went on after the inner one failed
    EXPECT_TRUE(capture.HasEntryContaining("Index 7 is out of range"));
    EXPECT_TRUE(capture.HasEntryContaining("System.InvalidOperationException: outer"));
    EXPECT_EQ(JobThreadState::GetThreadIndexWord(), 0u);
}

TEST_F(ExecuteScriptJobTests, UnwindsOnAnotherThreadWhenACompiledJobFailsThere)
{
    JobReflectionData* record = CompiledRecord(&CompiledFailing);
    ASSERT_NE(record, nullptr);
    SumJob job = MakeSum(2, 3);
    ScriptJobInstance instance{&job, record};
    // Starts at 1 so that the 0 expected below can only have been written by the worker.
    uint32_t wordAfter = 1;
    LogCapture capture;
    std::thread worker(
        [&]
        {
            ExecuteScriptJob(&instance, 1, 0, nullptr, nullptr, nullptr);
            // Read on the worker itself, because the word belongs to the calling thread and the
            // main thread would see its own.
            wordAfter = JobThreadState::GetThreadIndexWord();
        });
    // The join also makes the worker's writes to the plain counters and to wordAfter visible here,
    // so they need no lock.
    worker.join();
    EXPECT_EQ(g_CompiledCalls, 1);
    EXPECT_EQ(g_PassedAbortPoint, 0);
    EXPECT_EQ(wordAfter, 0u);
    EXPECT_TRUE(capture.HasEntryContaining("Index 7 is out of range"));
}

TEST_F(ExecuteScriptJobTests, LogsAndRunsNothingWhenTheJobsOrSlotAreBad)
{
    JobReflectionData* record = MakeRecord<SumJob>(ExecuteDelegate("ExecuteSum").GetObject());
    ASSERT_NE(record, nullptr);
    SumJob job = MakeSum(1, 2);
    // Four valid jobs, so that in the first call the count is the only thing wrong. The same array
    // then serves the calls with a bad slot and with no jobs.
    const ScriptJobInstance instances[4] = {{&job, record}, {&job, record}, {&job, record}, {&job, record}};
    LogCapture capture;
    ExecuteScriptJob(instances, 4, 0, nullptr, nullptr, nullptr);
    ExecuteScriptJob(instances, 1, 3, nullptr, nullptr, nullptr);
    ExecuteScriptJob(instances, 0, 0, nullptr, nullptr, nullptr);
    // The first of the two is good. It must not run either, so the check has to cover the whole
    // list before anything starts.
    const ScriptJobInstance missingRecord[] = {{&job, record}, {&job, nullptr}};
    ExecuteScriptJob(missingRecord, 2, 0, nullptr, nullptr, nullptr);
    const ScriptJobInstance missingData[] = {{nullptr, record}};
    ExecuteScriptJob(missingData, 1, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(JobMethods::s_Calls, 0);
    // Five refused calls, one entry for each.
    EXPECT_EQ(capture.GetEntries().size(), 5u);
}

TEST_F(ExecuteScriptJobTests, LogsAndRunsNothingWhenTheSlotHasNoExecuteMethod)
{
    JobReflectionData* record = MakeRecord<SumJob>(nullptr);
    ASSERT_NE(record, nullptr);
    SumJob job = MakeSum(1, 2);
    ScriptJobInstance instance{&job, record};
    LogCapture capture;
    // Slot 1 is a slot the runner knows, but this record has no method in it. The message
    // therefore differs from the one for a slot out of range.
    ExecuteScriptJob(&instance, 1, 1, nullptr, nullptr, nullptr);
    EXPECT_TRUE(capture.HasEntryContaining("no execute method"));
    EXPECT_EQ(job.sum, 0);
    EXPECT_EQ(JobThreadState::GetThreadIndexWord(), 0u);
}

// Every slot held by other threads: the run cannot select an abort context, so it does not start.
TEST_F(ExecuteScriptJobTests, LogsAndRunsNothingWhenNoThreadIndexSlotIsFree)
{
    JobReflectionData* record = MakeRecord<SumJob>(ExecuteDelegate("ExecuteSum").GetObject());
    ASSERT_NE(record, nullptr);
    std::mutex mutex;
    std::condition_variable changed;
    // The mutex guards this count and the release flag. The holders reach both by reference.
    int holding = 0;
    bool release = false;
    std::vector<std::thread> holders;
    for (int i = 0; i < JobThreadState::kThreadIndexSlotCount; ++i)
        holders.emplace_back(
            [&]
            {
                // A slot belongs to the thread that took it, so it takes one thread per slot to
                // empty the pool, and each must stay alive while its slot is needed.
                const bool took = JobThreadState::AcquireThreadIndex();
                std::unique_lock<std::mutex> lock(mutex);
                holding += took ? 1 : 0;
                changed.notify_all();
                // Waiting lets go of the mutex, so the other holders can report too. The predicate
                // keeps a holder from leaving on a stray wake-up or on another holder's
                // notify_all.
                changed.wait(lock, [&] { return release; });
                if (took)
                    JobThreadState::ReleaseThreadIndex();
            });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Ends only when the holders have the whole pool between them, so no other thread may hold
        // a slot while this test runs.
        changed.wait(lock, [&] { return holding == JobThreadState::kThreadIndexSlotCount; });
    }
    SumJob job = MakeSum(1, 2);
    ScriptJobInstance instance{&job, record};
    LogCapture capture;
    // The main thread has no slot of its own and finds none to take.
    ExecuteScriptJob(&instance, 1, 0, nullptr, nullptr, nullptr);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so a holder cannot check the flag, miss the change and then sleep
        // through the notification.
        release = true;
    }
    changed.notify_all();
    // Joined before the function ends, because the holders use the mutex, the condition variable
    // and both flags on this frame.
    for (std::thread& holder : holders)
        holder.join();
    EXPECT_TRUE(capture.HasEntryContaining("every thread-index slot is taken"));
    EXPECT_EQ(JobMethods::s_Calls, 0);
    EXPECT_EQ(JobThreadState::GetThreadIndexWord(), 0u);
}

TEST_F(ExecuteScriptJobTests, ReplacesOnlyDeferredArraysThatPointAtAListHeader)
{
    JobReflectionData* record = MakeRecord<SumJob>(nullptr);
    ASSERT_NE(record, nullptr);
    // SumJob has one deferred array, so both parts below exercise the same list entry.
    ASSERT_EQ(record->offsetLists[kJobOffsetsDeferredArrays].count, 1u);
    // The layout the resolver reads through a marked pointer: the buffer address first, then the
    // length.
    struct ListHeader
    {
        void* buffer;
        int32_t length;
    };
    alignas(16) static float s_Items[4];
    // The alignment keeps the low bits of the address zero, which leaves bit 0 free to serve as
    // the mark.
    alignas(16) ListHeader header{s_Items, 3};

    SumJob deferred = MakeSum(0, 0);
    // Bit 0 says that the pointer leads to a list header and not to items. A header at 0x1000 is
    // stored as 0x1001; the resolver drops the mark, reads the header and puts s_Items and 3 in
    // the job.
    deferred.deferred.m_Buffer = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(&header) | 1);
    ResolveDeferredArrays(*record, &deferred);
    EXPECT_EQ(deferred.deferred.m_Buffer, static_cast<void*>(s_Items));
    EXPECT_EQ(deferred.deferred.m_Length, 3);

    // An unmarked pointer is already a buffer. It must keep its own length of 9 and not be read as
    // a header.
    SumJob plain = MakeSum(0, 0);
    plain.deferred.m_Buffer = s_Items;
    plain.deferred.m_Length = 9;
    ResolveDeferredArrays(*record, &plain);
    EXPECT_EQ(plain.deferred.m_Buffer, static_cast<void*>(s_Items));
    EXPECT_EQ(plain.deferred.m_Length, 9);
}

TEST_F(ExecuteScriptJobTests, LogsAndReturnsWhenAnExceptionIsReportedOutsideACompiledRun)
{
    LogCapture capture;
    // No run is open, so the thread word has no compiled-mode bit and the call comes back. Jumping
    // here would use a context that no live run saved.
    ReportJobCompilerException("System.Exception", "stray");
    EXPECT_TRUE(capture.HasEntryContaining("System.Exception: stray"));
    EXPECT_TRUE(capture.HasEntryContaining("outside a compiled job run"));
}
} // namespace ScriptJobTests
