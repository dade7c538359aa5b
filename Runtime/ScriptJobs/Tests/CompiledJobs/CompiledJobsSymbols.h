#ifndef QUARN_COMPILED_JOBS_SYMBOLS_H
#define QUARN_COMPILED_JOBS_SYMBOLS_H
/* The symbols of the compiled-jobs test library's job functions: the hashes of the script methods'
   signatures (BuildCompiledFunctionSymbol), as the native job compiler would name them. Shared by
   the library (C) and the tests, which check that the engine computes the same names. */
/* JobMethods.ExecuteCompiledSum and JobMethods.ExecuteCompiledFailing of ScriptJobTestScripts.h. */
#define QUARN_TEST_COMPILED_SUM_SYMBOL "6fc2a130a8ff67e1569f9ba5361f6fe3"
#define QUARN_TEST_COMPILED_FAILING_SYMBOL "ac730ab7b93b0e5ea3845afc9e9219cd"
/* The test probe: what the library's initialisation got from the engine's resolver. */
#define QUARN_TEST_PROBE_ENTRY "QuarnCompiledJobsTestProbe"
enum
{
    kCompiledJobsProbeInitializeCalls,
    kCompiledJobsProbeResolvedAdd,     /* 1 when the native binding resolved */
    kCompiledJobsProbeResolvedAbort,   /* 1 when the abort function resolved */
    kCompiledJobsProbeUnknownWasNull,  /* 1 when an unregistered name gave null */
    kCompiledJobsProbePluginWasNull,   /* 1 when a plugin name gave null */
    kCompiledJobsProbeCount
};
#endif
