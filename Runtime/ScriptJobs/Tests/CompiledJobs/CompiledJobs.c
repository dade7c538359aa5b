/* A compiled-jobs library of our own for the tests: it stands for what the native job compiler
   produces from the execute methods of two test job structs. Plain C, as compiled job code is: no
   frame here needs unwinding when a failing job leaves through the engine's abort entry. */
#include "Runtime/ScriptJobs/Tests/CompiledJobs/CompiledJobsSymbols.h"

#include <stddef.h>
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

typedef void* (*Resolver)(const char* name);
typedef int32_t (*AddFunction)(int32_t a, int32_t b);
typedef void (*AbortFunction)(const char* exceptionTypeName, const char* message);

static AddFunction s_Add;
static AbortFunction s_Abort;
static int32_t s_Probe[kCompiledJobsProbeCount];

EXPORT void QuarnCompiledJobsInitialize(Resolver resolve)
{
    s_Add = (AddFunction)resolve("ScriptJobTests.NativeMath::Add");
    s_Abort = (AbortFunction)resolve("QuarnCompiledJobs::Abort");
    s_Probe[kCompiledJobsProbeInitializeCalls] += 1;
    s_Probe[kCompiledJobsProbeResolvedAdd] = s_Add != NULL;
    s_Probe[kCompiledJobsProbeResolvedAbort] = s_Abort != NULL;
    s_Probe[kCompiledJobsProbeUnknownWasNull] = resolve("ScriptJobTests.NativeMath::Missing") == NULL;
    s_Probe[kCompiledJobsProbePluginWasNull] = resolve("#dllimport:libc::puts") == NULL;
}

EXPORT void QuarnCompiledJobsTestProbe(int32_t* out)
{
    for (int i = 0; i < kCompiledJobsProbeCount; ++i)
        out[i] = s_Probe[i];
}

/* The job struct's first fields: a, b, sum. The compiled sum differs from the script's (a + b) so the
   tests see which one ran. Symbols named by hashes may start with a digit: g++ hands the label to
   the assembler as written, where quotes let it take any name; clang names the symbol by the label
   itself (quotes included), and quotes the name for its assembler where it needs to. */
#if defined(__clang__)
#define SYMBOL_LABEL(name) __asm__(name)
#else
#define SYMBOL_LABEL(name) __asm__("\"" name "\"")
#endif
EXPORT void CompiledSum(void* job, void* additionalData, void* patchData, void* ranges, int32_t jobIndex)
    SYMBOL_LABEL(QUARN_TEST_COMPILED_SUM_SYMBOL);
void CompiledSum(void* job, void* additionalData, void* patchData, void* ranges, int32_t jobIndex)
{
    int32_t* fields = (int32_t*)job;
    fields[2] = s_Add(fields[0], fields[1]) * 100;
}

EXPORT void CompiledFailing(void* job, void* additionalData, void* patchData, void* ranges, int32_t jobIndex)
    SYMBOL_LABEL(QUARN_TEST_COMPILED_FAILING_SYMBOL);
void CompiledFailing(void* job, void* additionalData, void* patchData, void* ranges, int32_t jobIndex)
{
    int32_t* fields = (int32_t*)job;
    s_Abort("System.IndexOutOfRangeException", "compiled job index out of range");
    fields[2] = -1; /* never reached: the abort leaves the job */
}
