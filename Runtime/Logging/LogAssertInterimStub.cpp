// Interim console-only sink until the log sink lands; replaced as a whole by it.
#include "Runtime/Logging/LogAssert.h"

#include <csignal>
#include <cstdio>

void ReportLogEntry(const LogEntry& entry)
{
    fprintf(stdout, "%s\n", entry.message);
    fflush(stdout);
    if (entry.mode & kLogFatal)
        raise(SIGTRAP);
}

void LogWithMode(int32_t mode, const char* message, const char* file, int line, int32_t instanceID)
{
    LogEntry entry;
    entry.message = message;
    entry.file = file;
    entry.line = line;
    entry.mode = mode;
    entry.instanceID = instanceID;
    ReportLogEntry(entry);
}
