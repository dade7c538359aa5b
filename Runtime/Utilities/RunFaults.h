#pragma once
// The faults a run of fixed frames is judged by, beside the errors it counts: data that did not load
// (a scene, asset or resource file the readers refused or found damaged) and files of the player's own
// that could not be written (the saves, the preferences, the run log). The site that meets one logs its
// error as it always does and records the fault here; the player's shell ends such a run with status 1
// and one line saying why. Any thread: the record takes its own lock.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

enum class RunFaultKind : int32_t
{
    DataNotLoaded = 0,
    SaveNotWritten = 1,
};
constexpr int32_t kRunFaultKindCount = 2;

// What was recorded of one kind: how many times, and the file the first one named.
struct RunFaultTally
{
    int64_t count = 0;
    core::string firstFile;
};

// The file as the reporting site names it (a path, or a data file's name).
void RecordRunFault(RunFaultKind kind, const char* file);
RunFaultTally GetRunFaults(RunFaultKind kind);
// Forgets every fault: a new run starts with none.
void ClearRunFaults();
