/*
 * Settles the stack traces of a log entry, then hands it to WriteLogEntry. The entry's mode gives
 * its log type, and the type's kind decides whether the traces are empty, a fixed text or filled
 * by the provider. The entry passed on is a copy pointing into local strings, so those pointers
 * hold only until WriteLogEntry returns.
 */
#include "Runtime/LogSink/EngineLogSink.h"

#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogSink.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/LogSink/StackTraceLogType.h"
#include "Runtime/LogSink/StackTraceProvider.h"

#include <cstring>

void InstallEngineLogSink()
{
    SetLogSink(&ReportLogEntryToEngineSink);
}

void ReportLogEntryToEngineSink(const LogEntry& entry)
{
    LogType type = LogTypeFromMode(entry.mode);
    StackTraceLogType kind = StackTraceLogType::None;
    if ((entry.mode & kLogNoStackTrace) == 0)
        kind = GetStackTraceLogType(type);

    // Traces supplied with the entry pass through untouched. Under kind None the entry goes on
    // below instead, where empty strings replace them.
    if ((entry.mode & kLogStackTraceGiven) && kind != StackTraceLogType::None)
    {
        WriteLogEntry(entry);
        return;
    }

    LogEntry copy = entry;
    core::string strippedStackTrace(kMemTempAlloc);
    core::string stackTrace(kMemTempAlloc);
    // Declared here so the provider's file text outlives the WriteLogEntry call below.
    core::string file(kMemTempAlloc);

    if (kind == StackTraceLogType::Full)
    {
        strippedStackTrace.assign(kFullStackTraceUnsupportedText, strlen(kFullStackTraceUnsupportedText));
        stackTrace.assign(kFullStackTraceUnsupportedText, strlen(kFullStackTraceUnsupportedText));
    }
    else if (kind == StackTraceLogType::ScriptOnly)
    {
        // Without a provider the traces stay empty and the copy keeps the caller's file pointer.
        if (StackTraceProvider provider = GetStackTraceProvider())
        {
            const char* message = entry.message != nullptr ? entry.message : "";
            const char* entryFile = entry.file != nullptr ? entry.file : "";
            core::string messageCopy(message, strlen(message), kMemTempAlloc);
            file.assign(entryFile, strlen(entryFile));
            provider(messageCopy, strippedStackTrace, stackTrace, file, copy.line, copy.column, copy.mode,
                     copy.instanceID);
            // Taken after the call because the provider may have replaced the text; line and
            // column were written straight into the copy.
            copy.file = file.c_str();
        }
    }

    copy.strippedStackTrace = strippedStackTrace.c_str();
    copy.stackTrace = stackTrace.c_str();
    WriteLogEntry(copy);
}
