#pragma once
// The log sink: every error, warning, assertion, exception and message of the engine becomes one
// LogEntry handed to ReportLogEntry. (Interim header until the log sink lands.)
#include <cstdint>

enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
    Debug = 5,  // plain console prints only; never derived from a mode
};

enum LogMode : int32_t
{
    kLogError = 0x1,
    kLogAssert = 0x2,
    kLogMessage = 0x4,
    kLogFatal = 0x10,
    kLogScriptingError = 0x100,
    kLogScriptingWarning = 0x200,
    kLogScriptingLog = 0x400,
    kLogScriptingException = 0x20000,
    kLogNoStackTrace = 0x40000,
    kLogScriptingAssertion = 0x200000,
    kLogStackTraceGiven = 0x400000,

    kModeError = 1,
    kModeFatalError = 17,
    kModeWarning = 512,
    kModeWarningNoStackTrace = 0x40200,
};

// Filled by the caller, usually on its stack; the texts are borrowed for the duration of the call.
struct LogEntry
{
    const char* message = "";
    const char* condition = "";
    const char* strippedStackTrace = "";
    const char* stackTrace = "";
    const char* file = "";
    int32_t line = 0;
    int32_t column = -1;
    int32_t mode = 0;
    int32_t instanceID = 0;
    bool sendToCallbacks = true;
};

void ReportLogEntry(const LogEntry& entry);

// Convenience front ends used by engine code: they fill a LogEntry with the given mode.
void LogWithMode(int32_t mode, const char* message, const char* file, int line, int32_t instanceID = 0);

#define ErrorString(message) LogWithMode(kModeError, (message), __FILE__, __LINE__)
#define ErrorStringObject(message, instanceID) LogWithMode(kModeError, (message), __FILE__, __LINE__, (instanceID))
#define WarningString(message) LogWithMode(kModeWarning, (message), __FILE__, __LINE__)
#define LogString(message) LogWithMode(kLogMessage, (message), __FILE__, __LINE__)
#define FatalErrorString(message) LogWithMode(kModeFatalError, (message), __FILE__, __LINE__)
