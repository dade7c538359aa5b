/*
 * Runs the two start-up registrations, the compiler service first, then the reflection-data
 * callbacks.
 */
#include "Runtime/ScriptJobs/ScriptJobStatics.h"

#include "Runtime/ScriptJobs/JobCompilerService.h"
#include "Runtime/ScriptJobs/JobReflectionData.h"

void RegisterScriptJobStatics()
{
    RegisterJobCompilerServiceStatic();
    RegisterJobReflectionDataCallbacks();
}
