#pragma once
// The log sink: every error, warning, assertion, exception and message of the engine becomes one
// LogEntry handed to ReportLogEntry, which attaches the stack trace the entry's log type asks
// for, delivers the entry to the log-entry callbacks, prints it to the console and, for entries
// with kLogFatal, stops the process. Callable from any thread; it takes no lock.
#include "Runtime/Logging/LogEntry.h"
#include "Runtime/Logging/LogType.h"

#include <cstdint>

void ReportLogEntry(const LogEntry& entry);

// Delivery, console print and fatal stop of an entry whose stack traces are settled. Entries
// logged from inside a log callback are printed but not delivered again; deeper nesting on the
// same thread is dropped.
void WriteLogEntry(const LogEntry& entry);

// Front end of the macros below: fills a LogEntry with the given mode and reports it.
void LogWithMode(int32_t mode, const char* message, const char* file, int line, int32_t instanceID = 0);

#define ErrorString(message) LogWithMode(kModeError, (message), __FILE__, __LINE__)
#define ErrorStringObject(message, instanceID) LogWithMode(kModeError, (message), __FILE__, __LINE__, (instanceID))
#define WarningString(message) LogWithMode(kModeWarning, (message), __FILE__, __LINE__)
#define WarningStringObject(message, instanceID) LogWithMode(kModeWarning, (message), __FILE__, __LINE__, (instanceID))
#define LogString(message) LogWithMode(kLogMessage, (message), __FILE__, __LINE__)
#define FatalErrorString(message) LogWithMode(kModeFatalError, (message), __FILE__, __LINE__)
