#pragma once
// The front end of the log: every error, warning, assertion, exception and message of the engine
// becomes one LogEntry handed to ReportLogEntry, which passes it to the installed log sink
// (Runtime/Logging/LogSink.h). Callable from any thread; it takes no lock.
#include "Runtime/Logging/LogEntry.h"
#include "Runtime/Logging/LogType.h"

#include <cstdint>

void ReportLogEntry(const LogEntry& entry);

// Fills a LogEntry with the given mode, texts and source place and reports it: the one way to report
// an entry that carries no stack trace of its own (the macros below and those of
// Runtime/Logging/ErrorMacros.h use it). The texts are borrowed for the duration of the call.
void LogWithMode(int32_t mode, const char* message, const char* file, int line, int32_t instanceID = 0,
                 const char* condition = "", int32_t column = -1);

#define ErrorString(message) LogWithMode(kModeError, (message), __FILE__, __LINE__)
#define ErrorStringObject(message, instanceID) LogWithMode(kModeError, (message), __FILE__, __LINE__, (instanceID))
#define WarningString(message) LogWithMode(kModeWarning, (message), __FILE__, __LINE__)
#define WarningStringObject(message, instanceID) LogWithMode(kModeWarning, (message), __FILE__, __LINE__, (instanceID))
#define LogString(message) LogWithMode(kLogMessage, (message), __FILE__, __LINE__)
#define FatalErrorString(message) LogWithMode(kModeFatalError, (message), __FILE__, __LINE__)
