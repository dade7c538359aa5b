#include "Runtime/Utilities/RunFaults.h"

#include "Runtime/ThreadPrimitives/SpinLock.h"

#include <climits>
#include <cstdio>

namespace RunFaultsCpp
{
// Fixed storage, constant-initialised: a fault met while statics are made or during the exit's own
// writes (the preferences, the saves) is recorded without allocating.
struct Record
{
    int64_t counts[kRunFaultKindCount] = {};
    char firstFiles[kRunFaultKindCount][PATH_MAX] = {}; // cut at PATH_MAX - 1 bytes
};

constinit SpinLock s_Lock;
constinit Record s_Record; // guarded by s_Lock
} // namespace RunFaultsCpp

void RecordRunFault(RunFaultKind kind, const char* file)
{
    using namespace RunFaultsCpp;
    const int32_t index = static_cast<int32_t>(kind);
    SpinLock::AutoLock lock(s_Lock);
    if (s_Record.counts[index]++ == 0)
        std::snprintf(s_Record.firstFiles[index], PATH_MAX, "%s", file != nullptr ? file : "");
}

RunFaultTally GetRunFaults(RunFaultKind kind)
{
    using namespace RunFaultsCpp;
    const int32_t index = static_cast<int32_t>(kind);
    RunFaultTally tally;
    SpinLock::AutoLock lock(s_Lock);
    tally.count = s_Record.counts[index];
    tally.firstFile = s_Record.firstFiles[index];
    return tally;
}

void ClearRunFaults()
{
    using namespace RunFaultsCpp;
    SpinLock::AutoLock lock(s_Lock);
    s_Record = Record();
}
