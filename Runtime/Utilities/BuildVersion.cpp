#include "Runtime/Utilities/BuildVersion.h"

// The revision is a fixed text rather than the repository's: a build stamped with its commit would
// recompile (and miss every compile cache) on each commit.
#define QUARN_ENGINE_VERSION "1.0.0f1"
#define QUARN_SOURCE_REVISION "000000000000"
#define QUARN_BRANCH "1.0/main"

const char* GetEngineVersion()
{
    return QUARN_ENGINE_VERSION;
}

const char* GetBuildVersion()
{
    return QUARN_ENGINE_VERSION " (" QUARN_SOURCE_REVISION ")";
}

const char* GetBuildBranch()
{
    return QUARN_BRANCH;
}

const char* GetSourceRevision()
{
    return QUARN_SOURCE_REVISION;
}
