#include "Runtime/Jobs/ScriptJobs/ScriptJobStatics.h"

#include "Runtime/Jobs/ScriptJobs/JobCompilerService.h"
#include "Runtime/Jobs/ScriptJobs/JobReflectionData.h"

void RegisterScriptJobStatics()
{
    RegisterJobCompilerServiceStatic();
    RegisterJobReflectionDataCallbacks();
}
