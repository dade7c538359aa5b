/*
 * Follows a delegate through the job compiler's service: its method's signature is hashed into a
 * symbol, the symbol is looked up in the compiled-jobs library, and the function found goes to a
 * completion callback. Tests of names and refusals build a service of their own on a path without
 * a library, while those that need compiled code use the process-wide one and the test library.
 * The callbacks write to g_Calls, which SetUp resets. The last test covers how compiler messages
 * are logged.
 */
#include "Runtime/ScriptJobs/JobCompilerService.h"

#include "Runtime/Jobs/Internal/JobThreadState.h"
#include "Runtime/ScriptJobs/ExecuteScriptJob.h"
#include "Runtime/ScriptJobs/ScriptJobAbort.h"
#include "Runtime/ScriptJobs/Tests/CompiledJobs/CompiledJobsSymbols.h"
#include "Runtime/ScriptJobs/Tests/ScriptJobTestEnvironment.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/Backend/ScriptingBindingObservers.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

namespace ScriptJobTests
{
namespace
{
// Serves only as an address to register and compare; no test calls it.
int32_t NativeTwice(int32_t value)
{
    return value * 2;
}

// What the two callbacks received. The counts tell a callback that never came from one that came
// with zero values.
struct CompileCalls
{
    int completions = 0;
    intptr_t context = 0;
    int32_t kind = 0;
    void* function = nullptr;
    int messages = 0;
    // Starts at -1 because 0 is a message type too.
    int32_t messageType = -1;
    core::string text;
};
// The callbacks are plain function pointers and can carry no state, so they report through this
// global.
CompileCalls g_Calls;

void RecordCompletion(intptr_t context, int32_t kind, void* function)
{
    ++g_Calls.completions;
    g_Calls.context = context;
    g_Calls.kind = kind;
    g_Calls.function = function;
}

void RecordMessage(intptr_t, int32_t type, const char* text, const char*, int32_t)
{
    ++g_Calls.messages;
    g_Calls.messageType = type;
    // Copied into a string, so the test can read the text after the callback has returned.
    g_Calls.text = text;
}

// The compiled-jobs test library as the service opened it (it stays loaded), or null.
void* OpenedLibrary()
{
    const core::string path =
        AppendPathName(AppendPathName(GetProgramPath(), "Frameworks"), kCompiledJobsLibraryFileName);
    // RTLD_NOLOAD loads nothing: it gives a handle only if the library is already in the process.
    // Each handle it gives counts as a reference, which the caller must close.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

} // namespace

class JobCompilerServiceTests : public ScriptJobFixture
{
protected:
    void SetUp() override
    {
        ScriptJobFixture::SetUp();
        // Clears what an earlier test recorded, so the counts below start from 0.
        g_Calls = CompileCalls();
    }
};

TEST_F(JobCompilerServiceTests, NamesACompiledFunctionByTheHashOfTheMethodsSignature)
{
    // The signature joins the full type name, the method and the parameter types, with a bar
    // between parameters. The symbol is a hash of this text, so even a changed separator would
    // give other names.
    EXPECT_STREQ(BuildMethodSignature(JobMethod("ExecuteSum")).c_str(),
                 "ScriptJobTests.JobMethods::ExecuteSum(System.IntPtr|System.IntPtr|System.IntPtr|System.IntPtr|"
                 "System.Int32)");
    // The library labels its functions with the same two constants. If the engine computed
    // anything else, the lookup would find nothing and the job would silently stay a script job. A
    // change to the signature or the hash therefore needs new constants and a rebuilt library.
    EXPECT_STREQ(BuildCompiledFunctionSymbol(JobMethod("ExecuteCompiledSum")).c_str(), QUARN_TEST_COMPILED_SUM_SYMBOL);
    EXPECT_STREQ(BuildCompiledFunctionSymbol(JobMethod("ExecuteCompiledFailing")).c_str(),
                 QUARN_TEST_COMPILED_FAILING_SYMBOL);
}

TEST_F(JobCompilerServiceTests, ExistsBeforeBindingsAndObservesEveryBindingRegistered)
{
    // The environment announced this binding before the script runtime started.
    EXPECT_EQ(GetJobCompilerService().ResolveFunction(kAddBindingName), reinterpret_cast<void*>(&NativeAdd));
    // Announced long after start-up: the service must keep listening, not just take the bindings
    // it saw first.
    NotifyScriptingBindingObservers("ScriptJobTests.NativeMath::Twice", reinterpret_cast<const void*>(&NativeTwice));
    EXPECT_EQ(ResolveJobCompilerFunction("ScriptJobTests.NativeMath::Twice"), reinterpret_cast<void*>(&NativeTwice));
}

TEST_F(JobCompilerServiceTests, ResolvesTheAbortNameToTheExceptionReport)
{
    // No library exists at this path and nothing is registered, so the abort name has to be
    // answered by the service itself.
    JobCompilerService service(kMemManager, "/nonexistent/libQuarnCompiledJobs.so");
    EXPECT_EQ(service.ResolveFunction(kJobCompilerAbortFunctionName),
              reinterpret_cast<void*>(&ReportJobCompilerException));
}

TEST_F(JobCompilerServiceTests, RefusesPluginAndUnknownNamesWithTheirErrors)
{
    JobCompilerService service(kMemManager, "/nonexistent/libQuarnCompiledJobs.so");
    // Registered with a real address on purpose. The lookup must still refuse it, so the prefix
    // decides before the table of known functions does.
    service.RegisterFunction("#dllimport:libsound::Play", reinterpret_cast<const void*>(&NativeTwice));
    struct Case
    {
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"#dllimport:libsound::Play",
         "Unable to load plugin function `#dllimport:libsound::Play`. Plugins are not supported by this platform"},
        {"QuarnEngine.Nothing::Here", "Unable to find internal function `QuarnEngine.Nothing::Here`"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        EXPECT_EQ(service.ResolveFunction(c.name), nullptr);
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        // One refusal logs one error, so the two causes cannot be confused or reported together.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_STREQ(entries[0].message.c_str(), c.error);
        EXPECT_STREQ(entries[0].file.c_str(), "Runtime/ScriptJobs/JobCompilerService.cpp");
        EXPECT_EQ(entries[0].instanceID, 0);
        EXPECT_EQ(entries[0].type, LogType::Error);
    }
}

TEST_F(JobCompilerServiceTests, DisablesItselfSilentlyWhenTheLibraryIsMissing)
{
    JobCompilerService service(kMemManager, "/nonexistent/libQuarnCompiledJobs.so");
    // A good delegate, so the missing library is the only reason for nothing to be delivered.
    ScriptRuntime::Ref<ExecuteOne> execute = ExecuteDelegate("ExecuteCompiledSum");
    LogCapture capture;
    // Asked twice, because the second request meets a service that is already disabled and must be
    // just as quiet.
    for (int request = 0; request < 2; ++request)
        service.CompileDelegate(nullptr, execute.GetObject(), 3, kJobCompilerJobOptions, &RecordCompletion,
                                &RecordMessage);
    EXPECT_TRUE(service.IsDisabled());
    EXPECT_FALSE(service.HasLibrary());
    // Silent means that neither callback is called and nothing is logged. The script method simply
    // remains in use.
    EXPECT_EQ(g_Calls.completions, 0);
    EXPECT_EQ(g_Calls.messages, 0);
    EXPECT_EQ(capture.GetEntries().size(), 0u);
}

TEST_F(JobCompilerServiceTests, ReportsAnErrorMessageWhenTheObjectYieldsNoMethod)
{
    JobCompilerService service(kMemManager, "/nonexistent/libQuarnCompiledJobs.so");
    // A script object of the wrong kind: it exists, but there is no method to take from it.
    ScriptRuntime::Ref<JobProducer> notADelegate = ScriptRuntime::New<JobProducer>();
    service.CompileDelegate(nullptr, notADelegate.GetObject(), 4, kJobCompilerJobOptions, &RecordCompletion,
                            &RecordMessage);
    EXPECT_EQ(g_Calls.messages, 1);
    EXPECT_EQ(g_Calls.messageType, 2);
    EXPECT_NE(g_Calls.text.find("not a delegate"), core::string::npos);

    // A delegate of a C++ function has no script method behind it.
    g_Calls = CompileCalls();
    // g_Calls was reset just above, so the counts that follow belong to this request alone.
    ScriptRuntime::Ref<ExecuteOne> native = ExecuteOne::Static<&JobMethods::ExecuteSum>();
    service.CompileDelegate(nullptr, native.GetObject(), 5, kJobCompilerJobOptions, &RecordCompletion, &RecordMessage);
    EXPECT_EQ(g_Calls.messages, 1);
    EXPECT_NE(g_Calls.text.find("did not give the method"), core::string::npos);
    // A failed request sends a message and no completion, so a caller never receives a null
    // function this way.
    EXPECT_EQ(g_Calls.completions, 0);
    EXPECT_FALSE(service.IsDisabled()); // the library was never asked for
}

TEST_F(JobCompilerServiceTests, DeliversTheLibrarysFunctionWhenTheMethodWasCompiled)
{
    ScriptRuntime::Ref<ExecuteOne> execute = ExecuteDelegate("ExecuteCompiledSum");
    GetJobCompilerService().CompileDelegate(nullptr, execute.GetObject(), 7, kJobCompilerJobOptions, &RecordCompletion,
                                            &RecordMessage);
    // Asked for after the request, since the handle exists only once the service has opened the
    // library.
    void* library = OpenedLibrary();
    ASSERT_NE(library, nullptr) << "the compiled-jobs test library is not in Frameworks/ beside the test binary";
    EXPECT_EQ(g_Calls.completions, 1);
    // The caller's number comes back unchanged; it is how a completion is matched to its request.
    EXPECT_EQ(g_Calls.context, 7);
    EXPECT_EQ(g_Calls.kind, kJobCompilerFunctionKindJob);
    // Compares addresses: the delivered function must be the very one the library exports under
    // the hashed name.
    EXPECT_EQ(g_Calls.function, dlsym(library, QUARN_TEST_COMPILED_SUM_SYMBOL));
    EXPECT_EQ(g_Calls.messages, 0);

    // Its initialisation ran once and resolved what the engine offers, and nothing else.
    auto probe = reinterpret_cast<void (*)(int32_t*)>(dlsym(library, QUARN_TEST_PROBE_ENTRY));
    ASSERT_NE(probe, nullptr);
    int32_t seen[kCompiledJobsProbeCount] = {};
    probe(seen);
    // The library adds one on every call of its initialisation, so a second call by the service
    // would show as 2.
    EXPECT_EQ(seen[kCompiledJobsProbeInitializeCalls], 1);
    EXPECT_EQ(seen[kCompiledJobsProbeResolvedAdd], 1);
    EXPECT_EQ(seen[kCompiledJobsProbeResolvedAbort], 1);
    // The library itself asked for a name that is not registered and for a plugin name. A 1 in
    // these two places means it got null, not that it found them.
    EXPECT_EQ(seen[kCompiledJobsProbeUnknownWasNull], 1);
    EXPECT_EQ(seen[kCompiledJobsProbePluginWasNull], 1);
    dlclose(library); // the NOLOAD reference only
}

TEST_F(JobCompilerServiceTests, LeavesAMethodUncompiledWhenTheLibraryHasNoFunctionForIt)
{
    ScriptRuntime::Ref<ExecuteOne> execute = ExecuteDelegate("ExecuteSum");
    GetJobCompilerService().CompileDelegate(nullptr, execute.GetObject(), 8, kJobCompilerJobOptions, &RecordCompletion,
                                            &RecordMessage);
    // A method without a compiled function is a normal case, so there is neither a completion nor
    // a message.
    EXPECT_EQ(g_Calls.completions, 0);
    EXPECT_EQ(g_Calls.messages, 0);
}

// The whole road: a job type's record gets the compiled function, the runner calls it (which calls an
// engine binding through the resolver), and a compiled job that fails leaves cleanly.
TEST_F(JobCompilerServiceTests, RunsCompiledJobsFromTheLibraryAndUnwindsTheirFailures)
{
    JobReflectionData* sumRecord = MakeRecord<SumJob>(ExecuteDelegate("ExecuteCompiledSum").GetObject());
    JobReflectionData* failRecord = MakeRecord<SumJob>(ExecuteDelegate("ExecuteCompiledFailing").GetObject());
    ASSERT_NE(sumRecord, nullptr);
    ASSERT_NE(failRecord, nullptr);
    // The function is already in place when MakeRecord returns, so the first run can use it.
    ASSERT_NE(sumRecord->executeMethods[0].compiledFunction.load(), nullptr);
    ASSERT_NE(failRecord->executeMethods[0].compiledFunction.load(), nullptr);

    SumJob sum;
    std::memset(&sum, 0, sizeof(sum));
    sum.a = 2;
    sum.b = 5;
    ScriptJobInstance sumInstance{&sum, sumRecord};
    ExecuteScriptJob(&sumInstance, 1, 0, nullptr, nullptr, nullptr);
    // (2 + 5) * 100. The script method would give 7, and the addition goes through the engine's
    // Add binding, so 700 also proves that the library resolved it.
    EXPECT_EQ(sum.sum, 700);
    EXPECT_EQ(JobMethods::s_Calls, 0);

    SumJob failing;
    std::memset(&failing, 0, sizeof(failing));
    ScriptJobInstance failInstance{&failing, failRecord};
    LogCapture capture;
    ExecuteScriptJob(&failInstance, 1, 0, nullptr, nullptr, nullptr);
    // The library function would store -1 after its abort call, so 0 shows that it never got that
    // far.
    EXPECT_EQ(failing.sum, 0);
    EXPECT_TRUE(capture.HasEntryContaining("System.IndexOutOfRangeException: compiled job index out of range"));
    EXPECT_EQ(JobThreadState::GetThreadIndexWord(), 0u);
}

// Needs no script objects, so it runs without the fixture.
TEST(JobCompilerMessages, LogsEachMessageTypeWithItsMode)
{
    struct Case
    {
        int32_t type;
        const char* file;
        int32_t mode;
    };
    // For types 2 and 1 the mode depends on whether a file is given: type 2 is 0x40800 with one
    // and 0x40100 without. Type 0 has one mode for both. The values 5 and -1 are not known types
    // and fall back to 0x40000 instead of being dropped.
    const Case cases[] = {{2, "Job.cs", 0x40800}, {2, nullptr, 0x40100},  {1, "Job.cs", 0x41000},
                          {1, nullptr, 0x40200},  {0, "Job.cs", 0x40400}, {0, nullptr, 0x40400},
                          {5, "Job.cs", 0x40000}, {-1, nullptr, 0x40000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.file != nullptr ? " with file" : ""));
        LogCapture capture;
        LogJobCompilerMessage(0, c.type, "compiler says", c.file, 12);
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].mode, c.mode);
        EXPECT_STREQ(entries[0].message.c_str(), "compiler says");
        // A null file name is logged as an empty string, while the line number is kept even
        // without a file.
        EXPECT_STREQ(entries[0].file.c_str(), c.file != nullptr ? c.file : "");
        EXPECT_EQ(entries[0].line, 12);
        EXPECT_EQ(entries[0].column, -1);
    }
}
} // namespace ScriptJobTests
